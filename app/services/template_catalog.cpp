/*
 * Parses the code-template catalogue and selects templates by platform, language, database and a
 * free-text query in Spanish or English. A query is normalised, cut into terms and widened with
 * English synonyms, then each term is looked for in the normalised text of a template. Both sides
 * must go through wizNormalize, or they would not compare alike. The selection is worked out as
 * positions, from which the list of copies is made. The value lists give the exact spellings that
 * the three filters compare with.
 */
#include "services/template_catalog.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "common/core_exception.h"
#include "common/json_parse.h"
#include "common/json_reader.h"
#include "services/wizard_knowledge.h"

namespace vx::app {

namespace {

// Applied to synonyms as well as to the typed pieces, since both pass through appendTerm. Words
// must be written as they look after normalisation.
const QSet<QString>& stopWords() {
    static const QSet<QString> words{
        QStringLiteral("de"),  QStringLiteral("la"),  QStringLiteral("el"),   QStringLiteral("los"),
        QStringLiteral("las"), QStringLiteral("un"),  QStringLiteral("una"),  QStringLiteral("y"),
        QStringLiteral("o"),   QStringLiteral("en"),  QStringLiteral("para"), QStringLiteral("con"),
        QStringLiteral("por"), QStringLiteral("del"), QStringLiteral("al"),   QStringLiteral("que"),
        QStringLiteral("the"), QStringLiteral("of"),  QStringLiteral("and"),  QStringLiteral("or"),
        QStringLiteral("to"),  QStringLiteral("for"), QStringLiteral("with"), QStringLiteral("in"),
        QStringLiteral("on"),  QStringLiteral("a"),   QStringLiteral("an"),
    };
    return words;
}

const QHash<QString, QStringList>& synonyms() {
    // Keys carry no accents, because a piece of the query holds only a-z, digits, + and #, and an
    // accented key would never be found. The lookup runs from key to values only: "prueba" also
    // searches for "test", but "test" does not search for "prueba". A key may list itself, as
    // "api" does; the duplicate is dropped later.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("autenticacion"), {QStringLiteral("auth"), QStringLiteral("authentication")}},
        {QStringLiteral("autorizacion"), {QStringLiteral("authz"), QStringLiteral("authorization")}},
        {QStringLiteral("errores"), {QStringLiteral("error"), QStringLiteral("errors")}},
        {QStringLiteral("error"), {QStringLiteral("error"), QStringLiteral("errors")}},
        {QStringLiteral("paginacion"), {QStringLiteral("pagination")}},
        {QStringLiteral("esquema"), {QStringLiteral("schema")}},
        {QStringLiteral("base"), {QStringLiteral("database")}},
        {QStringLiteral("datos"), {QStringLiteral("data"), QStringLiteral("database")}},
        {QStringLiteral("consulta"), {QStringLiteral("query")}},
        {QStringLiteral("consultas"), {QStringLiteral("queries")}},
        {QStringLiteral("cache"), {QStringLiteral("cache")}},
        {QStringLiteral("colas"), {QStringLiteral("queue"), QStringLiteral("queues")}},
        {QStringLiteral("trabajador"), {QStringLiteral("worker")}},
        {QStringLiteral("despliegue"),
         {QStringLiteral("deploy"), QStringLiteral("deployment"), QStringLiteral("docker")}},
        {QStringLiteral("contenedor"), {QStringLiteral("container"), QStringLiteral("docker")}},
        {QStringLiteral("contenedores"), {QStringLiteral("containers"), QStringLiteral("docker")}},
        {QStringLiteral("pruebas"),
         {QStringLiteral("test"), QStringLiteral("tests"), QStringLiteral("testing")}},
        {QStringLiteral("prueba"), {QStringLiteral("test")}},
        {QStringLiteral("escritorio"), {QStringLiteral("desktop")}},
        {QStringLiteral("movil"), {QStringLiteral("mobile")}},
        {QStringLiteral("web"), {QStringLiteral("web")}},
        {QStringLiteral("nube"), {QStringLiteral("cloud")}},
        {QStringLiteral("registro"), {QStringLiteral("logging"), QStringLiteral("log")}},
        {QStringLiteral("registros"), {QStringLiteral("logs"), QStringLiteral("logging")}},
        {QStringLiteral("idiomas"), {QStringLiteral("i18n"), QStringLiteral("localization")}},
        {QStringLiteral("internacionalizacion"),
         {QStringLiteral("i18n"), QStringLiteral("internationalization")}},
        {QStringLiteral("seguridad"), {QStringLiteral("security"), QStringLiteral("auth")}},
        {QStringLiteral("rendimiento"), {QStringLiteral("performance")}},
        {QStringLiteral("interfaz"), {QStringLiteral("ui"), QStringLiteral("interface")}},
        {QStringLiteral("estado"), {QStringLiteral("state")}},
        {QStringLiteral("componentes"), {QStringLiteral("components")}},
        {QStringLiteral("componente"), {QStringLiteral("component")}},
        {QStringLiteral("esquema de base de datos"), {QStringLiteral("schema")}},
        {QStringLiteral("auditoria"), {QStringLiteral("audit")}},
        {QStringLiteral("migraciones"), {QStringLiteral("migrations")}},
        {QStringLiteral("plantilla"), {QStringLiteral("template"), QStringLiteral("scaffold")}},
        {QStringLiteral("andamio"), {QStringLiteral("scaffold")}},
        {QStringLiteral("backend"), {QStringLiteral("backend"), QStringLiteral("api")}},
        {QStringLiteral("api"), {QStringLiteral("api"), QStringLiteral("rest")}},
        {QStringLiteral("cola"), {QStringLiteral("queue")}},
        {QStringLiteral("docker"), {QStringLiteral("docker"), QStringLiteral("container")}},
        {QStringLiteral("flujo"), {QStringLiteral("pipeline"), QStringLiteral("workflow")}},
        {QStringLiteral("integracion continua"), {QStringLiteral("ci"), QStringLiteral("pipeline")}},
    };
    return table;
}

// Drops empty pieces, single characters, repeats and stop words, so callers can pass in whatever
// the split yields. The first occurrence fixes a term's place.
void appendTerm(QStringList& terms, const QString& raw) {
    const QString term = raw.trimmed();
    if (term.size() >= 2 && !terms.contains(term) && !stopWords().contains(term)) terms.append(term);
}

// Empty strings are removed because an empty filter value means no restriction, and so must not
// turn up as a choice. The order is by character code and case-sensitive, not by the rules of a
// language.
QStringList distinctSorted(QStringList values) {
    values.removeAll(QString());
    values.removeDuplicates();
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return QStringView(a).compare(QStringView(b)) < 0; });
    return values;
}

// Platforms and languages are not part of this text; they are reached through their own filters. A
// platform or language named only in those lists is therefore not found by the query.
QString haystackOf(const CodeTemplate& t) {
    QStringList parts{t.id, t.title, t.description, t.category, t.kind, t.database};
    parts += t.technologies;
    parts += t.tagsEn;
    parts += t.tagsEs;
    parts += t.gives;
    return wizNormalize(parts.join(QLatin1Char(' ')));
}

}  // namespace

QStringList _expandQuery(const QString& query) {
    // The + and # count as part of a word, so "c++" and "c#" survive as terms, where a bare "c"
    // would be too short to be kept.
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9+#]+"));
    QStringList terms;
    for (const QString& piece : wizNormalize(query).split(separators)) {
        // The typed piece goes in before its synonyms. The pieces "pruebas", "de" and "api" give
        // "pruebas", "test", "tests", "testing", "api", "rest": "de" is a stop word, and the "api"
        // in its own row is already there.
        appendTerm(terms, piece);
        const auto it = synonyms().constFind(piece.trimmed());
        if (it == synonyms().constEnd()) continue;
        for (const QString& term : *it)
            appendTerm(terms, term);
    }
    return terms;
}

TemplateCatalog TemplateCatalog::parse(const QString& jsonText) {
    Json root;
    try {
        // Only the parsing itself is inside the try, so a syntax error becomes a FormatError,
        // while an exception from fromJson further down reaches the caller as it is.
        root = parseOrderedJson(jsonText.toStdString());
    } catch (const Json::exception& error) {
        throw FormatError(QStringLiteral("catálogo de plantillas no válido: ") +
                          QString::fromUtf8(error.what()));
    }
    TemplateCatalog catalog;
    // Points into root, which must stay alive and unmoved until the loop is done.
    const Json* list = &root;
    if (root.is_object()) list = read::find(root, "templates");
    // Valid JSON without a list of templates is not an error here: the result is an empty
    // catalogue.
    if (!list || !list->is_array()) return catalog;
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        // An object for which fromJson gives no template is left out without a message, and the
        // others keep their order.
        if (auto t = CodeTemplate::fromJson(item)) catalog.templates.append(std::move(*t));
    }
    return catalog;
}

TemplateCatalog TemplateCatalog::loadFrom(const QString& path) {
    // Reads the file anew on every call. A file that cannot be opened gives an AppException,
    // whereas content that is not JSON gives the FormatError of parse.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("no se pudo leer el catálogo de plantillas: ") +
                           file.errorString());
    return parse(QString::fromUtf8(file.readAll()));
}

// Copies the templates at the positions filteredIndexes finds, so both calls always agree on what
// matches.
QList<CodeTemplate> TemplateCatalog::filtered(const QString& platform, const QString& language,
                                              const QString& database, const QString& query) const {
    QList<CodeTemplate> out;
    for (int index : filteredIndexes(platform, language, database, query))
        out.append(templates[index]);
    return out;
}

QList<int> TemplateCatalog::filteredIndexes(const QString& platform, const QString& language,
                                            const QString& database, const QString& query) const {
    // Expanded once for the whole pass. A query made only of stop words or single characters
    // leaves no terms and then restricts nothing, just like an empty one.
    const QStringList terms = _expandQuery(query);
    QList<int> out;
    for (int index = 0; index < templates.size(); ++index) {
        const CodeTemplate& t = templates[index];
        // The three filters compare exactly, case included, so their values should be taken from
        // platforms(), languages() and databases().
        if (!platform.isEmpty() && !t.platforms.contains(platform)) continue;
        if (!language.isEmpty() && !t.languages.contains(language)) continue;
        if (!database.isEmpty() && t.database != database) continue;
        if (!terms.isEmpty()) {
            // Built only for templates that passed the cheaper filters, as it joins and normalises
            // many fields on each call.
            const QString haystack = haystackOf(t);
            // One term found anywhere is enough, even inside a longer word, so more words in a
            // query widen the result rather than narrow it. This is also what lets a synonym match
            // when the typed word does not.
            if (std::none_of(terms.begin(), terms.end(),
                             [&](const QString& term) { return haystack.contains(term); }))
                continue;
        }
        out.append(index);
    }
    return out;
}

QStringList TemplateCatalog::platforms() const {
    QStringList values;
    for (const CodeTemplate& t : templates)
        values += t.platforms;
    return distinctSorted(values);
}

QStringList TemplateCatalog::languages() const {
    QStringList values;
    for (const CodeTemplate& t : templates)
        values += t.languages;
    return distinctSorted(values);
}

QStringList TemplateCatalog::databases() const {
    QStringList values;
    // A template without a database adds an empty string here, which distinctSorted takes out
    // again.
    for (const CodeTemplate& t : templates)
        values.append(t.database);
    return distinctSorted(values);
}

}  // namespace vx::app
