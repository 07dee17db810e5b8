// A read-only view of Markdown text, parsed line by line by our own small
// parser (headings, paragraphs, bullet and numbered items, quotes, fenced code,
// rules and pipe tables, with bold, code and italic marks inline). The text is
// never interpreted as HTML: the document is built block by block.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBrowser>

class QPainter;
class QTextFrame;

namespace vx::app {

namespace markdown {

enum class BlockKind { heading, paragraph, bullet, numbered, quote, code, rule, table };

struct Block {
    BlockKind kind = BlockKind::paragraph;
    QString text;                          // "" for rules and tables
    int level = 1;                         // 1 to 6 for headings, 1 otherwise
    QString marker = QStringLiteral("•");  // a numbered item's "<digits>."
    QList<QStringList> rows;               // tables only: the header row, then the body rows

    bool operator==(const Block&) const = default;
};

// Text to blocks.
QList<Block> _parse(const QString& text);
// One table line to its cell texts.
QStringList _splitRow(const QString& line);

enum class SpanStyle { plain, bold, code, italic };

struct Span {
    SpanStyle style = SpanStyle::plain;
    QString text;  // without the delimiters

    bool operator==(const Span&) const = default;
};

// The inline marks of one block's text, left to right.
QList<Span> _inlineSpans(const QString& text);

}  // namespace markdown

class MarkdownView : public QTextBrowser {
public:
    // `scale` multiplies every size and gap.
    MarkdownView(QString text, bool selectable, double scale, QWidget* parent = nullptr);

    const QString& markdownText() const { return text_; }
    // Replaces the text shown (QTextEdit's own setters would read Markdown or
    // HTML with Qt's parser).
    void setMarkdownText(const QString& text);

    // What QTextDocument cannot draw itself: rounded code and table boxes, the
    // table header band and row dividers, the quote bar, the rules.
    struct Decoration {
        enum Kind { codeBox, tableBox, quoteBar, rule } kind;
        QTextFrame* frame = nullptr;  // tables
        int firstBlock = -1;          // the other kinds: their blocks
        int lastBlock = -1;
    };

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void paintBox(QPainter& painter, const QRectF& box, const QList<qreal>* dividers) const;
    qreal codeBoxWidth(const Decoration& decoration, qreal textWidth) const;

    QString text_;
    double scale_;
    QList<Decoration> decorations_;
};

}  // namespace vx::app
