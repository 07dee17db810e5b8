#include "services/vpp_package/project_io.h"

#include <QFile>

#include "core/vermilux_core.h"
#include "services/asset_path.h"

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

}  // namespace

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

    std::optional<QString> projectId;
    std::optional<QString> promptProjectId;
    QList<std::pair<QString, MockupDoc>> created;
    try {
        projectId = core.createProject(name, description).id;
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
