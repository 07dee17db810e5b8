#include "domain/promptproject/promptproject_replies.h"

#include <cstddef>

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

void write_export_files(std::string& out, const std::vector<ExportFile>& files) {
    // The texts make up the reply: room for them once, with their keys and a
    // share for escaped line ends, saves growing a reply of megabytes step
    // by step.
    std::size_t room = out.size();
    for (const ExportFile& file : files)
        room += file.path.size() + file.content.size() + file.content.size() / 8 + 32;
    out.reserve(room);
    json::write_sorted(out, files);
}

json::Value evaluation_report_to_value(const EvaluationReport& report) {
    return json::to_value(report);
}

}  // namespace vx
