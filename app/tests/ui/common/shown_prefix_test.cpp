// The part of a user's text that a box of a few lines shows: the prefix
// helper, and every such box showing nothing of a text past that prefix.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <functional>
#include <optional>
#include <string>

#include "l10n/app_localizations.h"
#include "model/expert.h"
#include "model/mockup.h"
#include "model/template.h"
#include "services/ai/ai_provider.h"
#include "ui/ai/ai_model_picker.h"
#include "ui/ai/ai_provider_card.h"
#include "ui/common/widgets.h"
#include "ui/editor/console/trace_model.h"
#include "ui/mockups/component_render.h"
#include "ui/mockups/mockup_drawing.h"
#include "ui/promptproject/diagram_canvas.h"
#include "ui/promptproject/edge_painter.h"
#include "ui/promptproject/record_card.h"
#include "ui/settings/settings_widgets.h"
#include "ui/skills/skill_card_list.h"
#include "ui/studio/studio_expert_card.h"
#include "ui/studio/studio_mockup_card.h"
#include "ui/studio/studio_piece_card.h"
#include "ui/studio/studio_widgets.h"
#include "ui/templates/template_card.h"
#include "ui/wizard/mini_blueprint.h"

namespace vx::app {
namespace {

// The mark is a single UTF-16 unit, so the tests below can take it off with chopped(1) and allow
// for it with a plain + 1 in their size limits.
const QChar kEllipsis(0x2026);

// The length counts characters as a reader sees them, not UTF-16 units: a run of white space
// counts as one and so does a surrogate pair. With length 3, "a \n\r\t bc" gives a, the run and b,
// and as c is left over the result is "a \n\r\t b" plus the mark.
TEST(ShownPrefix, CutsPastTheLengthAndMarksTheCut) {
    // One code point outside the basic plane takes two UTF-16 units, so x and two smiles are five
    // units but three characters. A cut at length 2 has to stop after unit 3, not unit 2.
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
        // QString compares a null and an empty string as equal, so the "empty" case leaves open
        // which of the two comes back.
        EXPECT_EQ(shownPrefix(c.text, c.length), c.expected);
    }
}

// Counting a run of white space as one would let a short length take in millions of units. These
// cases hold the result to at most 16 units for each counted character, plus the mark.
TEST(ShownPrefix, ReadsABoundedPartOfAnyText) {
    const QString spaces = QString(10'000'000, QLatin1Char(' ')) + QLatin1Char('x');
    const QString cutSpaces = shownPrefix(spaces, 10);
    // Ten million spaces and an x are just two counted characters, well within the length of 10,
    // yet the result may hold no more than 10 * 16 + 1 = 161 units. The limit on units therefore
    // has to cut inside the run.
    EXPECT_LE(cutSpaces.size(), 10 * 16 + 1);
    EXPECT_TRUE(cutSpaces.endsWith(kEllipsis));

    const QFont font = uiFont(11);
    QString words;
    while (words.size() < 10'000'000)
        words += QStringLiteral("Checks the order lines, prices and stock. ");
    // This overload takes the box instead of a length. It is held to the same ratio, using the
    // length that shownPrefixLength gives for the same font, width and number of lines.
    const QString cut = shownPrefix(words, font, 208, 2);
    EXPECT_LE(cut.size(), shownPrefixLength(font, 208, 2) * 16 + 1);
    EXPECT_TRUE(cut.endsWith(kEllipsis));
    // Without its mark the result must be an exact beginning of the text, so white space may be
    // counted as one but not rewritten as one.
    EXPECT_TRUE(words.startsWith(cut.chopped(1)));
}

// The UTF-8 variant has to give the same result as converting the whole text first, mark included.
// The long cases use characters of one to four bytes, where a cut made by bytes could fall inside
// a character.
TEST(ShownPrefix, OfUtf8IsThatOfTheConvertedText) {
    const QFont font = uiFont(11);
    // Appends whole pieces until the size in bytes is reached, so the text may run past it by less
    // than one piece but does not end in half a character.
    const auto repeated = [](const std::string& piece, size_t size) {
        std::string text;
        while (text.size() < size)
            text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", "Checks the order."},
        {"long words", repeated("Checks the order lines. ", 1'000'000)},
        {"two-byte characters", repeated("Añadir éxito ", 1'000'000)},
        {"three-byte characters", repeated("中文字", 1'000'000)},
        {"four-byte characters", repeated("\xF0\x9F\x98\x80", 1'000'000)},
        {"shifted four-byte characters", "a" + repeated("\xF0\x9F\x98\x80", 1'000'000)},
        {"a long run of spaces", repeated(" \n", 1'000'000) + "x"},
        {"spaces of three bytes", repeated("\xE3\x80\x80", 1'000'000) + "x"},
        {"invalid bytes", repeated("\x80\xFF", 1'000'000)},
    };
    // The leading "a" of the shifted case moves each four-byte character by one byte. A byte
    // offset that falls between two characters in the case before it falls inside one here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int lines : {1, 3}) {
            // For the invalid bytes the conversion puts in replacement characters, so both sides
            // must replace the same bytes in the same way, right up to the cut.
            EXPECT_EQ(shownPrefixOfUtf8(c.text, font, 200, lines),
                      shownPrefix(QString::fromStdString(c.text), font, 200, lines));
        }
    }
}

// The length must grow with the width and the number of lines and shrink as the font grows. These
// are strict comparisons, so a constant length would fail them.
TEST(ShownPrefix, LengthFollowsTheBox) {
    const QFont font = uiFont(11);
    EXPECT_LT(shownPrefixLength(font, 100, 2), shownPrefixLength(font, 200, 2));
    EXPECT_LT(shownPrefixLength(font, 200, 1), shownPrefixLength(font, 200, 2));
    EXPECT_LT(shownPrefixLength(uiFont(22), 200, 2), shownPrefixLength(font, 200, 2));
    // Enough for a line of the narrowest characters the font has.
    const double hair = QFontMetricsF(font).horizontalAdvance(QChar(0x200A));
    // The hair space stands for the narrowest character. If it were 2 pixels wide, a line of 200
    // pixels could hold 100 of them, and a smaller length would cut text that still fits.
    EXPECT_GE(double(shownPrefixLength(font, 200, 1)), 200 / hair);
    // A box of no width still decides its ellipsis, and a huge one is bounded.
    EXPECT_GT(shownPrefixLength(font, 0, 1), 0);
    // A negative width can reach the helper from a layout with no room, and it still has to give a
    // length above zero.
    EXPECT_GT(shownPrefixLength(font, -5, 1), 0);
    // Following a width of 1e12 over 1000 lines would give an absurd count, so the length stops at
    // 1,048,576 + 16 = 1,048,592.
    EXPECT_LE(shownPrefixLength(font, 1e12, 1000), (1 << 20) + 16);
}

// Renders the widget without putting it on screen. The size is set first because two images are
// equal only when both their sizes and their pixels match.
QImage grabbed(QWidget& widget, const QSize& size) {
    widget.resize(size);
    return widget.grab().toImage();
}

QImage painted(const QSize& size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels. Without the fill, two paintings of the same
    // content could compare as different.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

// Calls the delegate directly, without a view, on a model holding just this skill. The option's
// rectangle starts at 0,0, so it matches the image's own coordinates.
QImage skillCard(const SkillSummary& skill) {
    SkillCardModel model;
    model.setSkills({skill});
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 420, SkillCardDelegate::kCardHeight);
    return painted(option.rect.size(),
                   [&](QPainter& p) { SkillCardDelegate().paint(&p, option, model.index(0)); });
}

// Leaves the other fields at their defaults, so two images made here can differ only through the
// name or the description.
QImage skillCard(const QString& name, const QString& description) {
    SkillSummary skill;
    skill.name = name;
    skill.description = description;
    return skillCard(skill);
}

// Builds a trace of one step and paints its row through the delegate, as skillCard does for a
// card. Both texts go through JSON, which is how the model receives them.
QImage traceRow(const QString& op, const QString& detail) {
    TraceModel model;
    model.setTrace(Json::array({{{"i", 1}, {"op", op.toStdString()}, {"detail", detail.toStdString()}}}));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 24);
    return painted(option.rect.size(),
                   [&](QPainter& p) { TraceDelegate().paint(&p, option, model.index(0)); });
}

QImage modelRow(const AiModelInfo& model) {
    AiModelPicker picker(nullptr, {model}, QString());
    auto* list = picker.findChild<QListWidget*>(QStringLiteral("aiModelList"));
    // Without the list both texts would give a null image. Null images are equal, so the check in
    // FewLineBoxes that near words differ would then report it.
    if (!list) return {};
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 500, 64);
    return painted(option.rect.size(),
                   [&](QPainter& p) { list->itemDelegate()->paint(&p, option, list->model()->index(0, 0)); });
}

QImage mockupText(const QString& text, int maxLines) {
    mockup::DisplayItem item;
    item.kind = mockup::DisplayItem::Kind::text;
    // One line gets a box 24 high and several lines get 60, so the height agrees with the line
    // limit passed along with it.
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
    // The canvas is sized, shown and fitted before the node's box is looked up by its name, which
    // ends in the node's id. A box that isn't found gives a null image, as in modelRow.
    canvas.resize(600, 360);
    canvas.show();
    canvas._fit();
    QWidget* box = canvas.findChild<QWidget*>(QStringLiteral("diagram-node-a"));
    return box ? box->grab().toImage() : QImage();
}

QImage edgeLabel(const std::optional<QString>& label) {
    const QList<Json> nodes = {{{"id", "a"}, {"x", 0}, {"y", 0}}, {{"id", "b"}, {"x", 400}, {"y", 0}}};
    Json edge = {{"from", "a"}, {"to", "b"}};
    // No value leaves the key out of the edge, while an empty string writes the key with an empty
    // text. EdgeLabels compares these two situations.
    if (label) edge["label"] = label->toStdString();
    return painted({600, 80}, [&](QPainter& p) {
        pp::EdgePainter::paint(p, QSizeF(600, 80), nodes, {edge}, 1, QPointF(0, 0));
    });
}

// Blank labels are compared with an edge that has no label key, so even an empty background behind
// the text would make the images differ.
TEST(EdgeLabels, OfWhiteSpaceAloneShowNothing) {
    const QImage none = edgeLabel(std::nullopt);
    for (const QString& blank : {QString(), QStringLiteral(" \n\t"), QString(100'000, QLatin1Char(' '))})
        EXPECT_EQ(edgeLabel(blank), none);
    EXPECT_NE(edgeLabel(QStringLiteral(" x")), none);
    // A label is not blank because it starts with 100,000 spaces: something has to be drawn for
    // it, though this does not say that the x itself is visible.
    EXPECT_NE(edgeLabel(QString(100'000, QLatin1Char(' ')) + QLatin1Char('x')), none);
}

QString repeated(const QString& piece, qsizetype size) {
    QString text;
    // The loop appends whole pieces and may run past the size by less than one, which the extra
    // room covers. The piece must not be empty, or the loop would not end.
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

TEST(CappedLabelText, ShowsWhatTheWholeTextShows) {
    const QString smile = QString::fromUcs4(U"\U0001F600", 1);
    constexpr qsizetype kLong = 100'000;
    struct Case {
        const char* name;
        QString text;
        bool cut;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Checks the order lines."), false},
        {"long with spaces", repeated(QStringLiteral("Checks the order lines, prices and stock. "), kLong),
         true},
        {"long without spaces", repeated(QStringLiteral("Checkstheorderlines"), kLong), true},
        {"long with line breaks", repeated(QStringLiteral("Checks the order.\nBooks it.\r\n\n"), kLong),
         true},
        {"surrogate pairs", repeated(smile + QLatin1Char(' ') + smile, kLong), true},
    };
    // The caps the screens use: whole lines and a few pixels of the next.
    for (const int lines : {2, 4}) {
        // The spare pixels let the top of one more line show below the whole ones. The capped text
        // therefore has to reach into that line as well.
        for (const int spare : {2, 4}) {
            for (const int width : {120, 360}) {
                // Where a vertically centred text lands depends on its height, which a cut can
                // change, so the lines must be shown to stay in place for both alignments.
                for (const Qt::Alignment align :
                     {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop}) {
                    QLabel label;
                    label.setTextFormat(Qt::PlainText);
                    label.setWordWrap(true);
                    label.setFont(uiFont(12));
                    label.setAlignment(align);
                    // The line spacing is read after the font is set, since the default font would
                    // give another height. For 2 lines and 4 spare pixels the limit is twice the
                    // spacing plus 4.
                    label.setMaximumHeight(lines * label.fontMetrics().lineSpacing() + spare);
                    for (const Case& c : cases) {
                        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(lines) + " lines +" +
                                     std::to_string(spare) + " at " + std::to_string(width));
                        // No width is passed, and the first text is capped before the label has
                        // been resized to the width it is grabbed at.
                        const QString capped = cappedLabelText(label, c.text, lines);
                        EXPECT_EQ(capped.size() < c.text.size(), c.cut);
                        if (c.cut) {
                            EXPECT_TRUE(capped.endsWith(kEllipsis));
                        }
                        // The same label shows both texts at the same size, so any difference
                        // between the images comes from the cut alone.
                        label.setText(c.text);
                        const QImage whole = grabbed(label, {width, label.maximumHeight()});
                        label.setText(capped);
                        EXPECT_EQ(grabbed(label, {width, label.maximumHeight()}), whole);
                    }
                }
            }
        }
    }
}

TEST(FewLineBoxes, ShowNothingPastTheBoundedPrefix) {
    struct Box {
        const char* name;
        // Makes a fresh box around the text and returns its picture. Comparing pictures tells what
        // is visible without asking the box for its text.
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
        {"elided label's size hint",
         [](const QString& text) {
             ElidedLabel label;
             label.setText(text);
             // Packs the size hint into a blank picture of that size, so hints can be compared
             // like the other boxes. The fill gives the pixels a defined value, leaving size as
             // the only difference.
             QImage hint(label.sizeHint(), QImage::Format_Mono);
             hint.fill(0);
             return hint;
         }},
        {"wizard miniature",
         [](const QString& text) {
             MiniBlueprint mini(Json::array({{{"id", "a"}, {"name", text.toStdString()}}}), Json::array());
             return grabbed(mini, {200, 90});
         }},
        {"provider card",
         [](const QString& text) {
             AiProvider provider;
             provider.id = QStringLiteral("p");
             provider.displayName = text;
             AiProviderCard card(provider);
             // This card is grabbed at the size it takes by itself, so a size that changed with
             // the hidden part of the text would show up as well.
             return card.grab().toImage();
         }},
        {"record card title",
         [](const QString& text) {
             // The builder for the section's content adds nothing, which leaves the title as the
             // only text that can change the picture.
             pp::ExpandableSection section(pp::ExpandableSection::Style::card, QStringLiteral("k"), text,
                                           false, {}, [](QVBoxLayout*) {});
             return grabbed(section, {300, 60});
         }},
        {"diagram edge label", [](const QString& text) { return edgeLabel(text); }},
        {"trace step", [](const QString& text) { return traceRow(text, QStringLiteral("x = 1")); }},
        {"trace detail", [](const QString& text) { return traceRow(QStringLiteral("assign"), text); }},
        {"studio button",
         [](const QString& text) {
             StudioElidedButton button(text, QStringLiteral("b"));
             return grabbed(button, {200, 36});
         }},
        {"skill version",
         [](const QString& text) {
             SkillSummary skill;
             skill.name = QStringLiteral("Files");
             skill.version = text;
             return skillCard(skill);
         }},
        {"skill specialty",
         [](const QString& text) {
             SkillSummary skill;
             skill.name = QStringLiteral("Files");
             skill.specialty = text;
             return skillCard(skill);
         }},
        {"model id",
         [](const QString& text) {
             AiModelInfo model;
             model.id = text;
             return modelRow(model);
         }},
        {"model description",
         [](const QString& text) {
             AiModelInfo model;
             model.id = QStringLiteral("m");
             model.description = text;
             return modelRow(model);
         }},
        {"studio mockup description",
         [](const QString& text) {
             PrefabMockup mockup;
             mockup.title = QStringLiteral("Login");
             mockup.description = text;
             StudioMockupCard card(mockup, nullptr);
             return grabbed(card, {360, 230});
         }},
        {"studio expert tagline",
         [](const QString& text) {
             DomainExpert expert;
             expert.name = QStringLiteral("Ana");
             expert.tagline = text;
             StudioExpertCard card(expert, nullptr);
             return grabbed(card, {360, 200});
         }},
        {"studio piece description",
         [](const QString& text) {
             CodeTemplate piece;
             piece.title = QStringLiteral("Login form");
             piece.description = text;
             StudioPieceCard card(piece);
             return grabbed(card, {300, 180});
         }},
    };
    // Characters without width let a text of any length fit a line, so what
    // follows them shows only where the box was given it.
    const QString start = QStringLiteral("Short start ") + QString(200'000, QChar(0x200B));
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        // The box does show the words that differ when they are near.
        EXPECT_NE(box.paint(QStringLiteral("Short start TAIL")),
                  box.paint(QStringLiteral("Short start OTHER")));
        // The beginning is 12 + 200,000 = 200,012 units long, so the two texts first differ just
        // after that. A box that handed its whole text to the elider would find that it fits and
        // draw TAIL or OTHER.
        EXPECT_EQ(box.paint(start + QStringLiteral(" TAIL")), box.paint(start + QStringLiteral(" OTHER")));
    }
}

}  // namespace
}  // namespace vx::app
