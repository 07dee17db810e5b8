// QWidget first: the header names it in a parameter, which must mean ::QWidget.
#include <QWidget>

#include "l10n/app_localizations.h"

#include <array>
#include <atomic>

#include "common/core_exception.h"

namespace vx::app {
namespace {

// Both objects last for the whole run, so a reference handed out by the lookup stays valid after
// the language is switched.
const AppLocalizationsEn kEnglish;
const AppLocalizationsEs kSpanish;
// Read by workers too (a file read off the window names its refusal in the
// language in force), so the switch is atomic.
std::atomic<const AppLocalizations*> gCurrent{&kEnglish};

// kindLabel uses the enumerator's value as the index, so the rows must keep the order of NodeKind:
// value 8 reads "Decision".
constexpr std::array<Text, 12> kKindLabels{{
    {"Application", "Aplicación"},
    {"System", "Sistema"},
    {"Subsystem", "Subsistema"},
    {"Module", "Módulo"},
    {"Component", "Componente"},
    {"Screen", "Pantalla"},
    {"Process", "Proceso"},
    {"Operation", "Operación"},
    {"Decision", "Decisión"},
    {"Input", "Entrada"},
    {"Output", "Salida"},
    {"Data", "Datos"},
}};

// Indexed by the value of StatementOp in the same way: value 7 reads "FOR EACH" or "PARA CADA".
constexpr std::array<Text, 13> kStatementKeywords{{
    {"PROCESS", "PROCESO"},
    {"RECEIVE", "RECIBIR"},
    {"DEFINE", "DEFINIR"},
    {"SET", "ASIGNAR"},
    {"QUERY", "CONSULTAR"},
    {"SAVE", "GUARDAR"},
    {"IF", "SI"},
    {"FOR EACH", "PARA CADA"},
    {"WHILE", "MIENTRAS"},
    {"CALL", "LLAMAR"},
    {"RETURN", "DEVOLVER"},
    {"RAISE ERROR", "GENERAR ERROR"},
    {"FINISH", "FINALIZAR"},
}};

constexpr Text kArchitect{"Architect", "Arquitecto"};
constexpr Text kEngineer{"Engineer", "Ingeniero"};
constexpr Text kImplementer{"Implementer", "Implementador"};

}  // namespace

QString AppLocalizations::text(const Text& text) const {
    return QString::fromUtf8(isSpanish() ? text.es : text.en);
}

QString AppLocalizations::plural(qint64 count, const PluralText& text) const {
    // Only a count of exactly 1 takes the singular; 0 and negative counts take the other form. The
    // parameter hides the method text, hence this->.
    QString form = this->text(count == 1 ? text.one : text.other);
    // Every "#" becomes the number, so "# files" with 3 gives "3 files" and a form cannot show a
    // literal "#".
    return form.replace(QLatin1Char('#'), QString::number(count));
}

// The widget is ignored: one language serves the whole process. A reference kept by the caller
// does not follow a later setCurrent.
const AppLocalizations& AppLocalizations::of(const QWidget*) {
    return *gCurrent.load(std::memory_order_acquire);
}

void AppLocalizations::setCurrent(const QString& languageCode) {
    // The lookup throws before the store, so an unsupported code leaves the current language in
    // force.
    gCurrent.store(&lookupAppLocalizations(languageCode), std::memory_order_release);
}

const AppLocalizations& lookupAppLocalizations(const QString& locale) {
    // The match is exact: "ES" or "es-MX" is refused.
    if (locale == QLatin1String("en")) return kEnglish;
    if (locale == QLatin1String("es")) return kSpanish;
    throw AppException(
        QStringLiteral("Unsupported locale \"%1\": only \"en\" and \"es\" are supported").arg(locale));
}

QString kindLabel(const AppLocalizations& l10n, NodeKind kind) {
    // at() throws std::out_of_range for a value past the table instead of reading beyond it.
    return l10n.text(kKindLabels.at(static_cast<std::size_t>(kind)));
}

QString statementKeyword(const AppLocalizations& l10n, StatementOp op) {
    return l10n.text(kStatementKeywords.at(static_cast<std::size_t>(op)));
}

// The keys are the Spanish names whatever language is shown; any other key, even an empty one,
// gets the implementer label.
QString levelLabel(const AppLocalizations& l10n, const QString& levelKey) {
    if (levelKey == QLatin1String("Arquitecto")) return l10n.text(kArchitect);
    if (levelKey == QLatin1String("Ingeniero")) return l10n.text(kEngineer);
    return l10n.text(kImplementer);
}

}  // namespace vx::app
