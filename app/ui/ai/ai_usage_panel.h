// The usage panel of the AI connection screen: the ledger's totals, the
// estimated cost, the number of calls and the three most recent ones.
//
// Object names: "aiUsageTitle", "aiUsageReset", "aiUsageInput",
// "aiUsageOutput", "aiUsageReasoning", "aiUsageCached", "aiUsageCost",
// "aiUsageCount", "aiUsageEmpty", one "aiUsageCall" per recent call with
// "aiUsageCallModel" and "aiUsageCallTokens", "aiUsageFooter".
#pragma once

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vx::app {

class AiController;

class AiUsagePanel : public QFrame {
    Q_OBJECT
public:
    explicit AiUsagePanel(AiController* ai, QWidget* parent = nullptr);

    // Shows the ledger as it is now, in the language in force.
    void refresh();

private:
    struct Metric {
        QLabel* label;
        QLabel* value;
    };
    Metric addMetric(QVBoxLayout* column, const char* name);

    AiController* ai_;
    QLabel* title_;
    QToolButton* reset_;
    Metric input_;
    Metric output_;
    QLabel* reasoning_;
    Metric cached_;
    Metric cost_;
    QLabel* count_;
    QLabel* empty_;
    QList<QWidget*> calls_;
    QVBoxLayout* recent_;
    QLabel* footer_;
};

}  // namespace vx::app
