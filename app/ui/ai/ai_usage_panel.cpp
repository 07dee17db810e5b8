/*
 * Builds the panel's widgets once and then only rewrites their texts and visibility. The
 * constructor lays out the totals, a fixed set of rows for recent calls and a footer, and ends
 * with refresh(). That method reads the controller's ledger and fills every label in the current
 * language. The panel connects to no signal of the controller, so its owner has to call refresh()
 * after the ledger or the language changes.
 */
#include "ui/ai/ai_usage_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "ui/ai/ai_format.h"
#include "ui/ai/ai_style.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {
namespace {

constexpr Text kAiUsagePanelTitle{"Consumption (this session)", "Consumo (esta sesión)"};
constexpr Text kReset{"Reset", "Reiniciar"};
constexpr Text kInput{"Input", "Entrada"};
constexpr Text kOutput{"Output", "Salida"};
constexpr Text kReasoningNote{" of them are reasoning", " de ellos son razonamiento"};
constexpr Text kCached{"Cached", "Caché"};
constexpr Text kCost{"Estimated cost", "Coste estimado"};
// Starts with a space because refresh() puts the number straight before it: 3 gives "3 calls".
constexpr Text kCalls{" calls", " llamadas"};
constexpr Text kNoCalls{"No calls recorded yet.", "Aún no hay llamadas."};
constexpr Text kFooter{
    "Estimated from the price list the provider publishes. The Token Plan balance lives in the Alibaba Cloud "
    "console.",
    "Estimado con la lista de precios que publica el proveedor. El saldo del Token Plan está en la consola "
    "de "
    "Alibaba Cloud."};

// Sets both the number of rows the constructor builds and the loop bound in refresh(), which
// indexes calls_ without checking its size.
constexpr int kRecentCalls = 3;

}  // namespace

AiUsagePanel::AiUsagePanel(AiController* ai, QWidget* parent) : QFrame(parent), ai_(ai) {
    setObjectName(QStringLiteral("aiUsagePanel"));
    styleAiPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = aiLabel("aiUsageTitle", 15, QFont::DemiBold, theme::kText, this);
    reset_ = new QToolButton(this);
    reset_->setObjectName(QStringLiteral("aiUsageReset"));
    reset_->setIcon(icon(QStringLiteral("restart_alt"), theme::kSecondaryText, 18));
    reset_->setIconSize(QSize(18, 18));
    reset_->setAutoRaise(true);
    reset_->setCursor(Qt::PointingHandCursor);
    // The click only changes the ledger. The new totals appear when the owner next calls
    // refresh(), which AiView does on the controller's changed signal.
    connect(reset_, &QToolButton::clicked, this, [this] { ai_->resetUsage(); });
    header->addWidget(title_, 1);
    header->addWidget(reset_);
    column->addLayout(header);
    column->addSpacing(4);

    input_ = addMetric(column, "aiUsageInput");
    output_ = addMetric(column, "aiUsageOutput");
    // Has to stay right under the output row: its text, "… of them are reasoning", refers to the
    // number above it.
    reasoning_ = aiLabel("aiUsageReasoning", 12, QFont::Normal, theme::kFaintText, this);
    column->addWidget(reasoning_);
    cached_ = addMetric(column, "aiUsageCached");
    cost_ = addMetric(column, "aiUsageCost");
    // Replaces the font and colour that addMetric() gave the value, so it must come after that
    // call.
    cost_.value->setFont(uiFont(15, QFont::Bold));
    setAiTextColour(cost_.value, theme::kAccent);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background-color: %1;").arg(theme::css(theme::kDivider)));
    column->addSpacing(4);
    column->addWidget(divider);
    column->addSpacing(2);

    count_ = aiLabel("aiUsageCount", 12, QFont::DemiBold, theme::kSecondaryText, this);
    column->addWidget(count_);
    recent_ = new QVBoxLayout;
    recent_->setSpacing(4);
    empty_ = aiLabel("aiUsageEmpty", 13, QFont::Normal, theme::kFaintText, this);
    recent_->addWidget(empty_);
    // The rows are made once and reused, so a refresh creates no widgets. refresh() finds the two
    // labels of a row by their object names, which must stay the same in both places.
    for (int i = 0; i < kRecentCalls; ++i) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("aiUsageCall"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* model = new ElidedLabel(QStringLiteral("aiUsageCallModel"), row);
        model->setFont(uiFont(13));
        model->setToolTipFollowsText(true);
        QLabel* tokens = aiLabel("aiUsageCallTokens", 12, QFont::Normal, theme::kSecondaryText, row);
        line->addWidget(model, 1);
        line->addWidget(tokens);
        recent_->addWidget(row);
        calls_.append(row);
    }
    column->addLayout(recent_);
    column->addSpacing(6);
    footer_ = aiLabel("aiUsageFooter", 11, QFont::Normal, theme::kFaintText, this);
    footer_->setWordWrap(true);
    column->addWidget(footer_);
    // Must come last, as it writes to every label and row created above.
    refresh();
}

// Adds one line with a caption on the left and a number on the right. The caption takes all the
// stretch, which pushes the value to the right edge. Both stay empty until refresh() fills them
// through the returned pair.
AiUsagePanel::Metric AiUsagePanel::addMetric(QVBoxLayout* column, const char* name) {
    auto* row = new QHBoxLayout;
    Metric metric;
    metric.label = aiLabel("", 13, QFont::Normal, theme::kSecondaryText, this);
    metric.value = aiLabel(name, 14, QFont::DemiBold, theme::kText, this);
    metric.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(metric.label, 1);
    row->addWidget(metric.value);
    column->addLayout(row);
    return metric;
}

void AiUsagePanel::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AiUsageLedger& ledger = ai_->ledger();
    title_->setText(l10n.text(kAiUsagePanelTitle));
    reset_->setToolTip(l10n.text(kReset));
    reset_->setEnabled(!ledger.calls().isEmpty());

    input_.label->setText(l10n.text(kInput));
    input_.value->setText(formatTokens(ledger.prompt()));
    output_.label->setText(l10n.text(kOutput));
    output_.value->setText(formatTokens(ledger.completion()));
    // The note is hidden at zero, so a model without reasoning tokens leaves no "0 of them" line.
    reasoning_->setVisible(ledger.reasoning() >= 1);
    reasoning_->setText(formatTokens(ledger.reasoning()) + l10n.text(kReasoningNote));
    cached_.label->setText(l10n.text(kCached));
    cached_.value->setText(formatTokens(ledger.cached()));
    cost_.label->setText(l10n.text(kCost));
    cost_.value->setText(formatCost(ledger.cost()));

    const QList<AiUsage>& calls = ledger.calls();
    count_->setText(QString::number(calls.size()) + l10n.text(kCalls));
    empty_->setText(l10n.text(kNoCalls));
    empty_->setVisible(calls.isEmpty());
    // Newest first.
    for (int i = 0; i < kRecentCalls; ++i) {
        QWidget* row = calls_[i];
        // Row 0 takes the last entry. With 5 calls the rows show entries 4, 3 and 2; with 1 call
        // row 0 shows entry 0 and row 1 gets -1. The signed type lets the result go below zero
        // instead of wrapping round.
        const qsizetype index = calls.size() - 1 - i;
        row->setVisible(index >= 0);
        // A row without a call is hidden already, and reading calls[index] would be out of range.
        if (index < 0) continue;
        const AiUsage& call = calls[index];
        row->findChild<ElidedLabel*>(QStringLiteral("aiUsageCallModel"))->setText(call.model);
        row->findChild<QLabel*>(QStringLiteral("aiUsageCallTokens"))
            ->setText(formatTokens(call.prompt) + QStringLiteral(" → ") + formatTokens(call.completion));
    }
    footer_->setText(l10n.text(kFooter));
}

}  // namespace vx::app
