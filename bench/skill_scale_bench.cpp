// The skill catalogue's reads through the C interface on catalogues of 1,250,
// 5,000 and 20,000 skills (the benchmark's argument), one in twenty about
// docker deployments, each with technologies, tags, categories and
// capabilities from sets of a few dozen: skill.list with a three-word query,
// skill.facets and skill.recommend for a task, beside the bare SQLite read of
// every skill row. The table at the end gives each op's growth exponent
// between the two largest sizes, meant to stay at most 1.15.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "scale_table.h"
#include "vermilux_ffi.h"

namespace {

using Json = nlohmann::json;

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Runs `sql` once per skill with ?1 its id and ?2 the text `value(i)` gives.
template <class Value>
void insert_rows(sqlite3* db, const char* sql, long skills, Value value) {
    // Prepared once and run for s0 up to the last skill, so the SQL is parsed a single time per
    // table.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (long i = 0; i < skills; ++i) {
        const std::string id = "s" + std::to_string(i);
        const std::string text = value(i);
        // SQLITE_TRANSIENT has SQLite copy the text. Both strings die at the end of the iteration,
        // while the statement keeps its bindings past the reset.
        sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

// fill_catalogue picks from these 14 names with a literal i % 14, so adding or removing one means
// changing that number as well.
const char* const kTechnologies[] = {"Rust", "Python", "TypeScript", "Go",  "Java", "Kotlin", "Swift",
                                     "SQL",  "Bash",   "Terraform",  "C++", "Ruby", "Elixir", "Dart"};
// The same holds for these seven names and the i % 7 in fill_catalogue.
const char* const kCategories[] = {"General", "Testing",  "Frontend", "Backend",
                                   "Data",    "Security", "Writing"};

// A catalogue of `skills` skills in the core's schema, written bare.
void fill_catalogue(const std::string& path, long skills) {
    // The core creates the schema on opening. Its handle is closed before the rows are written
    // directly.
    CoreHandle* handle = vermilux_open(path.c_str());
    if (handle == nullptr) throw std::runtime_error(vermilux_last_error());
    vermilux_close(handle);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open failed");
    // All the inserts share one transaction, which spares a commit for each of the up to 20,000
    // rows in a table.
    exec(db, "BEGIN");
    const auto hit = [](long i) { return i % 20 == 0; };
    // The skills go in first, as the other tables refer to their ids. The specialty follows the
    // last digit of the id: s13 is Frontend, s12 has none, and neither do the hits, which end in
    // 0. Both times are the length of the id, 2 for s7 and 6 for s12345, so many skills tie when
    // sorted by date.
    insert_rows(db,
                "INSERT INTO skills(id,name,description,specialty,external_id,content,created_at,updated_at) "
                "VALUES(?1,?2,'A skill about one thing done well, with its checks and notes.',"
                "CASE WHEN substr(?1,-1) IN ('1','3','5') THEN 'Frontend' ELSE '' END,'ext::'||?1,"
                "'## Steps\nRead, change, check.',length(?1),length(?1))",
                skills, [&](long i) {
                    return hit(i) ? "Docker deployment " + std::to_string(i) : "Skill " + std::to_string(i);
                });
    // Skill 15 gets kTechnologies[1], Python, while a hit such as 20 gets Docker whatever its
    // remainder.
    insert_rows(db, "INSERT INTO skill_technologies(skill_id,technology) VALUES(?1,?2)", skills,
                [&](long i) { return std::string(hit(i) ? "Docker" : kTechnologies[i % 14]); });
    insert_rows(db, "INSERT INTO skill_tags(skill_id,tag) VALUES(?1,?2)", skills,
                [](long i) { return "tag" + std::to_string(i % 50); });
    insert_rows(db, "INSERT INTO skill_categories(skill_id,category) VALUES(?1,?2)", skills,
                [](long i) { return std::string(kCategories[i % 7]); });
    // Hits take the remainders 0 and 20 of i % 40, which leaves 38 numbered capabilities and the
    // shared one of the hits. The number of distinct values thus stays the same as the catalogue
    // grows.
    insert_rows(db, "INSERT INTO skill_capabilities(skill_id,capability) VALUES(?1,?2)", skills, [&](long i) {
        return hit(i) ? std::string("Ships containers safely") : "Does thing " + std::to_string(i % 40);
    });
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// One catalogue per size, in a folder of its own, with the core open on it
// and a bare connection beside it.
struct Catalogue {
    // The catalogue is written and closed before the core and the bare connection open the file,
    // so both see it complete.
    explicit Catalogue(long skills) {
        char pattern[] = "/tmp/vx-skill-scale-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        const std::string path = (dir / "skills.db").string();
        fill_catalogue(path, skills);
        handle = vermilux_open(path.c_str());
        if (handle == nullptr) throw std::runtime_error(vermilux_last_error());
        // Read-only, so the baseline cannot alter the data that the core's operations are measured
        // on.
        if (sqlite3_open_v2(path.c_str(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("open failed");
    }
    // Both connections are closed before their folder is removed. sqlite3_close also needs the
    // statements made on bare to be finalized by then, as BM_BareReadAll does.
    ~Catalogue() {
        sqlite3_close(bare);
        vermilux_close(handle);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    CoreHandle* handle = nullptr;
    sqlite3* bare = nullptr;
};

// Builds the catalogue of a size when it is first asked for and keeps it until the program exits,
// so the benchmarks and their repetitions share it. If the construction throws, the slot stays
// empty and the next call tries again.
Catalogue& catalogue(long skills) {
    static std::map<long, std::unique_ptr<Catalogue>> made;
    auto& slot = made[skills];
    if (!slot) slot = std::make_unique<Catalogue>(skills);
    return *slot;
}

void run_op(benchmark::State& state, const char* op, const Json& payload) {
    // Fetched before the loop, so filling a new catalogue is not part of the time.
    Catalogue& c = catalogue(state.range(0));
    const std::string request = Json{{"op", op}, {"payload", payload}}.dump();
    std::size_t bytes = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        char* reply = vermilux_execute(c.handle, request.c_str());
        // The reply is searched as text and not parsed, which keeps the cost of a JSON parser out
        // of the measurement. The match is exact, so it depends on the core writing no space after
        // the colon.
        if (reply == nullptr || std::string_view(reply).find("\"ok\":true") == std::string_view::npos) {
            // The reply serves as the error message, so it is freed after this call. The return
            // then ends the benchmark at the first failure.
            state.SkipWithError(reply == nullptr ? "no reply" : reply);
            vermilux_string_free(reply);
            return;
        }
        bytes = std::string_view(reply).size();
        vermilux_string_free(reply);
    }
    // The size of the last reply, shown beside the time, tells whether an operation slowed down
    // because it returns more.
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// The baseline: every skill row read and its texts copied out.
void BM_BareReadAll(benchmark::State& state) {
    Catalogue& c = catalogue(state.range(0));
    sqlite3_stmt* statement = nullptr;
    // Prepared outside the loop, so the baseline measures the sorting and reading of the rows and
    // not the parsing of the SQL.
    sqlite3_prepare_v2(c.bare, "SELECT * FROM skills ORDER BY updated_at DESC", -1, &statement, nullptr);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        std::size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // A NULL column gives a null pointer and counts as empty text. The string is a
                // real copy, and its size goes into a sum that is kept, so the read is not
                // optimized away.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                bytes += std::string(text ? text : "").size();
            }
        }
        // Rewinds the statement, so the next iteration starts again from the first row.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(statement);
}

void BM_List(benchmark::State& state) {
    run_op(state, "skill.list", {{"query", "docker deployment pipeline"}});
}

void BM_Facets(benchmark::State& state) {
    // Json::object() sends an empty object as the payload, where a default Json would send null.
    run_op(state, "skill.facets", Json::object());
}

void BM_Recommend(benchmark::State& state) {
    run_op(state, "skill.recommend",
           {{"task", "Ship the docker containers through the deployment pipeline"}});
}

// Must ascend: print_scale_table takes the last two as the smaller and the larger size. From 5,000
// to 20,000 the work grows fourfold, so a time four times as long gives an exponent of 1, eight
// times 1.5 and sixteen times 2.
constexpr long kSizes[] = {1250, 5000, 20000};

void sizes(benchmark::internal::Benchmark* b) {
    // The argument is added to the benchmark's name, as in BM_List/5000, and the table finds its
    // times under those names.
    for (const long size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BareReadAll)->Apply(sizes);
BENCHMARK(BM_List)->Apply(sizes);
BENCHMARK(BM_Facets)->Apply(sizes);
BENCHMARK(BM_Recommend)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    return vx::bench::run_scale_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        // The second text of each row must match the registered function's name exactly, since the
        // lookup joins it with a slash and the size. A time that is not above zero is printed as a
        // dash, and the exponent needs both of the largest sizes.
        vx::bench::print_scale_table(times, "skill catalogue (skills)",
                                     {std::begin(kSizes), std::end(kSizes)},
                                     {{"baseline: bare read of every skill", "BM_BareReadAll"},
                                      {"skill.list", "BM_List"},
                                      {"skill.facets", "BM_Facets"},
                                      {"skill.recommend", "BM_Recommend"}});
    });
}
