#include "domain/promptproject/slug.h"

#include <unordered_set>

#include "domain/common/text.h"

namespace vx {

namespace {

constexpr std::size_t kSlugLimit = 60;

// The folded letter of U+00E0..U+00FC, or 0 where the character is a separator.
char fold_latin(char32_t c) {
    static constexpr char kFold[] = {
        'a', 'a', 'a', 'a', 'a', 0,   0,   'c',  // à á â ã ä å æ ç
        'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // è é ê ë ì í î ï
        0,   'n', 'o', 'o', 'o', 'o', 'o', 0,    // ð ñ ò ó ô õ ö ÷
        0,   'u', 'u', 'u', 'u',                 // ø ù ú û ü
    };
    if (c < 0xE0 || c > 0xFC) return 0;
    return kFold[c - 0xE0];
}

bool is_ascii_alphanumeric(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string slugify(std::string_view text) {
    std::string slug;
    bool after_separator = true;
    for (char32_t c : utf8_to_u32(to_lower_full(text))) {
        if (const char folded = fold_latin(c)) c = static_cast<unsigned char>(folded);
        if (is_ascii_alphanumeric(c)) {
            slug.push_back(static_cast<char>(c));
            after_separator = false;
        } else if (!after_separator) {
            slug.push_back('-');
            after_separator = true;
        }
    }
    const std::size_t first = slug.find_first_not_of('-');
    if (first == std::string::npos) return "sin-nombre";
    slug = slug.substr(first, slug.find_last_not_of('-') - first + 1);
    // The cut is not trimmed again: a slug cut inside a run may end in "-".
    if (slug.size() > kSlugLimit) slug.resize(kSlugLimit);
    return slug;
}

std::vector<std::string> unique_file_stems(const std::vector<std::string>& names) {
    std::vector<std::string> stems;
    stems.reserve(names.size());
    std::unordered_set<std::string> taken;
    for (const std::string& name : names) {
        const std::string base = slugify(name);
        std::string candidate = base;
        for (int n = 2; taken.count(candidate) != 0; ++n)
            candidate = base + "-" + std::to_string(n);
        taken.insert(candidate);
        stems.push_back(std::move(candidate));
    }
    return stems;
}

}  // namespace vx
