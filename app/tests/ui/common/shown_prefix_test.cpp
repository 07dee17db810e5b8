// The part of a user's text that a box of a few lines shows: the prefix
// helper, and every such box showing nothing of a text past that prefix.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <functional>

#include "l10n/app_localizations.h"
#include "model/template.h"
#include "ui/common/widgets.h"
#include "ui/mockups/component_render.h"
#include "ui/mockups/mockup_drawing.h"
#include "ui/promptproject/diagram_canvas.h"
#include "ui/settings/settings_widgets.h"
#include "ui/skills/skill_card_list.h"
#include "ui/templates/template_card.h"

namespace vx::app {
namespace {

const QChar kEllipsis(0x2026);

TEST(ShownPrefix, CutsPastTheLengthAndMarksTheCut) {
    const QString smile = QString::fromUcs4(U"\U0001F600", 1);
    struct Case {
        const char* name;
        QString text;
        qsizetype length;
        QString expected;
    };
    const Case cases[] = {
        {"empty", QString(), 3, QString()},
        {"shorter", QStringLiteral("ab"), 3, QStringLiteral("ab")},
        {"exactly the length", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"one more", QStringLiteral("abcd"), 3, QStringLiteral("abc") + kEllipsis},
        {"a run of white space is one", QStringLiteral("a \n\r\t b"), 3, QStringLiteral("a \n\r\t b")},
        {"cut after a run", QStringLiteral("a \n\r\t bc"), 3, QStringLiteral("a \n\r\t b") + kEllipsis},
        {"a pair is one", QLatin1Char('x') + smile + smile, 3, QLatin1Char('x') + smile + smile},
        {"never half a pair", QLatin1Char('x') + smile + smile, 2, QLatin1Char('x') + smile + kEllipsis},
        {"a lone surrogate is one", QStringLiteral("ab") + QChar(0xD83D) + QLatin1Char('c'), 3,
         QStringLiteral("ab") + QChar(0xD83D) + kEllipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownPrefix(c.text, c.length), c.expected);
    }
}

TEST(ShownPrefix, ReadsABoundedPartOfAnyText) {
    const QString spaces = QString(10'000'000, QLatin1Char(' ')) + QLatin1Char('x');
    const QString cutSpaces = shownPrefix(spaces, 10);
    EXPECT_LE(cutSpaces.size(), 10 * 16 + 1);
    EXPECT_TRUE(cutSpaces.endsWith(kEllipsis));

    const QFont font = uiFont(11);
    QString words;
    while (words.size() < 10'000'000)
        words += QStringLiteral("Checks the order lines, prices and stock. ");
    const QString cut = shownPrefix(words, font, 208, 2);
    EXPECT_LE(cut.size(), shownPrefixLength(font, 208, 2) * 16 + 1);
    EXPECT_TRUE(cut.endsWith(kEllipsis));
    EXPECT_TRUE(words.startsWith(cut.chopped(1)));
}

TEST(ShownPrefix, LengthFollowsTheBox) {
    const QFont font = uiFont(11);
    EXPECT_LT(shownPrefixLength(font, 100, 2), shownPrefixLength(font, 200, 2));
    EXPECT_LT(shownPrefixLength(font, 200, 1), shownPrefixLength(font, 200, 2));
    EXPECT_LT(shownPrefixLength(uiFont(22), 200, 2), shownPrefixLength(font, 200, 2));
    // Enough for a line of the narrowest characters the font has.
    const double hair = QFontMetricsF(font).horizontalAdvance(QChar(0x200A));
    EXPECT_GE(double(shownPrefixLength(font, 200, 1)), 200 / hair);
    // A box of no width still decides its ellipsis, and a huge one is bounded.
    EXPECT_GT(shownPrefixLength(font, 0, 1), 0);
    EXPECT_GT(shownPrefixLength(font, -5, 1), 0);
    EXPECT_LE(shownPrefixLength(font, 1e12, 1000), (1 << 20) + 16);
}

QImage grabbed(QWidget& widget, const QSize& size) {
    widget.resize(size);
    return widget.grab().toImage();
}

QImage painted(const QSize& size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

QImage skillCard(const QString& name, const QString& description) {
    SkillSummary skill;
    skill.name = name;
    skill.description = description;
    SkillCardModel model;
    model.setSkills({skill});
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 420, SkillCardDelegate::kCardHeight);
    return painted(option.rect.size(),
                   [&](QPainter& p) { SkillCardDelegate().paint(&p, option, model.index(0)); });
}

QImage mockupText(const QString& text, int maxLines) {
    mockup::DisplayItem item;
    item.kind = mockup::DisplayItem::Kind::text;
    item.rect = QRectF(4, 4, 220, maxLines == 1 ? 24 : 60);
    item.spans = {mockup::Span{text}};
    item.maxLines = maxLines;
    return painted({240, 80}, [&](QPainter& p) { mockup::paintDisplayList(p, {item}); });
}

QImage diagramBox(const QString& label) {
    const Json diagram = {
        {"id", "g"},
        {"nodes", Json::array({{{"id", "a"}, {"label", label.toStdString()}, {"x", 0}, {"y", 0}}})}};
    pp::DiagramCanvas canvas(diagram, nullptr);
    canvas.resize(600, 360);
    canvas.show();
    canvas._fit();
    QWidget* box = canvas.findChild<QWidget*>(QStringLiteral("diagram-node-a"));
    return box ? box->grab().toImage() : QImage();
}

TEST(FewLineBoxes, ShowNothingPastTheBoundedPrefix) {
    struct Box {
        const char* name;
        std::function<QImage(const QString&)> paint;
    };
    const Box boxes[] = {
        {"elided label",
         [](const QString& text) {
             ElidedLabel label;
             label.setText(text);
             return grabbed(label, {200, 20});
         }},
        {"settings text",
         [](const QString& text) {
             ClampedText clamped(text, 12, Qt::black, 2);
             return grabbed(clamped, {240, 40});
         }},
        {"skill name", [](const QString& text) { return skillCard(text, QStringLiteral("Reads files.")); }},
        {"skill description", [](const QString& text) { return skillCard(QStringLiteral("Files"), text); }},
        {"template card",
         [](const QString& text) {
             CodeTemplate t;
             t.id = QStringLiteral("t");
             t.title = QStringLiteral("Login form");
             t.description = text;
             TemplateCard card(t);
             return grabbed(card, {300, 220});
         }},
        {"mockup text in lines", [](const QString& text) { return mockupText(text, 2); }},
        {"mockup text in one line", [](const QString& text) { return mockupText(text, 1); }},
        {"diagram box", [](const QString& text) { return diagramBox(text); }},
    };
    // Characters without width let a text of any length fit a line, so what
    // follows them shows only where the box was given it.
    const QString start = QStringLiteral("Short start ") + QString(200'000, QChar(0x200B));
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        // The box does show the words that differ when they are near.
        EXPECT_NE(box.paint(QStringLiteral("Short start TAIL")),
                  box.paint(QStringLiteral("Short start OTHER")));
        EXPECT_EQ(box.paint(start + QStringLiteral(" TAIL")), box.paint(start + QStringLiteral(" OTHER")));
    }
}

}  // namespace
}  // namespace vx::app
