/*
 * Copies a mockup's id and names into the reference list of the prompt project that its root props
 * point to. link_mockup_to_prompt_project checks the link, and save_mockup_reference loads the
 * document, edits its list and saves it.
 */
#include "domain/promptproject/promptproject_mockup_refs.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "domain/common/error.h"
#include "domain/common/text.h"
#include "domain/promptproject/promptproject_store.h"

namespace vx {

void link_mockup_to_prompt_project(Storage& storage, const Mockup& mockup) {
    const json::Value& props = mockup.root.props;
    const auto found = props.find("prompt_project_id");
    if (found == props.end()) return;
    // The type is tested first because the text may be fetched only from a string. A null that is
    // present is refused, unlike an absent member.
    if (!found->is_string() || is_blank_text(found->get_ref<const std::string&>())) {
        throw CoreError::invalid_argument("prompt_project_id must be a non-empty string");
    }
    save_mockup_reference(storage, found->get_ref<const std::string&>(), mockup);
}

void save_mockup_reference(Storage& storage, std::string_view prompt_project_id, const Mockup& mockup) {
    PromptProject document = load_prompt_project(storage, prompt_project_id);
    if (document.project_id != mockup.project_id) {
        throw CoreError::invalid_argument("Mockup and PromptProject must belong to the same project");
    }
    // Copied before the edit, since entry points into the list itself.
    const std::vector<MockupRef> before = document.mockups;
    auto entry = std::find_if(document.mockups.begin(), document.mockups.end(),
                              [&](const MockupRef& ref) { return ref.mockup_id == mockup.id; });
    if (entry != document.mockups.end()) {
        // Only the name is refreshed; a changed root name alone saves nothing.
        entry->name = mockup.name;
    } else {
        document.mockups.push_back(MockupRef{mockup.id, mockup.name, mockup.root.name, ""});
    }
    // An unchanged reference list raises no revision of the prompt project.
    if (document.mockups == before) return;
    save_prompt_project(storage, prompt_project_id, std::move(document), "Mockup reference");
}

}  // namespace vx
