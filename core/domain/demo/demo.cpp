/*
 * Builds a sample login blueprint in Spanish and stores it with its project and one function set.
 * seed_demo holds the write lock while it looks for the demo project: if there is none, it builds,
 * validates and inserts the content, otherwise it loads what is stored. Both paths end in
 * seed_demo_function_set, which adds the set only when it is missing, so seeding can be repeated.
 * Nodes, connections, specs and the function set refer to each other by fixed text ids, so an id
 * changed in one place must be changed in the others.
 */
#include "domain/demo/demo.h"

#include <utility>

#include "domain/functionset/functionset.h"
#include "domain/functionset/functionset_store.h"

namespace vx {

Node demo_node(std::string_view id, NodeKind kind, std::string_view name, std::string_view description,
               double x, double y, std::optional<std::string_view> parent_id, const json::Value& properties) {
    Node node;
    node.id = id;
    node.kind = kind;
    node.name = name;
    node.description = description;
    // Anything but an object is replaced by an empty one, so a node made here has an object as its
    // properties.
    node.properties = properties.is_object() ? properties : json::Value::object();
    node.position = {x, y};
    // Without a parent id the node stays at the top level of the blueprint.
    if (parent_id) node.parent_id = std::string(*parent_id);
    return node;
}

Connection demo_connection(std::string_view id, std::string_view source, std::string_view target,
                           ConnectionKind kind, std::optional<std::string_view> label,
                           std::string_view description) {
    Connection connection;
    connection.id = id;
    connection.source = source;
    connection.target = target;
    connection.kind = kind;
    // An absent label stays absent instead of becoming an empty text.
    if (label) connection.label = std::string(*label);
    connection.description = description;
    return connection;
}

// Takes the ports as plain names and the pseudocode by value, so that the program can be moved
// into the spec. Optional parts of a spec that are not passed in keep their defaults.
ComponentSpec demo_spec(std::string_view objective, Program pseudocode,
                        const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                        std::string_view mini_prompt, const std::vector<std::string>& acceptance_criteria) {
    // Turns names into ports in the same order. A port carries its name only; its other two fields
    // stay absent and empty.
    const auto ports = [](const std::vector<std::string>& names) {
        std::vector<DataPort> list;
        list.reserve(names.size());
        for (const std::string& name : names)
            list.push_back(DataPort{name, std::nullopt, ""});
        return list;
    };
    ComponentSpec spec;
    spec.content.objective = objective;
    spec.content.pseudocode = std::move(pseudocode);
    spec.content.inputs = ports(inputs);
    spec.content.outputs = ports(outputs);
    spec.content.acceptance_criteria = acceptance_criteria;
    spec.content.mini_prompt = mini_prompt;
    // Demo specs start out accepted, with no proposal step before them.
    spec.status = SpecStatus::Accepted;
    return spec;
}

namespace {

using json::Value;

std::vector<Node> demo_nodes() {
    // Holds no value, so the nodes that receive it have no parent. The last six nodes receive
    // `auth` instead and become the inner steps of "n-auth".
    const std::optional<std::string_view> top;
    const std::optional<std::string_view> auth = "n-auth";
    // Shared by the login screen and the capture step, so both name the same fields.
    const Value login_fields = Value::array({"usuario", "contraseña"});
    // The two levels reuse the same coordinates: "n-open" and "n-input" both sit at (60, 260), so
    // the positions do not form one common layout. The inner steps advance by 300 in x, from 60 to
    // 1560.
    return {
        demo_node("n-open", NodeKind::Input, "Usuario abre la aplicación",
                  "El usuario inicia la aplicación de escritorio.", 60, 260, top,
                  Value{{"actor", "usuario"}}),
        demo_node("n-login", NodeKind::Screen, "Pantalla de login",
                  "Formulario donde se introducen usuario y contraseña.", 360, 260, top,
                  Value{{"accion", "Iniciar sesión"}, {"campos", login_fields}}),
        demo_node("n-auth", NodeKind::System, "Núcleo de autenticación",
                  "Subsistema que valida las credenciales y emite la sesión. Doble clic para entrar.", 680,
                  260, top, Value{{"responsabilidad", "autenticar"}}),
        demo_node(
            "n-users", NodeKind::Data, "Usuarios registrados",
            "Almacén de usuarios con sus credenciales hasheadas.", 680, 560, top,
            Value{{"almacen", "tabla users"}, {"campos", Value::array({"id", "usuario", "hash", "salt"})}}),
        demo_node("n-session", NodeKind::Data, "Sesión de usuario",
                  "Sesión activa tras una autenticación correcta.", 1040, 60, top,
                  Value{{"duracion_minutos", 60}, {"transporte", "cookie segura"}}),
        demo_node("n-dashboard", NodeKind::Screen, "Dashboard",
                  "Pantalla principal a la que llega el usuario autenticado.", 1040, 220, top,
                  Value{{"requiere_sesion", true}}),
        demo_node("n-error", NodeKind::Output, "Mensaje de error",
                  "Feedback que se muestra cuando las credenciales son inválidas.", 1040, 420, top,
                  Value{{"mensaje", "Usuario o contraseña incorrectos"}}),
        demo_node("n-input", NodeKind::Operation, "Introducir usuario y contraseña",
                  "Captura de las credenciales desde el formulario de login.", 60, 260, auth,
                  Value{{"campos", login_fields}}),
        demo_node("n-validate", NodeKind::Process, "Validar formato de datos",
                  "Comprueba que los campos no estén vacíos y tengan un formato válido.", 360, 260, auth,
                  Value{{"reglas", Value::array({"no vacíos", "longitud mínima"})}}),
        demo_node("n-query", NodeKind::Operation, "Consultar usuario",
                  "Busca el usuario por su nombre en el almacén de usuarios.", 660, 260, auth,
                  Value{{"clave", "usuario"}}),
        demo_node("n-check", NodeKind::Process, "Comprobar credenciales",
                  "Compara el hash de la contraseña introducida con el almacenado.", 960, 260, auth,
                  Value{{"algoritmo", "Argon2id (propuesto)"}}),
        demo_node("n-decision", NodeKind::Decision, "¿Credenciales correctas?",
                  "Decide el camino según el resultado de la comprobación de credenciales.", 1260, 260, auth,
                  Value{{"pregunta", "¿Credenciales correctas?"}}),
        demo_node("n-create-session", NodeKind::Operation, "Crear sesión",
                  "Genera la sesión de usuario tras una autenticación correcta.", 1560, 160, auth,
                  Value{{"duracion_minutos", 60}}),
    };
}

// Ids with "c-" join two top-level nodes; those with "k-" have at least one end among the inner
// steps of "n-auth". Three of the latter cross the levels: from "n-users" to the query, from the
// decision to "n-error", and from the session step to "n-session".
std::vector<Connection> demo_connections() {
    const std::optional<std::string_view> none;
    // The choice shows on both levels: "Sí" and "No" label the flows out of "n-auth" and again
    // those out of "n-decision". A change to one pair should be made to the other.
    return {
        demo_connection("c-open-login", "n-open", "n-login", ConnectionKind::Flow, "abre",
                        "El usuario abre la app y llega al login."),
        demo_connection("c-login-auth", "n-login", "n-auth", ConnectionKind::Flow, "credenciales",
                        "El login envía las credenciales al núcleo."),
        demo_connection("c-auth-dashboard", "n-auth", "n-dashboard", ConnectionKind::Flow, "Sí",
                        "Autenticación correcta: llega al dashboard."),
        demo_connection("c-auth-error", "n-auth", "n-error", ConnectionKind::Flow, "No",
                        "Autenticación fallida: se muestra el error."),
        demo_connection("c-users-auth", "n-users", "n-auth", ConnectionKind::DataFlow, "consulta",
                        "El núcleo consulta el almacén de usuarios."),
        demo_connection("c-auth-session", "n-auth", "n-session", ConnectionKind::DataFlow, "emite sesión",
                        "El núcleo emite la sesión de usuario."),
        demo_connection("c-session-dashboard", "n-session", "n-dashboard", ConnectionKind::DataFlow,
                        "sesión activa", "El dashboard requiere la sesión activa."),
        demo_connection("k-input-validate", "n-input", "n-validate", ConnectionKind::Flow, none, ""),
        demo_connection("k-validate-query", "n-validate", "n-query", ConnectionKind::Flow, none, ""),
        demo_connection("k-users-query", "n-users", "n-query", ConnectionKind::DataFlow, "registro",
                        "Datos del usuario para la consulta."),
        demo_connection("k-query-check", "n-query", "n-check", ConnectionKind::Flow, none, ""),
        demo_connection("k-check-decision", "n-check", "n-decision", ConnectionKind::Flow, none, ""),
        demo_connection("k-decision-session", "n-decision", "n-create-session", ConnectionKind::Flow, "Sí",
                        "Credenciales correctas."),
        demo_connection("k-decision-error", "n-decision", "n-error", ConnectionKind::Flow, "No",
                        "Credenciales incorrectas."),
        demo_connection("k-session-create", "n-create-session", "n-session", ConnectionKind::DataFlow,
                        "nueva sesión", "La operación crea la sesión."),
    };
}

// The specs of the six inner steps, keyed by node id.
std::vector<std::pair<std::string_view, ComponentSpec>> demo_specs() {
    // Stands for a Recibir that names no source. Only the capture step names one, the form.
    const OptionalText none;
    // The keys are views of string literals, so they stay valid however long the list lives.
    std::vector<std::pair<std::string_view, ComponentSpec>> specs;
    specs.emplace_back(
        "n-input",
        demo_spec(
            "Capturar las credenciales del formulario.",
            Program{{Recibir{"usuario", "formulario"}, Recibir{"contraseña", "formulario"},
                     Devolver{"credenciales"}}},
            {"formulario"}, {"credenciales"},
            "Implementa la captura de usuario y contraseña desde el formulario de login; no valides aquí, "
            "solo captura.",
            {"Devuelve usuario y contraseña sin transformar"}));
    // In Si the first list is the branch for a condition that holds and the second the one for
    // when it does not: empty fields raise VAL_001, filled ones return "verdadero".
    specs.emplace_back(
        "n-validate",
        demo_spec("Comprobar que los campos tienen formato válido.",
                  Program{{Recibir{"usuario", none}, Recibir{"contraseña", none},
                           Si{"usuario vacío O contraseña vacío",
                              {GenerarError{"Campos vacíos", "VAL_001"}},
                              {Devolver{"verdadero"}}}}},
                  {"usuario", "contraseña"}, {"valido"},
                  "Valida formato (no vacíos, longitud mínima). No consultes la base de datos en este paso.",
                  {"Campos vacíos generan error VAL_001", "Datos válidos devuelven verdadero"}));
    // The output name "usuario_encontrado" is also an input of "n-check", so the two specs must
    // keep the same spelling.
    specs.emplace_back(
        "n-query",
        demo_spec(
            "Buscar el usuario por su nombre en el almacén.",
            Program{{Consultar{"usuarios", "usuario", "usuario_encontrado"}, Devolver{"usuario_encontrado"}}},
            {"usuario"}, {"usuario_encontrado"},
            "Consulta el almacén de usuarios por nombre; devuelve el registro o nulo. No compares "
            "contraseñas aquí.",
            {"Devuelve el registro del usuario o nulo si no existe"}));
    // The pseudocode reads "salt" and "hash" from the record that "n-query" returns; both are
    // among the fields listed for "n-users". Its output "valido" is the condition of the decision
    // step.
    specs.emplace_back(
        "n-check",
        demo_spec(
            "Comparar el hash de la contraseña con el almacenado.",
            Program{{Recibir{"contraseña", none}, Recibir{"usuario_encontrado", none},
                     Definir{"hash", "texto", "calcular_hash(contraseña, usuario_encontrado.salt)"},
                     Asignar{"valido", "hash == usuario_encontrado.hash"}, Devolver{"valido"}}},
            {"contraseña", "usuario_encontrado"}, {"valido"},
            "Compara hashes con salt usando Argon2id. Nunca compares contraseñas en claro ni registres su "
            "valor.",
            {"La comparación es de hashes, no de texto plano",
             "Devuelve verdadero solo si los hashes coinciden"}));
    // Llamar refers to the next step by its displayed name, "Crear sesión", and not by its id.
    // Renaming the node "n-create-session" means changing this text too.
    specs.emplace_back(
        "n-decision",
        demo_spec("Decidir el camino según el resultado de la comprobación.",
                  Program{{Si{"valido",
                              {Llamar{"Crear sesión", {"usuario"}, "sesion"}},
                              {GenerarError{"Credenciales incorrectas", "AUTH_001"}}}}},
                  {"valido"}, {"sesion"},
                  "Ramifica según 'valido': si es verdadero llama a Crear sesión; si no, genera error de "
                  "credenciales. Mantén las dos ramas etiquetadas Sí/No.",
                  {"Rama Sí crea sesión", "Rama No genera error AUTH_001"}));
    // The 60 minutes in the prompt and in the criteria repeat the "duracion_minutos" property of
    // both "n-session" and "n-create-session"; keep all of them equal.
    specs.emplace_back(
        "n-create-session",
        demo_spec(
            "Generar y persistir la sesión de usuario.",
            Program{{Definir{"sesion", "objeto", "nueva_sesion(usuario)"}, Guardar{"sesiones", "sesion"},
                     Devolver{"sesion"}}},
            {"usuario"}, {"sesion"},
            "Crea una sesión con duración de 60 minutos y cookie segura; persiste y devuelve la sesión.",
            {"La sesión dura 60 minutos", "Se persiste en el almacén de sesiones"}));
    return specs;
}

// Copies the head data and leaves nodes and connections out, which gives a fresh seed its summary
// without reading the blueprint back. The values are matched by position, so their order must
// follow the fields of BlueprintSummary.
BlueprintSummary summary_of(const Blueprint& blueprint) {
    return {blueprint.id,          blueprint.project_id,     blueprint.name,
            blueprint.description, blueprint.schema_version, blueprint.revision,
            blueprint.created_at,  blueprint.updated_at};
}

}  // namespace

// Works in memory only; storing is left to seed_demo. The clock is read once, so project and
// blueprint carry the same creation and update time.
DemoContent build_demo_blueprint() {
    const std::int64_t now = now_millis();
    DemoContent demo;
    demo.project =
        Project{std::string(kDemoProjectId),
                "Sistema de autenticación",
                "Proyecto de ejemplo: flujo de inicio de sesión con validación, decisión y sesión.",
                "",
                now,
                now};

    // A reference, so the assignments below fill `demo` in place.
    Blueprint& blueprint = demo.blueprint;
    blueprint.id = kDemoBlueprintId;
    blueprint.project_id = kDemoProjectId;
    blueprint.name = "Flujo de autenticación";
    blueprint.description =
        "Blueprint del inicio de sesión: login → validación → consulta → decisión → sesión o error.";
    blueprint.schema_version = 1;
    blueprint.revision = 1;
    blueprint.created_at = now;
    blueprint.updated_at = now;
    blueprint.metadata = json::Value{{"demo", true}};
    blueprint.nodes = demo_nodes();
    // The nodes must already be in the blueprint, because each spec is attached by looking its
    // node up. The list is a temporary that lives until the loop ends, so its specs can be moved
    // out.
    for (auto& [id, spec] : demo_specs()) {
        // An id without a node is passed over silently: a misspelled key shows up as a step
        // without a spec, not as an error.
        if (Node* node = find_node(blueprint, id)) node->spec = std::move(spec);
    }
    blueprint.connections = demo_connections();
    return demo;
}

// seed_demo calls this under its write lock, which covers both the lookup and the insert. It opens
// a transaction of its own, so it runs after the one for project and blueprint has been committed.
void seed_demo_function_set(Storage& storage, const Blueprint& blueprint) {
    const std::int64_t existing = storage.query_row(
        "SELECT COUNT(1) FROM function_sets WHERE id=?1", [](const Row& row) { return row.int64(0); },
        kDemoFunctionSetId);
    // A stored set is left as it is, including any changes made to it since.
    if (existing > 0) return;

    FunctionSet set;
    // The ids are checked against the blueprint passed in. On a repeated seed that is the stored
    // one, whose nodes may differ from those built here.
    set.node_ids = check_function_set_nodes(blueprint, {"n-login", "n-auth"});
    set.created_at = now_millis();
    set.updated_at = set.created_at;
    set.id = kDemoFunctionSetId;
    set.blueprint_id = blueprint.id;
    set.name = "Inicio de sesión";
    set.description = "Pantalla de login, validación de credenciales y creación de sesión.";

    // The row and its history entry stand or fall together.
    Transaction transaction(storage);
    insert_function_set_row(storage, set, blueprint, "Function set \"Inicio de sesión\" created (demo)");
    transaction.commit();
}

DemoSeed seed_demo(Storage& storage) {
    // Two handles seeding one new file at once would both find no demo.
    WriteLock lock(storage);
    // Looked up under the lock, so the answer still holds when the rows are inserted.
    const std::int64_t existing = storage.query_row(
        "SELECT COUNT(1) FROM projects WHERE id=?1", [](const Row& row) { return row.int64(0); },
        kDemoProjectId);
    if (existing == 0) {
        DemoContent demo = build_demo_blueprint();
        ValidationReport report = validate_blueprint(demo.blueprint.nodes, demo.blueprint.connections);
        // Checked before the first insert, so an invalid demo leaves the storage untouched. Only
        // errors stop the seeding.
        if (!report.errors.empty()) throw CoreError::validation_failed(std::move(report.errors));

        // Project and blueprint must be committed together. A project stored alone would send each
        // later call to the other path, which throws when it finds no blueprint.
        Transaction transaction(storage);
        insert_project(storage, demo.project);
        insert_blueprint(storage, demo.blueprint, "Demo project");
        transaction.commit();

        // If this fails, the project and its blueprint are already stored, and the next call adds
        // the missing set through the other path.
        seed_demo_function_set(storage, demo.blueprint);
        // Nothing more is written, so other writers need not wait while the result is put
        // together.
        lock.release();
        return {std::move(demo.project), summary_of(demo.blueprint), true};
    }

    // The reply comes from the stored rows and not from a newly built demo, so a project renamed
    // since shows its present name.
    Project project = load_project(storage, kDemoProjectId);
    std::vector<BlueprintSummary> blueprints = list_project_blueprints(storage, project.id);
    // A missing blueprint is reported and not rebuilt.
    if (blueprints.empty()) throw CoreError::internal("Demo without a Blueprint");
    // The summary is not enough here: checking the function set needs the blueprint's nodes. When
    // the project has several blueprints, the first one listed is used, here and in the result.
    const Blueprint blueprint = load_blueprint(storage, blueprints.front().id);
    seed_demo_function_set(storage, blueprint);
    lock.release();
    return {std::move(project), std::move(blueprints.front()), false};
}

json::Value demo_seed_to_value(const DemoSeed& seed) {
    json::Value reply = json::Value::object();
    reply["blueprint"] = blueprint_summary_to_value(seed.blueprint);
    reply["project"] = project_to_value(seed.project);
    // True only when this call created the project. A repeated call that merely added the missing
    // function set still reports false.
    reply["seeded"] = seed.seeded;
    return reply;
}

}  // namespace vx
