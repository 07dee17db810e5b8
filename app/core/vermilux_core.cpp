/*
 * Carries each op to the core library as one JSON request and turns the JSON reply into data or an
 * exception. load and loadFrom bind the exports, after which open must succeed before any op is
 * sent. send builds the request, takes the ImportGate if the op is a write on the window's
 * connection, runs the core and unpacks the envelope; _map and _list add a check on the data's
 * shape. The gate and the call hook are shared by the whole process, while the handle and the
 * import wait belong to each object.
 */
#include "core/vermilux_core.h"

#include <QLibrary>
#include <algorithm>
#include <atomic>
#include <string_view>

#include "common/json_parse.h"
#include "common/json_reader.h"
#include "core/dll_locator.h"
#include "core/import_gate.h"
#include "l10n/localized_text.h"

namespace vx::app {

namespace {

// %1 the request's bytes, %2 the most the core serves.
constexpr Text kRequestTooLarge{"The request takes %1 bytes, more than the %2 the core serves.",
                                "La solicitud ocupa %1 bytes, más de los %2 que atiende el núcleo."};

// Atomic because the hook can be set on one thread while others are sending ops.
std::atomic<VermiluxCore::CallHook> callHook{nullptr};

// The ops that only read (or touch no table), sorted. Any op not named here
// counts as a write: one misfiled as a write only waits for an import, one
// misfiled as a read would be held behind it in the core.
constexpr std::string_view kReadOps[] = {
    "agent.roles",
    "blueprint.autofix_plan",
    "blueprint.export",
    "blueprint.get",
    "blueprint.get_version",
    "blueprint.list_versions",
    "blueprint.validate",
    "changeset.preview",
    "collection.list",
    "component.context",
    "core.info",
    "core.inspect",
    "functionset.context",
    "functionset.get",
    "functionset.list",
    "functionset.list_proposals",
    "history.list",
    "mockup.get",
    "mockup.list",
    "mockup.resolve",
    "mockup.validate",
    "mockup.versions",
    "project.get",
    "project.list",
    "promptproject.apply_proposal",
    "promptproject.context",
    "promptproject.derive_components",
    "promptproject.evaluate",
    "promptproject.export",
    "promptproject.get",
    "promptproject.graph",
    "promptproject.impact",
    "promptproject.import_document",
    "promptproject.layout_diagram",
    "promptproject.list",
    "promptproject.master_prompt",
    "promptproject.propose",
    "promptproject.seed_tasks",
    "promptproject.versions",
    "pseudocode.parse",
    "pseudocode.render",
    "pseudocode.simulate",
    "skill.activity",
    "skill.facets",
    "skill.get",
    "skill.list",
    "skill.recommend",
    "source.list",
    "usage.get",
    "usage.list",
};
// isReadOp searches by halves, so an entry out of order could be missed and its op taken for a
// write; this stops the build instead.
static_assert(std::ranges::is_sorted(kReadOps));

// The cast is unchecked: the name and the function type given here must agree with the core's own
// header.
template <class Function>
Function bindExport(QLibrary& library, const char* name) {
    QFunctionPointer symbol = library.resolve(name);
    if (!symbol) {
        throw LibraryLoadError(QStringLiteral("La biblioteca del núcleo %1 no exporta %2")
                                   .arg(library.fileName(), QString::fromLatin1(name)));
    }
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

RequestTooLargeError::RequestTooLargeError(qint64 bytes)
    : AppException(LocalizedText::filled(kRequestTooLarge, QString::number(bytes),
                                         QString::number(VermiluxCore::kMaxRequestBytes))
                       .in(AppLocalizations::of())),
      bytes_(bytes) {}

void VermiluxCore::setCallHook(CallHook hook) {
    callHook = hook;
}

void VermiluxCore::setImportWait(ImportWait wait) {
    importWait_ = std::move(wait);
}

// The match is exact, case included. A character outside Latin-1 becomes "?", which no entry
// holds, so such a name counts as a write.
bool VermiluxCore::isReadOp(const QString& op) {
    const QByteArray name = op.toLatin1();
    return std::ranges::binary_search(kReadOps, std::string_view(name.constData(), std::size_t(name.size())));
}

// False means there is nothing to leave: no wait is set, the op reads, or this thread already
// holds the gate further out. Waiting in that last case would never end, and leaving would drop
// the outer hold too early. The loop tries again after each wait because another thread may take
// the gate first.
bool VermiluxCore::enterGateFor(const QString& op) {
    if (!importWait_ || isReadOp(op)) return false;
    ImportGate& gate = ImportGate::instance();
    while (!gate.tryEnter()) {
        // The caller's own hold (an editor write) keeps imports out already.
        if (gate.heldHere()) return false;
        importWait_();
    }
    return true;
}

std::unique_ptr<VermiluxCore> VermiluxCore::load() {
    return loadFrom(locateCoreLibrary());
}

std::unique_ptr<VermiluxCore> VermiluxCore::loadFrom(const QString& libraryPath) {
    auto library = std::make_unique<QLibrary>(libraryPath);
    if (!library->load()) {
        throw LibraryLoadError(QStringLiteral("No se pudo cargar la biblioteca del núcleo %1: %2")
                                   .arg(libraryPath, library->errorString()));
    }
    return std::unique_ptr<VermiluxCore>(new VermiluxCore(std::move(library)));
}

// A missing export throws from here, so the destructor does not run; no handle exists yet, and the
// QLibrary object is freed as a member.
VermiluxCore::VermiluxCore(std::unique_ptr<QLibrary> library) : library_(std::move(library)) {
    _abiVersion = bindExport<decltype(_abiVersion)>(*library_, "vermilux_abi_version");
    _open = bindExport<decltype(_open)>(*library_, "vermilux_open");
    _execute = bindExport<decltype(_execute)>(*library_, "vermilux_execute");
    _stringFree = bindExport<decltype(_stringFree)>(*library_, "vermilux_string_free");
    _close = bindExport<decltype(_close)>(*library_, "vermilux_close");
    _lastError = bindExport<decltype(_lastError)>(*library_, "vermilux_last_error");
}

// Deleting the QLibrary object does not unload the library. The handle is
// closed with its owner: a connection left open keeps the database's -wal
// and -shm files beside it at quit, as the last close checkpoints it.
VermiluxCore::~VermiluxCore() {
    close();
}

// The path is kept even when opening fails, so isOpen, not databasePath, tells whether a database
// is open.
void VermiluxCore::open(const QString& path) {
    close();
    {
        const QByteArray buffer = path.toUtf8();
        handle_ = _open(buffer.constData());
    }
    databasePath_ = path;
    if (handle_) return;
    throw CoreException(QStringLiteral("open_failed"), _lastErrorString());
}

VermiluxCore::Place VermiluxCore::place() const {
    if (!isOpen()) throw StateError(QStringLiteral("El núcleo no está abierto"));
    return {library_->fileName(), databasePath_};
}

std::unique_ptr<VermiluxCore> VermiluxCore::connectTo(const Place& place) {
    std::unique_ptr<VermiluxCore> core = loadFrom(place.library);
    core->open(place.database);
    return core;
}

// Clearing the handle makes a second close do nothing, which open and the destructor rely on.
void VermiluxCore::close() {
    if (!handle_) return;
    _close(handle_);
    handle_ = nullptr;
}

QString VermiluxCore::_lastErrorString() const {
    const char* text = _lastError();
    return text ? QString::fromUtf8(text) : QString();
}

// Sends without the length check, so a request over kMaxRequestBytes still goes to the core.
Json VermiluxCore::call(const QString& op, Json payload) {
    return send(op, std::move(payload), false);
}

Json VermiluxCore::send(const QString& op, Json payload, bool measured) {
    if (!isOpen()) throw StateError(QStringLiteral("El núcleo no está abierto"));
    if (!payload.is_object())
        throw TypeError(QStringLiteral("La carga de una operación debe ser un objeto JSON"));

    Json request = Json::object();
    request["op"] = toStdString(op);
    request["payload"] = std::move(payload);

    QByteArray replyText;
    {
        // Text that is not valid UTF-8 is written with replacement characters; the default handler
        // would throw. The buffer ends with this block, so a large request is freed before the
        // reply is parsed.
        const std::string buffer = request.dump(-1, ' ', false, Json::error_handler_t::replace);
        // The limit is 64 << 20 = 67108864 bytes: a request of exactly that length passes, one
        // byte more throws. Checked before the gate, so a refused request never waits for an
        // import.
        if (measured && qint64(buffer.size()) > kMaxRequestBytes)
            throw RequestTooLargeError(qint64(buffer.size()));
        // Leaves the gate at the end of the block, also when the hook or a failed call throws, and
        // before the reply is parsed. It leaves only a hold that enterGateFor took for this call.
        struct GateLeave {
            bool entered;
            ~GateLeave() {
                if (entered) ImportGate::instance().leave();
            }
        } const gate{enterGateFor(op)};
        // Held for an import, the window may have closed this connection.
        if (!isOpen()) throw StateError(QStringLiteral("El núcleo no está abierto"));
        // Read once into a local, so a hook cleared by another thread cannot turn null between the
        // test and the call.
        if (const CallHook hook = callHook) hook(op, qint64(buffer.size()));
        char* reply = _execute(handle_, buffer.c_str());
        if (!reply) throw CoreException(QStringLiteral("internal"), _lastErrorString());
        // Copied first because the reply belongs to the core and must go back through its own free
        // function, not the app's.
        replyText = QByteArray(reply);
        _stringFree(reply);
    }

    Json envelope;
    try {
        envelope = parseOrderedJson(std::string_view(replyText.constData(), std::size_t(replyText.size())));
    } catch (const Json::parse_error& error) {
        throw FormatError(QStringLiteral("Respuesta del núcleo no válida: ") +
                          QString::fromUtf8(error.what()));
    }
    read::requireObject(envelope, "la respuesta del núcleo");

    // Only a boolean true counts as success: a missing "ok", a 1 or the text "true" goes on to the
    // error branch, which then requires an "error" object.
    const Json* ok = read::find(envelope, "ok");
    if (ok && ok->is_boolean() && ok->get<bool>()) {
        const Json* data = read::find(envelope, "data");
        return data ? *data : Json(nullptr);
    }

    const Json* error = read::find(envelope, "error");
    if (!error || !error->is_object()) {
        throw TypeError(QStringLiteral("Respuesta del núcleo no válida: falta el objeto 'error'"));
    }
    QList<ValidationIssue> issues = read::objectList<ValidationIssue>(
        *error, "issues", read::ListRule::orEmpty, ValidationIssue::fromJson);
    QString code = read::requiredText(*error, "code");
    QString message = read::requiredText(*error, "message");
    throw CoreException(std::move(code), std::move(message), std::move(issues),
                        read::integerOrNone(*error, "issue_count"));
}

// A successful reply without data comes back from call as null, which is no object, so an op that
// may answer without data needs call itself. The op's name goes into the check's description to
// tell which reply was wrong.
Json VermiluxCore::_map(const QString& op, Json payload) {
    Json data = call(op, std::move(payload));
    read::requireObject(data, "la respuesta de " + op.toStdString());
    return data;
}

Json VermiluxCore::_list(const QString& op, Json payload) {
    Json data = call(op, std::move(payload));
    read::requireArray(data, "la respuesta de " + op.toStdString());
    return data;
}

}  // namespace vx::app
