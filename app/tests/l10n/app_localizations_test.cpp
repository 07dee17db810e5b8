// The localisation objects and the label tables that turn model enums into
// the words shown on screen.
#include <gtest/gtest.h>

#include <QWidget>  // before the header, which names ::QWidget

#include "common/core_exception.h"
#include "l10n/app_localizations.h"

namespace vx::app {
namespace {

// Fetching by code, and not through AppLocalizations::of(), keeps the label tests independent of
// whichever language setCurrent last put in force.
const AppLocalizations& en() {
    return lookupAppLocalizations(QStringLiteral("en"));
}
const AppLocalizations& es() {
    return lookupAppLocalizations(QStringLiteral("es"));
}

TEST(L10n, Lookup) {
    EXPECT_EQ(en().localeName(), QStringLiteral("en"));
    EXPECT_EQ(es().localeName(), QStringLiteral("es"));
    EXPECT_TRUE(es().isSpanish());
    EXPECT_FALSE(en().isSpanish());
    // Codes match exactly: "EN" differs from "en" only in case and "es-ES" adds a region, yet both
    // are refused just like "fr" and the empty code.
    for (const char* unsupported : {"fr", "EN", "es-ES", ""}) {
        SCOPED_TRACE(unsupported);
        try {
            lookupAppLocalizations(QString::fromLatin1(unsupported));
            // Reached only when the lookup returned without throwing. The failure is not fatal, so
            // the remaining codes are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const AppException& error) {
            // The message must hold the refused code in double quotes, so the empty code has to
            // show up as a bare pair of quotes.
            EXPECT_TRUE(error.message().contains(QString::fromLatin1("\"%1\"").arg(unsupported)))
                << error.what();
        }
    }
}

TEST(L10n, CurrentLanguage) {
    // The current language is shared state that of() reads, so the steps of this test depend on
    // each other: the refused "fr" below only proves something because "es" was set first.
    AppLocalizations::setCurrent(QStringLiteral("es"));
    EXPECT_EQ(AppLocalizations::of().localeName(), QStringLiteral("es"));
    // The pair lists English first and Spanish second; text() picks the member for the language in
    // force.
    EXPECT_EQ(AppLocalizations::of().text({"Name", "Nombre"}), QStringLiteral("Nombre"));
    // An unsupported code keeps the language in force.
    EXPECT_THROW(AppLocalizations::setCurrent(QStringLiteral("fr")), AppException);
    EXPECT_EQ(AppLocalizations::of().localeName(), QStringLiteral("es"));
    // A refused code does not block later changes. This also leaves English in force for whatever
    // runs afterwards in the same process.
    AppLocalizations::setCurrent(QStringLiteral("en"));
    EXPECT_EQ(AppLocalizations::of().text({"Name", "Nombre"}), QStringLiteral("Name"));
}

TEST(L10n, Plural) {
    // The first pair is the form for one, the second the form for other counts, and "#" marks
    // where the number goes. A form may spell the number out, as "1 incidencia abierta" does.
    constexpr PluralText issues{{"# open issue", "1 incidencia abierta"},
                                {"# open issues", "# incidencias abiertas"}};
    EXPECT_EQ(en().plural(1, issues), QStringLiteral("1 open issue"));
    // Zero takes the plural form, so the choice is "exactly 1" against the rest and not "more than
    // 1".
    EXPECT_EQ(en().plural(0, issues), QStringLiteral("0 open issues"));
    EXPECT_EQ(es().plural(12, issues), QStringLiteral("12 incidencias abiertas"));
    EXPECT_EQ(es().plural(1, issues), QStringLiteral("1 incidencia abierta"));
    // Each "#" is replaced, not just the first: 3 turns "# de #" into "3 de 3".
    constexpr PluralText twice{{"#/#", "#/#"}, {"# of #", "# de #"}};
    EXPECT_EQ(es().plural(3, twice), QStringLiteral("3 de 3"));
}

TEST(L10n, KindLabels) {
    const std::pair<NodeKind, Text> table[] = {
        {NodeKind::application, {"Application", "Aplicación"}},
        {NodeKind::system, {"System", "Sistema"}},
        {NodeKind::subsystem, {"Subsystem", "Subsistema"}},
        {NodeKind::module, {"Module", "Módulo"}},
        {NodeKind::component, {"Component", "Componente"}},
        {NodeKind::screen, {"Screen", "Pantalla"}},
        {NodeKind::process, {"Process", "Proceso"}},
        {NodeKind::operation, {"Operation", "Operación"}},
        {NodeKind::decision, {"Decision", "Decisión"}},
        {NodeKind::input, {"Input", "Entrada"}},
        {NodeKind::output, {"Output", "Salida"}},
        {NodeKind::data, {"Data", "Datos"}},
    };
    for (const auto& [kind, label] : table) {
        SCOPED_TRACE(label.en);
        EXPECT_EQ(kindLabel(en(), kind), QString::fromUtf8(label.en));
        // The accented labels are UTF-8 in the source, so both sides agree only if decoded as
        // UTF-8; read as Latin-1, the "ó" of "Operación" would become two characters.
        EXPECT_EQ(kindLabel(es(), kind), QString::fromUtf8(label.es));
    }
}

TEST(L10n, StatementKeywords) {
    // The enumerators are Spanish words, and the English keyword need not be a literal
    // translation: asignar is shown as SET.
    const std::pair<StatementOp, Text> table[] = {
        {StatementOp::proceso, {"PROCESS", "PROCESO"}},
        {StatementOp::recibir, {"RECEIVE", "RECIBIR"}},
        {StatementOp::definir, {"DEFINE", "DEFINIR"}},
        {StatementOp::asignar, {"SET", "ASIGNAR"}},
        {StatementOp::consultar, {"QUERY", "CONSULTAR"}},
        {StatementOp::guardar, {"SAVE", "GUARDAR"}},
        {StatementOp::si, {"IF", "SI"}},
        {StatementOp::paraCada, {"FOR EACH", "PARA CADA"}},
        {StatementOp::mientras, {"WHILE", "MIENTRAS"}},
        {StatementOp::llamar, {"CALL", "LLAMAR"}},
        {StatementOp::devolver, {"RETURN", "DEVOLVER"}},
        {StatementOp::generarError, {"RAISE ERROR", "GENERAR ERROR"}},
        {StatementOp::finalizar, {"FINISH", "FINALIZAR"}},
    };
    for (const auto& [op, keyword] : table) {
        SCOPED_TRACE(keyword.en);
        EXPECT_EQ(statementKeyword(en(), op), QString::fromUtf8(keyword.en));
        EXPECT_EQ(statementKeyword(es(), op), QString::fromUtf8(keyword.es));
    }
}

TEST(L10n, LevelLabels) {
    // The key is the exact Spanish word. Other keys fall back to the implementer label without an
    // error, including the empty one, the lower-case "arquitecto" and the English label
    // "Architect", so a displayed label must not be passed back as a key.
    const std::pair<const char*, Text> table[] = {
        {"Arquitecto", {"Architect", "Arquitecto"}},         {"Ingeniero", {"Engineer", "Ingeniero"}},
        {"Implementador", {"Implementer", "Implementador"}}, {"", {"Implementer", "Implementador"}},
        {"arquitecto", {"Implementer", "Implementador"}},    {"Architect", {"Implementer", "Implementador"}},
    };
    for (const auto& [key, label] : table) {
        SCOPED_TRACE(key);
        EXPECT_EQ(levelLabel(en(), QString::fromUtf8(key)), QString::fromUtf8(label.en));
        EXPECT_EQ(levelLabel(es(), QString::fromUtf8(key)), QString::fromUtf8(label.es));
    }
}

}  // namespace
}  // namespace vx::app
