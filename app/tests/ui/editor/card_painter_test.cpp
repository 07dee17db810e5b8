// A node card's description lines: those a layout of the whole text gives,
// from a bounded prefix of it.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextLayout>

#include "state/editor_controller.h"
#include "ui/common/widgets.h"
#include "ui/editor/card_painter.h"

namespace vx::app {
namespace {

// The card's description widths: without and with the links-to-other-levels
// icon.
constexpr double kWidths[] = {208, 190};
// Of a long text, the part the whole-text layout below is given: far more
// than two lines show.
constexpr qsizetype kOracleLength = 20000;

const QFont& descriptionFont() {
    static const QFont font = uiFont(11, QFont::Normal);
    return font;
}

// The two lines laid out over the whole text, as the card always drew them.
QStringList wholeTextLines(const QString& original, double width) {
    const QFont& font = descriptionFont();
    const QString text = original.simplified();
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return lines;
    }
    first.setLineWidth(width);
    lines.append(text.mid(first.textStart(), first.textLength()).trimmed());
    QTextLine second = layout.createLine();
    layout.endLayout();
    if (second.isValid()) {
        const QString rest = text.mid(second.textStart()).simplified();
        lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
    }
    return lines;
}

// What shows of each line: a word longer than the line runs past the card's
// edge, where the picture ends.
QStringList shown(const QStringList& lines, double width) {
    QStringList out;
    for (const QString& line : lines)
        out.append(QFontMetricsF(descriptionFont()).elidedText(line, Qt::ElideRight, 2 * width));
    return out;
}

QString repeated(const QString& piece, qsizetype size) {
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

const QString kWords =
    QStringLiteral("Checks the order lines, prices and stock before it books the payment. ");

// The longest start of `kWords` (repeated) that the card shows whole.
QString exactlyFitting(double width) {
    const QString words = repeated(kWords, 400);
    QString fitting;
    for (qsizetype n = 1; n < words.size(); ++n) {
        const QStringList lines = wholeTextLines(words.left(n), width);
        if (lines.size() == 2 && lines[1].endsWith(QChar(0x2026))) break;
        fitting = words.left(n);
    }
    return fitting;
}

bool hasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return true;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

TEST(CardDescriptionLines, AreThoseOfTheWholeText) {
    const QString smile = QString::fromUcs4(U"\U0001F600", 1);
    constexpr qsizetype kLong = qsizetype(2) * 1024 * 1024;
    struct Case {
        const char* name;
        QString text;
        bool fits;  // shown whole, so the lines must match exactly
    };
    for (const double width : kWidths) {
        const Case cases[] = {
            {"short", QStringLiteral("Checks the order lines."), true},
            {"exactly fitting", exactlyFitting(width), true},
            {"short with line breaks", QStringLiteral("Checks the order\nlines,\r\n\n  prices\tand stock."),
             true},
            {"long with spaces", repeated(kWords, kLong), false},
            {"long without spaces", repeated(QStringLiteral("Checkstheorderlines"), kLong), false},
            {"long with line breaks", repeated(QStringLiteral("Checks the order.\nBooks it.\r\n\n"), kLong),
             false},
            // A pair at every cut, and after one more code unit at every odd one.
            {"surrogate pairs", repeated(smile + QLatin1Char(' ') + smile, kLong), false},
            {"surrogate pairs shifted", QLatin1Char('a') + repeated(smile, kLong), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(width)));
            const QStringList lines = cardDescriptionLines(c.text, width);
            const QStringList expected = wholeTextLines(c.text.left(kOracleLength), width);
            if (c.fits) {
                EXPECT_EQ(lines, expected);
                EXPECT_FALSE(lines.join(QString()).contains(QChar(0x2026)));
            }
            EXPECT_EQ(shown(lines, width), shown(expected, width));
            for (const QString& line : lines)
                EXPECT_FALSE(hasLoneSurrogate(line));
        }
    }
}

TEST(CardDescriptionLines, LayOutOnlyABoundedPrefix) {
    // Characters without width let a text of any length fit one line, so a
    // tail shows only if the layout was given it; cut, the text still ends in
    // an ellipsis.
    const QString text =
        QStringLiteral("Short start ") + QString(1'000'000, QChar(0x200B)) + QStringLiteral(" TAIL");
    for (const double width : kWidths) {
        const QStringList lines = cardDescriptionLines(text, width);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Short start")));
        EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("TAIL")));
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    }
}

}  // namespace
}  // namespace vx::app
