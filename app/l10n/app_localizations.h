// Every interface text exists in English and Spanish. A screen keeps its texts
// as `Text` pairs beside its code and asks the localisation object of the
// current language for the one to show. When the language changes, the root
// view sends QEvent::LanguageChange to every widget; screens retranslate in
// their changeEvent.
#pragma once

#include <QString>

#include "model/kinds.h"
#include "model/spec.h"

class QWidget;

namespace vx::app {

// One interface text in both languages (UTF-8 literals).
struct Text {
    const char* en;
    const char* es;
};

// A text with a count: the form for exactly one and the form for any other
// count, in which "#" stands for the count.
struct PluralText {
    Text one;
    Text other;
};

class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    // "en" or "es".
    virtual QString localeName() const = 0;
    bool isSpanish() const { return localeName() == QLatin1String("es"); }
    QString text(const Text& text) const;
    QString plural(qint64 count, const PluralText& text) const;

    // The object of the language in force (the current one; it always exists).
    static const AppLocalizations& of(const QWidget* widget = nullptr);
    // Called by the root view when the language changes.
    static void setCurrent(const QString& languageCode);
};

class AppLocalizationsEn : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("en"); }
};

class AppLocalizationsEs : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("es"); }
};

// The object for "en" or "es"; any other language code throws AppException
// naming the unsupported locale.
const AppLocalizations& lookupAppLocalizations(const QString& locale);

QString kindLabel(const AppLocalizations& l10n, NodeKind kind);
QString statementKeyword(const AppLocalizations& l10n, StatementOp op);
QString levelLabel(const AppLocalizations& l10n, const QString& levelKey);

}  // namespace vx::app
