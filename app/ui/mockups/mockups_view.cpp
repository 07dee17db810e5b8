/*
 * Builds the mockups screen once, then keeps it in step with the MockupsViewState it owns. Clicks
 * call the state, the state emits changed, and refresh copies its data back into the header, the
 * gallery and the canvas area, so handlers don't touch the widgets themselves. Fixed texts are set
 * in retranslate, which runs at construction and on each language change. The canvas, layer list
 * and inspector work on the same state object through a plain pointer. When the state needs an
 * answer from the user it calls back through MockupsHost, which this view implements with dialogs.
 */
#include "ui/mockups/mockups_view.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/mockups/mockup_canvas.h"
#include "ui/mockups/mockup_inspector.h"
#include "ui/mockups/mockup_layers.h"

namespace vx::app {

namespace {

constexpr Text kMockupsViewSubtitle{"Reference screens for the design and megaprompt",
                                    "Pantallas de referencia para el diseño y megaprompt"};
constexpr Text kUnsaved{"● unsaved", "● sin guardar"};
constexpr Text kValidate{"Validate", "Validar"};
constexpr Text kLinkDesign{"Link design", "Vincular diseño"};
constexpr Text kMockupsViewSave{"Save", "Guardar"};
constexpr Text kBlank{"Blank screen", "Pantalla vacía"};
constexpr Text kExample{"Create example mockup", "Crear mockup de ejemplo"};
constexpr Text kMockupsViewEmpty{"No mockups yet. Create the login example to start editing.",
                                 "Aún no hay mockups. Cree el ejemplo de login para empezar a editar."};
constexpr Text kRevision{"revision ", "revisión "};
constexpr Text kLayers{"LAYERS · back to front", "CAPAS · de fondo a frente"};
constexpr Text kMockupsViewDelete{"Delete", "Eliminar"};
constexpr Text kLeave{"Save your draft before switching screens.",
                      "Guarda el borrador antes de cambiar de pantalla."};
constexpr Text kMockupsViewClose{"The mockups have unsaved changes.",
                                 "Los mockups tienen cambios sin guardar."};
constexpr Text kChooserTitle{"Link to design", "Vincular al diseño"};
constexpr Text kMockupsViewCancel{"Cancel", "Cancelar"};
constexpr Text kSelect{"Select a mockup", "Seleccione un mockup"};
constexpr Text kAdd{"Add", "Añadir"};
constexpr Text kAddTip{"Add element", "Añadir elemento"};
constexpr Text kFit{"Fit", "Ajustado"};

constexpr int kGalleryWidth = 232;

// The language is looked up from the widget on each call, so calling this again after a language
// change gives the new text.
QString local(const QWidget* widget, const Text& text) {
    return AppLocalizations::of(widget).text(text);
}

// Makes a line one pixel thick that stretches along its length. setFixedSize sets the minimum as
// well as the maximum, so the long side's minimum is put back to 1 afterwards; otherwise the line
// would demand QWIDGETSIZE_MAX pixels and force the layout to that size.
QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedSize(orientation == Qt::Vertical ? QSize(1, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, 1));
    if (orientation == Qt::Vertical) {
        line->setMinimumHeight(1);
    } else {
        line->setMinimumWidth(1);
    }
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(theme::kDivider)));
    return line;
}

QString buttonStyle(bool primary) {
    return primary ? QStringLiteral(
                         "QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                         " padding: 7px 14px; font-weight: 600; }"
                         "QPushButton:disabled { background: %3; color: %4; }")
                         .arg(theme::css(theme::kAccent), theme::css(theme::kOnAccent),
                              theme::css(theme::kDivider), theme::css(theme::kFaintText))
                   : QStringLiteral(
                         "QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                         " border-radius: 8px; padding: 7px 14px; }"
                         "QPushButton:disabled { color: %3; }")
                         .arg(theme::css(theme::kText), theme::css(theme::kStrongBorder),
                              theme::css(theme::kFaintText));
}

// The button comes without a text. The caller keeps the pointer in a member so that retranslate
// can label it.
QPushButton* button(const QString& objectName, bool primary, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(uiFont(13, QFont::Medium));
    b->setStyleSheet(buttonStyle(primary));
    return b;
}

// The chooser of the prompt project to link: one button per option.
class DesignChooser : public ScrimDialog {
public:
    // Builds one button per option plus a cancel button. A choice button stores its id before it
    // accepts, so the caller can read chosen as soon as the dialog has closed with Accepted.
    DesignChooser(QWidget* parent, const QString& title, const QList<PromptProjectSummary>& options,
                  const QString& cancel)
        : ScrimDialog(parent, QStringLiteral("linkDesignDialog"), QStringLiteral("dialogCard")) {
        card()->setStyleSheet(dialogStyleSheet(theme::kPanel));
        setStyleSheet(dialogStyleSheet(theme::kPanel));
        auto* column = new QVBoxLayout(card());
        column->setContentsMargins(20, 18, 20, 16);
        auto* heading = new QLabel(title, card());
        heading->setObjectName(QStringLiteral("dialogTitle"));
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(uiFont(16, QFont::DemiBold));
        column->addWidget(heading);
        for (const PromptProjectSummary& option : options) {
            // A name is shown as typed: "&" is no shortcut mark here.
            QString label = option.name;
            // Qt reads a single "&" in a button text as a shortcut mark and hides it. "R&D" is
            // passed as "R&&D" and shows as "R&D".
            label.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QPushButton* choice = dialogButton(label, "text", QStringLiteral("design-") + option.id);
            // The id is captured by value, because option is a reference to a list element that
            // the click handler must not depend on.
            connect(choice, &QPushButton::clicked, this, [this, id = option.id] {
                chosen = id;
                accept();
            });
            column->addWidget(choice);
        }
        QPushButton* dismiss = dialogButton(cancel, "text", QStringLiteral("linkDesignCancel"));
        connect(dismiss, &QPushButton::clicked, this, &QDialog::reject);
        column->addWidget(dismiss, 0, Qt::AlignRight);
    }
    // Stays empty until an option is clicked; cancelling leaves it empty.
    std::optional<QString> chosen;
};

}  // namespace

// The state is created in the initialiser list because the canvas, the layer list and the
// inspector receive its pointer while they are built. It gets this view as its MockupsHost, a
// private base that only the class itself can convert to. retranslate and refresh come last, since
// they use widgets from all the build methods and would meet null pointers if called earlier.
MockupsView::MockupsView(AppState* app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      state_(std::make_unique<MockupsViewState>(app, static_cast<MockupsHost*>(this))) {
    setObjectName(QStringLiteral("mockups-view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider(Qt::Horizontal, this));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildGallery());
    body->addWidget(divider(Qt::Vertical, this));
    body->addWidget(buildCanvasArea(), 1);
    // The inspector and the divider to its left share one container, so refresh hides both with a
    // single call and no stray line remains.
    inspectorBlock_ = new QWidget(this);
    auto* inspectorRow = new QHBoxLayout(inspectorBlock_);
    inspectorRow->setContentsMargins(0, 0, 0, 0);
    inspectorRow->setSpacing(0);
    inspectorRow->addWidget(divider(Qt::Vertical, inspectorBlock_));
    inspector_ = new MockupInspector(state_.get(), inspectorBlock_);
    inspectorRow->addWidget(inspector_);
    body->addWidget(inspectorBlock_);
    column->addLayout(body, 1);

    // An edit that the header, gallery or size label shows comes as `changed`;
    // `nodeEdited` only concerns the canvas and the inspector.
    connect(state_.get(), &MockupsViewState::changed, this, &MockupsView::refresh);
    // Changes of the app state are ignored until the view has been shown once. Nothing is lost by
    // that, because showEvent runs firstShow and update itself.
    connect(app_, &AppState::changed, this, [this] {
        if (firstShown_) state_->update();
    });
    // The two callbacks let the shared guard ask whether work is unsaved and save it. They capture
    // this, so the returned id is kept and the destructor uses it to take the registration back.
    unsavedSource_ =
        registerUnsavedSource(UnsavedSource{kMockupsViewClose, [this] { return state_->hasUnsavedWork(); },
                                            [this] { return state_->saveAll(); }});
    retranslate();
    refresh();
}

// Clearing alive_ makes shown() answer false from here on, so the state can tell that its host is
// going away. Unregistering must happen in the body, while state_ still exists, because the
// registered callbacks go through it. The members are destroyed only after the body has finished.
MockupsView::~MockupsView() {
    alive_ = false;
    unregisterUnsavedSource(unsavedSource_);
}

QWidget* MockupsView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new QLabel(QStringLiteral("Mockups"), header);
    title_->setObjectName(QStringLiteral("mockupsTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(uiFont(22, QFont::Bold));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kText)));
    titles->addWidget(title_);
    subtitle_ = new ElidedLabel(QStringLiteral("mockupsSubtitle"), header);
    subtitle_->setFont(uiFont(13));
    subtitle_->setColour(theme::kSecondaryText);
    titles->addWidget(subtitle_);
    // The titles take all the spare width, which pushes the marker and the buttons to the right
    // edge.
    row->addLayout(titles, 1);
    unsavedMarker_ = new QLabel(header);
    unsavedMarker_->setObjectName(QStringLiteral("unsavedMarker"));
    unsavedMarker_->setTextFormat(Qt::PlainText);
    unsavedMarker_->setFont(uiFont(12, QFont::DemiBold));
    unsavedMarker_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kAmber)));
    row->addWidget(unsavedMarker_);
    validate_ = button(QStringLiteral("validateMockup"), false, header);
    link_ = button(QStringLiteral("linkDesign"), false, header);
    save_ = button(QStringLiteral("saveMockup"), true, header);
    row->addWidget(validate_);
    row->addWidget(link_);
    row->addWidget(save_);
    connect(validate_, &QPushButton::clicked, this, [this] {
        // Qt doesn't support exceptions that leave a slot, so an AppException from the validation
        // is caught here and handed to the state as an error to show.
        try {
            state_->_validate();
        } catch (const AppException& error) {
            state_->_showError(error.toString());
        }
    });
    connect(link_, &QPushButton::clicked, this, [this] { state_->_linkToScreen(); });
    connect(save_, &QPushButton::clicked, this, [this] { state_->_save(); });
    return header;
}

// Lays out the two create buttons, the mockup rows and the layer block from top to bottom. The
// rows themselves are not made here: refreshGallery fills rows_ from the state.
QWidget* MockupsView::buildGallery() {
    auto* gallery = new QWidget(this);
    gallery->setObjectName(QStringLiteral("mockupGallery"));
    gallery->setFixedWidth(kGalleryWidth);
    auto* column = new QVBoxLayout(gallery);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    blank_ = button(QStringLiteral("blankScreen"), true, gallery);
    example_ = button(QStringLiteral("exampleMockup"), false, gallery);
    column->addWidget(blank_);
    column->addWidget(example_);
    connect(blank_, &QPushButton::clicked, this, [this] { state_->_create(false); });
    connect(example_, &QPushButton::clicked, this, [this] { state_->_seed(); });

    auto* list = new QWidget(gallery);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(2);
    emptyHint_ = new QLabel(list);
    emptyHint_->setObjectName(QStringLiteral("emptyGallery"));
    emptyHint_->setTextFormat(Qt::PlainText);
    emptyHint_->setWordWrap(true);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setFont(uiFont(12));
    emptyHint_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
    // The hint must stay the first item of rows_. refreshGallery clears the layout from index 1
    // on, so anything else put in front of it would cause the hint to be deleted.
    rows_->addWidget(emptyHint_);
    column->addWidget(list);

    layersBlock_ = new QWidget(gallery);
    auto* layersColumn = new QVBoxLayout(layersBlock_);
    layersColumn->setContentsMargins(0, 0, 0, 0);
    layersColumn->setSpacing(6);
    layersColumn->addWidget(divider(Qt::Horizontal, layersBlock_));
    layersHeading_ = new QLabel(layersBlock_);
    layersHeading_->setTextFormat(Qt::PlainText);
    layersHeading_->setFont(uiFont(11, QFont::Bold, 0.6));
    layersHeading_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    layersColumn->addWidget(layersHeading_);
    auto* scroll = new QScrollArea(layersBlock_);
    // The scroll area resizes the layer list to its own width; without this the list would keep
    // its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layers_ = new MockupLayers(state_.get(), scroll);
    scroll->setWidget(layers_);
    layersColumn->addWidget(scroll, 1);
    column->addWidget(layersBlock_, 1);
    // While the layer block is visible its stretch of 1 takes the free height. When no mockup is
    // open the block is hidden, and this spacer absorbs the height instead and keeps the buttons
    // and rows at the top.
    column->addStretch(0);
    return gallery;
}

// Builds a stack of two pages: index 0 is the placeholder and index 1 the toolbar, issue strip and
// canvas. refreshCanvasArea selects them by number, so the order of the two addWidget calls on
// area_ matters.
QWidget* MockupsView::buildCanvasArea() {
    area_ = new QStackedWidget(this);
    placeholder_ = new QLabel(area_);
    placeholder_->setObjectName(QStringLiteral("canvasPlaceholder"));
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setTextFormat(Qt::PlainText);
    placeholder_->setFont(uiFont(14));
    placeholder_->setStyleSheet(QStringLiteral("color: %1; background: %2;")
                                    .arg(theme::css(theme::kSecondaryText), theme::css(theme::kBackground)));
    area_->addWidget(placeholder_);

    auto* open = new QWidget(area_);
    auto* column = new QVBoxLayout(open);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 8, 12, 8);
    add_ = new QToolButton(open);
    add_->setObjectName(QStringLiteral("addElement"));
    add_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu at once, as the button has no action of its own. The menu is still
    // empty here and gets its entries in retranslate.
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setIcon(icon(QStringLiteral("add"), theme::kAccent, 18));
    auto* menu = new QMenu(add_);
    menu->setObjectName(QStringLiteral("addMenu"));
    add_->setMenu(menu);
    toolbar->addWidget(add_);
    toolbar->addStretch(1);
    sizeLabel_ = new QLabel(open);
    sizeLabel_->setObjectName(QStringLiteral("sizeLabel"));
    sizeLabel_->setTextFormat(Qt::PlainText);
    sizeLabel_->setFont(uiFont(12));
    sizeLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    toolbar->addWidget(sizeLabel_);
    column->addLayout(toolbar);
    issues_ = new QWidget(open);
    issues_->setObjectName(QStringLiteral("issueStrip"));
    // Makes the strip paint the style sheet background that refreshCanvasArea gives it, which is
    // the tint for errors or for warnings.
    issues_->setAttribute(Qt::WA_StyledBackground);
    issueLines_ = new QVBoxLayout(issues_);
    issueLines_->setContentsMargins(14, 6, 14, 6);
    issueLines_->setSpacing(2);
    column->addWidget(issues_);
    canvas_ = new MockupCanvas(state_.get(), open);
    column->addWidget(canvas_, 1);
    area_->addWidget(open);
    return area_;
}

// Sets every fixed text again and rebuilds the add menu, whose labels are translated too. It can
// run any number of times, but only after the three build methods. The size label and the revision
// lines mix text with data, so they are left to the refresh at the end.
void MockupsView::retranslate() {
    const bool spanish = AppLocalizations::of(this).isSpanish();
    subtitle_->setText(local(this, kMockupsViewSubtitle));
    unsavedMarker_->setText(local(this, kUnsaved));
    validate_->setText(local(this, kValidate));
    link_->setText(local(this, kLinkDesign));
    save_->setText(local(this, kMockupsViewSave));
    blank_->setText(local(this, kBlank));
    example_->setText(local(this, kExample));
    emptyHint_->setText(local(this, kMockupsViewEmpty));
    layersHeading_->setText(local(this, kLayers));
    placeholder_->setText(local(this, kSelect));
    add_->setText(local(this, kAdd));
    add_->setToolTip(local(this, kAddTip));
    QMenu* menu = add_->menu();
    // clear also deletes the actions the menu owns, and their connections go with them, so
    // repeated calls don't leave duplicate entries.
    menu->clear();
    for (const auto& entry : WireEnumTraits<VisualKind>::entries) {
        // The screen kind gets no entry, so this menu can't add a screen node.
        if (entry.value == VisualKind::screen) continue;
        const VisualKind kind = entry.value;
        const QString label = visualKindLabel(kind, spanish);
        QAction* action = menu->addAction(label);
        // The object name is built from the wire name and not from the label, so it stays the same
        // in both languages.
        action->setObjectName(QStringLiteral("add-") + QString::fromLatin1(entry.wire));
        // The label is captured along with the kind, so _addNode receives the name in the language
        // the menu was built in.
        connect(action, &QAction::triggered, this, [this, kind, label] { state_->_addNode(kind, label); });
    }
    // The key holds no language, so it would still match after a switch and the rows would keep
    // the old word for "revision". Emptying it makes refreshGallery rebuild them.
    galleryKey_.clear();
    refresh();
}

void MockupsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void MockupsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Loading waits for the first show, and later shows skip it. The flag is set before the calls,
    // so an AppState::changed emitted while firstShow runs already gets through the check in the
    // constructor's handler.
    if (!firstShown_) {
        firstShown_ = true;
        state_->firstShow();
        state_->update();
    }
}

// Brings the widgets in line with the state and can be called at any time after construction. Save
// needs both an open mockup and unsaved changes, while Validate and Link design need only an open
// one. The marker follows dirty() alone.
void MockupsView::refresh() {
    const auto& current = state_->current();
    const bool open = current.has_value();
    unsavedMarker_->setVisible(state_->dirty());
    validate_->setEnabled(open);
    link_->setEnabled(open);
    save_->setEnabled(open && state_->dirty());
    layersBlock_->setVisible(open);
    inspectorBlock_->setVisible(open);
    refreshGallery();
    refreshCanvasArea();
}

// Rebuilds the rows only when something they show has changed. The key joins the open id with the
// id, name and revision of each mockup: with m1 open it might read "m1|m1:Login:3|m2:Home:1".
// Opening m2, a rename or a new revision alters the key, while an edit that touches none of these
// leaves the rows alone. A new value shown in a row must be added to the key too, or the row will
// go stale.
void MockupsView::refreshGallery() {
    const auto& current = state_->current();
    QString key = current ? current->id : QString();
    for (const MockupSummary& row : state_->mockups())
        key += QLatin1Char('|') + row.id + QLatin1Char(':') + row.name + QLatin1Char(':') +
               QString::number(row.revision);
    // With no mockups and nothing open the key is empty and equals the initial one. The method
    // then returns here, and the hint stays visible as it was created.
    if (key == galleryKey_) return;
    galleryKey_ = key;
    // takeAt passes the layout item to the caller, so it is deleted here. The row widget is
    // deleted later, because this code can be reached from a click on that very row or its delete
    // button, and destroying a button inside its own signal would crash.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(1);
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    emptyHint_->setVisible(state_->mockups().isEmpty());
    for (const MockupSummary& summary : state_->mockups()) {
        const bool isOpen = current && current->id == summary.id;
        auto* row = new QPushButton(rows_->parentWidget());
        row->setObjectName(QStringLiteral("mockup-row-") + summary.id);
        row->setCursor(Qt::PointingHandCursor);
        row->setFlat(true);
        // A QPushButton takes its size hint from its own text and icon and not from the layout
        // placed inside it. Without this minimum the name and revision lines would be squeezed.
        row->setMinimumHeight(46);
        row->setStyleSheet(isOpen
                               ? QStringLiteral("QPushButton { background: rgba(45, 212, 191, 26);"
                                                " border-radius: 8px; border: none; }")
                               : QStringLiteral("QPushButton { background: transparent; border: none; }"
                                                "QPushButton:hover { background: %1; border-radius: 8px; }")
                                     .arg(theme::css(theme::kRaised)));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 4, 4);
        layout->setSpacing(8);
        auto* phone = new QLabel(row);
        // The pixmap is made for the current device pixel ratio, so it is sharp on high-density
        // screens.
        phone->setPixmap(iconPixmap(QStringLiteral("smartphone"),
                                    isOpen ? theme::kAccent : theme::kSecondaryText, 18,
                                    devicePixelRatioF()));
        layout->addWidget(phone);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new ElidedLabel(QStringLiteral("mockupName"), row);
        name->setText(summary.name);
        name->setFont(uiFont(13, isOpen ? QFont::Bold : QFont::Normal));
        name->setColour(isOpen ? theme::kText : theme::kSecondaryText);
        texts->addWidget(name);
        auto* revision = new QLabel(local(this, kRevision) + QString::number(summary.revision), row);
        revision->setTextFormat(Qt::PlainText);
        revision->setFont(uiFont(11));
        revision->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::kFaintText)));
        texts->addWidget(revision);
        layout->addLayout(texts, 1);
        // The delete button lies inside the row button but handles its own mouse press, so
        // deleting a mockup doesn't also open it.
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("deleteMockup"));
        remove->setAutoRaise(true);
        remove->setIcon(icon(QStringLiteral("delete_outline"), theme::kFaintText, 16));
        layout->addWidget(remove);
        // Both handlers hold a copy of the id, since summary refers to an element of the state's
        // list, which can change before the click.
        const QString id = summary.id;
        connect(row, &QPushButton::clicked, this, [this, id] { state_->_open(id); });
        connect(remove, &QToolButton::clicked, this, [this, id] { state_->deleteMockup(id); });
        rows_->addWidget(row);
    }
}

// Shows the placeholder when nothing is open and leaves the hidden page as it was. Otherwise it
// rewrites the size label and the issue strip on each call, without a key like the gallery's.
void MockupsView::refreshCanvasArea() {
    const auto& current = state_->current();
    area_->setCurrentIndex(current ? 1 : 0);
    if (!current) return;
    const MockupDoc& document = current->document;
    // Rounds to the nearest whole number, so 389.6 shows as "390". llround has no defined result
    // for infinity or NaN, so those are printed as they are.
    auto whole = [](double v) {
        return std::isfinite(v) ? QString::number(std::llround(v)) : QString::number(v);
    };
    sizeLabel_->setText(local(this, kFit) + QStringLiteral(" · ") + whole(document.width) +
                        QStringLiteral(" × ") + whole(document.height));
    // takeAt returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = issueLines_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // Errors go in front of the warnings, so the limit of four lines below drops warnings first.
    // Three errors and two warnings show as the three errors and the first warning.
    QList<MockupIssue> issues = state_->errors();
    issues.append(state_->warnings());
    issues_->setVisible(!issues.isEmpty());
    const bool anyError = !state_->errors().isEmpty();
    // The id selector keeps the tint on the strip itself. A rule without it would also apply to
    // the labels inside, and the translucent colour would be painted twice behind the text. One
    // error is enough to choose the red tint.
    issues_->setStyleSheet(QStringLiteral("#issueStrip { background: %1; }")
                               .arg(anyError ? QStringLiteral("rgba(239, 83, 80, 20)")
                                             : QStringLiteral("rgba(245, 184, 76, 20)")));
    for (qsizetype i = 0; i < issues.size() && i < 4; ++i) {
        auto* line = new QLabel(QStringLiteral("· ") + issues[i].message, issues_);
        line->setObjectName(QStringLiteral("issueLine"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setFont(uiFont(12));
        // The colour is decided line by line, so a warning stays amber even when the strip behind
        // it has the error tint.
        const bool error = issues[i].severity == QLatin1String("error");
        line->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme::css(error ? theme::kError : theme::kAmber)));
        issueLines_->addWidget(line);
    }
}

// ---- MockupsHost ----

bool MockupsView::guardLeave(const std::function<bool()>& save) {
    // The wording here is for switching screens; the source registered in the constructor carries
    // its own text for closing.
    return guardUnsaved(this, true, kLeave, save);
}

bool MockupsView::confirmDelete(const QString& name) {
    // A test answer, when set, replaces the dialog, so no modal loop is started.
    if (deleteAnswerForTests) return deleteAnswerForTests(name);
    const QString text = AppLocalizations::of(this).isSpanish()
                             ? QStringLiteral("¿Eliminar el mockup «") + name + QStringLiteral("»?")
                             : QStringLiteral("Delete mockup “") + name + QStringLiteral("”?");
    return confirmDialog(this, local(this, kMockupsViewDelete), text);
}

// Returns the id of the chosen project, or nothing when the user cancels. The dialog lives on the
// stack, so its result is read before it goes out of scope.
std::optional<QString> MockupsView::chooseDesign(const QList<PromptProjectSummary>& options) {
    if (designAnswerForTests) return designAnswerForTests(options);
    DesignChooser chooser(this, local(this, kChooserTitle), options, local(this, kMockupsViewCancel));
    if (chooser.run() != QDialog::Accepted) return std::nullopt;
    return chooser.chosen;
}

void MockupsView::showMessage(const QString& message) {
    showSnackBar(this, message);
}

}  // namespace vx::app
