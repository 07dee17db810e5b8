/*
 * Stores the skill catalogue in SQL: registration, descriptive lists, sources, activity log,
 * detail, status and evaluation. A registration is matched to a stored skill first, then either
 * inserted with a first version entry or updated, with a new version entry when its content hash
 * differs. Functions that need an existing skill or source load it first, so an unknown id ends in
 * a not-found error before anything is written. Changes to status, evaluations, deletions and
 * sources add a log entry, and the retirement check later reads that log back. Side lists of a
 * skill are read leniently, while the skill row itself must load.
 */
#include "domain/skill/skillstore.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "domain/common/list_routines.h"
#include "domain/common/text.h"

namespace vx {

namespace {

// Rows mapped one by one; a statement that fails ends the list with the rows
// read so far, and a row that cannot be mapped is left out.
template <class Map, class... Args>
auto collect_leniently(Storage& storage, std::string_view sql, Map&& map, const Args&... args)
    -> std::vector<std::invoke_result_t<Map&, const Row&>> {
    // Declared outside the outer try, so the rows gathered before a failure survive it and are
    // returned. When prepare or bind_all already throws, the result is an empty list, which a
    // caller cannot tell from a query without matches.
    std::vector<std::invoke_result_t<Map&, const Row&>> rows;
    try {
        SqlStatement statement = storage.prepare(sql);
        statement.bind_all(args...);
        while (statement.step()) {
            // The inner try sits inside the loop so that a mapping error costs one row and
            // stepping goes on. An error from step() lands in the outer handler and ends the loop.
            // Exceptions other than CoreError pass through both.
            try {
                rows.push_back(map(statement.row()));
            } catch (const CoreError&) {
                // An unreadable row is skipped; the others stay.
            }
        }
    } catch (const CoreError&) {
        // The list ends with what was read.
    }
    return rows;
}

std::optional<Skill> find_skill(Storage& storage, std::string_view where, std::string_view first,
                                std::optional<std::string_view> second = std::nullopt) {
    // The clause becomes part of the SQL text, so callers pass fixed text with placeholders and
    // hand the values over separately.
    const std::string sql = select_skills_sql(where);
    // Two calls are needed because the number of bound values has to agree with the clause: ?2
    // appears only when a second value is given.
    if (second) return storage.query_optional_cached(sql, skill_from_row, first, *second);
    return storage.query_optional_cached(sql, skill_from_row, first);
}

}  // namespace

// ---- registration ----

std::string skill_content_hash(std::string_view content) {
    // 64-bit FNV-1a: XOR the byte in, then multiply, with unsigned overflow wrapping by design.
    // Empty content leaves the start value and yields "cbf29ce484222325", so a hash of present
    // content is never an empty string. Stored hashes are compared with new ones, so changing the
    // algorithm would make unchanged skills look updated.
    std::uint64_t hash = 14695981039346656037ULL;
    // Reading as unsigned char matters: a signed char of 0x80 or above would be sign-extended and
    // flip the upper bits of the hash too.
    for (unsigned char byte : content) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Filled from the right, lowest four bits first, over a string of fixed length, so leading
    // zeros are kept and the result has 16 characters for any hash.
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
        hash >>= 4;
    }
    return out;
}

std::string raise_patch_version(std::string_view version) {
    std::vector<std::uint64_t> numbers = split_text_next(version);
    while (numbers.size() < 3)
        numbers.push_back(0);
    numbers[2] += 1;
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out += '.';
        out += std::to_string(numbers[i]);
    }
    return out;
}

std::vector<std::string> clean_facet_values(const std::vector<std::string>& values) {
    std::vector<std::string> out;
    // Holds the lower-cased forms, used for comparison only; the output keeps the spelling that
    // came first. The input " Rust ", "rust", "" gives the single value "Rust".
    std::unordered_set<std::string> seen;
    for (const std::string& value : values) {
        std::string trimmed = trim_white_space(value);
        if (trimmed.empty()) continue;
        if (!seen.insert(to_lower_full(trimmed)).second) continue;
        out.push_back(std::move(trimmed));
    }
    return out;
}

std::optional<Skill> find_skill_by_external_id(Storage& storage, std::string_view external_id) {
    // Without this check an empty id would still run a query, which the second condition below
    // could never let match.
    if (external_id.empty()) return std::nullopt;
    // The unique index covers only non-empty ids; the second condition lets it serve.
    return find_skill(storage, " WHERE external_id=?1 AND external_id <> ''", external_id);
}

Skill load_skill(Storage& storage, std::string_view skill_id) {
    // Throws on a missing row instead of returning an empty value, which is why other functions
    // here call it as their existence check before writing.
    auto skill = find_skill(storage, " WHERE id=?1", skill_id);
    if (!skill) throw CoreError::not_found("Skill not found: " + std::string(skill_id));
    // The dereferenced optional is not a plain local name, so without std::move the skill, content
    // included, would be copied.
    return std::move(*skill);
}

namespace {

void add_skill_version(Storage& storage, const SkillRegistration& registration, std::string_view skill_id,
                       std::string_view version, std::string_view content_hash, std::string_view changelog) {
    // Keeps the content of this version beside its hash. The content comes from the registration
    // and may be absent when a skill is first registered without any.
    storage.execute_cached(
        "INSERT INTO "
        "skill_versions(id,skill_id,version,changelog,content,content_hash,license_name,created_at) "
        "VALUES(?1,?2,?3,?4,?5,?6,?7,?8)",
        new_id(), skill_id, version, changelog, registration.content, content_hash, registration.license_name,
        now_millis());
}

std::optional<Skill> match_registered_skill(Storage& storage, const SkillRegistration& registration,
                                            std::string_view name) {
    // One rule applies, with no fall-through to the next.
    if (!registration.external_id.empty())
        return find_skill_by_external_id(storage, registration.external_id);
    // Reached only without an external id. An id that matches no row counts as a new skill, even
    // if another row has the same name and URL.
    if (!registration.id.empty()) return find_skill(storage, " WHERE id=?1", registration.id);
    // Last resort for a registration with neither id: the trimmed name and the provenance URL must
    // both be equal to the stored ones.
    return find_skill(storage, " WHERE name=?1 AND provenance_url=?2", name, registration.provenance_url);
}

}  // namespace

RegistrationResult upsert_skill(Storage& storage, const SkillRegistration& registration) {
    // Taken once so that a new row gets identical created_at and updated_at values.
    const std::int64_t now = now_millis();
    const std::string name = trim_white_space(registration.name);
    if (name.empty()) throw CoreError::invalid_argument("The skill needs a name");
    // An empty hash means that no content was supplied, which is different from content that is an
    // empty string. The update path relies on this to leave the stored content alone.
    const std::string hash = registration.content ? skill_content_hash(*registration.content) : std::string();

    std::optional<Skill> existing = match_registered_skill(storage, registration, name);
    if (!existing) {
        // A given id is kept for the new row, so the caller can find the skill under it later;
        // otherwise one is generated.
        const std::string id = registration.id.empty() ? new_id() : registration.id;
        const std::string version =
            registration.version.empty() ? std::string("1.0.0") : registration.version;
        storage.execute_cached(
            "INSERT INTO skills(id,source_id,name,description,specialty,sub_specialty,author,origin,"
            "provenance_url,license_code,license_name,license_url,copyright,status,validation,version,"
            "content_hash,content,external_id,created_at,updated_at) "
            "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21)",
            id, registration.source_id, name, registration.description, registration.specialty,
            registration.sub_specialty, registration.author, registration.origin, registration.provenance_url,
            license_class_name(registration.license_code), registration.license_name,
            registration.license_url, registration.copyright, skill_status_name(registration.status),
            skill_validation_name(registration.validation), version, hash, registration.content,
            registration.external_id, now, now);
        // The first version entry is written even without content, so the history of a skill
        // starts at its registration.
        add_skill_version(storage, registration, id, version, hash, "Registered");
        // A new id has no facet rows yet (a deleted skill's went with it).
        insert_skill_facets(storage, id, registration);
        // The first flag says that a row was created, the second that stored content changed; a
        // new skill therefore reports true and false.
        return RegistrationResult{id, true, false};
    }

    Skill& stored = *existing;
    // A registration without content never counts as a change. With content, a differing hash
    // raises stored version "1.0.0" to "1.0.1", while an equal hash keeps the version and adds no
    // history entry.
    const bool changed = !hash.empty() && hash != stored.content_hash;
    // The version named in the registration is used for new skills only; an update goes by the
    // stored version, so the sequence continues from there.
    const std::string version = changed ? raise_patch_version(stored.version) : stored.version;
    // An external id or source missing from the registration keeps its stored value, so a sparser
    // update does not cut the link. Both branches are existing objects, so the reference binds
    // without a copy and stays valid while the registration and the stored skill live.
    const std::string& external_id =
        registration.external_id.empty() ? stored.external_id : registration.external_id;
    const std::optional<std::string>& source_id =
        registration.source_id ? registration.source_id : stored.source_id;
    const std::optional<std::string>& content = registration.content ? registration.content : stored.content;
    // Chosen by the same test as the content above, so that the hash in the row keeps describing
    // the content in it.
    const std::string& content_hash = registration.content ? hash : stored.content_hash;
    // Status, validation and created_at are not in this list: registering a known skill again
    // neither resets a user's choice nor undoes a rejection. The descriptive columns, by contrast,
    // take the registration's values even where these are empty.
    storage.execute_cached(
        "UPDATE skills SET "
        "source_id=?1,name=?2,description=?3,specialty=?4,sub_specialty=?5,author=?6,origin=?7,"
        "provenance_url=?8,license_code=?9,license_name=?10,license_url=?11,copyright=?12,version=?13,"
        "content_hash=?14,content=?15,external_id=?16,updated_at=?17 WHERE id=?18",
        source_id, name, registration.description, registration.specialty, registration.sub_specialty,
        registration.author, registration.origin, registration.provenance_url,
        license_class_name(registration.license_code), registration.license_name, registration.license_url,
        registration.copyright, version, content_hash, content, external_id, now, stored.id);
    if (changed) add_skill_version(storage, registration, stored.id, version, hash, "Updated from source");
    // Runs even when the content is unchanged, because tags, categories and dependencies can
    // differ while the hash stays the same.
    replace_skill_facets(storage, stored.id, registration);
    return RegistrationResult{stored.id, false, changed};
}

void replace_skill_facets(Storage& storage, std::string_view skill_id,
                          const SkillRegistration& registration) {
    // The old rows go first, so values missing from the registration disappear instead of being
    // merged. An empty list in the registration thus clears that facet.
    storage.execute("DELETE FROM skill_categories WHERE skill_id=?1", skill_id);
    storage.execute("DELETE FROM skill_tags WHERE skill_id=?1", skill_id);
    storage.execute("DELETE FROM skill_technologies WHERE skill_id=?1", skill_id);
    storage.execute("DELETE FROM skill_capabilities WHERE skill_id=?1", skill_id);
    storage.execute("DELETE FROM skill_dependencies WHERE skill_id=?1", skill_id);
    insert_skill_facets(storage, skill_id, registration);
}

void insert_skill_facets(Storage& storage, std::string_view skill_id, const SkillRegistration& registration) {
    const auto insert_all = [&](std::string_view sql, const std::vector<std::string>& values) {
        const std::vector<std::string> cleaned = clean_facet_values(values);
        // Leaves before preparing the statement when nothing remains after cleaning.
        if (cleaned.empty()) return;
        SqlStatement statement = storage.prepare_cached(sql);
        for (const std::string& value : cleaned) {
            statement.bind_all(skill_id, value);
            statement.run();
            // The statement is reused for the next value, and SQLite refuses new bindings on a
            // statement that has been stepped and not reset.
            statement.reset();
        }
    };
    insert_all("INSERT OR IGNORE INTO skill_categories(skill_id,category) VALUES(?1,?2)",
               registration.categories);
    insert_all("INSERT OR IGNORE INTO skill_tags(skill_id,tag) VALUES(?1,?2)", registration.tags);
    insert_all("INSERT OR IGNORE INTO skill_technologies(skill_id,technology) VALUES(?1,?2)",
               registration.technologies);
    insert_all("INSERT OR IGNORE INTO skill_capabilities(skill_id,capability) VALUES(?1,?2)",
               registration.capabilities);
    // Dependencies skip the trimming and case-insensitive merging of the text lists and are stored
    // as given; OR IGNORE passes over rows that break a uniqueness rule of the table.
    for (const SkillDependency& dependency : registration.dependencies) {
        storage.execute_cached(
            "INSERT OR IGNORE INTO skill_dependencies(skill_id,requirement,kind) VALUES(?1,?2,?3)", skill_id,
            dependency.requirement, dependency.kind);
    }
}

std::vector<std::string> query_text_list(Storage& storage, std::string_view sql, std::string_view value) {
    // Takes the first column of the result, so the query must select the wanted text first. A
    // failing query gives a shorter or empty list, not an error.
    return collect_leniently(
        storage, sql, [](const Row& row) { return row.text(0); }, value);
}

SkillFacetLists load_skill_facets(Storage& storage, std::string_view skill_id) {
    SkillFacetLists facets;
    facets.categories =
        query_text_list(storage, "SELECT category FROM skill_categories WHERE skill_id=?1", skill_id);
    facets.tags = query_text_list(storage, "SELECT tag FROM skill_tags WHERE skill_id=?1", skill_id);
    facets.technologies =
        query_text_list(storage, "SELECT technology FROM skill_technologies WHERE skill_id=?1", skill_id);
    facets.capabilities =
        query_text_list(storage, "SELECT capability FROM skill_capabilities WHERE skill_id=?1", skill_id);
    return facets;
}

// ---- sources ----

std::vector<SkillSource> list_sources(Storage& storage) {
    return storage.query_all(
        "SELECT " + std::string(kSourceColumns) + " FROM skill_sources ORDER BY created_at", source_from_row);
}

SkillSource get_source(Storage& storage, std::string_view source_id) {
    auto source =
        storage.query_optional("SELECT " + std::string(kSourceColumns) + " FROM skill_sources WHERE id=?1",
                               source_from_row, source_id);
    if (!source) throw CoreError::not_found("Source not found: " + std::string(source_id));
    return std::move(*source);
}

SkillSource create_source(Storage& storage, std::string_view name, std::string_view url,
                          std::string_view kind, std::string_view origin) {
    SkillSource source;
    // Name and URL are trimmed and checked before the insert, so a value of white space alone is
    // refused and leaves no row behind.
    source.name = trim_white_space(name);
    if (source.name.empty()) throw CoreError::invalid_argument("The source needs a name");
    source.url = trim_white_space(url);
    if (source.url.empty()) throw CoreError::invalid_argument("The source needs a URL");
    const std::int64_t now = now_millis();
    source.id = new_id();
    source.kind = trim_white_space(kind);
    // A blank kind falls back to this default, while a blank origin is accepted and stored as it
    // is.
    if (source.kind.empty()) source.kind = "github_repo";
    source.origin = trim_white_space(origin);
    source.status = "active";
    source.created_at = now;
    source.updated_at = now;
    // last_checked_at starts as NULL and is filled by mark_source_checked, which tells a source
    // never checked from one checked at some time.
    storage.execute(
        "INSERT INTO skill_sources(id,name,url,kind,origin,status,last_checked_at,created_at,updated_at) "
        "VALUES(?1,?2,?3,?4,?5,?6,NULL,?7,?8)",
        source.id, source.name, source.url, source.kind, source.origin, source.status, now, now);
    log_skill_activity(storage, "source_added", std::nullopt, source.id,
                       "Source " + quoted_name(source.name) + " registered");
    return source;
}

void delete_source(Storage& storage, std::string_view source_id) {
    // Called for its exception: a DELETE that matches no row would succeed silently, and the log
    // would then report a removal that did not happen.
    get_source(storage, source_id);
    storage.execute("DELETE FROM skill_sources WHERE id=?1", source_id);
    log_skill_activity(storage, "source_removed", std::nullopt, source_id, "Source removed");
}

void set_source_status(Storage& storage, std::string_view source_id, bool reachable) {
    // Adds the existence check that mark_source_checked lacks; there an unknown id simply updates
    // nothing.
    get_source(storage, source_id);
    mark_source_checked(storage, source_id, reachable);
}

void mark_source_checked(Storage& storage, std::string_view source_id, bool reachable) {
    // One bound time serves both columns through the repeated ?2, so the check and the update
    // carry the same moment.
    storage.execute_cached(
        "UPDATE skill_sources SET status=?1, last_checked_at=?2, updated_at=?2 WHERE id=?3",
        reachable ? "active" : "unavailable", now_millis(), source_id);
}

// ---- activity log ----

std::string quoted_name(std::string_view name) {
    std::string out = "\"";
    out += name;
    out += "\"";
    return out;
}

void log_skill_activity(Storage& storage, std::string_view kind, std::optional<std::string_view> skill_id,
                        std::optional<std::string_view> source_id, std::string_view detail) {
    storage.execute_cached(
        "INSERT INTO skill_activity(kind, skill_id, source_id, detail, created_at) VALUES(?1,?2,?3,?4,?5)",
        kind, skill_id, source_id, detail, now_millis());
}

SkillActivity skill_activity_from_row(const Row& row) {
    // Built by position, so the column order of the SELECT in list_skill_activity and the member
    // order of SkillActivity must change together.
    return SkillActivity{row.int64(0),         row.text(1), row.optional_text(2),
                         row.optional_text(3), row.text(4), row.int64(5)};
}

std::vector<SkillActivity> list_skill_activity(Storage& storage, std::int64_t limit, std::string_view kind,
                                               std::string_view skill_id) {
    std::string sql = "SELECT id, kind, skill_id, source_id, detail, created_at FROM skill_activity";
    // Conditions and parameters grow in step. The plain ? marks are numbered from left to right,
    // so with only a skill id given, that id is bound at position 1.
    std::vector<std::string_view> conditions;
    std::vector<std::string_view> parameters;
    if (!kind.empty()) {
        conditions.push_back("kind = ?");
        parameters.push_back(kind);
    }
    if (!skill_id.empty()) {
        conditions.push_back("skill_id = ?");
        parameters.push_back(skill_id);
    }
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        sql += i == 0 ? " WHERE " : " AND ";
        sql += conditions[i];
    }
    // The limit is written into the text after clamping: 0 or a negative number gives 1 row, 1000
    // gives 500. Sorting by id puts the newest entry first even where times are equal.
    sql += " ORDER BY id DESC LIMIT " + std::to_string(std::clamp<std::int64_t>(limit, 1, 500));
    SqlStatement statement = storage.prepare(sql);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        statement.bind(static_cast<int>(i + 1), parameters[i]);
    std::vector<SkillActivity> entries;
    while (statement.step())
        entries.push_back(skill_activity_from_row(statement.row()));
    return entries;
}

Value skill_activity_to_json(const std::vector<SkillActivity>& entries) {
    return json::to_value(entries);
}

bool last_status_entry_is_retirement(Storage& storage, std::string_view skill_id) {
    // Looks at the newest entry among the four status kinds, so a later "evaluated" entry does not
    // hide a retirement, but a later "selected" does. The removal must also name a source:
    // delete_skill and set_skill_status log theirs without one, so a removal through them does not
    // count.
    const auto last = storage.query_optional(
        "SELECT kind, source_id FROM skill_activity WHERE skill_id=?1 "
        "AND kind IN ('removed','selected','installed','status_changed') ORDER BY id DESC LIMIT 1",
        [](const Row& row) { return row.text(0) == "removed" && !row.is_null(1); }, skill_id);
    // A skill without such an entry has no retirement on record and gives false.
    return last.value_or(false);
}

// ---- detail and deletion ----

SkillDetail get_skill(Storage& storage, std::string_view skill_id) {
    SkillDetail detail;
    // The one step that reports a missing skill. The lists below come from lenient reads, so a
    // damaged side table shortens the detail instead of blocking it.
    detail.skill = load_skill(storage, skill_id);
    SkillFacetLists facets = load_skill_facets(storage, skill_id);
    detail.categories = std::move(facets.categories);
    detail.tags = std::move(facets.tags);
    detail.technologies = std::move(facets.technologies);
    detail.capabilities = std::move(facets.capabilities);
    detail.collections =
        query_text_list(storage,
                        "SELECT c.name FROM skill_collections c JOIN collection_skills cs ON "
                        "cs.collection_id=c.id WHERE cs.skill_id=?1 ORDER BY c.position",
                        skill_id);
    // The 20 newest versions, without their content, which keeps the detail small; the mapping
    // follows the column order of the SELECT.
    detail.versions = collect_leniently(
        storage,
        "SELECT id,version,changelog,content_hash,license_name,created_at FROM skill_versions WHERE "
        "skill_id=?1 "
        "ORDER BY created_at DESC LIMIT 20",
        [](const Row& row) {
            return SkillVersionInfo{row.text(0), row.text(1), row.text(2),
                                    row.text(3), row.text(4), row.int64(5)};
        },
        skill_id);
    detail.dependencies = collect_leniently(
        storage, "SELECT requirement,kind FROM skill_dependencies WHERE skill_id=?1",
        [](const Row& row) {
            return SkillDependency{row.text(0), row.text(1)};
        },
        skill_id);
    // rowid settles the order of evaluations stored with the same time, so the one inserted later
    // normally comes first and the cut at 10 stays predictable.
    detail.evaluations = collect_leniently(
        storage,
        "SELECT score, notes, created_at FROM skill_evaluations WHERE skill_id=?1 ORDER BY created_at DESC, "
        "rowid DESC "
        "LIMIT 10",
        [](const Row& row) {
            return SkillEvaluationEntry{row.int64(0), row.text(1), row.int64(2)};
        },
        skill_id);
    return detail;
}

void delete_skill(Storage& storage, std::string_view skill_id) {
    // Loaded before the delete because the log entry needs the name, which is gone with the row;
    // it also rejects an unknown id.
    const Skill skill = load_skill(storage, skill_id);
    storage.execute("DELETE FROM skills WHERE id=?1", skill_id);
    log_skill_activity(storage, "removed", skill_id, std::nullopt,
                       "Skill " + quoted_name(skill.name) + " deleted");
}

// ---- status and evaluation ----

std::string_view skill_status_display_name(SkillStatus status) noexcept {
    switch (status) {
    case SkillStatus::Available:
        return "Available";
    case SkillStatus::Selected:
        return "Selected";
    case SkillStatus::Installed:
        return "Installed";
    case SkillStatus::InUse:
        return "InUse";
    case SkillStatus::Removed:
        return "Removed";
    }
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return "Available";
}

void set_skill_status(Storage& storage, std::string_view skill_id, SkillStatus status) {
    const Skill skill = load_skill(storage, skill_id);
    // Both checks come before the update, so a refused change leaves the row and the log
    // untouched. The test is for the presence of content: an empty string passes, an absent one
    // does not.
    if (status == SkillStatus::Installed && !skill.content) {
        throw CoreError::invalid_argument(
            "This skill has no content installed (license does not allow redistribution or it was not "
            "verified)");
    }
    // Only a rejection blocks use; a skill that was never validated may be used.
    if (status == SkillStatus::InUse && skill.validation == SkillValidation::Rejected) {
        throw CoreError::invalid_argument("A rejected skill cannot be used");
    }
    storage.execute("UPDATE skills SET status=?1, updated_at=?2 WHERE id=?3", skill_status_name(status),
                    now_millis(), skill_id);
    // Available and InUse keep this general kind. The four kinds used here are the ones
    // last_status_entry_is_retirement searches for, so a new kind has to be added to its query as
    // well.
    std::string_view kind = "status_changed";
    if (status == SkillStatus::Selected) kind = "selected";
    if (status == SkillStatus::Installed) kind = "installed";
    if (status == SkillStatus::Removed) kind = "removed";
    log_skill_activity(
        storage, kind, skill_id, std::nullopt,
        "Skill " + quoted_name(skill.name) + " is now " + std::string(skill_status_display_name(status)));
}

void evaluate_skill(Storage& storage, std::string_view skill_id, std::int64_t score, std::string_view notes,
                    std::string_view decision) {
    const Skill skill = load_skill(storage, skill_id);
    // Stays empty for any decision other than the two below; the evaluation is then stored and
    // logged, but the skill keeps its validation.
    std::optional<SkillValidation> validation;
    if (decision == "validated") validation = SkillValidation::Validated;
    if (decision == "rejected") validation = SkillValidation::Rejected;
    storage.execute(
        "INSERT INTO skill_evaluations(id,skill_id,score,notes,created_at) VALUES(?1,?2,?3,?4,?5)", new_id(),
        skill_id, score, notes, now_millis());
    if (validation) {
        // Changes the validation alone. A skill already in use keeps that status after a
        // rejection; set_skill_status applies the rule at the next change to InUse.
        storage.execute("UPDATE skills SET validation=?1, updated_at=?2 WHERE id=?3",
                        skill_validation_name(*validation), now_millis(), skill_id);
    }
    log_skill_activity(storage, "evaluated", skill_id, std::nullopt,
                       "Skill " + quoted_name(skill.name) + " evaluated (" + std::string(decision) +
                           ", score " + std::to_string(score) + ")");
}

}  // namespace vx
