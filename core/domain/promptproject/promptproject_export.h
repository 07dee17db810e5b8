// The export package of a prompt project: the ordered list of files an AI
// coding agent reads (PROMPTPROJECT.md, README.md, the plan file and the
// numbered folders), built in memory from one document and the stored mockups
// of its project.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/mockup/mockup_store.h"
#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_replies.h"

namespace vx {

// The package's files in order: every path at once, each text made when it
// is asked for, so a reply can write the files one at a time instead of
// holding them all. The entry documents show the evaluation's score with the
// read-order check off, so a package never asks for another package; the
// evaluation is made for the first of them and let go after the last. Holds
// the document and the mockups by reference: they must outlive it.
class ExportPackage {
public:
    ExportPackage(const PromptProject& document, const std::vector<Mockup>& mockups);
    ~ExportPackage();
    ExportPackage(const ExportPackage&) = delete;
    ExportPackage& operator=(const ExportPackage&) = delete;

    std::size_t size() const noexcept;
    const std::string& path(std::size_t at) const;
    // The text of the file at `at`; each file is asked for once, in order.
    std::string text(std::size_t at);

private:
    struct Files;

    void add_requirement_documents();
    void add_architecture_documents();
    void add_design_documents();
    void add_guide_documents();
    const EvaluationReport& report();
    const std::string& master_prompt();

    const PromptProject& document_;
    const std::vector<Mockup>& mockups_;
    std::unique_ptr<Files> files_;
    std::optional<EvaluationReport> report_;
    std::optional<std::string> master_prompt_;
};

// Pure and without a failure result: the same document and mockups give the
// same files in the same order.
std::vector<ExportFile> build_export_package(const PromptProject& document,
                                             const std::vector<Mockup>& mockups);

// The paths of the package of `document` without mockups: what the
// evaluation's read-order check looks for. No file's text is made.
std::vector<std::string> export_package_paths(const PromptProject& document);

// The plan file plan.vermilux.json: the document as pretty JSON and "\n";
// "{}\n" when it cannot be written.
std::string render_plan_file(const PromptProject& document);

// One file of 04-diseno/mockups/: the stored mockup as indented JSON.
std::string render_mockup_file(const Mockup& mockup);

}  // namespace vx
