/*
 * Runs the selected node's pseudocode through the core with inputs and data stores typed by the
 * user, then shows the trace, the errors and the variables. The constructor builds the widgets
 * once. refresh() derives what they show from the controller's selection and the stored results,
 * and it runs again on controller changes, on language changes and around each run. _run() is the
 * one writer of those results: a full run replaces the trace and the last reply, while a click on
 * a trace step runs again up to that step and replaces just the variables shown.
 */
#include "ui/editor/console/simulation_console.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "common/core_exception.h"
#include "common/json_parse.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/console/trace_model.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/typed_values.h"

namespace vx::app {
namespace {

constexpr Text kEmpty{
    "Select a node with pseudocode to simulate it. The console runs the approved design as-is, "
    "with your scenario data.",
    "Seleccione un nodo con pseudocódigo para simularlo. La consola ejecuta el diseño aprobado "
    "tal cual, con sus datos de escenario."};
constexpr Text kInputs{"Scenario inputs", "Entradas del escenario"};
constexpr Text kNoInputs{"This process declares no RECIBIR: it runs without inputs.",
                         "Este proceso no declara RECIBIR: corre sin entradas."};
constexpr Text kStores{"Data stores (JSON)", "Almacenes (JSON)"};
constexpr Text kRun{"Run", "Ejecutar"};
constexpr Text kTrace{"Execution trace", "Traza de ejecución"};
// Singular forms come first, then plural ones, each in English and Spanish.
constexpr PluralText kSteps{{"# step", "# paso"}, {"# steps", "# pasos"}};
constexpr Text kNotRun{
    "Not run yet. Define inputs and press Run: the trace will show every pseudocode step.",
    "Sin ejecutar todavía. Defina entradas y pulse Ejecutar: la traza mostrará cada paso del "
    "pseudocódigo."};
constexpr Text kVariablesEnd{"Variables at the end", "Variables al terminar"};
// The trailing space is needed: refresh() appends the step number directly.
constexpr Text kVariablesAt{"Variables at step ", "Variables en el paso "};
constexpr PluralText kNeverRan{{"# statement never ran", "# sentencia sin ejecutar"},
                               {"# statements never ran", "# sentencias sin ejecutar"}};
// Starts with a space because refresh() joins it straight onto the kNeverRan sentence.
constexpr Text kNotCovered{" (branches this scenario did not cover)",
                           " (ramas no cubiertas por este escenario)"};

constexpr int kConsoleHeight = 240;
constexpr int kEmptyHeight = 120;
// The two side columns have fixed widths and the trace column takes what is left, so these 250 +
// 260 pixels and two 1-pixel dividers are the part that cannot shrink.
constexpr int kScenarioWidth = 250;
constexpr int kVariablesWidth = 260;
constexpr int kStoresHeight = 54;

// Depth first, in the order of the text: a statement's own variable, then its nested statements. A
// name is kept where it first appears, so receiving a, then b in one branch and a again in the
// other gives a, b.
void walkInputs(const std::vector<Statement>& statements, QStringList& names) {
    for (const Statement& s : statements) {
        if (s.op == StatementOp::recibir) {
            // A statement without a variable counts as the empty name, which like the others is
            // listed at most once.
            const QString name = s.variable.value_or(QString());
            if (!names.contains(name)) names.append(name);
        }
        walkInputs(s.body, names);
        walkInputs(s.thenBody, names);
        walkInputs(s.elseBody, names);
    }
}

// Strings lose their JSON quotes, other values keep their JSON form: "abc" becomes abc, 12 stays
// 12.
QString entryText(const Json& value) {
    return value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump());
}

// Returns the column's widget and hands its layout back through `layout`. The layout is installed
// on the widget, which therefore owns it.
QWidget* column(QWidget* parent, QVBoxLayout*& layout) {
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    return widget;
}

}  // namespace

QStringList _inputVars(const std::vector<Statement>& statements) {
    QStringList names;
    walkInputs(statements, names);
    return names;
}

SimulationConsole::SimulationConsole(EditorController* controller, QWidget* parent)
    : QFrame(parent), controller_(controller) {
    setObjectName(QStringLiteral("simulationConsole"));
    // arg() binds to the literal alone, not to the sum, so percent signs in inspectorStyle() are
    // left as they are.
    setStyleSheet(inspectorStyle() + QStringLiteral("QListView { background: transparent; border: none; }"
                                                    "QFrame#consoleDivider { background: %1; }")
                                         .arg(theme::css(theme::kDivider)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order of addWidget fixes the page numbers refresh() relies on: 0 is the empty page, 1
    // the console.
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    // Nothing to simulate.
    auto* empty = new QWidget(pages_);
    auto* emptyRow = new QHBoxLayout(empty);
    emptyRow->setContentsMargins(20, 0, 20, 0);
    emptyRow->setSpacing(12);
    QLabel* terminal = iconLabel(empty);
    terminal->setPixmap(iconPixmap(QStringLiteral("terminal"), theme::kFaintText, 26, devicePixelRatioF()));
    emptyRow->addWidget(terminal);
    emptyText_ = wrappedLabel("consoleEmptyText", theme::kSecondaryText, empty);
    emptyText_->setFont(uiFont(13));
    emptyRow->addWidget(emptyText_, 1);
    pages_->addWidget(empty);

    auto* running = new QWidget(pages_);
    auto* row = new QHBoxLayout(running);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Appends to `row` at the moment of the call, so each call must stand between the two columns
    // it separates.
    auto divider = [&] {
        auto* line = new QFrame(running);
        line->setObjectName(QStringLiteral("consoleDivider"));
        line->setFixedWidth(1);
        row->addWidget(line);
    };

    // Scenario column.
    QVBoxLayout* scenario = nullptr;
    QWidget* scenarioColumn = column(running, scenario);
    scenarioColumn->setFixedWidth(kScenarioWidth);
    inputsTitle_ = sectionLabel("scenarioInputsTitle", scenarioColumn);
    scenario->addWidget(inputsTitle_);
    auto* inputsArea = new QScrollArea(scenarioColumn);
    auto* inputsContent = new QWidget;
    inputsLayout_ = scrollColumn(inputsArea, inputsContent);
    inputsLayout_->setContentsMargins(0, 0, 4, 0);
    inputsLayout_->setSpacing(4);
    noInputs_ = wrappedLabel("noInputsText", theme::kFaintText, inputsContent);
    inputsLayout_->addWidget(noInputs_);
    // The stretch has to stay the last item, because inputField() inserts new fields just before
    // it.
    inputsLayout_->addStretch(1);
    scenario->addWidget(inputsArea, 1);
    storesTitle_ = sectionLabel("dataStoresTitle", scenarioColumn);
    scenario->addWidget(storesTitle_);
    storesField_ = new QPlainTextEdit(scenarioColumn);
    storesField_->setObjectName(QStringLiteral("storesField"));
    storesField_->setFont(monospaceFont(12));
    storesField_->setFixedHeight(kStoresHeight);
    // Starts as an empty object, so a run works without touching this field.
    storesField_->setPlainText(QStringLiteral("{}"));
    scenario->addWidget(storesField_);
    runButton_ = textButton("runButton", "filled", scenarioColumn);
    runButton_->setIcon(icon(QStringLiteral("play_arrow"), theme::kOnAccent, 18));
    // The lambda drops the signal's checked flag, which must not arrive as a step number; without
    // one, _run() makes a full run.
    connect(runButton_, &QPushButton::clicked, this, [this] { _run(); });
    scenario->addWidget(runButton_);
    row->addWidget(scenarioColumn);
    divider();

    // Trace column.
    QVBoxLayout* traceLayout = nullptr;
    QWidget* traceColumn = column(running, traceLayout);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    traceTitle_ = sectionLabel("traceTitle", traceColumn);
    header->addWidget(traceTitle_);
    header->addStretch(1);
    status_ = textLabel("runStatus", traceColumn);
    status_->setFont(uiFont(12, QFont::DemiBold));
    header->addWidget(status_);
    returned_ = new ElidedLabel(QStringLiteral("runReturned"), traceColumn);
    returned_->setToolTipFollowsText(true);
    returned_->setFont(uiFont(12));
    // Limits how much of the header a long returned value can take; the full text goes to the
    // tooltip.
    returned_->setMaximumWidth(220);
    returned_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->addWidget(returned_);
    traceLayout->addLayout(header);
    errors_ = wrappedLabel("runErrors", theme::kError, traceColumn);
    errors_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    traceLayout->addWidget(errors_);
    notRun_ = wrappedLabel("notRunText", theme::kFaintText, traceColumn);
    traceLayout->addWidget(notRun_);
    // The view owns neither its model nor its delegate, so both are given parents that delete
    // them.
    traceModel_ = new TraceModel(this);
    trace_ = new QListView(traceColumn);
    trace_->setObjectName(QStringLiteral("traceList"));
    trace_->setModel(traceModel_);
    trace_->setItemDelegate(new TraceDelegate(trace_));
    // Lets the view measure one row and reuse the result, which keeps long traces cheap. It
    // requires the delegate to give all rows the same height.
    trace_->setUniformItemSizes(true);
    trace_->setMouseTracking(true);
    trace_->setSelectionMode(QAbstractItemView::NoSelection);
    trace_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(trace_, &QListView::clicked, this,
            [this](const QModelIndex& index) { _run(index.data(TraceModel::stepRole).toLongLong()); });
    traceLayout->addWidget(trace_, 1);
    row->addWidget(traceColumn, 1);
    divider();

    // Variables column.
    QVBoxLayout* variablesLayout = nullptr;
    QWidget* variablesColumn = column(running, variablesLayout);
    variablesColumn->setFixedWidth(kVariablesWidth);
    variablesTitle_ = sectionLabel("variablesTitle", variablesColumn);
    variablesLayout->addWidget(variablesTitle_);
    variables_ = new QPlainTextEdit(variablesColumn);
    variables_->setObjectName(QStringLiteral("variablesText"));
    variables_->setReadOnly(true);
    variables_->setFont(monospaceFont(12));
    variablesLayout->addWidget(variables_, 1);
    unvisited_ = wrappedLabel("unvisitedLine", theme::kAmber, variablesColumn);
    variablesLayout->addWidget(unvisited_);
    unvisitedEntries_ = textLabel("unvisitedEntries", variablesColumn);
    unvisitedEntries_->setWordWrap(true);
    unvisitedEntries_->setFont(monospaceFont(11));
    unvisitedEntries_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    // Room for two lines, the same number refresh() cuts the text to.
    unvisitedEntries_->setMaximumHeight(2 * QFontMetrics(monospaceFont(11)).lineSpacing() + 2);
    variablesLayout->addWidget(unvisitedEntries_);
    row->addWidget(variablesColumn);
    pages_->addWidget(running);

    // Connected and called last, since refresh() touches nearly every widget made above and also
    // fills in the texts left out here.
    connect(controller_, &EditorController::changed, this, &SimulationConsole::refresh);
    refresh();
}

SimulationConsole::~SimulationConsole() = default;

// Null when no node is selected or the node has no spec. The pointer leads into the controller's
// own node, so it is fetched anew for each use and not stored.
const Program* SimulationConsole::_program() const {
    const BlueprintNode* node = controller_->selectedNode();
    return node && node->spec ? &node->spec->content.pseudocode : nullptr;
}

// Finds the field for a name or makes it. Fields are kept by name, not by node, so two programs
// that both receive x share one field and its text.
QLineEdit* SimulationConsole::inputField(const QString& name) {
    for (const auto& [known, field] : inputFields_)
        if (known == name) return field;
    QWidget* content = noInputs_->parentWidget();
    auto* box = new QWidget(content);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(2);
    QLabel* caption = captionLabel("inputCaption", box);
    caption->setText(name);
    QLineEdit* field = lineField("inputField", box);
    field->setProperty("input", name);
    boxColumn->addWidget(caption);
    boxColumn->addWidget(field);
    // Before the closing stretch: with just the hint and the stretch present, count() is 2 and the
    // first field goes to index 1, the next to index 2.
    inputsLayout_->insertWidget(inputsLayout_->count() - 1, box);
    inputFields_.append({name, field});
    return field;
}

// Safe to repeat: it changes widgets but not the results of a run, so any change of state can
// simply be followed by a call.
void SimulationConsole::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const Program* program = _program();
    // A program without statements is treated like no program at all.
    if (!program || program->statements.empty()) {
        setTextIfChanged(emptyText_, l10n.text(kEmpty));
        pages_->setCurrentIndex(0);
        setFixedHeight(kEmptyHeight);
        return;
    }
    pages_->setCurrentIndex(1);
    setFixedHeight(kConsoleHeight);

    // Scenario: the fields of this program's inputs; fields made for earlier
    // programs stay (and are sent) but are not shown.
    const QStringList names = _inputVars(program->statements);
    // The fields must exist before the next loop decides which are visible.
    for (const QString& name : names)
        inputField(name);
    // Hides the box around the field, so that its caption goes with it.
    for (const auto& [name, field] : inputFields_)
        field->parentWidget()->setVisible(names.contains(name));
    setSectionTitle(inputsTitle_, l10n.text(kInputs));
    noInputs_->setVisible(names.isEmpty());
    setTextIfChanged(noInputs_, l10n.text(kNoInputs));
    setSectionTitle(storesTitle_, l10n.text(kStores));
    runButton_->setText(l10n.text(kRun));
    runButton_->setEnabled(!running_);

    // Trace.
    setSectionTitle(traceTitle_, l10n.text(kTrace));
    // Null until a full run has returned a reply; the sections below treat that as nothing to
    // show.
    const Json* reply = lastResult_ ? &*lastResult_ : nullptr;
    status_->setVisible(reply != nullptr);
    returned_->setVisible(false);
    if (reply) {
        // Only a boolean true counts as success; a missing member or one of another type shows the
        // cross.
        const Json* ok = read::presentMember(*reply, "ok");
        const bool success = ok && ok->is_boolean() && ok->get<bool>();
        const Json* steps = read::presentMember(*reply, "steps");
        const qint64 count = steps && steps->is_number() ? steps->get<qint64>() : 0;
        setTextIfChanged(status_, (success ? QStringLiteral("✓") : QStringLiteral("✗")) +
                                      QStringLiteral(" · ") + l10n.plural(count, kSteps));
        setSheet(status_, QStringLiteral("color: %1;").arg(theme::css(success ? kSuccess : theme::kError)));
        if (const Json* value = read::presentMember(*reply, "returned")) {
            returned_->setText(QStringLiteral("→ ") + toQString(value->dump()));
            returned_->setVisible(true);
        }
    }
    // The text of a failed call and the errors inside a reply can appear together, because a
    // failed call leaves the previous reply in place.
    QStringList errorLines;
    if (errorText_) errorLines.append(*errorText_);
    if (const Json* errors = reply ? read::presentMember(*reply, "errors") : nullptr;
        errors && errors->is_array()) {
        for (const Json& error : *errors) {
            const Json* message = read::presentMember(error, "message");
            const Json* code = read::presentMember(error, "code");
            // A message "bad value" with code "E1" reads "✗ bad value (E1)"; a missing part is
            // left blank.
            errorLines.append(QStringLiteral("✗ ") + (message ? entryText(*message) : QString()) +
                              QStringLiteral(" (") + (code ? entryText(*code) : QString()) +
                              QLatin1Char(')'));
        }
    }
    errors_->setVisible(!errorLines.isEmpty());
    setTextIfChanged(errors_, errorLines.join(QLatin1Char('\n')));
    const Json* trace = reply ? read::presentMember(*reply, "trace") : nullptr;
    const bool hasTrace = trace && trace->is_array() && !trace->empty();
    // A trace implies a reply, so the hint goes away after the first reply even if its trace is
    // empty.
    notRun_->setVisible(!hasTrace && !reply);
    setTextIfChanged(notRun_, l10n.text(kNotRun));
    // The rows themselves are replaced in _run(); here just the focused step follows, and an empty
    // value means none.
    traceModel_->setFocusStep(focusStep_);

    // Variables.
    setSectionTitle(variablesTitle_, focusStep_ ? l10n.text(kVariablesAt) + QString::number(*focusStep_)
                                                : l10n.text(kVariablesEnd));
    // With a step in focus the final variables are never used as a substitute: if that run gave
    // none, a dash is shown.
    const Json* variables = focusStep_ ? (stepVariables_ ? &*stepVariables_ : nullptr)
                                       : (reply ? read::presentMember(*reply, "variables") : nullptr);
    const QString pretty = variables ? toQString(variables->dump(2)) : QStringLiteral("—");
    // Setting the text again would reset the cursor and the scroll position, and refresh() also
    // runs for changes that have nothing to do with the variables.
    if (variables_->toPlainText() != pretty) variables_->setPlainText(pretty);
    const Json* coverage = reply ? read::presentMember(*reply, "coverage") : nullptr;
    const Json* unvisited = coverage ? read::presentMember(*coverage, "unvisited_roots") : nullptr;
    const bool hasUnvisited = unvisited && unvisited->is_array() && !unvisited->empty();
    unvisited_->setVisible(hasUnvisited);
    unvisitedEntries_->setVisible(hasUnvisited);
    if (hasUnvisited) {
        setTextIfChanged(unvisited_,
                         l10n.plural(qint64(unvisited->size()), kNeverRan) + l10n.text(kNotCovered));
        QStringList entries;
        // Entries 3 and 7 become "#3 #7".
        for (const Json& entry : *unvisited)
            entries.append(QLatin1Char('#') + entryText(entry));
        setTextIfChanged(
            unvisitedEntries_,
            cappedLabelText(*unvisitedEntries_, entries.join(QLatin1Char(' ')), 2, kVariablesWidth));
    }
}

// Without maxSteps this is a full run, which replaces the trace and the reply and clears the
// focus. With it, the program runs again from the start and stops at that step. The call to the
// core is synchronous, and its outcome is shown by the closing refresh().
void SimulationConsole::_run(std::optional<qint64> maxSteps) {
    const Program* program = _program();
    if (!program) return;
    // Keeps the Run button disabled, so each way out below has to reset it before its refresh().
    running_ = true;
    errorText_.reset();
    refresh();

    const QString storesText = storesField_->toPlainText();
    // Only a wholly empty field stands for {}; blanks are passed to the parser. The array also has
    // to outlive the parse, which sees it through a string_view.
    const QByteArray stores = storesText.isEmpty() ? QByteArrayLiteral("{}") : storesText.toUtf8();
    Json data;
    try {
        data = parseOrderedJson(std::string_view(stores.constData(), std::size_t(stores.size())));
    } catch (const Json::exception& error) {
        // Leaves before the core is called, so the previous trace and variables stay on show
        // beside the error.
        running_ = false;
        errorText_ = QStringLiteral("JSON de almacenes inválido: ") + QString::fromUtf8(error.what());
        refresh();
        return;
    }
    // Valid JSON that is not an object, such as [1], is replaced by an empty object without an
    // error.
    if (!data.is_object()) data = Json::object();
    Json inputs = Json::object();
    for (const auto& [name, field] : inputFields_)
        inputs[toStdString(name)] = _parseInputValue(field->text());

    // A statement's effect comes before its step is counted, so a run whose
    // limit refuses step N holds the variables as step N left them.
    const qint64 limit = maxSteps ? std::max<qint64>(*maxSteps - 1, 0) : kFullRunSteps;
    try {
        Json reply = controller_->core()->simulatePseudocode(program->toJson(), inputs, data, limit);
        if (maxSteps) {
            // Set after the core has returned, so a call that throws leaves the earlier focus and
            // variables alone. The rest of this shortened reply is dropped: the status and the
            // trace still describe the full run.
            focusStep_ = maxSteps;
            const Json* variables = read::presentMember(reply, "variables");
            stepVariables_ = variables ? std::optional<Json>(*variables) : std::nullopt;
        } else {
            const Json* trace = read::presentMember(reply, "trace");
            // `trace` points into `reply`, so it has to be used before the move below.
            traceModel_->setTrace(trace ? *trace : Json());
            lastResult_ = std::move(reply);
            focusStep_.reset();
            stepVariables_.reset();
        }
    } catch (const AppException& error) {
        errorText_ = error.toString();
    } catch (const std::exception& error) {
        errorText_ = QString::fromUtf8(error.what());
    }
    running_ = false;
    refresh();
}

// Texts are set in refresh(), so one call is enough to switch the console to the new language.
void SimulationConsole::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refresh();
    QFrame::changeEvent(event);
}

}  // namespace vx::app
