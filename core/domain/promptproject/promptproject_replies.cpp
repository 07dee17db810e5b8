#include "domain/promptproject/promptproject_replies.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vx {

json::Value prompt_project_summaries_to_value(const std::vector<PromptProjectSummary>& rows) {
    return json::to_value(rows);
}

json::Value prompt_project_versions_to_value(const std::vector<PromptProjectVersion>& rows) {
    return json::to_value(rows);
}

json::Value export_files_to_value(const std::vector<ExportFile>& files) {
    return json::to_value(files);
}

namespace {

// What the reply's envelope adds after the op's data: room is taken for it
// too, so closing the reply copies nothing.
constexpr std::size_t kReplyTail = 64;

// Room for `bytes` more taken at once, within the reply's cap: a reply of
// megabytes grown step by step is copied over and over, and each larger
// block is fresh memory.
void reserve_reply(std::string& out, std::size_t bytes) {
    out.reserve(std::min(out.size() + bytes, json::output_room(out)));
}

// A text's share of its reply: its bytes, a share for escapes, its quotes.
std::size_t text_room(std::string_view text) {
    return text.size() + text.size() / 8 + 2;
}

}  // namespace

void write_export_files(std::string& out, const std::vector<ExportFile>& files) {
    std::size_t bytes = kReplyTail;
    for (const ExportFile& file : files)
        bytes += text_room(file.path) + text_room(file.content) + 32;
    reserve_reply(out, bytes);
    json::write_sorted(out, files);
}

void write_evaluation_report(std::string& out, const EvaluationReport& report) {
    // Keys, numbers and the counts are a few hundred bytes; a finding's keys
    // and severity are under a hundred.
    std::size_t bytes = kReplyTail + 512 + text_room(report.summary);
    for (const AreaScore& area : report.areas)
        bytes += text_room(area.area) + text_room(area.note) + 32;
    for (const Finding& finding : report.findings) {
        bytes += text_room(finding.code) + text_room(finding.area) + text_room(finding.message) +
                 text_room(finding.suggestion) + text_room(finding.target) + 96;
    }
    reserve_reply(out, bytes);
    json::write_sorted(out, report);
}

json::Value evaluation_report_to_value(const EvaluationReport& report) {
    return json::to_value(report);
}

}  // namespace vx
