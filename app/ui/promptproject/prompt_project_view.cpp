/*
 * Shows a prompt project as a header, an error band and a stack that holds a busy spinner, an
 * empty page or the body with its left panel, guide and page. The state object owns the data; its
 * changed signal leads to refresh(), which picks the stack page and calls the sync methods. Each
 * of those joins what its part shows into a key and rebuilds only when the key differs, while a
 * module page with an unchanged key is synced in place so its fields survive. Replaced widgets are
 * deleted later, because the click that caused the change may come from one of them. The view also
 * answers the state's dialog requests, and it carries out follow requests over several turns of
 * the event loop, dropping them once the user has navigated on.
 */
#include "ui/promptproject/prompt_project_view.h"

#include "ui/promptproject/planning_wizard.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "l10n/common_texts.h"
#include "services/prompt_project_editor.h"
#include "state/app_state.h"
#include "state/prompt_project_modules.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/megaprompt_page.h"
#include "ui/promptproject/module_page.h"
#include "ui/promptproject/module_texts.h"
#include "ui/promptproject/package_dialog.h"
#include "ui/promptproject/pp_widgets.h"
#include "ui/promptproject/record_card.h"
#include "ui/promptproject/review_page.h"
#include "ui/shell/blueprint_entry.h"
#include "ui/shell/root_shell.h"

namespace vx::app {

using namespace pp;

namespace {

constexpr Text kTitle{"Architecture", "Arquitectura"};
constexpr Text kUnsaved{"unsaved changes", "cambios sin guardar"};
constexpr Text kModules{"Modules", "Módulos"};
constexpr Text kTagline{"Your whole project, in one place.", "Todo el proyecto, en un solo lugar."};
constexpr Text kImport{"Import from current project", "Importar del proyecto actual"};
constexpr Text kCompletePlanning{"Complete planning", "Completar planeación"};
constexpr Text kOptions{"Project options", "Opciones del proyecto"};
constexpr Text kViewPackage{"View package", "Ver paquete"};
constexpr Text kExportVpp{"Export .vpp package (VPP 1.1)", "Exportar paquete .vpp (VPP 1.1)"};
constexpr Text kExportProject{"Export to project", "Exportar al proyecto"};
constexpr Text kReimport{"Reimport package", "Reimportar paquete"};
constexpr Text kDiscard{"Discard", "Descartar"};
constexpr Text kPromptProjectViewSave{"Save", "Guardar"};

constexpr Text kPromptProjectViewEmpty{
    "This project has no PromptProject yet. Import it from the current project (brief, blueprint, "
    "mockups and skills already exist) or start empty.",
    "Este proyecto aún no tiene PromptProject. Puedes importarlo del proyecto actual (brief, "
    "blueprint, mockups y skills ya existen) o empezar vacío."};
constexpr Text kCreateEmpty{"Create empty", "Crear vacío"};
constexpr Text kFootnote{
    "Importing is idempotent and deletes nothing: the blueprint becomes a diagram and pending "
    "decisions become open notes.",
    "La importación es idempotente y no borra nada: el blueprint se convierte en un diagrama y "
    "las decisiones pendientes en notas abiertas."};

constexpr Text kChooseNote{"Choose what to adjust. Your edits are kept when moving between sections.",
                           "Elija qué quiere ajustar. Sus cambios se conservan al moverse entre secciones."};
constexpr Text kCheckCorrection{"Check correction", "Comprobar corrección"};
constexpr Text kPrevious{"Previous", "Anterior"};
constexpr Text kNext{"Next", "Siguiente"};
constexpr Text kOpenInEditor{"Open in the Blueprint editor", "Abrir en el editor de Blueprint"};

constexpr Text kYourProject{"YOUR PROJECT", "SU PROYECTO"};
constexpr Text kShapeIdea{"Shape your idea", "Dé forma a su idea"};
constexpr Text kStartIdea{"Start with the idea and work toward a clear megaprompt to build it.",
                          "Empiece por la idea y avance hasta un megaprompt claro para construirla."};
constexpr Text kRefine{"Refine the idea", "Ajustar la idea"};
constexpr Text kViewMegaprompt{"View megaprompt", "Ver megaprompt"};
constexpr Text kWorkOn{"What would you like to work on?", "¿Qué quiere trabajar?"};
constexpr Text kSuggested{"Suggested next adjustment", "Siguiente ajuste sugerido"};
constexpr Text kCountRequirements{"Requirements", "Requerimientos"};
constexpr Text kCountDiagrams{"Diagrams", "Diagramas"};
constexpr Text kCountProcesses{"Processes", "Procesos"};
constexpr Text kCountScreens{"Linked screens", "Pantallas vinculadas"};
constexpr Text kCountSkills{"Project skills", "Skills del proyecto"};
constexpr Text kCountFindings{"Findings to review", "Hallazgos por revisar"};
constexpr Text kCountDelivery{"Preview and export", "Vista previa y exportación"};

constexpr Text kKeepTitle{"Keep your changes", "Conservar tus cambios"};
constexpr Text kKeepText{
    "Reimport replaces the document. Save a revision first so your edits are not lost.",
    "La reimportación sustituye el documento. Guarda primero una revisión para no perder tu "
    "edición."};
constexpr Text kKeepEditing{"Keep editing", "Seguir editando"};
constexpr Text kSaveReimport{"Save and reimport", "Guardar y reimportar"};

// The error band's text: the whole message, wrapped (inside long words too,
// such as paths) and selectable. It grows with the message up to a few lines'
// height and scrolls beyond, so a huge message cannot push the screen away.
class BandText : public QTextBrowser {
public:
    // In pixels. A message that needs 60 gets 60; one that needs 900 gets 220 and scrolls.
    static constexpr int kMaxHeight = 220;

    BandText() {
        setObjectName(QStringLiteral("pp-error"));
        setFrameShape(QFrame::NoFrame);
        // A link in a message must not make the browser navigate away from the message itself.
        setOpenLinks(false);
        setUndoRedoEnabled(false);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Fixed vertically because fit() sets the height; the layout decides only the width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(uiFont(13));
        // Without a margin the document's height is the height of its lines, which is what fit()
        // measures.
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0;"
                                     " color: %1; }")
                          .arg(theme::css(theme::kError)));
    }

    void setMessage(const QString& text) {
        // refresh() passes the message again on every change of state. Leaving early keeps the
        // user's selection and scroll position while the text is the same.
        if (text == message_) return;
        message_ = text;
        setPlainText(text);
        fit();
    }

protected:
    // A new width wraps the text differently, so the height has to be measured again.
    void resizeEvent(QResizeEvent* event) override {
        QTextBrowser::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        // The width must be set before the size is read, since the number of wrapped lines depends
        // on it.
        document()->setTextWidth(viewport()->width());
        const int height = qMin(kMaxHeight, int(std::ceil(document()->size().height())));
        // Setting the height causes another resize and so another call of this method; the
        // comparison ends that chain once the height is right.
        if (height != this->height()) setFixedHeight(height);
    }

    QString message_;
};

// A frame that acts as one large button: releasing the left button runs onClick, and an empty
// onClick is ignored. The callback may replace the page this frame stands on, so the frame has to
// survive until the base handler below has run; retirePage() ensures that by deleting later.
class ClickFrame : public QFrame {
public:
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick) onClick();
        QFrame::mouseReleaseEvent(event);
    }
};

// Counts the objects in the array under the key. A missing key or a value that is not an array
// gives 0, and entries of other kinds are passed over: [{}, "x", {}] gives 2.
int countOf(const Json& document, const char* key) {
    auto it = document.find(key);
    if (it == document.end() || !it->is_array()) return 0;
    int count = 0;
    for (const Json& item : *it)
        count += item.is_object() ? 1 : 0;
    return count;
}

// The last line of an overview card. The group number is an index into _groups(), so the cases
// must follow that list's order. Group 1 joins two counts, for example "Diagrams: 2 · Processes:
// 5".
QString groupCountLine(int group, const Json& document, const EvaluationReport& report) {
    auto count = [&](const Text& label, const char* key) {
        return tx(label) + QStringLiteral(": ") + QString::number(countOf(document, key));
    };
    switch (group) {
    case 0:
        return count(kCountRequirements, "requirements");
    case 1:
        return count(kCountDiagrams, "diagrams") + QStringLiteral(" · ") +
               count(kCountProcesses, "processes");
    case 2:
        return count(kCountScreens, "mockups");
    case 3:
        return count(kCountSkills, "skills");
    case 4:
        // The findings come from the evaluation report, not from the document as the other counts
        // do.
        return tx(kCountFindings) + QStringLiteral(": ") + QString::number(report.findings.size());
    // The remaining group has nothing to count and gets a fixed text.
    default:
        return tx(kCountDelivery);
    }
}

// The locale's name opens each rebuild key, so texts are built again in a new language even when
// the data stayed the same.
QString language() {
    return AppLocalizations::of().localeName();
}

// Style sheet rules that test a property are not evaluated again when the property changes.
// Unpolishing and polishing the button makes the style look at "selected" anew.
void setSelected(QPushButton* button, bool selected) {
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// Takes the page out of the area; it goes once control is back in the event
// loop. A module page still watching the area's viewport would build rows of
// its own at every scroll of the page after it.
void retirePage(QScrollArea* area) {
    // takeWidget() hands the page over to the caller, so it has to be deleted here; it returns
    // null while the area has no page yet.
    QWidget* old = area->takeWidget();
    if (!old) return;
    if (auto* page = qobject_cast<pp::ModulePage*>(old)) page->retire();
    old->deleteLater();
}

// Puts a new, empty page into the area and returns its layout for the caller to fill. The margins
// are defaults that a caller may change, as syncLeftPanel() does.
QVBoxLayout* scrollPage(QScrollArea* area, const QString& name) {
    // Made inside the viewport: moving a built page under the screen's style
    // sheet would polish every one of its widgets again.
    auto* page = new QWidget(area->viewport());
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 18, 24, 24);
    layout->setSpacing(8);
    // Must come before setWidget(), which deletes the area's current widget at once, even while
    // one of its buttons is still handling a click.
    retirePage(area);
    area->setWidget(page);
    return layout;
}

// Fills the overview from the working document, so unsaved edits show too. The width serves only
// to choose between one and two columns of cards.
void overviewPage(PromptProjectViewState& state, QVBoxLayout* layout, int width) {
    const Json& document = state.editor()->workingDocument();
    // A document without an identity gives a null pointer; the const operator[] must not be asked
    // for a key that is absent.
    const Json* identity = document.contains("identity") ? &document["identity"] : nullptr;
    layout->addWidget(sectionTitle(tx(kYourProject)));
    QString name = textOf(identity, "name");
    // The name falls back in steps: the document's identity, then the stored project's name, then
    // an invitation to start.
    if (name.isEmpty() && state.promptProject()) name = state.promptProject()->name;
    if (name.isEmpty()) name = tx(kShapeIdea);
    QLabel* title = label(name, 26, theme::kText, true);
    title->setObjectName(QStringLiteral("overview-name"));
    layout->addWidget(title);
    QString description = textOf(identity, "description");
    if (description.isEmpty()) description = tx(kStartIdea);
    // The label is made empty first because cappedLabelText() takes the label itself to fit the
    // description into four lines.
    QLabel* about = label(QString(), 14, theme::kSecondaryText);
    about->setObjectName(QStringLiteral("overview-description"));
    about->setText(cappedLabelText(*about, description, 4));
    // Four lines plus 4 pixels to spare: with a line spacing of 18 the limit is 76.
    about->setMaximumHeight(about->fontMetrics().lineSpacing() * 4 + 4);
    layout->addWidget(about);
    auto* buttons = new QHBoxLayout;
    QPushButton* refine = button(tx(kRefine), "filled", QStringLiteral("flag"));
    refine->setObjectName(QStringLiteral("overview-refine"));
    QPushButton* mega = button(tx(kViewMegaprompt), "outlined", QStringLiteral("article"));
    mega->setObjectName(QStringLiteral("overview-megaprompt"));
    // The click handlers run after this function has returned, so they copy a pointer to the state
    // instead of using the parameter.
    PromptProjectViewState* s = &state;
    QObject::connect(refine, &QPushButton::clicked, refine,
                     [s] { s->_selectModule(QStringLiteral("identity")); });
    QObject::connect(mega, &QPushButton::clicked, mega,
                     [s] { s->_selectModule(QStringLiteral("megaprompt")); });
    buttons->addWidget(refine);
    buttons->addWidget(mega);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addSpacing(12);
    layout->addWidget(label(tx(kWorkOn), 16, theme::kText, true));
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("architecture-overview"));
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // The same 640 is tested in resizeEvent() and syncPage(). All three must agree, or a resize
    // would miss the change of layout or rebuild for nothing.
    const bool twoColumns = width >= 640;
    const QList<QStringList>& groups = _groups();
    for (int group = 0; group < groups.size(); ++group) {
        // The group's first module stands for the group: it gives the card its name and icon and
        // is the module a click opens.
        const QString first = groups[group].first();
        auto* card = new ClickFrame;
        card->setObjectName(QStringLiteral("architecture-card-") + first);
        card->setProperty("role", QStringLiteral("card"));
        card->setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        auto* top = new QHBoxLayout;
        auto* mark = new QLabel;
        mark->setPixmap(iconPixmap(_moduleIcon(first), theme::kAccent, 20));
        top->addWidget(mark);
        top->addWidget(label(tx(_stepLabel(group)), 14, theme::kText, true), 1);
        auto* arrow = new QLabel;
        arrow->setPixmap(iconPixmap(QStringLiteral("arrow_forward"), theme::kSecondaryText, 18));
        top->addWidget(arrow);
        column->addLayout(top);
        column->addWidget(label(tx(_stepHint(group)), 12.5, theme::kSecondaryText));
        column->addWidget(label(groupCountLine(group, document, state.report()), 12, theme::kAccent));
        card->onClick = [s, first] { s->_selectModule(first); };
        if (twoColumns) {
            // Fills row by row: group 3 lands in row 1, column 1.
            grid->addWidget(card, group / 2, group % 2);
        } else {
            grid->addWidget(card, group, 0);
        }
    }
    layout->addWidget(cards);
    // Only the report's first finding is suggested, and with no findings the heading is left out
    // as well.
    if (!state.report().findings.isEmpty()) {
        layout->addSpacing(12);
        layout->addWidget(label(tx(kSuggested), 16, theme::kText, true));
        layout->addWidget(_findingCard(state, state.report().findings.first()));
    }
}

// Joins the parts of a report that decide whether a fixed page is built again. Score 80, summary
// "ok" and one finding with code C1 on target t give "80|okC1/t;" followed by the counts.
QString reportSignature(const EvaluationReport& report) {
    QString key = QString::number(report.score) + QLatin1Char('|') + report.summary;
    for (const Finding& finding : report.findings)
        key += finding.code + QLatin1Char('/') + finding.target + QLatin1Char(';');
    for (auto it = report.counts.begin(); it != report.counts.end(); ++it)
        key += it.key() + QString::number(it.value());
    return key;
}

// Searches depth first in the order of the children and returns the first line edit or plain text
// edit, or null. A hidden widget is skipped with everything inside it, so the focus does not go to
// a field in a closed section.
QWidget* firstTextInput(QWidget* root) {
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // children() also lists layouts and other objects that are not widgets.
        if (!widget || widget->isHidden()) continue;
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) return widget;
        if (QWidget* inner = firstTextInput(widget)) return inner;
    }
    return nullptr;
}

}  // namespace

// Builds the lasting frame once; afterwards only the header, the empty page, the guide and the
// contents of the two scroll areas are replaced. The widgets and layouts created without a parent
// here are adopted when they are added to a layout or to the stack below.
PromptProjectView::PromptProjectView(AppState* app, QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<PromptProjectViewState>(app)),
      headerHolder_(new QVBoxLayout),
      errorBand_(new QFrame(this)),
      errorText_(nullptr),
      stack_(new QStackedWidget(this)),
      busyPage_(new QWidget),
      body_(new QWidget),
      leftArea_(new QScrollArea),
      guideHolder_(new QVBoxLayout),
      pageArea_(new QScrollArea) {
    setObjectName(QStringLiteral("pp-screen"));
    // A plain QWidget subclass does not paint the background its style sheet gives it unless this
    // attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setFont(uiFont(13));
    setStyleSheet(screenStyle());
    // From here on the state can ask this view for its dialogs. The destructor takes the pointer
    // back.
    state_->setDialogs(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    headerHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(headerHolder_);

    errorBand_->setProperty("role", QStringLiteral("band"));
    errorBand_->setObjectName(QStringLiteral("pp-error-band"));
    auto* band = new QVBoxLayout(errorBand_);
    band->setContentsMargins(12, 8, 12, 8);
    // refresh() casts errorText_ back to BandText, so no other class may be put here.
    errorText_ = new BandText;
    band->addWidget(errorText_);
    auto* bandRow = new QHBoxLayout;
    bandRow->setContentsMargins(20, 0, 20, 8);
    bandRow->addWidget(errorBand_);
    column->addLayout(bandRow);

    auto* busy = new QVBoxLayout(busyPage_);
    busy->addStretch(1);
    busy->addWidget(new Spinner(busyPage_), 0, Qt::AlignHCenter);
    busy->addStretch(1);
    stack_->addWidget(busyPage_);

    // Body: left panel | divider | guide and page.
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    leftArea_->setObjectName(QStringLiteral("pp-left-panel"));
    leftArea_->setWidgetResizable(true);
    leftArea_->setFrameShape(QFrame::NoFrame);
    // The panel has a fixed width and its texts wrap, so it scrolls only vertically.
    leftArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(leftArea_);
    auto* divider = new QFrame;
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::css(theme::kDivider)));
    row->addWidget(divider);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    guideHolder_->setContentsMargins(0, 0, 0, 0);
    right->addLayout(guideHolder_);
    pageArea_->setWidgetResizable(true);
    pageArea_->setFrameShape(QFrame::NoFrame);
    right->addWidget(pageArea_, 1);
    row->addLayout(right, 1);
    stack_->addWidget(body_);
    column->addWidget(stack_, 1);

    // Connected only after the whole frame exists, since refresh() touches nearly every part of
    // it.
    connect(state_.get(), &PromptProjectViewState::changed, this, &PromptProjectView::refresh);
    connect(state_.get(), &PromptProjectViewState::notice, this,
            [this](const LocalizedText& text) { showSnackBar(this, text.in(AppLocalizations::of(this))); });
    // No signal has told the view about the state it starts with, so the first contents are built
    // by hand.
    refresh();
}

PromptProjectView::~PromptProjectView() {
    // The state is a member and still alive in this body, but it must not keep a pointer to a view
    // that is going away.
    state_->setDialogs(nullptr);
}

// Depends on the width of the whole window, not of this view: from 1100 pixels on the panel gets
// 252, at 1099 it gets 216.
int PromptProjectView::leftPanelWidth() const {
    const QWidget* top = window();
    return (top ? top->width() : width()) >= 1100 ? 252 : 216;
}

void PromptProjectView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    leftArea_->setFixedWidth(leftPanelWidth());
    // The overview lays out its cards by width.
    if (state_->selectedModule() == QLatin1String("overview")) {
        const bool two = pageArea_->viewport()->width() >= 640;
        // The signature ends with the number of columns built. It is compared with what fits now,
        // so dragging the window rebuilds the cards only when the 640 limit is crossed: from 600
        // to 700 the ending is "#1" while two fit. Before the first page the signature is empty
        // and matches neither.
        if (pageSignature_.endsWith(two ? QLatin1String("#1") : QLatin1String("#2"))) syncPage();
    }
}

void PromptProjectView::changeEvent(QEvent* event) {
    // Translated texts are set when widgets are built, so a change of language needs new widgets
    // and not just a sync.
    if (event->type() == QEvent::LanguageChange) forceRebuild();
    QWidget::changeEvent(event);
}

// The built keys contain separators and are never empty, so clearing the stored ones makes every
// comparison fail and the next refresh rebuilds each part it reaches.
void PromptProjectView::forceRebuild() {
    headerKey_.clear();
    emptyKey_.clear();
    leftKey_.clear();
    guideKey_.clear();
    pageKey_.clear();
    pageSignature_.clear();
    refresh();
}

// Brings the whole screen in line with the state. It is cheap to call often, since the parts
// compare their keys before they build anything.
void PromptProjectView::refresh() {
    // Building widgets can raise signals that lead back here. A nested call returns at once, so no
    // part is replaced while it is being built.
    if (refreshing_) return;
    refreshing_ = true;
    syncHeader();
    const auto& error = state_->errorText();
    errorBand_->setVisible(error.has_value());
    if (error) {
        static_cast<BandText*>(errorText_)->setMessage(error->in(AppLocalizations::of(this)));
    }
    // The spinner only covers the body. The body's widgets are left as they are and come back with
    // their fields when the work is done.
    if (state_->busy()) {
        stack_->setCurrentWidget(busyPage_);
    } else if (!state_->editor()) {
        const QString key = language();
        // The empty page shows nothing but fixed texts, so the language is its whole key.
        if (!emptyPage_ || key != emptyKey_) {
            emptyKey_ = key;
            if (emptyPage_) {
                // removeWidget() does not delete the page, and the import or create button on it
                // may be the sender of the current click, hence the later deletion.
                stack_->removeWidget(emptyPage_);
                emptyPage_->deleteLater();
            }
            emptyPage_ = new QWidget;
            emptyPage_->setObjectName(QStringLiteral("pp-empty"));
            auto* outer = new QVBoxLayout(emptyPage_);
            outer->addStretch(1);
            auto* box = new QWidget;
            // A fixed width lets the wrapped texts take their full height.
            box->setFixedWidth(520);
            auto* column = new QVBoxLayout(box);
            auto* mark = new QLabel;
            mark->setPixmap(iconPixmap(QStringLiteral("description"), theme::kAccent, 40));
            column->addWidget(mark, 0, Qt::AlignHCenter);
            QLabel* text = label(tx(kPromptProjectViewEmpty), 14, theme::kText);
            text->setAlignment(Qt::AlignCenter);
            column->addWidget(text);
            auto* buttons = new QHBoxLayout;
            buttons->addStretch(1);
            QPushButton* import = button(tx(kImport), "filled", QStringLiteral("download"));
            import->setObjectName(QStringLiteral("pp-empty-import"));
            QPushButton* create = button(tx(kCreateEmpty), "outlined", QStringLiteral("add"));
            create->setObjectName(QStringLiteral("pp-empty-create"));
            PromptProjectViewState* s = state_.get();
            connect(import, &QPushButton::clicked, this, [s] { s->_import(); });
            connect(create, &QPushButton::clicked, this, [s] { s->_createEmpty(); });
            buttons->addWidget(import);
            buttons->addWidget(create);
            buttons->addStretch(1);
            column->addLayout(buttons);
            QLabel* foot = muted(tx(kFootnote));
            foot->setAlignment(Qt::AlignCenter);
            column->addWidget(foot);
            outer->addWidget(box, 0, Qt::AlignHCenter);
            outer->addStretch(1);
            stack_->addWidget(emptyPage_);
        }
        stack_->setCurrentWidget(emptyPage_);
    } else {
        // The parts are brought up to date before the body is shown, so an outdated page does not
        // flash up when the stack switches.
        leftArea_->setFixedWidth(leftPanelWidth());
        syncLeftPanel();
        syncGuide();
        syncPage();
        stack_->setCurrentWidget(body_);
    }
    refreshing_ = false;
    // Taken last, when the page of the selected module exists and the guard is released. Taking
    // the request removes it from the state, so it is followed once.
    if (std::optional<FollowRequest> request = state_->takeFollowRequest()) follow(*request);
}

void PromptProjectView::syncHeader() {
    PromptProjectViewState& s = *state_;
    // The header counts a project as open only when both the editor and the project are there,
    // because the code below reads both.
    const bool open = s.editor() != nullptr && s.promptProject().has_value();
    // Whatever the header shows or enables a button by must be part of this key, or it would stay
    // out of date. In order: language, open, dirty, busy, megaprompt page, planning, assistant.
    // For locale "en", an open project without edits, nothing running and the assistant available
    // it starts "en|1|0|0|0|0|1".
    QString key = language() + QLatin1Char('|') + QString::number(open) + QLatin1Char('|') +
                  QString::number(s._dirty()) + QLatin1Char('|') + QString::number(s.busy()) +
                  QLatin1Char('|') + QString::number(s.selectedModule() == QLatin1String("megaprompt")) +
                  QLatin1Char('|') + QString::number(s.planning()) + QLatin1Char('|') +
                  QString::number(s._assistantAvailable());
    if (open)
        key += QLatin1Char('|') + s.promptProject()->name + QString::number(s.promptProject()->revision);
    // The ids, names and revisions fill the switcher's menu, so a change in another project also
    // rebuilds the header.
    for (const PromptProjectSummary& summary : s.summaries())
        key += QLatin1Char('|') + summary.id + summary.name + QString::number(summary.revision);
    if (header_ && key == headerKey_) return;
    headerKey_ = key;
    if (header_) {
        // The deletion waits for the event loop; without hiding, the old header could be drawn
        // beside the new one until then.
        header_->hide();
        header_->deleteLater();
    }
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("pp-header"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(24, 16, 20, 12);
    auto* titles = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(label(tx(kTitle), 24, theme::kText, true));
    // The handlers below copy this pointer. The state belongs to the view, which is their
    // receiver, so it is there whenever they run.
    PromptProjectViewState* state = state_.get();
    if (open) {
        QLabel* revision = label(QStringLiteral("v") + QString::number(s.promptProject()->revision), 12,
                                 theme::kSecondaryText, true);
        revision->setObjectName(QStringLiteral("pp-revision"));
        // label() makes wrapping labels; a badge with a border has to stay on one line.
        revision->setWordWrap(false);
        revision->setStyleSheet(
            QStringLiteral("color: %1; border: 1px solid %2; border-radius: 9px; padding: 1px 8px;")
                .arg(theme::css(theme::kSecondaryText), theme::css(theme::kStrongBorder)));
        titleRow->addWidget(revision);
        if (s._dirty()) {
            QLabel* dirty = label(tx(kUnsaved), 12, theme::kAmber, true);
            dirty->setObjectName(QStringLiteral("pp-unsaved"));
            dirty->setWordWrap(false);
            dirty->setStyleSheet(
                QStringLiteral("color: %1; border: 1px solid %1; border-radius: 9px; padding: 1px 8px;")
                    .arg(theme::css(theme::kAmber)));
            titleRow->addWidget(dirty);
        }
        // With a single project there is nothing to switch to, so the button appears from two on.
        if (s.summaries().size() >= 2) {
            QToolButton* switcher = iconButton(QStringLiteral("swap_horiz"), tx(kModules), theme::kText);
            switcher->setObjectName(QStringLiteral("pp-switcher"));
            switcher->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(switcher);
            for (const PromptProjectSummary& summary : s.summaries()) {
                QAction* action = menu->addAction(summary.name + QStringLiteral(" · v") +
                                                  QString::number(summary.revision));
                // Copied for the handler, because the list of summaries may have changed by the
                // time the menu is used.
                const QString id = summary.id;
                connect(action, &QAction::triggered, this, [state, id] { state->_switchTo(id); });
            }
            switcher->setMenu(menu);
            titleRow->addWidget(switcher);
        }
    }
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    auto* subtitle = new ElidedLabel(header_);
    subtitle->setObjectName(QStringLiteral("pp-subtitle"));
    subtitle->setColour(theme::kSecondaryText);
    subtitle->setText(open ? s.promptProject()->name : tx(kTagline));
    subtitle->setToolTipFollowsText(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);

    if (!open) {
        QPushButton* import = button(tx(kImport), "outlined", QStringLiteral("download"));
        import->setObjectName(QStringLiteral("pp-import"));
        import->setEnabled(!s.busy());
        connect(import, &QPushButton::clicked, this, [state] { state->_import(); });
        row->addWidget(import);
    } else {
        QPushButton* planning = button(tx(kCompletePlanning), "outlined", QStringLiteral("auto_awesome"));
        planning->setObjectName(QStringLiteral("complete-planning"));
        // Disabled while planning or other work runs. Both flags are in the key, so the button is
        // enabled again by a rebuild.
        planning->setEnabled(!s.planning() && !s.busy());
        connect(planning, &QPushButton::clicked, this, [state] { state->_completePlanning(); });
        row->addWidget(planning);
        // On the megaprompt page this button would lead to itself, which is why the key records
        // whether that page is selected.
        if (s.selectedModule() != QLatin1String("megaprompt")) {
            QPushButton* mega = button(QStringLiteral("Megaprompt"), "outlined", QStringLiteral("article"));
            mega->setObjectName(QStringLiteral("pp-megaprompt"));
            connect(mega, &QPushButton::clicked, this,
                    [state] { state->_selectModule(QStringLiteral("megaprompt")); });
            row->addWidget(mega);
        }
        QToolButton* options = iconButton(QStringLiteral("more_vert"), tx(kOptions), theme::kText);
        options->setObjectName(QStringLiteral("architecture-actions"));
        options->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(options);
        menu->setObjectName(QStringLiteral("architecture-actions-menu"));
        // Adds one menu entry. The number is stored as the action's data to identify it and does
        // not follow the menu's order. The lambda captures locals by reference and is only used
        // while the header is built; the callback itself is moved into the connection.
        auto add = [&](const Text& text, int value, std::function<void()> run, bool enabled = true) {
            QAction* action = menu->addAction(tx(text));
            action->setData(value);
            action->setEnabled(enabled);
            connect(action, &QAction::triggered, this, std::move(run));
        };
        add(kReevaluate, 0, [state] { state->_reevaluate(); });
        add(kViewPackage, 1, [state] { state->_showPackage(); });
        add(kExportVpp, 5, [state] { state->_exportVpp(); });
        add(kExportProject, 2, [state] { state->_writeToDisk(); });
        add(kReimport, 3, [state] { state->_reimport(); });
        // Present only with unsaved changes; the dirty flag in the key adds and removes it.
        if (s._dirty()) add(kDiscard, 4, [state] { state->_discard(); });
        options->setMenu(menu);
        row->addWidget(options);
        QPushButton* save = button(tx(kPromptProjectViewSave), "filled", QStringLiteral("save"));
        save->setObjectName(QStringLiteral("pp-save"));
        // Saving needs a change to save and no other work running.
        save->setEnabled(s._dirty() && !s.busy());
        connect(save, &QPushButton::clicked, this, [state] { state->_save(); });
        row->addWidget(save);
    }
    headerHolder_->addWidget(header_);
}

void PromptProjectView::syncLeftPanel() {
    PromptProjectViewState& s = *state_;
    const QString module = s.selectedModule();
    const int group = _groupOf(module);
    const QString status = s.statusText() ? s.statusText()->in(AppLocalizations::of(this)) : QString();
    // Holds the group and not the module: moving between two modules of the same group gives the
    // same key, so the panel stays and keeps its scroll position.
    const QString key = language() + QLatin1Char('|') + QString::number(group) + QLatin1Char('|') +
                        QString::number(module == QLatin1String("overview")) + QLatin1Char('|') + status;
    if (leftArea_->widget() && key == leftKey_) return;
    leftKey_ = key;
    QVBoxLayout* column = scrollPage(leftArea_, QStringLiteral("pp-left"));
    column->setContentsMargins(10, 14, 10, 14);
    column->setSpacing(2);
    PromptProjectViewState* state = state_.get();
    // Adds one entry to the column. The selected one gets the accent colour and an arrow at its
    // right edge. The colour is fixed into the icon here, so a change of selection needs a rebuild
    // and not just a new property.
    auto tile = [&](const QString& name, const QString& text, const QString& iconName, bool selected,
                    const QString& target) {
        QPushButton* item = button(text, "tile");
        item->setObjectName(name);
        item->setIcon(icon(iconName, selected ? theme::kAccent : theme::kSecondaryText, 18));
        setSelected(item, selected);
        if (selected) {
            auto* chevron = new QLabel(item);
            chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), theme::kAccent, 18));
            // A layout inside the button pushes the arrow to the right edge, since a push button
            // has room for only one icon of its own.
            auto* inner = new QHBoxLayout(item);
            inner->setContentsMargins(0, 0, 6, 0);
            inner->addStretch(1);
            inner->addWidget(chevron);
        }
        connect(item, &QPushButton::clicked, this, [state, target] { state->_selectModule(target); });
        column->addWidget(item);
    };
    tile(QStringLiteral("architecture-section-overview"), tx(_moduleLabel(QStringLiteral("overview"))),
         _moduleIcon(QStringLiteral("overview")), module == QLatin1String("overview"),
         QStringLiteral("overview"));
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::css(theme::kDivider)));
    column->addWidget(divider);
    const QList<QStringList>& groups = _groups();
    for (int g = 0; g < groups.size(); ++g) {
        const QString first = groups[g].first();
        // A step leads to its group's first module and stays selected for every module of that
        // group.
        tile(QStringLiteral("architecture-section-") + first, tx(_stepLabel(g)), _moduleIcon(first),
             g == group, first);
    }
    column->addSpacing(12);
    column->addWidget(muted(tx(kChooseNote)));
    // The status is part of the key, so this line appears and goes with it.
    if (!status.isEmpty()) {
        QLabel* line = label(status, 12.5, theme::kAccent);
        line->setObjectName(QStringLiteral("pp-status"));
        column->addWidget(line);
    }
    column->addStretch(1);
}

void PromptProjectView::syncGuide() {
    PromptProjectViewState& s = *state_;
    const QString module = s.selectedModule();
    // For the finding it is enough to know whether there is one, since the guide only shows or
    // leaves out the check button.
    const QString key = language() + QLatin1Char('|') + module + QLatin1Char('|') +
                        QString::number(s.focusFinding().has_value());
    if (guide_ && key == guideKey_) return;
    guideKey_ = key;
    if (guide_) {
        guide_->hide();
        guide_->deleteLater();
    }
    guide_ = new QWidget;
    guide_->setObjectName(QStringLiteral("pp-guide"));
    // Keeps a small gap above the page when the guide stays empty.
    guide_->setMinimumHeight(8);
    guideHolder_->addWidget(guide_);
    const int group = _groupOf(module);
    // A module outside every group has no step to show. The empty guide is kept all the same, so
    // the next call compares its key and does not build it again.
    if (group < 0) return;
    const QStringList& route = _route();
    // The position along the route that the previous and next buttons walk; -1 when the module is
    // not on it.
    const int position = int(route.indexOf(module));
    auto* column = new QVBoxLayout(guide_);
    column->setContentsMargins(24, 12, 24, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(label(tx(_stepLabel(group)), 15, theme::kText, true), 1);
    PromptProjectViewState* state = state_.get();
    if (s.focusFinding()) {
        QPushButton* check = button(tx(kCheckCorrection), "outlined", QStringLiteral("task_alt"));
        check->setObjectName(QStringLiteral("check-correction"));
        connect(check, &QPushButton::clicked, this, [state] { state->_reevaluate(); });
        row->addWidget(check);
    }
    QPushButton* previous = button(tx(kPrevious), "text", QStringLiteral("chevron_left"));
    previous->setObjectName(QStringLiteral("design-previous"));
    // With five modules on the route, position 0 disables this button and position 4 disables the
    // next one. A position of -1 disables both.
    previous->setEnabled(position > 0);
    QPushButton* next = button(tx(kNext), "text", QStringLiteral("chevron_right"));
    next->setObjectName(QStringLiteral("design-next"));
    next->setEnabled(position >= 0 && position < route.size() - 1);
    // Mirrors the button so that its arrow stands after the text, pointing onward.
    next->setLayoutDirection(Qt::RightToLeft);
    // Route and position are copied and belong to the module this guide was built for; selecting
    // another module changes the key and builds a guide with new values.
    connect(previous, &QPushButton::clicked, this, [state, route, position] {
        if (position > 0) state->_selectModule(route[position - 1]);
    });
    connect(next, &QPushButton::clicked, this, [state, route, position] {
        if (position + 1 < route.size()) state->_selectModule(route[position + 1]);
    });
    // Compares groups, so the button shows for each module that shares a group with the diagrams.
    if (group == _groupOf(QStringLiteral("diagrams"))) {
        // "Structure and logic": its blueprint, in its own editor; the
        // editor's diagram and megaprompt actions lead back here.
        QPushButton* editor = button(tx(kOpenInEditor), "text", QStringLiteral("schema"));
        editor->setObjectName(QStringLiteral("open-blueprint-editor"));
        AppState* app = s.app();
        connect(editor, &QPushButton::clicked, this, [this, app] { openFirstBlueprint(this, *app); });
        row->addWidget(editor);
    }
    row->addWidget(previous);
    row->addWidget(next);
    column->addLayout(row);
    const QStringList& members = _groups()[group];
    // A group with one module needs no choice; its step name above already says where the user is.
    if (members.size() >= 2) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const QString& member : members) {
            QPushButton* chip = button(tx(_moduleLabel(member)), "chip");
            chip->setObjectName(QStringLiteral("design-module-") + member);
            setSelected(chip, member == module);
            connect(chip, &QPushButton::clicked, this, [state, member] { state->_selectModule(member); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
}

// Decides between leaving the page, syncing it and building it anew. A rebuild loses the focus,
// the cursor and whatever a field holds that the state does not, so module pages are rebuilt only
// when the key changes.
void PromptProjectView::syncPage() {
    PromptProjectViewState& s = *state_;
    const QString module = s.selectedModule();
    // Names what a page is bound to. The editor's address is included because a page built for one
    // editor object must not go on working with another, and the replacement count because the
    // document can be replaced under the same project and module.
    const QString key = language() + QLatin1Char('|') + s.promptProjectId() + QLatin1Char('-') + module +
                        QLatin1Char('|') + QString::number(s.replacements()) + QLatin1Char('|') +
                        QString::number(quintptr(s.editor())) + QLatin1Char('|') +
                        QString::number(s._assistantAvailable());
    // buildPage() tests the same three names. A fixed page added to only one of the two places
    // would be built as one kind and compared as the other.
    const bool fixedPage = module == QLatin1String("overview") || module == QLatin1String("review") ||
                           module == QLatin1String("megaprompt");
    if (!fixedPage) {
        if (key != pageKey_ || !modulePage_) {
            pageKey_ = key;
            buildPage();
        } else {
            // The same page with possibly new data: its widgets stay and take over the current
            // values.
            modulePage_->sync();
        }
        return;
    }
    // The three fixed pages have no fields: they are built again when what
    // they show changed.
    QString signature = reportSignature(s.report()) + QLatin1Char('|') +
                        (s.statusText() ? s.statusText()->en : QString()) + QLatin1Char('|') +
                        QString::number(s.pendingPseudocode().size());
    if (module == QLatin1String("overview")) {
        // The cards show counts and the identity's texts, so the document's shape and the
        // identity's full JSON go in, while an edit elsewhere need not rebuild the page.
        signature += documentShape(s.editor()->workingDocument());
        const Json& document = s.editor()->workingDocument();
        if (document.contains("identity")) signature += QString::fromStdString(document["identity"].dump());
        // Must stay the last part appended for the overview: resizeEvent() reads the column count
        // from the end of the signature.
        signature += pageArea_->viewport()->width() >= 640 ? QStringLiteral("#2") : QStringLiteral("#1");
    } else if (module == QLatin1String("megaprompt")) {
        // This page depends on the whole document, so the full snapshot text is compared.
        signature += s.editor()->snapshotText();
    }
    if (key == pageKey_ && signature == pageSignature_) return;
    pageKey_ = key;
    pageSignature_ = signature;
    buildPage();
}

void PromptProjectView::buildPage() {
    PromptProjectViewState& s = *state_;
    const QString module = s.selectedModule();
    // Read before the page is replaced, since taking out the old one resets the scroll bar.
    const int scroll = pageArea_->verticalScrollBar()->value();
    // The area's object name remembers which project and module it showed last, so it must be
    // compared before the next line overwrites it.
    const bool samePage = pageArea_->objectName() == s.promptProjectId() + QLatin1Char('-') + module;
    pageArea_->setObjectName(s.promptProjectId() + QLatin1Char('-') + module);
    if (module == QLatin1String("overview") || module == QLatin1String("review") ||
        module == QLatin1String("megaprompt")) {
        // Cleared before the old page is taken out, so sync and scroll code cannot reach a page
        // that is about to be deleted.
        modulePage_ = nullptr;
        QVBoxLayout* layout = scrollPage(pageArea_, QStringLiteral("pp-page"));
        if (module == QLatin1String("overview")) {
            overviewPage(s, layout, pageArea_->viewport()->width());
        } else if (module == QLatin1String("review")) {
            _review(s, layout);
        } else {
            megapromptPage(s, layout);
        }
        layout->addStretch(1);
    } else {
        // Created inside the viewport for the reason given in scrollPage(): it is then polished
        // only once.
        auto* page = new pp::ModulePage(s, module, pageArea_->viewport());
        retirePage(pageArea_);
        pageArea_->setWidget(page);
        modulePage_ = page;
    }
    // A page rebuilt in place keeps its scroll position.
    if (samePage) pageArea_->verticalScrollBar()->setValue(scroll);
}

// Opens the sections a request names and then scrolls to its anchor. The work is spread over turns
// of the event loop because the anchor's place is known only after the opened cards have been laid
// out.
void PromptProjectView::follow(const FollowRequest& request) {
    QPointer<PromptProjectView> self(this);
    QTimer::singleShot(0, this, [self, request] {
        // Each navigation has its own generation number. If it has moved on since the request was
        // made, the user is already elsewhere and the request is dropped.
        if (!self || self->state_->navigationGeneration() != request.generation) return;
        // The sections' flags are set; the cards follow them.
        for (const QString& key : request.sectionsToOpen)
            self->state_->setExpanded(key, true);
        // Setting the flags changes only the state; this sync makes the cards open.
        if (self->modulePage_) self->modulePage_->sync();
        // A second turn lets the layout place the opened cards, so that the anchor is not measured
        // at its old position.
        QTimer::singleShot(0, self, [self, request] {
            if (!self || self->state_->navigationGeneration() != request.generation) return;
            self->scrollToAnchor(request);
        });
    });
}

// Scrolls smoothly to the anchor and then puts the cursor into its first text field. The fixed
// pages have no anchors, so without a module page nothing happens.
void PromptProjectView::scrollToAnchor(const FollowRequest& request) {
    if (!modulePage_) return;
    AnchorFrame* anchor = modulePage_->anchors().find(request.anchor);
    // An anchor inside a section that is still closed has no useful position. The test is made
    // relative to the page, so it does not depend on the window being shown.
    if (!anchor || !anchor->isVisibleTo(modulePage_)) return;
    QScrollBar* bar = pageArea_->verticalScrollBar();
    // Measured from the top of the page, which is also the scale of the scroll bar's value.
    const int top = anchor->mapTo(modulePage_, QPoint(0, 0)).y();
    // Leaves 15 percent of the view above the anchor as context. With the anchor at 1000 and a
    // view 600 high the target is 910; with the anchor at 50 it would be -40 and is raised to the
    // bar's minimum.
    const int target =
        std::clamp(top - int(pageArea_->viewport()->height() * 0.15), bar->minimum(), bar->maximum());
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(180);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    QPointer<PromptProjectView> self(this);
    QPointer<AnchorFrame> place(anchor);
    // The focus waits until the scrolling has ended. By then the page may have been rebuilt or the
    // user may have moved on, so the view, the anchor and the generation are all checked again.
    connect(animation, &QPropertyAnimation::finished, this, [self, place, request] {
        if (!self || !place || self->state_->navigationGeneration() != request.generation) return;
        if (!place->isVisible()) return;
        if (QWidget* input = firstTextInput(place)) input->setFocus(Qt::OtherFocusReason);
    });
    // The animation deletes itself when it stops, so no member has to keep it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns at once; the answer arrives later through the callback, which gets the wizard's result,
// or nullopt if the wizard no longer exists.
void PromptProjectView::openPlanningWizard(std::shared_ptr<PlanningAssistant> assistant, const Json& document,
                                           const QString& language,
                                           std::function<void(std::optional<Json>)> done) {
    auto* wizard = new PlanningWizard(std::move(assistant), document, language, this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    planningWizard_ = wizard;
    // The wizard deletes itself on closing, so the handler holds it weakly and must read the
    // result while finished is being emitted.
    QPointer<PlanningWizard> guard(wizard);
    connect(wizard, &QDialog::finished, this,
            [guard, done = std::move(done)](int) { done(guard ? guard->result() : std::nullopt); });
    // Asynchronous: the screen stays responsive to its own state meanwhile.
    wizard->open();
}

// Blocks until the user has chosen and returns true only for saving and reimporting. The save
// itself is left to the caller.
bool PromptProjectView::confirmReimport() {
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("reimport-confirm"));
    box.setWindowTitle(tx(kKeepTitle));
    box.setText(tx(kKeepText));
    box.setTextFormat(Qt::PlainText);
    QPushButton* keep = box.addButton(tx(kKeepEditing), QMessageBox::RejectRole);
    QPushButton* save = box.addButton(tx(kSaveReimport), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("reimport-keep"));
    save->setObjectName(QStringLiteral("reimport-save"));
    // Escape and closing the window count as going on with editing, the choice that changes
    // nothing.
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == save;
}

// The dialog lives on the stack, so it is gone when this call returns; the call blocks until the
// user closes it.
void PromptProjectView::showPackage(const QList<ExportFile>& files, qint64 revision, bool dirty) {
    PackageDialog dialog(files, revision, dirty, this);
    dialog.exec();
}

std::optional<QString> PromptProjectView::savePackageLocation(const FileTypeGroup& type,
                                                              const QString& confirmText,
                                                              const QString& suggestedName) {
    // The host's answer goes back unchanged, nullopt included; this view only adds itself as the
    // dialog's parent.
    return host().saveFileLocation(this, type, confirmText, suggestedName);
}

}  // namespace vx::app
