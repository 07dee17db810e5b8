// The built-in skill catalogue: the outside documents with their manifest and
// the own catalogue, compiled into the library, turned into seeds.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One outside document under its folder name.
struct BuiltinSkillDocument {
    std::string_view folder;
    std::string_view text;
};

// The data compiled in (generated from core/data/skills).
std::span<const BuiltinSkillDocument> builtin_skill_documents() noexcept;
std::string_view skill_seed_manifest() noexcept;
std::string_view builtin_skill_catalogue() noexcept;

struct BuiltinSkillProfile {
    std::string specialty;
    std::string sub_specialty;
    std::vector<std::string> technologies;
    std::vector<std::string> categories;
    std::vector<std::string> capabilities;
    std::vector<std::string> tags;
};

// One skill ready for registration.
struct BuiltinSkillSeed {
    // The repository key, or "vermilux" for own skills.
    std::string repo;
    std::string folder;
    std::string name;
    std::string description;
    std::string license;
    std::string license_url;
    std::string origin;
    std::string url;
    std::string content;
    std::string specialty;
    std::string sub_specialty;
    std::vector<std::string> technologies;
    std::vector<std::string> categories;
    std::vector<std::string> capabilities;
    std::vector<std::string> tags_en;
    std::vector<std::string> tags_es;
    std::vector<std::string> collections;
};

inline constexpr std::string_view kOwnSkillRepo = "vermilux";
inline constexpr std::string_view kOwnSkillOrigin = "Vermilux (borrador sin validar)";
inline constexpr std::string_view kMitLicenseUrl = "https://opensource.org/licenses/MIT";

// Profile of an outside folder, matched byte for byte; any other folder gets
// the general profile.
BuiltinSkillProfile builtin_skill_profile(std::string_view folder);
// The built-in collections an outside folder belongs to (zero to two).
std::vector<std::string> builtin_skill_collection(std::string_view folder);

// Outside seeds in document order, then own seeds in catalogue order. A
// manifest that is not one JSON array is a build defect: internal error.
std::vector<BuiltinSkillSeed> load_builtin_skill_catalogue();
std::vector<BuiltinSkillSeed> load_builtin_skill_catalogue(std::span<const BuiltinSkillDocument> documents,
                                                           std::string_view manifest,
                                                           std::string_view catalogue);

}  // namespace vx
