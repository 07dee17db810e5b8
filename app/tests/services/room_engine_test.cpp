// The engineering room's prompts and reply parsers: the fixed texts byte for
// byte, the repairs of untrusted replies, the failures they report, and that
// what they make passes the real core's validation.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "model/mockup.h"
#include "services/room_engine.h"

namespace vx::app {
namespace {

// Decodes as UTF-8, which the expected texts need for characters such as `→`, `¿` and `í`.
QString roomText(const char* text) {
    return QString::fromUtf8(text);
}

// Builds expected values that are compared as JSON. Where a test compares `dump()` instead, the
// order of the keys and the number format count too.
Json J(const char* text) {
    return Json::parse(text);
}

// The message of the failure `call` raises, or "no failure".
template <class Error>
std::string failureOf(const std::function<void()>& call) {
    // Catches only `Error` and types derived from it. Any other exception escapes and fails the
    // test, so asking for `FormatError` or `TypeError` also checks which kind was raised.
    try {
        call();
    } catch (const Error& error) {
        return error.message().toStdString();
    }
    // Doubles as a marker: tests that don't fix the message only require the result to differ from
    // this text.
    return "no failure";
}

TEST(RoomEngineTexts, SystemTextsAreExact) {
    const QString blueprint = RoomEngine::blueprintSystemPrompt();
    // The prompt is split so that a mismatch points at one line. Indexes count from zero and
    // include blank lines, so adding a line to the prompt shifts every index after it.
    const QStringList lines = blueprint.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 26);  // 25 lines and the closing break
    EXPECT_TRUE(blueprint.endsWith(roomText("JSON only.\n")));
    EXPECT_EQ(lines[0],
              roomText("You are the chief architect of Vermilux. Turn the user idea into a Blueprint: an"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[4],
              roomText(R"( "nodes":[{"id":"n1","kind":"application","name":"...","description":"...","x":0,)"
                       R"("y":80,"parent_id":null}],)"));
    EXPECT_EQ(lines[8],
              roomText("NODE KINDS allowed: application, system, subsystem, module, component, screen, "
                       "process, operation, decision, input, output, data."));
    EXPECT_EQ(lines[10], roomText("PSEDOCODE ops (only these fields):"));
    EXPECT_EQ(lines[16], roomText("- si {condition, then_body:[...], else_body:[...]}"));
    EXPECT_EQ(lines[20], roomText("- finalizar {}"));
    EXPECT_EQ(lines[24],
              roomText("non-trivial node should have a spec. No markdown, no comments, JSON only."));

    // Here only the count and some chosen lines are compared; the count notices an added or
    // removed line break even where the wording isn't checked.
    const QStringList analysis = RoomEngine::analysisSystemPrompt().split(QLatin1Char('\n'));
    ASSERT_EQ(analysis.size(), 11);
    EXPECT_EQ(analysis[2],
              roomText("   the skills in the catalog excerpt (use their ids). Do not invent skills."));
    EXPECT_EQ(
        analysis[7],
        roomText(R"( "questions":[{"question":"...","options":[{"label":"...","recommended":true}]}]})"));
    EXPECT_EQ(analysis[9], roomText("short personality title in Spanish; questions and options in Spanish."));

    const QStringList mockup = RoomEngine::mockupSystemPrompt().split(QLatin1Char('\n'));
    ASSERT_EQ(mockup.size(), 15);
    EXPECT_EQ(mockup[4], roomText(R"(           "fill":"#1E2128","border":"#313641","radius":16,)"));
    EXPECT_EQ(
        mockup[12],
        roomText(R"(button and link REQUIRE non-empty "text"; use short Spanish copy; realistic product)"));
    EXPECT_EQ(mockup[13], roomText("layout (header, form, cards, actions); no markdown."));

    // This prompt is short enough to compare whole, including its final line break.
    EXPECT_EQ(
        RoomEngine::reviewSystemPrompt(),
        roomText("You are the engineering room of Vermilux reviewing a Blueprint. The experts are\n"
                 "backed by the given skills. Find real structural or requirement problems.\n"
                 "Answer ONLY with JSON:\n"
                 R"({"findings":[{"severity":"info|warning|error","node_id":"n1 or null","statement":"...",)"
                 R"("recommendation":"..."}]})"
                 "\nRules: 3 to 10 findings; be concrete; Spanish; no markdown.\n"));
}

TEST(RoomEngineTexts, UserTexts) {
    // An empty team is written as `(none)`, and empty requirements drop their whole section,
    // heading included.
    EXPECT_EQ(
        RoomEngine::blueprintUserPrompt(roomText("Tienda"), {}, QString()),
        roomText("IDEA:\nTienda\n\nEXPERT SKILLS ON THE TEAM: (none)\nProduce the Blueprint JSON now.\n"));
    EXPECT_EQ(RoomEngine::blueprintUserPrompt(roomText("Tienda"), {roomText("A"), roomText("B")},
                                              roomText("- p → r")),
              roomText("IDEA:\nTienda\n\nREFINED REQUIREMENTS:\n- p → r\n\nEXPERT SKILLS ON THE TEAM: A, B\n"
                       "Produce the Blueprint JSON now.\n"));
    EXPECT_EQ(RoomEngine::analysisUserPrompt(roomText("x"), roomText("id | n | d")),
              roomText("IDEA:\nx\n\nAVAILABLE SKILLS (id | name | description):\nid | n | d\n"));
    EXPECT_EQ(RoomEngine::mockupUserPrompt(roomText("x"), {roomText("A")}),
              roomText("IDEA:\nx\n\nEXPERT SKILLS ON THE TEAM: A\nProduce the mockup JSON now.\n"));
    // The blueprint text brings its own line break and keeps it, which is why two blank lines
    // follow `- n1` instead of one.
    EXPECT_EQ(RoomEngine::reviewUserPrompt(roomText("- n1\n"), {}),
              roomText("BLUEPRINT (nodes and connections):\n- n1\n\n\nEXPERT SKILLS: (none)\n"));
}

TEST(RoomEngineExtraction, FencesProseAndFailures) {
    // A `?` stands for a failure whose wording comes from the JSON reader and isn't fixed here.
    // The last reply holds two objects: the text from its first `{` to its last `}` takes in `[2]`
    // as well, so it is not one JSON value and must be refused.
    const struct {
        const char* reply;
        const char* failure;  // null: parses to {"a":1}
    } cases[] = {
        {"```json\n{\"a\":1}\n```", nullptr},
        {"Here it is: {\"a\":1} hope it helps", nullptr},
        {"  {\"a\":1}  ", nullptr},
        {"[1]", "The model did not return JSON"},
        {"} {", "The model did not return JSON"},
        {"nothing", "The model did not return JSON"},
        {"```{\"a\":1}```", nullptr},  // no line break: only the closing fence goes
        {"{\"a\":[1}", "?"},
        {"x {\"a\":1} [2] {\"b\":2} y", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        if (!c.failure) {
            EXPECT_EQ(RoomEngine::_jsonObject(roomText(c.reply)), J(R"({"a":1})"));
        } else if (std::string(c.failure) == "?") {
            EXPECT_NE(failureOf<FormatError>([&] { RoomEngine::_jsonObject(roomText(c.reply)); }),
                      "no failure");
        } else {
            EXPECT_EQ(failureOf<FormatError>([&] { RoomEngine::_jsonObject(roomText(c.reply)); }), c.failure);
        }
    }
}

TEST(RoomEngineExtraction, ReplyDeeperThanTheReaderLimitIsAReaderError) {
    // The braces are in place, so the reply gets past extraction; it is the 200 nested arrays that
    // the reader must refuse. The refusal has to arrive as a `FormatError` like any other unusable
    // reply.
    const QString deep =
        roomText("{\"a\":") + QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']')) + roomText("}");
    EXPECT_NE(failureOf<FormatError>([&] { RoomEngine::parseBlueprint(deep); }), "no failure");
    EXPECT_NE(failureOf<FormatError>([&] { RoomEngine::parseReview(deep); }), "no failure");
}

TEST(RoomEngineValues, StrAndStrOpt) {
    // Only null takes the fallback; an empty string stays empty and spaces are kept. Booleans
    // become Spanish words, and lists and objects become compact JSON.
    const Json values = J(R"([null, "  x ", 3, 2.5, true, false, [1,"a"], {"k":1}, ""])");
    const char* expected[] = {"F", "  x ", "3", "2.5", "verdadero", "falso", "[1,\"a\"]", "{\"k\":1}", ""};
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(RoomEngine::_str(&values[i], roomText("F")), roomText(expected[i])) << i;
    // The optional form yields null for both null and the empty string. Other values become text,
    // so the number 3 turns into the string `3`.
    EXPECT_EQ(RoomEngine::_strOpt(&values[0]), Json(nullptr));
    EXPECT_EQ(RoomEngine::_strOpt(&values[8]), Json(nullptr));
    EXPECT_EQ(RoomEngine::_strOpt(&values[2]), Json("3"));
}

TEST(RoomEngineBlueprint, NodesAreRepairedAndPlaced) {
    // The entries mix usable nodes with a repeated id, a blank id, a missing id and a bare number.
    // The connections do the same with ids, kinds and end points.
    const RoomBlueprint result = RoomEngine::parseBlueprint(roomText(R"({"title":"  Tienda  ","nodes":[
        {"id":" n1 ","kind":"application"},
        {"id":"n1","kind":"system"},
        {"id":"n2","kind":"service","parent_id":"n3","name":7},
        {"id":"n3","parent_id":"n1","description":false},
        {"id":"n4","x":10,"y":20.5,"parent_id":"n4"},
        {"id":"   "}, 5, {"kind":"system"}
    ],"connections":[
        {"source":"n1","target":"n2"},
        {"id":"x","source":"n2","target":"n3","kind":"calls"},
        {"id":"  ","source":"n3","target":"n1","kind":"data_flow","label":""},
        {"source":" n1 ","target":"n2"},
        {"source":"n1","target":"n1"},
        {"source":"n1","target":"n9"}
    ]})"));
    EXPECT_EQ(result.title, roomText("Tienda"));
    EXPECT_EQ(result.summary, QString());
    const Json& doc = result.document;
    EXPECT_EQ(doc["name"], "Tienda");
    // Eight entries leave four nodes. Ids are trimmed before they are compared, so `n1` repeats `
    // n1 ` and is dropped, and the first one keeps its kind `application`.
    ASSERT_EQ(doc["nodes"].size(), 4u);
    const Json& first = doc["nodes"][0];
    EXPECT_EQ(first.dump(), R"({"id":"n1","kind":"application","name":"n1","description":"","properties":{},)"
                            R"("position":{"x":280.0,"y":0.0},"parent_id":null,"spec":null})");
    // A kind outside the allowed list is replaced by `component`; the node itself is kept.
    EXPECT_EQ(doc["nodes"][1]["kind"], "component");
    EXPECT_EQ(doc["nodes"][1]["name"], "7");
    EXPECT_EQ(doc["nodes"][1]["parent_id"], nullptr);  // its parent comes later
    // Default places are counted over accepted nodes: the dropped second `n1` uses none, so `n2`
    // gets the second place, x = 560.
    EXPECT_EQ(doc["nodes"][1]["position"], J(R"({"x":560.0,"y":0.0})"));
    EXPECT_EQ(doc["nodes"][2]["position"], J(R"({"x":840.0,"y":0.0})"));
    EXPECT_EQ(doc["nodes"][2]["parent_id"], "n1");
    EXPECT_EQ(doc["nodes"][2]["description"], "falso");
    EXPECT_EQ(doc["nodes"][3]["position"], J(R"({"x":10.0,"y":20.5})"));
    // A node's own id already counts as known when its parent is looked up, so `n4` naming itself
    // is kept.
    EXPECT_EQ(doc["nodes"][3]["parent_id"], "n4");

    const Json& connections = doc["connections"];
    // Six entries leave three. The spaced ` n1 `, the link from `n1` to itself and the unknown
    // `n9` are dropped without an error.
    ASSERT_EQ(connections.size(), 3u);
    EXPECT_EQ(connections[0].dump(),
              R"({"id":"c1","source":"n1","target":"n2","kind":"flow","label":null,"description":""})");
    EXPECT_EQ(connections[1]["id"], "x");
    EXPECT_EQ(connections[1]["kind"], "flow");
    // The blank id is replaced. The counter moves only when an id is generated, so the third
    // connection becomes `c2`, not `c3`, because `x` came with its own.
    EXPECT_EQ(connections[2]["id"], "c2");
    EXPECT_EQ(connections[2]["kind"], "data_flow");
    EXPECT_EQ(doc["metadata"], J(R"({"generated_by":"room","schema_note":"Sala de ingeniería"})"));
}

TEST(RoomEngineBlueprint, DefaultPositionsOfTheFirstFourNodes) {
    const RoomBlueprint result =
        RoomEngine::parseBlueprint(roomText(R"({"nodes":[{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"}]})"));
    // Counting nodes from one, x is 280 times the remainder of the count by 4, and y is 180 times
    // the whole quotient. Node 3 gives (840, 0); node 4 gives remainder 0 and quotient 1, so (0,
    // 180).
    const double expected[4][2] = {{280, 0}, {560, 0}, {840, 0}, {0, 180}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(result.document["nodes"][i]["position"]["x"].get<double>(), expected[i][0]) << i;
        EXPECT_EQ(result.document["nodes"][i]["position"]["y"].get<double>(), expected[i][1]) << i;
    }
    // The fallback title is only for the result's `title`; the document keeps the difference
    // between a missing title, which gives null, and a blank one, which gives an empty string.
    EXPECT_EQ(result.title, roomText("Proyecto sin título"));
    EXPECT_EQ(result.document["name"], nullptr);
    EXPECT_EQ(RoomEngine::parseBlueprint(roomText(R"({"title":"  ","nodes":[{"id":"a"}]})")).document["name"],
              "");
}

TEST(RoomEngineBlueprint, SpecsAndStatements) {
    // Covers two specs for one node, a spec for an unknown node, unusable statement lists and
    // nested bodies. `Recibir` is dropped because operation names are matched with their case, and
    // the bare 4 because it is not an object.
    const RoomBlueprint result =
        RoomEngine::parseBlueprint(roomText(R"({"nodes":[{"id":"n1"},{"id":"n2"},{"id":"n3"}],
      "specs":[
        {"node_id":"n1","objective":"first","statements":[{"op":"finalizar"}]},
        {"node_id":"n1","objective":"Cobrar","statements":[
            {"op":"si"}, {"op":"Recibir","variable":"x"}, 4,
            {"op":"devolver","value":3}, {"op":"devolver","value":false}, {"op":"devolver","value":""},
            {"op":"llamar","args":[1,null,"b"]},
            {"op":"para_cada","body":[{"op":"mientras","body":[{"op":"finalizar"},{"op":"nope"}]}]}
        ]},
        {"node_id":"n2","statements":[{"op":"nope"}]},
        {"node_id":"n9","statements":[{"op":"finalizar"}]},
        {"node_id":"n3","statements":"no"}
      ]})"));
    const Json& nodes = result.document["nodes"];
    // A spec with no usable statement left is not attached at all. `n2` has only an unknown
    // operation, and `n3` has text where the list belongs, which counts as no statements and
    // raises nothing.
    EXPECT_EQ(nodes[1]["spec"], nullptr);
    EXPECT_EQ(nodes[2]["spec"], nullptr);
    const Json& spec = nodes[0]["spec"];
    // The later spec for `n1` replaces the earlier one, so `Cobrar` stands and not `first`.
    // Missing fields get placeholder words, and unknown operations are removed inside nested
    // bodies too. A returned 3 becomes `"3"` and an empty value becomes null, while a null inside
    // `args` becomes an empty string so that the arguments keep their places.
    EXPECT_EQ(
        spec.dump(),
        std::string(R"({"objective":"Cobrar","pseudocode":{"statements":[)") +
            R"({"op":"si","condition":"condición","then_body":[],"else_body":[]},)"
            R"({"op":"devolver","value":"3"},{"op":"devolver","value":"falso"},{"op":"devolver","value":null},)"
            R"({"op":"llamar","process":"proceso","args":["1","","b"],"into":null},)"
            R"({"op":"para_cada","variable":"elemento","collection":"lista","body":[)"
            R"({"op":"mientras","condition":"condición","body":[{"op":"finalizar"}]}]}]},)"
            R"("inputs":[],"outputs":[],"variables":[],"business_rules":[],"constraints":[],)"
            R"("acceptance_criteria":[],"implementation_instructions":"","mini_prompt":"",)"
            R"("status":"draft","proposal":null})");
}

TEST(RoomEngineBlueprint, FailuresAndTypeErrors) {
    // A missing, empty or wrongly typed `nodes` gives one message; a list in which no entry is
    // usable gives another. The last reply has no closing brace, so it already fails at
    // extraction.
    const struct {
        const char* reply;
        const char* message;
    } formatCases[] = {
        {"[1]", "The model did not return JSON"},
        {"{}", "The model did not return nodes"},
        {R"({"nodes":[]})", "The model did not return nodes"},
        {R"({"nodes":{"id":"n1"}})", "The model did not return nodes"},
        {R"({"nodes":[1,{"id":" "},{"name":"x"}]})", "The model returned no valid nodes"},
        {"{\"nodes\":[1]", "The model did not return JSON"},
    };
    for (const auto& c : formatCases)
        EXPECT_EQ(failureOf<FormatError>([&] { RoomEngine::parseBlueprint(roomText(c.reply)); }), c.message)
            << c.reply;
    // These fields are not converted: a number as `id` or `kind`, or text as `x`, raises a
    // `TypeError`. `name` and `description` are looser, as the node test shows with the name 7
    // becoming `"7"`.
    const char* typeCases[] = {
        R"({"nodes":[{"id":1}]})",
        R"({"title":5,"nodes":[{"id":"a"}]})",
        R"({"nodes":[{"id":"a","kind":3}]})",
        R"({"nodes":[{"id":"a","x":"10"}]})",
        R"({"nodes":[{"id":"a"}],"specs":[{"node_id":1}]})",
        R"({"nodes":[{"id":"a"}],"specs":[{"node_id":"a","statements":[{"op":"llamar","args":"x"}]}]})",
        R"({"nodes":[{"id":"a"}],"specs":[{"node_id":"a","statements":[{"op":7}]}]})",
        R"({"nodes":[{"id":"a"},{"id":"b"}],"connections":[{"source":"a","target":2}]})",
    };
    for (const char* reply : typeCases) {
        SCOPED_TRACE(reply);
        EXPECT_NE(failureOf<TypeError>([&] { RoomEngine::parseBlueprint(roomText(reply)); }), "no failure");
    }
    // The message has to contain the name of the offending field, so the failure can be traced to
    // it.
    EXPECT_NE(failureOf<TypeError>([] {
                  RoomEngine::parseBlueprint(roomText(R"({"nodes":[{"id":1}]})"));
              }).find("id"),
              std::string::npos);
}

TEST(RoomEngineAnalysis, ExpertsQuestionsAndRecommendations) {
    // Each catalogue row is keyed by the skill's id; the name comes first in the value and the
    // specialty second.
    const RoomCatalogue catalogue{{roomText("s1"), {roomText("SQL"), roomText("Datos"), roomText("d1")}},
                                  {roomText("s2"), {roomText("Qt"), roomText("Interfaz"), roomText("d2")}}};
    const auto [experts, questions] = RoomEngine::parseAnalysis(roomText(R"({"experts":[
        {"role_name":"  ","skill_ids":["zz","s2","s1","s2"],"mission":"m"},
        {"role_name":"Nadie","skill_ids":["zz"]},
        {"role_name":"Sin","skill_ids":null}, 3
      ],"questions":[
        {"question":"  ¿Uno? ","options":[{"label":" a "}]},
        {"question":"¿Dos?","options":[{"label":"a"},{"label":" "},{"label":"b","recommended":"true"},{"label":"c"}]},
        {"question":"¿Tres?","options":[{"label":"a"},{"label":"b","recommended":true}]},
        {"question":"","options":[{"label":"a"},{"label":"b"}]}
      ]})"),
                                                                catalogue);
    // Only the first expert survives. `Nadie` names no skill from the catalogue, `Sin` has null
    // for its skills, and 3 is not an object.
    ASSERT_EQ(experts.size(), 1);
    EXPECT_EQ(experts[0].roleName, roomText("Especialista"));
    EXPECT_EQ(experts[0].mission, roomText("m"));
    // The unknown `zz` is removed, but order and repeats are kept, so `skillIds` and `skillNames`
    // stay in step index by index.
    EXPECT_EQ(experts[0].skillIds, (QStringList{roomText("s2"), roomText("s1"), roomText("s2")}));
    EXPECT_EQ(experts[0].skillNames, (QStringList{roomText("Qt"), roomText("SQL"), roomText("Qt")}));
    EXPECT_EQ(experts[0].specialty, roomText("Interfaz"));

    // Questions with a single option or with blank text are dropped.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].question, roomText("¿Dos?"));
    // The blank label is removed, which leaves `a`, `b` and `c`.
    ASSERT_EQ(questions[0].options.size(), 3);
    EXPECT_TRUE(questions[0].options[0].recommended);  // none was JSON true
    EXPECT_FALSE(questions[0].options[1].recommended);
    // The third question has an option marked with a real JSON true, so the first option is not
    // promoted as it was above.
    EXPECT_FALSE(questions[1].options[0].recommended);
    EXPECT_TRUE(questions[1].options[1].recommended);

    EXPECT_TRUE(RoomEngine::parseExperts(roomText("{}"), catalogue).isEmpty());
    // Null skills only drop the expert, whereas text in place of the list is a type error that
    // fails the whole reply.
    EXPECT_NE(failureOf<TypeError>([&] {
                  RoomEngine::parseExperts(roomText(R"({"experts":[{"skill_ids":"s1"}]})"), catalogue);
              }),
              "no failure");
    EXPECT_EQ(failureOf<FormatError>([&] { RoomEngine::parseAnalysis(roomText("[]"), catalogue); }),
              "The model did not return JSON");

    // Skills are grouped by their third field, the domain, with groups in order of first
    // appearance. `a` and `c` share `Backend`, so three skills make two experts.
    const QList<RoomExpert> team = RoomEngine::expertsFromRecommendations({
        {roomText("a"), roomText("A"), roomText("Backend"), QString()},
        {roomText("b"), roomText("B"), QString(), roomText("desc b")},
        {roomText("c"), roomText("C"), roomText("Backend"), roomText("desc c")},
    });
    ASSERT_EQ(team.size(), 2);
    // The domain is lowercased inside the role name, while `specialty` keeps the original
    // spelling.
    EXPECT_EQ(team[0].roleName, roomText("Especialista en backend"));
    EXPECT_EQ(team[0].skillIds, (QStringList{roomText("a"), roomText("c")}));
    EXPECT_EQ(team[0].mission, roomText("Aporta A, C al proyecto."));
    EXPECT_EQ(team[0].specialty, roomText("Backend"));
    // An empty domain falls back to a general one, so the role name never ends in a blank.
    EXPECT_EQ(team[1].roleName, roomText("Especialista en desarrollo de software"));
    EXPECT_EQ(team[1].mission, roomText("desc b"));

    const QList<RoomQuestion> fallback = RoomEngine::fallbackQuestions();
    ASSERT_EQ(fallback.size(), 3);
    EXPECT_EQ(fallback[0].question, roomText("¿Dónde vivirá la aplicación?"));
    EXPECT_EQ(fallback[2].options[2].label, roomText("Sistema completo"));
    // Every fallback question needs at least three options here, with the first and neither of the
    // next two recommended.
    for (const RoomQuestion& q : fallback) {
        EXPECT_TRUE(q.options[0].recommended);
        EXPECT_FALSE(q.options[1].recommended || q.options[2].recommended);
    }
}

TEST(RoomEngineMockup, NodesAreRepaired) {
    // Mixes repeated and missing ids, an unknown kind, colours in several notations and numbers
    // out of range, at the top level and inside a panel.
    const RoomMockup result = RoomEngine::parseMockup(roomText(R"({"name":"  ","nodes":[
        {"id":"a","kind":"chart"},
        {"id":"a","kind":"button","name":"  ","fill":"red","border":"red","text":"  "},
        {"kind":"panel","fill":"#1E2128","border":"#31364180","children":[
            {"id":"k"}, {"id":"k"}, 1,
            {"kind":"text","name":"Hola","w":0,"h":-3,"weight":1e300,"color":"#fff","size":18}
        ]},
        {"kind":"link","text":" Ir ","border":false,"weight":-7.9}
    ]})"));
    EXPECT_EQ(result.name, roomText("Pantalla principal"));
    const Json& root = result.document["root"];
    EXPECT_EQ(result.document["name"], "Pantalla principal");
    EXPECT_EQ(root["id"], "v-screen");
    const Json& kids = root["children"];
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0]["id"], "a");
    // An unknown kind turns into a panel, and a missing name into `Elemento`.
    EXPECT_EQ(kids[0]["kind"], "panel");
    EXPECT_EQ(kids[0]["name"], "Elemento");
    // The repeated `a` gets a generated id, as does a node without one; at the top level the
    // number is the node's place counted from one.
    EXPECT_EQ(kids[1]["id"], "v-n2");
    EXPECT_EQ(kids[1]["text"]["value"], "Texto");
    // `red` is not accepted as a colour and becomes null for both fill and border, yet the border
    // width stays 1.
    EXPECT_EQ(kids[1]["style"].dump(),
              R"({"fill":null,"border":null,"border_width":1,"radius":0.0,"opacity":1})");
    EXPECT_EQ(kids[2]["id"], "v-n3");
    // A colour with eight hex digits is kept as it stands, unlike the three-digit `#fff` below,
    // which becomes null.
    EXPECT_EQ(kids[2]["style"]["border"], "#31364180");
    const Json& inner = kids[2]["children"];
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_EQ(inner[0]["id"], "k");
    EXPECT_EQ(inner[1]["id"], "v-n202");
    // The bare 1 before this node is skipped and takes no number, so the generated id ends in 203,
    // not 204.
    EXPECT_EQ(inner[2]["id"], "v-n203");
    // A weight of 1e300 is held at the largest 64-bit integer. Converting such a double directly
    // is undefined in C++, so the limit has to come before the conversion. With no `text` given,
    // the value is taken from the name.
    EXPECT_EQ(inner[2]["text"].dump(), std::string(R"({"value":"Hola","size":18.0,"weight":)") +
                                           std::to_string(std::numeric_limits<qint64>::max()) +
                                           R"(,"color":null,"align":"left","max_lines":0})");
    // A width of 0 and a height of -3 are both replaced by defaults, since a size has to be
    // positive.
    EXPECT_EQ(inner[2]["layout"]["w"].get<double>(), 200);
    EXPECT_EQ(inner[2]["layout"]["h"].get<double>(), 40);
    EXPECT_EQ(kids[3]["text"]["value"], "Ir");
    // The fraction is cut off toward zero: -7.9 gives -7, where rounding down would give -8.
    EXPECT_EQ(kids[3]["text"]["weight"], -7);
    EXPECT_EQ(kids[3]["style"]["border_width"], 1);
    EXPECT_EQ(kids[3]["layout"]["x"].get<double>(), 40);

    const struct {
        const char* reply;
        const char* message;
    } cases[] = {
        {"{}", "The model did not return mockup nodes"},
        {R"({"nodes":[]})", "The model did not return mockup nodes"},
        {R"({"nodes":[1,"x"]})", "The model returned no valid mockup nodes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf<FormatError>([&] { RoomEngine::parseMockup(roomText(c.reply)); }), c.message)
            << c.reply;
    // Text in a numeric field is refused even when it reads as a number, as in blueprints.
    EXPECT_NE(failureOf<TypeError>([] { RoomEngine::parseMockup(roomText(R"({"nodes":[{"w":"9"}]})")); }),
              "no failure");
}

TEST(RoomEngineMockup, DeepChildrenWrapTheirIndexAndKeepIdsUnique) {
    // Builds one outer panel and twelve nested ones, each of the twelve holding a text next to the
    // following level. No node has an id, so all of them below the root have to be generated.
    std::string reply = R"({"nodes":[{"kind":"panel","children":[)";
    for (int i = 0; i < 12; ++i)
        reply += R"({"kind":"panel","children":[{"kind":"text"},)";
    reply += R"({"kind":"text"})";
    for (int i = 0; i < 12; ++i)
        reply += "]}";
    reply += "]}]}";
    const RoomMockup result = RoomEngine::parseMockup(QString::fromStdString(reply));
    QSet<QString> ids;
    // A `std::function` lets the lambda call itself by name. Each id is checked before it is
    // inserted, so a repeat is reported at the node that causes it.
    std::function<void(const Json&)> walk = [&](const Json& node) {
        EXPECT_FALSE(ids.contains(toQString(node["id"].get<std::string>())));
        ids.insert(toQString(node["id"].get<std::string>()));
        // Every node, leaf or not, is expected to carry a `children` list.
        for (const Json& child : node["children"])
            walk(child);
    };
    walk(result.document["root"]);
    // The root, the outer panel, twelve pairs of panel and text, and the innermost text make 1 + 1
    // + 24 + 1 = 27 ids. A lost node would show here even if the remaining ids were unique.
    EXPECT_EQ(ids.size(), 1 + 1 + 12 * 2 + 1);
}

TEST(RoomEngineReview, FindingsAndIntent) {
    const QList<Json> findings = RoomEngine::parseReview(roomText(R"({"findings":[
        {"severity":"error","node_id":"n1","statement":"s","recommendation":"r"},
        {"severity":"critical","node_id":3},
        "x"
    ]})"));
    // The bare `"x"` is skipped; the other two entries are kept however little they hold.
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].dump(),
              R"({"severity":"error","node_id":"n1","statement":"s","recommendation":"r"})");
    // An unknown severity becomes `info` and missing texts become empty, but `node_id` is passed
    // on unchanged, so the number 3 stays a number. Readers of a finding can't assume it is text.
    EXPECT_EQ(findings[1].dump(), R"({"severity":"info","node_id":3,"statement":"","recommendation":""})");
    // A review without a usable list means no findings, whereas a blueprint without a usable
    // `nodes` list is a failure.
    EXPECT_TRUE(RoomEngine::parseReview(roomText(R"({"findings":{}})")).isEmpty());

    // Null gives an empty string and other text is trimmed; a number is a type error, not
    // converted to text.
    const RoomIntent intent =
        RoomEngine::parseIntentImprovement(roomText(R"({"intencion":"  a ","descripcion":null})"));
    EXPECT_EQ(intent.intent, roomText("a"));
    EXPECT_EQ(intent.description, QString());
    EXPECT_NE(
        failureOf<TypeError>([] { RoomEngine::parseIntentImprovement(roomText(R"({"intencion":1})")); }),
        "no failure");
}

// What the parsers make is what the core accepts.
TEST(RoomEngineCore, ParsedDocumentsPassTheCoreValidation) {
    // Declared before `core`, so the folder and the database in it outlive the core object.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto core = VermiluxCore::load();
    core->open(folder.filePath(QStringLiteral("vermilux.db")));

    // The reply uses nested branches, a process with its own body, a number as returned value and
    // a link without a label, so the core sees repaired fields as well as ones taken straight from
    // the reply.
    const RoomBlueprint blueprint =
        RoomEngine::parseBlueprint(roomText(R"({"title":"Panadería","summary":"Pedidos",
      "nodes":[{"id":"n1","kind":"application","name":"App","x":0,"y":80},
               {"id":"n2","kind":"screen","name":"Pedidos","parent_id":"n1"},
               {"id":"n3","kind":"process","name":"Cobrar","parent_id":"n1"}],
      "connections":[{"source":"n2","target":"n3","label":"envía"},{"source":"n1","target":"n2","kind":"dependency"}],
      "specs":[{"node_id":"n3","objective":"Cobrar el pedido","statements":[
          {"op":"recibir","variable":"pedido","source":"usuario"},
          {"op":"si","condition":"pedido.total > 0","then_body":[{"op":"guardar","target":"pagos","value":"pedido"}],
           "else_body":[{"op":"generar_error","message":"Total vacío","code":"E1"}]},
          {"op":"proceso","params":["a"],"body":[{"op":"devolver","value":1}]},
          {"op":"finalizar"}]}]})"));
    const ValidationReport report = core->validate(blueprint.document);
    // Each issue is reported with its own message, so a failing run names the broken rules and not
    // only that something was refused.
    for (const ValidationIssue& issue : report.errors)
        ADD_FAILURE() << issue.message.toStdString();

    // Includes an unknown kind, a fractional weight and nodes without ids, so the core judges the
    // repairs and not just input that was already correct.
    const RoomMockup mockup = RoomEngine::parseMockup(roomText(R"({"name":"Pedidos","nodes":[
        {"id":"m1","kind":"panel","name":"Card","x":300,"y":96,"w":360,"h":408,"fill":"#1E2128","border":"#313641",
         "radius":16,"children":[{"kind":"text","name":"Título","x":24,"y":24,"w":200,"h":30,"size":20,"weight":600.7},
                                 {"kind":"button","text":"Pedir","x":24,"y":340,"w":312,"h":44}]},
        {"kind":"chart","x":20,"y":20,"w":100,"h":40}]})"));
    // The JSON goes through `MockupDoc` first, so the parser's output must also fit that model
    // before the core validates it.
    const MockupValidationReport mockupReport = core->validateMockup(MockupDoc::fromJson(mockup.document));
    for (const MockupIssue& issue : mockupReport.errors)
        ADD_FAILURE() << issue.message.toStdString();
    EXPECT_TRUE(mockupReport.valid);
    // Closes the database before the temporary folder is removed at the end of the test.
    core->close();
}

}  // namespace
}  // namespace vx::app
