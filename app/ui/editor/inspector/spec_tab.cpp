/*
 * Shows a component's specification as editable fields and writes each edit straight into the
 * working spec, then calls the commit callback. refresh goes the opposite way, from spec to
 * fields, and sets the pointer that the edit handlers and row bindings read through. It must
 * therefore run before the first edit, and the spec must stay alive while the tab can still be
 * edited. The three list fields need more care, as their text can hold blank lines and spaces that
 * the stored lists lack; the items last read from each field are kept to decide whether its text
 * must be rewritten.
 */
#include "ui/editor/inspector/spec_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "model/spec.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/row_list_editor.h"
#include "ui/editor/inspector/typed_values.h"

namespace vx::app {
namespace {

constexpr Text kDraft{"Draft", "Borrador"};
constexpr Text kAccepted{"Accepted", "Aceptada"};
constexpr Text kValidated{"Validated", "Validada"};
constexpr Text kCreate{"Create specification", "Crear especificación"};
constexpr Text kSpecTabObjective{"Functional objective", "Objetivo funcional"};
constexpr Text kInputs{"Input data", "Datos de entrada"};
constexpr Text kOutputs{"Output data", "Datos de salida"};
constexpr Text kVariables{"Variables", "Variables"};
constexpr Text kRules{"Business rules (one per line)", "Reglas de negocio (una por línea)"};
constexpr Text kConstraints{"Constraints (one per line)", "Restricciones (una por línea)"};
constexpr Text kCriteria{"Acceptance criteria (one per line)", "Criterios de aceptación (uno por línea)"};
constexpr Text kInstructions{"Implementation instructions", "Instrucciones de implementación"};
constexpr Text kMiniPrompt{"Component mini-prompt", "Mini-prompt del componente"};
constexpr Text kMiniPromptText{
    "Persistent context and instruction handed to the agent for this component.",
    "Contexto e instrucción persistente que se entrega al agente al trabajar sobre "
    "este componente."};
constexpr Text kMiniPromptHint{"Specific instruction for the agent…",
                               "Instrucción particular para el agente…"};
constexpr Text kName{"Name", "Nombre"};
constexpr Text kType{"Type", "Tipo"};
constexpr Text kVariable{"Variable", "Variable"};
constexpr Text kInitial{"Initial value (optional)", "Valor inicial (opcional)"};

const QColor kDraftColour = theme::kSecondaryText;
const QColor kAcceptedColour = kSuccess;
const QColor kValidatedColour = theme::kAccent;

// Keeps "no value" and "empty" as one state: clearing a type or an initial value stores none,
// which the row shows as empty text again.
std::optional<QString> noneWhenEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The ports of one list, name and type.
RowListEditor::Binding portsBinding(ComponentSpec** spec, QList<DataPort> SpecContent::*ports,
                                    const std::function<void()>& commit) {
    // Goes through the tab's own pointer at each call, since refresh can point it at another spec;
    // a plain ComponentSpec* taken at construction would still be null.
    auto list = [spec, ports]() -> QList<DataPort>& { return (*spec)->content.*ports; };
    return {
        [list] { return int(list().size()); },
        [list](int row, int field) {
            const DataPort& port = list()[row];
            return field == 0 ? port.name : port.dataType.value_or(QString());
        },
        [list, commit](int row, int field, const QString& text) {
            DataPort& port = list()[row];
            if (field == 0) {
                port.name = text;
            } else {
                port.dataType = noneWhenEmpty(text);
            }
            commit();
        },
        [list, commit](int row) {
            list().removeAt(row);
            commit();
        },
        [list, commit] {
            list().append(DataPort{});
            commit();
        },
    };
}

// Whether the list's items joined by line breaks read as the list again:
// each is trimmed, not empty and one line.
bool readsAsItself(const QStringList& items) {
    // Decides whether refresh may keep the list itself instead of splitting the field's text: {"a
    // b", "c"} passes, while {"a "} and {""} fail because _lines would give {"a"} and an empty
    // list. An empty list passes, as its joined text has no items either.
    for (const QString& item : items)
        if (item.isEmpty() || item.front().isSpace() || item.back().isSpace() ||
            item.contains(QLatin1Char('\n')))
            return false;
    return true;
}

}  // namespace

QStringList _lines(const QString& text) {
    return splitTrimmed(text, QLatin1Char('\n'));
}

// Gives the items of the whole text while splitting only the page being edited, where that is
// possible. It falls back to _lines on the full text when the field is not paged or when a page
// edge cuts a line in two, since the two halves would then count as separate items.
QStringList SpecTab::readLines(int list, const QString& text) {
    const TextPager& pager = lists_[list]->pager();
    const qsizetype start = pager.start();
    // With the text "a\nb\nc\n", start 2 and length 2, the page is "b\n". The character before it
    // and its last character are both line breaks, so before becomes {"a"} and after {"c"}.
    const qsizetype end = start + pager.length();
    // The page's lines are the text's own when the page starts and ends at line breaks.
    const bool whole = (start == 0 || text.at(start - 1) == QLatin1Char('\n')) &&
                       (end == text.size() || (end > 0 && text.at(end - 1) == QLatin1Char('\n')));
    if (!pager.paged() || !whole) return _lines(text);
    AroundPage& around = around_[list];
    // The cached items are tied to the pager's generation; while that number stays the same, the
    // text outside the page is taken as unchanged.
    if (around.generation != pager.generation()) {
        around.generation = pager.generation();
        around.before = _lines(text.first(start));
        around.after = _lines(text.sliced(end));
    }
    return around.before + _lines(text.sliced(start, pager.length())) + around.after;
}

SpecTab::SpecTab(std::function<void()> commit, QWidget* parent)
    : QScrollArea(parent), commit_(std::move(commit)) {
    setObjectName(QStringLiteral("specTab"));
    auto* content = new QWidget;
    QVBoxLayout* column = scrollColumn(this, content);

    auto* statusRow = new QHBoxLayout;
    status_ = textLabel("specStatusChip", content);
    status_->setFont(uiFont(11, QFont::Bold));
    statusRow->addWidget(status_);
    statusRow->addStretch(1);
    create_ = textButton("createSpecButton", "outline", content);
    // No field is written here: the working spec already has the content shown, so a commit is all
    // that is needed.
    connect(create_, &QPushButton::clicked, this, [this] { commit_(); });
    statusRow->addWidget(create_);
    column->addLayout(statusRow);
    column->addSpacing(8);

    // The references are to the tab's member pointers, which are filled here, so each connect on a
    // field has to come after the call that makes it. The order of calls is also the order in the
    // column.
    auto textField = [&](QLabel*& caption, TextArea*& field, const char* captionName, const char* fieldName,
                         int lines) {
        caption = captionLabel(captionName, content);
        field = new TextArea(fieldName, lines, content);
        column->addWidget(caption);
        column->addWidget(field);
        column->addSpacing(6);
    };
    textField(objectiveCaption_, objective_, "objectiveCaption", "objectiveField", 2);
    connect(objective_, &TextArea::edited, this, [this](const QString& text) {
        working_->content.objective = text;
        commit_();
    });

    auto listSection = [&](QLabel*& title, RowListEditor*& editor, const char* titleName, const char* name,
                           Text first, Text second, int firstStretch, int secondStretch) {
        column->addSpacing(6);
        title = sectionLabel(titleName, content);
        editor = new RowListEditor(name, first, second, firstStretch, secondStretch, content);
        column->addWidget(title);
        column->addWidget(editor);
    };
    // The last two numbers are the fields' stretches: with 3 and 2 the name gets three fifths of
    // the width the two fields share.
    listSection(inputsTitle_, inputs_, "inputsTitle", "inputsEditor", kName, kType, 3, 2);
    listSection(outputsTitle_, outputs_, "outputsTitle", "outputsEditor", kName, kType, 3, 2);
    listSection(variablesTitle_, variables_, "variablesTitle", "variablesEditor", kVariable, kInitial, 1, 1);
    inputs_->setBinding(portsBinding(&working_, &SpecContent::inputs, commit_));
    outputs_->setBinding(portsBinding(&working_, &SpecContent::outputs, commit_));
    auto variables = [this]() -> QList<VariableDecl>& { return working_->content.variables; };
    variables_->setBinding({
        [variables] { return int(variables().size()); },
        [variables](int row, int field) {
            const VariableDecl& v = variables()[row];
            return field == 0 ? v.name : v.initialValue.value_or(QString());
        },
        [this, variables](int row, int field, const QString& text) {
            VariableDecl& v = variables()[row];
            if (field == 0) {
                v.name = text;
            } else {
                v.initialValue = noneWhenEmpty(text);
            }
            commit_();
        },
        [this, variables](int row) {
            variables().removeAt(row);
            commit_();
        },
        [this, variables] {
            variables().append(VariableDecl{});
            commit_();
        },
    });
    column->addSpacing(10);

    const char* listNames[3][2] = {{"businessRulesCaption", "businessRulesField"},
                                   {"constraintsCaption", "constraintsField"},
                                   {"acceptanceCaption", "acceptanceField"}};
    // The position in these arrays identifies the list: 0 is rules, 1 constraints, 2 criteria.
    // refresh has its own arrays of captions and lists in the same order, so both places must
    // change together.
    QStringList SpecContent::*listMembers[3] = {&SpecContent::businessRules, &SpecContent::constraints,
                                                &SpecContent::acceptanceCriteria};
    for (int i = 0; i < 3; ++i) {
        textField(listCaptions_[i], lists_[i], listNames[i][0], listNames[i][1], 3);
        QStringList SpecContent::*member = listMembers[i];
        // The field keeps the text as typed; the list stored is its lines.
        connect(lists_[i], &TextArea::edited, this, [this, member, i](const QString& text) {
            // This must happen before the commit, which may lead to a refresh. The assignment that
            // follows makes the spec and the tab share one list buffer, so that refresh recognises
            // the list by its pointer and leaves the typed text alone.
            listsRead_[i] = readLines(i, text);
            working_->content.*member = listsRead_[i];
            commit_();
        });
    }
    textField(instructionsCaption_, instructions_, "instructionsCaption", "instructionsField", 3);
    connect(instructions_, &TextArea::edited, this, [this](const QString& text) {
        working_->content.implementationInstructions = text;
        commit_();
    });

    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("miniPromptBox"));
    // QLabel derives from QFrame, so a bare QFrame selector would also put the border and
    // background on the labels inside; the object name limits the rule to the box.
    box->setStyleSheet(
        QStringLiteral("QFrame#miniPromptBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(rgba(theme::kAccent, 0.06), rgba(theme::kAccent, 0.30)));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 12);
    boxColumn->setSpacing(6);
    auto* boxTitle = new QHBoxLayout;
    boxTitle->setSpacing(6);
    QLabel* robot = iconLabel(box);
    robot->setPixmap(iconPixmap(QStringLiteral("smart_toy"), theme::kAccent, 16, devicePixelRatioF()));
    boxTitle->addWidget(robot);
    miniPromptTitle_ = sectionLabel("miniPromptTitle", box);
    miniPromptTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kAccent)));
    boxTitle->addWidget(miniPromptTitle_, 1);
    boxColumn->addLayout(boxTitle);
    miniPromptText_ = wrappedLabel("miniPromptText", theme::kSecondaryText, box);
    boxColumn->addWidget(miniPromptText_);
    miniPrompt_ = new TextArea("miniPromptField", 5, box);
    connect(miniPrompt_, &TextArea::edited, this, [this](const QString& text) {
        working_->content.miniPrompt = text;
        commit_();
    });
    boxColumn->addWidget(miniPrompt_);
    column->addSpacing(6);
    column->addWidget(box);
    column->addStretch(1);
}

void SpecTab::refresh(ComponentSpec* working, bool attached, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Set before the row editors are refreshed, as their bindings read the spec through it.
    working_ = working;
    const SpecContent& c = working->content;

    // Any status other than accepted or validated is shown as a draft.
    const Text* status = &kDraft;
    QColor colour = kDraftColour;
    if (working->status == SpecStatus::accepted) {
        status = &kAccepted;
        colour = kAcceptedColour;
    } else if (working->status == SpecStatus::validated) {
        status = &kValidated;
        colour = kValidatedColour;
    }
    setTextIfChanged(status_, l10n.text(*status));
    // One colour is used at three strengths: full for the text, 0.12 for the fill and 0.40 for the
    // border.
    setSheet(status_, QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                     " border-radius: 10px; padding: 2px 10px; }")
                          .arg(theme::css(colour), rgba(colour, 0.12), rgba(colour, 0.40)));
    create_->setVisible(!attached);
    create_->setText(l10n.text(kCreate));

    setTextIfChanged(objectiveCaption_, l10n.text(kSpecTabObjective));
    syncText(objective_, c.objective, force);
    setSectionTitle(inputsTitle_, l10n.text(kInputs));
    inputs_->refresh(force);
    setSectionTitle(outputsTitle_, l10n.text(kOutputs));
    outputs_->refresh(force);
    setSectionTitle(variablesTitle_, l10n.text(kVariables));
    variables_->refresh(force);

    const Text* captions[3] = {&kRules, &kConstraints, &kCriteria};
    const QStringList* lists[3] = {&c.businessRules, &c.constraints, &c.acceptanceCriteria};
    for (int i = 0; i < 3; ++i) {
        setTextIfChanged(listCaptions_[i], l10n.text(*captions[i]));
        const QStringList& stored = *lists[i];
        // QStringList shares its data until one copy is changed, so equal pointers and sizes mean
        // equal items without comparing them. The tab's copy keeps the buffer alive, so its
        // address cannot have been reused for other items.
        const bool same =
            listsRead_[i].constData() == stored.constData() && listsRead_[i].size() == stored.size();
        // The stored list is not the one last read here, so the field's present text is split to
        // find out what it says; if the items turn out equal, the text still stays as it is.
        if (!same) listsRead_[i] = _lines(lists_[i]->text());
        // Items are compared, not texts. After typing "a" and a line break the stored list is
        // {"a"}, which joins to "a"; writing that back would take away the line break just typed.
        if (force || listsRead_[i] != stored) {
            syncText(lists_[i], stored.join(QLatin1Char('\n')), force, false);
            // Keeping the stored list itself lets the next refresh pass the pointer test. An item
            // such as " a" would not read back the same, so in that case the field's actual
            // reading is kept.
            listsRead_[i] = readsAsItself(stored) ? stored : _lines(lists_[i]->text());
        }
    }
    setTextIfChanged(instructionsCaption_, l10n.text(kInstructions));
    syncText(instructions_, c.implementationInstructions, force);
    setSectionTitle(miniPromptTitle_, l10n.text(kMiniPrompt));
    setTextIfChanged(miniPromptText_, l10n.text(kMiniPromptText));
    miniPrompt_->setPlaceholderText(l10n.text(kMiniPromptHint));
    syncText(miniPrompt_, c.miniPrompt, force);
}

}  // namespace vx::app
