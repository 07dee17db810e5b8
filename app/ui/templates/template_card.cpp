/*
 * Shows one code template as a clickable card: a wrapping row of title and chips, a description of
 * at most two lines, an optional line from the template's gives list and a footer with its counts.
 * The constructor builds the rows once, and retranslate() fills the footer, the only text here
 * that depends on the language, so it can be called again after a change of language. The chip row
 * and description let the mouse through, so a click on them reaches the card, which turns a left
 * press and release into tapped().
 */
#include "ui/templates/template_card.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"
#include "ui/templates/template_widgets.h"

namespace vx::app {
namespace {

constexpr Text kTemplateCardFiles{"Files", "Archivos"};
// The leading space belongs to the text, since it is joined directly to the number.
constexpr Text kLines{" lines", " líneas"};

// Wrapped plain text of at most `lines` lines, the last one cut with an
// ellipsis when the text goes on.
class ClampedText : public QWidget {
public:
    ClampedText(const QString& text, int lines, const QFont& font, const QColor& colour)
        : text_(text), lines_(lines), colour_(colour) {
        setObjectName(QStringLiteral("templateCardDescription"));
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    // Counts the same lines that paintEvent() draws, so the reserved height and the drawn text
    // agree. A short text takes one line, an empty one no height.
    int heightForWidth(int width) const override { return int(shown(width).size()) * lineHeight(); }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    // The height is measured at 240 and not at the minimum width of 40, where nearly every text
    // would claim its full number of lines.
    QSize minimumSizeHint() const override { return {40, heightForWidth(240)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(colour_);
        painter.setFont(font());
        const QStringList lines = shown(width());
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRect(0, i * lineHeight(), width(), lineHeight()),
                             Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }

private:
    int lineHeight() const { return fontMetrics().lineSpacing(); }

    // The lines that fit `width`, the last one elided when text remains.
    QStringList shown(int width) const {
        QStringList out;
        if (text_.isEmpty() || width <= 0) return out;
        // From here on the offsets of the layout refer to this returned string, so the lines below
        // must be cut from it and not from text_.
        const QString text = shownPrefix(text_, font(), width, lines_);
        QTextLayout layout(text, font());
        QTextOption option;
        // A word wider than the card is broken inside, where wrapping at word boundaries alone
        // would let it run past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            // An invalid line means the text is used up, so a short text ends here with fewer than
            // lines_ entries.
            if (!line.isValid()) break;
            // The width has to be set before textLength() is read, as it decides where the line
            // breaks.
            line.setLineWidth(width);
            // The last allowed line takes all the remaining text and not just its own share, so
            // that elidedText() sees that more follows and adds the ellipsis; a rest that fits
            // stays whole. With two lines, the first pass appends normally and the second ends
            // here.
            if (out.size() == lines_ - 1) {
                const QString rest = text.mid(line.textStart()).simplified();
                out.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
                break;
            }
            out.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return out;
    }

    QString text_;
    int lines_;
    QColor colour_;
};

}  // namespace

TemplateCard::TemplateCard(const CodeTemplate& t, QWidget* parent)
    : QFrame(parent), template_(t), footer_(templateLabel(QString(), 11.5, theme::kFaintText)) {
    setObjectName(QStringLiteral("templateCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground);
    // QLabel is a QFrame too, so the rule names the card's object; a bare QFrame rule would draw a
    // border around the labels inside. Hovering changes only the border's colour, not its width,
    // so nothing shifts.
    setStyleSheet(
        QStringLiteral("QFrame#templateCard { background: %1; border: 1px solid %2;"
                       " border-radius: 12px; }"
                       "QFrame#templateCard:hover { border: 1px solid %3; }")
            .arg(theme::css(theme::kPanel), theme::css(theme::kDivider), theme::css(theme::kStrongBorder)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("templateCardChips"));
    // The attribute covers the children as well, so the title and the chips do not catch clicks.
    first->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* flow = new FlowLayout(first, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    QLabel* title = templateLabel(t.title, 14.5, theme::kText, QFont::Bold);
    title->setObjectName(QStringLiteral("templateCardTitle"));
    flow->addWidget(title);
    flow->addWidget(templateChip(t.kind, templateColours::kKind));
    // At most two languages are shown, and two platforms below, to keep the row short; mid()
    // simply returns fewer when the list is shorter.
    for (const QString& language : t.languages.mid(0, 2))
        flow->addWidget(templateChip(language, templateColours::kLanguage));
    for (const QString& platform : t.platforms.mid(0, 2))
        flow->addWidget(templateChip(platform, templateColours::kPlatform));
    if (!t.database.isEmpty()) flow->addWidget(templateChip(t.database, templateColours::kDatabase));
    column->addWidget(first);

    column->addWidget(new ClampedText(t.description, 2, uiFont(13), theme::kSecondaryText));

    // An empty list adds no row, which would otherwise leave a blank gap. Of four entries the
    // first three are joined and the fourth is dropped without a mark.
    if (!t.gives.isEmpty()) {
        auto* gives = new ElidedLabel(QStringLiteral("templateCardGives"), this);
        gives->setText(t.gives.mid(0, 3).join(QStringLiteral(" · ")));
        gives->setFont(uiFont(12.5));
        gives->setColour(theme::kText);
        gives->setToolTipFollowsText(true);
        column->addWidget(gives);
    }

    footer_->setObjectName(QStringLiteral("templateCardFooter"));
    column->addWidget(footer_);
    // The footer was created empty, so this call gives it its first text.
    retranslate();
}

void TemplateCard::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Three files with 120 lines in total read "Files: 3 · 120 lines", or "Archivos: 3 · 120
    // líneas" in Spanish.
    footer_->setText(l10n.text(kTemplateCardFiles) + QStringLiteral(": ") +
                     QString::number(template_.files.size()) + QStringLiteral(" · ") +
                     QString::number(template_.lineCount()) + l10n.text(kLines));
}

void TemplateCard::mousePressEvent(QMouseEvent* event) {
    // Taken here so that the release comes back to the card.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void TemplateCard::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the position is checked: dragging off the card before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit tapped();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

}  // namespace vx::app
