/*
 * Holds the state of the mockups screen: the project's list, the open mockup with its selection,
 * and the edits not yet saved. A mockup becomes current through _adopt, which counts adoptions so
 * that an answer to an older question can be recognised. Canvas edits change _current in memory
 * and set _dirty; _save sends the document to the core and takes back what it stored. Edits left
 * behind by a change of project or core wait in _unsaved until they are saved, discarded or
 * deleted with their mockup. Questions and messages go through the host, which must be checked
 * with shown() after each question.
 */
#include "state/mockups_view_state.h"

#include <QDateTime>
#include <QTimer>
#include <chrono>
#include <exception>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup_defaults.h"
#include "state/app_state.h"

namespace vx::app {

namespace {

constexpr Text kNewScreen{"New screen", "Nueva pantalla"};
// Left open on purpose: _save appends the revision number and the closing bracket, giving for
// example "Mockup saved (revision 7)".
constexpr Text kSaved{"Mockup saved (revision ", "Mockup guardado (revisión "};
constexpr Text kValid{"Structure is valid", "Estructura válida"};
constexpr Text kNoDesign{"Create the project design in Architecture first.",
                         "Cree primero el diseño del proyecto en Arquitectura."};
const char* const kManualEdit = "Canvas: manual edit";
const char* const kLinkDesign = "Link design";

QString local(const Text& text) {
    return AppLocalizations::of().text(text);
}

qint64 microsNow() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The table is indexed by the enum's value, so its rows must follow the order of VisualKind
// without a gap. A kind added to the enum needs its row at the same place; there is no range
// check.
QString visualKindLabel(VisualKind kind, bool spanish) {
    struct Label {
        const char* en;
        const char* es;
    };
    static const Label labels[] = {
        {"Screen", "Pantalla"},
        {"Frame", "Marco"},
        {"Panel", "Panel"},
        {"Text", "Texto"},
        {"Button", "Botón"},
        {"Input", "Campo"},
        {"Image", "Imagen"},
        {"Icon", "Icono"},
        {"Divider", "Separador"},
        {"Checkbox", "Casilla"},
        {"Link", "Enlace"},
        {"Navbar", "Barra de navegación"},
        {"Sidebar", "Barra lateral"},
        {"Table", "Tabla"},
        {"Form field", "Campo de formulario"},
        {"Card", "Tarjeta"},
        {"List", "Lista"},
        {"Tabs", "Pestañas"},
        {"Chart", "Gráfico"},
        {"Avatar", "Avatar"},
        {"Badge", "Insignia"},
        {"Progress", "Progreso"},
        {"Modal", "Modal"},
        {"Toolbar", "Barra de herramientas"},
        {"Pagination", "Paginación"},
        {"Breadcrumb", "Miga de pan"},
        {"Stat", "Indicador"},
        {"Health bar", "Barra de vida"},
        {"Score", "Puntuación"},
        {"Minimap", "Minimapa"},
        {"Inventory slot", "Casilla de inventario"},
        {"Joystick", "Joystick"},
    };
    const Label& label = labels[int(kind)];
    return QString::fromUtf8(spanish ? label.es : label.en);
}

MockupsViewState::MockupsViewState(AppState* app, MockupsHost* host, QObject* parent)
    : QObject(parent), app_(app), host_(host), clock_(microsNow) {}

// Throws instead of returning null, so callers may use the result directly. Most of them run under
// runGuarded, which shows the exception as an error.
VermiluxCore* MockupsViewState::core() const {
    VermiluxCore* core = app_->core();
    if (!core) throw StateError(QStringLiteral("The core library is not loaded"));
    return core;
}

// Empty when no project is open; _bindDefaultDesign relies on that.
QString MockupsViewState::projectId() const {
    const auto& project = app_->project();
    return project ? project->id : QString();
}

// Looks the node up by id on each call, because pointers into the tree do not outlive a replaced
// document or changed children.
VisualNode* MockupsViewState::selected() {
    if (!_current || !_selectedId) return nullptr;
    return _findIn(_current->document.root, *_selectedId);
}

// ---- loading and opening ----

QList<MockupSummary> MockupsViewState::_projectMockups() {
    const QString project = projectId();
    QList<MockupSummary> rows;
    for (const MockupSummary& row : core()->listMockups(project)) {
        // Rows of another project are dropped here, whatever the core's list holds.
        if (row.projectId == project) rows.append(row);
    }
    return rows;
}

void MockupsViewState::_loadList() {
    _mockups = _projectMockups();
    emit changed();
}

void MockupsViewState::firstShow() {
    // Both are recorded before anything is read, so that the next update() does not take the first
    // show for a change of project or core.
    lastCore_ = app_->core();
    _loadedProjectId = projectId();
    runGuarded([this] {
        _mockups = _projectMockups();
        // A requested mockup wins if it is listed, else the first row is opened. With rows a and
        // b, a request for b opens b, while a request for z opens a.
        const std::optional<QString> request = app_->selectedMockupId;
        std::optional<QString> toOpen;
        for (const MockupSummary& row : _mockups) {
            if (request && row.id == *request) toOpen = row.id;
        }
        if (!toOpen && !_mockups.isEmpty()) toOpen = _mockups.first().id;
        if (toOpen) _adopt(core()->getMockup(*toOpen));
        // Cleared only after the requested mockup was opened. A failed read or an unlisted id
        // leaves the request for update() to try.
        if (toOpen && request && *toOpen == *request) app_->selectedMockupId.reset();
    });
    emit changed();
}

// Follows the app state in two steps: a change of project or core reloads the list and opens its
// first mockup, then a pending request to open a certain mockup is scheduled.
void MockupsViewState::update() {
    if (_loadedProjectId != projectId() || lastCore_ != app_->core()) {
        lastCore_ = app_->core();
        // No question is asked here, as the project has already changed. The edits are set aside
        // under the mockup's id and come back when it is opened again.
        if (_dirty && _current) _unsaved.insert_or_assign(_current->id, *_current);
        // Recorded before the reads, so a failing core is not asked again at each update.
        _loadedProjectId = projectId();
        std::optional<Mockup> next;
        bool wasUnsaved = false;
        try {
            _mockups = _projectMockups();
            if (!_mockups.isEmpty()) {
                const QString first = _mockups.first().id;
                const auto kept = _unsaved.find(first);
                wasUnsaved = kept != _unsaved.end();
                // A kept copy goes before the stored one and is adopted as dirty, so the user
                // finds the edits where they were left.
                next = wasUnsaved ? kept->second : core()->getMockup(first);
            }
        } catch (const std::exception& error) {
            _mockups.clear();
            _adopt(std::nullopt);
            // Must follow _adopt, which clears the error list.
            _showError(errorText(error));
            return;
        }
        _adopt(std::move(next), wasUnsaved);
    }
    if (app_->view() == AppView::mockups && app_->selectedMockupId && !_busy && !requestScheduled_) {
        // One request at a time is queued. It runs from the event loop rather than inside
        // update(), as opening may ask a question and signals `changed`.
        requestScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            requestScheduled_ = false;
            // The user may have closed the screen or gone to another view before the timer fired;
            // the request then stays in the app state.
            if (!host_->shown() || app_->view() != AppView::mockups) return;
            runGuarded([this] {
                _loadList();
                const std::optional<QString> request = app_->selectedMockupId;
                if (!request) return;
                for (const MockupSummary& row : _mockups) {
                    if (row.id == *request) {
                        // Cleared before _open, so a request the user declines by staying on the
                        // current mockup is not raised again.
                        app_->selectedMockupId.reset();
                        _open(*request);
                        return;
                    }
                }
            });
        });
    }
}

// Replaces the open mockup, or closes it with none, and selects the new root. Raising adoptions_
// tells _confirmLeave and _linkToScreen that the mockup they asked about is no longer the one
// open. _save replaces _current without coming here, so saving within a question does not void it.
void MockupsViewState::_adopt(std::optional<Mockup> mockup, bool dirty) {
    _current = std::move(mockup);
    ++adoptions_;
    _selectedId = _current ? std::optional<QString>(_current->document.root.id) : std::nullopt;
    _dirty = dirty;
    _errors.clear();
    _warnings.clear();
    emit changed();
}

void MockupsViewState::runGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        _showError(errorText(error));
    }
}

void MockupsViewState::_open(const QString& mockupId) {
    if (_busy || (_current && _current->id == mockupId)) return;
    _busy = true;
    // Remembered because the leave question can outlast the project; if another one is loaded by
    // then, the opening is dropped.
    const QString project = _loadedProjectId;
    runGuarded([&] {
        if (!_confirmLeave() || !host_->shown() || _loadedProjectId != project) return;
        const auto kept = _unsaved.find(mockupId);
        Mockup next = kept != _unsaved.end() ? kept->second : core()->getMockup(mockupId);
        if (next.projectId != projectId()) return;
        // The user has agreed to leave, so the current mockup's edits are either stored or given
        // up. A kept copy would bring them back at the next opening.
        if (_current) _unsaved.erase(_current->id);
        const bool wasUnsaved = _unsaved.count(mockupId) > 0;
        _adopt(std::move(next), wasUnsaved);
    });
    _busy = false;
}

// Makes the example or an empty screen and opens it. The core's work comes before _adopt, so a
// failure leaves the current mockup open with its edits.
void MockupsViewState::_create(bool example) {
    if (_busy) return;
    _busy = true;
    const QString project = _loadedProjectId;
    runGuarded([&] {
        if (!_confirmLeave() || !host_->shown() || _loadedProjectId != project) return;
        std::optional<Mockup> taken;
        if (example) {
            LoginMockupSeed seed = core()->seedLoginMockup(projectId());
            if (seed.created) {
                _bindDefaultDesign(seed.mockup.document);
                // A fresh example is saved again only if a design was linked to it just now. An
                // example that existed before is opened as the core returned it.
                if (seed.mockup.document.promptProjectId()) {
                    taken = core()->saveMockup(seed.mockup.id, seed.mockup.document,
                                               QString::fromUtf8(kLinkDesign));
                } else {
                    taken = std::move(seed.mockup);
                }
            } else {
                taken = std::move(seed.mockup);
            }
        } else {
            MockupDoc document(local(kNewScreen));
            document.root.name = *document.name;
            _bindDefaultDesign(document);
            taken = core()->createMockup(document, projectId(), QString());
        }
        if (_current) _unsaved.erase(_current->id);
        _adopt(std::move(taken));
        _loadList();
    });
    _busy = false;
}

// Stores the open document and goes on with the core's version of it. False means that nothing is
// open or that an error was shown; _confirmLeave and saveAll pass that on so edits are not
// dropped.
bool MockupsViewState::_save() {
    if (!_current) return false;
    try {
        _bindDefaultDesign(_current->document);
        Mockup stored = core()->saveMockup(_current->id, _current->document, QString::fromUtf8(kManualEdit));
        // The stored document replaces the whole tree, so the selection is carried over by id and
        // falls back to the root if that node is not in it.
        const std::optional<QString> keep = _selectedId;
        _current = std::move(stored);
        VisualNode* found = keep ? _findIn(_current->document.root, *keep) : nullptr;
        _selectedId = found ? found->id : _current->document.root.id;
        _dirty = false;
        // An older copy kept for this mockup must go too, or saveAll would write it over the
        // version just stored.
        _unsaved.erase(_current->id);
        _errors.clear();
        _warnings.clear();
        emit changed();
        _loadList();
        host_->showMessage(local(kSaved) + QString::number(_current->revision) + QLatin1Char(')'));
        return true;
    } catch (const std::exception& error) {
        _showError(errorText(error));
        return false;
    }
}

// Checks the document as it is in memory, including unsaved edits, and stores nothing. The lists
// are replaced even when they come back empty, which clears earlier findings.
void MockupsViewState::_validate() {
    if (!_current) return;
    const MockupValidationReport report = core()->validateMockup(_current->document);
    _errors = report.errors;
    _warnings = report.warnings;
    emit changed();
    if (report.valid) host_->showMessage(local(kValid));
}

QList<PromptProjectSummary> MockupsViewState::projectDesigns() {
    const QString project = projectId();
    QList<PromptProjectSummary> designs;
    for (const PromptProjectSummary& design : core()->listPromptProjects(project)) {
        if (design.projectId == project) designs.append(design);
    }
    return designs;
}

void MockupsViewState::_linkToScreen() {
    if (!_current) return;
    // Lets the choice be dropped when another mockup was opened while the question was on screen;
    // otherwise the design would be linked to the wrong one.
    const quint64 opened = adoptions_;
    runGuarded([&] {
        const QList<PromptProjectSummary> designs = projectDesigns();
        if (designs.isEmpty()) {
            host_->showMessage(local(kNoDesign));
            return;
        }
        const std::optional<QString> chosen = host_->chooseDesign(designs);
        if (!chosen || !host_->shown() || opened != adoptions_ || !_current) return;
        _current->document.setPromptProjectId(*chosen);
        // Set before saving, so that a link the core fails to store remains as an unsaved edit.
        _dirty = true;
        emit changed();
        _save();
    });
}

// Links a design only when the choice is plain: the document has none, a project is open and it
// holds exactly one design. With none or with two or more the document stays unlinked, and
// _linkToScreen lets the user choose.
void MockupsViewState::_bindDefaultDesign(MockupDoc& document) {
    if (document.promptProjectId() || projectId().isEmpty()) return;
    const QList<PromptProjectSummary> designs = projectDesigns();
    if (designs.size() == 1) document.setPromptProjectId(designs.first().id);
}

bool MockupsViewState::_confirmLeave() {
    if (!_dirty) return true;
    const quint64 opened = adoptions_;
    // The host receives the save as a callback and decides whether to call it. The callback checks
    // again that the same mockup is open, so a late answer cannot save another one.
    const bool goOn = host_->guardLeave([this, opened] {
        if (!host_->shown() || opened != adoptions_) return false;
        return _save();
    });
    if (!host_->shown() || opened != adoptions_) return false;
    return goOn;
}

// Replaces the error list with this one message and leaves the warnings as they are. Nothing
// happens once the screen is hidden.
void MockupsViewState::_showError(const QString& message) {
    if (!host_->shown()) return;
    _errors = {MockupIssue{message, QStringLiteral("error")}};
    emit changed();
    host_->showMessage(message);
}

void MockupsViewState::deleteMockup(const QString& mockupId) {
    QString name;
    for (const MockupSummary& row : _mockups) {
        if (row.id == mockupId) name = row.name;
    }
    runGuarded([&] {
        if (!host_->confirmDelete(name) || !host_->shown()) return;
        // The core deletes first; if it throws, the kept edits and the open mockup remain.
        core()->deleteMockup(mockupId);
        _unsaved.erase(mockupId);
        if (_current && _current->id == mockupId) _adopt(std::nullopt);
        _loadList();
    });
}

// Stores the open mockup first and then the kept ones. The first save also removes an older kept
// copy of the same mockup, which the loop would otherwise store last. It stops at the first
// failure with the remaining copies still kept, so it can be called again.
bool MockupsViewState::saveAll() {
    if (_dirty && _current && !_save()) return false;
    while (!_unsaved.empty()) {
        const auto first = _unsaved.begin();
        try {
            core()->saveMockup(first->first, first->second.document, QString::fromUtf8(kManualEdit));
        } catch (const std::exception& error) {
            _showError(errorText(error));
            return false;
        }
        // Erased only after its save succeeded, which also lets the loop move on to the next copy.
        _unsaved.erase(first);
    }
    return true;
}

// ---- canvas and layers ----

void MockupsViewState::_select(const std::optional<QString>& id) {
    // An id that is not in the document clears the selection.
    VisualNode* found = _current && id ? _findIn(_current->document.root, *id) : nullptr;
    _selectedId = found ? std::optional<QString>(found->id) : std::nullopt;
    emit changed();
}

// Searches depth first, the node itself before its children. The pointer goes into the tree and
// must not be kept across a change of it.
VisualNode* MockupsViewState::_findIn(VisualNode& node, const QString& id) {
    if (node.id == id) return &node;
    for (VisualNode& child : node.children) {
        if (VisualNode* found = _findIn(child, id)) return found;
    }
    return nullptr;
}

// Appends parents before their children, so the rows read from top to bottom with depth as the
// indent.
void MockupsViewState::_layers(const VisualNode& node, int depth, QList<LayerRow>& rows) {
    rows.append(LayerRow{node.id, node.name, node.kind, node.visible, depth});
    for (const VisualNode& child : node.children)
        _layers(child, depth + 1, rows);
}

// Appends "-1" until the id is free: with micros 5 and "v-5" taken it tries "v-5-1", then
// "v-5-1-1". This keeps ids unique even when the clock gives the same value twice.
QString MockupsViewState::newNodeId(const VisualNode& root, qint64 micros) {
    QString id = QStringLiteral("v-") + QString::number(micros);
    while (_findIn(const_cast<VisualNode&>(root), id))
        id += QStringLiteral("-1");
    return id;
}

// The two periods differ, so positions repeat only after 24 siblings. Sibling 6 lands at (40, 196)
// and sibling 7 at (64, 222).
QPointF MockupsViewState::cascadePosition(int siblings) {
    return QPointF(40 + (siblings % 6) * 24, 40 + (siblings % 8) * 26);
}

VisualNode MockupsViewState::newNode(VisualKind kind, const QString& label, const QString& id, int siblings) {
    struct Size {
        VisualKind kind;
        double w, h;
    };
    static const Size simple[] = {{VisualKind::frame, 420, 300},  {VisualKind::panel, 280, 200},
                                  {VisualKind::text, 220, 28},    {VisualKind::button, 168, 42},
                                  {VisualKind::input, 260, 42},   {VisualKind::image, 220, 150},
                                  {VisualKind::icon, 24, 24},     {VisualKind::divider, 220, 2},
                                  {VisualKind::checkbox, 20, 20}, {VisualKind::link, 220, 20}};
    // These kinds take size and props from the component defaults. The others use the table above,
    // or 220 by 40 when they are not in it.
    const bool component = mockup::rendersOwnText(kind) || kind == VisualKind::card;
    std::pair<double, double> size = mockup::defaultComponentSize(kind);
    if (!component) {
        size = {220, 40};
        for (const Size& s : simple) {
            if (s.kind == kind) size = {s.w, s.h};
        }
    }
    const QPointF at = cascadePosition(siblings);
    VisualNode node;
    node.id = id;
    node.kind = kind;
    node.name = label;
    node.layout.x = at.x();
    node.layout.y = at.y();
    node.layout.w = size.first;
    node.layout.h = size.second;
    if (component) node.props = mockup::defaultComponentProps(kind);
    if (kind == VisualKind::button || kind == VisualKind::text || kind == VisualKind::link) {
        MockupText text;
        text.value = label;
        text.size = kind == VisualKind::text ? 16 : 13;
        text.weight = kind == VisualKind::button ? 700 : 500;
        text.align = kind == VisualKind::button ? QStringLiteral("center") : QStringLiteral("left");
        if (kind == VisualKind::button) text.color = QStringLiteral("#06251F");
        node.text = text;
    }
    auto preset = [&node](const char* fill, std::optional<QString> border, double width, double radius) {
        node.style.fill = QString::fromUtf8(fill);
        node.style.border = std::move(border);
        node.style.borderWidth = width;
        node.style.radius = radius;
    };
    // Sets the starting colours of the kinds listed; the rest keep the default style of a new
    // node.
    switch (kind) {
    case VisualKind::panel:
    case VisualKind::frame:
    case VisualKind::card:
    case VisualKind::sidebar:
    case VisualKind::toolbar:
    case VisualKind::navbar:
    case VisualKind::tabs:
    case VisualKind::list:
        preset("#1E2128", QStringLiteral("#313641"), 1, 12);
        break;
    case VisualKind::modal:
        preset("#1E2128", QStringLiteral("#313641"), 1, 14);
        break;
    case VisualKind::table:
    case VisualKind::minimap:
    case VisualKind::inventorySlot:
        preset("#16181D", QStringLiteral("#313641"), 1, 8);
        break;
    case VisualKind::input:
        preset("#16181D", QStringLiteral("#3D434F"), 1, 8);
        break;
    case VisualKind::button:
        preset("#2DD4BF", std::nullopt, 0, 8);
        break;
    case VisualKind::divider:
        preset("#313641", std::nullopt, 0, 0);
        break;
    default:
        break;
    }
    return node;
}

void MockupsViewState::_addNode(VisualKind kind, const QString& label) {
    if (!_current) return;
    VisualNode& root = _current->document.root;
    VisualNode* parent = selected();
    // A new node goes into the selected container. With nothing selected, or a node that cannot
    // hold children, it goes into the root.
    if (!parent || !isContainer(parent->kind)) parent = &root;
    const QString id = newNodeId(root, clock_());
    // The sibling count is taken before the insertion, so the first child gets position 0 of the
    // cascade. `parent` is not used after this line, and the selection is set by id.
    parent->children.push_back(newNode(kind, label, id, int(parent->children.size())));
    _selectedId = id;
    _dirty = true;
    emit changed();
}

void MockupsViewState::_deleteNode() {
    // The root cannot be deleted, as the document always needs one.
    if (!_current || !_selectedId || *_selectedId == _current->document.root.id) return;
    _removeFrom(_current->document.root, *_selectedId);
    _selectedId = _current->document.root.id;
    _dirty = true;
    emit changed();
}

bool MockupsViewState::_removeFrom(VisualNode& node, const QString& id) {
    for (auto it = node.children.begin(); it != node.children.end(); ++it) {
        if (it->id == id) {
            // Erasing ends the iterator's validity, so the search returns at once. The node's
            // children go with it.
            node.children.erase(it);
            return true;
        }
    }
    for (VisualNode& child : node.children) {
        if (_removeFrom(child, id)) return true;
    }
    return false;
}

void MockupsViewState::_markDirty() {
    _dirty = true;
    emit changed();
}

// Adds delta to the node's position; the root stays where it is. During a drag this runs often, so
// listeners get the narrow nodeMoved each time and `changed` only when the document first becomes
// dirty.
void MockupsViewState::moveNode(const QString& id, const QPointF& delta) {
    if (!_current || id == _current->document.root.id) return;
    VisualNode* node = _findIn(_current->document.root, id);
    if (!node) return;
    node->layout.x += delta.x();
    node->layout.y += delta.y();
    const bool wasDirty = _dirty;
    _dirty = true;
    emit nodeMoved(id);
    if (!wasDirty) emit changed();
}

// Runs `edit` on the selected node and picks the narrowest signal that covers the result. The node
// is read again afterwards, so `edit` must not remove or relocate it.
void MockupsViewState::editSelected(
    const std::function<void(VisualNode& node, MockupDoc& document, bool isRoot)>& edit) {
    VisualNode* node = selected();
    if (!node) return;
    const bool isRoot = node == &_current->document.root;
    // Taken before the edit for the comparison below. In a document already dirty, a new fill
    // colour gives only nodeEdited, while a new name gives `changed`.
    const double width = _current->document.width, height = _current->document.height;
    const QString name = node->name;
    const bool visible = node->visible;
    edit(*node, _current->document, isRoot);
    const bool wasDirty = _dirty;
    _dirty = true;
    // The size label, the layer rows and the header follow these.
    if (!wasDirty || _current->document.width != width || _current->document.height != height ||
        node->name != name || node->visible != visible) {
        emit changed();
    } else {
        emit nodeEdited(node->id);
    }
}

}  // namespace vx::app
