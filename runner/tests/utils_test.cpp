/*
 * Checks the UTF-16 conversion and the argument list on fixed inputs, including text at the length
 * limit and malformed surrogates. The last test starts from raw argv bytes and goes through
 * platform::process_command_line as well, so it covers both steps an argument takes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "utils.h"

namespace vx::runner {
namespace {

struct Utf16Case {
    const char* name;
    std::u16string input;
    std::string expected;
};

TEST(Utf16ToUtf8, ConvertsOrGivesEmpty) {
    const std::u16string at_limit(kMaxUtf16Units, u'a');
    // 32766 letters plus a pair make 32768 units, so the cut falls between the halves and the
    // whole result is empty. The text below has one letter less and its pair ends exactly at unit
    // 32767.
    std::u16string pair_cut(kMaxUtf16Units - 1, u'a');
    pair_cut += u"\U0001F600";  // the pair's low half is unit 32768
    std::u16string pair_inside(kMaxUtf16Units - 2, u'a');
    pair_inside += u"\U0001F600";

    const std::vector<Utf16Case> cases = {
        {"empty", u"", ""},
        {"ascii", u"vermilux --open x", "vermilux --open x"},
        {"two and three byte forms", u"añ€", "a\xC3\xB1\xE2\x82\xAC"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"unpaired high surrogate", std::u16string{u'a', char16_t(0xD83D), u'b'}, ""},
        {"unpaired high surrogate at the end", std::u16string{u'a', char16_t(0xD83D)}, ""},
        {"unpaired low surrogate", std::u16string{u'a', char16_t(0xDE00)}, ""},
        {"exactly the limit", at_limit, std::string(kMaxUtf16Units, 'a')},
        {"cut after the limit", at_limit + u"bcd", std::string(kMaxUtf16Units, 'a')},
        {"cut between the halves of a pair", pair_cut, ""},
        {"pair ending at the limit", pair_inside, std::string(kMaxUtf16Units - 2, 'a') + "\xF0\x9F\x98\x80"},
    };
    for (const Utf16Case& c : cases)
        EXPECT_EQ(utf16_to_utf8(c.input.c_str()), c.expected) << c.name;
    EXPECT_EQ(utf16_to_utf8(nullptr), "");
}

TEST(CommandLineArguments, DropsTheProgramNameAndKeepsPositions) {
    EXPECT_TRUE(command_line_arguments({}).empty());
    EXPECT_TRUE(command_line_arguments({u"vermilux"}).empty());
    EXPECT_EQ(command_line_arguments({u"vermilux", u"--project", u"my design"}),
              (std::vector<std::string>{"--project", "my design"}));
    const std::u16string unpaired{u'x', char16_t(0xD800)};
    // The unpaired text leaves "" at index 1, so the argument after it keeps index 2.
    EXPECT_EQ(command_line_arguments({u"vermilux", u"a", unpaired, u"ñ"}),
              (std::vector<std::string>{"a", "", "\xC3\xB1"}));
}

TEST(ProcessCommandLine, ArgumentsThatAreNotUtf8ReachTheAppEmpty) {
    char program[] = "vermilux";
    char plain[] = "my design";
    char accented[] = "dise\xC3\xB1o";
    // F1 opens a four-byte form, but "o" cannot continue it. Below, C0 AF is an overlong "/" and
    // ED A0 80 encodes the surrogate D800, both invalid in UTF-8.
    char latin1[] = "dise\xF1o";
    char overlong[] = "\xC0\xAF";
    char encoded_surrogate[] = "\xED\xA0\x80";
    char* argv[] = {program, plain, latin1, accented, overlong, encoded_surrogate, nullptr};
    // The count of 6 leaves out the closing null pointer.
    EXPECT_EQ(command_line_arguments(platform::process_command_line(6, argv)),
              (std::vector<std::string>{"my design", "", "dise\xC3\xB1o", "", ""}));
}

}  // namespace
}  // namespace vx::runner
