// The prompt-project screen's exports: the project package (.vpp), the files
// in the project's code folder, the package view of the stored revision and
// the re-import of the plan file.
#include <QFile>
#include <QPointer>

#include "common/slug.h"
#include "core/vermilux_core.h"
#include "model/brief.h"
#include "services/ai/ai_exception.h"
#include "services/ai/ai_json_read.h"
#include "services/project_files.h"
#include "services/saved_file.h"
#include "services/vpp_package/project_io.h"
#include "services/vpp_package/vpp.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/prompt_project_view_state.h"

namespace vx::app {
namespace {

// Each Text gives the English wording first and the Spanish second. Where a wording has %1, %2 or
// %3, LocalizedText::filled receives the values in that order, so both languages must keep the
// same placeholders.
const Text kNoFolder{
    "The project has no code folder: pick one in the wizard or settings before exporting.",
    "El proyecto no tiene carpeta de código: elige una en el asistente o en los ajustes antes de "
    "exportar."};
const Text kPromptProjectExportsIncomplete{
    "The package was written with %1 incomplete file(s): review it before delivery.",
    "El paquete se escribió con %1 archivo(s) incompleto(s): revísalo antes de entregarlo."};
const Text kWritten{"%1 files written under promptproject/", "%1 archivos escritos en promptproject/"};
const Text kNoPackage{"No exported package in this folder: export first.",
                      "No hay paquete exportado en esta carpeta: exporta primero."};
const Text kNotADocument{"The package snapshot is not a valid document.",
                         "El snapshot del paquete no es un documento válido."};
const Text kCouldNotReimport{"Could not reimport: %1", "No se pudo reimportar: %1"};
const Text kReimported{"Package reimported. Review and save to version it.",
                       "Paquete reimportado. Revisa y guarda para versionarlo."};

// %1 takes the code of the first error alone, however many the check found.
const Text kPackageErrors{
    "The VPP package has errors and was not exported: %1. Fix the document and retry.",
    "El paquete VPP tiene errores y no se exportó: %1. Corrija el documento y reintente."};
const Text kPackageExported{"VPP package exported: %1 files, %2 warnings · %3",
                            "Paquete VPP exportado: %1 archivos, %2 avisos · %3"};
const Text kExportButton{"Export", "Exportar"};
const Text kCouldNotWrite{"Could not write %1: %2", "No se pudo escribir %1: %2"};

// The trailing slash is needed: file paths are appended to this prefix directly. kPlanFile lies
// under the same folder, so the two must change together or the re-import looks where the export
// did not write.
const QString kExportFolder = QStringLiteral("promptproject/");
const QString kPlanFile = QStringLiteral("promptproject/plan.vermilux.json");

// The open design's working document as the project package export builds
// it, under its package id, and the package's check with the design's own
// review; raises what the build, the assets or the core raise.
struct CheckedPackage {  // NOLINT(bugprone-exception-escape)
    QString packageId;
    VppBuild build;
    VppValidationReport report;
};

// Needs an open prompt project and an editor, since both are dereferenced without a test;
// _exportVpp and dropSettledRefusal check them first. It works from the editor's snapshot, not
// from the stored revision, so edits not yet saved count when a refusal is checked again.
CheckedPackage checkedPackage(PromptProjectViewState& screen) {
    const PromptProject& promptProject = *screen.promptProject();
    const Json document = screen.editor()->snapshot();
    const Json identity = vpp::mapMember(document, "identity");
    const QString givenName = vpp::orEmpty(identity, "name");
    // A name of only spaces counts as missing and gives way to the project's name. Any other name
    // is passed on as typed, since trimming serves only the test.
    const QString name = givenName.trimmed().isEmpty() ? promptProject.name : givenName;
    CheckedPackage out;
    // A package id folds as the artefact ids do (case only).
    out.packageId =
        slugOf(name, {.fold = SlugFold::caseOnly, .whenEmpty = QStringLiteral("proyecto-vermilux")});

    VppBuildOptions options;
    options.schemaFiles = screen._schemaFiles();
    options.description = vpp::orEmpty(identity, "description");
    // A document that says nothing of itself carries its project's words.
    if (options.description.isEmpty())
        options.description = screen.core()->getProject(promptProject.projectId).project.description;
    options.includeProjectDocument = true;
    options.mockupDocuments = screen._mockupDocumentsFor(document);
    out.build =
        Vpp::build(document, out.packageId, name, PromptProjectViewState::_profileOf(document), options);
    // The check runs over the built files, the same map that _writePackage later zips, so what was
    // checked is what gets written.
    out.report =
        Vpp::validate(out.build.files, screen.assetLoader(), VppProjectIo::coreDocumentCheck(*screen.core()));
    return out;
}
}  // namespace

// The screen's own loader wins when one is set. Schemas for the build and assets for the check
// both come through here, so they share one source.
VppAssetLoader PromptProjectViewState::assetLoader() const {
    return assetLoader_ ? assetLoader_ : vppAssetLoader();
}

// Pairs each bare schema name with its loaded content; the "schemas/" prefix is used for loading
// only and does not reach the package build. Whatever the loader throws passes through to the
// caller.
std::vector<std::pair<QString, QString>> PromptProjectViewState::_schemaFiles() const {
    const VppAssetLoader load = assetLoader();
    std::vector<std::pair<QString, QString>> files;
    for (const QString& name : vpp::schemaNames())
        files.emplace_back(name, load(QStringLiteral("schemas/") + name));
    return files;
}

// Matching is on the whole lower-cased word, so "API" gives "api", while an unknown platform ends
// as "web-app" just like an absent one.
QString PromptProjectViewState::_profileOf(const Json& document) {
    // An absent platform is a web application.
    const QString value = vpp::orEmpty(vpp::mapMember(document, "architecture"), "platform").toLower();
    // The accented word needs QStringLiteral: QLatin1String would read its UTF-8 bytes as separate
    // Latin-1 characters and the comparison would fail.
    if (value == QLatin1String("mobile") || value == QStringLiteral("móvil")) return QStringLiteral("mobile");
    if (value == QLatin1String("desktop") || value == QLatin1String("escritorio"))
        return QStringLiteral("desktop");
    if (value == QLatin1String("api")) return QStringLiteral("api");
    if (value == QLatin1String("backend")) return QStringLiteral("backend");
    return QStringLiteral("web-app");
}

FileTypeGroup PromptProjectViewState::_packageFileType() {
    return {QStringLiteral("Vermilux Project Package"), {QStringLiteral("vpp")}};
}

// An empty result means that no path is available, either because there are no dialogs or because
// the dialog gave none. _exportVpp then ends without a notice or an error.
std::optional<QString> PromptProjectViewState::_askPackagePath(const QString& suggestedName) const {
    if (!dialogs_) return std::nullopt;
    return dialogs_->savePackageLocation(_packageFileType(), AppLocalizations::of().text(kExportButton),
                                         suggestedName);
}

// The result is the failure, not the success: an empty optional means the package was written.
std::optional<LocalizedText> PromptProjectViewState::_writePackage(const QString& path,
                                                                   const vpp::PackageMap& files) {
    if (const std::optional<QString> failure = replaceFileWith(path, Vpp::exportZip(files)))
        return LocalizedText::filled(kCouldNotWrite, path, *failure);
    return std::nullopt;
}

// Saves pending edits, then confirms that the same prompt project is still open. On true, busy_
// stays set and the caller must clear it and rebuild; on false, both are already done. The old
// error is cleared before the save, so that an error the save sets remains visible.
bool PromptProjectViewState::startExport(const QString& promptProjectId) {
    busy_ = true;
    errorText_.reset();
    rebuild();
    // The save step shows its own failure; a save that brings another
    // prompt project ends the export quietly.
    if ((!_dirty() || _save()) && promptProject_ && promptProject_->id == promptProjectId && editor_) {
        // Set again so that the flag holds for the caller's work, whatever _save() left in it.
        busy_ = true;
        return true;
    }
    busy_ = false;
    rebuild();
    return false;
}

// Saves, builds and checks the package, and asks for a path only when the check found no errors.
// Warnings do not stop the export; they are just counted in the notice.
void PromptProjectViewState::_exportVpp() {
    if (!promptProject_ || !editor_) return;
    // A copy, because the save or the dialog may leave another prompt project open, and the id is
    // compared again afterwards.
    const QString id = promptProject_->id;
    // The screen may be destroyed while the dialog is open. The guarded pointer becomes null in
    // that case, and the method must then return without touching a member, busy_ included.
    QPointer<PromptProjectViewState> self(this);
    if (!startExport(id)) return;
    try {
        const CheckedPackage package = checkedPackage(*this);
        const QList<VppFinding> errors = package.report.errors();
        if (!errors.isEmpty()) {
            setError(LocalizedText::filled(kPackageErrors, errors.first().code));
            // Keeps a copy of the refusal, which lets dropSettledRefusal tell it from any other
            // error on show.
            packageRefusal_ = errorText_;
        } else {
            const std::optional<QString> path = _askPackagePath(package.packageId + QStringLiteral(".vpp"));
            if (!self) return;
            // The package was built before the dialog opened, so it is written only if its own
            // project is still the open one.
            if (path && promptProject_ && promptProject_->id == id) {
                const vpp::PackageMap& files = package.build.files;
                if (const std::optional<LocalizedText> failure = _writePackage(*path, files)) {
                    setError(*failure);
                } else {
                    emit notice(LocalizedText::filled(kPackageExported, QString::number(files.size()),
                                                      QString::number(package.report.warnings().size()),
                                                      *path));
                }
            }
        }
    } catch (const std::exception& error) {
        setError(shownFailure(error));
    }
    busy_ = false;
    rebuild();
}

void PromptProjectViewState::dropSettledRefusal() {
    // Only the refusal is the document's to settle; any other failure stays
    // until its own action runs again.
    if (!errorText_ || errorText_ != packageRefusal_ || !promptProject_ || !editor_) return;
    try {
        // Builds and checks the whole package again, so this costs as much as the export's own
        // check. One remaining error is enough to keep the refusal.
        if (!checkedPackage(*this).report.errors().isEmpty()) return;
    } catch (const std::exception&) {
        // Unchecked, the refusal stands.
        return;
    }
    errorText_.reset();
    packageRefusal_.reset();
}

// The folder in the blueprint's brief comes before the open project's path. A blank brief folder
// counts as none, and an empty result tells the callers to show kNoFolder.
QString PromptProjectViewState::_projectFolder() const {
    if (const EditorController* editor = app_->editor()) {
        const auto brief = ProjectBrief::fromBlueprintMetadata(editor->blueprint.metadata);
        if (brief && !brief->folder.trimmed().isEmpty()) return brief->folder.trimmed();
    }
    return app_->project() ? app_->project()->path.trimmed() : QString();
}

// Takes the core's export but swaps its plan.md for the master prompt made from the stored
// document, placed last. Everything comes from the core by id, so edits still in the editor are
// absent unless saved first.
QList<ExportFile> PromptProjectViewState::_exportFiles(const QString& promptProjectId) {
    QList<ExportFile> files;
    for (const ExportFile& file : core()->exportPromptProject(promptProjectId))
        if (file.path != QLatin1String("plan.md")) files.append(file);
    const PromptProject stored = core()->getPromptProject(promptProjectId);
    files.append(ExportFile{QStringLiteral("plan.md"), core()->promptProjectMasterPrompt(stored.document)});
    return files;
}

// Unlike the two exports this does not save. The dialog receives the stored files with their
// revision, and _dirty() tells it whether the editor has moved on since.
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
    // The folder is settled before startExport, so a project without one gets the error and no
    // save takes place.
    const QString folder = _projectFolder();
    if (folder.isEmpty()) {
        setError(LocalizedText::of(kNoFolder));
        rebuild();
        return;
    }
    const QString id = promptProject_->id;
    if (!startExport(id)) return;
    try {
        const QList<ExportFile> files = _exportFiles(id);
        const ProjectFiles access(folder);
        // A write that throws ends the export through the outer catch; files written before it
        // stay on disk.
        for (const ExportFile& file : files)
            access.escribir(kExportFolder + file.path, file.content);
        // Read back in a second pass, after all the writes, so a file overwritten by a later one
        // is noticed too. With 12 files and one that differs, the notice reports 1 incomplete file
        // instead of 12 written.
        int incomplete = 0;
        for (const ExportFile& file : files) {
            const QString relative = kExportFolder + file.path;
            bool complete = false;
            try {
                // The tests stop at the first that fails, so a file is read only once it is known
                // to exist.
                complete = access.dentroDe(relative) && QFile::exists(access.join(relative)) &&
                           access.leer(relative) == file.content;
            } catch (const AppException&) {
                // A file that cannot be read back counts as incomplete, and the remaining files
                // are still checked.
                complete = false;
            }
            if (!complete) ++incomplete;
        }
        emit notice(incomplete > 0
                        ? LocalizedText::filled(kPromptProjectExportsIncomplete, QString::number(incomplete))
                        : LocalizedText::filled(kWritten, QString::number(files.size())));
    } catch (const AppException& error) {
        setError(LocalizedText::same(error.toString()));
    }
    busy_ = false;
    rebuild();
}

// Replaces the editor's document with the exported plan without saving it. Unsaved edits are saved
// first, after a confirmation, so they survive in the stored project.
void PromptProjectViewState::_reimport() {
    if (!editor_ || !promptProject_) return;
    const QString id = promptProject_->id;
    if (_dirty()) {
        // Kept only for comparison, never dereferenced: the dialog may outlast this editor, and a
        // different pointer afterwards means the question was about another document.
        const PromptProjectEditor* asked = editor_.get();
        if (!dialogs_ || !dialogs_->confirmReimport()) return;
        if (editor_.get() != asked || !promptProject_ || promptProject_->id != id) return;
        if (!_save()) return;
    }
    // Tested again because the save can itself bring another prompt project.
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
            const Json plan = parseJsonText(access.leer(kPlanFile).toUtf8());
            // Valid JSON is not enough: a plan file holding "[]" parses but is refused here.
            if (!plan.is_object()) {
                setError(LocalizedText::of(kNotADocument));
            } else {
                // Conversion and evaluation both finish before the editor is touched, so if either
                // throws, the current document stays as it was.
                const Json document = core()->promptProjectImportDocument(plan);
                const EvaluationReport report = core()->evaluatePromptProject(document);
                editor_->replaceDocument(document);
                ++replacements_;
                // Pending pseudocode and its errors belong to the replaced document and must not
                // carry over to the new one.
                pendingPseudocode_.clear();
                pseudocodeErrors_.clear();
                _invalidateAssistant();
                setReport(report);
                statusText_ = LocalizedText::of(kReimported);
            }
        }
    } catch (const AppException& error) {
        setError(LocalizedText::filled(kCouldNotReimport, error.toString()));
    }
    busy_ = false;
    rebuild();
}

}  // namespace vx::app
