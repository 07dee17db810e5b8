// The mockup store: the tables mockups and mockup_versions, the stored-mockup
// record and its replies.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/mockup/mockup.h"
#include "domain/store/storage.h"
#include "json/record.h"

namespace vx {

enum class MockupStatus { Draft, Proposed, Approved, Modified, Rejected, Superseded };

// A stored status word; any text but the five other exact words is draft.
MockupStatus mockup_status_from_text(std::string_view text);

// One row with its document; the row's name and screen node stand in for the
// document's own.
struct Mockup {
    std::string id;
    std::string project_id;
    std::string blueprint_id;
    std::optional<std::string> screen_node_id;
    std::string name;
    std::int64_t schema_version = kMockupSchemaVersion;
    std::int64_t revision = 1;
    MockupStatus status = MockupStatus::Draft;
    // No column holds one: always written as null.
    std::optional<std::int64_t> approved_revision;
    MockupViewport viewport;
    MockupThemeTokens tokens;
    VisualNode root;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

struct MockupSummary {
    std::string id;
    std::string project_id;
    std::string blueprint_id;
    std::optional<std::string> screen_node_id;
    std::string name;
    std::int64_t revision = 0;
    MockupStatus status = MockupStatus::Draft;
    std::int64_t updated_at = 0;
};

struct MockupVersionEntry {
    std::int64_t revision = 0;
    std::string summary;
    std::int64_t created_at = 0;
};

// NotFound "Mockup not found: {id}"; a stored document that no longer reads is
// the corrupt-document error.
Mockup get_mockup(Storage& storage, std::string_view mockup_id);
// Newest update first, at most 200; an empty project id lists every project.
std::vector<MockupSummary> list_mockups(Storage& storage, std::string_view project_id);
// Newest revision first, at most 40; an unknown id has none.
std::vector<MockupVersionEntry> list_mockup_versions(Storage& storage, std::string_view mockup_id);

// invalid_argument "The mockup is not valid: {first error}" when validation
// finds an error; warnings never refuse.
void check_mockup_before_store(const MockupDoc& doc);

// Runs inside a mockup write's transaction once the row and its version are
// written (the op keeps the prompt project's references in step with it); what
// it throws undoes the write.
using MockupWritten = std::function<void(Storage&, const Mockup&)>;

// Revision 1, status draft, one version row "Created", in one transaction
// with `written`.
Mockup create_mockup(Storage& storage, std::string_view project_id, std::string_view blueprint_id,
                     const MockupDoc& doc, const MockupWritten& written = {});
// The next revision, status modified, one version row with the summary. Only
// the row's revision is read, so a row whose stored document no longer reads
// can be repaired by a save. `written` runs in the same transaction.
Mockup save_mockup(Storage& storage, std::string_view mockup_id, const MockupDoc& doc,
                   std::string_view summary, const MockupWritten& written = {});
// Removes the row and its versions; only the row's existence is checked, so a
// corrupt row can be removed. Prompt-project references to it stay.
void delete_mockup(Storage& storage, std::string_view mockup_id);

// Upgrades the documents of rows stored under an older document version:
// each readable one gets an absolute root and is rewritten at the current
// version; an unreadable one is left for a later open. Runs on every open,
// after the schema steps, in one transaction. Returns the rows rewritten.
std::int64_t migrate_mockup_documents(Storage& storage);

// Replies: every object with its keys sorted.
json::Value mockup_record_to_value(const Mockup& mockup);
void write_mockup_reply(std::string& out, const Mockup& mockup);
json::Value list_mockup_summaries_to_json(const std::vector<MockupSummary>& summaries);
json::Value mockup_versions_to_value(const std::vector<MockupVersionEntry>& versions);

}  // namespace vx

namespace vx::json {

template <>
struct Enum<MockupStatus> {
    static constexpr std::array<EnumName<MockupStatus>, 6> names = {{
        {"draft", MockupStatus::Draft},
        {"proposed", MockupStatus::Proposed},
        {"approved", MockupStatus::Approved},
        {"modified", MockupStatus::Modified},
        {"rejected", MockupStatus::Rejected},
        {"superseded", MockupStatus::Superseded},
    }};
};

// Written only; rows are read by position.
template <>
struct Record<Mockup> {
    static constexpr std::string_view name = "Mockup";
    static constexpr auto fields = std::tuple{
        required("id", &Mockup::id),
        required("project_id", &Mockup::project_id),
        required("blueprint_id", &Mockup::blueprint_id),
        defaulted("screen_node_id", &Mockup::screen_node_id),
        required("name", &Mockup::name),
        required("schema_version", &Mockup::schema_version),
        required("revision", &Mockup::revision),
        required("status", &Mockup::status),
        defaulted("approved_revision", &Mockup::approved_revision),
        required("viewport", &Mockup::viewport),
        required("tokens", &Mockup::tokens),
        required("root", &Mockup::root),
        required("created_at", &Mockup::created_at),
        required("updated_at", &Mockup::updated_at),
    };
};

template <>
struct Record<MockupSummary> {
    static constexpr std::string_view name = "MockupSummary";
    static constexpr auto fields = std::tuple{
        required("id", &MockupSummary::id),
        required("project_id", &MockupSummary::project_id),
        required("blueprint_id", &MockupSummary::blueprint_id),
        defaulted("screen_node_id", &MockupSummary::screen_node_id),
        required("name", &MockupSummary::name),
        required("revision", &MockupSummary::revision),
        required("status", &MockupSummary::status),
        required("updated_at", &MockupSummary::updated_at),
    };
};

template <>
struct Record<MockupVersionEntry> {
    static constexpr std::string_view name = "MockupVersionEntry";
    static constexpr auto fields = std::tuple{
        required("revision", &MockupVersionEntry::revision),
        required("summary", &MockupVersionEntry::summary),
        required("created_at", &MockupVersionEntry::created_at),
    };
};

}  // namespace vx::json
