// A message made at run time (a status code, a system's error) in both
// languages, chosen when it is shown, so a language switch reaches it too.
#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace vx::app {

struct LocalizedText {
    QString en;
    QString es;

    static LocalizedText of(const Text& text) {
        return {QString::fromUtf8(text.en), QString::fromUtf8(text.es)};
    }
    // A text that reads the same in both languages.
    static LocalizedText same(const QString& text) { return {text, text}; }
    // The pattern's %1, %2… filled in one pass in both languages (a value
    // holding "%2" stays as it is).
    template <class... Values>
    static LocalizedText filled(const Text& pattern, const Values&... values) {
        return {QString::fromUtf8(pattern.en).arg(values...), QString::fromUtf8(pattern.es).arg(values...)};
    }

    // `opening` followed, in each language, by `rest` in that language.
    static LocalizedText followedBy(const LocalizedText& opening, const LocalizedText& rest) {
        return {opening.en + rest.en, opening.es + rest.es};
    }
    static LocalizedText followedBy(const Text& opening, const LocalizedText& rest) {
        return followedBy(of(opening), rest);
    }

    bool isEmpty() const { return en.isEmpty() && es.isEmpty(); }
    QString in(const AppLocalizations& l10n) const { return l10n.isSpanish() ? es : en; }

    friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

}  // namespace vx::app
