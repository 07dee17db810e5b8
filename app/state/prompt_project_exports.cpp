// The prompt-project screen's exports to the project's code folder, the
// package view of the stored revision and the re-import of the plan file.
#include <QFile>

#include "core/vermilux_core.h"
#include "model/brief.h"
#include "services/project_files.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/prompt_project_view_state.h"

namespace vx::app {
namespace {

const Text kNoFolder{"The project has no code folder: pick one in the wizard or settings before exporting.",
                     "El proyecto no tiene carpeta de código: elige una en el asistente o en los ajustes antes de "
                     "exportar."};
const Text kIncomplete{"The package was written with %1 incomplete file(s): review it before delivery.",
                       "El paquete se escribió con %1 archivo(s) incompleto(s): revísalo antes de entregarlo."};
const Text kWritten{"%1 files written under promptproject/", "%1 archivos escritos en promptproject/"};
const Text kNoPackage{"No exported package in this folder: export first.",
                      "No hay paquete exportado en esta carpeta: exporta primero."};
const Text kNotADocument{"The package snapshot is not a valid document.",
                         "El snapshot del paquete no es un documento válido."};
const Text kCouldNotReimport{"Could not reimport: %1", "No se pudo reimportar: %1"};
const Text kReimported{"Package reimported. Review and save to version it.",
                       "Paquete reimportado. Revisa y guarda para versionarlo."};

const QString kExportFolder = QStringLiteral("promptproject/");
const QString kPlanFile = QStringLiteral("promptproject/plan.vermilux.json");
constexpr int kMaxPlanDepth = 128;

LocalizedText filled(const Text& pattern, const QString& value) {
    return {QString::fromUtf8(pattern.en).arg(value), QString::fromUtf8(pattern.es).arg(value)};
}

struct TooDeep {};

// The plan file as JSON; the parser's message on a syntax error.
Json parsePlan(const QString& text) {
    const std::string bytes = text.toStdString();
    const auto limit = [](int depth, Json::parse_event_t event, Json&) {
        if (depth >= kMaxPlanDepth &&
            (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(bytes, limit);
    } catch (const TooDeep&) {
        throw FormatError(QStringLiteral("the plan file nests deeper than %1 levels").arg(kMaxPlanDepth));
    } catch (const Json::exception& error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

}  // namespace

QString PromptProjectViewState::_projectFolder() const {
    if (const EditorController* editor = app_->editor()) {
        const auto brief = ProjectBrief::fromBlueprintMetadata(editor->blueprint.metadata);
        if (brief && !brief->folder.trimmed().isEmpty()) return brief->folder.trimmed();
    }
    return app_->project() ? app_->project()->path.trimmed() : QString();
}

QList<ExportFile> PromptProjectViewState::_exportFiles(const QString& promptProjectId) {
    QList<ExportFile> files;
    for (const ExportFile& file : core()->exportPromptProject(promptProjectId))
        if (file.path != QLatin1String("plan.md")) files.append(file);
    const PromptProject stored = core()->getPromptProject(promptProjectId);
    files.append(ExportFile{QStringLiteral("plan.md"), core()->promptProjectMasterPrompt(stored.document)});
    return files;
}

void PromptProjectViewState::_showPackage() {
    if (!promptProject_) return;
    busy_ = true;
    rebuild();
    try {
        const QList<ExportFile> files = _exportFiles(promptProject_->id);
        if (dialogs_) dialogs_->showPackage(files, promptProject_->revision, _dirty());
    } catch (const AppException& error) {
        setError(LocalizedText::same(error.toString()));
    }
    busy_ = false;
    rebuild();
}

void PromptProjectViewState::_writeToDisk() {
    if (!promptProject_) return;
    const QString folder = _projectFolder();
    if (folder.isEmpty()) {
        setError(LocalizedText::of(kNoFolder));
        rebuild();
        return;
    }
    const QString id = promptProject_->id;
    busy_ = true;
    errorText_.reset();
    rebuild();
    if (_dirty() && !_save()) {
        busy_ = false;
        rebuild();
        return;
    }
    if (!promptProject_ || promptProject_->id != id) {
        busy_ = false;
        rebuild();
        return;
    }
    busy_ = true;
    try {
        const QList<ExportFile> files = _exportFiles(id);
        const ProjectFiles access(folder);
        for (const ExportFile& file : files)
            access.escribir(kExportFolder + file.path, file.content);
        int incomplete = 0;
        for (const ExportFile& file : files) {
            const QString relative = kExportFolder + file.path;
            bool complete = false;
            try {
                complete = access.dentroDe(relative) && QFile::exists(access.join(relative)) &&
                           access.leer(relative) == file.content;
            } catch (const AppException&) {
                complete = false;
            }
            if (!complete) ++incomplete;
        }
        emit notice(incomplete > 0 ? filled(kIncomplete, QString::number(incomplete))
                                   : filled(kWritten, QString::number(files.size())));
    } catch (const AppException& error) {
        setError(LocalizedText::same(error.toString()));
    }
    busy_ = false;
    rebuild();
}

void PromptProjectViewState::_reimport() {
    if (!editor_ || !promptProject_) return;
    const QString id = promptProject_->id;
    if (_dirty()) {
        const PromptProjectEditor* asked = editor_.get();
        if (!dialogs_ || !dialogs_->confirmReimport()) return;
        if (editor_.get() != asked || !promptProject_ || promptProject_->id != id) return;
        if (!_save()) return;
    }
    if (!promptProject_ || promptProject_->id != id) return;
    const QString folder = _projectFolder();
    if (folder.isEmpty()) {
        setError(LocalizedText::of(kNoFolder));
        rebuild();
        return;
    }
    busy_ = true;
    errorText_.reset();
    rebuild();
    try {
        const ProjectFiles access(folder);
        if (!access.existe(kPlanFile)) {
            setError(LocalizedText::of(kNoPackage));
        } else {
            const Json plan = parsePlan(access.leer(kPlanFile));
            if (!plan.is_object()) {
                setError(LocalizedText::of(kNotADocument));
            } else {
                const Json document = core()->promptProjectImportDocument(plan);
                const EvaluationReport report = core()->evaluatePromptProject(document);
                editor_->replaceDocument(document);
                ++replacements_;
                pendingPseudocode_.clear();
                pseudocodeErrors_.clear();
                _invalidateAssistant();
                report_ = report;
                statusText_ = LocalizedText::of(kReimported);
            }
        }
    } catch (const AppException& error) {
        setError(filled(kCouldNotReimport, error.toString()));
    }
    busy_ = false;
    rebuild();
}

}  // namespace vx::app
