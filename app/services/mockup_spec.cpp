/*
 * Builds the prompt that asks an AI for the content of a screen and reads its reply into a
 * MockupSpec. The parser cuts the JSON object out of the surrounding text, decodes it and turns
 * the object entries of "sections" into section values. Reading is mostly lenient: unreadable text
 * gives an empty spec and odd entries are skipped, but an "items" of the wrong type raises an
 * error that passes through to the caller. Kinds are stored as written, so a lookup by kind finds
 * exact spellings only.
 */
#include "services/mockup_spec.h"

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "services/ai/ai_json_read.h"

namespace vx::app {

namespace {

// Every line ends with a line feed, the last one included.
constexpr const char* kSystemPrompt = R"prompt(
You are the product designer of Vermilux. Propose ONLY the semantic content of a
"{pattern}" screen in Spanish; a layout engine will place everything (you must
NOT emit coordinates, sizes or colors). Answer ONLY with JSON:
{"title":"...","pattern":"{pattern}",
 "sections":[
  {"kind":"menu","items":["..."]},
  {"kind":"kpis","items":["label|value|delta", ...]},
  {"kind":"table","title":"...","items":["Col1","Col2","Col3","Col4"],
   "rows":[["v1","v2","v3","v4"], ...]},
  {"kind":"form","items":["Campo 1","Campo 2", ...]},
  {"kind":"actions","items":["Verbo sustantivo", ...]},
  {"kind":"hero","items":["titular","subtítulo","cta"]},
  {"kind":"posts","items":["autor|cuándo|texto", ...]}]}
Rules: realistic product copy (no lorem ipsum); 3-6 menu items; 3-4 kpis;
4 table columns and 5 rows; 4-6 form fields; 2-4 actions; include only the
sections that make sense for the pattern; no markdown, JSON only.
)prompt";

const QString kFence = QStringLiteral("```");

// A value as the composer reads it: texts unchanged, anything else as JSON.
QString specTextForm(const Json& value) {
    // Strings are taken without quotes, whereas dump would add them. Other values become compact
    // JSON: 12 gives "12" and true gives "true". The replace handler keeps invalid UTF-8 from
    // throwing.
    if (value.is_string()) return toQString(value.get_ref<const std::string&>());
    return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// An absent or null member gives an empty text, so callers can't tell it from a member written as
// "".
QString memberText(const Json& object, const char* key) {
    const Json* value = read::find(object, key);
    if (read::isMissing(value)) return {};
    return specTextForm(*value);
}

MockupSpecSection sectionOf(const Json& object) {
    MockupSpecSection section;
    section.kind = memberText(object, "kind");
    section.title = memberText(object, "title");
    const Json* items = read::find(object, "items");
    if (!read::isMissing(items)) {
        // Null was let through above as no items; a text, number or object here ends the whole
        // parse, not just this section.
        if (!items->is_array()) read::fail("items", "una lista");
        for (const Json& item : *items) {
            QString text = specTextForm(item);
            // Blank items are dropped, but a kept item retains its outer spaces because only the
            // test is trimmed.
            if (!text.trimmed().isEmpty()) section.items.append(std::move(text));
        }
    }
    const Json* rows = read::find(object, "rows");
    // Unlike "items", a "rows" of another type is ignored without an error.
    if (rows && rows->is_array()) {
        for (const Json& row : *rows) {
            if (!row.is_array()) continue;
            QStringList cells;
            // Blank cells stay, since dropping one would shift the later cells under the wrong
            // column.
            for (const Json& cell : row)
                cells.append(specTextForm(cell));
            section.rows.append(std::move(cells));
        }
    }
    return section;
}

}  // namespace

const MockupSpecSection* MockupSpec::section(const QString& kind) const {
    // The result points into this spec's own list, so it must not be used after the spec is
    // destroyed or its sections change.
    for (const MockupSpecSection& s : sections) {
        if (s.kind == kind) return &s;
    }
    return nullptr;
}

QString mockupSpecSystemPrompt(const QString& patternLabel) {
    // The raw literal opens with a line feed of its own.
    return QString::fromUtf8(kSystemPrompt + 1).replace(QStringLiteral("{pattern}"), patternLabel);
}

MockupSpec parseMockupSpec(const QString& reply) {
    QString text = reply.trimmed();
    if (text.startsWith(kFence)) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        // Drops the whole opening line, including a language tag such as "json".
        if (lineEnd >= 0) text.remove(0, lineEnd + 1);
        const qsizetype closing = text.lastIndexOf(kFence);
        if (closing >= 0) text.truncate(closing);
    }
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    // Also covers a missing closing brace, where close is -1, and a "}" that stands before the
    // first "{".
    if (open < 0 || open >= close) return {};
    // For x {"a":1} y the braces are at 2 and 8, so seven characters are decoded.
    const std::optional<Json> value = parseJson(text.mid(open, close - open + 1).toUtf8());
    if (!value || !value->is_object()) return {};

    MockupSpec spec;
    spec.title = memberText(*value, "title").trimmed();
    const Json* sections = read::find(*value, "sections");
    if (sections && sections->is_array()) {
        for (const Json& element : *sections) {
            if (element.is_object()) spec.sections.append(sectionOf(element));
        }
    }
    return spec;
}

}  // namespace vx::app
