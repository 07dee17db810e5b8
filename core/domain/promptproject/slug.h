// File-name slugs for the export package and the ids derived from names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Lower-cased ASCII letters and digits with one "-" for every run of anything
// else, the accented Latin vowels, ç and ñ folded to their letters; at most 60
// characters, "sin-nombre" when nothing is left.
std::string slugify(std::string_view text);

// One slug per name in order; a slug already taken gets "-2", "-3"… until it
// is free.
std::vector<std::string> unique_file_stems(const std::vector<std::string>& names);

}  // namespace vx
