/*
 * Shows one module's editor with its findings and keeps both in step with the view state. The
 * constructor lays out a fixed header, then two holder layouts whose contents are replaced while
 * their places in the column stay. A call to sync() compares the working document's shape with the
 * one the content was built from, then either rebuilds the content or has the present pieces
 * re-read their values. Both paths end in syncRest(), which needs the rows and anchors in place
 * before it moves the focus. The lazy rows, the editor context and the anchor registry are shared
 * by the editor's pieces and must be emptied in that order before the content is replaced.
 */
#include "ui/promptproject/module_page.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "services/prompt_project_editor.h"
#include "state/prompt_project_findings.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/theme.h"
#include "ui/promptproject/assistant_bar.h"
#include "ui/promptproject/build_tasks_panel.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/lazy_rows.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/module_texts.h"
#include "ui/promptproject/pp_widgets.h"
#include "ui/promptproject/review_page.h"

namespace vx::app::pp {
namespace {

constexpr Text kFindings{"Findings", "Hallazgos"};
constexpr Text kFindingsHint{"Select a finding to go to its correction.",
                             "Seleccione un hallazgo para ir a corregirlo."};

using EditorBuilder = void (*)(EditorContext&, QVBoxLayout*);

// Maps a module key to the function that fills its page. "build" has no entry because
// buildContent() gives it a BuildTasksPanel before coming here; a key that is not in the table
// gets the notes editor.
EditorBuilder editorOf(const QString& module) {
    static const QMap<QString, EditorBuilder> editors{
        {"identity", identityEditor},         {"requirements", requirementsEditor},
        {"contexts", contextsEditor},         {"architecture", architectureEditor},
        {"data_model", dataEditor},           {"processes", processesEditor},
        {"diagrams", diagramsEditor},         {"visual", visualEditor},
        {"mockups", mockupsEditor},           {"skills", skillsEditor},
        {"testing", testingEditor},           {"deliverables", deliverablesEditor},
        {"instructions", instructionsEditor}, {"notes", notesEditor},
    };
    return editors.value(module, notesEditor);
}

// The height follows from the width: 0 gives 1 pixel and other widths give 3, so the accent bar
// under the title is 36 by 3. The frame starts without a parent and is adopted by the layout it is
// added to.
QFrame* rule(int width, const QColor& colour) {
    auto* line = new QFrame;
    line->setFixedSize(width, width == 0 ? 1 : 3);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::css(colour)));
    return line;
}

}  // namespace

// anchors_ is declared before context_ in the class, so the registry exists when the context takes
// a reference to it. The two holder layouts start without a parent and are adopted by addLayout
// below.
ModulePage::ModulePage(PromptProjectViewState& state, const QString& module, QWidget* parent)
    : QWidget(parent),
      state_(state),
      module_(module),
      anchors_(std::make_unique<AnchorRegistry>()),
      context_(std::make_unique<EditorContext>(state, *anchors_)),
      contentHolder_(new QVBoxLayout),
      findingsHolder_(new QVBoxLayout) {
    setObjectName(QStringLiteral("module-page-") + module);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 24);
    column->setSpacing(6);
    QLabel* title = label(tx(_moduleLabel(module)), 22, theme::kText, true);
    title->setObjectName(QStringLiteral("module-title"));
    column->addWidget(title);
    column->addWidget(rule(36, theme::kAccent));
    // Starts empty; syncRest() fills it and shows it only while a finding is followed.
    focus_ = label(QString(), 12.5, theme::kAmber);
    focus_->setObjectName(QStringLiteral("module-focus"));
    column->addWidget(focus_);
    QLabel* hint = label(_moduleHint(module), 13, theme::kSecondaryText);
    hint->setObjectName(QStringLiteral("module-hint"));
    column->addWidget(hint);
    assistant_ = new AssistantBar(state, this);
    column->addWidget(assistant_);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::css(theme::kDivider)));
    column->addWidget(divider);
    // A thin widget gives the "module-start" anchor something to frame at the top of the editor.
    // It stands outside the content, so a rebuild does not delete it.
    auto* start = new QWidget;
    start->setFixedHeight(2);
    start_ = anchors_->wrap(QStringLiteral("module-start"), start);
    column->addWidget(start_);
    contentHolder_->setContentsMargins(0, 0, 0, 0);
    // This holder also marks where the header ends: headerHeight() adds up the items until it
    // meets it.
    column->addLayout(contentHolder_);
    findingsHolder_->setContentsMargins(0, 12, 0, 0);
    column->addLayout(findingsHolder_);
    column->addStretch(1);
    buildContent();
    buildFindings();
    // The content was just built from the document's shape: no need to
    // work it out again.
    syncPieces();
}

// The child widgets are deleted by the QWidget base destructor, after the members of this class
// are gone, so what ties them to the context has to be undone here.
ModulePage::~ModulePage() {
    // The pieces' readers and the rows' builders point into the context;
    // drop them before it goes.
    context_->setLazyRows(nullptr);
    lazy_.reset();
    context_->clear();
}

// Only the row building stops. The LazyRows object stays, so lazyRows() still answers until the
// page is deleted.
void ModulePage::retire() {
    if (lazy_) lazy_->detach();
}

// Works from size hints because a new page has no geometry yet. The sum starts with the top margin
// of 18 and each item adds its hint plus the spacing of 6; the accent bar, for example, adds 3 + 6
// = 9. The cast relies on the constructor having installed a QVBoxLayout.
int ModulePage::headerHeight() const {
    auto* column = static_cast<QVBoxLayout*>(layout());
    int height = column->contentsMargins().top();
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        if (item->layout() == contentHolder_) break;
        // Hidden widgets take no room in a box layout, such as the focus label while no finding is
        // followed.
        if (item->widget() && item->widget()->isHidden()) continue;
        height += item->sizeHint().height() + column->spacing();
    }
    return height;
}

// Finds the nearest scroll area above the page, or null when there is none. It is looked up at
// each rebuild because the page can be placed in a scroll area after its construction.
QScrollArea* ModulePage::scrollArea() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    }
    return nullptr;
}

// Replaces the whole editor. The lazy rows, the context's pieces and the anchors are dropped
// first, since they refer to the widgets that are about to go.
void ModulePage::buildContent() {
    context_->setLazyRows(nullptr);
    lazy_.reset();
    context_->clear();
    anchors_->clear();
    // "module-start" stays registered across content rebuilds.
    if (start_) anchors_->add(start_);
    QScrollArea* area = scrollArea();
    // The new content builds first the rows where the old one was seen.
    int visibleTop = 0;
    if (content_ && area && content_->geometry().isValid()) {
        // The top of the viewport in the old content's coordinates: with the content 180 pixels
        // down the page and the page scrolled by 500, this gives 320. A new page with a header of
        // 180 gives -180 instead.
        visibleTop = content_->mapFrom(area->viewport(), QPoint(0, 0)).y();
    } else {
        // A new page is seen from its top: the content starts below the
        // title, the hint and the assistant bar.
        visibleTop = -headerHeight();
    }
    // Hidden at once so that the old and the new content are never seen together, but deleted
    // later, because a callback from a widget inside it, such as the build panel's, can lead here
    // through sync(). panel_ is a child of content_ and must be forgotten with it.
    if (content_) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
        panel_ = nullptr;
    }
    // Remembered so that sync() can tell when the widgets no longer fit the document.
    shape_ = state_.editor() ? documentShape(state_.editor()->workingDocument()) : QString();
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("module-content"));
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(4);
    lazy_ = std::make_unique<LazyRows>(content_, area, visibleTop);
    // Set before the editor function runs, because the editor gets nothing but the context and the
    // layout.
    context_->setLazyRows(lazy_.get());
    if (state_.editor()) {
        if (module_ == QLatin1String("build")) {
            // The panel refreshes itself through its own sync(), so syncPieces() asks the panel
            // and not the context while panel_ is set.
            panel_ = new BuildTasksPanel(
                state_, state_.buildTasks(), [this] { sync(); }, content_);
            layout->addWidget(panel_);
        } else {
            editorOf(module_)(*context_, layout);
        }
    }
    contentHolder_->addWidget(content_);
}

// A text that changes when the shown findings do: code, target and message of each, one finding
// per line. A finding that changes only in its other fields gives the same key.
QString ModulePage::findingsKey() const {
    QString key;
    for (const Finding& finding : findingsOfModule(state_.report(), module_))
        key += finding.code + QLatin1Char('/') + finding.target + QLatin1Char('/') + finding.message +
               QLatin1Char('\n');
    return key;
}

void ModulePage::buildFindings() {
    // Recorded before the early return, so that an empty list also counts as shown and is not
    // built again at the next sync.
    findingsShown_ = findingsKey();
    if (findings_) {
        findings_->hide();
        findings_->deleteLater();
        findings_ = nullptr;
    }
    const QList<Finding> findings = findingsOfModule(state_.report(), module_);
    if (findings.isEmpty()) return;
    findings_ = findingsSection(
        state_, QStringLiteral("module-findings-") + module_,
        tx(kFindings) + QStringLiteral(" (") + QString::number(findings.size()) + QLatin1Char(')'),
        tx(kFindingsHint), findings);
    findings_->setObjectName(QStringLiteral("module-findings-") + module_);
    findingsHolder_->addWidget(findings_);
}

// After a rebuild the pieces already hold the document's values, so only the rest is synced.
// Without an editor there is no shape to compare and the present content stays.
void ModulePage::sync() {
    if (state_.editor() && documentShape(state_.editor()->workingDocument()) != shape_) {
        buildContent();
        syncRest();
    } else {
        syncPieces();
    }
}

void ModulePage::syncPieces() {
    if (panel_) {
        panel_->sync();
    } else {
        context_->sync();
    }
    syncRest();
}

// The row of the followed finding is built first, so that its anchor is registered by the time
// setFocus() looks for it.
void ModulePage::syncRest() {
    // A followed finding may point into a row not built yet.
    if (lazy_ && state_.focusAnchor()) lazy_->buildFor(*state_.focusAnchor());
    // The section is replaced only when its key changed; other syncs leave its widgets alone.
    if (findingsKey() != findingsShown_) buildFindings();
    const std::optional<Finding>& finding = state_.focusFinding();
    focus_->setVisible(finding.has_value());
    if (finding) focus_->setText(finding->message + QLatin1Char('\n') + finding->suggestion);
    anchors_->setFocus(state_.focusAnchor());
    assistant_->sync();
}

}  // namespace vx::app::pp
