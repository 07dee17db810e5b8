/*
 * Loads the templates of the library from JSON and picks their texts by language.
 * ProjectTemplate::fromJson reads the template and its questions, each question reads its options
 * and its optional text field, and the operations inside them stay raw JSON for whoever applies
 * them. Both languages are kept side by side, so a change of language needs no new load.
 */
#include "model/project_template.h"

#include "common/json_reader.h"

namespace vx::app {

// The match is exact, so "es-ES" or "ES" gives the English text.
QString localized(const QString& languageCode, const QString& spanish, const QString& english) {
    return languageCode == QLatin1String("es") ? spanish : english;
}

namespace {

// The reader wants a function that turns each object into an element; this one returns the object
// as it is, which keeps the operations unparsed and in their order.
QList<Json> objectsAsMaps(const Json& json, std::string_view key) {
    return read::objectList<Json>(json, key, read::ListRule::orEmpty, [](const Json& item) { return item; });
}

}  // namespace

TemplateOption TemplateOption::fromJson(const Json& json) {
    TemplateOption o;
    o.id = read::requiredText(json, "id");
    o.labelEs = read::requiredText(json, "label_es");
    o.labelEn = read::requiredText(json, "label_en");
    o.recommended = read::boolOrFalse(json, "recommended");
    o.ops = objectsAsMaps(json, "ops");
    return o;
}

TemplateTextField TemplateTextField::fromJson(const Json& json) {
    TemplateTextField f;
    f.labelEs = read::requiredText(json, "label_es");
    f.labelEn = read::requiredText(json, "label_en");
    f.op = read::requiredObject(json, "op");
    return f;
}

TemplateQuestion TemplateQuestion::fromJson(const Json& json) {
    TemplateQuestion q;
    q.id = read::requiredText(json, "id");
    q.questionEs = read::requiredText(json, "question_es");
    q.questionEn = read::requiredText(json, "question_en");
    // Help may be missing and is then empty, while the question itself is required in both
    // languages.
    q.helpEs = read::textOrEmpty(json, "help_es");
    q.helpEn = read::textOrEmpty(json, "help_en");
    q.options =
        read::objectList<TemplateOption>(json, "options", read::ListRule::orEmpty, TemplateOption::fromJson);
    // A question without a text field leaves the optional empty, so it can be told apart from one
    // whose field has empty labels.
    if (auto field = read::objectOrNone(json, "text_field"))
        q.textField = TemplateTextField::fromJson(*field);
    return q;
}

// With several recommended options the first in the list wins. The pointer leads into options, so
// it is valid only while the question lives and that list is not changed.
const TemplateOption* TemplateQuestion::recommended() const {
    for (const TemplateOption& option : options) {
        if (option.recommended) return &option;
    }
    return nullptr;
}

ProjectTemplate ProjectTemplate::fromJson(const Json& json) {
    read::requireObject(json, "la plantilla");
    ProjectTemplate t;
    t.id = read::requiredText(json, "id");
    t.types = read::requiredTextList(json, "types");
    t.nameEs = read::requiredText(json, "name_es");
    t.nameEn = read::requiredText(json, "name_en");
    t.summaryEs = read::requiredText(json, "summary_es");
    t.summaryEn = read::requiredText(json, "summary_en");
    t.expertId = read::requiredText(json, "expert_id");
    t.skills = read::requiredTextList(json, "skills");
    t.pieces = read::requiredTextList(json, "pieces");
    t.mockups = read::requiredTextList(json, "mockups");
    t.resources = read::requiredTextList(json, "resources");
    t.brief = read::requiredObject(json, "brief");
    t.document = read::requiredObject(json, "document");
    // The list of questions is read as required, unlike the options inside a question, which may
    // be missing.
    t.customization = read::objectList<TemplateQuestion>(json, "customization", read::ListRule::required,
                                                         TemplateQuestion::fromJson);
    // The only optional member of a template; all the others are read as required.
    t.vppProfile = read::textOrNone(json, "vpp_profile");
    return t;
}

QString ProjectTemplate::name(const QString& languageCode) const {
    return localized(languageCode, nameEs, nameEn);
}

QString ProjectTemplate::summary(const QString& languageCode) const {
    return localized(languageCode, summaryEs, summaryEn);
}

}  // namespace vx::app
