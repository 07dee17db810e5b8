// libFuzzer target over an assistant's proposal, the AI's reply as the app
// sends it: read as a request member, applied to a fixed document holding a
// record in every section, and previewed. Whatever the text, the apply answers
// a document that reads back as itself, or an invalid_argument; the preview
// says the same; every text it writes is UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/common/error.h"
#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_assist.h"
#include "json/json.h"
#include "json/repeats.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

bool utf8(std::string_view text) {
    return vx::json::valid_utf8_length(text) == text.size();
}

const vx::PromptProject& document() {
    static const vx::PromptProject made = vx::read_prompt_project_value(vx::json::parse_text(R"({
      "name":"Tienda","identity":{"name":"Tienda","vision":"Vender","goals":["a","b"]},
      "architecture":{"platform":"web"},"visual":{"style":"claro"},"instructions":{"workflow":["leer"]},
      "requirements":[{"id":"r1","code":"FR-003","kind":"functional","title":"Alta","statement":"Registro"},
                      {"id":"r2","code":"FR-9223372036854775807"}],
      "contexts":[{"id":"c1","title":"Ley"}],"skills":[{"id":"s1","name":"SQL"}],
      "deliverables":[{"id":"v1","title":"Manual"}],"notes":[{"id":"n1","text":"t"}],
      "data_model":{"entities":[{"id":"e1","name":"Cliente"}]},
      "processes":[{"id":"p1","name":"Alta","pseudocode":{"statements":[{"op":"finalizar"}]}}],
      "diagrams":[{"id":"g1","title":"Arq","nodes":[{"id":"a","label":"A"}]}],
      "testing":{"cases":[{"id":"t1","title":"Caso"}]},
      "mockups":[{"mockup_id":"m1","name":"Inicio"},{"mockup_id":"","name":"Perfil"}]})"));
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The C interface refuses a request that is not UTF-8 before reading it.
    if (!utf8(text)) return 0;
    vx::json::RepeatedKeys repeats;
    vx::json::Value value;
    try {
        value = vx::json::parse_text(text, {.repeated_keys = &repeats});
    } catch (const vx::json::DecodeError&) {
        return 0;
    }
    const vx::json::RepeatedKeysScope scope(repeats);
    vx::Proposal proposal;
    try {
        proposal = vx::read_prompt_project_proposal(value);
    } catch (const vx::json::DecodeError& error) {
        check(utf8(error.what()));
        return 0;
    }

    const vx::ProposalPreview preview = vx::preview_assist_proposal(document(), proposal);
    for (const std::string& finding : preview.findings)
        check(utf8(finding));
    try {
        const vx::AppliedProposal applied = vx::apply_assist_proposal(document(), proposal);
        check(preview.valid && preview.changes == applied.changes && preview.findings == applied.findings);
        for (const vx::ProposalChange& change : applied.changes)
            check(utf8(change.area) && utf8(change.target) && utf8(change.before) && utf8(change.after));
        check(vx::read_prompt_project_value(vx::prompt_project_to_value(applied.document)) ==
              applied.document);
        // What the store writes of it reads back.
        check(vx::parse_prompt_project_json(vx::write_prompt_project_compact(applied.document)) ==
              applied.document);
    } catch (const vx::CoreError& error) {
        check(!preview.valid && preview.changes.empty() && preview.findings.size() == 1);
        check(error.kind() == vx::ErrorKind::InvalidArgument);
        check(preview.findings.front() == error.what());
    }
    return 0;
}
