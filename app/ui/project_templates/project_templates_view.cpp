/*
 * Shows a gallery of project templates that can be searched, filtered by type, reviewed, imported,
 * synced and used as a base. The data and the running operations live in
 * ProjectTemplatesViewState: the controls call it, its changed signal leads to refresh(), and
 * refresh() redraws the screen from it. Until a library is there, a spinner or the load error
 * takes the gallery's place. The chips and cards are thrown away and rebuilt on each refresh,
 * while the search field and the buttons persist. A card leads to the template wizard, directly or
 * through the modal review.
 */
#include "ui/project_templates/project_templates_view.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"
#include "services/host.h"
#include "state/app_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/project_templates/template_wizard.h"

namespace vx::app {

namespace {

constexpr Text kProjectTemplatesViewTitle{"Project templates", "Plantillas de proyecto"};
constexpr Text kProjectTemplatesViewIntro{
    "Complete, well-built generic projects: take one as a base and customize only what varies.",
    "Proyectos genéricos completos y bien armados: tome uno como base y customice solo lo "
    "variable."};
constexpr Text kSearch{"Search templates…", "Buscar plantilla…"};
constexpr Text kProjectTemplatesViewImport{"Load template…", "Cargar plantilla…"};
constexpr Text kSync{"Sync", "Sincronizar"};
constexpr Text kSyncing{"Syncing with the portal…", "Sincronizando con el portal…"};
constexpr Text kAll{"All", "Todos"};
constexpr Text kNoMatch{"No template matches the filter.", "Ninguna plantilla coincide con el filtro."};
constexpr Text kIncludes{"What it includes", "Qué incluye"};
constexpr Text kReview{"Review", "Revisar"};
constexpr Text kUse{"Use template", "Usar plantilla"};
constexpr Text kProjectTemplatesViewClose{"Close", "Cerrar"};

// The widest a card gets, the gap between cards, and the ratio of a card's width to its height: a
// card 400 wide is 380 high. columns() and fillGrid() must use the same first two values, or the
// cards would not fit the columns counted for them.
constexpr int kMaxCell = 400;
constexpr int kGap = 12;
constexpr double kAspect = 1.05;

QString textFor(const QWidget* widget, const Text& text) {
    return AppLocalizations::of(widget).text(text);
}

// Gives the filled look for the main action and the outlined one for the others. Both define a
// disabled look too, since refresh() disables the import and sync buttons while they work.
QString buttonCss(bool filled) {
    return filled ? QStringLiteral(
                        "QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                        " padding: 6px 12px; font-weight: 600; }"
                        "QPushButton:disabled { background: %3; color: %4; }")
                        .arg(theme::css(theme::kAccent), theme::css(theme::kOnAccent),
                             theme::css(theme::kRaised), theme::css(theme::kFaintText))
                  : QStringLiteral(
                        "QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                        " border-radius: 8px; padding: 6px 12px; }"
                        "QPushButton:disabled { color: %3; }")
                        .arg(theme::css(theme::kText), theme::css(theme::kStrongBorder),
                             theme::css(theme::kFaintText));
}

QLabel* chipLabel(const QString& text, QWidget* parent) {
    auto* chip = new QLabel(text, parent);
    // Keeps a label that contains markup characters from being read as rich text.
    chip->setTextFormat(Qt::PlainText);
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"
                       " font-size: 11px; }")
            .arg(theme::css(theme::kSecondaryText), theme::css(theme::kRaised)));
    return chip;
}

// The review: title, summary, score and the six sections, scrolled.
class ReviewDialog : public ScrimDialog {
public:
    // Copies all it needs out of data into labels while it is built, so it keeps no reference to
    // it. The captions of the two buttons come ready translated from the caller.
    ReviewDialog(QWidget* parent, const TemplateReviewData& data, const QString& useText,
                 const QString& closeText)
        : ScrimDialog(parent, QStringLiteral("template-review"), QStringLiteral("dialogCard")) {
        card()->setStyleSheet(dialogStyleSheet(theme::kPanel));
        auto* column = new QVBoxLayout(card());
        column->setContentsMargins(22, 20, 22, 16);
        column->setSpacing(8);
        auto* title = wrappedLabel(QStringLiteral("dialogTitle"), 18, QFont::Bold, theme::kText);
        title->setText(data.title);
        column->addWidget(title);
        auto* summary =
            wrappedLabel(QStringLiteral("template-review-summary"), 13, QFont::Normal, theme::kSecondaryText);
        summary->setText(data.summary);
        column->addWidget(summary);
        auto* score =
            wrappedLabel(QStringLiteral("template-review-score"), 13, QFont::DemiBold, theme::kAccent);
        score->setText(data.score);
        column->addWidget(score);
        auto* scroll = new QScrollArea(card());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget(scroll);
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 4, 8, 4);
        lines->setSpacing(4);
        // Each section is a small heading followed by one wrapped label per line; a section
        // without lines still shows its heading.
        for (const TemplateReviewSection& section : data.sections) {
            auto* heading =
                wrappedLabel(QStringLiteral("template-review-section"), 11, QFont::Bold, theme::kFaintText);
            heading->setText(section.title);
            lines->addSpacing(6);
            lines->addWidget(heading);
            for (const QString& line : section.lines) {
                auto* text = wrappedLabel(QString(), 13, QFont::Normal, theme::kText);
                text->setText(line);
                lines->addWidget(text);
            }
        }
        lines->addStretch(1);
        scroll->setWidget(body);
        // The scroll area takes the height left over, so a long review scrolls while the title,
        // the score and the buttons stay in view.
        column->addWidget(scroll, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* close = dialogButton(closeText, "text", QStringLiteral("template-review-close"));
        auto* use = dialogButton(useText, "filled", QStringLiteral("template-review-use"));
        buttons->addWidget(close);
        buttons->addWidget(use);
        column->addLayout(buttons);
        // The two results are what openReview() tells apart: only accept() leads on to the wizard.
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        connect(use, &QPushButton::clicked, this, &QDialog::accept);
    }

protected:
    // The card takes 720 by 640 at most and stays 48 short of the window in both directions: a
    // window of 1000 by 600 gives 720 by 552. Without a parent the full size is used.
    QSize cardSize() const override {
        const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
        const QSize room = window ? window->size() - QSize(48, 48) : QSize(720, 640);
        return QSize(std::min(720, room.width()), std::min(640, room.height()));
    }
};

}  // namespace

ProjectTemplatesView::ProjectTemplatesView(AppState* state, QWidget* parent,
                                           const TemplateLibrarySources& sources)
    : QWidget(parent), appState_(state) {
    setObjectName(QStringLiteral("project-templates-view"));
    // The state comes first because the signal connections here and the handlers of the controls
    // below all go through it.
    state_ = std::make_unique<ProjectTemplatesViewState>(state, sources);
    connect(state_.get(), &ProjectTemplatesViewState::changed, this, &ProjectTemplatesView::refresh);
    connect(state_.get(), &ProjectTemplatesViewState::notice, this,
            [this](const QString& text) { showSnackBar(this, text); });

    // The order in which the pages are added fixes their index, which refresh() uses as a bare
    // number: 0 is the spinner, 1 the load error and 2 the gallery.
    pages_ = new QStackedLayout(this);
    auto* waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting);
    loading_ = new Spinner(waiting);
    waitingLayout->addStretch(1);
    waitingLayout->addWidget(loading_, 0, Qt::AlignCenter);
    waitingLayout->addStretch(1);
    pages_->addWidget(waiting);

    loadError_ =
        wrappedLabel(QStringLiteral("templates-load-error"), 14, QFont::Normal, theme::kSecondaryText);
    loadError_->setAlignment(Qt::AlignCenter);
    pages_->addWidget(loadError_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    gallery_ = new QWidget(scroll);
    auto* column = new QVBoxLayout(gallery_);
    // The side margins of 28 add up to the 56 that columns() and fillGrid() take off the width, so
    // a change here has to be made there as well.
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(10);
    title_ = wrappedLabel(QStringLiteral("templates-title"), 24, QFont::ExtraBold, theme::kText);
    intro_ = wrappedLabel(QStringLiteral("templates-intro"), 13, QFont::Normal, theme::kSecondaryText);
    column->addWidget(title_);
    column->addWidget(intro_);

    auto* row = new QHBoxLayout;
    search_ = new QLineEdit(gallery_);
    search_->setObjectName(QStringLiteral("templates-search"));
    search_->addAction(icon(QStringLiteral("search"), theme::kSecondaryText, 18), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // Each edit goes to the state at once. refresh() changes only the placeholder and not the
    // text, so redrawing does not fire this signal again or disturb what is being typed.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { state_->setSearchText(text); });
    import_ = new QPushButton(gallery_);
    import_->setObjectName(QStringLiteral("templates-import"));
    import_->setStyleSheet(buttonCss(false));
    connect(import_, &QPushButton::clicked, this, &ProjectTemplatesView::importTemplate);
    // The timer only turns the mark, 30 degrees every 80 ms and so a full turn in 12 ticks or 960
    // ms. refresh() starts and stops it according to the state.
    importTurn_ = new QTimer(this);
    importTurn_->setInterval(80);
    connect(importTurn_, &QTimer::timeout, this, [this] {
        importAngle_ = (importAngle_ + 30) % 360;
        import_->setIcon(spinnerIcon(importAngle_, theme::kText));
    });
    sync_ = new QPushButton(gallery_);
    sync_->setObjectName(QStringLiteral("templates-sync"));
    sync_->setStyleSheet(buttonCss(true));
    connect(sync_, &QPushButton::clicked, this, [this] { state_->sync(); });
    // Sync has a timer and an angle of its own, because an import and a sync can be shown as
    // running at the same time.
    syncTurn_ = new QTimer(this);
    syncTurn_->setInterval(80);
    connect(syncTurn_, &QTimer::timeout, this, [this] {
        syncAngle_ = (syncAngle_ + 30) % 360;
        sync_->setIcon(spinnerIcon(syncAngle_, theme::kOnAccent));
    });
    row->addWidget(search_, 1);
    row->addWidget(import_);
    row->addWidget(sync_);
    column->addLayout(row);

    status_ = wrappedLabel(QStringLiteral("templates-sync-status"), 11, QFont::Normal, theme::kFaintText);
    column->addWidget(status_);
    chips_ = new QHBoxLayout;
    chips_->setSpacing(6);
    column->addLayout(chips_);

    grid_ = new QWidget(gallery_);
    grid_->setObjectName(QStringLiteral("templates-grid"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 8, 0, 0);
    gridLayout_->setSpacing(kGap);
    column->addWidget(grid_);
    empty_ = wrappedLabel(QStringLiteral("templates-empty"), 14, QFont::Normal, theme::kSecondaryText);
    column->addWidget(empty_);
    column->addStretch(1);
    scroll->setWidget(gallery_);
    pages_->addWidget(scroll);
    // Shows the state as it already is, without waiting for a first changed signal. It touches the
    // widgets built above, so it has to stay the last step.
    refresh();
}

// Defined in this file, where the type of the state is complete, as std::unique_ptr needs in order
// to delete it.
ProjectTemplatesView::~ProjectTemplatesView() = default;

void ProjectTemplatesView::changeEvent(QEvent* event) {
    // The fixed texts are set in refresh() and in the cards it rebuilds, so a full refresh is what
    // translates the screen.
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

void ProjectTemplatesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cards are rebuilt only when the number of columns changes; without a library there is no
    // grid to fill yet.
    if (state_->library() && columns() != shownColumns_) fillGrid();
}

// Counts how many cards of full width fit. A gap is added to the room because n cards need only n
// - 1 gaps: a width of 868 leaves 812, and 824 / 412 gives 2 columns, while 867 still gives 1. The
// result is at least 1, also for a view with no width yet, so fillGrid() can divide by it.
int ProjectTemplatesView::columns() const {
    const int room = std::max(1, width() - 56);
    return std::max(1, (room + kGap) / (kMaxCell + kGap));
}

// Brings the whole screen in line with the state and can be called at any time after construction.
// It keeps nothing from the previous call except the angles of the turning marks.
void ProjectTemplatesView::refresh() {
    TemplateLibrary* library = state_->library();
    if (!library) {
        // A missing library means either that loading failed, and then there is an error text, or
        // that it has not finished. Returning here keeps the code below from using a null library.
        if (state_->loadError()) {
            loadError_->setText(*state_->loadError());
            pages_->setCurrentIndex(1);
        } else {
            pages_->setCurrentIndex(0);
        }
        return;
    }
    pages_->setCurrentIndex(2);
    title_->setText(textFor(this, kProjectTemplatesViewTitle));
    intro_->setText(textFor(this, kProjectTemplatesViewIntro));
    search_->setPlaceholderText(textFor(this, kSearch));
    import_->setText(textFor(this, kProjectTemplatesViewImport));
    import_->setEnabled(!state_->importing());
    // While importing or syncing, a turning progress mark stands in for the icon.
    if (state_->importing()) {
        // Starting a running timer would begin its interval anew, so frequent refreshes could hold
        // back the next turn. The icon is set right away as well, since the first tick comes only
        // after 80 ms.
        if (!importTurn_->isActive()) importTurn_->start();
        import_->setIcon(spinnerIcon(importAngle_, theme::kText));
    } else {
        importTurn_->stop();
        import_->setIcon(icon(QStringLiteral("upload"), theme::kText, 18));
    }
    sync_->setText(textFor(this, state_->syncing() ? kSyncing : kSync));
    // Disabled during a sync, so that a second one cannot be started from here; the import button
    // follows the same rule.
    sync_->setEnabled(!state_->syncing());
    if (state_->syncing()) {
        if (!syncTurn_->isActive()) syncTurn_->start();
        sync_->setIcon(spinnerIcon(syncAngle_, theme::kOnAccent));
    } else {
        syncTurn_->stop();
        sync_->setIcon(icon(QStringLiteral("sync"), theme::kOnAccent, 18));
    }
    status_->setText(state_->syncStatus());

    // The chips depend on the library's types, the language and the selection, so they are made
    // anew; otherwise each refresh would add another row of them.
    clearLayout(chips_);
    const QString lang = state_->language();
    const auto addChip = [&](const QString& name, const QString& label, const QString& type) {
        auto* chip = new QPushButton(label, gallery_);
        chip->setObjectName(name);
        chip->setCheckable(true);
        // The mark follows the state and not the click, so after a rebuild the chip of the
        // selected type is the one shown as checked.
        chip->setChecked(state_->selectedType() == type);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                           " border-radius: 12px; padding: 3px 10px; }"
                           "QPushButton:checked { color: %4; background: %5; border-color: %5; }")
                .arg(theme::css(theme::kText), theme::css(theme::kPanel), theme::css(theme::kStrongBorder),
                     theme::css(theme::kOnAccent), theme::css(theme::kAccent)));
        // The type is copied into the lambda, since the reference passed to addChip does not
        // outlive the call.
        connect(chip, &QPushButton::clicked, this, [this, type] { state_->selectType(type); });
        chips_->addWidget(chip);
    };
    addChip(QStringLiteral("templates-type-all"), textFor(this, kAll), QString());
    for (const QString& type : library->types())
        addChip(QStringLiteral("templates-type-") + type, ProjectTemplatesViewState::typeLabel(type, lang),
                type);
    chips_->addStretch(1);
    fillGrid();
}

// Rebuilds the cards for the templates that pass the current filter. It needs a loaded library,
// because card() asks it about each template; both callers check that first.
void ProjectTemplatesView::fillGrid() {
    clearLayout(gridLayout_);
    const QList<ProjectTemplate> visible = state_->visible();
    empty_->setText(textFor(this, kNoMatch));
    empty_->setVisible(visible.isEmpty());
    grid_->setVisible(!visible.isEmpty());
    // Remembered so that resizeEvent() can tell whether a new width calls for a different number
    // of columns.
    shownColumns_ = columns();
    // Shares the room among the columns and caps the result at 400: a width of 1000 leaves 944,
    // which gives 2 columns of 466 and so cards of 400. A card gets narrower only when a single
    // column has less than 400, as with a width of 300, which gives 244.
    const int cell =
        std::min(kMaxCell, (std::max(1, width() - 56) - (shownColumns_ - 1) * kGap) / shownColumns_);
    // Fills row by row: with 2 columns, the template at index 5 goes to row 2, column 1.
    for (qsizetype i = 0; i < visible.size(); ++i)
        gridLayout_->addWidget(card(visible[i], cell), int(i / shownColumns_), int(i % shownColumns_),
                               Qt::AlignLeft | Qt::AlignTop);
    // The empty column after the last card takes up the spare width, which keeps the cards
    // together at the left.
    gridLayout_->setColumnStretch(shownColumns_, 1);
}

// Builds one card of the given width. The grid widget is its parent and the card in turn owns its
// labels and buttons, so removing the card removes them too.
QWidget* ProjectTemplatesView::card(const ProjectTemplate& t, int width) {
    const QString lang = state_->language();
    auto* frame = new QFrame(grid_);
    frame->setObjectName(QStringLiteral("template-card-") + t.id);
    frame->setFixedSize(width, int(width / kAspect));
    // The selector names this one frame because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border and background around the labels inside as well. The template's id
    // becomes part of the selector and must therefore be valid in one.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
            .arg(frame->objectName(), theme::css(theme::kPanel), theme::css(theme::kDivider)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);

    auto* head = new QHBoxLayout;
    auto* name = new ElidedLabel(QStringLiteral("template-name"), frame);
    name->setFont(uiFont(16, QFont::Bold));
    name->setColour(theme::kText);
    name->setText(t.name(lang));
    name->setToolTipFollowsText(true);
    head->addWidget(name, 1);
    // The badge appears only on templates that the library reports as local; the others have just
    // the name, which then gets the whole row.
    if (state_->library()->isLocal(t.id)) {
        auto* local = chipLabel(QStringLiteral("Local"), frame);
        local->setObjectName(QStringLiteral("template-local"));
        head->addWidget(local);
    }
    column->addLayout(head);

    auto* types = new QHBoxLayout;
    types->setSpacing(4);
    for (const QString& type : t.types)
        types->addWidget(chipLabel(ProjectTemplatesViewState::typeLabel(type, lang), frame));
    types->addStretch(1);
    column->addLayout(types);

    auto* summary =
        wrappedLabel(QStringLiteral("template-summary"), 13, QFont::Normal, theme::kSecondaryText);
    // The card's height is fixed, so the summary is held to three lines, in its text and in its
    // height. With a line spacing of 16 the label is at most 50 high.
    summary->setText(cappedLabelText(*summary, t.summary(lang), 3, width));
    summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 3 + 2);
    column->addWidget(summary);

    auto* includes = wrappedLabel(QStringLiteral("template-includes"), 11, QFont::Bold, theme::kFaintText);
    includes->setText(textFor(this, kIncludes));
    column->addWidget(includes);
    auto* expert = new ElidedLabel(QStringLiteral("template-expert"), frame);
    expert->setColour(theme::kText);
    expert->setText(state_->expertLabel(t.expertId));
    column->addWidget(expert);

    auto* counts = new QHBoxLayout;
    // Adds one pair of icon and number to the row. A count of zero is shown as 0, so the pairs
    // keep the same order on every card.
    const auto addCount = [&](const char* iconName, qsizetype count, const char* objectName) {
        auto* label = new QLabel(frame);
        label->setPixmap(icon(QString::fromUtf8(iconName), theme::kSecondaryText, 16).pixmap(16, 16));
        auto* number = new QLabel(QString::number(count), frame);
        number->setObjectName(QString::fromUtf8(objectName));
        number->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kText)));
        counts->addWidget(label);
        counts->addWidget(number);
        counts->addSpacing(8);
    };
    addCount("psychology", t.skills.size(), "template-count-skills");
    addCount("extension", t.pieces.size(), "template-count-pieces");
    addCount("web", t.mockups.size(), "template-count-mockups");
    addCount("image", t.resources.size(), "template-count-resources");
    counts->addStretch(1);
    column->addLayout(counts);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* review = new QPushButton(textFor(this, kReview), frame);
    review->setObjectName(QStringLiteral("template-review-") + t.id);
    review->setStyleSheet(buttonCss(false));
    auto* use = new QPushButton(textFor(this, kUse), frame);
    use->setObjectName(QStringLiteral("template-use-") + t.id);
    use->setStyleSheet(buttonCss(true));
    // Both lambdas hold a copy of the template, because the list the card was built from is local
    // to fillGrid() and is gone when the click comes.
    connect(review, &QPushButton::clicked, this, [this, t] { openReview(t); });
    connect(use, &QPushButton::clicked, this, [this, t] { useTemplate(t); });
    buttons->addWidget(review);
    buttons->addStretch(1);
    buttons->addWidget(use);
    column->addLayout(buttons);
    return frame;
}

// Tells whether the review could be opened, not how it was answered: closing it without using the
// template returns true as well.
bool ProjectTemplatesView::openReview(const ProjectTemplate& t) {
    TemplateReviewData data;
    try {
        // The data is gathered in full before the dialog is built, so a failure shows a message
        // and never a half filled review.
        data = state_->review(t);
    } catch (const std::exception& error) {
        // Without its evaluation or package the review does not open.
        showSnackBar(this, errorText(error));
        return false;
    }
    QPointer<ProjectTemplatesView> self(this);
    ReviewDialog dialog(this, data, textFor(this, kUse), textFor(this, kProjectTemplatesViewClose));
    // Waits here until the dialog is answered. The use button leads to the same wizard as the
    // button on the card, and any other answer just ends the review.
    const int answer = dialog.run();
    if (self && answer == QDialog::Accepted) useTemplate(t);
    return true;
}

void ProjectTemplatesView::useTemplate(const ProjectTemplate& t) {
    TemplateWizard::show(this, appState_, t);
}

// Lets the user pick a file and hands its path to the state, which does the import and reports
// through its signals. Nothing happens without a library or while another import is running, even
// if the call does not come from the button.
void ProjectTemplatesView::importTemplate() {
    if (!state_->library() || state_->importing()) return;
    QPointer<ProjectTemplatesView> self(this);
    const std::optional<QString> path = host().openFile(
        this, QList<FileTypeGroup>{{QStringLiteral("VPP"), {QStringLiteral("vpp"), QStringLiteral("zip")}},
                                   {QStringLiteral("JSON"), {QStringLiteral("json")}}});
    // No path means that there is nothing to import. The view may also have been destroyed while
    // the file picker was open, and then state_ must not be touched.
    if (!path || !self) return;
    // The notice comes when the import ends, if this screen is still shown.
    state_->importFile(*path);
}

}  // namespace vx::app
