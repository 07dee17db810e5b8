// A prompt-project document that the evaluation finds nothing wrong with and
// scores 100, for tests that change one thing of it at a time.
#pragma once

#include <string>
#include <vector>

#include "domain/promptproject/promptproject.h"
#include "json/json.h"

namespace vx::test {

// Several values lean on each other, so a small change here can shift many expected results. The
// ten links of r-1 and p-1 bring the traceability area to 100, and they mix ids, codes, names and
// the component/API form c-1/a-1, which all have to resolve. Task t-2 depends on t-1 because both
// write README.md. The use_case kind of r-2 answers the access-rule check that the JWT auth brings
// in. Two mockups stand against two requirements, and a third would raise a finding.
inline constexpr const char* kCleanDocument = R"({
  "id": "pp-1", "name": "Tienda", "schema_version": 1, "revision": 1,
  "identity": {"name": "Tienda", "problem": "Los pedidos se pierden.", "vision": "Pedidos en un clic.",
               "users": ["Clientes"], "scope": ["Pedidos"], "out_of_scope": ["Pagos"],
               "success_metrics": ["Pedido en menos de un minuto"]},
  "requirements": [
    {"id": "r-1", "code": "FR-001", "kind": "functional", "title": "Alta de pedido",
     "statement": "El cliente registra un pedido.", "status": "approved",
     "acceptance": ["El pedido queda guardado"],
     "links": ["component:c-1", "skill:s-1", "task:t-1", "api:a-1", "component:Catálogo"]},
    {"id": "r-2", "code": "FR-002", "kind": "use_case", "title": "Consulta de pedidos",
     "statement": "El cliente consulta sus pedidos.", "status": "approved",
     "acceptance": ["Se listan los pedidos"]}
  ],
  "contexts": [{"id": "c-1", "kind": "negocio", "title": "Mercado", "summary": "Tiendas de barrio."}],
  "architecture": {"platform": "web", "language": "TypeScript", "style": "capas", "database": "PostgreSQL",
                   "auth": "JWT"},
  "decisions": [{"id": "d-1", "topic": "base de datos", "choice": "PostgreSQL",
                 "rationale": "Relacional y conocida.", "status": "accepted"}],
  "data_model": {"entities": [{"id": "e-1", "name": "Pedido",
                               "fields": [{"name": "id", "data_type": "entero", "key": "primary"}]}]},
  "processes": [{"id": "p-1", "name": "Alta de pedido", "inputs": ["Pedido"],
                 "pseudocode": {"statements": [{"op": "guardar", "target": "Pedido"}]},
                 "errors": ["Stock insuficiente"],
                 "links": ["requirement:FR-001", "requirement:r-2", "api:c-1/a-1", "skill:Pruebas", "task:t-2"]}],
  "diagrams": [{"id": "g-1", "kind": "architecture", "title": "Arquitectura",
                "nodes": [{"id": "n-1", "label": "Web"}, {"id": "n-2", "label": "API"}],
                "edges": [{"id": "x-1", "from": "n-1", "to": "n-2"}]}],
  "visual": {"identity": "Sobria", "style": "minimal", "palette": [{"name": "Primario", "hex": "#1E88E5"}],
             "typography": ["Inter"], "components": ["Botón"]},
  "mockups": [{"mockup_id": "m-1", "name": "Inicio"}, {"mockup_id": "m-2", "name": "Login"}],
  "skills": [{"id": "s-1", "skill_id": "api-design", "name": "Diseño de API", "purpose": "Definir rutas."},
             {"id": "s-2", "name": "Pruebas", "purpose": "Escribir casos."}],
  "testing": {"strategy": "Unitarias y de extremo a extremo.",
              "cases": [{"id": "tc-1", "requirement": "FR-001", "title": "Alta"},
                        {"id": "tc-2", "requirement": "FR-002", "title": "Consulta"}],
              "definition_of_done": ["Pruebas en verde"]},
  "deliverables": [{"id": "k-1", "title": "README"}, {"id": "k-2", "title": "Guía de despliegue"}],
  "instructions": {"must_read_order": ["PROMPTPROJECT.md", "01-requerimientos/"], "workflow": ["Leer", "Planear"],
                   "forbidden": ["Tocar la base en producción"], "verification": ["Ejecutar pruebas"]},
  "notes": [{"id": "n-1", "kind": "question", "text": "¿Moneda?", "status": "resolved"}],
  "tasks": [
    {"id": "t-1", "title": "Base", "requirements": ["FR-001"], "tests": ["tc-1"],
     "files": ["docs/modelo.md", "README.md"], "acceptance": ["Compila"], "status": "ready",
     "links": ["process:p-1"]},
    {"id": "t-2", "title": "Pantalla", "requirements": ["r-2"], "depends_on": ["t-1"], "files": ["README.md"],
     "acceptance": ["Se ve"], "status": "planned"}
  ],
  "components": [{"id": "c-1", "name": "Catálogo", "apis": [{"id": "a-1", "method": "GET", "path": "/pedidos"}]}]
})";

// Goes through the JSON reader instead of filling the structs by hand, so the tests see a document
// with the same shape a stored one gets, including the defaults for keys the text leaves out, such
// as the links of r-2.
inline PromptProject document_from_json(const char* text) {
    return read_prompt_project_value(json::parse_text(text));
}

// Parses the text again on each call and returns the result by value. A test may therefore change
// its document freely without affecting the next test or the next table row.
inline PromptProject clean_document() {
    return document_from_json(kCleanDocument);
}

// The package the read-order rule checks the clean document against.
inline std::vector<std::string> test_package_paths(const PromptProject&) {
    // The parameter is ignored, so the list stays the same whatever a test does to the document.
    // It has to satisfy both read-order entries of the clean document: PROMPTPROJECT.md matches
    // directly, and the folder 01-requerimientos/ is matched by the file below it. It must not
    // gain docs/arquitectura.md, which tests use as the absent file.
    return {"PROMPTPROJECT.md", "01-requerimientos/vision.md"};
}

}  // namespace vx::test
