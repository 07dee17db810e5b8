/*
 * Builds a catalogue expert from JSON and derives one searchable pool from its facet lists. Only
 * the id is indispensable: without it fromJson returns none instead of throwing, so the caller can
 * skip that entry.
 */
#include "model/expert.h"

#include "common/json_reader.h"

namespace vx::app {

std::optional<DomainExpert> DomainExpert::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const Json* id = read::find(json, "id");
    if (!id || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    DomainExpert e;
    e.id = toQString(id->get_ref<const std::string&>());
    // The id must already be set here, because it stands in for a missing name.
    e.name = read::textOr(json, "name", e.id);
    e.avatar = read::textOr(json, "avatar", QStringLiteral("\U0001F9E9"));
    e.tagline = read::textOrEmpty(json, "tagline");
    e.bio = read::textOrEmpty(json, "bio");
    // Without a facets object the four lists stay empty, and so does the pool.
    const Json* facets = read::find(json, "facets");
    if (facets && facets->is_object()) {
        e.platforms = read::lenientTextList(*facets, "platforms");
        e.languages = read::lenientTextList(*facets, "languages");
        e.databases = read::lenientTextList(*facets, "databases");
        e.projectTypes = read::lenientTextList(*facets, "project_types");
    }
    e.skills = read::lenientTextList(json, "skills");
    e.templates = read::lenientTextList(json, "templates");
    e.mockups = read::lenientTextList(json, "mockups");
    e.starterIntent = read::textOrEmpty(json, "starter_intent");
    e.starterQuestions = read::lenientTextList(json, "starter_questions");
    return e;
}

// The pool is built on the first call and kept, so the lists must be final by then; later edits do
// not reach it. Platforms "Web" with languages "web" and "C++" give "web", "c++".
const QStringList& DomainExpert::facetPool() const {
    if (!facetPool_) {
        QStringList pool;
        for (const QStringList* list : {&platforms, &languages, &databases, &projectTypes}) {
            for (const QString& value : *list) {
                const QString lower = value.toLower();
                if (!pool.contains(lower)) pool.append(lower);
            }
        }
        facetPool_ = std::move(pool);
    }
    return *facetPool_;
}

}  // namespace vx::app
