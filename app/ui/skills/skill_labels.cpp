/*
 * Turns the codes stored with skills (licence class, status, validation, activity kind) and
 * timestamps into the text and colours the skills screen shows. Labels go through lookup(), a
 * table of code and bilingual text with a fallback, except activity kinds, which fall back to the
 * raw code. Colours are picked by separate comparisons on the same codes, so a new code has to be
 * added to both the label and the colour function. The functions keep no state that changes
 * between calls.
 */
#include "ui/skills/skill_labels.h"

#include <QDateTime>

#include "l10n/app_localizations.h"

namespace vx::app {
namespace {

// One table row: the code as stored and the bilingual label shown for it. The code is compared as
// Latin-1.
struct Entry {
    const char* value;
    Text label;
};

// Scans the entries in order and returns the first exact, case-sensitive match, so "Installed"
// does not match "installed". An empty or unknown value gets the `otherwise` text.
QString lookup(const AppLocalizations& l10n, const QString& value, std::initializer_list<Entry> entries,
               const Text& otherwise) {
    for (const Entry& entry : entries)
        if (value == QLatin1String(entry.value)) return l10n.text(entry.label);
    return l10n.text(otherwise);
}

}  // namespace

QString skillLicenseLabel(const AppLocalizations& l10n, const QString& licenseCode) {
    return lookup(
        l10n, licenseCode,
        {{"permissive", {"Free use and redistribution", "Uso y redistribución libres"}},
         {"notice_required",
          {"Free with redistribution conditions", "Libre con condiciones de redistribución"}},
         {"no_redistribution", {"Use allowed, no redistribution", "Uso permitido, sin redistribución"}},
         {"incompatible", {"Incompatible rights", "Derechos incompatibles"}}},
        {"Unknown license", "Licencia desconocida"});
}

QColor skillLicenseColor(const QString& licenseCode) {
    using namespace skill_colors;
    if (licenseCode == QLatin1String("permissive")) return kGreen;
    if (licenseCode == QLatin1String("notice_required")) return kTeal;
    if (licenseCode == QLatin1String("no_redistribution")) return kOrange;
    if (licenseCode == QLatin1String("incompatible")) return kRed;
    // Goes with the "Unknown license" label: a code that misses the label table has to miss here
    // too.
    return kGrey;
}

QString skillStatusLabel(const AppLocalizations& l10n, const QString& status) {
    return lookup(l10n, status,
                  {{"selected", {"Selected", "Seleccionada"}},
                   {"installed", {"Installed", "Instalada"}},
                   {"in_use", {"In use", "En uso"}},
                   {"removed", {"Removed", "Eliminada"}}},
                  {"Available", "Disponible"});
}

QColor skillStatusColor(const QString& status) {
    using namespace skill_colors;
    if (status == QLatin1String("selected")) return kViolet;
    if (status == QLatin1String("installed")) return kGreen;
    if (status == QLatin1String("in_use")) return kBlue;
    // "removed" and unknown statuses share this grey; in skillStatusLabel they still read
    // differently.
    return kSoftGrey;
}

// A status added to skillStatusLabel has to be added here as well, or the dialog shows it as
// "Available".
QString skillDetailStatusLabel(const AppLocalizations& l10n, const QString& status) {
    return lookup(l10n, status,
                  {{"selected", {"Selected", "Seleccionada"}},
                   {"installed", {"Installed", "Instalada"}},
                   {"in_use", {"In use", "En uso"}}},
                  {"Available", "Disponible"});
}

QString skillValidationLabel(const AppLocalizations& l10n, const QString& validation) {
    return lookup(l10n, validation,
                  {{"validated", {"Reviewed", "Revisada"}}, {"rejected", {"Rejected", "Rechazada"}}},
                  {"Not reviewed", "Sin revisar"});
}

QColor skillValidationColor(const QString& validation) {
    // "rejected" and unreviewed skills both come out red; the label tells them apart.
    return validation == QLatin1String("validated") ? skill_colors::kGreen : skill_colors::kRed;
}

QString skillActivityLabel(const AppLocalizations& l10n, const QString& kind) {
    static const Entry entries[] = {
        {"discovered", {"Discovered", "Descubierta"}},
        {"selected", {"Selected", "Seleccionada"}},
        {"installed", {"Installed", "Instalada"}},
        {"executed", {"Used", "Usada"}},
        {"evaluated", {"Reviewed", "Revisada"}},
        {"removed", {"Removed", "Eliminada"}},
        {"source_added", {"Source added", "Fuente agregada"}},
        {"source_removed", {"Source removed", "Fuente quitada"}},
        {"source_checked", {"Source checked", "Fuente revisada"}},
        {"updated", {"Updated", "Actualizada"}},
    };
    // Does not use lookup(), whose fallback must be a bilingual Text: here "executed" gives
    // "Used", while a kind missing from the table is shown as its own code.
    for (const Entry& entry : entries)
        if (kind == QLatin1String(entry.value)) return l10n.text(entry.label);
    return kind;
}

QString skillDate(qint64 millis) {
    // Zero and negative values count as no date. 86400000 is one day after the epoch and reads
    // 1970-01-02 00:00 where local time is UTC.
    if (millis < 1) return QStringLiteral("—");
    return QDateTime::fromMSecsSinceEpoch(millis).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace vx::app
