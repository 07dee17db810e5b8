// The megaprompt as built from the wizard's answers and its plan.md: the
// empty input byte for byte with a fixed clock, the parts' lines for filled
// inputs, lookups and the trimmed rendering of edited bodies.
#include <gtest/gtest.h>

#include "services/megaprompt.h"

namespace vx::app {
namespace {

// A fixed local time makes the "Generado el" line predictable in whatever time zone the test runs.
// The 42 seconds must not appear: the plan shows 09:05.
const QDateTime kAt(QDate(2026, 3, 7), QTime(9, 5, 42), Qt::LocalTime);

// Gives a missing part a visible text, so a wrong key shows up as a readable mismatch instead of a
// null pointer being followed.
QString partBody(const MegaPrompt& mega, const char* key) {
    const MegaPart* p = mega.part(QString::fromUtf8(key));
    return p ? p->body : QStringLiteral("<none>");
}

// Pins the whole document, so any change to a heading, a placeholder or a blank line fails here.
// When the wording is changed on purpose, this text has to change with it.
TEST(MegaPromptTest, PlanOfTheEmptyInputByteForByte) {
    const MegaPrompt mega = buildMegaPrompt(MegaInput{});
    // With no name the title falls back to "Proyecto sin nombre", while the project line and the
    // instructions keep the empty name. The last part, key "trama", is the one printed as section
    // 8.
    const QString expected = QString::fromUtf8(
        "# plan.md — Proyecto sin nombre\n"
        "\n"
        "> Megaprompt de diseño de Vermilux Studio (Convención Vermilux).\n"
        "> Generado el 2026-03-07 09:05. Las partes marcadas como IA fueron propuestas por el modelo y "
        "revisadas "
        "por el humano.\n"
        "\n"
        "## 1. Identidad e intención · _documental · origen: manual_\n"
        "\n"
        "**Proyecto:** \n"
        "\n"
        "**Intención:**\n"
        "(sin capturar)\n"
        "\n"
        "**Descripción:**\n"
        "(sin capturar)\n"
        "\n"
        "## 2. Contexto técnico · _contexto · origen: manual_\n"
        "\n"
        "| Faceta | Decisión |\n"
        "|---|---|\n"
        "| Plataforma | — |\n"
        "| Lenguajes | — |\n"
        "| Entornos / motores | — |\n"
        "| Base de datos | — |\n"
        "| Entidades centrales | — |\n"
        "\n"
        "## 3. Cara visual · _visual · origen: mixto_\n"
        "\n"
        "- Paleta: —\n"
        "- Estilo visual: —\n"
        "- Pantalla de referencia: —\n"
        "- Fuentes de assets: —\n"
        "\n"
        "**Mockup compuesto:** —\n"
        "\n"
        "## 4. Lógica (blueprint) · _lógica · origen: mixto_\n"
        "\n"
        "(el blueprint aún no se compone: vuelve al paso de diseño)\n"
        "\n"
        "## 5. Recursos y piezas de partida · _recursos · origen: mixto_\n"
        "\n"
        "_Sin plantillas seleccionadas: el constructor genera todo desde cero._\n"
        "_Sin skills acordadas._\n"
        "\n"
        "## 6. Equipo experto · _equipo · origen: mixto_\n"
        "\n"
        "_Sin expertos seleccionados: el constructor trabaja sin comité._\n"
        "\n"
        "## 7. Decisiones · _decisiones · origen: manual_\n"
        "\n"
        "_Sin decisiones pendientes: el alcance quedó cerrado en el asistente._\n"
        "\n"
        "## 8. Instrucciones generales (lo que une todo) · _instrucciones · origen: manual_\n"
        "\n"
        "Vas a implementar el proyecto. Este documento es el contrato completo\n"
        "del proyecto \"\": no improvises alcance, no inventes decisiones\n"
        "de negocio y no te salgas de la carpeta de código.\n"
        "\n"
        "Cómo leer este documento:\n"
        "1. **Identidad e intención** define el PORQUÉ: cada archivo que escribas debe\n"
        "   poder rastrearse hasta esa intención.\n"
        "2. **Contexto técnico** fija el stack: usa exactamente esos lenguajes, entornos\n"
        "   y base de datos. Si algo no existe en ese stack, dilo en vez de sustituirlo.\n"
        "3. **Cara visual** fija tokens y pantalla de referencia: respeta paleta, estilo\n"
        "   y jerarquía al generar UI.\n"
        "4. **Lógica (blueprint)** es la autoridad: implementa cada nodo con su\n"
        "   pseudocódigo y sus criterios; las conexiones son el orden de integración.\n"
        "5. **Recursos** son piezas que DEBES reutilizar en vez de regenerar.\n"
        "6. **Equipo** son las especialidades que revisan tu trabajo: anticipa sus\n"
        "   objeciones (pruebas, seguridad, accesibilidad) antes de terminar.\n"
        "7. **Decisiones**: lo pendiente se marca con TODO y se menciona; jamás se\n"
        "   inventa.\n"
        "\n"
        "Reglas de ejecución:\n"
        "- Archivos completos y funcionales, rutas relativas a la carpeta del proyecto.\n"
        "- Máximo 3 acciones por turno; termina solo cuando el alcance del blueprint\n"
        "  esté cubierto y lo digas en \"pensamiento\".\n"
        "- Si una parte contradice a otra, gana la más específica (lógica sobre\n"
        "  contexto, contexto sobre identidad) y lo reportas al finalizar.\n"
        "\n"
        "---\n"
        "_Fin del megaprompt. El agente constructor recibe este documento como contexto único._\n");
    EXPECT_EQ(mega.renderPlanMd(kAt), expected);
    // The stored bodies keep what trimming drops from the plan.
    EXPECT_EQ(partBody(mega, "identidad"),
              QString::fromUtf8(
                  "**Proyecto:** \n\n**Intención:**\n(sin capturar)\n\n**Descripción:**\n(sin capturar)"));
    // The tail is 24 UTF-16 units, with the dash counting as one although it takes three bytes in
    // UTF-8. It ends in the newline that the plan leaves out.
    EXPECT_EQ(partBody(mega, "visual").right(24), QString::fromUtf8("**Mockup compuesto:** —\n"));
}

// Fills nearly every field with distinct values and checks the stored part bodies, not the
// rendered plan, so the blanks that rendering trims away are visible here.
TEST(MegaPromptTest, FilledInputGivesEachPartItsLines) {
    MegaInput in;
    // Blanks only, to tell "empty" from "blank": the name is not trimmed, whereas the intent on
    // the next line is cut down to "citas".
    in.snapshot.name = QStringLiteral("  ");
    in.snapshot.intent = QStringLiteral("  citas  \n");
    in.snapshot.platform = QStringLiteral("web");
    in.snapshot.languages = {QStringLiteral("Go"), QStringLiteral("TypeScript")};
    in.snapshot.database = QStringLiteral("PostgreSQL");
    in.snapshot.style = QStringLiteral("minimal");
    in.description = QStringLiteral("Agenda");
    in.codeFolder = QStringLiteral("/home/u/citas");
    in.paletteName = QStringLiteral("medianoche");
    // Colours are given without the '#'. It is added when the palette line is written.
    in.paletteColors = {QStringLiteral("0F172A"), QStringLiteral("2DD4BF"), QStringLiteral("F5B84C")};
    in.mockupName = QStringLiteral("Inicio");
    in.mockupSummary = QString::fromUtf8("3 secciones · viewport 960×600");
    in.templates = {{QStringLiteral("Base"), QStringLiteral("login · rutas")}};
    in.skills = {{QStringLiteral("tdd"), QStringLiteral("pruebas")}};
    // The first expert has no skills and must read "sin skills" rather than end in an empty list.
    in.experts = {
        {QStringLiteral("QA"), {}, QStringLiteral("calidad")},
        {QStringLiteral("Dev"), {QStringLiteral("go"), QStringLiteral("sql")}, QStringLiteral("backend")}};
    in.pendingDecisions = {QStringLiteral("¿Pagos?")};
    in.blueprintName = QStringLiteral("Citas");
    // The first node has no description, which the table shows as a dash, and its pseudocode loses
    // the blank lines and indentation around it. The second has a description but only blanks as
    // pseudocode.
    in.nodes = {{QStringLiteral("n1"), QStringLiteral("screen"), QStringLiteral("Agenda"), QString(),
                 QStringLiteral("\n  MOSTRAR citas\n\n")},
                {QStringLiteral("n2"), QStringLiteral("service"), QStringLiteral("API"),
                 QStringLiteral("REST"), QStringLiteral(" \n\t")}};
    // The same pair twice, with and without a label: both lines stay, and the empty label leaves
    // out the " · " as well. The ends "a" and "b" match no node id and are printed as they are.
    in.connections = {
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("flow"), QString::fromUtf8("sí")},
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("flow"), QString()}};
    in.blueprintWarnings = {QStringLiteral("n2 sin salida")};
    // The text of this warning is not printed in the visual part. Its presence only adds a hint to
    // the instructions, checked near the end of this test.
    in.mockupWarnings = {QStringLiteral("contraste")};

    const MegaPrompt mega = buildMegaPrompt(in);
    // A name of blanks is a name.
    EXPECT_EQ(mega.title, QStringLiteral("  "));
    // Three blanks follow "**Proyecto:**": the separator and the two of the name. The code folder
    // line appears only because a folder is set, and the empty input above has none.
    EXPECT_EQ(partBody(mega, "identidad"),
              QString::fromUtf8(
                  "**Proyecto:**   \n**Carpeta de código:** `/home/u/citas`\n\n**Intención:**\ncitas\n\n"
                  "**Descripción:**\nAgenda"));
    // Part origins are not all fixed: this one is "manual" for the empty input and "mixto" once
    // the technical fields are filled.
    EXPECT_EQ(mega.part(QStringLiteral("contexto"))->origin, QStringLiteral("mixto"));
    EXPECT_TRUE(partBody(mega, "contexto").contains(QString::fromUtf8("| Lenguajes | Go, TypeScript |\n")));
    EXPECT_TRUE(
        partBody(mega, "visual")
            .startsWith(QString::fromUtf8(
                "- Paleta: medianoche (`#0F172A`, `#2DD4BF`, `#F5B84C`)\n- Estilo visual: minimal\n")));
    // The summary is the last thing in the body. With no mockup, as in the first test, the line
    // ends in a dash and a newline instead.
    EXPECT_TRUE(
        partBody(mega, "visual")
            .endsWith(QString::fromUtf8("**Mockup compuesto:** Inicio\n3 secciones · viewport 960×600")));
    // The node with blank pseudocode gets no block.
    EXPECT_EQ(
        partBody(mega, "logica"),
        QString::fromUtf8("**Blueprint:** Citas\n\n| id | tipo | nombre | descripción |\n|---|---|---|---|\n"
                          "| n1 | screen | Agenda | — |\n| n2 | service | API | REST |\n\n**Conexiones:**\n"
                          "- a → b (flow · sí)\n- a → b (flow)\n\n### Pseudocódigo · Agenda\n```vermilux\n"
                          "MOSTRAR citas\n```\n\n**Avisos de validación:**\n- n2 sin salida\n"));
    EXPECT_EQ(partBody(mega, "recursos"),
              QString::fromUtf8("- **Base**: login · rutas\n\n- skill **tdd** (pruebas)"));
    EXPECT_EQ(partBody(mega, "equipo"),
              QString::fromUtf8("- **QA** (calidad): sin skills\n- **Dev** (backend): go, sql"));
    EXPECT_EQ(partBody(mega, "decisiones"),
              QString::fromUtf8(
                  "**Pendientes (el constructor debe marcarlas como TODO, no inventarlas):**\n- ¿Pagos?"));
    // The instructions quote the name untrimmed, like the title.
    EXPECT_TRUE(mega.bodyOf().contains(QString::fromUtf8("del proyecto \"  \": no improvises")));
    // The "4." after the line break shows that the hint is put at the end of item 3 and leaves the
    // numbering alone.
    EXPECT_TRUE(mega.bodyOf().contains(
        QString::fromUtf8("jerarquía al generar UI (revisa los avisos del mockup).\n4.")));
    // bodyOf() returns the instructions, and until someone edits them they are exactly what
    // defaultWeave makes from the same input.
    EXPECT_EQ(mega.bodyOf(), defaultWeave(in));
}

TEST(MegaPromptTest, LookupsAndEditedBodies) {
    MegaInput in;
    // A single language is enough to turn the origin of "contexto" into "mixto".
    in.snapshot.languages = {QStringLiteral("Dart")};
    MegaPrompt mega = buildMegaPrompt(in);
    ASSERT_EQ(mega.parts.size(), 8);
    EXPECT_EQ(mega.part(QStringLiteral("contexto"))->origin, QStringLiteral("mixto"));
    EXPECT_EQ(mega.part(QStringLiteral("otra")), nullptr);
    // Keys are compared with their case: "trama" exists, "Trama" does not.
    EXPECT_EQ(mega.part(QStringLiteral("Trama")), nullptr);

    // This points at the part inside `mega`, not at a copy, so the edits below show up in the next
    // rendering.
    MegaPart* weave = mega.part(QStringLiteral("trama"));
    ASSERT_NE(weave, nullptr);
    weave->body = QStringLiteral("\n\n  Propio  \n\n");
    weave->origin = QStringLiteral("ia");
    // The plan is built from the parts as they are now. The edited body is printed trimmed, as
    // "Propio", and the new origin appears in the section heading.
    const QString plan = mega.renderPlanMd(kAt);
    EXPECT_TRUE(
        plan.contains(QString::fromUtf8("## 8. Instrucciones generales (lo que une todo) · _instrucciones · "
                                        "origen: ia_\n\nPropio\n\n---\n")));
    // Rendering trims only its own output. The stored body keeps the user's blanks and line
    // breaks.
    EXPECT_EQ(mega.bodyOf(), QStringLiteral("\n\n  Propio  \n\n"));

    // "trama" is the last part, so this removes the instructions. `weave` points at the removed
    // part and must not be used from here on.
    mega.parts.removeLast();
    // Without that part the answer is an empty text, not a rebuilt default.
    EXPECT_EQ(mega.bodyOf(), QString());
}

}  // namespace
}  // namespace vx::app
