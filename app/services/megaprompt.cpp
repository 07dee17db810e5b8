/*
 * Turns one filled MegaInput into Markdown. buildMegaPrompt calls a body function for each part,
 * and defaultWeave for the closing instructions, then stores each text with a key, a title, a kind
 * and an origin. Nothing is kept between calls. renderPlanMd works from the stored parts alone, so
 * a body replaced in between is what gets printed. Empty answers mostly become a dash or a short
 * Spanish note, so that a gap shows up in the document.
 */
#include "services/megaprompt.h"

namespace vx::app {
namespace {

const QString kDash = QStringLiteral("—");

QString orDash(const QString& value) {
    return value.isEmpty() ? kDash : value;
}

QString orDash(const QStringList& values) {
    return values.isEmpty() ? kDash : values.join(QStringLiteral(", "));
}

// Unlike orDash, this trims first, so a text of blanks or line breaks counts as uncaptured too.
// Line breaks inside the text stay.
QString trimmedOrUncaptured(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("(sin capturar)") : trimmed;
}

QString identityBody(const MegaInput& in) {
    QStringList lines{QStringLiteral("**Proyecto:** ") + in.snapshot.name};
    if (!in.codeFolder.isEmpty())
        lines << QStringLiteral("**Carpeta de código:** `") + in.codeFolder + QLatin1Char('`');
    lines << QString() << QStringLiteral("**Intención:**") << trimmedOrUncaptured(in.snapshot.intent);
    lines << QString() << QStringLiteral("**Descripción:**") << trimmedOrUncaptured(in.description);
    return lines.join(QLatin1Char('\n'));
}

QString contextBody(const MegaInput& in) {
    const WizardSnapshot& s = in.snapshot;
    auto row = [](const char* facet, const QString& value) {
        return QStringLiteral("| ") + QString::fromUtf8(facet) + QStringLiteral(" | ") + value +
               QStringLiteral(" |");
    };
    return QStringList{
        QStringLiteral("| Faceta | Decisión |"),        QStringLiteral("|---|---|"),
        row("Plataforma", orDash(s.platform)),          row("Lenguajes", orDash(s.languages)),
        row("Entornos / motores", orDash(s.engines)),   row("Base de datos", orDash(s.database)),
        row("Entidades centrales", orDash(s.entities)),
    }
        .join(QLatin1Char('\n'));
}

QString visualBody(const MegaInput& in) {
    QString palette = QStringLiteral("- Paleta: ") + orDash(in.paletteName);
    // The bracket appears only when there are colours, each with the "#" that the input leaves
    // out. The name "Mar" with "1A2B3C" and "FFFFFF" gives "Mar (#1A2B3C, #FFFFFF)", with
    // backticks round each colour; without a name the dash stands before the bracket.
    if (!in.paletteColors.isEmpty()) {
        QStringList colours;
        for (const QString& hex : in.paletteColors)
            colours << QStringLiteral("`#") + hex + QLatin1Char('`');
        palette += QStringLiteral(" (") + colours.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringList{
        palette,
        QStringLiteral("- Estilo visual: ") + orDash(in.snapshot.style),
        QStringLiteral("- Pantalla de referencia: ") + orDash(in.referenceScreen),
        QStringLiteral("- Fuentes de assets: ") + orDash(in.assetSources),
        QString(),
        QStringLiteral("**Mockup compuesto:** ") + orDash(in.mockupName),
        in.mockupSummary,
    }
        .join(QLatin1Char('\n'));
}

// Every line of this body ends with a line break.
QString logicBody(const MegaInput& in) {
    // The nodes decide whether there is a blueprint at all: without them, connections and warnings
    // are left out as well, even when the input has some.
    if (in.nodes.isEmpty())
        return QStringLiteral("(el blueprint aún no se compone: vuelve al paso de diseño)\n");
    QString out;
    auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("**Blueprint:** ") + in.blueprintName);
    line(QString());
    line(QStringLiteral("| id | tipo | nombre | descripción |"));
    line(QStringLiteral("|---|---|---|---|"));
    for (const MegaNodeLine& node : in.nodes) {
        line(QStringLiteral("| ") + node.id + QStringLiteral(" | ") + node.kind + QStringLiteral(" | ") +
             node.name + QStringLiteral(" | ") + orDash(node.description) + QStringLiteral(" |"));
    }
    // The blank line ends the table above; without it Markdown would read the heading as one more
    // row.
    if (!in.connections.isEmpty()) {
        line(QString());
        line(QStringLiteral("**Conexiones:**"));
        for (const MegaConnectionLine& c : in.connections) {
            // The closing bracket is added last because the label is optional: kind "flow" with
            // label "ok" gives "- a → b (flow · ok)", and without a label "- a → b (flow)".
            QString text = QStringLiteral("- ") + c.source + QStringLiteral(" → ") + c.target +
                           QStringLiteral(" (") + c.kind;
            if (!c.label.isEmpty()) text += QStringLiteral(" · ") + c.label;
            line(text + QLatin1Char(')'));
        }
    }
    // A second pass over the nodes, so that the table stays in one piece and the code blocks
    // follow it in the same order. Nodes whose pseudocode is blank get no heading.
    for (const MegaNodeLine& node : in.nodes) {
        const QString code = node.pseudocode.trimmed();
        if (code.isEmpty()) continue;
        line(QString());
        line(QStringLiteral("### Pseudocódigo · ") + node.name);
        line(QStringLiteral("```vermilux"));
        line(code);
        line(QStringLiteral("```"));
    }
    if (!in.blueprintWarnings.isEmpty()) {
        line(QString());
        line(QStringLiteral("**Avisos de validación:**"));
        for (const QString& warning : in.blueprintWarnings)
            line(QStringLiteral("- ") + warning);
    }
    return out;
}

QString resourcesBody(const MegaInput& in) {
    QStringList lines;
    if (in.templates.isEmpty()) {
        lines << QStringLiteral("_Sin plantillas seleccionadas: el constructor genera todo desde cero._");
    } else {
        for (const MegaTemplate& t : in.templates)
            lines << QStringLiteral("- **") + t.title + QStringLiteral("**: ") + t.gives;
        // This blank line ends the template list. Without it the note about having no skills would
        // be read as a continuation of the last bullet.
        lines << QString();
    }
    if (in.skills.isEmpty()) {
        lines << QStringLiteral("_Sin skills acordadas._");
    } else {
        for (const MegaSkill& s : in.skills)
            lines << QStringLiteral("- skill **") + s.name + QStringLiteral("** (") + s.specialty +
                         QLatin1Char(')');
    }
    return lines.join(QLatin1Char('\n'));
}

QString teamBody(const MegaInput& in) {
    if (in.experts.isEmpty())
        return QStringLiteral("_Sin expertos seleccionados: el constructor trabaja sin comité._");
    QStringList lines;
    for (const MegaExpert& e : in.experts) {
        const QString skills =
            e.skills.isEmpty() ? QStringLiteral("sin skills") : e.skills.join(QStringLiteral(", "));
        lines << QStringLiteral("- **") + e.role + QStringLiteral("** (") + e.specialty +
                     QStringLiteral("): ") + skills;
    }
    return lines.join(QLatin1Char('\n'));
}

QString decisionsBody(const MegaInput& in) {
    if (in.pendingDecisions.isEmpty())
        return QStringLiteral("_Sin decisiones pendientes: el alcance quedó cerrado en el asistente._");
    QStringList lines{
        QStringLiteral("**Pendientes (el constructor debe marcarlas como TODO, no inventarlas):**")};
    for (const QString& decision : in.pendingDecisions)
        lines << QStringLiteral("- ") + decision;
    return lines.join(QLatin1Char('\n'));
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

// These labels are printed text, separate from the enumerator names and the part keys: trama
// prints "instrucciones". The switch has no default, which lets the compiler warn when a new kind
// is not handled; a value outside the enumerators gives an empty string.
QString megaKindLabel(MegaKind kind) {
    switch (kind) {
    case MegaKind::documental:
        return QStringLiteral("documental");
    case MegaKind::contexto:
        return QStringLiteral("contexto");
    case MegaKind::visual:
        return QStringLiteral("visual");
    case MegaKind::logica:
        return QStringLiteral("lógica");
    case MegaKind::recursos:
        return QStringLiteral("recursos");
    case MegaKind::equipo:
        return QStringLiteral("equipo");
    case MegaKind::decisiones:
        return QStringLiteral("decisiones");
    case MegaKind::trama:
        return QStringLiteral("instrucciones");
    }
    return {};
}

// The numbered points follow the order of the first seven parts in buildMegaPrompt, which is also
// how renderPlanMd numbers its headings. Moving or adding a part there means renumbering the
// points here.
QString defaultWeave(const MegaInput& input) {
    QString text = QStringLiteral(
        "Vas a implementar el proyecto. Este documento es el contrato completo\n"
        "del proyecto \"");
    text += input.snapshot.name;
    text += QStringLiteral(
        "\": no improvises alcance, no inventes decisiones\n"
        "de negocio y no te salgas de la carpeta de código.\n"
        "\n"
        "Cómo leer este documento:\n"
        "1. **Identidad e intención** define el PORQUÉ: cada archivo que escribas debe\n"
        "   poder rastrearse hasta esa intención.\n"
        "2. **Contexto técnico** fija el stack: usa exactamente esos lenguajes, entornos\n"
        "   y base de datos. Si algo no existe en ese stack, dilo en vez de sustituirlo.\n"
        "3. **Cara visual** fija tokens y pantalla de referencia: respeta paleta, estilo\n"
        "   y jerarquía al generar UI");
    // Only the presence of warnings counts; their texts are not printed here. The hint goes before
    // the full stop that opens the next piece, so point 3 reads as a whole sentence with or
    // without it.
    if (!input.mockupWarnings.isEmpty()) text += QStringLiteral(" (revisa los avisos del mockup)");
    text += QStringLiteral(
        ".\n"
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
        "  esté cubierto y lo digas en \"");
    text += QStringLiteral(
        "pensamiento\".\n"
        "- Si una parte contradice a otra, gana la más específica (lógica sobre\n"
        "  contexto, contexto sobre identidad) y lo reportas al finalizar.\n");
    return text;
}

MegaPrompt buildMegaPrompt(const MegaInput& input) {
    const WizardSnapshot& s = input.snapshot;
    const QString manual = QStringLiteral("manual");
    const QString mixed = QStringLiteral("mixto");
    // Platform or languages alone make the origin "mixto"; engines, database and entities do not
    // count, so a project with only a database set is still "manual".
    const bool stackChosen = !s.platform.isEmpty() || !s.languages.isEmpty();
    MegaPrompt mega;
    mega.title = s.name.isEmpty() ? QStringLiteral("Proyecto sin nombre") : s.name;
    // The order here is the order of the printed headings, and bodyOf() depends on the key
    // "trama". Every body is computed now, so a later change of the input does not reach the
    // parts.
    mega.parts = {
        {QStringLiteral("identidad"), QStringLiteral("Identidad e intención"), MegaKind::documental,
         identityBody(input), manual},
        {QStringLiteral("contexto"), QStringLiteral("Contexto técnico"), MegaKind::contexto,
         contextBody(input), stackChosen ? mixed : manual},
        {QStringLiteral("visual"), QStringLiteral("Cara visual"), MegaKind::visual, visualBody(input), mixed},
        {QStringLiteral("logica"), QStringLiteral("Lógica (blueprint)"), MegaKind::logica, logicBody(input),
         mixed},
        {QStringLiteral("recursos"), QStringLiteral("Recursos y piezas de partida"), MegaKind::recursos,
         resourcesBody(input), mixed},
        {QStringLiteral("equipo"), QStringLiteral("Equipo experto"), MegaKind::equipo, teamBody(input),
         mixed},
        {QStringLiteral("decisiones"), QStringLiteral("Decisiones"), MegaKind::decisiones,
         decisionsBody(input), manual},
        {QStringLiteral("trama"), QStringLiteral("Instrucciones generales (lo que une todo)"),
         MegaKind::trama, defaultWeave(input), manual},
    };
    return mega;
}

// A linear search with a case-sensitive match. The pointer leads into the parts list itself, so it
// must not be used once parts are added or removed.
const MegaPart* MegaPrompt::part(const QString& key) const {
    for (const MegaPart& p : parts) {
        if (p.key == key) return &p;
    }
    return nullptr;
}

MegaPart* MegaPrompt::part(const QString& key) {
    return const_cast<MegaPart*>(std::as_const(*this).part(key));
}

QString MegaPrompt::bodyOf() const {
    const MegaPart* weave = part(QStringLiteral("trama"));
    return weave ? weave->body : QString();
}

QString MegaPrompt::renderPlanMd() const {
    return renderPlanMd(QDateTime::currentDateTime());
}

QString MegaPrompt::renderPlanMd(const QDateTime& at) const {
    // A time in another zone is converted first, and date and time are then both read from the
    // converted value. Taking the date from the unconverted one could print the wrong day near
    // midnight.
    const QDateTime local = at.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    QString out;
    auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("# plan.md — ") + title);
    line(QString());
    line(QStringLiteral("> Megaprompt de diseño de Vermilux Studio (Convención Vermilux)."));
    // Built from plain numbers, so the stamp does not depend on the system's locale. Month 3, day
    // 7 at five past nine gives "-03-07 09:05" after the year.
    line(QStringLiteral("> Generado el ") + QString::number(date.year()) + QLatin1Char('-') +
         twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day()) + QLatin1Char(' ') +
         twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) +
         QStringLiteral(
             ". Las partes marcadas como IA fueron propuestas por el modelo y revisadas por el humano."));
    line(QString());
    int number = 0;
    // Numbers come from the position in the list, starting at 1, so a removed part leaves no gap.
    // The first heading as built reads "## 1. Identidad e intención · _documental · origen:
    // manual_".
    for (const MegaPart& p : parts) {
        line(QStringLiteral("## ") + QString::number(++number) + QStringLiteral(". ") + p.title +
             QStringLiteral(" · _") + megaKindLabel(p.kind) + QStringLiteral(" · origen: ") + p.origin +
             QLatin1Char('_'));
        line(QString());
        // Bodies end differently: logicBody leaves a line break, teamBody does not. Trimming evens
        // this out, so one blank line stands before the next heading.
        line(p.body.trimmed());
        line(QString());
    }
    // The blank line left by the last part matters here: dashes directly under a paragraph would
    // turn it into a heading in Markdown.
    line(QStringLiteral("---"));
    line(QStringLiteral(
        "_Fin del megaprompt. El agente constructor recibe este documento como contexto único._"));
    return out;
}

}  // namespace vx::app
