// The new-project wizard's state alone, against the real core on a temporary
// database: navigation and its locks, the input-change step, the rule-made
// design as the core validates it, the plan parts, the folder and the finish
// with its undo.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <exception>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/mockup_composer.h"
#include "services/mockup_repair.h"
#include "services/mockup_tokens.h"
#include "services/wizard_draft.h"
#include "state/app_state.h"
#include "state/new_project_wizard_state.h"
#include "support/test_support.h"
#include "wizard_state_fixture.h"

namespace vx::app {
namespace {

// Walks the wizard's state through its phases, 0 to 6, by setting its fields and calling its
// navigation methods, then checks what it holds, what the core stores and what lies on disk. The
// step forward from Team (4) composes a blueprint and a mockup by rule, and the next one reaches
// Delivery (6) with the plan parts, which _savePlan writes out and _finish turns into a project. A
// changed input such as a new entity drops the design and locks Delivery, so tests set their
// inputs first and then go forward in order. The finish tests break the run at named steps through
// finishStepHook and look for anything left behind. The host answers the wizard's questions and
// counts them.
TEST_F(WizardStateTest, OpeningPresetsAreNoChange) {
    DomainExpert expert;
    expert.id = U("vet");
    expert.name = U("Dra. Vet");
    expert.starterIntent = U("Gestionar citas");
    expert.platforms = {U("web")};
    expert.languages = {U("TypeScript"), U("Python")};
    expert.databases = {U("PostgreSQL"), U("SQLite")};
    expert.templates = {U("api")};
    expert.starterQuestions = {U("¿Quién paga?")};
    // The idea passed as text loses to the expert's own starter intent.
    NewProjectWizardState& w = make(expert, U("  ignored  "));
    EXPECT_EQ(w._intentCtrl.text(), U("Gestionar citas"));
    EXPECT_EQ(w._platform, U("web"));
    EXPECT_EQ(w._languages, (QStringList{U("TypeScript"), U("Python")}));
    EXPECT_TRUE(w._database.isEmpty());  // two databases: none preset
    EXPECT_EQ(w._templateIds, QStringList{U("api")});
    // Presets form the starting point that entered data is compared with, so filled fields alone
    // do not count as the user's work.
    EXPECT_FALSE(w.hasEnteredData());
    // The expert's questions stay open in every phase.
    for (int phase = 0; phase < 7; ++phase)
        EXPECT_EQ(w._phaseMissing(phase).last(), U("¿Quién paga?"));

    // Destroys the wizard that w refers to, so w must not be used from here on; the next make()
    // gives a new reference.
    wizard.reset();
    // The idea is trimmed and, like an expert's presets, counts as a starting point; the name
    // typed below is the first real entry.
    NewProjectWizardState& plain = make(std::nullopt, U("  una idea  "));
    EXPECT_EQ(plain._intentCtrl.text(), U("una idea"));
    EXPECT_FALSE(plain.hasEnteredData());
    plain._nameCtrl.setText(U("x"));
    EXPECT_TRUE(plain.hasEnteredData());
}

TEST_F(WizardStateTest, NavigationAndLocks) {
    NewProjectWizardState& w = make();
    // A name of spaces stays on Intent with the error line.
    w._nameCtrl.setText(U("   "));
    w._goNext();
    EXPECT_EQ(w._phase, 0);
    ASSERT_TRUE(w._error);
    EXPECT_EQ(w._error->en, U("Give the project a name"));
    EXPECT_EQ(w._error->es, U("Ponga un nombre al proyecto"));
    w._goBack();  // nothing before Intent
    EXPECT_EQ(w._phase, 0);
    // Going back clears the error line even though there is no earlier phase to go to.
    EXPECT_FALSE(w._error);

    w._nameCtrl.setText(U("Demo"));
    // Only the name is filled in here, and four steps still lead from phase 0 to 4: undecided
    // platform, style and resources do not block Next.
    for (int i = 0; i < 4; ++i)
        w._goNext();
    EXPECT_EQ(w._phase, 4);
    EXPECT_EQ(w._furthest, 4);
    // A jump reaches no further than _furthest, which is 4 until Next has opened Design.
    w._goTo(5);  // locked
    EXPECT_EQ(w._phase, 4);
    w._goNext();  // Next from Team composes
    EXPECT_EQ(w._phase, 5);
    ASSERT_TRUE(w._blueprint);
    ASSERT_TRUE(w._mockup);
    EXPECT_EQ(w._designOrigin, U("determinista"));
    w._goBack();
    EXPECT_TRUE(w._blueprint);  // Back drops nothing

    // An entity added drops the design; a jump back to Design composes nothing.
    w.addEntity(U("facturas"));
    EXPECT_FALSE(w._blueprint);
    EXPECT_TRUE(w._designStale);
    w._goTo(5);
    EXPECT_EQ(w._phase, 5);
    EXPECT_FALSE(w._blueprint);
    // Design is open but holds no blueprint, so Next refuses and stays on phase 5 with an error.
    w._goNext();
    EXPECT_EQ(w._phase, 5);
    EXPECT_EQ(w._error->en, U("Compose or generate the design (blueprint + mockup) before continuing."));
    // The design comes back by the step forward from Team, which composes; the jump to phase 5 did
    // not.
    w._goTo(4);
    w._goNext();
    EXPECT_TRUE(w._blueprint);
    EXPECT_FALSE(w._designStale);

    // After Delivery: an edited part, then an entity added on Design.
    w._goNext();
    ASSERT_EQ(w._phase, 6);
    EXPECT_EQ(w._furthest, 6);
    ASSERT_TRUE(w._mega);
    w.selectPart(U("identidad"));
    // Edits go to the selected part, so the selection has to come first.
    w.editSelectedPart(U("mi texto"));
    EXPECT_TRUE(w.hasEnteredData());
    w._goTo(5);
    w.addEntity(U("clientes"));
    EXPECT_FALSE(w._blueprint);
    EXPECT_EQ(w._furthest, 5);  // Delivery locks again
    // The edited part is listed for review rather than rewritten, because the inputs behind its
    // text have moved.
    EXPECT_EQ(w._parts.needsReview, QStringList{U("identidad")});
    w._goTo(6);
    EXPECT_EQ(w._phase, 5);
    w._goNext();
    EXPECT_EQ(w._phase, 5);
    EXPECT_EQ(w._error->es, U("Componga o genere el diseño (blueprint + mockup) antes de continuar."));
    // Dropping the design leaves the plan parts in place, and with them the text the user wrote.
    EXPECT_EQ(w._mega->part(U("identidad"))->body, U("mi texto"));

    // A folder change alone keeps the design and Delivery.
    w._goTo(4);
    // The first step composes the design again and the second reaches Delivery; the hand-written
    // text has to come through both, as the last check of this block shows.
    w._goNext();
    w._goNext();
    ASSERT_EQ(w._phase, 6);
    // The counter marks which inputs an AI answer belongs to: once it has risen, an answer asked
    // for earlier is out of date.
    const int epoch = w._responsesEpoch;
    w._folderCtrl.setText(home() + U("/elsewhere"));
    EXPECT_TRUE(w._blueprint);
    EXPECT_EQ(w._furthest, 6);
    EXPECT_GT(w._responsesEpoch, epoch);  // AI answers still drop
    EXPECT_EQ(w._mega->part(U("identidad"))->body, U("mi texto"));

    // A listener call that changes nothing drops nothing.
    const int still = w._responsesEpoch;
    w._inputsChanged();
    EXPECT_EQ(w._responsesEpoch, still);
}

TEST_F(WizardStateTest, MissingItemsPerPhase) {
    // The list tells the user what is undecided and is separate from the locks: NavigationAndLocks
    // passes phases 1 to 3 with these items still missing.
    NewProjectWizardState& w = make();
    EXPECT_EQ(w._phaseMissing(0), QStringList{U("Intent is missing.")});
    EXPECT_EQ(w._phaseMissing(1), (QStringList{U("Choose a platform."), U("No languages selected.")}));
    EXPECT_EQ(w._phaseMissing(2), QStringList{U("Visual style is undecided.")});
    EXPECT_EQ(w._phaseMissing(3), QStringList{U("No resources selected; confirm whether they are needed.")});
    EXPECT_EQ(w._phaseMissing(4), QStringList{U("No specialties selected.")});
    EXPECT_EQ(w._phaseMissing(5), QStringList{U("Compose the current design.")});
    w.choosePlatform(U("web"));
    w.toggleLanguage(U("Go"));
    w.chooseStyle(U("flat"));
    w.toggleTemplate(U("api"));
    EXPECT_TRUE(w._phaseMissing(1).isEmpty());
    EXPECT_TRUE(w._phaseMissing(2).isEmpty());
    // A template alone settles the resources phase; no asset has been chosen.
    EXPECT_TRUE(w._phaseMissing(3).isEmpty());
}

TEST_F(WizardStateTest, RolesSeedOnce) {
    NewProjectWizardState& w = make();
    w._nameCtrl.setText(U("Demo"));
    w._skillIds = {U("s1"), U("s2"), U("s3")};
    w._skillNameById = {{U("s1"), U("Uno")}, {U("s2"), U("Dos")}, {U("s3"), U("Tres")}};
    // Skills are grouped by specialty: s1 and s2 share one and make a single role with both names,
    // while s3 has an empty specialty and makes none.
    w._skillSpecialtyById = {{U("s1"), U("Backend")}, {U("s2"), U("Backend")}, {U("s3"), U("")}};
    const QList<TeamRole> roles = w._teamRoles();
    ASSERT_EQ(roles.size(), 1);
    EXPECT_EQ(roles[0].role, U("Especialista en backend"));
    EXPECT_EQ(roles[0].skills, (QStringList{U("Uno"), U("Dos")}));
    for (int i = 0; i < 4; ++i)
        w._goNext();
    // Reaching Team fills the roles from the chosen skills.
    EXPECT_EQ(w._roles, QStringList{U("Especialista en backend")});
    w.toggleRole(U("Especialista en backend"));
    // Leaves Team and enters it again with the role switched off. A second seeding would bring
    // back what the user removed.
    w._goBack();
    w._goNext();
    EXPECT_TRUE(w._roles.isEmpty());
}

TEST_F(WizardStateTest, EntitiesFromTheBox) {
    NewProjectWizardState& w = make();
    w._entityCtrl.setText(U("  Clientes "));
    w.submitEntity();
    // The name is trimmed and put in lower case before it is stored, which is why "CLIENTES" below
    // counts as a duplicate.
    EXPECT_EQ(w._entities, QStringList{U("clientes")});
    EXPECT_TRUE(w._entityCtrl.text().isEmpty());
    w._entityCtrl.setText(U("CLIENTES"));
    w.submitEntity();
    EXPECT_EQ(w._entities, QStringList{U("clientes")});
    // A duplicate adds nothing but still empties the box, whereas a box with only spaces is left
    // as it is.
    EXPECT_TRUE(w._entityCtrl.text().isEmpty());
    w._entityCtrl.setText(U("   "));
    w.submitEntity();
    EXPECT_EQ(w._entityCtrl.text(), U("   "));
}

TEST_F(WizardStateTest, EffectivePaletteAndPattern) {
    NewProjectWizardState& w = make();
    EXPECT_EQ(w._currentPalette().name, U("medianoche"));
    w._customHexCtrl.setText(U("#0a0b0c"));
    // A complete custom colour replaces the default palette and becomes its background, without
    // the "#".
    EXPECT_EQ(w._currentPalette().name, U("personalizada"));
    EXPECT_EQ(w._currentPalette().background, U("0a0b0c"));
    // A palette chosen by name wins over the custom colour, which is still in its box.
    w.choosePalette(U("bosque"));
    EXPECT_EQ(w._currentPalette().name, U("bosque"));
    w.choosePalette(QString());
    // Five digits are not a complete colour, so with no palette chosen the default returns.
    w._customHexCtrl.setText(U("12345"));
    EXPECT_EQ(w._currentPalette().name, U("medianoche"));

    EXPECT_EQ(w._patternId(), U("dashboard"));
    EXPECT_EQ(w._patternLabel(), U("Tablero / admin"));
    w._intentCtrl.setText(U("webhook"));
    // The intent decides the pattern until the user picks one: "webhook" moves it from the
    // dashboard to the list, and the choice of "hud" below overrides that.
    EXPECT_EQ(w._patternId(), U("listado"));
    EXPECT_EQ(w._patternLabel(), U("Listado con filtros"));
    w.choosePattern(U("hud"));
    EXPECT_EQ(w._patternLabel(), U("HUD de juego"));
}

TEST_F(WizardStateTest, RuleBlueprintAsTheCoreSeesIt) {
    // The counts follow 2 + 2 * k nodes and one connection fewer, where k is the number of
    // entities held between 1 and 3. No entity gives 4 nodes like one does, because a stand-by
    // "registros" is used; four entities give 8, so "extra" gets no nodes.
    struct Case {
        QStringList entities;
        int nodes;
        int connections;
    } cases[] = {
        {{}, 4, 3},
        {{U("clientes")}, 4, 3},
        {{U("clientes"), U("citas")}, 6, 5},
        {{U("clientes"), U("citas"), U("facturas"), U("extra")}, 8, 7},
    };
    for (const Case& c : cases) {
        // A new wizard for each case, so that entities of the case before do not add to the
        // counts.
        wizard.reset();
        NewProjectWizardState& w = make();
        w._nameCtrl.setText(U("Clínica"));
        w._intentCtrl.setText(U("citas y pacientes"));
        for (const QString& entity : c.entities)
            w.addEntity(entity);
        const RoomBlueprint blueprint = w._deterministicBlueprint();
        const Json& nodes = blueprint.document["nodes"];
        const Json& connections = blueprint.document["connections"];
        ASSERT_EQ(int(nodes.size()), c.nodes);
        ASSERT_EQ(int(connections.size()), c.connections);
        // Ids run without gaps from n1 and c1, in the order of the arrays.
        for (int i = 0; i < c.nodes; ++i)
            EXPECT_EQ(nodes[size_t(i)]["id"], "n" + std::to_string(i + 1));
        for (int i = 0; i < c.connections; ++i)
            EXPECT_EQ(connections[size_t(i)]["id"], "c" + std::to_string(i + 1));
        EXPECT_EQ(nodes[2]["name"], c.entities.isEmpty() ? "Gestionar registros" : "Gestionar clientes");
        EXPECT_EQ(nodes[3]["description"],
                  c.entities.isEmpty() ? "Almacén de registros" : "Almacén de clientes");

        // The screen calls the process made for its entity.
        EXPECT_EQ(nodes[1]["spec"]["pseudocode"]["statements"][1]["process"], nodes[2]["name"]);

        const ValidationReport report = core->validate(blueprint.document);
        // The text after << is evaluated only when the check fails, so first() is not called on an
        // empty list.
        EXPECT_TRUE(report.errors.isEmpty()) << report.errors.first().message.toStdString();
        EXPECT_TRUE(report.warnings.isEmpty()) << report.warnings.first().message.toStdString();
    }

    // Empty name: the blueprint says so, the database reaches the data nodes.
    wizard.reset();
    NewProjectWizardState& w = make();
    w.chooseDatabase(U("PostgreSQL"));
    const RoomBlueprint unnamed = w._deterministicBlueprint();
    EXPECT_EQ(unnamed.title, U("Proyecto sin título"));
    EXPECT_EQ(unnamed.document["nodes"][3]["description"], "Almacén de registros en PostgreSQL");
    // The reference screen is named although no pattern was picked: with no intent, the dashboard
    // applies.
    EXPECT_EQ(w._refinedRequirements(),
              U("base de datos: PostgreSQL; pantalla de referencia: Tablero / admin"));
}

TEST_F(WizardStateTest, NinePatternsComposeValidMockups) {
    for (const WizPattern& pattern : wizPatterns()) {
        const WizPalette& palette = wizPalettes().first();
        const MockupTokens tokens =
            MockupTokens::fromPalette(palette.background, palette.accent, palette.secondary);
        ComposeInput input{U("Demo"),       U("una idea"), pattern.id,  tokens,
                           {U("clientes")}, U("flat"),     std::nullopt};
        MockupDoc doc = MockupComposer(input, tokens).compose();
        // Clamping comes before validation, so the core judges the tree as clamped and not the raw
        // output of the composer.
        clampMockupTree(doc.root);
        const MockupValidationReport report = core->validateMockup(doc);
        EXPECT_TRUE(report.errors.isEmpty())
            << pattern.id.toStdString() << ": " << report.errors.first().message.toStdString();
    }
}

TEST_F(WizardStateTest, RuleDesignScreensHaveNoNotes) {
    // Forward into Design with no AI: the screen the rules compose for every
    // pattern, in both languages, with no, one and several entities.
    const QStringList entityLists[] = {{}, {U("pacientes")}, {U("pacientes"), U("citas"), U("facturas")}};
    for (const char* language : {"en", "es"}) {
        AppLocalizations::setCurrent(QString::fromLatin1(language));
        for (const QStringList& entities : entityLists) {
            for (const WizPattern& pattern : wizPatterns()) {
                // Each combination starts from a new wizard; entities and the pattern of the one
                // before would otherwise change the screen.
                wizard.reset();
                NewProjectWizardState& w = make();
                w._nameCtrl.setText(U("Clínica"));
                w._intentCtrl.setText(U("citas y pacientes"));
                for (const QString& entity : entities)
                    w.addEntity(entity);
                w.choosePattern(pattern.id);
                // Five steps lead from phase 0 to 5, and the last of them, out of Team, composes
                // the design.
                for (int i = 0; i < 5; ++i)
                    w._goNext();
                const std::string what = std::string(language) + ", " + pattern.id.toStdString() + ", " +
                                         std::to_string(entities.size()) + " entities";
                ASSERT_EQ(w._phase, 5) << what;
                ASSERT_TRUE(w._mockup) << what;
                EXPECT_EQ(w._designOrigin, U("determinista")) << what;
                // Comparing the joined texts with an empty string makes a failure print the
                // messages themselves.
                EXPECT_EQ(w._mockupErrors.join(U("; ")).toStdString(), "") << what;
                EXPECT_EQ(w._mockupWarnings.join(U("; ")).toStdString(), "") << what;
            }
        }
    }
}

TEST_F(WizardStateTest, PartsKeepEditsAndFlagMovedText) {
    NewProjectWizardState& w = toDelivery();
    ASSERT_TRUE(w._mega);
    EXPECT_EQ(w._mega->parts.size(), 8);
    // Unchanged inputs: a rebuild flags nothing.
    w.selectPart(U("logica"));
    w.editSelectedPart(U("lógica a mano"));
    // A generated part that has been edited changes its origin to "mixto", while the manual part
    // further down keeps "manual".
    EXPECT_EQ(w._mega->part(U("logica"))->origin, U("mixto"));
    w._rebuildMega();
    EXPECT_TRUE(w._parts.needsReview.isEmpty());
    // A new design with other nodes flags the edited part and keeps its text.
    w._goTo(5);
    // The new entity changes the nodes that the logic part describes, so its generated text
    // differs from the one the edit was based on.
    w.addEntity(U("pedidos"));
    w._goTo(4);
    w._goNext();
    EXPECT_EQ(w._parts.needsReview, QStringList{U("logica")});
    EXPECT_EQ(w._mega->part(U("logica"))->body, U("lógica a mano"));
    // Acts on the selected part, still "logica", and takes it off the review list without touching
    // its text.
    w.acknowledgeSelectedPart();
    w._parts.acknowledge(U("identidad"));  // not flagged: nothing happens
    EXPECT_TRUE(w._parts.needsReview.isEmpty());
    // An edit of a manual part stays manual.
    w.selectPart(U("identidad"));
    w.editSelectedPart(U("otra"));
    EXPECT_EQ(w._mega->part(U("identidad"))->origin, U("manual"));

    // Leaving the folder out gives a form of the inputs that a folder change does not alter, in
    // line with NavigationAndLocks, where such a change keeps the design.
    const Json sections = w._inputSections(false);
    EXPECT_FALSE(sections.contains("folder"));
    EXPECT_TRUE(w._inputSections().contains("folder"));
}

// plan.md of a known wizard, byte for byte, with a fixed clock.
TEST_F(WizardStateTest, PlanMarkdownGolden) {
    NewProjectWizardState& w = make();
    w._nameCtrl.setText(U("Demo"));
    w._intentCtrl.setText(U("webhook"));
    w._descriptionCtrl.setText(U("Avisos entre servicios"));
    w.choosePlatform(U("backend"));
    w.toggleLanguage(U("Go"));
    w.toggleTemplate(U("api"));
    w.chooseStyle(U("minimal"));
    w.toggleAsset(U("propios"));
    w._skillIds = {U("s1")};
    w._skillNameById = {{U("s1"), U("clean-architecture")}};
    w._skillSpecialtyById = {{U("s1"), U("Arquitectura y diseño")}};
    w._folderCtrl.setText(U("/srv/demo"));
    // Every input is set before the six steps forward, since a later change would drop the design
    // the plan is made from.
    for (int i = 0; i < 6; ++i)
        w._goNext();
    ASSERT_EQ(w._phase, 6);
    const QString actual = w._planMd();
    QFile golden(QStringLiteral(VX_APP_FIXTURES_DIR "/wizard_plan.md"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    // On a mismatch the actual text goes to the temporary directory, where it can be compared with
    // the golden file; the check below still fails.
    if (actual != expected) {
        QFile out(QDir::temp().filePath(QStringLiteral("wizard_plan.actual.md")));
        if (out.open(QIODevice::WriteOnly)) out.write(actual.toUtf8());
    }
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

TEST_F(WizardStateTest, BriefAndMetadataTakeWhatWasChosen) {
    DomainExpert expert;
    expert.id = U("ops");
    expert.name = U("Ops");
    // With two platforms none is preset, and that separates the brief from the metadata below.
    expert.platforms = {U("web"), U("backend")};
    expert.skills = {U("clean-architecture"), U("tdd")};
    NewProjectWizardState& w = make(expert);
    w._nameCtrl.setText(U(" Demo "));
    w._customHexCtrl.setText(U("#1E2128"));
    w._skillIds = {U("s1")};
    w._skillNameById = {{U("s1"), U("tdd")}};
    const ProjectBrief brief = w._brief(U("/srv/demo"));
    EXPECT_EQ(brief.projectName, U("Demo"));
    // With no platform chosen, the brief falls back on the expert's whole list.
    EXPECT_EQ(brief.platforms, (QStringList{U("web"), U("backend")}));
    EXPECT_EQ(brief.palette, U("custom #1E2128"));
    // Chosen skills come first and the expert's follow; "tdd" is in both and appears once.
    EXPECT_EQ(brief.skills, (QStringList{U("tdd"), U("clean-architecture")}));
    const Json metadata = w._blueprintDocument(brief)["metadata"];
    // The metadata records the user's choices only, so the platform stays empty here even though
    // the brief lists two.
    EXPECT_EQ(metadata["platform"], "");
    EXPECT_EQ(metadata["palette"], "");
    EXPECT_EQ(metadata["skills"], Json::parse(R"(["s1"])"));
    EXPECT_EQ(metadata["brief"]["schema"], 1);
    // "brief" would sort before "wizard", so the check holds only if the object keeps the order in
    // which its keys were added.
    EXPECT_EQ(metadata.begin().key(), "wizard");

    w.choosePlatform(U("cli"));
    w.toggleLanguage(U("Go"));
    w._descriptionCtrl.setText(U(" Una herramienta "));
    // The description is trimmed, and the chosen platform and language follow on a line of their
    // own.
    EXPECT_EQ(w._projectDescription(), U("Una herramienta\nPlatform: cli · Language: Go"));
}

TEST_F(WizardStateTest, FolderSlugs) {
    // Accented letters lose their accent, each run of other characters becomes one hyphen, and
    // hyphens at the ends go. In "Café ∞ Straße" the " ∞ " gives one hyphen and the "ß" another,
    // hence "cafe-stra-e". A name with nothing left falls back to "proyecto", and "../../etc"
    // cannot lead out of the parent folder.
    struct Case {
        const char* name;
        const char* slug;
    } cases[] = {
        {"Árbol de Decisión!", "arbol-de-decision"},
        {"!!!", "proyecto"},
        {"", "proyecto"},
        {"  --Año 2026--  ", "ano-2026"},
        {"Café ∞ Straße", "cafe-stra-e"},
        {"../../etc", "etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewProjectWizardState::folderSlug(U(c.name)), U(c.slug)) << c.name;
}

TEST_F(WizardStateTest, PlanSaveStaysInItsFolder) {
    NewProjectWizardState& w = toDelivery("Árbol de Decisión!");
    const QString expected = home() + U("/Documents/Vermilux/arbol-de-decision");
    EXPECT_EQ(w._folderCtrl.text(), expected);
    ASSERT_TRUE(w._savePlan());
    EXPECT_TRUE(w._planSaved);
    EXPECT_EQ(w._savedPlanPath, expected + U("/plan.md"));
    QFile saved(expected + U("/plan.md"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), w._planMd());
    saved.close();
    // Saving again over our own file asks nothing.
    ASSERT_TRUE(w._savePlan());
    EXPECT_TRUE(host.asked.isEmpty());

    // A plan.md this wizard did not write: declining keeps it.
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    // The wizard wrote a file at this path before, but the new content makes it someone else's, so
    // the next save has to ask.
    saved.write("mine");
    saved.close();
    EXPECT_FALSE(w._savePlan());
    EXPECT_EQ(host.asked.size(), 1);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("mine"));
    saved.close();

    // A link named plan.md is moved aside, not followed.
    QFile::remove(expected + U("/plan.md"));
    const QString outside = folder.filePath(QStringLiteral("outside.md"));
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("outside");
    target.close();
    ASSERT_TRUE(QFile::link(outside, expected + U("/plan.md")));
    host.replaceAnswer = true;
    // The link itself is renamed to plan.md.bak and a regular file takes its place. Writing
    // through the link would have changed outside.md, which the last check reads.
    ASSERT_TRUE(w._savePlan());
    EXPECT_FALSE(QFileInfo(expected + U("/plan.md")).isSymLink());
    EXPECT_EQ(QFileInfo(expected + U("/plan.md.bak")).symLinkTarget(), outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("outside"));

    // A relative folder is refused.
    w._folderCtrl.setText(U("relative/place"));
    EXPECT_FALSE(w._savePlan());
    EXPECT_EQ(w._error->en, U("Could not save plan.md: invalid project folder: relative/place"));
    // No folder was made under the working directory, where a relative path would have led.
    EXPECT_FALSE(QFileInfo::exists(U("relative/place")));
}

TEST_F(WizardStateTest, HandoffDocument) {
    MegaPrompt mega;
    mega.title = U("Demo");
    // Each part has a body of its own, "B " plus its key, so the checks can tell which part ended
    // up where.
    for (const char* key :
         {"identidad", "contexto", "visual", "logica", "recursos", "equipo", "decisiones", "trama"})
        mega.parts.append(
            MegaPart{U(key), U("T ") + U(key), MegaKind::documental, U("B ") + U(key), U("manual")});
    const char* original = R"({"contexts": [{"id": "own"}, {"id": "wizard-part-logica", "summary": "old"}],
                               "instructions": {"must_read_order": ["PROMPTPROJECT.md"]}})";
    Json document = Json::parse(original);
    // A second parse of the same text serves as the reference that shows the function leaves its
    // argument unchanged.
    const Json before = Json::parse(original);

    const Json plain = wizardHandoffDocument(document, mega, {});
    EXPECT_EQ(document, before);
    std::vector<std::string> ids;
    for (const Json& context : plain["contexts"])
        ids.push_back(context["id"]);
    // "identidad", "contexto" and "visual" are left out while they are neither edited nor flagged,
    // and "trama" goes to the instructions instead. The old "logica" entry is replaced, not
    // doubled, and "own" stays.
    EXPECT_EQ(ids, (std::vector<std::string>{"own", "wizard-part-logica", "wizard-part-recursos",
                                             "wizard-part-equipo", "wizard-part-decisiones"}));
    EXPECT_EQ(plain["contexts"][1]["summary"], "B logica");
    EXPECT_EQ(plain["contexts"][1]["kind"], "tecnologico");
    EXPECT_TRUE(plain["notes"].empty());
    EXPECT_EQ(plain["instructions"]["notes"], "B trama");
    EXPECT_EQ(plain["instructions"]["must_read_order"],
              Json::parse(R"(["PROMPTPROJECT.md", "06-contextos/"])"));

    mega.parts[0].origin = U("mixto");
    const Json edited = wizardHandoffDocument(document, mega, {U("identidad")});
    ASSERT_EQ(edited["contexts"].size(), 6u);
    const Json& identity = edited["contexts"][1];
    // The edited part now stands at index 1, ahead of "logica": earlier wizard entries are removed
    // and the current ones added in part order, after the contexts the document had of its own.
    EXPECT_EQ(identity["id"], "wizard-part-identidad");
    EXPECT_EQ(identity["kind"], "referencia");
    EXPECT_EQ(
        identity["source_note"],
        "Borrador editado (mixto). Pendiente de conciliar con los campos estructurados; no es una decisión "
        "aprobada adicional.");
    // A part listed for review also leaves an open note, so the conflict between its text and the
    // structured fields stays visible.
    ASSERT_EQ(edited["notes"].size(), 1u);
    EXPECT_EQ(edited["notes"][0]["id"], "wizard-reconcile-identidad");
    EXPECT_EQ(edited["notes"][0]["status"], "open");
}

TEST_F(WizardStateTest, AcceptedEntitiesJoinTheDataModel) {
    const Json document = Json::parse(R"({"data_model": {
        "entities": [{"id": "wizard-entity-1", "name": "citas"}], "relations": [{"id": "r"}]}})");
    // In the second case "citas" is already stored as wizard-entity-1. It keeps its place and id,
    // and "clientes" is added after it with the first free number, 2.
    struct Case {
        const char* what;
        Json document;
        QStringList entities;
        std::vector<std::string> names;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"no data model yet",
         Json::object(),
         {U("clientes"), U("citas")},
         {"clientes", "citas"},
         {"wizard-entity-1", "wizard-entity-2"}},
        {"a name it holds stays one, a taken id is not given again",
         document,
         {U("clientes"), U("citas")},
         {"citas", "clientes"},
         {"wizard-entity-1", "wizard-entity-2"}},
        {"nothing accepted", document, {}, {"citas"}, {"wizard-entity-1"}},
    };
    for (const Case& c : cases) {
        const Json out = wizardWithEntities(c.document, c.entities);
        std::vector<std::string> names;
        std::vector<std::string> ids;
        for (const Json& entity : out["data_model"]["entities"]) {
            names.push_back(entity["name"]);
            ids.push_back(entity["id"]);
        }
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(ids, c.ids) << c.what;
    }
    const Json out = wizardWithEntities(document, {U("clientes")});
    // Adding an entity keeps the rest of the data model, and the new entity starts with an empty
    // list of fields.
    EXPECT_EQ(out["data_model"]["relations"], document["data_model"]["relations"]);
    EXPECT_EQ(out["data_model"]["entities"][1]["fields"], Json::array());

    // The finish stores them, so that the first review reads them.
    NewProjectWizardState& w = make();
    w._nameCtrl.setText(U("Clínica"));
    w._intentCtrl.setText(U("citas y pacientes"));
    w.chooseDatabase(U("PostgreSQL"));
    w.addEntity(U("pacientes"));
    w.addEntity(U("citas"));
    for (int i = 0; i < 6; ++i)
        w._goNext();
    ASSERT_EQ(w._phase, 6);
    w._finish();
    ASSERT_FALSE(w._error) << w._error->en.toStdString();
    const QList<Project> projects = core->listProjects();
    ASSERT_EQ(projects.size(), 1);
    const QList<PromptProjectSummary> prompts = core->listPromptProjects(projects.first().id);
    ASSERT_EQ(prompts.size(), 1);
    const Json stored = core->getPromptProject(prompts.first().id).document;
    std::vector<std::string> names;
    for (const Json& entity : stored["data_model"]["entities"])
        names.push_back(entity["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"pacientes", "citas"}));
    // With entities stored, the core's evaluation must not report the data model as missing or
    // empty.
    for (const Finding& finding : core->evaluatePromptProject(stored).findings) {
        EXPECT_NE(finding.code, U("data.model.missing"));
        EXPECT_NE(finding.code, U("data.empty"));
    }
}

// Everything the store holds for projects, and what the finish left on disk.
struct Left {
    int projects = 0;
    int promptProjects = 0;
    int mockups = 0;
    bool planFile = false;
    bool folder = false;
};

TEST_F(WizardStateTest, FinishIsAllOrNothing) {
    core->skillSeed();
    const QString planFolder = home() + U("/Documents/Vermilux/demo");
    // Reads the store and the disk again at each call, so one helper serves after every failed
    // attempt and after the one that succeeds.
    const auto left = [&] {
        Left l;
        const QList<Project> projects = core->listProjects();
        l.projects = int(projects.size());
        for (const Project& p : projects) {
            l.promptProjects += int(core->listPromptProjects(p.id).size());
            l.mockups += int(core->listMockups(p.id).size());
        }
        l.planFile = QFileInfo::exists(planFolder + U("/plan.md"));
        // Documents counts too: a failed finish has to remove the parent folders it made, not only
        // the last one.
        l.folder = QFileInfo::exists(planFolder) || QFileInfo::exists(home() + U("/Documents"));
        return l;
    };
    // The names under which the finish calls its hook. "open" is among them, so even a failure at
    // the very end has to undo the stored project and the plan.
    const QStringList steps{
        U("folder"), U("plan"),         U("project"),        U("blueprint"),           U("mockup"),
        U("usage"),  U("usage_status"), U("prompt_project"), U("save_prompt_project"), U("open")};
    NewProjectWizardState& w = toDelivery();
    w._skillIds = {U("s")};
    w._skillNameById = {{U("s"), U("S")}};
    // Any seeded skill serves as the chosen one.
    const QList<SkillSummary> skills = core->listSkills();
    ASSERT_FALSE(skills.isEmpty());
    w._skillIds = {skills.first().id};
    for (const QString& failing : steps) {
        // The name is captured by value, because the hook stays in the wizard after this turn of
        // the loop.
        w.finishStepHook = [failing](const QString& step) {
            if (step == failing) throw AppException(U("falla en ") + step);
        };
        // The same wizard is used for all ten failures, so each one has to leave it fit for
        // another attempt.
        w._finish();
        ASSERT_TRUE(w._error) << failing.toStdString();
        EXPECT_EQ(w._error->en, U("falla en ") + failing);
        EXPECT_FALSE(w._working);
        const Left now = left();
        EXPECT_EQ(now.projects, 0) << failing.toStdString();
        EXPECT_EQ(now.promptProjects, 0) << failing.toStdString();
        EXPECT_EQ(now.mockups, 0) << failing.toStdString();
        EXPECT_FALSE(now.planFile) << failing.toStdString();
        EXPECT_FALSE(now.folder)
            << failing.toStdString() << " "
            << QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(U(",")).toStdString();
        EXPECT_EQ(host.closed, 0);
    }
    // Every usage a failed finish made was cancelled.
    for (const Json& usage : core->call(U("usage.list"), Json::object()))
        EXPECT_EQ(usage["status"], "cancelled");

    // Pressing again makes one project, and opens it.
    w.finishStepHook = nullptr;
    w._finish();
    EXPECT_FALSE(w._error) << (w._error ? w._error->en.toStdString() : "");
    const Left done = left();
    // Exactly one of each: the failed attempts added nothing that the successful one could double.
    EXPECT_EQ(done.projects, 1);
    EXPECT_EQ(done.mockups, 1);
    EXPECT_EQ(done.promptProjects, 1);
    EXPECT_TRUE(done.planFile);
    EXPECT_EQ(host.closed, 1);
    ASSERT_TRUE(appState->project());
    EXPECT_EQ(appState->project()->path, planFolder);
    EXPECT_EQ(appState->view(), AppView::promptproject);
    EXPECT_EQ(host.messages.last(), U("Plan delivered at ") + planFolder + U("/plan.md"));
}

TEST_F(WizardStateTest, FinishSaysWhyWhenThePlanIsNotReplaced) {
    NewProjectWizardState& w = toDelivery();
    const QString planFolder = home() + U("/Documents/Vermilux/demo");
    // The folder and a foreign plan.md exist before the finish, which therefore has to ask; a
    // refusal ends it with an error before any project is stored.
    ASSERT_TRUE(QDir().mkpath(planFolder));
    QFile mine(planFolder + U("/plan.md"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    host.replaceAnswer = false;
    w._finish();
    EXPECT_EQ(host.asked.size(), 1);
    ASSERT_TRUE(w._error);
    EXPECT_EQ(w._error->en, U("plan.md was not replaced: the project was not created."));
    EXPECT_EQ(w._error->es, U("No se reemplazó plan.md: el proyecto no se creó."));
    EXPECT_FALSE(w._working);
    EXPECT_TRUE(core->listProjects().isEmpty());
    EXPECT_EQ(host.closed, 0);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
}

// Runs `call` on a thread of its own. When it is still running after the
// limit, opening `fifo` for writing once lets a read blocked on it end, so a
// hang fails the test instead of stopping it.
bool endsInTime(const std::function<void()>& call, const QString& fifo) {
    // Carries the end of the call, or its exception, from the worker to the waiting thread.
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread worker([&] {
        // An exception that left the thread function would end the whole process, so it is caught
        // and handed over through the promise.
        try {
            call();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    const bool inTime = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!inTime) {
        // With O_NONBLOCK, opening a pipe that has no reader fails at once instead of blocking
        // this thread as well. When a reader is waiting, the open and close give it an end of
        // file.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    // The call works on the caller's variables by reference, so the thread has to end before this
    // function returns.
    worker.join();
    // Throws again here whatever the call threw, now on the test's own thread.
    ended.get();
    return inTime;
}

TEST_F(WizardStateTest, APipeNamedPlanMdIsRefusedAtOnce) {
    NewProjectWizardState& w = toDelivery();
    const QString planFolder = home() + U("/Documents/Vermilux/demo");
    ASSERT_TRUE(QDir().mkpath(planFolder));
    const QString fifo = planFolder + U("/plan.md");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The host would agree to a replacement, so the refusal cannot come from its answer; that
    // nothing was asked shows the check comes before the question.
    host.replaceAnswer = true;
    // Starts as true, so the later check fails unless _savePlan really returned false.
    bool saved = true;
    ASSERT_TRUE(endsInTime(
        [&] {
            saved = w._savePlan();
            w._finish();
        },
        fifo));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(host.asked.isEmpty());
    ASSERT_TRUE(w._error);
    EXPECT_EQ(w._error->en,
              U("Could not save plan.md: the plan.md found in the chosen folder is not a regular "
                "file but a folder, a pipe or a device, so it is neither read nor replaced: ") +
                  fifo);
    EXPECT_EQ(w._error->es,
              U("No se pudo guardar plan.md: el plan.md que hay en la carpeta elegida no es un "
                "archivo normal sino una carpeta, una tubería o un dispositivo, y no se lee ni se "
                "reemplaza: ") +
                  fifo);
    EXPECT_TRUE(core->listProjects().isEmpty());
    EXPECT_FALSE(w._working);
    // lstat reads the entry without opening it, so the check cannot block on the pipe, and it
    // shows that the pipe was not replaced.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(WizardStateTest, AFailedFinishPutsBackALargeOldPlan) {
    NewProjectWizardState& w = toDelivery();
    const QString planFolder = home() + U("/Documents/Vermilux/demo");
    ASSERT_TRUE(QDir().mkpath(planFolder));
    // 3 GiB is 3221225472 bytes, more than a signed 32-bit size can hold (2147483647), so a copy
    // held in memory would be costly or impossible.
    const qint64 large = 3LL * 1024 * 1024 * 1024;
    {
        QFile old(planFolder + U("/plan.md"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_TRUE(old.resize(large));  // sparse: no disk is used
    }
    host.replaceAnswer = true;
    // QFileInfo may cache what it read, so the hook refreshes it before it asks for the size.
    QFileInfo aside(planFolder + U("/plan.md.bak"));
    w.finishStepHook = [&](const QString& step) {
        // The hook runs at each step and lets the others pass; at "project" the plan is already on
        // disk, so there is something to undo.
        if (step != U("project")) return;
        // The new plan is written and the old one kept beside it, unread.
        aside.refresh();
        EXPECT_EQ(aside.size(), large);
        throw AppException(U("falla"));
    };
    w._finish();
    ASSERT_TRUE(w._error);
    EXPECT_EQ(w._error->en, U("falla"));
    EXPECT_EQ(host.asked.size(), 1);
    EXPECT_TRUE(core->listProjects().isEmpty());
    // The old plan is back under its own name at full size, and no .bak stays beside it.
    EXPECT_EQ(QFileInfo(planFolder + U("/plan.md")).size(), large);
    EXPECT_FALSE(QFileInfo::exists(aside.filePath()));
}

// Another program writes plan.md while the finish runs: the failed finish
// leaves it, and its error says so after its own reason, in both languages.
TEST_F(WizardStateTest, AFailedFinishLeavesAPlanWrittenMeanwhile) {
    NewProjectWizardState& w = toDelivery();
    const QString plan = home() + U("/Documents/Vermilux/demo/plan.md");
    w.finishStepHook = [&](const QString& step) {
        if (step != U("project")) return;
        QFile file(plan);
        // A failed ASSERT leaves only this lambda, not the test; the hook would then return
        // without throwing and the finish would go on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("edited meanwhile");
        file.close();
        throw AppException(U("falla"));
    };
    w._finish();
    ASSERT_TRUE(w._error);
    const QString native = QDir::toNativeSeparators(plan);
    EXPECT_EQ(w._error->en,
              U("falla. plan.md changed after it was written, so it was left as it is: ") + native);
    EXPECT_EQ(w._error->es, U("falla. plan.md cambió después de escribirse y se dejó como está: ") + native);
    EXPECT_TRUE(core->listProjects().isEmpty());
    QFile file(plan);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Undoing must not delete or overwrite a file whose content is no longer what the finish
    // wrote.
    EXPECT_EQ(file.readAll(), QByteArray("edited meanwhile"));
}

TEST_F(WizardStateTest, FinishStopsBeforeWritingWhenTheGuardSaysSo) {
    NewProjectWizardState& w = toDelivery();
    host.guardAnswer = false;
    w._finish();
    EXPECT_EQ(host.guarded, 1);
    EXPECT_TRUE(core->listProjects().isEmpty());
    // The guard is asked before the first write, so not even the parent folder exists after a
    // refusal.
    EXPECT_FALSE(QFileInfo::exists(home() + U("/Documents")));
    EXPECT_FALSE(w._working);
}

}  // namespace
}  // namespace vx::app
