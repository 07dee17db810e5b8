/*
 * Shows a validation report as a dialog and records what the user picked. The constructor joins
 * errors and warnings into one list and builds one of three bodies: not validated, valid, or a
 * scrolling list of rows. A row's position in the joined list is the index it reports. Tapping a
 * row or pressing the resolve button stores the choice and accepts the dialog, so a caller must
 * look at the stored choice to tell the two apart; the close button rejects it and stores nothing.
 */
#include "ui/editor/issues_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

#include "l10n/app_localizations.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app {
namespace {

constexpr Text kSheetTitle{"Blueprint validation", "Validación del Blueprint"};
constexpr Text kNotValidated{"Not validated.", "Sin validar."};
constexpr Text kValid{"Structure is valid", "Estructura válida"};
constexpr Text kSheetHint{"Tap an issue to jump to its node and open the resolution assistant.",
                          "Toque un problema para ir al nodo y abrir el asistente de resolución."};
constexpr Text kIssuesSheetClose{"Close", "Cerrar"};
constexpr Text kFirstListed{"Listed: the first %1 of %2 errors and the first %3 of %4 warnings.",
                            "Se listan los primeros %1 de %2 errores y los primeros %3 de %4 avisos."};

constexpr int kSheetBodyWidth = 520;

// A pressable row of the issues sheet.
class IssueRow : public QFrame {
public:
    IssueRow(int index, QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("issueRow%1").arg(index));
        // The style sheet selects rows by this property, since each object name carries its own
        // index.
        setProperty("issueRow", true);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onTap;

protected:
    // Qt sends the release to the widget that accepted the press, and the default handler ignores
    // presses; without this override the row would get no release and so no tap.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The tap counts on release inside the row, so sliding off before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) {
            onTap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }
};

QString sheetStyle() {
    using namespace theme;
    // The markers are filled by one call with eight arguments, in order. %4 and %6 each appear in
    // more than one rule, so changing one of those arguments changes several parts of the sheet.
    return QStringLiteral(
               "QFrame#sheetCard { background: %1; border: 1px solid %2; border-radius: 14px; }"
               "QLabel { background: transparent; border: none; color: %3; }"
               "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
               "QFrame[issueRow=\"true\"] { background: transparent; border: 1px solid %4; border-radius: "
               "10px; }"
               "QFrame[issueRow=\"true\"]:hover { background: %5; }"
               "QPushButton { border: none; border-radius: 8px; padding: 8px 16px; font-size: 13px; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %6; }"
               "QPushButton[role=\"filled\"] { background: %6; color: %7; font-weight: 600; }"
               "QPushButton[role=\"filled\"]:disabled { background: %4; color: %8; }")
        .arg(css(kPanel), css(kStrongBorder), css(kText), css(kDivider), rgba(kText, 0.05), css(kAccent),
             css(kOnAccent), css(kFaintText));
}

}  // namespace

IssuesSheet::IssuesSheet(QWidget* parent, const std::optional<ValidationReport>& report,
                         const AppLocalizations& l10n)
    : ScrimDialog(parent, QStringLiteral("issuesSheet"), QStringLiteral("sheetCard")) {
    setStyleSheet(sheetStyle());
    if (report) {
        // Errors go first: with 2 errors and 3 warnings, indices 0 and 1 are errors and 2 to 4 are
        // warnings. The rows read this joined list, not the report.
        issues_ = report->errors;
        issues_ += report->warnings;
    }

    QFrame* frame = card();
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* title = textLabel("issuesSheetTitle", frame);
    title->setText(l10n.text(kSheetTitle));
    title->setFont(uiFont(16, QFont::DemiBold));
    titleRow->addWidget(title, 1);
    if (!issues_.isEmpty()) {
        auto* resolve = textButton("issuesSheetResolve", "filled", frame);
        resolve->setText(l10n.text(kResolveModel));
        connect(resolve, &QPushButton::clicked, this, [this] {
            // Set before accept(), because the dialog's result is the same as for a tapped row and
            // this flag is what tells them apart.
            resolveChosen_ = true;
            accept();
        });
        titleRow->addWidget(resolve);
    }
    column->addLayout(titleRow);

    auto* body = new QWidget(frame);
    body->setObjectName(QStringLiteral("issuesSheetBody"));
    body->setFixedWidth(kSheetBodyWidth);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(8);
    if (!report) {
        auto* text = textLabel("issuesSheetNotValidated", body);
        text->setText(l10n.text(kNotValidated));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
        bodyColumn->addWidget(text);
    } else if (report->errorTotal() + report->warningTotal() == 0) {
        // Validity is judged by the totals, not by the listed issues, so a report that counts
        // issues but lists none is not shown as valid.
        auto* row = new QHBoxLayout;
        auto* check = iconLabel(body);
        check->setPixmap(iconPixmap(QStringLiteral("check_circle"), kSuccess, 20, devicePixelRatioF()));
        auto* text = textLabel("issuesSheetValid", body);
        text->setText(l10n.text(kValid));
        row->addWidget(check);
        row->addWidget(text, 1);
        bodyColumn->addLayout(row);
    } else {
        // With no rows there is nothing to tap, so the hint is left out.
        if (!issues_.isEmpty()) {
            auto* hint = textLabel("issuesSheetHint", body);
            hint->setText(l10n.text(kSheetHint));
            hint->setWordWrap(true);
            hint->setFont(uiFont(12));
            hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
            bodyColumn->addWidget(hint);
        }
        // A large report lists only its first issues of each kind.
        if (report->errorTotal() > report->errors.size() ||
            report->warningTotal() > report->warnings.size()) {
            auto* shown = textLabel("issuesSheetFirstListed", body);
            // Each arg() replaces the lowest marker left, so the order of the four calls matters:
            // 200 of 950 errors and 12 of 12 warnings give "Listed: the first 200 of 950 errors
            // and the first 12 of 12 warnings." One shortened kind is enough for this line to
            // appear.
            shown->setText(l10n.text(kFirstListed)
                               .arg(report->errors.size())
                               .arg(report->errorTotal())
                               .arg(report->warnings.size())
                               .arg(report->warningTotal()));
            shown->setWordWrap(true);
            shown->setFont(uiFont(12));
            shown->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
            bodyColumn->addWidget(shown);
        }

        // Made without a parent, as setWidget below hands it to the scroll area, which then owns
        // it.
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        for (int index = 0; index < issues_.size(); ++index)
            rows->addWidget(issueRow(index, list));
        // Takes up the spare height, so that a few rows stay together at the top.
        rows->addStretch(1);
        auto* scroll = new QScrollArea(body);
        scroll->setObjectName(QStringLiteral("issuesSheetList"));
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        // Measured after the rows are in: a list that needs 180 pixels gives a minimum of 180,
        // while one that needs 900 is held to 420 and scrolls.
        scroll->setMinimumHeight(qMin(list->sizeHint().height(), 420));
        scroll->setMaximumHeight(420);
        bodyColumn->addWidget(scroll);
    }
    column->addWidget(body);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = textButton("issuesSheetClose", "text", frame);
    close->setText(l10n.text(kIssuesSheetClose));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    column->addLayout(actions);
}

// Builds the row for one entry of the joined list. The index must be in range, as at() requires;
// the constructor's loop over the list's size ensures that.
QWidget* IssuesSheet::issueRow(int index, QWidget* parent) {
    const ValidationIssue& issue = issues_.at(index);
    const bool isError = issue.severity == IssueSeverity::error;
    auto* row = new IssueRow(index, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 9, 10, 9);
    layout->setSpacing(10);
    auto* mark = iconLabel(row);
    mark->setPixmap(iconPixmap(isError ? QStringLiteral("error_outline") : QStringLiteral("warning_amber"),
                               isError ? theme::kError : theme::kAmber, 20, devicePixelRatioF()));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* message = textLabel("issueMessage", row);
    message->setText(issue.message);
    message->setWordWrap(true);
    message->setFont(uiFont(13));
    // Both text labels let mouse events through, so a press on the text lands on the row, whose
    // own handlers decide about the tap.
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* code = textLabel("issueCode", row);
    code->setText(issue.code);
    code->setFont(monospaceFont(11));
    code->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
    code->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(message);
    texts->addWidget(code);
    layout->addLayout(texts, 1);
    auto* chevron = iconLabel(row);
    chevron->setPixmap(
        iconPixmap(QStringLiteral("chevron_right"), theme::kSecondaryText, 20, devicePixelRatioF()));
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
    // The lambda keeps the index, not the issue, so the list must keep its order once the rows are
    // built.
    row->onTap = [this, index] {
        chosen_ = index;
        accept();
    };
    return row;
}

}  // namespace vx::app
