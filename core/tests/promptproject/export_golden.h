// Golden folders of the export package: each file of a package compared byte
// for byte with the file of the same path under tests/fixtures/export/<name>/,
// and no file there that the package lacks. VX_UPDATE_GOLDEN=1 writes the
// folder anew instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "domain/promptproject/promptproject_replies.h"

namespace vx::test {

// Under VX_SOURCE_DIR, which CTest sets; a run by hand sets it too.
inline std::filesystem::path export_fixture_path(const std::string& name) {
    const char* source = std::getenv("VX_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "core" / "tests" / "fixtures" /
           "export" / name;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void expect_golden_package(const std::vector<ExportFile>& files, const std::string& name) {
    const std::filesystem::path root = export_fixture_path(name);
    if (std::getenv("VX_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::remove_all(root);
        for (const ExportFile& file : files) {
            const std::filesystem::path path = root / file.path;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << file.content;
        }
    }
    std::set<std::string> expected;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) expected.insert(entry.path().lexically_relative(root).generic_string());
    std::set<std::string> made;
    for (const ExportFile& file : files) {
        made.insert(file.path);
        SCOPED_TRACE(file.path);
        EXPECT_EQ(file.content, read_file(root / file.path));
    }
    EXPECT_EQ(made, expected);
}

inline std::vector<std::string> paths_of(const std::vector<ExportFile>& files) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const ExportFile& file : files)
        paths.push_back(file.path);
    return paths;
}

}  // namespace vx::test
