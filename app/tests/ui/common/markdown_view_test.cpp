// The Markdown view: block rules line by line, table rows, inline marks, and
// the document it builds from them.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

#include "support/qtest_registry.h"
#include "ui/common/markdown_view.h"

using namespace vx::app;
using namespace vx::app::markdown;

namespace {

// One line per block, e.g. "numbered 3.: Third" or "table: [A|B] [1|]".
QString describe(const QList<Block>& blocks) {
    QStringList out;
    for (const Block& block : blocks) {
        switch (block.kind) {
        case BlockKind::heading:
            // The level is filled in first and the text last, so a percent sign in the text is not
            // taken for a placeholder.
            out << QStringLiteral("heading %1: %2").arg(block.level).arg(block.text);
            break;
        case BlockKind::paragraph:
            out << QStringLiteral("paragraph: ") + block.text;
            break;
        case BlockKind::bullet:
            out << QStringLiteral("bullet: ") + block.text;
            break;
        case BlockKind::numbered:
            // The marker carries its own period, which is why item 3 reads "numbered 3.: Third".
            // Both strings are substituted in one call, so neither is searched for placeholders.
            out << QStringLiteral("numbered %1: %2").arg(block.marker, block.text);
            break;
        case BlockKind::quote:
            out << QStringLiteral("quote: ") + block.text;
            break;
        case BlockKind::code:
            // Code keeps its line breaks, so one code block can take up several lines of the
            // description.
            out << QStringLiteral("code: ") + block.text;
            break;
        case BlockKind::rule:
            out << QStringLiteral("rule");
            break;
        case BlockKind::table: {
            QStringList rows;
            // The header is the first row, and each row prints the cells it really has, which
            // makes uneven rows visible.
            for (const QStringList& row : block.rows)
                rows << QLatin1Char('[') + row.join(QLatin1Char('|')) + QLatin1Char(']');
            out << QStringLiteral("table: ") + rows.join(QLatin1Char(' '));
            break;
        }
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Writes spans as "style:text" joined by one space. A span's own spaces are kept, so "plain: then
// " followed by a code span shows two spaces between them.
QString spans(const QString& text) {
    // Indexed by the numeric value of the span's style, so the order here must match the enum.
    static const char* names[] = {"plain", "bold", "code", "italic"};
    QStringList out;
    for (const Span& span : _inlineSpans(text))
        out << QString::fromLatin1(names[int(span.style)]) + QLatin1Char(':') + span.text;
    return out.join(QLatin1Char(' '));
}

// Looks at the direct children of the root frame, so a table nested in another frame would not be
// found.
QList<QTextTable*> tables(QTextDocument* document) {
    QList<QTextTable*> result;
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) result << table;
    }
    return result;
}

}  // namespace

// The tests follow the text through its stages: _parse makes blocks, _splitRow and _inlineSpans
// take apart rows and marks, and the later tests inspect the document that MarkdownView builds
// from the whole.
class MarkdownViewTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");

        QTest::newRow("empty text") << ""
                                    << "";
        QTest::newRow("level-1 heading") << "# Title"
                                         << "heading 1: Title";
        QTest::newRow("level-6 heading, trimmed") << "######   Six  "
                                                  << "heading 6: Six";
        // Six is the highest level; a longer run of number signs is ordinary text and keeps its
        // signs.
        QTest::newRow("seven number signs") << "####### Seven"
                                            << "paragraph: ####### Seven";
        QTest::newRow("number sign before a letter") << "#Title"
                                                     << "paragraph: #Title";
        QTest::newRow("number sign alone") << "#"
                                           << "paragraph: #";
        QTest::newRow("three asterisks") << "***"
                                         << "rule";
        QTest::newRow("hyphens and underscores") << "-----\n___"
                                                 << "rule\nrule";
        // A rule needs its characters side by side. With spaces between them the first hyphen is a
        // bullet marker and the rest is the item's text.
        QTest::newRow("spaced hyphens") << "- - -"
                                        << "bullet: - -";
        QTest::newRow("hyphen before a word") << "-word"
                                              << "paragraph: -word";
        QTest::newRow("bullet markers") << "* star\n+ plus\n  - indented"
                                        << "bullet: star\nbullet: plus\nbullet: indented";
        // The closing parenthesis becomes a period in the marker.
        QTest::newRow("numbered with parenthesis") << "3) Third"
                                                   << "numbered 3.: Third";
        QTest::newRow("numbered with period") << "12. Twelve"
                                              << "numbered 12.: Twelve";
        QTest::newRow("number without space") << "1.First"
                                              << "paragraph: 1.First";
        // Lines of one paragraph are joined by a single space, and the indentation of the second
        // line is lost.
        QTest::newRow("lines join") << "one\n  two"
                                    << "paragraph: one two";
        QTest::newRow("CRLF lines join") << "one\r\ntwo"
                                         << "paragraph: one two";
        // A line holding just a space counts as empty, and several empty lines in a row make one
        // split.
        QTest::newRow("empty line splits") << "one\n\n \ntwo"
                                           << "paragraph: one\nparagraph: two";
        // An item is one line long: the text after it starts a new paragraph and is not added to
        // the item.
        QTest::newRow("bullet ends paragraph") << "text\n- item\nmore"
                                               << "paragraph: text\nbullet: item\nparagraph: more";
        QTest::newRow("heading ends paragraph") << "text\n## Sub"
                                                << "paragraph: text\nheading 2: Sub";
        // One space after the sign is dropped and a second is kept. Quote lines are not joined;
        // each makes its own block.
        QTest::newRow("quotes") << "> quoted\n>  two spaces\n>x"
                                << "quote: quoted\nquote:  two spaces\nquote: x";
        // Words after the opening fence are discarded. Inside, indentation stays and block rules
        // are off, so the number sign line remains code.
        QTest::newRow("code fence")
            << "intro\n```dart ignored\n  indented\n# not a heading\n```\nafter"
            << "paragraph: intro\ncode:   indented\n# not a heading\nparagraph: after";
        // Without a closing fence the code runs to the end of the text, empty lines included.
        QTest::newRow("unclosed fence") << "```\n  x\n\ny"
                                        << "code:   x\n\ny";
        QTest::newRow("indented closing fence") << "```\na\n   ```  \nb"
                                                << "code: a\nparagraph: b";
        QTest::newRow("empty fence") << "```\n```"
                                     << "code: ";
        QTest::newRow("table header only") << "| A | B |\n|---|:-:|"
                                           << "table: [A|B]";
        // Parsing keeps the cells as written, here one and four under a header of three; the view
        // evens them out, as tableRowsTakeTheHeaderWidth checks. A line without a pipe ends the
        // table.
        QTest::newRow("table body rows") << "| A | B | C |\n| - | - | - |\n| 1 |\n  | 1 | 2 | 3 | 4 |\nnext"
                                         << "table: [A|B|C] [1] [1|2|3|4]\nparagraph: next";
        QTest::newRow("separator without pipes") << "| A | B\n--- | ---\n| 1 | 2"
                                                 << "table: [A|B] [1|2]";
        // A pipe line becomes a header only when a separator follows; otherwise it joins the
        // paragraph like other text.
        QTest::newRow("pipe line without separator") << "| not a table\nplain"
                                                     << "paragraph: | not a table plain";
        QTest::newRow("separator without hyphen") << "| a |\n| : |"
                                                  << "paragraph: | a | | : |";
        // There is no next line to look at here, so the parser must not read past the end.
        QTest::newRow("pipe line at the end") << "| last"
                                              << "paragraph: | last";
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        QCOMPARE(describe(_parse(text)), blocks);
    }

    void blockDefaults() {
        // None of these three kinds sets a level or a marker, so the checks below see the defaults
        // of Block.
        const QList<Block> blocks = _parse(QStringLiteral("- a\n---\n| h |\n|---|"));
        QCOMPARE(blocks.size(), 3);
        for (const Block& block : blocks) {
            QCOMPARE(block.level, 1);
            QCOMPARE(block.marker, QStringLiteral("•"));
        }
        QVERIFY(blocks[0].rows.isEmpty());
        QCOMPARE(blocks[1].text, QString());
        QCOMPARE(blocks[2].text, QString());
    }

    void splitRow_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("outer pipes") << "  | a | b |  " << QStringList{"a", "b"};
        QTest::newRow("no outer pipes") << "a|b" << QStringList{"a", "b"};
        // Two pipes side by side enclose an empty cell, which must stay or the later cells would
        // shift left.
        QTest::newRow("empty cell kept") << "|a||b|" << QStringList{"a", "", "b"};
        QTest::newRow("one leading pipe") << "| x " << QStringList{"x"};
        // One pipe is dropped at each end, leaving " x |", which splits into "x" and an empty
        // cell.
        QTest::newRow("only one trailing pipe dropped") << "| x ||" << QStringList{"x", ""};
        // The single pipe is used up as the leading one, and splitting the empty rest gives one
        // empty cell, not two.
        QTest::newRow("lone pipe") << "|" << QStringList{""};
    }

    void splitRow() {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        QCOMPARE(_splitRow(line), cells);
    }

    void inlineSpans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spans");
        QTest::newRow("no marks") << "plain words"
                                  << "plain:plain words";
        QTest::newRow("bold, code, italic") << "**bold** then `code` and _it_"
                                            << "bold:bold plain: then  code:code plain: and  italic:it";
        QTest::newRow("asterisk italic") << "*a* b"
                                         << "italic:a plain: b";
        QTest::newRow("unclosed bold") << "**open"
                                       << "plain:**open";
        // The double asterisks can't pair because another asterisk stands between them. Scanning
        // goes on one character later, where "*a*" is italic, and the rest has no opening partner.
        QTest::newRow("no nesting") << "**a*b**"
                                    << "plain:* italic:a plain:b**";
        // A mark needs at least one character inside, so adjacent pairs stay as text.
        QTest::newRow("empty marks stay") << "`` and __"
                                          << "plain:`` and __";
        // Underscores mark italics even in the middle of a word.
        QTest::newRow("underscores inside a word") << "a_b_c"
                                                   << "plain:a italic:b plain:c";
        QTest::newRow("code keeps asterisks") << "`*x*`"
                                              << "code:*x*";
    }

    void inlineSpans() {
        QFETCH(QString, text);
        QFETCH(QString, spans);
        // The fetched variable hides the helper of the same name, so the helper is reached through
        // the global scope.
        QCOMPARE(::spans(text), spans);
    }

    // Markup-looking text is shown as written.
    void textIsNeverHtml() {
        // The same kind of text is placed in a paragraph and in a table cell, as both have to show
        // tags and entities literally.
        MarkdownView view(QStringLiteral("<b>x</b> &amp; <img src=y>\n\n| <i>h</i> |\n|---|"), true, 1.0);
        const QString shown = view.document()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("<b>x</b> &amp; <img src=y>")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("<i>h</i>")), qPrintable(shown));
    }

    void inlineMarksBecomeFormats() {
        MarkdownView view(QStringLiteral("a **b** `c` *d*"), true, 1.0);
        const QTextBlock block = view.document()->firstBlock();
        QHash<QString, QTextCharFormat> formats;
        // A block's text is split into fragments wherever the format changes. Trimming turns the
        // fragment "a " into the key "a".
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formats.insert(it.fragment().text().trimmed(), it.fragment().charFormat());
        QCOMPARE(formats.value("b").fontWeight(), int(QFont::ExtraBold));
        QVERIFY(formats.value("c").fontFamilies().toStringList().contains("monospace"));
        QVERIFY(formats.value("d").fontItalic());
        QCOMPARE(formats.value("a").fontWeight(), int(QFont::Normal));
        // Code is half a pixel smaller than the 12-pixel paragraph.
        QCOMPARE(formats.value("c").fontPointSize(), 11.5 * 0.75);
    }

    void scaleMultipliesSizes() {
        MarkdownView view(QStringLiteral("# Big"), true, 1.2);
        const QTextBlock block = view.document()->firstBlock();
        // Sizes are given in pixels and stored as points, at 0.75 points to a pixel: 20 * 1.2 is
        // 24 pixels, or 18 points. The margin below stays in pixels, 10 * 1.2 = 12.
        QCOMPARE(block.begin().fragment().charFormat().fontPointSize(), 20 * 1.2 * 0.75);
        QCOMPARE(block.blockFormat().topMargin(), 10 * 1.2);
    }

    // Every row shows exactly the header's number of cells.
    void tableRowsTakeTheHeaderWidth() {
        MarkdownView view(QStringLiteral("| A | B | C |\n|---|---|---|\n| 1 |\n| 1 | 2 | 3 | 4 |"), true,
                          1.0);
        const QList<QTextTable*> found = tables(view.document());
        QCOMPARE(found.size(), 1);
        QTextTable* table = found.first();
        // The header and two body rows; the separator line makes no row.
        QCOMPARE(table->rows(), 3);
        QCOMPARE(table->columns(), 3);
        // Selects from the first to the last cursor position in the cell and returns that text, so
        // an empty cell gives an empty string.
        const auto cell = [&](int r, int c) {
            QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
            cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return cursor.selectedText();
        };
        QCOMPARE(cell(1, 0), QStringLiteral("1"));
        // The short row is filled up with empty cells.
        QCOMPARE(cell(1, 2), QString());
        QCOMPARE(cell(2, 2), QStringLiteral("3"));
        // The digit 4 occurs once in the source, as the surplus cell, so its absence shows that
        // the cell was dropped and not moved elsewhere.
        QVERIFY(!view.document()->toPlainText().contains(QLatin1Char('4')));
    }

    // A code line wider than the view keeps its line and the view scrolls
    // sideways to it; the paragraph beside it still wraps at the view's width.
    void codeKeepsItsLinesAndScrollsSideways() {
        // The line comes to 264 characters, 22 before the repeated part, 240 in it and 2 after,
        // far more than a view 320 pixels wide can show.
        const QString longLine = QStringLiteral("    const int total = ") +
                                 QString(QStringLiteral("a + ")).repeated(60) + QStringLiteral("b;");
        const QString paragraph = QString(QStringLiteral("word ")).repeated(80);
        MarkdownView view(paragraph + QStringLiteral("\n\n```\n") + longLine + QStringLiteral("\nshort\n```"),
                          true, 1.2);
        view.resize(320, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTextDocument* document = view.document();
        (void)document->documentLayout()->documentSize();  // lays everything out
        QTextBlock block = document->firstBlock();
        QVERIFY(block.layout()->lineCount() > 1);
        // Each code line is a text block of its own, so the next block holds the long line and the
        // one after it "short".
        block = block.next();
        QCOMPARE(block.text(), longLine);
        QVERIFY(block.blockFormat().nonBreakableLines());
        QCOMPARE(block.layout()->lineCount(), 1);
        // The natural width is that of the text itself, whatever width the layout gave the line.
        QVERIFY(block.layout()->lineAt(0).naturalTextWidth() > view.viewport()->width());
        QCOMPARE(block.next().text(), QStringLiteral("short"));
        // The scroll bar's range may be updated by a later event, so this check retries while
        // events are processed.
        QTRY_VERIFY(view.horizontalScrollBar()->maximum() > 0);
        QVERIFY(view.horizontalScrollBar()->isVisible());
    }

    void selectableFlag() {
        MarkdownView selectable(QStringLiteral("x"), true, 1.0);
        QVERIFY(selectable.textInteractionFlags() & Qt::TextSelectableByMouse);
        MarkdownView fixed(QStringLiteral("x"), false, 1.0);
        // Turning selection off removes every kind of text interaction, not just the mouse.
        QCOMPARE(fixed.textInteractionFlags(), Qt::NoTextInteraction);
    }
};

VX_QTEST_MAIN(MarkdownViewTest)
#include "markdown_view_test.moc"
