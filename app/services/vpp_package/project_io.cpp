#include "services/vpp_package/project_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <optional>
#include <utility>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "common/json_parse.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "services/asset_path.h"
#include "services/saved_file.h"

namespace vx::app {

using namespace vpp;

namespace {

QString severityOf(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::critical:
    case FindingSeverity::inconsistency:
    case FindingSeverity::missing:
        return QStringLiteral("error");
    case FindingSeverity::warning:
        return QStringLiteral("warning");
    case FindingSeverity::recommendation:
    case FindingSeverity::optional:
        return QStringLiteral("recommendation");
    }
    return QStringLiteral("recommendation");
}

void remapValue(Json& value, const QHash<QString, QString>& idMap) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            Json& v = it.value();
            if ((it.key() == "mockup_id" || it.key() == "id") && v.is_string()) {
                const auto found = idMap.constFind(QString::fromStdString(v.get<std::string>()));
                if (found != idMap.constEnd()) {
                    v = found->toStdString();
                    continue;
                }
            }
            remapValue(v, idMap);
        }
    } else if (value.is_array()) {
        for (Json& item : value)
            remapValue(item, idMap);
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (text.startsWith(QLatin1String("mockup:"))) {
            const auto found = idMap.constFind(text.mid(7));
            if (found != idMap.constEnd()) value = (QStringLiteral("mockup:") + *found).toStdString();
        }
    }
}

// One import in progress, listed before its project is made: the mark that
// names the entry, the project's id once it is known, the process making it
// and the lock file it holds while it runs (entries of older versions have
// none). Nothing but the id names the project: the name, description and
// time that older versions listed too are no proof, since another window may
// make a project just like it in the same minute.
struct PendingImport {
    std::string mark;
    std::string projectId;
    qint64 pid = 0;
    std::string lock;
};

// An exclusive flock on a file, released when this goes or its process
// ends, however it ends: unlike a process id, a lock is never taken over by
// an unrelated process.
class FileLock {
public:
    enum class Outcome { taken, held, missing, failed };

    FileLock() = default;
    FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
#ifndef Q_OS_WIN
        if (fd_ >= 0) ::close(fd_);
#endif
    }

    // Takes the lock of the file at `path`, waiting for it or not; `create`
    // makes the file (0600) when it is missing.
    static FileLock take(const QString& path, bool wait, bool create, Outcome* outcome = nullptr) {
        FileLock lock;
        Outcome result = Outcome::failed;
#ifndef Q_OS_WIN
        // Not inherited: a child the app starts meanwhile must not keep it held.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
        if (fd < 0) {
            result = errno == ENOENT ? Outcome::missing : Outcome::failed;
        } else {
            int taken = 0;
            do {
                taken = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
            } while (taken != 0 && errno == EINTR);
            if (taken == 0) {
                lock.fd_ = fd;
                result = Outcome::taken;
            } else {
                result = errno == EWOULDBLOCK ? Outcome::held : Outcome::failed;
                ::close(fd);
            }
        }
#else
        Q_UNUSED(path)
        Q_UNUSED(wait)
        Q_UNUSED(create)
#endif
        if (outcome) *outcome = result;
        return lock;
    }

    bool held() const {
        return fd_ >= 0;
    }

private:
    int fd_ = -1;
};

// The lock an import holds for its whole life, in a file of its own beside
// the database; the file goes once the import is off the journal.
class ImportLock {
public:
    ImportLock(const QString& path, FileLock lock) : path_(path), lock_(std::move(lock)) {}
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;
    ~ImportLock() {
        if (lock_.held()) QFile::remove(path_);
    }
    bool held() const { return lock_.held(); }

private:
    QString path_;
    FileLock lock_;
};

VppProjectIo::StepHook stepHook = nullptr;

void reached(const char* step) {
    if (stepHook) stepHook(step);
}

// Beside the database, so that each database has its own list.
QString journalPath(const VermiluxCore& core) {
    return core.databasePath() + QStringLiteral("-imports.json");
}

// Held by whoever reads and rewrites the journal, so that two processes on
// one database never write over each other's entries, and no entry is
// judged while its import takes it off.
QString journalLockPath(const QString& journal) {
    return journal + QStringLiteral(".lock");
}

// An import's lock file is named in its entry as a file name only, found in
// the journal's folder.
QString lockPrefix(const QString& journal) {
    return QFileInfo(journal).fileName() + QStringLiteral("-");
}

QString lockFilePath(const QString& journal, const std::string& name) {
    return QFileInfo(journal).dir().filePath(QString::fromStdString(name));
}

// A lock name this app could have written: anything else in the entry is
// read as none.
bool plausibleLockName(const QString& journal, const std::string& name) {
    const QString text = QString::fromStdString(name);
    return text.startsWith(lockPrefix(journal)) && text.endsWith(QLatin1String(".lock")) &&
           !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'));
}

// A file that cannot be read or understood lists nothing: the projects it
// might have named stay.
std::vector<PendingImport> readJournal(const QString& path) {
    std::vector<PendingImport> pending;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return pending;
    const QByteArray text = file.read(1 << 20);
    const Json list = parseOrderedJson(std::string_view(text.constData(), std::size_t(text.size())), false);
    if (!list.is_array()) return pending;
    // Parsed JSON holds valid UTF-8 only, so its texts come back from QString
    // byte for byte.
    const auto storedText = [](const Json& item, const char* key) {
        return toStdString(read::textOnly(item, key));
    };
    for (const Json& item : list) {
        PendingImport import;
        import.mark = storedText(item, "mark");
        import.projectId = storedText(item, "project_id");
        const Json* pid = member(item, "pid");
        if ((import.mark.empty() && import.projectId.empty()) || !pid || !pid->is_number_integer()) continue;
        import.pid = pid->get<qint64>();
        if (std::string lock = storedText(item, "lock"); plausibleLockName(path, lock))
            import.lock = std::move(lock);
        pending.push_back(std::move(import));
    }
    return pending;
}

bool writeJournal(const QString& path, const std::vector<PendingImport>& pending) {
    if (pending.empty()) return QFile::remove(path) || !QFileInfo::exists(path);
    Json list = Json::array();
    for (const PendingImport& item : pending) {
        Json entry = {{"pid", item.pid}};
        if (!item.mark.empty()) entry["mark"] = item.mark;
        if (!item.projectId.empty()) entry["project_id"] = item.projectId;
        if (!item.lock.empty()) entry["lock"] = item.lock;
        list.push_back(std::move(entry));
    }
    return !replaceFileWith(path, QByteArray::fromStdString(list.dump()), FileAccess::ownerOnly).has_value();
}

// The journal's lock, waited for; nothing when it cannot be taken.
std::optional<FileLock> journalLockOf(const QString& path) {
    FileLock lock = FileLock::take(journalLockPath(path), true, true);
#ifndef Q_OS_WIN
    if (!lock.held()) return std::nullopt;
#endif
    return std::optional<FileLock>(std::move(lock));
}

// Lists the import of `mark` as `entry`, or takes it off the list, with the
// journal's lock held by the caller.
bool rewriteJournal(const QString& path, const std::string& mark, const std::optional<PendingImport>& entry) {
    std::vector<PendingImport> pending = readJournal(path);
    std::erase_if(pending, [&](const PendingImport& item) { return item.mark == mark; });
    if (entry) pending.push_back(*entry);
    return writeJournal(path, pending);
}

bool changeJournal(const QString& path, const std::string& mark, const std::optional<PendingImport>& entry) {
    const std::optional<FileLock> journalLock = journalLockOf(path);
    return journalLock && rewriteJournal(path, mark, entry);
}

// The project of an entry without its id: only the one that carries the
// entry's mark as its path, as older versions made their projects. Any other
// project, however like the import's it looks, may be another window's.
std::optional<QString> markedProject(VermiluxCore& core, const PendingImport& item) {
    if (item.mark.empty()) return std::nullopt;
    const QString mark = QString::fromStdString(item.mark);
    for (const Project& project : core.listProjects()) {
        if (project.path == mark) return project.id;
    }
    return std::nullopt;
}

// Another running app may be importing into the same database. Entries of
// older versions name no lock and are judged by their process id.
bool importerRunning(const QString& journal, const PendingImport& item, std::optional<FileLock>& stale) {
    if (item.lock.empty()) {
        const qint64 pid = item.pid;
        if (pid == QCoreApplication::applicationPid()) return false;
#ifndef Q_OS_WIN
        return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
        return false;
#endif
    }
    // An import holds its lock from before it is listed until after it is
    // taken off, and nobody takes it off meanwhile (the journal's lock is
    // held here): a lock free or gone means the importer is gone. A lock that
    // cannot be tried says nothing, and the entry stays.
    FileLock::Outcome outcome = FileLock::Outcome::failed;
    FileLock lock = FileLock::take(lockFilePath(journal, item.lock), false, false, &outcome);
    if (outcome == FileLock::Outcome::taken) stale.emplace(std::move(lock));
    return outcome == FileLock::Outcome::held || outcome == FileLock::Outcome::failed;
}

}  // namespace

void VppProjectIo::setStepHook(StepHook hook) {
    stepHook = hook;
}

int VppProjectIo::removeUnfinished(VermiluxCore& core) {
    const QString path = journalPath(core);
    const FileLock journalLock = FileLock::take(journalLockPath(path), true, true);
#ifndef Q_OS_WIN
    if (!journalLock.held()) return 0;
#endif
    std::vector<PendingImport> kept;
    int removed = 0;
    for (const PendingImport& item : readJournal(path)) {
        // Held until the entry is settled, so that no other start judges it too.
        std::optional<FileLock> stale;
        if (importerRunning(path, item, stale)) {
            kept.push_back(item);
            continue;
        }
        const auto dropLockFile = [&] {
            if (!item.lock.empty()) QFile::remove(lockFilePath(path, item.lock));
        };
        try {
            // Without an id the crash came before the project was made or in
            // the instant after: what it may have made is left, never guessed.
            const std::optional<QString> projectId =
                item.projectId.empty() ? markedProject(core, item) : QString::fromStdString(item.projectId);
            if (!projectId) {
                dropLockFile();
                continue;
            }
            // The mockups and the prompt project go with it.
            core.deleteProject(*projectId);
            ++removed;
            dropLockFile();
        } catch (const CoreException& error) {
            if (error.code() != QLatin1String("not_found")) {
                kept.push_back(item);
            } else {
                dropLockFile();
            }
        } catch (const std::exception&) {
            kept.push_back(item);
        }
    }
    writeJournal(path, kept);
    return removed;
}

VppAssetLoader vppAssetLoader() {
    return [](const QString& path) {
        QFile file(assetPath(QStringLiteral("assets/vpp/") + path));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error((path + QStringLiteral(": ") + file.errorString()).toStdString());
        return QString::fromUtf8(file.readAll());
    };
}

VppDocumentCheck VppProjectIo::coreDocumentCheck(VermiluxCore& core) {
    return [&core](const Json& document) {
        QList<VppFinding> out;
        for (const Finding& f : core.evaluatePromptProject(document).findings)
            out << VppFinding{severityOf(f.severity), f.code, f.message};
        return out;
    };
}

Json VppProjectIo::_remapDocument(const Json& document, const QHash<QString, QString>& idMap) {
    if (idMap.isEmpty()) return document;
    Json copy = document;
    remapValue(copy, idMap);
    return copy;
}

VppProjectImport VppProjectIo::importBytes(VermiluxCore& core, const QByteArray& bytes,
                                           const VppAssetLoader& loadAsset) {
    return importRead(core, readPackage(bytes, loadAsset));
}

VppProjectRead VppProjectIo::readPackage(const QByteArray& bytes, const VppAssetLoader& loadAsset) {
    return Vpp::readProjectBytes(bytes, loadAsset, true);
}

VppProjectImport VppProjectIo::importRead(VermiluxCore& core, VppProjectRead package) {
    VppProjectImportResult read = Vpp::finishProjectRead(std::move(package), coreDocumentCheck(core));
    if (!read.project) return {std::nullopt, 0, std::move(read.report)};
    const Json info = mapMember(*read.project, "project");
    const QString name =
        present(member(info, "name")) ? textForm(member(info, "name")) : QStringLiteral("Proyecto importado");
    const QString description =
        present(member(info, "description")) ? textForm(member(info, "description")) : QString();
    const Json document = *member(*read.project, "document");

    if (read.mockups.size() > kMaxMockups) {
        read.report.findings << VppFinding{
            QStringLiteral("error"), QStringLiteral("import.failed"),
            QStringLiteral("No se pudo recrear el proyecto: el paquete trae %1 "
                           "mockups (máximo %2)")
                .arg(read.mockups.size())
                .arg(kMaxMockups)};
        return {std::nullopt, 0, std::move(read.report)};
    }

    // The import is listed as unfinished before its project is made and until
    // its last write, so that what a crash leaves half made is removed at the
    // next start. The project is made as it stays, with no path: a later
    // change would be a second entry in its history.
    const QString journal = journalPath(core);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    PendingImport pending{"vermilux-import:" + uuid.toStdString(), std::string(),
                          QCoreApplication::applicationPid(), std::string()};
#ifndef Q_OS_WIN
    // Held for the import's whole life, listed with it: while it is held, no
    // start takes the import for one a crash left.
    pending.lock = (lockPrefix(journal) + uuid + QStringLiteral(".lock")).toStdString();
#endif
    const QString lockPath = lockFilePath(journal, pending.lock);
    const ImportLock importLock(lockPath,
                                pending.lock.empty() ? FileLock() : FileLock::take(lockPath, false, true));
    std::optional<QString> projectId;
    std::optional<QString> promptProjectId;
    QList<std::pair<QString, MockupDoc>> created;
    try {
        if ((!pending.lock.empty() && !importLock.held()) || !changeJournal(journal, pending.mark, pending))
            throw std::runtime_error("no se pudo anotar la importación en curso");
        reached("listed");
        {
            // The project is made and its id listed in one step under the
            // journal's lock: no start judges the entry in between, and only
            // a crash in that instant leaves the project unlisted.
            const std::optional<FileLock> journalLock = journalLockOf(journal);
            if (!journalLock) throw std::runtime_error("no se pudo anotar la importación en curso");
            projectId = core.createProject(name, description, QString()).id;
            reached("created");
            pending.projectId = projectId->toStdString();
            if (!rewriteJournal(journal, pending.mark, pending))
                throw std::runtime_error("no se pudo anotar la importación en curso");
        }
        reached("recorded");
        QHash<QString, QString> idMap;
        for (const Json& file : read.mockups) {
            const Json* doc = member(file, "document");
            if (!doc || !doc->is_object()) continue;
            MockupDoc mockup = MockupDoc::fromJson(*doc);
            mockup.setPromptProjectId(std::nullopt);
            const Mockup stored = core.createMockup(mockup, *projectId);
            created.append({stored.id, mockup});
            const QString oldId = orEmpty(file, "mockup_id");
            if (!oldId.isEmpty()) idMap.insert(oldId, stored.id);
        }
        Json remapped = _remapDocument(document, idMap);
        remapped["project_id"] = projectId->toStdString();
        promptProjectId = core.createPromptProject(name, *projectId, remapped).id;
        for (auto& [mockupId, mockup] : created) {
            mockup.setPromptProjectId(promptProjectId->isEmpty() ? std::nullopt : promptProjectId);
            core.saveMockup(mockupId, mockup);
        }
        // A project still listed would be removed at the next start: undone
        // now instead.
        if (!changeJournal(journal, pending.mark, std::nullopt))
            throw std::runtime_error("no se pudo anotar el final de la importación");
        return {projectId, int(created.size()), std::nullopt};
    } catch (const std::exception& error) {
        // Newest writes last: mockups, then the prompt project, then the project.
        for (const auto& [mockupId, mockup] : created) {
            try {
                core.deleteMockup(mockupId);
            } catch (const std::exception&) {
            }
        }
        if (promptProjectId) {
            try {
                core.deletePromptProject(*promptProjectId);
            } catch (const std::exception&) {
            }
        }
        try {
            if (projectId) core.deleteProject(*projectId);
            changeJournal(journal, pending.mark, std::nullopt);
        } catch (const std::exception&) {
            // Still listed: removed at the next start.
        }
        read.report.findings << VppFinding{
            QStringLiteral("error"), QStringLiteral("import.failed"),
            QStringLiteral("No se pudo recrear el proyecto: ") + errorText(error)};
        return {std::nullopt, 0, std::move(read.report)};
    }
}

}  // namespace vx::app
