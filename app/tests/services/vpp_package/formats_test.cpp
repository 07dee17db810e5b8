// The package's text formats: YAML scalars and the emitter's layout rules,
// Mermaid, bullets, AGENTS.md, plain data from YAML, and the file names that
// design ids become.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "services/vpp_package/vpp.h"
#include "vpp_fixture.h"

namespace vx::app {
namespace {

// Encodes JSON text as YAML; level is the starting depth, at two spaces each.
QString yaml(const char* json, int level = 0) {
    return Vpp::yamlEncode(Json::parse(json), level);
}

// Strings are always quoted, so the text 123 stays apart from the number, and 1.0 keeps its
// fraction so that it reads back as a real. The last case uses YAML's own escapes: N for U+0085, L
// for U+2028 and P for U+2029. The control-character literal is split in two because C++ would
// otherwise take the c as one more digit of the hex escape.
TEST(VppFormatsTest, YamlScalars) {
    struct Case {
        Json value;
        const char* expected;
    } cases[] = {
        {Json(), "null"},
        {Json(123), "123"},
        {Json("123"), "\"123\""},
        {Json(true), "true"},
        {Json(2.5), "2.5"},
        {Json(1.0), "1.0"},
        {Json("C:\\dir\nx\ty"), "\"C:\\\\dir\\nx\\ty\""},
        {Json("di \"hola\""), "\"di \\\"hola\\\"\""},
        // Line breaks a reader would fold, and other controls, are escaped.
        {Json("a\rb\x01"
              "c\x7f"),
         "\"a\\rb\\x01c\\x7f\""},
        {Json("\xc2\x85|\xe2\x80\xa8|\xe2\x80\xa9"), "\"\\N|\\L|\\P\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vpp::_yamlScalar(c.value), QString::fromUtf8(c.expected)) << c.expected;
}

// The exact text matters here, not just its meaning. An empty value sits on its key's line in a
// top-level map and after the first key of a list item; after a later key of a list item it goes
// on a line of its own, as links does here.
TEST(VppFormatsTest, YamlLayout) {
    // The requirement file's shape: seven lines.
    EXPECT_EQ(yaml(R"({"kind": "functional", "items": [{"id": "r1", "acceptance": ["a"], "links": []}]})"),
              QStringLiteral("kind: \"functional\"\n"
                             "items:\n"
                             "  - id: \"r1\"\n"
                             "    acceptance:\n"
                             "      - \"a\"\n"
                             "    links:\n"
                             "      []\n"));
    EXPECT_EQ(yaml("{}"), QStringLiteral("{}\n"));
    EXPECT_EQ(yaml("[]"), QStringLiteral("[]\n"));
    // Level 3 puts six spaces before each dash.
    EXPECT_EQ(yaml(R"(["a", "b"])", 3), QStringLiteral("      - \"a\"\n      - \"b\"\n"));
    // An empty map or list that is itself a list item is written as quoted text, so its type is
    // lost. A filled list inside a list leaves its dash alone on the line and goes one level
    // deeper.
    EXPECT_EQ(yaml(R"([{}, [], [1, [2]]])"), QStringLiteral("- \"{}\"\n- \"[]\"\n-\n  - 1\n  -\n    - 2\n"));
    EXPECT_EQ(yaml(R"([{"a": [], "b": {}, "c": {"d": 1}}])"),
              QStringLiteral("- a: []\n  b:\n    {}\n  c:\n    d: 1\n"));
    EXPECT_EQ(yaml(R"({"m": {}, "l": [], "k": {"x": null}})"),
              QStringLiteral("m: {}\nl: []\nk:\n  x: null\n"));
    // Keys a reader would take for something else are quoted.
    EXPECT_EQ(yaml(R"({"null": 1, "a b": 2, "x:y": 3, "ok_key-1": 4, "": 5})"),
              QStringLiteral("\"null\": 1\n\"a b\": 2\n\"x:y\": 3\nok_key-1: 4\n\"\": 5\n"));
}

// Encoding and reading back gives equal data with one exception, the empty containers inside
// lists. Strings that look like other types, such as true, survive because they are quoted.
TEST(VppFormatsTest, YamlReadsBackAsTheSameData) {
    const Json value = Json::parse(
        R"({"kind": "x", "n": 1, "r": 2.5, "t": "true", "b": false, "z": null, "deep": [{"k": ["a\nb", "c\"d", "\r\u2028"]}],
            "1": "uno", "empty": [{}, []]})");
    const Json back = Vpp::_yamlToPlain(YAML::Load(Vpp::yamlEncode(value).toStdString()));
    Json expected = value;
    // The exception: these two items come back as the texts they were written as.
    expected["empty"] = Json::array({"{}", "[]"});
    EXPECT_EQ(back, expected);
    // A number key becomes its text.
    EXPECT_EQ(Vpp::_yamlToPlain(YAML::Load("1: a")), Json::parse(R"({"1": "a"})"));
    // A repeated key keeps its first place and takes the last value.
    EXPECT_EQ(Vpp::_yamlToPlain(YAML::Load("a: 1\nb: 2\na: 3")).dump(), R"({"a":3,"b":2})");
    // Keys past the 1024 characters a reader takes before a colon, in maps
    // and in list items, first or not.
    const std::string longKey(1500, 'k');
    // The long key comes first in one list item, last in the next and alone in the third, with a
    // map, a filled list and an empty list as its values. Keys this long cannot be written in the
    // short form with just a colon, so each position has to use YAML's explicit key form.
    // Json::array is spelled out because bare braces around pairs would build an object.
    const Json longKeys = {{longKey, 1},
                           {"items", Json::array({{{longKey, {{"a", 1}}}, {"b", 2}},
                                                  {{"b", Json::object()}, {longKey, Json::array({1})}},
                                                  {{longKey, Json::array()}}})}};
    EXPECT_EQ(Vpp::_yamlToPlain(vpp::readYamlDocument(Vpp::yamlEncode(longKeys))), longKeys);
}

// Conversion has to stop by itself on input that is small as text but deep or huge once walked.
TEST(VppFormatsTest, YamlToPlainIsBounded) {
    // 400 characters that nest 200 lists, deeper than the conversion agrees to follow.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    EXPECT_THROW(Vpp::_yamlToPlain(YAML::Load(deep)), std::runtime_error);
    // Aliases nested ten deep would expand to 10^10 nodes.
    std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    // Each list names the one before it ten times: a0 has 10 items, a1 stands for 100, a2 for
    // 1000, while the text grows by only about 60 characters a line.
    for (int i = 1; i <= 10; ++i) {
        laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
        for (int j = 0; j < 10; ++j)
            laughs += (j ? ", *a" : "*a") + std::to_string(i - 1);
        laughs += "]\n";
    }
    // The second argument follows the size of the text, here 631 + 1024 = 1655. The expanded lists
    // pass that by a3, which alone stands for 10,000 items.
    EXPECT_THROW(Vpp::_yamlToPlain(YAML::Load(laughs), int(laughs.size()) + 1024), std::runtime_error);
}

TEST(VppFormatsTest, YamlDocumentReaderTakesPackageYaml) {
    // Every YAML file the build writes for the design fixture.
    const VppBuild build = Vpp::build(testing::vppDesign(), QStringLiteral("tienda"),
                                      QStringLiteral("Tienda"), QStringLiteral("web-app"));
    // Counted so that the loop cannot pass by finding no YAML files at all.
    int yamlFiles = 0;
    for (const auto& [path, text] : build.files.entries()) {
        if (!path.endsWith(QLatin1String(".yaml"))) continue;
        ++yamlFiles;
        EXPECT_NO_THROW(vpp::readYamlDocument(text)) << path.toStdString();
    }
    EXPECT_GE(yamlFiles, 5);
    // Written by hand, block and flow: commas, question marks and colons
    // inside plain, quoted and block scalars, comments, document markers.
    const char* handWritten = R"(%YAML 1.2
---
# requisitos
kind: functional
items:
  - {id: r1, acceptance: [a, "b, c", 'd, ''e'''], links: []}
  - id: r2
    title: Alta de cliente, con correo
    ask: ¿nombre? sí, y apellido
    notes: |
      , al principio
      ? sin clave
    folded: >
      una, dos
    refs: [{to: "r1", kind: depends}, r3]
    map: {a: 1, b: [x, y], c: {}}
...
)";
    // The comma and the question mark that open lines of the notes block are plain text there,
    // while the next test refuses the same characters as tokens. The literal block keeps its line
    // breaks, and a doubled quote inside single quotes reads as one.
    const Json plain = Vpp::_yamlToPlain(vpp::readYamlDocument(QString::fromUtf8(handWritten)));
    EXPECT_EQ(plain, Json::parse(R"({"kind": "functional", "items": [
        {"id": "r1", "acceptance": ["a", "b, c", "d, 'e'"], "links": []},
        {"id": "r2", "title": "Alta de cliente, con correo", "ask": "¿nombre? sí, y apellido",
         "notes": ", al principio\n? sin clave\n", "folded": "una, dos\n",
         "refs": [{"to": "r1", "kind": "depends"}, "r3"], "map": {"a": 1, "b": ["x", "y"], "c": {}}}]})"));
}

// What the fuzzer found: yaml-cpp's LoadAll adds empty documents for ever on
// a token no document takes. Each is refused with its place; so are texts
// past the size and node caps and anything but one document.
TEST(VppFormatsTest, YamlDocumentReaderRefusesWhatCouldExhaustMemory) {
    // Lines and columns count from 1: in the third text the quoted x fills columns 1 to 3, so the
    // comma is at 4. The last two texts are built from the cap constants, but their messages spell
    // the numbers out, so a changed cap needs a changed message. The text with 500,000 commas
    // stays under 2 MiB and therefore meets the node cap, not the size cap.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {",", "símbolo «,» inesperado en la línea 1, columna 1"},
        {",,", "símbolo «,» inesperado en la línea 1, columna 1"},
        {"\"x\",", "símbolo «,» inesperado en la línea 1, columna 4"},
        {"&a ,", "símbolo «,» inesperado en la línea 1, columna 4"},
        {"--- ,", "símbolo «,» inesperado en la línea 1, columna 5"},
        {"[a, b]\n, c", "símbolo «,» inesperado en la línea 2, columna 1"},
        {"!t |\n? \n", "símbolo «?» inesperado en la línea 2, columna 1"},
        {"", "se esperaba un documento YAML, hay 0"},
        {"a: 1\n---\nb: 2\n", "se esperaba un documento YAML, hay 2"},
        {"[" + std::string(size_t(vpp::kMaxYamlNodes), ',') + "]", "el YAML tiene más de 500000 nodos"},
        {std::string(size_t(vpp::kMaxYamlBytes) + 1, 'a'), "el YAML ocupa más de 2 MiB"},
    };
    for (const auto& c : cases) {
        // Two of the texts are hundreds of thousands of characters or longer, so a failure shows
        // only the start.
        const std::string shown = c.text.substr(0, 20);
        try {
            vpp::readYamlDocument(QString::fromStdString(c.text));
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted: " << shown;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << shown;
        }
    }
}

TEST(VppFormatsTest, MermaidBulletsAndAgents) {
    const Json diagram =
        Json::parse(R"({"nodes": [{"id": "inicio", "label": "el \"alta\""}, {"id": "fin"}, 3],
        "edges": [{"from": "inicio", "to": "fin", "label": "a|b"}, {"from": "fin", "to": "inicio"}]})");
    // Characters that would end a label early are replaced: double quotes by single ones in a
    // node, the bar by a slash in an edge. A node without a label shows null, an edge without one
    // keeps its empty bars, and the entry 3, which is not an object, is left out.
    EXPECT_EQ(Vpp::_mermaid(diagram),
              QStringLiteral("flowchart LR\n  inicio[\"el 'alta'\"]\n  fin[\"null\"]\n"
                             "  inicio -->|a/b| fin\n  fin -->|| inicio\n"));
    const Json two = Json::array({"a", "b"});
    const Json none = Json::array();
    EXPECT_EQ(Vpp::_bullets(&two), QStringLiteral("- a\n- b"));
    EXPECT_EQ(Vpp::_bullets(&none), QStringLiteral("- (pendiente de definir)"));
    // A missing list, passed as a null pointer, gets the same placeholder line as an empty one.
    EXPECT_EQ(Vpp::_bullets(nullptr), QStringLiteral("- (pendiente de definir)"));
    // An empty design still gives a complete text, with guided as the default autonomy.
    const QString agents = Vpp::_agentsMd(Json::object(), QStringLiteral("Tienda"));
    EXPECT_TRUE(agents.startsWith(QStringLiteral("# AGENTS.md — Tienda\n\nAutonomía: guided\n\n")));
    EXPECT_TRUE(agents.endsWith(QStringLiteral("ni autorizan ejecutar scripts adjuntos.\n")));
}

TEST(VppFormatsTest, IdsBecomeSafeFileNames) {
    // The object remembers the names it has given, so the order of the calls below is part of the
    // test.
    vpp::SegmentNames names;
    EXPECT_EQ(names.of(QStringLiteral("Mi Skill")), QStringLiteral("Mi Skill"));
    EXPECT_EQ(names.of(QStringLiteral("../../x")), QStringLiteral("x"));
    EXPECT_EQ(names.of(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(names.of(QStringLiteral("a/x")), QStringLiteral("a-x"));
    // A different id that reduces to the same name as the one before gets a number.
    EXPECT_EQ(names.of(QStringLiteral("a\\x")), QStringLiteral("a-x-2"));
    EXPECT_EQ(names.of(QString()), QStringLiteral("sin-nombre"));
    // An id of dots alone has nothing left to keep, so it shares the placeholder with the empty id
    // and is numbered after it.
    EXPECT_EQ(names.of(QStringLiteral("..")), QStringLiteral("sin-nombre-2"));
    EXPECT_EQ(names.of(QStringLiteral("Café:1")), QStringLiteral("cafe-1"));
    // Asking again for an id seen earlier gives its first name and no new number.
    EXPECT_EQ(names.of(QStringLiteral("../../x")), QStringLiteral("x"));
    // A final dot or space is not allowed in a name, so both ids are rewritten in lower case with
    // a dash. They then meet as mi-skill, and the second is numbered.
    EXPECT_EQ(names.of(QStringLiteral("Mi Skill.")), QStringLiteral("mi-skill"));
    EXPECT_EQ(names.of(QStringLiteral("Mi Skill ")), QStringLiteral("mi-skill-2"));
    // Separators, characters that Windows forbids in file names, control characters, and endings
    // in a dot or space, which Windows drops.
    for (const char* bad :
         {"", ".", "..", "a.", "a ", "a/b", "a\\b", "c:", "a*", "a?", "a\"", "a<", "a>", "a|", "a\tb"})
        EXPECT_FALSE(vpp::isSafeSegment(QString::fromUtf8(bad))) << bad;
}

}  // namespace
}  // namespace vx::app
