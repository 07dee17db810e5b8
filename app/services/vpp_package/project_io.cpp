#include "services/vpp_package/project_io.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <signal.h>

#include <cerrno>
#endif

#include "common/json_parse.h"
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

// One import in progress: the project it made and the process making it.
struct PendingImport {
    std::string projectId;
    qint64 pid = 0;
};

// Beside the database, so that each database has its own list.
QString journalPath(const VermiluxCore& core) {
    return core.databasePath() + QStringLiteral("-imports.json");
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
    for (const Json& item : list) {
        const Json* id = member(item, "project_id");
        const Json* pid = member(item, "pid");
        if (!id || !id->is_string() || !pid || !pid->is_number_integer()) continue;
        pending.push_back({id->get<std::string>(), pid->get<qint64>()});
    }
    return pending;
}

bool writeJournal(const QString& path, const std::vector<PendingImport>& pending) {
    if (pending.empty()) return QFile::remove(path) || !QFileInfo::exists(path);
    Json list = Json::array();
    for (const PendingImport& item : pending)
        list.push_back({{"project_id", item.projectId}, {"pid", item.pid}});
    return !replaceFileWith(path, QByteArray::fromStdString(list.dump())).has_value();
}

bool changeJournal(const QString& path, const std::string& projectId, bool add) {
    std::vector<PendingImport> pending = readJournal(path);
    std::erase_if(pending, [&](const PendingImport& item) { return item.projectId == projectId; });
    if (add) pending.push_back({projectId, QCoreApplication::applicationPid()});
    return writeJournal(path, pending);
}

// Another running app may be importing into the same database.
bool importerRunning(qint64 pid) {
    if (pid == QCoreApplication::applicationPid()) return false;
#ifndef Q_OS_WIN
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return false;
#endif
}

}  // namespace

int VppProjectIo::removeUnfinished(VermiluxCore& core) {
    const QString path = journalPath(core);
    std::vector<PendingImport> kept;
    int removed = 0;
    for (const PendingImport& item : readJournal(path)) {
        if (importerRunning(item.pid)) {
            kept.push_back(item);
            continue;
        }
        try {
            // The mockups and the prompt project go with it.
            core.deleteProject(QString::fromStdString(item.projectId));
            ++removed;
        } catch (const CoreException& error) {
            if (error.code() != QLatin1String("not_found")) kept.push_back(item);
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
    VppProjectImportResult read = Vpp::importProjectBytes(bytes, coreDocumentCheck(core), loadAsset);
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

    // The project stays listed as unfinished until its last write, so that
    // what a crash leaves half made is removed at the next start.
    const QString journal = journalPath(core);
    std::optional<QString> projectId;
    std::optional<QString> promptProjectId;
    QList<std::pair<QString, MockupDoc>> created;
    try {
        projectId = core.createProject(name, description).id;
        if (!changeJournal(journal, projectId->toStdString(), true))
            throw std::runtime_error("no se pudo anotar la importación en curso");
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
        if (!changeJournal(journal, projectId->toStdString(), false))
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
        if (projectId) {
            try {
                core.deleteProject(*projectId);
                changeJournal(journal, projectId->toStdString(), false);
            } catch (const std::exception&) {
            }
        }
        read.report.findings << VppFinding{
            QStringLiteral("error"), QStringLiteral("import.failed"),
            QStringLiteral("No se pudo recrear el proyecto: ") + errorText(error)};
        return {std::nullopt, 0, std::move(read.report)};
    }
}

}  // namespace vx::app
