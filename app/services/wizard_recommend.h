// The wizard's rule-based recommendations: for each open decision a short
// ranked list of values with the plain reasons behind them, and notes on what
// was read from the answers. Pure and deterministic; the reasons are Spanish
// data shown as they are.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/wizard_snapshot.h"
#include "services/wizard_knowledge.h"

namespace vx::app {

struct WizRec {
    QString value;
    int score = 0;  // the number of reasons
    QStringList reasons;

    friend bool operator==(const WizRec&, const WizRec&) = default;
};

struct RecommendBoard {
    std::optional<WizArchetype> archetype;
    QList<WizRec> platforms;  // at most 4
    QList<WizRec> languages;  // at most 6
    QList<WizRec> engines;    // at most 6
    QList<WizRec> databases;  // at most 4
    QList<WizRec> patterns;   // at most 4
    QList<WizRec> palettes;   // at most 4
    QList<WizRec> styles;     // at most 4
    QList<WizRec> entities;   // at most 8
    QStringList notes;
};

// Reasons per candidate value, in the order candidates first got one.
class WizReasons {
public:
    void add(const QString& value, const QString& reason);
    const QList<std::pair<QString, QStringList>>& entries() const { return entries_; }

private:
    QList<std::pair<QString, QStringList>> entries_;
};

// Score descending, then value in code-unit order; the first `limit` kept.
QList<WizRec> _rank(const WizReasons& reasons, int limit);

RecommendBoard wizRecommend(const WizardSnapshot& snapshot);

}  // namespace vx::app
