// skill.discover of 1,000 new items (2 KB of MIT content each) and skill.list
// with a three-word query over 5,000 skills, through the C interface, each
// beside bare prepared SQLite statements doing the same rows in one run. The
// table at the end gives each op's time as a multiple of its baseline: the
// discovery is meant to stay under 1 s and 3 times its baseline, the search
// under 1.5 times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "timing_reporter.h"
#include "vermilux_ffi.h"

namespace {

using Json = nlohmann::json;

// Also the number of additions BM_CoreDiscover expects in the reply, so the item list and the
// check move together.
constexpr int kDiscovered = 1000;
// One skill in twenty matches the query, so both list benchmarks expect 5000 / 20 = 250 results. A
// catalogue above 10,000 skills would pass the LIMIT 500 of the bare query and break its check.
constexpr int kCatalogue = 5000;
// prepare_database inserts the source under this id. The discovery request and the bare rows refer
// to it, so it must stay the same in all three places.
constexpr const char* kSourceId = "00000000-0000-4000-8000-00000000b001";

// Owns a folder that is deleted with its contents at the end of the scope. Declare it before
// whatever opens a database inside it, so that the database is closed first.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the generated name over the X characters, which is why this is a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vx-skill-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Sends one request and returns the "data" part of the reply. A null reply or one whose "ok" is
// false becomes an exception. The parsing happens here too, so it counts in the time of the core
// benchmarks.
Json execute(CoreHandle* handle, const std::string& request) {
    char* reply = vermilux_execute(handle, request.c_str());
    if (reply == nullptr) throw std::runtime_error(vermilux_last_error());
    Json parsed = Json::parse(reply);
    // The parsed value holds its own copies, so the reply can go back to the library before the
    // fields are read.
    vermilux_string_free(reply);
    if (!parsed["ok"].get<bool>()) throw std::runtime_error(parsed["error"].dump());
    return parsed["data"];
}

// Adds whole sentences until the text has at least 2048 bytes, so the result may run over by part
// of a sentence. The number in the heading makes the text of each item different.
std::string content_of(int i) {
    std::string text = "## Skill " + std::to_string(i) + "\n\n";
    while (text.size() < 2048)
        text += "Use the documented steps, check the result and keep notes of what changed. ";
    return text;
}

// External ids differ from item to item, so within one fresh database no item repeats another. The
// values are all strings, and BM_BareDiscover relies on that when it reads them with
// get<std::string>().
Json discovery_items() {
    Json items = Json::array();
    for (int i = 0; i < kDiscovered; ++i) {
        items.push_back({{"external_id", "bench/repo::skills/" + std::to_string(i) + "/SKILL.md"},
                         {"name", "Skill " + std::to_string(i) + " for python testing"},
                         {"description", "Use when testing python services. Covers fixtures and reports."},
                         {"provenance_url", "https://example.test/skills/" + std::to_string(i)},
                         {"license", "MIT"},
                         {"author", "bench"},
                         {"origin", "bench/repo"},
                         {"version", "1.0.0"},
                         {"content", content_of(i)}});
    }
    return items;
}

// A database with the core's schema and one source.
void prepare_database(const std::string& path) {
    // Opening the path through the core creates the schema that the INSERT below needs. The handle
    // is closed again before SQLite opens the same file directly.
    CoreHandle* handle = vermilux_open(path.c_str());
    if (handle == nullptr) throw std::runtime_error(vermilux_last_error());
    vermilux_close(handle);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql =
        std::string("INSERT INTO skill_sources(id,name,url,created_at,updated_at) VALUES('") + kSourceId +
        "','Bench','https://example.test',1,1)";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// An integer parameter among the texts of Bare::run.
constexpr char kIntMark = '\x1f';
// Lets one vector of strings carry both kinds of parameter: int_arg(2) is the mark followed by
// "2", and Bare::run binds it as the integer 2. A text that itself began with the mark would be
// bound as an integer too.
std::string int_arg(long long value) {
    return kIntMark + std::to_string(value);
}

// Prepared statements kept for a whole run.
class Bare {
public:
    // Foreign key checks are a setting of the connection and must be asked for here, while the WAL
    // mode is stored in the database file.
    explicit Bare(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
        exec("PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL;");
    }
    // Statements are finalized before the connection, since sqlite3_close refuses with SQLITE_BUSY
    // while prepared statements remain.
    ~Bare() {
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // Binds texts (and integers written as int_arg(n)) and steps to the end; returns rows seen.
    int run(const std::string& sql, const std::vector<std::string>& values) {
        // The reference points into the map, where a new SQL text starts as null. Preparing fills
        // that slot, so a later call with the same text reuses the statement. The key is the exact
        // text, so even a change of spacing prepares another one.
        sqlite3_stmt*& statement = statements_[sql];
        if (statement == nullptr &&
            sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string& value = values[i];
            if (value.starts_with(kIntMark)) {
                // SQLite numbers parameters from 1, hence i + 1. The + 1 on the text steps over
                // the mark.
                sqlite3_bind_int64(statement, static_cast<int>(i + 1), std::atoll(value.c_str() + 1));
            } else {
                // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. That
                // holds because the caller's vector outlives this call and the bindings are
                // cleared before it returns.
                sqlite3_bind_text(statement, static_cast<int>(i + 1), value.data(),
                                  static_cast<int>(value.size()), SQLITE_STATIC);
            }
        }
        int rows = 0;
        int rc = 0;
        // An INSERT or UPDATE without RETURNING reaches SQLITE_DONE on its first step, so run
        // returns 0 for it.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // Read every column as the core does.
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // Copies the column into a string so that the baseline pays for the allocation as
                // well. A NULL column comes back as a null pointer and is read as empty text.
                benchmark::DoNotOptimize(
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))
                                    ? reinterpret_cast<const char*>(sqlite3_column_text(statement, c))
                                    : ""));
            }
            ++rows;
        }
        // The loop ends on anything that is not a row, so a constraint violation or a busy
        // database shows up here and not as a short result.
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        // The statement must be reset before it can be bound again. Resetting keeps the old
        // bindings, so they are cleared separately, which drops the pointers into the caller's
        // strings.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
    // Owns the statements by their SQL text until the destructor finalizes them.
    std::map<std::string, sqlite3_stmt*> statements_;
};

void BM_CoreDiscover(benchmark::State& state) {
    // The request is serialized once, outside the loop, so building the items does not count.
    const std::string request =
        Json{{"op", "skill.discover"}, {"payload", {{"source_id", kSourceId}, {"items", discovery_items()}}}}
            .dump();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // A second discovery in the same database would meet external ids it already has, so each
        // iteration gets a new one, set up while the clock is stopped.
        state.PauseTiming();
        TempDir dir;
        prepare_database(dir.file("core.db"));
        CoreHandle* handle = vermilux_open(dir.file("core.db").c_str());
        state.ResumeTiming();
        const Json reply = execute(handle, request);
        state.PauseTiming();
        // Guards against a fast time that comes from items being rejected or treated as known.
        if (reply["added"] != kDiscovered) state.SkipWithError("not every item was added");
        // The handle is closed before dir goes out of scope and deletes the files under it.
        vermilux_close(handle);
        state.ResumeTiming();
    }
}

void BM_BareDiscover(benchmark::State& state) {
    const Json items = discovery_items();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        TempDir dir;
        prepare_database(dir.file("bare.db"));
        {
            // The inner block ends after PauseTiming, so finalizing the statements and closing the
            // database stay out of the time, and the connection is gone before dir removes the
            // folder.
            Bare bare(dir.file("bare.db"));
            state.ResumeTiming();
            // One transaction spans the whole batch. Without it each statement would commit by
            // itself, and the baseline would mostly measure commits.
            bare.exec("BEGIN");
            int i = 0;
            for (const Json& entry : items) {
                std::map<std::string, std::string> item;
                for (const auto& [key, value] : entry.items())
                    item[key] = value.get<std::string>();
                // Ids of the core's length (UUID text), so the rows weigh the same.
                char id_text[40];
                // Twelve padded digits follow a prefix of 24 characters, giving 36 plus the
                // terminator in a buffer of 40. Item 7 ends in 000000000007.
                std::snprintf(id_text, sizeof id_text, "00000000-0000-4000-8000-%012d", i++);
                const std::string id = id_text;
                const std::string& name = item["name"];
                // Repeated for each item, not once per batch. ?1 stands in two places, so two
                // values fill three positions.
                bare.run(
                    "UPDATE skill_sources SET status='active', last_checked_at=?1, updated_at=?1 WHERE id=?2",
                    {int_arg(2), kSourceId});
                bare.run(
                    "INSERT INTO skill_activity(kind,source_id,detail,created_at) "
                    "VALUES('source_checked',?1,?2,2)",
                    {kSourceId, "Source consulted while processing \"" + name + "\""});
                // Looks for a skill already registered under this external id. In the new database
                // it finds none, and its cost is what matters, so the result is not used.
                bare.run("SELECT id FROM skills WHERE external_id=?1 AND external_id <> ''",
                         {item["external_id"]});
                bare.run(
                    "INSERT INTO skills(id,source_id,name,description,specialty,author,origin,provenance_url,"
                    "license_code,license_name,version,content_hash,content,external_id,created_at,updated_"
                    "at) "
                    "VALUES(?1,?2,?3,?4,'Pruebas y calidad',?5,?6,?7,'notice_required','MIT','1.0.0',"
                    "'0123456789abcdef',?8,?9,2,2)",
                    {id, kSourceId, name, item["description"], item["author"], item["origin"],
                     item["provenance_url"], item["content"], item["external_id"]});
                // The version's id swaps the first eight characters of the skill's id for
                // 10000000, which keeps the length and stays unique per skill.
                bare.run(
                    "INSERT INTO "
                    "skill_versions(id,skill_id,version,changelog,content,content_hash,license_name,"
                    "created_at) VALUES(?1,?2,'1.0.0','Registered',?3,'0123456789abcdef','MIT',2)",
                    {"10000000" + id.substr(8), id, item["content"]});
                bare.run(
                    "INSERT OR IGNORE INTO skill_categories(skill_id,category) VALUES(?1,'Pruebas y "
                    "calidad')",
                    {id});
                bare.run("INSERT OR IGNORE INTO skill_technologies(skill_id,technology) VALUES(?1,'Python')",
                         {id});
                // The capability is the first sentence of the description in discovery_items,
                // without its full stop.
                bare.run("INSERT OR IGNORE INTO skill_capabilities(skill_id,capability) VALUES(?1,?2)",
                         {id, "Use when testing python services"});
                bare.run(
                    "INSERT INTO skill_activity(kind,skill_id,source_id,detail,created_at) "
                    "VALUES('discovered',?1,?2,?3,2)",
                    {id, kSourceId, "Skill \"" + name + "\" discovered from source"});
            }
            // The commit is inside the timed part, since writing the batch out belongs to the work
            // being compared.
            bare.exec("COMMIT");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// A catalogue of 5,000 skills, one in twenty about docker deployments.
void fill_catalogue(const std::string& path) {
    // Creates the tables first. The source it adds is not used here, as these skills leave
    // source_id unset.
    prepare_database(path);
    Bare bare(path);
    bare.exec("BEGIN");
    for (int i = 0; i < kCatalogue; ++i) {
        const std::string id = "s" + std::to_string(i);
        // Hits are s0, s20, s40 and so on up to s4980. The texts of the other skills must contain
        // none of kTerms, or the result counts checked below would change.
        const bool hit = i % 20 == 0;
        // updated_at is the skill's number, so the newest-first order is fully determined. Hits
        // have even numbers and therefore an empty specialty, which is why BM_BareList looks up a
        // category for each of them.
        bare.run(
            "INSERT INTO skills(id,name,description,specialty,external_id,created_at,updated_at) "
            "VALUES(?1,?2,?3,?4,?5,?6,?6)",
            {id, hit ? "Docker deployment " + id : "Skill " + id,
             hit ? "Ship containers safely" : "A skill about something else entirely",
             i % 2 ? "Frontend" : "", "ext::" + id, int_arg(i)});
        bare.run("INSERT INTO skill_technologies(skill_id,technology) VALUES(?1,?2)",
                 {id, hit ? "Docker" : "Rust"});
        bare.run("INSERT INTO skill_tags(skill_id,tag) VALUES(?1,?2)", {id, "tag" + std::to_string(i % 50)});
        bare.run("INSERT INTO skill_categories(skill_id,category) VALUES(?1,'General')", {id});
        bare.run("INSERT INTO skill_capabilities(skill_id,capability) VALUES(?1,'Does one thing well')",
                 {id});
    }
    bare.exec("COMMIT");
}

// The query and the terms the core expands it to.
constexpr const char* kQuery = "docker deployment pipeline";
// Must stay in step with the core's own expansion of kQuery, or the two list benchmarks stop doing
// the same search.
const std::vector<std::string> kTerms = {"docker", "deployment", "delivery", "pipeline"};

void BM_CoreList(benchmark::State& state) {
    TempDir dir;
    fill_catalogue(dir.file("list.db"));
    // fill_catalogue has closed its own connection by the time it returns, so the core opens a
    // finished file. This setup lies outside the loop and is not timed.
    CoreHandle* handle = vermilux_open(dir.file("list.db").c_str());
    const std::string request = Json{{"op", "skill.list"}, {"payload", {{"query", kQuery}}}}.dump();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const Json reply = execute(handle, request);
        if (reply.size() != kCatalogue / 20) state.SkipWithError("unexpected result count");
    }
    vermilux_close(handle);
}

void BM_BareList(benchmark::State& state) {
    TempDir dir;
    fill_catalogue(dir.file("list.db"));
    Bare bare(dir.file("list.db"));
    std::string sql =
        "SELECT "
        "id,source_id,name,description,specialty,sub_specialty,author,origin,provenance_url,license_code,"
        "license_name,license_url,copyright,status,validation,version,content_hash,content,external_id,"
        "created_at,"
        "updated_at FROM skills WHERE 1=1 AND (";
    std::vector<std::string> values;
    // Each term adds a group of seven LIKE tests joined to the others with OR, so a skill matches
    // if one term is found in one place. Four terms give 28 placeholders.
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
        if (i > 0) sql += " OR ";
        sql +=
            "(name LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\' OR specialty LIKE ? ESCAPE '\\'"
            " OR id IN (SELECT skill_id FROM skill_technologies WHERE technology LIKE ? ESCAPE '\\')"
            " OR id IN (SELECT skill_id FROM skill_tags WHERE tag LIKE ? ESCAPE '\\')"
            " OR id IN (SELECT skill_id FROM skill_categories WHERE category LIKE ? ESCAPE '\\')"
            " OR id IN (SELECT skill_id FROM skill_capabilities WHERE capability LIKE ? ESCAPE '\\'))";
        // The placeholders are unnumbered and bind by position, so the pattern goes in once for
        // each of the seven question marks above. "docker" becomes "%docker%", which also matches
        // "Docker", as LIKE ignores ASCII case.
        values.insert(values.end(), 7, "%" + kTerms[i] + "%");
    }
    sql += ") ORDER BY updated_at DESC LIMIT 500";
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // The SQL text does not change, so the statement is prepared in the first iteration and
        // reused afterwards.
        const int rows = bare.run(sql, values);
        // The summaries of skills without a specialty look up their first category.
        for (int i = 0; i < rows; ++i)
            bare.run("SELECT category FROM skill_categories WHERE skill_id=?1 LIMIT 1",
                     {"s" + std::to_string(i * 20)});
        if (rows != kCatalogue / 20) state.SkipWithError("unexpected result count");
    }
}

// A fixed iteration count becomes part of the benchmark's name, as in
// BM_CoreDiscover/iterations:5. main looks the time up under that name, so a new count has to be
// changed there too.
BENCHMARK(BM_CoreDiscover)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareDiscover)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CoreList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        std::printf("\n%-10s %10s %10s %8s\n", "op", "core ms", "bare ms", "ratio");
        for (const char* op : {"Discover", "List"}) {
            // Discover is reported with the iterations suffix and List without it. Adding both
            // lookups serves either case, as long as the name that did not run counts as zero.
            const double core = 1e3 * (times.seconds(std::string("BM_Core") + op + "/iterations:5") +
                                       times.seconds(std::string("BM_Core") + op));
            const double bare = 1e3 * (times.seconds(std::string("BM_Bare") + op + "/iterations:5") +
                                       times.seconds(std::string("BM_Bare") + op));
            // Without a baseline time, for example when a filter left it out, the row is dropped
            // and nothing is divided by zero.
            if (bare > 0) std::printf("%-10s %10.2f %10.2f %8.2f\n", op, core, bare, core / bare);
        }
    });
}
