// Packages read back: as a template (a package or an older template file) and
// as the parts of a whole project.
#include <QStringDecoder>

#include "common/core_exception.h"
#include "services/vpp_package/vpp.h"

namespace vx::app {

using namespace vpp;

namespace {

// Reads an uploaded archive or text back into a template entry or a project with its mockups,
// gathering findings on the way. Each import runs in two halves: a read half that unpacks, checks
// and parses the bytes, and a finish half that passes documentCheck to finishCheck, puts the
// findings in order and hands over the content if the report is ok. Input without a usable
// manifest takes the legacy route, where the entry is wrapped by Vpp::build and then checked like
// a package. Unreadable input becomes an error finding instead of an exception in most steps.
VppFinding errorFinding(const char* code, const QString& message) {
    return {QStringLiteral("error"), QString::fromLatin1(code), message};
}

VppValidationReport single(const char* code, const QString& message) {
    return {{errorFinding(code, message)}};
}

// Takes the pointer that PackageMap::find returns, so a missing file and one of pure white space
// count alike.
bool blank(const QString* text) {
    return !text || text->trimmed().isEmpty();
}

// The text as a JSON object; raises with the reason otherwise.
Json parseObject(const QString& text) {
    // parseJson accepts lists and plain values too, hence the object test: the text "[1]" parses
    // but is refused here.
    Json value = parseJson(text);
    if (!value.is_object()) throw std::runtime_error("no es un objeto JSON");
    return value;
}

}  // namespace

// bool(documentCheck) tells the read half whether a check will follow; the function itself is
// handed to the finish half.
VppImportResult Vpp::importBytes(const QByteArray& bytes, const QString& fileName,
                                 const VppDocumentCheck& documentCheck, const VppAssetLoader& loadAsset) {
    return finishTemplateRead(readTemplateBytes(bytes, fileName, loadAsset, bool(documentCheck)),
                              documentCheck);
}

// Gives either a refusal holding one error, the read of a package with a manifest, or a legacy
// entry migrated into a new package. The findings are split into before, check and after, so that
// finishTemplateRead can list them in that order.
VppTemplateRead Vpp::readTemplateBytes(const QByteArray& bytes, const QString& fileName,
                                       const VppAssetLoader& loadAsset, bool documentCheck) {
    const auto refused = [](const char* code, const QString& message) {
        VppTemplateRead read;
        read.check.report = single(code, message);
        return read;
    };
    const QString lower = fileName.toLower();
    VppPackage files;
    // The name decides the format, not the bytes: "Plantilla.VPP" is opened as a ZIP, while any
    // other ending is taken as text and filed as legacy.json, which has no manifest and so reaches
    // the legacy route below.
    if (lower.endsWith(QLatin1String(".zip")) || lower.endsWith(QLatin1String(".vpp"))) {
        try {
            files = readZip(bytes);
        } catch (const std::exception& e) {
            return refused("zip.unreadable", QStringLiteral("ZIP ilegible: ") + QString::fromUtf8(e.what()));
        }
    } else {
        // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the
        // decoder would hold it back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() returns a lazy object and the conversion happens on assignment to QString, so
        // hasError() has a meaning from here on.
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return refused("file.unreadable", QStringLiteral("Archivo ilegible: texto UTF-8 no válido"));
        files.set(QStringLiteral("legacy.json"), std::move(text));
    }

    // An archive whose manifest is blank is not refused; it goes on as a legacy file.
    if (!blank(files.find(QStringLiteral("manifest.json")))) {
        VppTemplateRead read;
        read.check = checkPackage(files, loadAsset, documentCheck);
        if (const QString* text = files.find(QStringLiteral("vermilux/template.json"))) {
            try {
                read.entry = parseObject(*text);
            } catch (const std::exception& e) {
                read.after << errorFinding(
                    "template.unreadable",
                    QStringLiteral("vermilux/template.json ilegible: ") + QString::fromUtf8(e.what()));
            }
        }
        // entry stays unset when the template is missing and also when it could not be parsed, so
        // an unreadable template gives both findings.
        if (!read.entry)
            read.after << errorFinding("import.no_template",
                                       QStringLiteral("El paquete no incluye vermilux/template.json: es "
                                                      "inspeccionable pero no importable como plantilla"));
        return read;
    }

    // The pointer refers to text held by files, which must stay unchanged until the entry is
    // parsed. The three known names win over the fallback, which takes the first .json in archive
    // order.
    const QString* legacy = files.find(QStringLiteral("legacy.json"));
    if (!legacy) legacy = files.find(QStringLiteral("template.json"));
    if (!legacy) legacy = files.find(QStringLiteral("plantilla.json"));
    if (!legacy) {
        for (const auto& [path, text] : files.entries()) {
            if (path.endsWith(QLatin1String(".json"))) {
                legacy = &text;
                break;
            }
        }
    }
    if (!legacy)
        return refused("import.empty", QStringLiteral("El archivo no contiene ninguna entrada de plantilla"));
    Json entry;
    try {
        entry = parseObject(*legacy);
    } catch (const std::exception& e) {
        return refused("import.bad_json",
                       QStringLiteral("JSON de entrada ilegible: ") + QString::fromUtf8(e.what()));
    }
    const Json* document = member(entry, "document");
    if (!document || !document->is_object())
        return refused("import.no_document", QStringLiteral("La entrada no trae document de PromptProject"));
    // Absent or null types leave the list empty, and profileForTypes then gives "web-app". Items
    // that are not texts are skipped, but a value that is not a list raises TypeError out of this
    // method.
    QStringList types;
    if (const Json* list = member(entry, "types"); list && !list->is_null()) {
        if (!list->is_array()) throw TypeError(QStringLiteral("'types' debe ser una lista"));
        for (const Json& t : *list) {
            if (t.is_string()) types << QString::fromStdString(t.get<std::string>());
        }
    }
    std::vector<std::pair<QString, QString>> schemas;
    for (const QString& schema : schemaNames()) {
        try {
            if (loadAsset) schemas.emplace_back(schema, loadAsset(QStringLiteral("schemas/") + schema));
        } catch (const std::exception&) {
            // A missing asset leaves the copy out; the check reports it.
        }
    }
    VppBuildOptions options;
    options.description =
        present(member(entry, "summary_es")) ? textForm(member(entry, "summary_es")) : QString();
    // A copy goes to the build, which writes it to vermilux/template.json; the original is moved
    // into the result at the end.
    options.templateEntry = entry;
    options.schemaFiles = schemas;
    options.origin = QStringLiteral("import-legacy");
    const QString id =
        present(member(entry, "id")) ? textForm(member(entry, "id")) : QStringLiteral("plantilla-importada");
    // An entry with id "crm-1" and no name_es is named "crm-1"; the fixed name serves when both
    // are missing.
    const QString name = present(member(entry, "name_es"))
                             ? textForm(member(entry, "name_es"))
                             : (present(member(entry, "id")) ? textForm(member(entry, "id"))
                                                             : QStringLiteral("Plantilla importada"));
    // document points into entry, so the build has to run before entry is moved away below.
    const VppBuild built = build(*document, id, name, profileForTypes(types), options);
    VppTemplateRead read;
    read.check = checkPackage(built.files, loadAsset, documentCheck);
    read.before << VppFinding{
        QStringLiteral("warning"), QStringLiteral("import.migrated"),
        QStringLiteral("Formato legacy envuelto en paquete VPP 1.1 sin pérdida: la entrada "
                       "original viaja en vermilux/template.json")};
    read.entry = std::move(entry);
    return read;
}

// The entry is handed over only when the joined report is ok, so an error in the after list blocks
// the import even if the check itself passed.
VppImportResult Vpp::finishTemplateRead(VppTemplateRead read, const VppDocumentCheck& documentCheck) {
    VppImportResult result;
    result.report.findings = std::move(read.before);
    result.report.findings += finishCheck(std::move(read.check), documentCheck).findings;
    result.report.findings += read.after;
    if (result.report.ok()) result.templateEntry = std::move(read.entry);
    return result;
}

VppProjectImportResult Vpp::importProjectBytes(const QByteArray& bytes, const VppDocumentCheck& documentCheck,
                                               const VppAssetLoader& loadAsset) {
    return finishProjectRead(readProjectBytes(bytes, loadAsset, bool(documentCheck)), documentCheck);
}

VppProjectRead Vpp::readProjectBytes(const QByteArray& bytes, const VppAssetLoader& loadAsset,
                                     bool documentCheck) {
    VppProjectRead result;
    VppPackage files;
    try {
        files = readZip(bytes);
    } catch (const std::exception& e) {
        result.check.report =
            single("zip.unreadable", QStringLiteral("ZIP ilegible: ") + QString::fromUtf8(e.what()));
        return result;
    }
    const QString* manifestText = files.find(QStringLiteral("manifest.json"));
    if (blank(manifestText)) {
        result.check.report = single("manifest.missing",
                                     QStringLiteral("El archivo no es un paquete VPP: falta manifest.json"));
        return result;
    }
    result.check = checkPackage(files, loadAsset, documentCheck);
    // If the manifest does not parse, this empty map stays, mapItems finds no artifacts and no
    // mockup is read.
    Json manifest = Json::object();
    try {
        manifest = parseJson(*manifestText);
    } catch (const std::exception&) {
    }
    std::optional<Json> project;
    if (const QString* text = files.find(QStringLiteral("vermilux/project.json"))) {
        try {
            Json value = parseObject(*text);
            const Json* document = member(value, "document");
            // A project without a document map is reported and left unset, as finishProjectRead
            // needs a usable project.
            if (!document || !document->is_object()) {
                result.projectFindings
                    << errorFinding("project.unreadable",
                                    QStringLiteral("vermilux/project.json no trae document de proyecto"));
            } else {
                project = std::move(value);
            }
        } catch (const std::exception& e) {
            result.projectFindings << errorFinding(
                "project.unreadable",
                QStringLiteral("vermilux/project.json ilegible: ") + QString::fromUtf8(e.what()));
        }
    } else {
        result.projectFindings << errorFinding(
            "project.missing", QStringLiteral("El paquete no incluye vermilux/project.json: es "
                                              "inspeccionable pero no importable como proyecto"));
    }
    // The document check only adds findings: a package with an error already
    // cannot import, and its mockups are not worth reading.
    VppValidationReport sofar{result.check.report.findings + result.projectFindings};
    if (sofar.ok() && project) {
        for (const Json& a : mapItems(manifest, "artifacts")) {
            // The type "mockup" marks a mere reference, which build writes when no full document
            // was supplied; there is nothing to import from it.
            if (textForm(member(a, "type")) != QLatin1String("mockup-document")) continue;
            const QString* text = files.find(textForm(member(a, "path")));
            if (!text) continue;
            try {
                result.mockups << parseObject(*text);
            } catch (const std::exception& e) {
                // Kept apart from projectFindings, because finishProjectRead adds them only once
                // the document check has passed as well.
                result.mockupFindings << errorFinding(
                    "mockup.unreadable", QStringLiteral("Mockup ") + textForm(member(a, "id")) +
                                             QStringLiteral(" ilegible: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    result.project = std::move(project);
    return result;
}

// The report is tested twice. Mockup findings are errors, so adding them to a good report can turn
// it bad, and a single unreadable mockup then withholds the project and the other mockups too.
VppProjectImportResult Vpp::finishProjectRead(VppProjectRead read, const VppDocumentCheck& documentCheck) {
    VppProjectImportResult result;
    result.report = finishCheck(std::move(read.check), documentCheck);
    result.report.findings += read.projectFindings;
    if (result.report.ok() && read.project) {
        result.report.findings += read.mockupFindings;
        result.mockups = std::move(read.mockups);
    }
    if (!result.report.ok()) {
        result.mockups.clear();
        return result;
    }
    result.project = std::move(read.project);
    return result;
}

}  // namespace vx::app
