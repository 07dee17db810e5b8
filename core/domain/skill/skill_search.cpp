/*
 * Reads skills from storage in three ways: a filtered list, facet counts, and a full load for
 * scoring against a task. list_skills grows its SQL text and a parallel list of values together,
 * because the placeholders are bound by position afterwards; a condition added without its value,
 * or in another order, would shift the later bindings. Query expansion, scoring and the limit on
 * recommendations are left to the text functions of the skill domain. The statements here are all
 * SELECTs, so nothing is written.
 */
#include "domain/skill/skill_search.h"

#include <utility>

#include "domain/common/text.h"
#include "domain/skill/skillstore.h"

namespace vx {

namespace {

// The skill's first category in key order, or empty; a failing read is empty.
std::string first_category(Storage& storage, std::string_view skill_id) {
    std::vector<std::string> found =
        query_text_list(storage, "SELECT category FROM skill_categories WHERE skill_id=?1 LIMIT 1", skill_id);
    return found.empty() ? std::string() : std::move(found.front());
}

// The try block covers prepare as well as the stepping, so a statement that cannot be prepared
// gives an empty list. Exceptions of other types than CoreError still reach the caller.
std::vector<SkillFacetValue> facet_counts(Storage& storage, std::string_view sql, bool lower) {
    std::vector<SkillFacetValue> values;
    try {
        SqlStatement statement = storage.prepare(sql);
        while (statement.step()) {
            // A row that yields no value is skipped without ending the loop.
            if (auto value = facet_count_from_row(statement.row(), lower))
                values.push_back(std::move(*value));
        }
    } catch (const CoreError&) {
        // The list ends with the rows read so far.
    }
    return values;
}

}  // namespace

std::string escape_like(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The backslash is escaped as well, since it is the escape character itself: 50%_a becomes
        // 50\%\_a.
        if (c == '\\' || c == '%' || c == '_') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::vector<SkillSummary> list_skills(Storage& storage, const SkillListFilter& filter) {
    // The condition that is true for every row lets each later one start with AND, whichever of
    // them is the first to be set.
    std::string sql = select_skills_sql(" WHERE 1=1");
    std::vector<std::string> parameters;

    if (!trim_white_space(filter.query).empty()) {
        // A query that expands to no term (a single letter) sets no text condition.
        const std::vector<std::string> terms = expand_skill_query(filter.query);
        std::string groups;
        // The terms are alternatives: a skill is found when one term occurs in one of the seven
        // places looked at.
        for (const std::string& term : terms) {
            if (!groups.empty()) groups += " OR ";
            groups +=
                "(name LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\' OR specialty LIKE ? ESCAPE '\\'"
                " OR id IN (SELECT skill_id FROM skill_technologies WHERE technology LIKE ? ESCAPE '\\')"
                " OR id IN (SELECT skill_id FROM skill_tags WHERE tag LIKE ? ESCAPE '\\')"
                " OR id IN (SELECT skill_id FROM skill_categories WHERE category LIKE ? ESCAPE '\\')"
                " OR id IN (SELECT skill_id FROM skill_capabilities WHERE capability LIKE ? ESCAPE '\\'))";
            const std::string pattern = "%" + escape_like(term) + "%";
            // One copy for each of the seven LIKE placeholders in the group above. Adding or
            // removing a LIKE there means changing this number too.
            parameters.insert(parameters.end(), 7, pattern);
        }
        // AND binds tighter than OR in SQL, so without the outer parentheses the filters below
        // would restrict just the last term.
        if (!groups.empty()) sql += " AND (" + groups + ")";
    }

    // Appends a condition and its value in one step, which keeps placeholders and parameters in
    // the same order. Each fragment holds exactly one placeholder.
    const auto exact = [&](const std::string& value, std::string_view fragment) {
        if (value.empty()) return;
        sql += fragment;
        parameters.push_back(value);
    };
    exact(filter.specialty, " AND specialty = ?");
    exact(filter.technology, " AND id IN (SELECT skill_id FROM skill_technologies WHERE technology = ?)");
    exact(filter.tag, " AND id IN (SELECT skill_id FROM skill_tags WHERE tag = ?)");
    exact(filter.category, " AND id IN (SELECT skill_id FROM skill_categories WHERE category = ?)");
    exact(filter.collection_id,
          " AND id IN (SELECT skill_id FROM collection_skills WHERE collection_id = ?)");
    exact(filter.license, " AND license_code = ?");
    exact(filter.status, " AND status = ?");
    exact(filter.source_id, " AND source_id = ?");

    // Both sides lower-cased by the same Unicode mapping (SQL lower() folds ASCII only).
    const auto any_of = [&](const std::vector<std::string>& values, std::string_view table,
                            std::string_view column) {
        // Leaving here keeps an empty list from becoming an IN with no alternatives.
        if (values.empty()) return;
        sql += " AND id IN (SELECT skill_id FROM ";
        // Table and column are joined into the text because placeholders cannot stand for names;
        // they come from the literals in the three calls below, while the values are bound.
        sql += table;
        sql += " WHERE unicode_lower(";
        sql += column;
        sql += ") IN (";
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Three values give "?,?,?", with three parameters pushed in the same order.
            sql += i == 0 ? "?" : ",?";
            parameters.push_back(values[i]);
        }
        sql += "))";
    };
    any_of(filter.technologies, "skill_technologies", "technology");
    any_of(filter.categories, "skill_categories", "category");
    any_of(filter.tags, "skill_tags", "tag");

    // Has to come after the last condition, as no WHERE part may follow ORDER BY.
    sql += " ORDER BY updated_at DESC LIMIT 500";

    SqlStatement statement = storage.prepare(sql);
    // SQL parameters are counted from 1, the vector from 0.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        statement.bind(static_cast<int>(i + 1), parameters[i]);
    std::vector<Skill> skills;
    while (statement.step())
        skills.push_back(skill_from_row(statement.row()));

    std::vector<SkillSummary> summaries;
    summaries.reserve(skills.size());
    for (const Skill& skill : skills) {
        // A skill without a specialty shows a category in its place, at the cost of one more query
        // for that skill.
        std::string specialty = skill.specialty.empty() ? first_category(storage, skill.id) : skill.specialty;
        summaries.push_back(skill_summary_of(skill, std::move(specialty)));
    }
    return summaries;
}

SkillFacets skill_facets(Storage& storage) {
    SkillFacets facets;
    // The join reaches the status of the skill, and it also drops facet rows that have no skill
    // row.
    facets.technologies =
        facet_counts(storage,
                     "SELECT t.technology, COUNT(*) FROM skill_technologies t JOIN skills s ON "
                     "s.id=t.skill_id WHERE s.status != 'removed' GROUP BY t.technology ORDER BY "
                     "t.technology",
                     true);
    facets.categories =
        facet_counts(storage,
                     "SELECT c.category, COUNT(*) FROM skill_categories c JOIN skills s ON "
                     "s.id=c.skill_id WHERE s.status != 'removed' GROUP BY c.category ORDER BY "
                     "c.category",
                     false);
    facets.tags =
        facet_counts(storage,
                     "SELECT g.tag, COUNT(*) FROM skill_tags g JOIN skills s ON s.id=g.skill_id WHERE "
                     "s.status != 'removed' GROUP BY g.tag ORDER BY g.tag",
                     false);
    return facets;
}

Value skill_facets_to_json(const SkillFacets& facets) {
    Value value = Value::object();
    value["technologies"] = facet_values_to_json(facets.technologies);
    value["categories"] = facet_values_to_json(facets.categories);
    value["tags"] = facet_values_to_json(facets.tags);
    return value;
}

std::vector<SkillRecommendation> recommend_skills(Storage& storage, std::string_view task,
                                                  std::int64_t limit) {
    // Loads removed and incompatible skills too; score_skill_recommendations passes over them.
    std::vector<Skill> skills = storage.query_all(select_skills_sql(""), skill_from_row);
    std::vector<RecommendationCandidate> candidates;
    candidates.reserve(skills.size());
    for (Skill& skill : skills) {
        SkillFacetLists facets = load_skill_facets(storage, skill.id);
        RecommendationCandidate candidate;
        // Has to be settled before the moves below, which empty both the skill and its category
        // list. The order is own specialty, then first category, then empty.
        candidate.specialty = !skill.specialty.empty()     ? skill.specialty
                              : !facets.categories.empty() ? facets.categories.front()
                                                           : std::string();
        candidate.skill = std::move(skill);
        candidate.tags = std::move(facets.tags);
        candidate.technologies = std::move(facets.technologies);
        candidate.categories = std::move(facets.categories);
        candidate.capabilities = std::move(facets.capabilities);
        candidates.push_back(std::move(candidate));
    }
    // The limit is brought into range first, because the scorer converts it to an unsigned size: 0
    // becomes 1 and 500 becomes 20.
    return score_skill_recommendations(task, candidates, clamp_recommendation_limit(limit));
}

}  // namespace vx
