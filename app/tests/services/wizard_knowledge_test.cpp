// The wizard's knowledge: normalisation, archetype and entity detection, and
// the recommendation boards read from them.
#include <gtest/gtest.h>

#include "services/wizard_knowledge.h"
#include "services/wizard_recommend.h"

namespace vx::app {
namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

TEST(WizardKnowledgeTest, NormaliseFoldsCaseAndAccentsOnly) {
    EXPECT_EQ(wizNormalize(U("CLÍNICA Clinica clínica")), U("clinica clinica clinica"));
    EXPECT_EQ(wizNormalize(U("AÑO Çà ü")), U("ano ca u"));
    // Nothing else moves: spaces, punctuation and other scripts stay.
    EXPECT_EQ(wizNormalize(U("  Árbol — de Decisión!  ")), U("  arbol — de decision!  "));
    EXPECT_EQ(wizNormalize(U("ß😀")), U("ß😀"));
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
        const auto found = wizDetectArchetype(U(c.text));
        EXPECT_EQ(found ? found->id : QString(), U(c.archetype)) << c.text;
    }
    // Equal totals: the archetype listed first wins (gestion before ia on 2 and 2).
    const auto tie = wizDetectArchetype(U("escuela chatbot"));
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->id, U("gestion"));
}

TEST(WizardKnowledgeTest, EntitiesInTableOrderWithoutBoundaries) {
    EXPECT_TRUE(wizDetectEntities(QString()).isEmpty());
    EXPECT_EQ(wizDetectEntities(U("Pedidos de CLIENTES y sus pagos")),
              (QStringList{U("clientes"), U("pedidos"), U("pagos")}));
    EXPECT_TRUE(wizDetectEntities(U("un pedido")).isEmpty());
}

TEST(WizardKnowledgeTest, TablesHaveTheirSizes) {
    EXPECT_EQ(wizPlatforms().size(), 8);
    EXPECT_EQ(wizLanguages().size(), 21);
    EXPECT_EQ(wizEngines().size(), 31);
    EXPECT_EQ(wizDatabases().size(), 16);
    EXPECT_EQ(wizArchetypes().size(), 12);
    EXPECT_EQ(wizPatterns().size(), 9);
    EXPECT_EQ(wizPalettes().size(), 10);
    EXPECT_EQ(wizStyles().size(), 10);
    EXPECT_EQ(wizEntityWords().size(), 30);
    for (const WizEngine& engine : wizEngines())
        EXPECT_TRUE(wizEngineGroups().contains(engine.group)) << engine.id.toStdString();
}

QStringList values(const QList<WizRec>& recs) {
    QStringList out;
    for (const WizRec& rec : recs)
        out << rec.value;
    return out;
}

const WizRec& rec(const QList<WizRec>& recs, const char* value) {
    static const WizRec none;
    for (const WizRec& r : recs)
        if (r.value == U(value)) return r;
    return none;
}

TEST(WizardRecommendTest, EmptyAnswersGiveTheEmptyBoard) {
    const RecommendBoard board = wizRecommend(WizardSnapshot{});
    EXPECT_FALSE(board.archetype);
    EXPECT_TRUE(board.notes.isEmpty());
    for (const auto* list : {&board.platforms, &board.languages, &board.engines, &board.databases,
                             &board.patterns, &board.palettes, &board.styles, &board.entities})
        EXPECT_TRUE(list->isEmpty());
}

TEST(WizardRecommendTest, WebhookBoard) {
    WizardSnapshot s;
    s.intent = U("webhook");
    const RecommendBoard board = wizRecommend(s);
    ASSERT_TRUE(board.archetype);
    EXPECT_EQ(board.archetype->id, U("api"));
    EXPECT_EQ(values(board.platforms), (QStringList{U("backend"), U("cloud"), U("web")}));
    EXPECT_EQ(rec(board.platforms, "cloud").reasons, QStringList{U("típico de api / servicio backend")});
    EXPECT_EQ(rec(board.platforms, "web").reasons, QStringList{U("escribiste «web»")});
    EXPECT_EQ(values(board.languages), (QStringList{U("TypeScript"), U("Go"), U("JavaScript"), U("Python")}));
    EXPECT_EQ(rec(board.languages, "TypeScript").score, 2);
    EXPECT_EQ(values(board.engines), (QStringList{U("actix"), U("express"), U("fastapi"), U("nestjs")}));
    EXPECT_EQ(values(board.databases), (QStringList{U("PostgreSQL"), U("Redis")}));
    EXPECT_EQ(values(board.patterns), QStringList{U("listado")});
    EXPECT_EQ(values(board.palettes), QStringList{U("carbon")});
    EXPECT_EQ(values(board.styles), QStringList{U("minimal")});
    EXPECT_EQ(values(board.entities), (QStringList{U("recursos"), U("tokens"), U("usuarios")}));
    EXPECT_EQ(board.notes,
              (QStringList{U("intención: «webhook»"), U("arquetipo detectado: API / servicio backend")}));
}

TEST(WizardRecommendTest, RemindersBoardReadsOnlyWhatWasWritten) {
    WizardSnapshot s;
    s.intent = U("recordatorios de citas");
    const RecommendBoard board = wizRecommend(s);
    EXPECT_FALSE(board.archetype);
    EXPECT_EQ(values(board.platforms), QStringList{U("mobile")});
    EXPECT_EQ(values(board.languages), (QStringList{U("R"), U("Swift")}));
    EXPECT_EQ(rec(board.languages, "Swift").reasons, QStringList{U("escribiste «ios»")});
    EXPECT_EQ(rec(board.languages, "R").reasons, QStringList{U("escribiste «r»")});
    EXPECT_EQ(values(board.entities), QStringList{U("citas")});
    EXPECT_EQ(rec(board.entities, "citas").reasons, QStringList{U("la mencionas en la intención")});
    for (const auto* list :
         {&board.engines, &board.databases, &board.patterns, &board.palettes, &board.styles})
        EXPECT_TRUE(list->isEmpty());
}

TEST(WizardRecommendTest, ChosenAnswersAddTheirReasons) {
    WizardSnapshot s;
    s.platform = U("backend");
    s.languages = {U("Python"), U("Go")};
    s.entities = {U("hojas")};
    const RecommendBoard board = wizRecommend(s);
    EXPECT_TRUE(rec(board.databases, "PostgreSQL").reasons.contains(U("por defecto seguro en backend")));
    EXPECT_TRUE(rec(board.engines, "fastapi").reasons.contains(U("habla Python")));
    EXPECT_EQ(rec(board.entities, "hojas").reasons, QStringList{U("ya la marcaste")});
    s.platform = U("web");
    EXPECT_TRUE(rec(wizRecommend(s).databases, "PostgreSQL").reasons.isEmpty());
}

TEST(WizardRecommendTest, EdgeRules) {
    // A 56-character intent stays whole; one more is cut with an ellipsis.
    WizardSnapshot s;
    s.intent = QString(56, QLatin1Char('x'));
    EXPECT_EQ(wizRecommend(s).notes.first(), U("intención: «") + s.intent + U("»"));
    s.intent = QString(57, QLatin1Char('x'));
    EXPECT_EQ(wizRecommend(s).notes.first(), U("intención: «") + QString(56, QLatin1Char('x')) + U("…»"));

    // "unity" is listed twice for C#.
    s.intent = U("unity");
    EXPECT_EQ(rec(wizRecommend(s).languages, "C#").reasons,
              (QStringList{U("escribiste «unity»"), U("escribiste «unity»")}));

    // A landing with its archetype: two reasons for no database.
    s.intent = U("landing de marketing");
    EXPECT_EQ(rec(wizRecommend(s).databases, "sin base de datos").reasons,
              (QStringList{U("Sitio / landing / contenido no necesita persistencia propia"),
                           U("un sitio estático no requiere BD")}));

    // Equal scores sort by code units: upper case first.
    WizReasons reasons;
    for (const char* value : {"TypeScript", "Python", "C++", "alpha"})
        reasons.add(U(value), U("r"));
    EXPECT_EQ(values(_rank(reasons, 3)), (QStringList{U("C++"), U("Python"), U("TypeScript")}));
}

}  // namespace
}  // namespace vx::app
