/*
 * Reads code templates from JSON, skipping unusable ones instead of reporting them: fromJson
 * returns none when the object, its id or its files do not hold up. CodeTemplate builds its list
 * from TemplateFile::fromJson, dropping bad files one by one. Line counts are computed from the
 * stored text on each call.
 */
#include "model/template.h"

#include "common/json_reader.h"

namespace vx::app {

namespace {

// Only a zero-length string counts as empty; a text of blanks passes, so a file holding just "\n"
// is accepted. Other JSON types give none without an error.
std::optional<QString> nonEmptyText(const Json& json, std::string_view key) {
    const Json* value = read::find(json, key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
    return toQString(value->get_ref<const std::string&>());
}

bool isTrailingBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

}  // namespace

std::optional<TemplateFile> TemplateFile::fromJson(const Json& json) {
    auto path = nonEmptyText(json, "path");
    auto content = nonEmptyText(json, "content");
    if (!path || !content) return std::nullopt;
    read::textOrNone(json, "language");
    return TemplateFile{*path, *content};
}

// Ignores blanks at the end, then counts one line more than the newlines left. "a\nb\n\n" is cut
// to "a\nb", has one newline and gives 2; a text of only blanks gives 0.
int TemplateFile::lineCount() const {
    qsizetype end = content.size();
    while (end > 0 && isTrailingBlank(content.at(end - 1)))
        --end;
    if (end == 0) return 0;
    return int(QStringView(content).left(end).count(QLatin1Char('\n')) + 1);
}

std::optional<CodeTemplate> CodeTemplate::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    auto id = nonEmptyText(json, "id");
    if (!id) return std::nullopt;
    CodeTemplate t;
    t.id = *id;
    const QString title = read::textOrEmpty(json, "title");
    // A title that is missing or all blanks is replaced by the id, so there is something to show.
    // A usable title is kept as sent, with its outer spaces.
    t.title = title.trimmed().isEmpty() ? t.id : title;
    t.description = read::textOrEmpty(json, "description");
    t.kind = read::textOr(json, "kind", QStringLiteral("snippet"));
    t.platforms = read::lenientTextList(json, "platforms");
    t.languages = read::lenientTextList(json, "languages");
    t.technologies = read::lenientTextList(json, "technologies");
    t.database = read::textOrEmpty(json, "database");
    t.category = read::textOrEmpty(json, "category");
    t.tagsEn = read::lenientTextList(json, "tags_en");
    t.tagsEs = read::lenientTextList(json, "tags_es");
    t.gives = read::lenientTextList(json, "gives");
    t.usage = read::textOrEmpty(json, "usage");
    const Json* files = read::find(json, "files");
    if (files && files->is_array()) {
        for (const Json& item : *files) {
            // Skips entries that are not objects before TemplateFile::fromJson sees them, since
            // that function does not check for itself.
            if (!item.is_object()) continue;
            if (auto file = TemplateFile::fromJson(item)) t.files.append(*file);
        }
    }
    // Checked after the filtering, so a template whose files were all dropped is rejected just
    // like one that listed none.
    if (t.files.isEmpty()) return std::nullopt;
    return t;
}

int CodeTemplate::lineCount() const {
    int total = 0;
    for (const TemplateFile& file : files)
        total += file.lineCount();
    return total;
}

}  // namespace vx::app
