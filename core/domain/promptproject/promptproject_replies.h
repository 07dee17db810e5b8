// The records the prompt-project ops answer with besides the document: list
// rows, version rows, export files and the evaluation report. Written in the
// value form only: every member present, objects sorted by key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/store/version_row.h"
#include "json/json.h"
#include "json/record.h"

namespace vx {

// One row of promptproject.list.
struct PromptProjectSummary {
    std::string id;
    std::string project_id;
    std::string name;
    std::int64_t schema_version = 0;
    std::int64_t revision = 0;
    std::int64_t updated_at = 0;
    bool operator==(const PromptProjectSummary&) const = default;
};

// One row of promptproject.versions.
using PromptProjectVersion = VersionRow;

// One file of the export package; `path` is relative, "/" between folders.
struct ExportFile {
    std::string path;
    std::string content;
    bool operator==(const ExportFile&) const = default;
};

// In rank order: the order of the findings in a report.
enum class FindingSeverity { Critical, Inconsistency, Missing, Warning, Recommendation, Optional };

// The code, area and suggestion are the rule's own texts, viewed where the
// rule table holds them: a report of thousands of findings copies none of them.
struct Finding {
    std::string_view code;
    std::string_view area;
    FindingSeverity severity = FindingSeverity::Critical;
    std::string message;
    std::string_view suggestion;
    std::string target;
    bool operator==(const Finding&) const = default;
};

struct AreaScore {
    std::string area;
    std::int32_t score = 0;
    std::string note;
    bool operator==(const AreaScore&) const = default;
};

// The number of findings of each severity.
struct SeverityCounts {
    std::uint64_t critical = 0;
    std::uint64_t inconsistency = 0;
    std::uint64_t missing = 0;
    std::uint64_t warning = 0;
    std::uint64_t recommendation = 0;
    std::uint64_t optional = 0;
    bool operator==(const SeverityCounts&) const = default;
};

struct EvaluationReport {
    std::int32_t score = 0;
    std::vector<AreaScore> areas;
    std::vector<Finding> findings;
    SeverityCounts counts;
    std::string summary;
    bool operator==(const EvaluationReport&) const = default;
};

json::Value prompt_project_summaries_to_value(const std::vector<PromptProjectSummary>& rows);
json::Value prompt_project_versions_to_value(const std::vector<PromptProjectVersion>& rows);
// The `files` of the export reply, in the order the export made them.
json::Value export_files_to_value(const std::vector<ExportFile>& files);
// The same list appended to `out` as its compact sorted text.
void write_export_files(std::string& out, const std::vector<ExportFile>& files);
json::Value evaluation_report_to_value(const EvaluationReport& report);
// The same report appended to `out` as its compact sorted text.
void write_evaluation_report(std::string& out, const EvaluationReport& report);

}  // namespace vx

namespace vx::json {

template <>
struct Record<PromptProjectSummary> {
    static constexpr std::string_view name = "PromptProjectSummary";
    static constexpr auto fields = std::tuple{
        defaulted("id", &PromptProjectSummary::id),
        defaulted("project_id", &PromptProjectSummary::project_id),
        defaulted("name", &PromptProjectSummary::name),
        defaulted("schema_version", &PromptProjectSummary::schema_version),
        defaulted("revision", &PromptProjectSummary::revision),
        defaulted("updated_at", &PromptProjectSummary::updated_at),
    };
};

template <>
struct Record<ExportFile> {
    static constexpr std::string_view name = "ExportFile";
    static constexpr auto fields = std::tuple{
        defaulted("path", &ExportFile::path),
        defaulted("content", &ExportFile::content),
    };
};

template <>
struct Enum<FindingSeverity> {
    static constexpr std::array names{
        EnumName<FindingSeverity>{"critical", FindingSeverity::Critical},
        EnumName<FindingSeverity>{"inconsistency", FindingSeverity::Inconsistency},
        EnumName<FindingSeverity>{"missing", FindingSeverity::Missing},
        EnumName<FindingSeverity>{"warning", FindingSeverity::Warning},
        EnumName<FindingSeverity>{"recommendation", FindingSeverity::Recommendation},
        EnumName<FindingSeverity>{"optional", FindingSeverity::Optional},
    };
};

// A member that views a text held elsewhere: written as a string, never read.
struct ViewedTextCodec {
    static Value to_value(std::string_view v) { return Value(v); }
    static void write(TextWriter& w, std::string_view v) { w.string(v); }
    static void write_sorted(std::string& out, std::string_view v) { write_string(out, v); }
};

template <>
struct Record<Finding> {
    static constexpr std::string_view name = "Finding";
    static constexpr auto fields = std::tuple{
        defaulted<ViewedTextCodec>("code", &Finding::code),
        defaulted<ViewedTextCodec>("area", &Finding::area),
        defaulted("severity", &Finding::severity),
        defaulted("message", &Finding::message),
        defaulted<ViewedTextCodec>("suggestion", &Finding::suggestion),
        defaulted("target", &Finding::target),
    };
};

template <>
struct Record<AreaScore> {
    static constexpr std::string_view name = "AreaScore";
    static constexpr auto fields = std::tuple{
        defaulted("area", &AreaScore::area),
        defaulted("score", &AreaScore::score),
        defaulted("note", &AreaScore::note),
    };
};

template <>
struct Record<SeverityCounts> {
    static constexpr std::string_view name = "SeverityCounts";
    static constexpr auto fields = std::tuple{
        defaulted("critical", &SeverityCounts::critical),
        defaulted("inconsistency", &SeverityCounts::inconsistency),
        defaulted("missing", &SeverityCounts::missing),
        defaulted("warning", &SeverityCounts::warning),
        defaulted("recommendation", &SeverityCounts::recommendation),
        defaulted("optional", &SeverityCounts::optional),
    };
};

template <>
struct Record<EvaluationReport> {
    static constexpr std::string_view name = "EvaluationReport";
    static constexpr auto fields = std::tuple{
        defaulted("score", &EvaluationReport::score),       defaulted("areas", &EvaluationReport::areas),
        defaulted("findings", &EvaluationReport::findings), defaulted("counts", &EvaluationReport::counts),
        defaulted("summary", &EvaluationReport::summary),
    };
};

}  // namespace vx::json
