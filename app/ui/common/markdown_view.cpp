/*
 * Turns a small Markdown dialect into a text document and paints the parts that rich text alone
 * does not give. _parse() cuts the source into blocks; Builder writes them into the document,
 * splits their text with _inlineSpans() and records in decorations_ which blocks and tables need a
 * bar, a line or a box. paintEvent() takes the positions of those from the document's layout and
 * paints them before the text. The spacing that Builder reserves and the spacing that paintEvent()
 * adds back are separate constants and must be changed together.
 */
#include "ui/common/markdown_view.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

namespace markdown {
namespace {

// Dart-like \s: any Unicode white space.
QRegularExpression pattern(const QString& source) {
    return QRegularExpression(source, QRegularExpression::UseUnicodePropertiesOption);
}

bool startsWithFence(const QString& trimmed) {
    return trimmed.startsWith(QLatin1String("```"));
}

}  // namespace

QStringList _splitRow(const QString& line) {
    // One bar is dropped at each end, so "| a | b |" gives "a" and "b", while "| a || b |" keeps
    // an empty cell in the middle. A backslash does not protect a bar: each remaining one splits.
    QString row = line.trimmed();
    if (row.startsWith(QLatin1Char('|'))) row.remove(0, 1);
    if (row.endsWith(QLatin1Char('|'))) row.chop(1);
    QStringList cells = row.split(QLatin1Char('|'));
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

QList<Block> _parse(const QString& text) {
    // This also matches a line without any hyphen, such as "| : |", which is why the table check
    // below asks for a hyphen as well.
    static const QRegularExpression separator = pattern(QStringLiteral("^\\|?[\\s:\\-|]+\\|?$"));
    static const QRegularExpression rule = pattern(QStringLiteral("^(-{3,}|\\*{3,}|_{3,})$"));
    // White space after the hashes is required, so "#tag" stays paragraph text.
    static const QRegularExpression heading = pattern(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    static const QRegularExpression bullet = pattern(QStringLiteral("^[-*+]\\s+(.*)$"));
    // ASCII digits only, as the markers are copied as written.
    static const QRegularExpression numbered = pattern(QStringLiteral("^([0-9]+)[.)]\\s+(.*)$"));

    QString source = text;
    source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = source.split(QLatin1Char('\n'));

    QList<Block> blocks;
    QStringList paragraph;
    // Turns the collected lines into one paragraph, joined by spaces, so single line breaks in the
    // source disappear. Does nothing when no lines are waiting.
    const auto flush = [&] {
        if (paragraph.isEmpty()) return;
        Block block;
        block.text = paragraph.join(QLatin1Char(' '));
        blocks.append(block);
        paragraph.clear();
    };
    // Flushes first, so the paragraph before a block keeps its place in the order. The returned
    // pointer goes into `blocks` and is good only until the next append; callers use it at once.
    const auto add = [&](BlockKind kind, const QString& blockText) {
        flush();
        Block block;
        block.kind = kind;
        block.text = blockText;
        blocks.append(block);
        return &blocks.last();
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();

        // Tested before the other kinds, so that marks inside code are not interpreted. Anything
        // after the opening backticks, such as a language name, is dropped, and a fence that is
        // never closed takes the rest of the text.
        if (startsWithFence(l)) {
            QStringList code;
            ++i;
            while (i < lines.size() && !startsWithFence(lines[i].trimmed())) {
                // The untrimmed line is kept, since indentation matters in code.
                code.append(lines[i]);
                ++i;
            }
            add(BlockKind::code, code.join(QLatin1Char('\n')));
            continue;  // i is on the closing fence (or past the end)
        }

        // A line starting with a bar is a table only when a separator line follows; otherwise it
        // falls through and becomes paragraph text.
        if (l.startsWith(QLatin1Char('|')) && i + 1 < lines.size()) {
            const QString next = lines[i + 1].trimmed();
            if (separator.match(next).hasMatch() && next.contains(QLatin1Char('-'))) {
                Block* table = add(BlockKind::table, QString());
                table->rows.append(_splitRow(l));
                i += 2;
                while (i < lines.size() && lines[i].trimmed().startsWith(QLatin1Char('|'))) {
                    table->rows.append(_splitRow(lines[i].trimmed()));
                    ++i;
                }
                --i;
                continue;
            }
        }

        if (rule.match(l).hasMatch()) {
            add(BlockKind::rule, QString());
            continue;
        }
        if (const QRegularExpressionMatch m = heading.match(l); m.hasMatch()) {
            // The number of hashes is the level: "## Plan" gives level 2 and the text "Plan".
            // Closing hashes are not removed.
            add(BlockKind::heading, m.captured(2).trimmed())->level = int(m.capturedLength(1));
            continue;
        }
        if (l.startsWith(QLatin1Char('>'))) {
            // Only one mark is removed and each quoted line becomes a block of its own: ">> a"
            // gives the text "> a", not a nested quote.
            QString quoted = l.mid(1);
            if (!quoted.isEmpty() && quoted.front().isSpace()) quoted.remove(0, 1);
            add(BlockKind::quote, quoted);
            continue;
        }
        // The line was trimmed beforehand, so an indented item looks like any other and nested
        // lists come out flat.
        if (const QRegularExpressionMatch m = bullet.match(l); m.hasMatch()) {
            add(BlockKind::bullet, m.captured(1));
            continue;
        }
        if (const QRegularExpressionMatch m = numbered.match(l); m.hasMatch()) {
            // The number is kept as written but always gets a dot: "3) x" has the marker "3.".
            add(BlockKind::numbered, m.captured(2))->marker = m.captured(1) + QLatin1Char('.');
            continue;
        }
        if (l.isEmpty()) {
            flush();
            continue;
        }
        paragraph.append(l);
    }
    // The text may end without a blank line, which leaves the last paragraph still waiting here.
    flush();
    return blocks;
}

// Cuts the text into styled pieces in reading order: "a **b** `c`" gives plain "a ", bold "b",
// plain " " and code "c". The text inside a mark is not searched again, so marks do not nest, and
// a mark without a partner stays in the plain text.
QList<Span> _inlineSpans(const QString& text) {
    // Alternatives in their order of precedence; the leftmost match wins.
    static const QRegularExpression marks(
        QStringLiteral("\\*\\*([^*]+)\\*\\*|`([^`]+)`|\\*([^*]+)\\*|_([^_]+)_"));
    // Indexed by capture group minus one, so the order must follow the groups in the pattern
    // above.
    static constexpr SpanStyle styles[] = {SpanStyle::bold, SpanStyle::code, SpanStyle::italic,
                                           SpanStyle::italic};
    QList<Span> spans;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = marks.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at) spans.append({SpanStyle::plain, text.mid(at, m.capturedStart() - at)});
        for (int group = 1; group <= 4; ++group) {
            // A group that took no part in the match starts at -1, and each alternative has one
            // group, so the first hit is the style.
            if (m.capturedStart(group) >= 0) {
                spans.append({styles[group - 1], m.captured(group)});
                break;
            }
        }
        at = m.capturedEnd();
    }
    if (at < text.size()) spans.append({SpanStyle::plain, text.mid(at)});
    return spans;
}

}  // namespace markdown

namespace {

using markdown::Block;
using markdown::BlockKind;
using markdown::SpanStyle;

const QColor kBand{0x25, 0x29, 0x32};

// Sizes are logical pixels; Qt counts points at 72 per 96 pixels.
qreal points(qreal pixels) {
    return pixels * 0.75;
}

QTextCharFormat charFormat(qreal pixels, const QColor& colour, int weight = QFont::Normal) {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("Roboto")});
    format.setFontPointSize(points(pixels));
    format.setFontWeight(weight);
    format.setForeground(colour);
    return format;
}

QTextCharFormat monospace(QTextCharFormat format) {
    format.setFontFamilies(monospaceFamilies());
    // The hint steers Qt to another fixed-width font when none of the named families is installed.
    format.setFontStyleHint(QFont::Monospace);
    format.setFontFixedPitch(true);
    return format;
}

QTextBlockFormat blockFormat(qreal lineHeightPercent) {
    QTextBlockFormat format;
    format.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
    return format;
}

// Lays the blocks into the document top to bottom. Gaps are carried as the
// next block's top margin only, since QTextDocument collapses adjacent margins.
class Builder {
public:
    Builder(QTextDocument* document, double scale) : cursor_(document), s_(scale) {}

    // Must be set before the first add(): quotes, code, rules and tables append through it
    // unchecked.
    QList<MarkdownView::Decoration>* decorations = nullptr;

    // Each case leaves in gap_ the space owed below it, and the next block adds that to its own
    // top space. A paragraph (6) followed by a level 1 heading (10) ends up 16 units apart, times
    // the scale.
    void add(const Block& block) {
        switch (block.kind) {
        case BlockKind::heading: {
            static constexpr qreal sizes[] = {20, 16, 14, 12.5, 12.5, 12.5};
            // Levels outside 1 to 6 are clamped before they index the table, so a level of 0 is
            // drawn as 1.
            const qreal size = sizes[qBound(1, block.level, 6) - 1];
            QTextBlockFormat format = blockFormat(130);
            startBlock(format, block.level <= 2 ? 10 : 6);
            inlineText(block.text, charFormat(size * s_, theme::kText, QFont::ExtraBold));
            gap_ = 2;
            break;
        }
        case BlockKind::paragraph:
            startBlock(blockFormat(150), 0);
            inlineText(block.text, charFormat(12 * s_, theme::kSecondaryText));
            gap_ = 6;
            break;
        case BlockKind::bullet:
        case BlockKind::numbered:
            listRow(block.kind == BlockKind::bullet ? QStringLiteral("•") : block.marker, block.text);
            gap_ = 2 + 6;
            break;
        case BlockKind::quote: {
            // Indented past the bar and its spacing; the bar is painted.
            QTextBlockFormat format = blockFormat(145);
            format.setLeftMargin((2 + 10) * s_);
            startBlock(format, 4);
            inlineText(block.text, charFormat(11.5 * s_, theme::kFaintText));
            decorations->append(
                {MarkdownView::Decoration::quoteBar, nullptr, cursor_.blockNumber(), cursor_.blockNumber()});
            // paintEvent() extends the bar by 4 above and below the text. The 4 given to
            // startBlock() and the first 4 here leave room for that; the 6 is the distance to the
            // next block.
            gap_ = 4 + 6;
            break;
        }
        case BlockKind::code: {
            // One block per line inside the box's spacing; the box is painted.
            // Lines keep their breaks: a wider one scrolls sideways.
            QTextBlockFormat format = blockFormat(145);
            format.setLeftMargin(10 * s_);
            format.setRightMargin(10 * s_);
            format.setNonBreakableLines(true);
            const QTextCharFormat chars = monospace(charFormat(11 * s_, theme::kSecondaryText));
            const QStringList lines = block.text.split(QLatin1Char('\n'));
            int first = -1;
            // Empty code still splits into one empty line, so the loop runs at least once and
            // `first` is set.
            for (qsizetype i = 0; i < lines.size(); ++i) {
                startBlock(format, i == 0 ? 10 : 0);
                // Gives empty lines the monospace height too, as they hold no text to carry the
                // format.
                cursor_.setBlockCharFormat(chars);
                cursor_.insertText(lines[i], chars);
                if (i == 0) first = cursor_.blockNumber();
            }
            decorations->append({MarkdownView::Decoration::codeBox, nullptr, first, cursor_.blockNumber()});
            // The 10 is the box's lower spacing, matching the 10 above the first line, and
            // paintEvent() draws the box over both. The 6 separates it from what follows.
            gap_ = 10 + 6;
            break;
        }
        case BlockKind::rule: {
            // An empty block one pixel high; the line itself is painted.
            QTextBlockFormat format;
            format.setLineHeight(1 * s_, QTextBlockFormat::FixedHeight);
            startBlock(format, 8);
            QTextCharFormat chars;
            chars.setFontPointSize(points(1));
            cursor_.setBlockCharFormat(chars);
            decorations->append(
                {MarkdownView::Decoration::rule, nullptr, cursor_.blockNumber(), cursor_.blockNumber()});
            gap_ = 8;
            break;
        }
        case BlockKind::table:
            table(block.rows);
            gap_ = 6;
            break;
        }
    }

    // The empty block that QTextDocument keeps after a trailing table.
    void finish() {
        // This also covers a text without blocks, whose document is a single empty block.
        if (fresh_) shrinkBlock();
    }

private:
    void startBlock(QTextBlockFormat format, qreal top) {
        // Multiplied by the scale only here, so gap_ and `top` stay in unscaled units.
        const qreal margin = (gap_ + top) * s_;
        gap_ = 0;
        if (fresh_ && lastTable_) {
            // QTextDocument drops the top margin of the block after a table, so
            // the table carries the gap below it.
            QTextTableFormat below = lastTable_->format();
            below.setBottomMargin(margin);
            lastTable_->setFormat(below);
        } else {
            format.setTopMargin(margin);
        }
        lastTable_ = nullptr;
        // A new document, like the end of a table, already offers an empty block. It is reused, as
        // inserting another would leave a blank line.
        if (fresh_) {
            cursor_.setBlockFormat(format);
            cursor_.setBlockCharFormat(QTextCharFormat());
            fresh_ = false;
        } else {
            cursor_.insertBlock(format, QTextCharFormat());
        }
    }

    // Tables sit between blocks: the empty block before one (only at the start
    // or right after another table) is shrunk to nothing.
    QTextTable* startTable(int rows, int columns, const QList<QTextLength>& widths) {
        if (fresh_) shrinkBlock();
        lastTable_ = nullptr;
        QTextTableFormat format;
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(widths);
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setMargin(0);
        // The gap owed by the block before goes into the table's own top margin, because a table
        // does not pass through startBlock().
        format.setTopMargin(gap_ * s_);
        gap_ = 0;
        if (!fresh_) cursor_.movePosition(QTextCursor::EndOfBlock);
        return cursor_.insertTable(rows, columns, format);
    }

    void endTable(QTextTable* table) {
        // insertTable() leaves the cursor in the first cell. The end of the document is the empty
        // block behind the table, which the next block can take over.
        cursor_.movePosition(QTextCursor::End);
        fresh_ = true;
        lastTable_ = table;
    }

    void shrinkBlock() {
        // A fixed height of zero with a tiny font, since this block cannot be removed from beside
        // a table.
        QTextBlockFormat format;
        format.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor_.setBlockFormat(format);
        QTextCharFormat chars;
        chars.setFontPointSize(points(1));
        cursor_.setBlockCharFormat(chars);
    }

    void cellPadding(QTextTableCell cell, qreal left, qreal right, qreal top, qreal bottom) {
        // Starts from the cell's present format, so only the padding changes.
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setLeftPadding(left * s_);
        format.setRightPadding(right * s_);
        format.setTopPadding(top * s_);
        format.setBottomPadding(bottom * s_);
        cell.setFormat(format);
    }

    void inlineText(const QString& text, const QTextCharFormat& base, QTextCursor* into = nullptr,
                    bool setsBlockFormat = true) {
        QTextCursor& cursor = into ? *into : cursor_;
        if (setsBlockFormat) cursor.setBlockCharFormat(base);
        for (const markdown::Span& span : markdown::_inlineSpans(text)) {
            // Each span starts from `base` again, so bold or code does not carry over into the
            // text after it.
            QTextCharFormat format = base;
            switch (span.style) {
            case SpanStyle::plain:
                break;
            case SpanStyle::bold:
                format.setFontWeight(QFont::ExtraBold);
                format.setForeground(theme::kText);
                break;
            case SpanStyle::code:
                format = monospace(format);
                format.setForeground(theme::kAccent);
                // Code is half a unit smaller than its surroundings: beside 12-unit text at scale
                // 1 it gets 8.625 points instead of 9.
                format.setFontPointSize(base.fontPointSize() - points(0.5 * s_));
                break;
            case SpanStyle::italic:
                format.setFontItalic(true);
                break;
            }
            cursor.insertText(span.text, format);
        }
    }

    // The marker hangs in a 16-wide column left of the text (wider only for a
    // marker that would not fit); a tab stop at the column's end starts the
    // text, so wrapped lines align with it.
    void listRow(const QString& marker, const QString& text) {
        const QTextCharFormat markerFormat = charFormat(12 * s_, theme::kAccent, QFont::Bold);
        // At scale 1, a marker 9 wide needs 13 and gets the usual 16, while one 20 wide pushes the
        // column to 24.
        const qreal column =
            qMax(16 * s_, QFontMetricsF(markerFormat.font()).horizontalAdvance(marker) + 4 * s_);
        QTextBlockFormat format = blockFormat(145);
        format.setLeftMargin(column);
        // The negative indent pulls only the first line back to the left edge, where the marker
        // goes; wrapped lines stay at the margin.
        format.setTextIndent(-column);
        format.setTabPositions({QTextOption::Tab(column, QTextOption::LeftTab)});
        startBlock(format, 0);
        cursor_.insertText(marker, markerFormat);
        cursor_.insertText(QStringLiteral("\t"), charFormat(12 * s_, theme::kSecondaryText));
        inlineText(text, charFormat(12 * s_, theme::kSecondaryText), nullptr, false);
    }

    void table(const QList<QStringList>& rows) {
        if (rows.isEmpty()) return;
        // The header decides the number of columns: extra cells in a body row are dropped, and
        // missing ones are filled with empty text.
        const qsizetype columns = qMax<qsizetype>(1, rows.first().size());
        // The first column takes a share of 2, every other one a share of 3.
        const qreal shares = 2 + 3 * (columns - 1);
        QList<QTextLength> widths;
        for (qsizetype c = 0; c < columns; ++c)
            widths.append(QTextLength(QTextLength::PercentageLength, 100 * (c == 0 ? 2 : 3) / shares));
        QTextTable* table = startTable(int(rows.size()), int(columns), widths);
        const QTextCharFormat header = charFormat(10.5 * s_, theme::kText, QFont::ExtraBold);
        const QTextCharFormat body = charFormat(11 * s_, theme::kSecondaryText);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            for (qsizetype c = 0; c < columns; ++c) {
                // Cells are filled through their own cursors; cursor_ is moved out of the table by
                // endTable() afterwards.
                QTextCursor cursor = table->cellAt(int(r), int(c)).firstCursorPosition();
                cursor.setBlockFormat(r == 0 ? QTextBlockFormat() : blockFormat(135));
                const QTextCharFormat& format = r == 0 ? header : body;
                cursor.setBlockCharFormat(format);
                // Cells are plain: no inline marks.
                cursor.insertText(c < rows[r].size() ? rows[r][c] : QString(), format);
                // paintEvent() subtracts the same top spacing, 6 for the header and 5 for body
                // rows, to find where a row begins.
                cellPadding(table->cellAt(int(r), int(c)), 10, 10, r == 0 ? 6 : 5, r == 0 ? 6 : 5);
            }
        }
        // A table is recorded by its pointer rather than by block numbers. The pointer lasts only
        // as long as the document's present content.
        decorations->append({MarkdownView::Decoration::tableBox, table});
        endTable(table);
    }

    QTextCursor cursor_;
    double s_;
    bool fresh_ = true;                // the cursor sits on an empty block not yet used
    QTextTable* lastTable_ = nullptr;  // the table right before that block
    qreal gap_ = 0;                    // gap owed before the next block, unscaled
};

}  // namespace

MarkdownView::MarkdownView(QString text, bool selectable, double scale, QWidget* parent)
    : QTextBrowser(parent), text_(std::move(text)), scale_(scale) {
    setObjectName(QStringLiteral("markdownView"));
    setFrameShape(QFrame::NoFrame);
    // A click on a link must not make the browser load another document in place of this one.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    // Read-only: selection without a text cursor.
    setCursorWidth(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0;"
                                 " selection-background-color: %1;"
                                 " selection-color: %2; }")
                      .arg(theme::css(theme::kAccent), theme::css(theme::kOnAccent)));
    rebuild();
}

void MarkdownView::setMarkdownText(const QString& text) {
    // The same text leaves the document alone, which keeps the user's selection; a rebuild would
    // drop it.
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void MarkdownView::rebuild() {
    // The old entries point to tables that clearing the document destroys, so they go with it.
    decorations_.clear();
    QTextDocument* doc = document();
    doc->clear();
    // With no margin, x = 0 is the left edge of the text, which paintEvent() relies on for its
    // bars and boxes.
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(uiFont(12 * scale_));

    Builder builder(doc, scale_);
    builder.decorations = &decorations_;
    for (const Block& block : markdown::_parse(text_))
        builder.add(block);
    builder.finish();
    viewport()->update();
}

void MarkdownView::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class opens its own on the same
        // viewport; two cannot be active on it at once. Painting first also puts the boxes
        // underneath the text.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the document's, so layout positions can be used as they are while
        // scrolled.
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        const auto block = [&](int number) { return document()->findBlockByNumber(number); };
        const auto blockTop = [&](const QTextBlock& b) { return layout->blockBoundingRect(b).top(); };
        // The bounding rectangle leaves out the extra spacing that a
        // proportional line height adds under the last line.
        const auto blockBottom = [&](const QTextBlock& b) {
            qreal bottom = layout->blockBoundingRect(b).bottom();
            const QTextBlockFormat format = b.blockFormat();
            const QTextLayout* lines = b.layout();
            if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight && lines &&
                lines->lineCount() > 0)
                bottom += lines->lineAt(lines->lineCount() - 1).height() * (format.lineHeight() / 100 - 1);
            return bottom;
        };
        const qreal s = scale_;
        // The width text wraps at; only a code box may reach past it.
        const qreal width = qMax(document()->textWidth(), qreal(viewport()->width()));
        for (const Decoration& decoration : std::as_const(decorations_)) {
            switch (decoration.kind) {
            case Decoration::rule: {
                const QRectF line = layout->blockBoundingRect(block(decoration.firstBlock));
                // Centred in the block that Builder reserved, and as thick as the scale.
                painter.fillRect(QRectF(0, line.center().y() - s / 2, width, s), theme::kDivider);
                break;
            }
            case Decoration::quoteBar: {
                const QTextBlock quote = block(decoration.firstBlock);
                const qreal top = blockTop(quote) - 4 * s;
                painter.fillRect(QRectF(0, top, 2 * s, blockBottom(quote) + 4 * s - top), theme::kAccent);
                break;
            }
            case Decoration::codeBox: {
                // The 10 on each side is the spacing Builder kept free above the first and below
                // the last line.
                const qreal top = blockTop(block(decoration.firstBlock)) - 10 * s;
                const qreal bottom = blockBottom(block(decoration.lastBlock)) + 10 * s;
                paintBox(painter, QRectF(0, top, codeBoxWidth(decoration, width), bottom - top), nullptr);
                break;
            }
            case Decoration::tableBox: {
                // Only Builder's table entries carry this kind, and they store a QTextTable, so
                // the cast holds.
                auto* table = static_cast<QTextTable*>(decoration.frame);
                // Cells keep their spacing above their first block: 6 in the
                // header row, 5 in the body rows.
                const auto rowTop = [&](int row) {
                    return blockTop(table->cellAt(row, 0).firstCursorPosition().block()) -
                           (row == 0 ? 6 : 5) * s;
                };
                // The frame's rectangle counts the table's margins in its height.
                const QTextTableFormat format = table->format();
                const qreal top = rowTop(0);
                const qreal height =
                    layout->frameBoundingRect(table).height() - format.topMargin() - format.bottomMargin();
                // One divider for the top of each row after the header; a table with only a header
                // leaves the list empty.
                QList<qreal> dividers;
                for (int row = 1; row < table->rows(); ++row)
                    dividers << rowTop(row);
                paintBox(painter, QRectF(0, top, width, height), &dividers);
                break;
            }
            }
        }
    }
    QTextBrowser::paintEvent(event);
}

// The box holds its widest line with the spacing on both sides, and is at
// least as wide as the text.
qreal MarkdownView::codeBoxWidth(const Decoration& decoration, qreal textWidth) const {
    // At scale 1, a widest line of 700 in a text width of 600 gives a box of 720, while one of 300
    // gives 600.
    qreal widest = 0;
    for (int number = decoration.firstBlock; number <= decoration.lastBlock; ++number) {
        const QTextBlock line = document()->findBlockByNumber(number);
        const QTextLayout* layout = line.layout();
        if (!layout) continue;
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = qMax(widest, layout->lineAt(i).naturalTextWidth());
    }
    return qMax(textWidth, widest + 2 * 10 * scale_);
}

// A rounded box of the panel colour with a quiet border; for a table, the
// header band above the first divider and a line at every divider.
void MarkdownView::paintBox(QPainter& painter, const QRectF& box, const QList<qreal>* dividers) const {
    // The half-pixel inset centres the one-pixel border on whole pixels at normal density and
    // keeps it inside the box.
    const QRectF edge = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(edge, 8 * scale_, 8 * scale_);
    painter.fillPath(rounded, theme::kPanel);
    if (dividers) {
        painter.save();
        // Without the clip, the square band and dividers would stick out of the rounded corners.
        painter.setClipPath(rounded);
        // Without dividers the table is all header, so the band fills the box.
        const qreal bandBottom = dividers->isEmpty() ? box.bottom() : dividers->first();
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), bandBottom - box.top()), kBand);
        for (const qreal y : *dividers)
            painter.fillRect(QRectF(box.left(), y, box.width(), 1), theme::kDivider);
        painter.restore();
    }
    // The border comes last, because the band and the dividers reach up to the edge and would
    // cover it.
    painter.setPen(QPen(theme::kDivider, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
}

}  // namespace vx::app
