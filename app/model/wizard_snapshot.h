// The new-project wizard's answers as one record, read by the recommendation
// engine, the design composition and the megaprompt builder.
#pragma once

#include <QString>
#include <QStringList>

namespace vx::app {

struct WizardSnapshot {
    QString name;         // as typed
    QString intent;       // as typed
    QString description;  // as typed
    QString platform;
    QStringList languages;  // in insertion order
    QStringList engines;    // in insertion order
    QString database;
    QString style;
    QStringList entities;

    // Name, intent and description with one space between each, also when
    // one of them is empty.
    QString text() const { return name + QLatin1Char(' ') + intent + QLatin1Char(' ') + description; }

    friend bool operator==(const WizardSnapshot&, const WizardSnapshot&) = default;
};

}  // namespace vx::app
