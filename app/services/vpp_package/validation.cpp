// The package check: manifest and its schema, version, profile, artefacts and
// their digests, dependencies and cycles, profile rules, relations, security,
// pending elements, two artefact schemas and the injected document check.
#include "services/vpp_package/validation.h"

#include <yaml-cpp/yaml.h>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "services/vpp_package/vpp.h"

namespace vx::app {

using namespace vpp;

// Checks a package in two stages and gathers what it finds in one report of errors, warnings and
// recommendations. The first stage, checkPackage, needs only the files and a schema loader; it
// stops early when the manifest cannot be relied on and otherwise runs through the remaining
// steps, so one pass can report many problems. It also takes the design document out of the
// package without judging it. The second stage, finishCheck, hands that document to the injected
// check and appends its findings. validate runs both in a row, while callers that must judge the
// document on another thread can run them separately.
QList<VppFinding> VppValidationReport::errors() const {
    QList<VppFinding> out;
    for (const VppFinding& f : findings) {
        if (f.severity == QLatin1String("error")) out << f;
    }
    return out;
}

// Findings of the third severity, "recommendation", appear neither here nor in errors().
QList<VppFinding> VppValidationReport::warnings() const {
    QList<VppFinding> out;
    for (const VppFinding& f : findings) {
        if (f.severity == QLatin1String("warning")) out << f;
    }
    return out;
}

namespace {

struct Violation {
    QString pointer;  // JSON pointer, "" for the root
    QString message;
};

// Turns the validator's path into a JSON pointer by dropping the root marker and the brackets
// around each part: "<root>", "[artifacts]", "[0]", "[path]" becomes "/artifacts/0/path". A
// context holding only the root gives an empty string.
QString pointerOf(const std::vector<std::string>& context) {
    QString out;
    for (const std::string& part : context) {
        if (part == "<root>") continue;
        QString segment = QString::fromStdString(part);
        if (segment.startsWith(QLatin1Char('[')) && segment.endsWith(QLatin1Char(']')))
            segment = segment.mid(1, segment.size() - 2);
        // The tilde has to be escaped first. "a/b" becomes "a~1b"; in the reverse order the tilde
        // just written would be escaped again, giving "a~01b".
        segment.replace(QLatin1Char('~'), QStringLiteral("~0"))
            .replace(QLatin1Char('/'), QStringLiteral("~1"));
        out += QLatin1Char('/') + segment;
    }
    return out;
}

// Compiles the schema text (raises on failure) and validates the value.
std::vector<Violation> schemaViolations(const QString& schemaText, const Json& value) {
    // The text is read with the app's own parser, then dumped and parsed again to get the plain
    // nlohmann::json that the valijson adapter works on. The adapters refer to these values
    // instead of owning them, so both values are locals that outlive them.
    const nlohmann::json schemaJson = nlohmann::json::parse(parseJson(schemaText).dump());
    valijson::Schema schema;
    valijson::SchemaParser parser(valijson::SchemaParser::kDraft7);
    valijson::adapters::NlohmannJsonAdapter schemaAdapter(schemaJson);
    parser.populateSchema(schemaAdapter, schema);
    // Invalid UTF-8 in the value is replaced during the dump instead of throwing, so a bad string
    // does not stop the schema check.
    const nlohmann::json target =
        nlohmann::json::parse(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    valijson::Validator validator;
    valijson::ValidationResults results;
    valijson::adapters::NlohmannJsonAdapter targetAdapter(target);
    std::vector<Violation> out;
    if (!validator.validate(schema, targetAdapter, &results)) {
        // popError removes one error at a time, so the loop ends when the results are drained.
        valijson::ValidationResults::Error error;
        while (results.popError(error))
            out.push_back({pointerOf(error.context), QString::fromStdString(error.description)});
    }
    return out;
}

Json loadYamlPlain(const QString& text) {
    // Without aliases a text cannot hold more nodes than characters.
    return Vpp::_yamlToPlain(readYamlDocument(text), int(std::min<qsizetype>(text.size(), 1'000'000)) + 1024);
}

// Read as plain data too: aliases make a short text stand for more nodes
// than any reader of the package should build.
QString yamlProblem(const QString& text) {
    // An empty result means the text could be read; otherwise the result is the message of the
    // exception. The plain value itself is thrown away.
    try {
        loadYamlPlain(text);
        return {};
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

}  // namespace

VppValidationReport Vpp::validate(const VppPackage& files, const VppAssetLoader& loadAsset,
                                  const VppDocumentCheck& documentCheck) {
    // Only whether a check exists is passed to the first stage; the check itself is called by
    // finishCheck.
    return finishCheck(checkPackage(files, loadAsset, bool(documentCheck)), documentCheck);
}

VppValidationReport Vpp::finishCheck(VppPendingCheck pending, const VppDocumentCheck& documentCheck) {
    // Without a document there is nothing to judge: either the package brought none that could be
    // read, or checkPackage returned before reaching it. The report then goes back as it stands.
    if (!pending.document || !documentCheck) return std::move(pending.report);
    try {
        pending.report.findings += documentCheck(*pending.document);
    } catch (const std::exception& e) {
        // A judge that fails reads as the file it was given being unreadable.
        const char* file = pending.fromTemplate ? "template" : "project";
        // An exception from the check becomes an error finding rather than leaving this function,
        // and the findings made earlier are kept. The code is "template.unreadable" or
        // "project.unreadable", depending on where checkPackage took the document from.
        pending.report.findings << VppFinding{
            QStringLiteral("error"), QString::fromLatin1(file) + QStringLiteral(".unreadable"),
            QStringLiteral("vermilux/") + QString::fromLatin1(file) + QStringLiteral(".json ilegible: ") +
                QString::fromUtf8(e.what())};
    }
    return std::move(pending.report);
}

VppPendingCheck Vpp::checkPackage(const VppPackage& files, const VppAssetLoader& loadAsset,
                                  bool documentCheck) {
    VppPendingCheck pending;
    VppValidationReport& report = pending.report;
    // Captures report by reference, which is itself a reference into pending, so each finding
    // lands in the object that is returned.
    auto add = [&report](const char* severity, const char* code, const QString& message) {
        report.findings << VppFinding{QString::fromLatin1(severity), QString::fromLatin1(code), message};
    };
    auto error = [&](const char* code, const QString& message) { add("error", code, message); };
    auto warn = [&](const char* code, const QString& message) { add("warning", code, message); };
    auto rec = [&](const char* code, const QString& message) { add("recommendation", code, message); };
    // Only the schemas that ship with the app judge a package; its own copies
    // travel with it and are hashed, never trusted.
    auto load = [&loadAsset](const QString& path) {
        // A missing loader becomes an exception, so callers handle it like a schema that fails to
        // load: an error for the manifest's schema, a warning for the two artefact schemas.
        if (!loadAsset) throw std::runtime_error("sin cargador de esquemas");
        return loadAsset(path);
    };

    // The YAML artefacts already reported unreadable, so that the schema
    // step does not report them again.
    QSet<QString> badYaml;

    // 1-4: the manifest.
    const QString* manifestText = files.find(QStringLiteral("manifest.json"));
    if (!manifestText) {
        error("manifest.missing", QStringLiteral("El paquete no contiene manifest.json"));
        // Nothing below can run without a manifest, so this one error is the whole report.
        return pending;
    }
    Json manifest;
    try {
        manifest = parseJson(*manifestText);
        // Valid JSON such as a list or a number also counts as unreadable, since the later steps
        // look up members by name.
        if (!manifest.is_object()) throw std::runtime_error("el manifiesto no es un objeto JSON");
    } catch (const std::exception& e) {
        error("manifest.unreadable",
              QStringLiteral("manifest.json no es JSON legible: ") + QString::fromUtf8(e.what()));
        return pending;
    }
    try {
        for (const Violation& v :
             schemaViolations(load(QStringLiteral("schemas/manifest.schema.json")), manifest))
            error("manifest.schema", v.pointer + QStringLiteral(": ") + v.message);
    } catch (const std::exception& e) {
        // Failing to load or compile this schema is an error, not a warning, because the steps
        // below count on a manifest whose shape has been checked.
        error("manifest.schema_unavailable",
              QStringLiteral("No se pudo cargar el esquema del manifiesto: ") + QString::fromUtf8(e.what()));
    }
    // Schema violations are all collected first, and only then does a bad report end the check, so
    // the reader sees every one of them at once.
    if (!report.ok()) return pending;

    // 5-6: version and profile.
    const QString version = textForm(member(manifest, "vpp_version"));
    // The dot is part of the test: "1.1" and "1.0" pass, while "2.0" and "10.1" do not. The check
    // goes on after this error.
    if (!version.startsWith(QLatin1String("1.")))
        error("version.unsupported", QStringLiteral("Versión del estándar no soportada: ") + version);
    const QString profile = textForm(member(manifest, "profile"));
    // Null for a profile outside the registry. That is only a warning, and step 10 then applies
    // the common required types alone.
    const ProfileRule* rule = profileRule(profile);
    if (!rule)
        warn("profile.unknown", QStringLiteral("Perfil fuera del registro: ") + profile +
                                    QStringLiteral(" (se aplican sólo obligatorios comunes)"));

    // 7: artefacts.
    const std::vector<Json> artifacts = mapItems(manifest, "artifacts");
    // Points into artifacts, which stays unchanged for the rest of the function, so the pointers
    // remain valid through the cycle walk.
    QHash<QString, const Json*> byId;
    QStringList idOrder;
    QSet<QString> paths;
    for (const Json& a : artifacts) {
        const QString id = textForm(member(a, "id"));
        const QString path = textForm(member(a, "path"));
        const QString type = textForm(member(a, "type"));
        const QString format = textForm(member(a, "format"));
        // On a duplicate, idOrder keeps its single entry while the insert below replaces the
        // pointer, so the cycle walk follows the dependencies of the last artefact with that id.
        if (byId.contains(id)) {
            error("artifact.duplicate_id", QStringLiteral("Id de artefacto duplicado: ") + id);
        } else {
            idOrder << id;
        }
        byId.insert(id, &a);
        if (paths.contains(path))
            error("artifact.duplicate_path", QStringLiteral("Path de artefacto duplicado: ") + path);
        paths.insert(path);
        const QString* content = files.find(path);
        if (!content)
            error("artifact.missing_file",
                  QStringLiteral("El manifiesto referencia un archivo inexistente: ") + path);
        if (!isKnownType(type))
            warn("artifact.unknown_type", QStringLiteral("Tipo fuera del registro: ") + type +
                                              QStringLiteral(" (artefacto ") + id + QLatin1Char(')'));
        // Parsing and hashing need the file's content; a missing file has already been reported
        // above and is not reported a second time.
        if (content) {
            if (format == QLatin1String("json")) {
                try {
                    parseJson(*content);
                } catch (const std::exception& e) {
                    error("artifact.bad_json",
                          path + QStringLiteral(" no es JSON legible: ") + QString::fromUtf8(e.what()));
                }
            } else if (format == QLatin1String("yaml")) {
                const QString problem = yamlProblem(*content);
                if (!problem.isEmpty()) {
                    error("artifact.bad_yaml", path + QStringLiteral(" no es YAML legible: ") + problem);
                    // Remembered by path, so that step 14 can tell that this file already has its
                    // error.
                    badYaml.insert(path);
                }
            }
            const Json* digest = member(a, "sha256");
            // The digest is compared only when it is a string with content; an artefact that
            // declares none gets no finding here.
            if (digest && digest->is_string() && !digest->get_ref<const std::string&>().empty() &&
                QString::fromStdString(digest->get_ref<const std::string&>()) != sha256Hex(*content))
                error("artifact.hash_mismatch",
                      QStringLiteral("El sha256 del artefacto no coincide con su contenido: ") + path);
        }
        const Json* validation = member(a, "validation");
        if (validation && validation->is_object() &&
            textForm(member(*validation, "status")) == QLatin1String("incomplete"))
            warn("artifact.incomplete", QStringLiteral("Artefacto incompleto sujeto a revisión: ") + id);
    }

    // 8: dependencies.
    auto dependencies = [](const Json& a) {
        // An absent depends_on, or one that is not an array, counts as no dependencies.
        QStringList out;
        const Json* deps = member(a, "depends_on");
        if (deps && deps->is_array()) {
            for (const Json& d : *deps)
                out << textForm(d);
        }
        return out;
    };
    // A loop of its own, run once byId is complete, so an artefact may depend on one listed after
    // it.
    for (const Json& a : artifacts) {
        for (const QString& d : dependencies(a)) {
            if (!byId.contains(d))
                error(
                    "artifact.unknown_dependency",
                    textForm(member(a, "id")) + QStringLiteral(" depende de un artefacto inexistente: ") + d);
        }
    }

    // 9: cycles, walked with an explicit stack so a long chain cannot
    // exhaust the call stack.
    {
        // inProgress marks an artefact on the current stack, and done one whose dependencies have
        // all been walked. Two states would not do: when A needs B and C, and both need D, D is
        // met a second time as done, which is not a cycle.
        enum class State { unvisited, inProgress, done };
        QHash<QString, State> state;
        struct Frame {
            QString id;
            QStringList deps;
            // Index of the next dependency to visit, so a frame resumes where it left off once the
            // one above it is popped.
            qsizetype next = 0;
        };
        for (const QString& start : idOrder) {
            // Starting from every id reaches separate groups too; those already walked from an
            // earlier start are skipped.
            if (state.value(start, State::unvisited) != State::unvisited) continue;
            std::vector<Frame> stack;
            stack.push_back({start, dependencies(*byId.value(start))});
            state.insert(start, State::inProgress);
            while (!stack.empty()) {
                Frame& top = stack.back();
                if (top.next >= top.deps.size()) {
                    state.insert(top.id, State::done);
                    stack.pop_back();
                    continue;
                }
                const QString dep = top.deps[top.next++];
                // Step 8 has already reported unknown ids. Skipping them here is also needed
                // because byId.value would give a null pointer, which the push below dereferences.
                if (!byId.contains(dep)) continue;
                const State s = state.value(dep, State::unvisited);
                if (s == State::done) continue;
                if (s == State::inProgress) {
                    // The message shows the whole stack, including the way into the cycle: with A
                    // needing B, B needing C and C needing B, it reads "A → B → C → B". An
                    // artefact that depends on itself reads "A → A".
                    QStringList path;
                    for (const Frame& f : stack)
                        path << f.id;
                    path << dep;
                    error("artifact.cycle",
                          QStringLiteral("Dependencia circular: ") + path.join(QStringLiteral(" → ")));
                    // The dependency is not pushed again, so the walk ends despite the cycle and
                    // can go on to find others.
                    continue;
                }
                state.insert(dep, State::inProgress);
                // push_back may move the frames and leave top dangling, so top must not be used
                // after this line; the loop takes it afresh on each round.
                stack.push_back({dep, dependencies(*byId.value(dep))});
            }
        }
    }

    // 10: profile rules.
    {
        QSet<QString> present;
        for (const Json& a : artifacts)
            present.insert(textForm(member(a, "type")));
        // A "mockup-document" also counts as a "mockup", in the required and recommended lists as
        // well as in the forbidden one.
        if (present.contains(QStringLiteral("mockup-document"))) present.insert(QStringLiteral("mockup"));
        QStringList required = commonRequiredTypes();
        if (rule) required += rule->required;
        for (const QString& type : required) {
            if (!present.contains(type))
                error("profile.missing_required", QStringLiteral("El perfil ") + profile +
                                                      QStringLiteral(" exige un artefacto de tipo ") + type);
        }
        // Forbidden types are errors and missing recommended ones only recommendations. A profile
        // without a rule has neither list.
        if (rule) {
            for (const QString& type : rule->forbidden) {
                if (present.contains(type))
                    error("profile.forbidden", QStringLiteral("El perfil ") + profile +
                                                   QStringLiteral(" no admite artefactos de tipo ") + type);
            }
            for (const QString& type : rule->recommended) {
                if (!present.contains(type))
                    rec("profile.recommended", QStringLiteral("Artefacto recomendado ausente para ") +
                                                   profile + QStringLiteral(": ") + type);
            }
        }
    }

    // 11: relations.
    {
        const Json index = mapMember(manifest, "element_index");
        for (const Json& relation : mapItems(manifest, "relations")) {
            // Each end is judged by itself, so a relation with two bad ends gives two findings.
            for (const char* end : {"from", "to"}) {
                const QString endpoint = textForm(member(relation, end));
                bool badShape = false;
                // badShape tells apart the two ways to fail: an endpoint without a prefix, and a
                // well-formed one whose element is not in element_index.
                if (knownEndpoint(endpoint, index, &badShape)) continue;
                if (badShape) {
                    error("relations.bad_endpoint",
                          QStringLiteral("Extremo de relación sin prefijo: ") + endpoint);
                } else {
                    error("relations.unknown_endpoint",
                          QStringLiteral("La relación referencia un elemento inexistente: ") + endpoint);
                }
            }
        }
    }

    // 12: security.
    if (const Json* security = member(manifest, "security"); security && security->is_object()) {
        if (const Json* digest = member(*security, "sha256")) {
            // taskPackage takes this hash before it adds manifest.json, while files here includes
            // it, so its packages match only as long as contentHash leaves the manifest out.
            if (textForm(digest) != contentHash(files))
                error("security.hash_mismatch",
                      QStringLiteral("El hash de integridad no coincide con el contenido"));
        } else {
            rec("security.hash", QStringLiteral("Declarar sha256 de integridad del contenido"));
        }
        if (const Json* executable = member(*security, "executable_content");
            executable && executable->is_boolean() && executable->get<bool>())
            warn("security.executable",
                 QStringLiteral("El paquete declara contenido ejecutable: no se ejecuta al importar"));
    } else {
        rec("security.hash", QStringLiteral("Declarar bloque security con sha256 y procedencia"));
    }

    // 13: pending elements.
    if (const Json* pending = member(manifest, "incomplete"); pending && pending->is_array()) {
        // One warning for each item. Inside this block the name pending means the manifest's list
        // and hides the VppPendingCheck declared at the top.
        for (const Json& item : *pending)
            warn("package.incomplete", QStringLiteral("Elemento pendiente de completar: ") + textForm(item));
    }

    // 14: two artefacts against their schemas.
    auto checkSchema = [&](const QString& path, const QString& schemaPath) {
        const QString* content = files.find(path);
        // An absent file gives no finding here; step 7 reports it if the manifest lists it, and
        // step 10 covers required types.
        if (!content) return;
        try {
            // Loaded before the content is parsed, so a schema that cannot be had ends in the
            // warning below without the file being read.
            const QString schema = load(schemaPath);
            const Json value =
                path.endsWith(QLatin1String(".yaml")) ? loadYamlPlain(*content) : parseJson(*content);
            for (const Violation& v : schemaViolations(schema, value))
                error("artifact.schema",
                      path + QLatin1Char(' ') + v.pointer + QStringLiteral(": ") + v.message);
        } catch (const vpp::YamlExpansionError& e) {
            // This handler stands before the general one, which would turn the failure into a mere
            // warning. The error is new only if step 7 did not already record the path, for
            // instance because the manifest does not list the file as "yaml".
            if (!badYaml.contains(path))
                error("artifact.bad_yaml",
                      path + QStringLiteral(" no es YAML legible: ") + QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            // Other failures, from a missing schema to content that does not parse, mean that the
            // comparison could not be made, so they are a warning and not a violation.
            warn("artifact.schema_unavailable", QStringLiteral("No se pudo verificar ") + path +
                                                    QStringLiteral(" contra ") + schemaPath +
                                                    QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    };
    checkSchema(QStringLiteral("02-requirements/functional.yaml"),
                QStringLiteral("schemas/requirements.schema.json"));
    checkSchema(QStringLiteral("03-blueprint/architecture.json"),
                QStringLiteral("schemas/architecture.schema.json"));

    // 15: the design itself, read here and judged by finishCheck.
    const QString* project = files.find(QStringLiteral("vermilux/project.json"));
    const QString* templateFile = files.find(QStringLiteral("vermilux/template.json"));
    // The project file takes precedence: when a package holds both files, the template is not read
    // here, even if the project turns out to be unreadable.
    if (documentCheck && project) {
        try {
            Json value = parseJson(*project);
            const Json* document = member(value, "document");
            if (document && document->is_object()) {
                // Moved out of value to avoid copying a large document. The document pointer
                // refers to the emptied member afterwards and must not be used again.
                pending.document = std::move(value["document"]);
            } else {
                error("project.unreadable",
                      QStringLiteral("vermilux/project.json no trae document de proyecto"));
            }
        } catch (const std::exception& e) {
            error("project.unreadable",
                  QStringLiteral("vermilux/project.json ilegible: ") + QString::fromUtf8(e.what()));
        }
    } else if (documentCheck && templateFile) {
        try {
            Json value = parseJson(*templateFile);
            const Json* document = member(value, "document");
            if (document && document->is_object()) {
                pending.document = std::move(value["document"]);
                // Lets finishCheck name the template instead of the project if the check throws.
                pending.fromTemplate = true;
            }
        } catch (const std::exception& e) {
            error("template.unreadable",
                  QStringLiteral("vermilux/template.json ilegible: ") + QString::fromUtf8(e.what()));
        }
    } else if (!documentCheck) {
        // Without an injected check the document is not even extracted. This recommendation
        // records that, whether or not the package holds a design.
        rec("document.unchecked",
            QStringLiteral("Consistencia del documento no verificada: sin evaluador de núcleo inyectado"));
    }
    return pending;
}

}  // namespace vx::app
