/*
 * Builds the widgets that present the draft's report: the score card, the area rows, the finding
 * cards, and the page that stacks them. They are made from what the report holds at the time of
 * the call and nothing here changes them in place, so a new report needs a new build. Content of
 * the expandable sections is made by builders that run on first opening, which is why those
 * builders carry their own copies of the lists. Clicks go back to the view state, which is held by
 * plain pointer and so has to outlive the widgets.
 */
#include "ui/promptproject/review_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/common_texts.h"
#include "state/prompt_project_findings.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_texts.h"
#include "ui/promptproject/pp_widgets.h"
#include "ui/promptproject/record_card.h"

namespace vx::app::pp {
namespace {

constexpr Text kDesignScore{"Design score", "Puntuación del diseño"};
constexpr Text kResolveIn{"Resolve in", "Resolver en"};
constexpr Text kReviewTitle{"Project consistency", "Coherencia del proyecto"};
constexpr Text kReviewNote{
    "Document checks. Each finding takes you to the section that needs adjustment.",
    "Comprobaciones del documento. Cada hallazgo le lleva a la sección que necesita ajustar."};
constexpr Text kAreas{"Areas", "Áreas"};
constexpr Text kNoFindings{"No findings in this area.", "Sin hallazgos en esta área."};

class ClickableCard : public QFrame {
public:
    std::function<void()> onClick;

protected:
    // Acts on release, as buttons do: moving the pointer off the card before letting go cancels
    // the click. A click on the card's own button is accepted by that button and does not reach
    // this handler, so one click follows the finding once.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
        QFrame::mouseReleaseEvent(event);
    }
};

// A thin bar filled to score / 100.
class ScoreBar : public QWidget {
public:
    // Only the height is fixed; the layout sets the width, and the fill is worked out from it at
    // each paint.
    ScoreBar(qint64 score, const QColor& colour) : score_(score), colour_(colour) { setFixedHeight(4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme::kDivider);
        // The score is clamped to 0..100 first, so an out-of-range value can neither overflow the
        // bar nor give a negative width. The result is cut to whole pixels: at width 150, score 33
        // gives 49.5 and fills 49, while score 130 counts as 100 and fills all 150.
        painter.fillRect(QRect(0, 0, int(width() * qBound(qint64(0), score_, qint64(100)) / 100.0), height()),
                         colour_);
    }

private:
    qint64 score_;
    QColor colour_;
};

}  // namespace

// The count comes before the text, so 3 and "High" read "3 High". The single style argument fills
// both %1 places, keeping text and border in one colour.
QWidget* _sevChip(const QString& text, qint64 count, const QColor& colour) {
    QLabel* chip = label(QString::number(count) + QLatin1Char(' ') + text, 12, colour, true);
    chip->setWordWrap(false);
    chip->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 10px; padding: 2px 8px;")
            .arg(theme::css(colour)));
    return chip;
}

// One colour, derived from the score, marks both the border and the large number. The chips, the
// summary and the status line are left out entirely when they have nothing to show, so no empty
// row adds spacing.
QFrame* _scoreCard(const EvaluationReport& report, const std::optional<LocalizedText>& status) {
    const QColor colour(scoreColor(report.score));
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("score-card"));
    // The object-name selector confines the rule to this frame. QLabel derives from QFrame, so a
    // bare "QFrame" rule would draw the border and background around every label inside too.
    card->setStyleSheet(
        QStringLiteral("QFrame#score-card { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(theme::css(theme::kPanel), theme::css(colour)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(6);
    column->addWidget(sectionTitle(tx(kDesignScore)));
    auto* scoreRow = new QHBoxLayout;
    QLabel* score = label(QString::number(report.score), 36, colour, true);
    score->setObjectName(QStringLiteral("score-value"));
    score->setWordWrap(false);
    scoreRow->addWidget(score);
    scoreRow->addWidget(label(QStringLiteral("/ 100"), 16, theme::kSecondaryText), 0, Qt::AlignBottom);
    scoreRow->addStretch(1);
    column->addLayout(scoreRow);
    const QList<SeverityChip> chips = severityChips(report);
    if (!chips.isEmpty()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("severity-chips"));
        auto* flow = new FlowLayout(row, 6);
        for (const SeverityChip& chip : chips) {
            QWidget* piece =
                _sevChip(tx(severityText(chip.severity)), chip.count, QColor(severityColor(chip.severity)));
            // The name uses the English severity text whatever the interface language, so a lookup
            // by object name does not depend on the translation.
            piece->setObjectName(QStringLiteral("severity-chip-") +
                                 QString::fromLatin1(severityText(chip.severity).en));
            flow->addWidget(piece);
        }
        column->addWidget(row);
    }
    if (!report.summary.isEmpty()) column->addWidget(label(report.summary, 12.5, theme::kText));
    if (status) {
        QLabel* line = label(status->in(AppLocalizations::of()), 12.5, theme::kAccent);
        line->setObjectName(QStringLiteral("score-card-status"));
        column->addWidget(line);
    }
    return card;
}

// The name takes all the spare width, which pushes the score to the right edge. Number and bar
// share the colour derived from the score.
QWidget* _areaRow(const AreaScore& area) {
    const QColor colour(scoreColor(area.score));
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    auto* name = new ElidedLabel(row);
    name->setText(_areaLabel(area.area));
    name->setFont(uiFont(12.5));
    line->addWidget(name, 1);
    line->addWidget(label(QString::number(area.score), 12.5, colour, true));
    column->addLayout(line);
    column->addWidget(new ScoreBar(area.score, colour));
    return row;
}

// The whole card and its button do the same thing: both call `follow` with this finding.
QFrame* _findingCard(PromptProjectViewState& state, const Finding& finding) {
    const QColor colour(severityColor(finding.severity));
    auto* card = new ClickableCard;
    card->setObjectName(QStringLiteral("finding-card"));
    card->setCursor(Qt::PointingHandCursor);
    // `border-left` has to stay after `border`: the shorthand sets all four sides, and the later
    // rule then replaces the left one with the thick severity stripe.
    card->setStyleSheet(QStringLiteral("QFrame#finding-card { background: %1; border: 1px solid %2;"
                                       " border-left: 4px solid %3; border-radius: 8px; }")
                            .arg(theme::css(theme::kPanel), theme::css(theme::kDivider), theme::css(colour)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    column->addWidget(label(finding.message, 13, theme::kText));
    // The target module is worked out from the finding together with the working document. Without
    // an open editor an empty object stands in for the document.
    const QString module =
        _findingModule(finding, state.editor() ? state.editor()->workingDocument() : Json::object());
    QPushButton* resolve = button(tx(kResolveIn) + QLatin1Char(' ') + tx(_moduleLabel(module)), "text",
                                  QStringLiteral("arrow_forward"));
    resolve->setObjectName(QStringLiteral("finding-") + finding.code + QLatin1Char('-') + finding.target);
    resolve->setLayoutDirection(Qt::RightToLeft);
    // The arrow follows the text; the button stays at the left.
    column->addWidget(resolve, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    if (!finding.suggestion.isEmpty())
        column->addWidget(label(QStringLiteral("→ ") + finding.suggestion, 12, theme::kSecondaryText));
    PromptProjectViewState* target = &state;
    // The finding is captured by value because this lambda runs long after the caller's reference
    // may have ended.
    auto follow = [target, finding] { target->_followFinding(finding); };
    card->onClick = follow;
    // With the card as context object, the connection ends when the card is destroyed.
    QObject::connect(resolve, &QPushButton::clicked, card, follow);
    return card;
}

// `key` serves twice: through expansionKey() it names the stored open state, and as it stands it
// is the section's object name. The section starts closed unless a stored flag says otherwise.
QWidget* findingsSection(PromptProjectViewState& state, const QString& key, const QString& title,
                         const QString& subtitle, const QList<Finding>& findings) {
    PromptProjectViewState* target = &state;
    auto* section = new ExpandableSection(ExpandableSection::Style::details, state.expansionKey(key), title,
                                          false, stateFlags(state), [target, findings](QVBoxLayout* inner) {
                                              // Runs only on the first opening, from the captured
                                              // copy of the list, so the cards show the findings
                                              // as they were when the section was made.
                                              for (const Finding& finding : findings) {
                                                  inner->addWidget(_findingCard(*target, finding));
                                                  inner->addSpacing(6);
                                              }
                                          });
    section->setObjectName(key);
    if (!subtitle.isEmpty()) section->setSubtitle(subtitle);
    return section;
}

void _review(PromptProjectViewState& state, QVBoxLayout* layout) {
    layout->addWidget(label(tx(kReviewTitle), 22, theme::kText, true));
    layout->addWidget(muted(tx(kReviewNote)));
    QPushButton* again = button(tx(kReevaluate), "outlined", QStringLiteral("refresh"));
    again->setObjectName(QStringLiteral("review-reevaluate"));
    PromptProjectViewState* target = &state;
    QObject::connect(again, &QPushButton::clicked, again, [target] { target->_reevaluate(); });
    layout->addWidget(again, 0, Qt::AlignLeft);
    layout->addSpacing(10);
    layout->addWidget(_scoreCard(state.report(), state.statusText()));
    layout->addSpacing(10);
    // Copied because the builder below may run much later, when the state's report may have been
    // replaced.
    const QList<AreaScore> areas = state.report().areas;
    auto* areaSection = new ExpandableSection(ExpandableSection::Style::details,
                                              state.expansionKey(QStringLiteral("review-areas")), tx(kAreas),
                                              false, stateFlags(state), [areas](QVBoxLayout* inner) {
                                                  for (const AreaScore& area : areas)
                                                      inner->addWidget(_areaRow(area));
                                              });
    areaSection->setObjectName(QStringLiteral("review-areas"));
    layout->addWidget(areaSection);
    layout->addSpacing(10);
    // The muted line takes the place of the cards, and nothing may be added after this point that
    // should also appear for a report without findings.
    if (state.report().findings.isEmpty()) {
        layout->addWidget(muted(tx(kNoFindings)));
        return;
    }
    // Unlike the area rows, these cards are built at once, so the loop can read the state's own
    // list; each card takes its own copy of the finding.
    for (const Finding& finding : state.report().findings) {
        layout->addWidget(_findingCard(state, finding));
        layout->addSpacing(6);
    }
}

}  // namespace vx::app::pp
