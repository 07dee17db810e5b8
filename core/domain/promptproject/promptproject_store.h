// The prompt-project store: one row per prompt project holding the whole
// document as compact text, and one version row for every creation, save and
// restore. The two rows of a write go in one named savepoint.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_replies.h"
#include "domain/store/storage.h"

namespace vx {

// The empty document a prompt project starts from: schema version 1, the
// given project id and name as they are, everything else empty.
PromptProject new_prompt_project(std::string_view project_id, std::string_view name);

// The bookkeeping members set before every write: id, revision, schema version
// 1, a zero created_at replaced by `fallback_created_at`, updated_at now, and a
// blank name replaced by the trimmed identity name or "PromptProject sin nombre".
void stamp_prompt_project(PromptProject& document, std::string_view id, std::int64_t revision,
                          std::int64_t fallback_created_at);

// The document exactly as its stored text reads. NotFound "PromptProject no
// encontrado: {id}"; an unreadable text is invalid_argument.
PromptProject load_prompt_project(Storage& storage, std::string_view id);

// Stores `document` (a copy: the caller's stays as it was) as the next
// revision under `id`, keeping the stored project id, and appends its version
// row. A stored text that no longer reads does not stop the save: the row's
// own columns give the revision, project and creation time.
PromptProject save_prompt_project(Storage& storage, std::string_view id, PromptProject document,
                                  std::string_view summary);

// A new prompt project at revision 1 with its version row "Creación". A
// non-empty project id, the payload's or the document's own, must name a
// project: NotFound "Project not found".
PromptProject create_prompt_project(Storage& storage, std::string_view project_id, std::string_view name,
                                    std::optional<PromptProject> document);

// Every prompt project, or those of one project when the id is not empty,
// most recently written first.
std::vector<PromptProjectSummary> list_prompt_projects(Storage& storage, std::string_view project_id);

// Its versions go with it. NotFound when there is no such prompt project.
void delete_prompt_project(Storage& storage, std::string_view id);

// Newest revision first; the stored document must exist and read.
std::vector<PromptProjectVersion> list_prompt_project_versions(Storage& storage, std::string_view id);

// Saves the content of an earlier revision as a new one, summary
// "Restauración de la revisión {n}". NotFound "Revisión no encontrada: {n}".
PromptProject restore_prompt_project_revision(Storage& storage, std::string_view id, std::int64_t revision);

}  // namespace vx
