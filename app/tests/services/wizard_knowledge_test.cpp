// The wizard's knowledge: normalisation, archetype and entity detection, and
// the recommendation boards read from them.
#include <gtest/gtest.h>

#include "services/wizard_knowledge.h"
#include "services/wizard_recommend.h"

namespace vx::app {
namespace {

// Pins what the wizard reads out of free text and how that becomes ranked suggestions. Text is
// folded to plain lower case, then matched against keyword tables to find an archetype and
// entities; wizRecommend combines those hits with the answers already chosen. The tests compare
// values in rank order and the Spanish reasons behind them, so a change to a table, a weight or
// the sort order shows up here. This helper turns UTF-8 literals into QString, which the accented
// texts need.
QString knowledgeText(const char* text) {
    return QString::fromUtf8(text);
}

TEST(WizardKnowledgeTest, NormaliseFoldsCaseAndAccentsOnly) {
    // Three spellings that differ in case and accent must fold to the same word, so that one
    // unaccented keyword can match them all.
    EXPECT_EQ(wizNormalize(knowledgeText("CLÍNICA Clinica clínica")),
              knowledgeText("clinica clinica clinica"));
    EXPECT_EQ(wizNormalize(knowledgeText("AÑO Çà ü")), knowledgeText("ano ca u"));
    // Nothing else moves: spaces, punctuation and other scripts stay.
    EXPECT_EQ(wizNormalize(knowledgeText("  Árbol — de Decisión!  ")),
              knowledgeText("  arbol — de decision!  "));
    EXPECT_EQ(wizNormalize(knowledgeText("ß😀")), knowledgeText("ß😀"));
}

TEST(WizardKnowledgeTest, ArchetypeByWeightedKeywords) {
    struct Case {
        const char* text;
        const char* archetype;  // "" for none
    } cases[] = {
        {"", ""},
        {"api", ""},                              // one short keyword weighs 1
        {"webhook", "api"},                       // seven letters weigh 2
        {"tienda con juego y jugador", "juego"},  // 2 (tienda) against 1 + 2 (juego, jugador)
        {"tienda de productos para jugar", "tienda"},
        {"una CLÍNICA veterinaria", "gestion"},
        {"recordatorios de citas", ""},  // "citas" alone weighs 1
    };
    for (const Case& c : cases) {
        const auto found = wizDetectArchetype(knowledgeText(c.text));
        // An absent archetype is mapped to an empty id, so rows without a match need no separate
        // branch and nothing absent is dereferenced.
        EXPECT_EQ(found ? found->id : QString(), knowledgeText(c.archetype)) << c.text;
    }
    // Equal totals: the archetype listed first wins (gestion before ia on 2 and 2).
    const auto tie = wizDetectArchetype(knowledgeText("escuela chatbot"));
    // The result is dereferenced next, so a missing archetype has to end the test here.
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->id, knowledgeText("gestion"));
}

TEST(WizardKnowledgeTest, EntitiesInTableOrderWithoutBoundaries) {
    EXPECT_TRUE(wizDetectEntities(QString()).isEmpty());
    // The text names pedidos before clientes, but the result follows the table. CLIENTES also
    // shows that case is folded before matching.
    EXPECT_EQ(wizDetectEntities(knowledgeText("Pedidos de CLIENTES y sus pagos")),
              (QStringList{knowledgeText("clientes"), knowledgeText("pedidos"), knowledgeText("pagos")}));
    // The keyword must appear whole in the text: pedido is shorter than pedidos, so the singular
    // finds nothing.
    EXPECT_TRUE(wizDetectEntities(knowledgeText("un pedido")).isEmpty());
}

TEST(WizardKnowledgeTest, TablesHaveTheirSizes) {
    // Adding or removing a table entry means updating its count here, and possibly the boards
    // expected further down.
    EXPECT_EQ(wizPlatforms().size(), 8);
    EXPECT_EQ(wizLanguages().size(), 21);
    EXPECT_EQ(wizEngines().size(), 31);
    EXPECT_EQ(wizDatabases().size(), 16);
    EXPECT_EQ(wizArchetypes().size(), 12);
    EXPECT_EQ(wizPatterns().size(), 9);
    EXPECT_EQ(wizPalettes().size(), 10);
    EXPECT_EQ(wizStyles().size(), 10);
    EXPECT_EQ(wizEntityWords().size(), 30);
    // An engine whose group is missing from wizEngineGroups fails here, with its id in the
    // message.
    for (const WizEngine& engine : wizEngines())
        EXPECT_TRUE(wizEngineGroups().contains(engine.group)) << engine.id.toStdString();
}

// Keeps the order of the list, so comparing the result also checks the ranking.
QStringList values(const QList<WizRec>& recs) {
    QStringList out;
    for (const WizRec& rec : recs)
        out << rec.value;
    return out;
}

// Returns a reference into the list, or to a shared empty entry when the value is absent. The
// static entry keeps that reference valid after the return. With a temporary list, the result may
// be used only within the same full expression.
const WizRec& rec(const QList<WizRec>& recs, const char* value) {
    static const WizRec none;
    for (const WizRec& r : recs)
        if (r.value == knowledgeText(value)) return r;
    return none;
}

TEST(WizardRecommendTest, EmptyAnswersGiveTheEmptyBoard) {
    const RecommendBoard board = wizRecommend(WizardSnapshot{});
    EXPECT_FALSE(board.archetype);
    EXPECT_TRUE(board.notes.isEmpty());
    // Pointers let one loop visit all eight lists without copying them.
    for (const auto* list : {&board.platforms, &board.languages, &board.engines, &board.databases,
                             &board.patterns, &board.palettes, &board.styles, &board.entities})
        EXPECT_TRUE(list->isEmpty());
}

TEST(WizardRecommendTest, WebhookBoard) {
    WizardSnapshot s;
    s.intent = knowledgeText("webhook");
    const RecommendBoard board = wizRecommend(s);
    ASSERT_TRUE(board.archetype);
    EXPECT_EQ(board.archetype->id, knowledgeText("api"));
    EXPECT_EQ(values(board.platforms),
              (QStringList{knowledgeText("backend"), knowledgeText("cloud"), knowledgeText("web")}));
    // The reason carries the archetype's name in lower case, while the note at the end of this
    // test keeps its capitals.
    EXPECT_EQ(rec(board.platforms, "cloud").reasons,
              QStringList{knowledgeText("típico de api / servicio backend")});
    // web is suggested because webhook contains it; keywords are matched inside longer words.
    EXPECT_EQ(rec(board.platforms, "web").reasons, QStringList{knowledgeText("escribiste «web»")});
    EXPECT_EQ(values(board.languages), (QStringList{knowledgeText("TypeScript"), knowledgeText("Go"),
                                                    knowledgeText("JavaScript"), knowledgeText("Python")}));
    // A score of 2 puts TypeScript ahead of Go, which would come first by code unit if the scores
    // were equal.
    EXPECT_EQ(rec(board.languages, "TypeScript").score, 2);
    EXPECT_EQ(values(board.engines), (QStringList{knowledgeText("actix"), knowledgeText("express"),
                                                  knowledgeText("fastapi"), knowledgeText("nestjs")}));
    EXPECT_EQ(values(board.databases), (QStringList{knowledgeText("PostgreSQL"), knowledgeText("Redis")}));
    EXPECT_EQ(values(board.patterns), QStringList{knowledgeText("listado")});
    EXPECT_EQ(values(board.palettes), QStringList{knowledgeText("carbon")});
    EXPECT_EQ(values(board.styles), QStringList{knowledgeText("minimal")});
    EXPECT_EQ(values(board.entities),
              (QStringList{knowledgeText("recursos"), knowledgeText("tokens"), knowledgeText("usuarios")}));
    // The note on the intent comes before the one on the archetype.
    EXPECT_EQ(board.notes, (QStringList{knowledgeText("intención: «webhook»"),
                                        knowledgeText("arquetipo detectado: API / servicio backend")}));
}

TEST(WizardRecommendTest, RemindersBoardReadsOnlyWhatWasWritten) {
    WizardSnapshot s;
    s.intent = knowledgeText("recordatorios de citas");
    const RecommendBoard board = wizRecommend(s);
    // With no archetype to draw on, the suggestions below come from keyword hits in the intent
    // alone.
    EXPECT_FALSE(board.archetype);
    EXPECT_EQ(values(board.platforms), QStringList{knowledgeText("mobile")});
    // Both hits lie inside recordatorios, which contains the letter r and ends in ios. R stands
    // before Swift by code unit.
    EXPECT_EQ(values(board.languages), (QStringList{knowledgeText("R"), knowledgeText("Swift")}));
    EXPECT_EQ(rec(board.languages, "Swift").reasons, QStringList{knowledgeText("escribiste «ios»")});
    EXPECT_EQ(rec(board.languages, "R").reasons, QStringList{knowledgeText("escribiste «r»")});
    EXPECT_EQ(values(board.entities), QStringList{knowledgeText("citas")});
    EXPECT_EQ(rec(board.entities, "citas").reasons,
              QStringList{knowledgeText("la mencionas en la intención")});
    // These five lists stay empty because the intent hits none of their keywords and no archetype
    // fills them.
    for (const auto* list :
         {&board.engines, &board.databases, &board.patterns, &board.palettes, &board.styles})
        EXPECT_TRUE(list->isEmpty());
}

TEST(WizardRecommendTest, ChosenAnswersAddTheirReasons) {
    WizardSnapshot s;
    s.platform = knowledgeText("backend");
    s.languages = {knowledgeText("Python"), knowledgeText("Go")};
    s.entities = {knowledgeText("hojas")};
    const RecommendBoard board = wizRecommend(s);
    // Uses contains rather than equality, so other reasons for the same value may stand beside
    // this one.
    EXPECT_TRUE(
        rec(board.databases, "PostgreSQL").reasons.contains(knowledgeText("por defecto seguro en backend")));
    EXPECT_TRUE(rec(board.engines, "fastapi").reasons.contains(knowledgeText("habla Python")));
    // An entity that is already chosen stays on the board, with a reason saying so.
    EXPECT_EQ(rec(board.entities, "hojas").reasons, QStringList{knowledgeText("ya la marcaste")});
    s.platform = knowledgeText("web");
    // The backend reason must disappear with the platform. An absent value also reads as having no
    // reasons, so this holds whether or not PostgreSQL is still listed.
    EXPECT_TRUE(rec(wizRecommend(s).databases, "PostgreSQL").reasons.isEmpty());
}

TEST(WizardRecommendTest, EdgeRules) {
    // A 56-character intent stays whole; one more is cut with an ellipsis.
    WizardSnapshot s;
    s.intent = QString(56, QLatin1Char('x'));
    EXPECT_EQ(wizRecommend(s).notes.first(), knowledgeText("intención: «") + s.intent + knowledgeText("»"));
    s.intent = QString(57, QLatin1Char('x'));
    EXPECT_EQ(wizRecommend(s).notes.first(),
              knowledgeText("intención: «") + QString(56, QLatin1Char('x')) + knowledgeText("…»"));

    // "unity" is listed twice for C#.
    s.intent = knowledgeText("unity");
    // Each listed keyword that hits adds its own reason, and equal reasons are not merged.
    EXPECT_EQ(rec(wizRecommend(s).languages, "C#").reasons,
              (QStringList{knowledgeText("escribiste «unity»"), knowledgeText("escribiste «unity»")}));

    // A landing with its archetype: two reasons for no database.
    s.intent = knowledgeText("landing de marketing");
    // One reason comes from the archetype and the other from the landing text; both are kept, in
    // this order.
    EXPECT_EQ(rec(wizRecommend(s).databases, "sin base de datos").reasons,
              (QStringList{knowledgeText("Sitio / landing / contenido no necesita persistencia propia"),
                           knowledgeText("un sitio estático no requiere BD")}));

    // Equal scores sort by code units: upper case first.
    WizReasons reasons;
    // One reason each gives four equal scores. By code unit C, P and T come before the lower-case
    // a, so the limit of 3 leaves alpha out; a sort that ignored case would put it first.
    for (const char* value : {"TypeScript", "Python", "C++", "alpha"})
        reasons.add(knowledgeText(value), knowledgeText("r"));
    EXPECT_EQ(values(_rank(reasons, 3)),
              (QStringList{knowledgeText("C++"), knowledgeText("Python"), knowledgeText("TypeScript")}));
}

}  // namespace
}  // namespace vx::app
