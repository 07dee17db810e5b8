/*
 * Reads the project brief out of a blueprint's metadata, writes it back as JSON and renders it as
 * plain text for prompts. Reading is forgiving: metadata without a suitable brief gives none, and
 * most gaps become empty values, though a creation time out of range throws. The JSON keys appear
 * once in the reader and once in the writer and must stay alike, or a member is lost on the next
 * round trip.
 */
#include "model/brief.h"

#include "common/json_reader.h"

namespace vx::app {

namespace {

// The range of representable times, in milliseconds either way of the epoch.
constexpr qint64 kTimeLimitMillis = 8'640'000'000'000'000;

// A missing time, or one that is not an integer (a text, a fraction), gives the current time. An
// integer outside the limit throws instead; the limit itself still passes on either side.
QDateTime readCreatedAt(const Json& brief) {
    const Json* value = read::find(brief, "created_at");
    if (!value || !value->is_number_integer()) return QDateTime::currentDateTime();
    // Unsigned values are compared unsigned, before any conversion. Read as qint64,
    // 18446744073709551615 would turn into -1 and pass as a moment just before the epoch.
    const bool outOfRange =
        value->is_number_unsigned()
            ? value->get<std::uint64_t>() > std::uint64_t(kTimeLimitMillis)
            : (value->get<qint64>() > kTimeLimitMillis || value->get<qint64>() < -kTimeLimitMillis);
    if (outOfRange) throw RangeError(QStringLiteral("created_at fuera del rango de fechas representables"));
    return QDateTime::fromMSecsSinceEpoch(value->get<qint64>(), Qt::LocalTime);
}

// A member that is missing or not a string gives an empty text. The is_string test has to come
// first, since get_ref throws on another type.
QString textMember(const Json& decision, const char* key) {
    const Json* value = read::find(decision, key);
    return value && value->is_string() ? toQString(value->get_ref<const std::string&>()) : QString();
}

}  // namespace

std::optional<ProjectBrief> ProjectBrief::fromBlueprintMetadata(const Json& metadata) {
    if (!metadata.is_object()) return std::nullopt;
    const Json* brief = read::find(metadata, "brief");
    if (!brief || !brief->is_object()) return std::nullopt;
    const Json& b = *brief;
    const std::optional<qint64> schema = read::numberOrNone(b, "schema");
    // Only schema 1 is understood; a brief with another number, or with none, counts as no brief
    // at all.
    if (!schema || *schema != 1) return std::nullopt;

    ProjectBrief p;
    p.projectName = read::textOrEmpty(b, "project_name");
    p.intent = read::textOrEmpty(b, "intent");
    p.folder = read::textOrEmpty(b, "folder");
    p.expertId = read::textOrEmpty(b, "expert_id");
    p.platforms = read::lenientTextList(b, "platforms");
    p.languages = read::lenientTextList(b, "languages");
    p.engines = read::lenientTextList(b, "engines");
    p.databases = read::lenientTextList(b, "databases");
    p.projectTypes = read::lenientTextList(b, "project_types");
    p.templates = read::lenientTextList(b, "templates");
    p.skills = read::lenientTextList(b, "skills");
    p.nonGoals = read::lenientTextList(b, "non_goals");
    p.palette = read::textOrEmpty(b, "palette");
    p.visualStyle = read::textOrEmpty(b, "visual_style");
    p.assetSources = read::lenientTextList(b, "asset_sources");
    p.mockup = read::textOrEmpty(b, "mockup");
    p.pendingDecisions = read::lenientTextList(b, "pending_decisions");
    // Decisions are kept as raw JSON, so members this code never looks at survive being stored
    // again. Unknown members of the brief itself do not, as toMetadataJson starts from an empty
    // object.
    p.resolvedDecisions = read::objectList<Json>(b, "resolved_decisions", read::ListRule::filteredObjects,
                                                 [](const Json& item) { return item; });
    p.createdAt = readCreatedAt(b);
    return p;
}

// Returns the brief's own object, not wrapped. The caller must put it under "brief" in the
// metadata, where fromBlueprintMetadata looks for it.
Json ProjectBrief::toMetadataJson() const {
    Json j = Json::object();
    j["schema"] = 1;
    j["project_name"] = toStdString(projectName);
    j["intent"] = toStdString(intent);
    j["folder"] = toStdString(folder);
    j["expert_id"] = toStdString(expertId);
    j["platforms"] = read::textListToJson(platforms);
    j["languages"] = read::textListToJson(languages);
    j["engines"] = read::textListToJson(engines);
    j["databases"] = read::textListToJson(databases);
    j["project_types"] = read::textListToJson(projectTypes);
    j["templates"] = read::textListToJson(templates);
    j["skills"] = read::textListToJson(skills);
    j["non_goals"] = read::textListToJson(nonGoals);
    j["palette"] = toStdString(palette);
    j["visual_style"] = toStdString(visualStyle);
    j["asset_sources"] = read::textListToJson(assetSources);
    j["mockup"] = toStdString(mockup);
    j["pending_decisions"] = read::textListToJson(pendingDecisions);
    Json resolved = Json::array();
    for (const Json& decision : resolvedDecisions)
        resolved.push_back(decision);
    j["resolved_decisions"] = std::move(resolved);
    // A brief read without a usable time gets the time of that reading stored here, and keeps it
    // from then on.
    j["created_at"] = createdAt.toMSecsSinceEpoch();
    return j;
}

// Writes one line for each member that has a value and skips the empty ones. Languages C++ and
// Python give "languages: C++, Python"; a wholly empty brief gives just the opening and closing
// lines.
QString ProjectBrief::compact() const {
    QString out = QStringLiteral("PROJECT BRIEF v1\n");
    auto text = [&out](const char* label, const QString& value) {
        if (!value.isEmpty()) out += QLatin1String(label) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };
    auto list = [&out](const char* label, const QStringList& values, const char* separator) {
        if (!values.isEmpty()) {
            out += QLatin1String(label) + QLatin1Char(' ') + values.join(QLatin1String(separator)) +
                   QLatin1Char('\n');
        }
    };
    text("name:", projectName);
    text("intent:", intent);
    text("folder:", folder);
    text("expert:", expertId);
    list("platforms:", platforms, ", ");
    list("languages:", languages, ", ");
    list("engines:", engines, ", ");
    list("databases:", databases, ", ");
    list("project_types:", projectTypes, ", ");
    text("palette:", palette);
    text("visual_style:", visualStyle);
    list("asset_sources:", assetSources, ", ");
    text("reference_mockup:", mockup);
    list("agreed_skills:", skills, ", ");
    list("starting_pieces:", templates, ", ");
    list("non_goals:", nonGoals, ", ");
    // Decisions are joined with a bar, so a comma inside one does not look like the start of the
    // next.
    list("pending_decisions:", pendingDecisions, " | ");
    QStringList resolved;
    for (const Json& decision : resolvedDecisions) {
        // Only question and answer go into the text: "Database?" with "SQLite" gives "Database? →
        // SQLite". With no answer the arrow still stands, followed by nothing.
        resolved.append(textMember(decision, "pregunta") + QStringLiteral(" → ") +
                        textMember(decision, "respuesta"));
    }
    list("resolved_decisions:", resolved, " | ");
    out += QStringLiteral("End of brief.");
    return out;
}

// Both lists are replaced, so a caller changing one must pass the other as it is. Everything else,
// the creation time included, is carried over.
ProjectBrief ProjectBrief::copyWith(QStringList newPendingDecisions, QList<Json> newResolvedDecisions) const {
    ProjectBrief copy = *this;
    copy.pendingDecisions = std::move(newPendingDecisions);
    copy.resolvedDecisions = std::move(newResolvedDecisions);
    return copy;
}

QString ProjectBrief::toString() const {
    return toQString(toMetadataJson().dump());
}

}  // namespace vx::app
