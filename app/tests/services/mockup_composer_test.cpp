// The composer's nine screens: golden outlines of every pattern without a
// spec, with a full spec and with empty sections, each valid in the real core
// once repaired (and, as the rules compose them, without a single note); and
// the rules the outlines alone do not show.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "services/mockup_composer.h"
#include "services/mockup_repair.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

// These ids select the layout and also name the golden files, so a new id needs its own file under
// composer/ before GoldenOutlines can open it. The loops over this array give a new pattern the
// uniqueness and real-core checks without further edits.
const char* const kPatterns[] = {"dashboard", "login", "listado", "formulario", "detalle",
                                 "tienda",    "feed",  "hud",     "wizard"};

// The hex values go in without "#", and the document's palette token is expected to come out as
// "#0F172A". Both input() and colour() call this function, so the colours a screen is composed
// with are the same ones the outline can turn back into names.
MockupTokens tokens() {
    return MockupTokens::fromPalette(QStringLiteral("0F172A"), QStringLiteral("2DD4BF"),
                                     QStringLiteral("F5B84C"));
}

// The section title stays empty. Rows default to none because the table section is the one that
// fills them.
MockupSpecSection section(const char* kind, QStringList items, QList<QStringList> rows = {}) {
    return MockupSpecSection{QString::fromUtf8(kind), QString(), std::move(items), std::move(rows)};
}

// More of everything than any pattern takes, so every cap shows.
MockupSpec fullSpec() {
    // Some entries are deliberately irregular: a KPI without "|", one without a delta, a post with
    // author and time but no body, and five table headers over rows of four cells. The golden
    // outlines therefore pin how partial entries are laid out as well as where lists are cut.
    MockupSpec spec;
    spec.title = QStringLiteral("Centro de pedidos");
    QList<QStringList> rows;
    // Nine rows, from "Pedido 1" at "$ 100" to "Pedido 9" at "$ 900", exceed the seven that the
    // list card shows. TableCards relies on that surplus.
    for (int i = 1; i <= 9; ++i)
        rows.append({QStringLiteral("Pedido %1").arg(i), QStringLiteral("$ %1").arg(100 * i),
                     QStringLiteral("Listo"), QStringLiteral("Abrir")});
    spec.sections = {
        section("menu", {"Inicio", "Pedidos", "Clientes", "Envíos", "Pagos", "Reportes", "Ajustes"}),
        section("kpis", {"Pedidos hoy|42|+5", "Ticket medio|$ 310", "Sin separador", "Devoluciones|3|-1",
                         "Extra|1|+1"}),
        section("table", {"Pedido", "Monto", "Estado", "Acción", "Sobra"}, rows),
        section("form", {"Cliente", "Correo", "Teléfono", "Dirección", "Ciudad", "Código postal", "Notas"}),
        section("actions",
                {"Aprobar pedido", "Enviar factura", "Reembolsar", "Archivar", "Imprimir", "Compartir"}),
        section("hero", {"Rebajas de invierno", "Hasta 40% en abrigos", "Ver ofertas"}),
        section("posts",
                {"Ana Ruiz|hace 3 min|Llegó el pedido 42.", "Luis Paz|ayer", "Marta Gil|hoy|Tercera"}),
    };
    return spec;
}

// Every section the patterns read, each present with nothing in it.
MockupSpec emptySpec() {
    // A section that is present but empty is a different case from no spec at all. With an empty
    // form, for example, the login card gets no inputs, while without a spec it gets its built-in
    // ones.
    MockupSpec spec;
    for (const char* kind : {"menu", "kpis", "table", "form", "actions", "hero", "posts"})
        spec.sections.append(section(kind, {}));
    return spec;
}

// Entities and description are left at their defaults, so tests that need them set the fields on
// the returned value. Without a spec argument the composer falls back to its built-in content.
ComposeInput input(const QString& pattern, std::optional<MockupSpec> spec = std::nullopt) {
    ComposeInput in;
    in.name = QStringLiteral("Tienda Sol");
    in.pattern = pattern;
    in.tokens = tokens();
    in.style = QStringLiteral("moderno");
    in.spec = std::move(spec);
    return in;
}

// A new composer is built per call, so ids start again at 0 and two outlines can be compared
// directly. Reusing one composer is tested separately in ComposingTwiceGivesTheSameDocument.
MockupDoc compose(const ComposeInput& in) {
    return MockupComposer(in, in.tokens).compose();
}

// Colours by their token names, so the outline reads like the screen tables.
QString colour(const std::optional<QString>& value) {
    // An unset colour reads "none", which keeps it distinct from a token or a literal value in the
    // golden files.
    if (!value) return QStringLiteral("none");
    const MockupTokens t = tokens();
    // The first match wins, so if two tokens ever held the same colour the earlier name would be
    // printed for both. The pointers refer to the local t and must not outlive this function.
    const std::pair<const QString*, const char*> names[] = {
        {&t.background, "background"}, {&t.surface, "surface"},   {&t.surfaceAlt, "surfaceAlt"},
        {&t.border, "border"},         {&t.text, "text"},         {&t.muted, "muted"},
        {&t.accent, "accent"},         {&t.onAccent, "onAccent"}, {&t.highlight, "highlight"},
    };
    for (const auto& [token, name] : names) {
        if (*token == *value) return QString::fromLatin1(name);
    }
    // A colour that matches no token is printed as it is, so a value outside the palette stands
    // out in the outline.
    return *value;
}

QString number(double value) {
    // Twelve significant digits without trailing zeros: 232.0 prints as "232" and 0.5 as "0.5".
    // Rounding noise in the last digits of a double stays out of the golden files.
    return QString::number(value, 'g', 12);
}

// One line per node: id, kind, name, box, look and text; children indented.
void outline(const VisualNode& n, int depth, QStringList& lines) {
    // Two spaces of indent per level, then the fixed part: the KPI card checked in
    // DashboardLandmarks reads v-panel-7 panel "KPI Registros activos" 232,140 166x88. What
    // follows depends on the node, and any change to this format means rewriting the golden files.
    const MockupLayout& l = n.layout;
    QString line = QString(qsizetype(depth) * 2, QLatin1Char(' ')) + n.id + QLatin1Char(' ') +
                   wireValue(n.kind) + QStringLiteral(" \"") + n.name + QStringLiteral("\" ") + number(l.x) +
                   QLatin1Char(',') + number(l.y) + QLatin1Char(' ') + number(l.w) + QStringLiteral("x") +
                   number(l.h);
    if (n.style.fill) line += QStringLiteral(" fill=") + colour(n.style.fill);
    // Either half is enough to print the border, so a width without a colour shows as "none/1"
    // instead of disappearing.
    if (n.style.border || n.style.borderWidth != 0)
        line += QStringLiteral(" border=") + colour(n.style.border) + QLatin1Char('/') +
                number(n.style.borderWidth);
    if (n.style.radius != 0) line += QStringLiteral(" r=") + number(n.style.radius);
    if (n.text) {
        const MockupText& t = *n.text;
        line += QStringLiteral(" text=\"") + t.value + QStringLiteral("\" ") + number(t.size) +
                QLatin1Char('/') + QString::number(t.weight) + QLatin1Char(' ') + colour(t.color);
        // Left alignment and a line limit of 0 are the defaults and are left out, which keeps
        // ordinary text lines short and makes the exceptions visible.
        if (t.align != QLatin1String("left")) line += QLatin1Char(' ') + t.align;
        if (t.maxLines != 0) line += QStringLiteral(" lines=") + QString::number(t.maxLines);
    }
    lines.append(line);
    // Children follow their parent in stored order, so swapping two siblings changes the outline
    // even when their boxes stay the same.
    for (const VisualNode& child : n.children)
        outline(child, depth + 1, lines);
}

// The heading covers what the node tree does not hold: document name, size, palette and style. All
// five values go through a single arg() call, so a "%1" inside a name would not be substituted
// again. A missing token reads as an empty string.
QString outline(const MockupDoc& doc) {
    QStringList lines;
    lines.append(QStringLiteral("doc \"%1\" %2x%3 palette=%4 style=%5")
                     .arg(doc.name.value_or(QStringLiteral("(none)")), number(doc.width), number(doc.height),
                          colour(toQString(doc.tokens.value("palette", std::string()))),
                          toQString(doc.tokens.value("style", std::string()))));
    outline(doc.root, 0, lines);
    // The final line feed lets variants() put the next "==" heading on a line of its own.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Visits the node itself first and then its descendants, so a count of the nodes below the root
// has to discount one.
void forEachNode(const VisualNode& n, const std::function<void(const VisualNode&)>& visit) {
    visit(n);
    for (const VisualNode& child : n.children)
        forEachNode(child, visit);
}

// Walks the whole tree without stopping, so with a repeated id the last match would win;
// EveryNodeIsPlainAndUnique keeps ids unique. The result points into the tree, and the document
// must outlive it. Null means no such id.
const VisualNode* findNode(const VisualNode& root, const QString& id) {
    const VisualNode* found = nullptr;
    forEachNode(root, [&](const VisualNode& n) {
        if (n.id == id) found = &n;
    });
    return found;
}

// Looks at direct children alone and returns the first match. Names do repeat among siblings, as
// with one "Estado" per table row, so tests that need all of them count in a loop instead.
const VisualNode* childNamed(const VisualNode& parent, const QString& name) {
    for (const VisualNode& child : parent.children) {
        if (child.name == name) return &child;
    }
    return nullptr;
}

// VX_APP_FIXTURES_DIR must be defined by the build as a string literal, because it is joined to
// the rest of the path at compile time.
QString goldenPath(const char* pattern) {
    return QStringLiteral(VX_APP_FIXTURES_DIR "/composer/%1.txt").arg(QString::fromLatin1(pattern));
}

// The three variants of a pattern, as stored in its golden file.
QString variants(const char* pattern) {
    // The order of the variants and their headings are part of the file format.
    const QString id = QString::fromLatin1(pattern);
    return QStringLiteral("== no spec\n") + outline(compose(input(id))) + QStringLiteral("== full spec\n") +
           outline(compose(input(id, fullSpec()))) + QStringLiteral("== empty sections\n") +
           outline(compose(input(id, emptySpec())));
}

TEST(MockupComposer, GoldenOutlines) {
    // VX_UPDATE_GOLDEN=1 rewrites the files; review the difference before committing it.
    const bool update = qEnvironmentVariableIsSet("VX_UPDATE_GOLDEN");
    for (const char* pattern : kPatterns) {
        const QString actual = variants(pattern);
        QFile file(goldenPath(pattern));
        if (update) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(actual.toUtf8());
            // Nothing is compared in update mode, so such a run passes once the files can be
            // opened for writing.
            continue;
        }
        // A file that cannot be opened ends the whole test here, while a mismatch below is
        // recorded and the remaining patterns still run.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pattern;
        // Both sides become std::string so that a failure prints readable text with a line-by-line
        // difference.
        EXPECT_EQ(actual.toStdString(), QString::fromUtf8(file.readAll()).toStdString()) << pattern;
    }
}

// The composer places nodes by explicit boxes, so layout modes, anchors, gaps and the like must
// stay at their defaults. The outline does not print these members, which means a change to them
// would not show up in the golden files.
TEST(MockupComposer, EveryNodeIsPlainAndUnique) {
    for (const char* pattern : kPatterns) {
        for (const std::optional<MockupSpec>& spec :
             {std::optional<MockupSpec>(), std::optional(fullSpec()), std::optional(emptySpec())}) {
            const MockupDoc doc = compose(input(QString::fromLatin1(pattern), spec));
            EXPECT_EQ(doc.root.id, QStringLiteral("v-screen"));
            // The screen node repeats the document's name, and an absent name corresponds to an
            // empty one on the node.
            EXPECT_EQ(doc.root.name, doc.name.value_or(QString()));
            EXPECT_FALSE(doc.screenNodeId);
            QSet<QString> ids;
            forEachNode(doc.root, [&](const VisualNode& n) {
                EXPECT_FALSE(ids.contains(n.id)) << pattern << " " << n.id.toStdString();
                ids.insert(n.id);
                // The root is exempt because its id is the fixed "v-screen", without a number.
                if (&n != &doc.root) {
                    EXPECT_TRUE(n.id.startsWith(QStringLiteral("v-") + wireValue(n.kind) + QLatin1Char('-')))
                        << n.id.toStdString();
                }
                const MockupLayout defaults;
                EXPECT_EQ(n.layout.mode, defaults.mode);
                // Anchors are compared through their JSON form, which covers all the members it
                // writes.
                EXPECT_EQ(n.layout.toJson()["anchors"], defaults.anchors.toJson());
                EXPECT_EQ(n.layout.align, defaults.align);
                EXPECT_EQ(n.layout.justify, defaults.justify);
                // One sum stands for three members, with the column count converted to double so
                // that they can be added.
                EXPECT_EQ(n.layout.gap + n.layout.padding + double(n.layout.columns), 0);
                EXPECT_FALSE(n.layout.wrap);
                EXPECT_EQ(n.style.opacity, 1);
                EXPECT_TRUE(n.props.empty());
                EXPECT_FALSE(n.functional);
                EXPECT_EQ(n.detail, QStringLiteral("precise"));
                EXPECT_TRUE(n.visible);
            });
            // Ids count up from 0 in build order, with no gaps.
            EXPECT_TRUE(ids.contains(QStringLiteral("v-screen")));
            // Starting at -1 makes the sum below hold for a screen without children too: -1 + 2 is
            // 1, the root's id alone.
            int highest = -1;
            for (const QString& id : ids) {
                if (id != QLatin1String("v-screen")) highest = std::max(highest, id.section('-', -1).toInt());
            }
            // Ids 0 to highest make highest + 1 nodes, and the root adds one more. The dashboard
            // has 60 nodes under its root, so highest is 59 and the set holds 61 ids. Since ids
            // are unique, equality here rules out gaps.
            EXPECT_EQ(highest + 2, ids.size()) << pattern;
        }
    }
}

// Gives a test its own database in a temporary folder and the real core library loaded from the
// test build's path. The folder is declared before the core, so on destruction the core goes
// first, while its directory still exists.
class ComposerRealCore : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, but GoogleTest still calls TearDown.
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(testing::realCorePath());
        core->open(folder.filePath(QStringLiteral("vermilux.db")));
    }
    void TearDown() override {
        // The core is still null when SetUp stopped before loading it. Otherwise it is closed
        // before the temporary folder and the database in it are removed.
        if (core) core->close();
    }
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
};

// An empty list gives an empty string, so comparing with "" both requires that there are no issues
// and prints their text when there are some.
QString joinedMessages(const QList<MockupIssue>& issues) {
    QStringList messages;
    for (const MockupIssue& issue : issues)
        messages.append(issue.message);
    return messages.join(QStringLiteral("; "));
}

// Each document takes the same route: compose, clamp the tree, then validate in the core. The
// first part demands no errors and no warnings; the second, with specs, filters the warnings down
// to those about placement.
TEST_F(ComposerRealCore, RepairedScreensValidate) {
    // What the rules compose (no spec) must come out without a single note,
    // with the built-in entities, one entity and more than any pattern shows.
    const QStringList entityLists[] = {
        {},
        {QStringLiteral("pacientes")},
        {QStringLiteral("pacientes"), QStringLiteral("citas"), QStringLiteral("facturas"),
         QStringLiteral("médicos"), QStringLiteral("salas"), QStringLiteral("turnos")},
    };
    for (const char* pattern : kPatterns) {
        for (const QStringList& entities : entityLists) {
            for (const bool named : {true, false}) {
                ComposeInput in = input(QString::fromLatin1(pattern));
                in.entities = entities;
                // Clearing the name checks that titles built around it still give the validator
                // nothing to note.
                if (!named) in.name.clear();
                MockupDoc doc = compose(in);
                // The clamp changes the tree in place and has to run before validation, because it
                // is the repaired tree that the core must accept.
                clampMockupTree(doc.root);
                const MockupValidationReport report = core->validateMockup(doc);
                // The label tells the 54 combinations apart in a failure: nine patterns, three
                // entity lists, with and without a name.
                const std::string what = std::string(pattern) + " with " + std::to_string(entities.size()) +
                                         " entities" + (named ? "" : ", no name");
                EXPECT_TRUE(report.valid) << what;
                EXPECT_EQ(joinedMessages(report.errors).toStdString(), "") << what;
                EXPECT_EQ(joinedMessages(report.warnings).toStdString(), "") << what;
            }
        }
    }

    // A spec changes how many nodes a pattern lays out, never where they may
    // go: no node leaves its place or covers a sibling. (A spec's empty texts
    // are its own and may still be noted.)
    const QString placement[] = {
        QStringLiteral(" se solapan en "), QStringLiteral(" sobresale de su contenedor "),
        QStringLiteral(" sobresale del área de la pantalla"), QStringLiteral(" está en posición negativa")};
    for (const char* pattern : kPatterns) {
        for (const MockupSpec& spec : {fullSpec(), emptySpec()}) {
            MockupDoc doc = compose(input(QString::fromLatin1(pattern), spec));
            clampMockupTree(doc.root);
            const MockupValidationReport report = core->validateMockup(doc);
            EXPECT_TRUE(report.valid) << pattern << ": " << joinedMessages(report.errors).toStdString();
            QList<MockupIssue> misplaced;
            // Warnings are recognised by fragments of the core's Spanish messages, so the list
            // above must be kept in step with the core's wording.
            for (const MockupIssue& issue : report.warnings) {
                for (const QString& note : placement) {
                    if (issue.message.contains(note)) misplaced.append(issue);
                }
            }
            EXPECT_EQ(joinedMessages(misplaced).toStdString(), "") << pattern;
        }
    }
}

TEST(MockupComposer, DashboardLandmarks) {
    const MockupDoc doc = compose(input(QStringLiteral("dashboard")));
    // The walk includes the root, so counting from -1 leaves the nodes below it.
    int below = -1;
    forEachNode(doc.root, [&](const VisualNode&) { ++below; });
    EXPECT_EQ(below, 60);  // every node under the screen root

    // The number is the node's place in build order. Adding or removing a node built earlier
    // shifts it, and the ids in this test then have to be updated along with the golden files.
    const VisualNode* kpi = findNode(doc.root, QStringLiteral("v-panel-7"));
    ASSERT_TRUE(kpi);
    EXPECT_EQ(kpi->name, QStringLiteral("KPI Registros activos"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{kpi->layout.x, kpi->layout.y, kpi->layout.w, kpi->layout.h}),
              (std::array{232.0, 140.0, 166.0, 88.0}));
    const VisualNode* header = findNode(doc.root, QStringLiteral("v-frame-26"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->name, QStringLiteral("Encabezado"));
    // With 60 nodes numbered from 0, 59 is the last id given out, yet this card has children. A
    // card therefore gets its number after its contents.
    const VisualNode* table = findNode(doc.root, QStringLiteral("v-panel-59"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->name, QStringLiteral("Tabla de registros"));
    int rows = 0;
    // One "Estado" cell per row makes the name a row counter; the comparison adds 1 or 0.
    for (const VisualNode& child : table->children)
        rows += child.name == QLatin1String("Estado");
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(doc.name, QStringLiteral("Panel de Tienda Sol"));
    // The exact dump also proves that palette and style are the only tokens written.
    EXPECT_EQ(doc.tokens.dump(), R"({"palette":"#0F172A","style":"moderno"})");
}

TEST(MockupComposer, PatternIdsAreExact) {
    const QString dashboard = outline(compose(input(QStringLiteral("dashboard"))));
    // A difference in case, a leading space, an unknown word or an empty id all lead to the
    // dashboard. Ids are neither trimmed nor folded.
    for (const char* other : {"Dashboard", "Login", "", "panel", " login"})
        EXPECT_EQ(outline(compose(input(QString::fromUtf8(other)))), dashboard) << other;
    // Without this check, the comparisons above would also pass if the composer ignored the
    // pattern altogether.
    EXPECT_NE(outline(compose(input(QStringLiteral("login")))), dashboard);
    // The HUD takes nothing from a spec.
    EXPECT_EQ(outline(compose(input(QStringLiteral("hud"), fullSpec()))),
              outline(compose(input(QStringLiteral("hud")))));
}

TEST(MockupComposer, ComposingTwiceGivesTheSameDocument) {
    const ComposeInput in = input(QStringLiteral("tienda"), fullSpec());
    // Both calls go to the same object on purpose: state such as the id counter has to start
    // afresh on each compose(), or the second document would carry higher ids.
    MockupComposer composer(in, in.tokens);
    const Json first = composer.compose().toJson();
    EXPECT_EQ(composer.compose().toJson(), first);
    // The first product's photo is the first node built.
    EXPECT_EQ(first["root"]["children"][2]["children"][0]["id"], "v-image-0");
}

TEST(MockupComposer, LoginCardCentredForItsFields) {
    // The card is 280 high plus 74 per field, and y centres it on a screen 600 high. One field
    // gives 354 and (600 - 354) / 2 = 123; three give 502 and 49. The fourth field is dropped, so
    // its height is not counted either.
    const struct {
        QStringList fields;
        double y, h;
        int inputs;
    } cases[] = {
        {{}, 160, 280, 0},
        {{"Usuario"}, 123, 354, 1},
        {{"Correo", "Clave", "Código", "Sobra"}, 49, 502, 3},
    };
    const MockupDoc builtIn = compose(input(QStringLiteral("login")));
    // The built-in form has two fields: 280 + 2 * 74 = 428, and (600 - 428) / 2 = 86.
    // Horizontally, (960 - 360) / 2 = 300.
    const MockupLayout& card = builtIn.root.children.at(0).layout;
    EXPECT_EQ((std::array{card.x, card.y, card.w, card.h}), (std::array{300.0, 86.0, 360.0, 428.0}));
    for (const auto& c : cases) {
        MockupSpec spec;
        // The section is present even when its list is empty, which is why the first case expects
        // no inputs instead of the built-in two.
        spec.sections = {MockupSpecSection{QStringLiteral("form"), {}, c.fields, {}}};
        const MockupDoc doc = compose(input(QStringLiteral("login"), spec));
        const VisualNode& login = doc.root.children.at(0);
        EXPECT_EQ(login.layout.y, c.y);
        EXPECT_EQ(login.layout.h, c.h);
        int inputs = 0;
        for (const VisualNode& child : login.children)
            inputs += child.kind == VisualKind::input;
        EXPECT_EQ(inputs, c.inputs);
    }
}

TEST(MockupComposer, TableCards) {
    // Two spec columns keep the built-in ones; three show three titles while
    // the fourth value still shows as the action.
    for (const auto& [items, titles] :
         {std::pair{QStringList{"A", "B"}, QStringList{"Col Nombre", "Col Fecha", "Col Estado"}},
          std::pair{QStringList{"A", "B", "C"}, QStringList{"Col A", "Col B", "Col C"}}}) {
        MockupSpec spec;
        // The row has four cells in both cases: three under the titles, with "Ir" as the action.
        spec.sections = {MockupSpecSection{QStringLiteral("table"), {}, items, {{"x", "y", "z", "Ir"}}}};
        const MockupDoc doc = compose(input(QStringLiteral("listado"), spec));
        const VisualNode* table = childNamed(doc.root, QStringLiteral("Tabla principal"));
        ASSERT_TRUE(table);
        QStringList headers;
        for (const VisualNode& child : table->children) {
            if (child.name.startsWith(QLatin1String("Col "))) headers.append(child.name);
        }
        EXPECT_EQ(headers, titles);
        const VisualNode* action = childNamed(*table, QStringLiteral("Acción"));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text->value, QStringLiteral("Ir"));
        // Dividers go between rows, so a card with n rows has n - 1 of them, not counting the one
        // under the header.
        EXPECT_EQ(childNamed(*table, QStringLiteral("Sep 0")), nullptr);  // one row: no divider after it
    }
    // Nine spec rows in the 368-high list card of seven rows: seven shown, six dividers.
    const MockupDoc list = compose(input(QStringLiteral("listado"), fullSpec()));
    const VisualNode* table = childNamed(list.root, QStringLiteral("Tabla principal"));
    ASSERT_TRUE(table);
    int statuses = 0, dividers = 0;
    for (const VisualNode& child : table->children) {
        statuses += child.name == QLatin1String("Estado");
        // The header's divider has the same kind as the row dividers and is told apart by its
        // name.
        dividers += child.kind == VisualKind::divider && child.name != QLatin1String("Sep cabecera");
    }
    EXPECT_EQ(statuses, 7);
    EXPECT_EQ(dividers, 6);
}

TEST(MockupComposer, SpecListsAndTheirDefaults) {
    // A KPI without "|" is all label with "—" as its value and no delta.
    MockupSpec kpis;
    kpis.sections = {MockupSpecSection{QStringLiteral("kpis"), {}, {"Solo etiqueta"}, {}}};
    const MockupDoc dashboard = compose(input(QStringLiteral("dashboard"), kpis));
    // The card's name is built from the label, so finding it already shows that the whole entry
    // was taken as the label.
    const VisualNode* kpi = childNamed(dashboard.root, QStringLiteral("KPI Solo etiqueta"));
    ASSERT_TRUE(kpi);
    // Two children are the label and the value; a delta would add a third. The assertion also
    // guards the index below.
    ASSERT_EQ(kpi->children.size(), 2u);
    EXPECT_EQ(kpi->children[1].text->value, QStringLiteral("—"));

    // One entity: the second feed post falls back to "registros"; the detail
    // without a description says so.
    ComposeInput feed = input(QStringLiteral("feed"));
    feed.entities = {QStringLiteral("clientes")};
    const MockupDoc feedDoc = compose(feed);
    EXPECT_TRUE(
        outline(feedDoc).contains(QStringLiteral("Recordatorio: la revisión de registros es el jueves.")));
    EXPECT_TRUE(outline(feedDoc).contains(QStringLiteral("Cerramos la semana con 8 clientes nuevos.")));
    ComposeInput detail = input(QStringLiteral("detalle"));
    detail.description = QStringLiteral("Ficha del cliente principal.");
    EXPECT_TRUE(outline(compose(detail)).contains(QStringLiteral("text=\"Ficha del cliente principal.\"")));

    // The shop's open cases: no hero text and a product row without values.
    MockupSpec shop;
    // The hero section exists but has no items, and the first product row has no cells at all.
    // Both must be read without indexing past the end.
    shop.sections = {MockupSpecSection{QStringLiteral("hero"), {}, {}, {}},
                     MockupSpecSection{QStringLiteral("table"), {}, {}, {{}, {"Solo nombre"}}}};
    const MockupDoc shopDoc = compose(input(QStringLiteral("tienda"), shop));
    // With no hero text to use, the title is made from the input's name.
    EXPECT_EQ(shopDoc.name, QStringLiteral("Temporada Tienda Sol"));
    const VisualNode* empty = childNamed(shopDoc.root, QStringLiteral("Producto "));
    // The trailing space is what remains of "Producto " plus an empty name. Child 1 holds the
    // product's name and child 2 its price, which becomes "$ 000" when the row has no second cell.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->children[1].text->value, QString());
    EXPECT_EQ(empty->children[2].text->value, QStringLiteral("$ 000"));
    const VisualNode* named = childNamed(shopDoc.root, QStringLiteral("Producto Solo nombre"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->children[2].text->value, QStringLiteral("$ 000"));

    // Entities with capitals in the header and the table rows.
    ComposeInput custom = input(QStringLiteral("dashboard"));
    // Six entities exceed both caps, and three test the capital letter: "ñ" is outside ASCII, the
    // empty name has no first letter, and "𐐨" takes two UTF-16 units, so the whole code point must
    // be raised to get "𐐀".
    custom.entities = {QStringLiteral("pedidos"), QStringLiteral("ñandúes"), QString(),
                       QStringLiteral("𐐨a"),      QStringLiteral("b"),       QStringLiteral("c")};
    const QString text = outline(compose(custom));
    // Capitals appear where an entity starts a label, as in "Nav Pedidos" or "Pedidos #101".
    // Inside a phrase such as "Nuevo pedidos" the name stays as given.
    for (const char* expected :
         {"\"Nav Pedidos\"", "\"Nav Ñandúes\"", "\"Nav \"", "\"Nav 𐐀a\"", "\"Menu B\"",
          "text=\"Pedidos #101\"", "\"Nuevo pedidos\"", "Resumen de pedidos y ñandúes"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The header takes four entities and the menu five. "b", the fifth, therefore appears in the
    // menu alone, and "c", the sixth, in neither.
    EXPECT_FALSE(text.contains(QStringLiteral("\"Nav B\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("\"Menu C\"")));
}

}  // namespace
}  // namespace vx::app
