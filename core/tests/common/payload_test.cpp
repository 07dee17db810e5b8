// The payload readers every op reads its members with, and the messages of the
// shared error makers.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/common/error.h"
#include "domain/common/payload.h"

namespace {

using vx::CoreError;
using vx::Value;

// Folds both outcomes into one string, so a table row can expect either a number or an error
// message. An exception of another type is not caught here and fails the calling test.
std::string message_of_revision(const char* payload) {
    try {
        return std::to_string(vx::read_revision_param(Value::parse(payload)));
    } catch (const CoreError& error) {
        return vx::core_error_display(error);
    }
}

// Both readers accept JSON integers that fit a signed 64-bit value. 9223372036854775808 is one
// above that maximum and is refused instead of wrapping to a negative number; 2.0 and 1e2 are
// refused although their values are whole.
TEST(PayloadReaders, Integers) {
    struct Case {
        const char* payload;
        const char* revision;  // read_revision_param, or its message
        std::int64_t limit;    // read_integer_param with fallback 50
    };
    // A wrong type, a value out of range and an absent member share this message, so a caller
    // cannot tell them apart.
    const char* missing = "Missing integer field 'revision'";
    const Case cases[] = {
        {R"({"revision":3,"limit":3})", "3", 3},
        {R"({"revision":-1,"limit":-1})", "-1", -1},
        {R"({"revision":0,"limit":0})", "0", 0},
        {R"({"revision":9223372036854775807,"limit":9223372036854775807})", "9223372036854775807",
         9223372036854775807},
        {R"({"revision":-9223372036854775808,"limit":-9223372036854775808})", "-9223372036854775808",
         INT64_MIN},
        {R"({"revision":9223372036854775808,"limit":9223372036854775808})", missing, 50},
        {R"({"revision":2.0,"limit":2.0})", missing, 50},
        {R"({"revision":1e2,"limit":1e2})", missing, 50},
        {R"({"revision":"2","limit":"2"})", missing, 50},
        {R"({"revision":true,"limit":true})", missing, 50},
        {R"({"revision":null,"limit":null})", missing, 50},
        {R"({})", missing, 50},
        {R"([3])", missing, 50},
        {R"(null)", missing, 50},
    };
    // The rows [3] and null are payloads that are not objects. They must behave like an object
    // without the member: the required reader reports it missing and the other returns its
    // fallback of 50.
    for (const Case& c : cases) {
        EXPECT_EQ(message_of_revision(c.payload), c.revision) << c.payload;
        EXPECT_EQ(vx::read_integer_param(Value::parse(c.payload), "limit", 50), c.limit) << c.payload;
    }
}

// Presence is what counts for a required string: the empty string is accepted, and " a " comes
// back with its spaces.
TEST(PayloadReaders, Strings) {
    const Value payload = Value::parse(R"({"id":" a ","empty":"","n":5,"z":null})");
    EXPECT_EQ(vx::read_required_string(payload, "id"), " a ");
    EXPECT_EQ(vx::read_required_string(payload, "empty"), "");
    // One key of the wrong type, one null and one absent: the three readers treat them alike.
    for (const char* key : {"n", "z", "gone"}) {
        try {
            vx::read_required_string(payload, key);
            // Without this line a reader that returned normally would let the loop pass unnoticed.
            ADD_FAILURE() << key;
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), vx::ErrorKind::InvalidArgument);
            EXPECT_EQ(vx::core_error_display(error), std::string("Missing required field '") + key + "'");
        }
        EXPECT_EQ(vx::read_optional_string(payload, key), "");
        EXPECT_FALSE(vx::read_string_or_absent(payload, key).has_value());
    }
    // Here the two lenient readers differ: a present empty string is a value, whereas
    // read_optional_string gives "" for both empty and absent.
    EXPECT_EQ(vx::read_string_or_absent(payload, "empty"), "");
    // In an array "id" is an element and not a key, so nothing is found.
    EXPECT_EQ(vx::read_optional_string(Value::parse(R"(["id"])"), "id"), "");
}

TEST(PayloadReaders, Lists) {
    // I with dot lower-cases to i + U+0307; a final sigma takes its final form.
    const Value payload = Value::parse(
        "{\"tags\":[\"A\",3,\"b\",null,\"\xC3\x89T\xC3\x89\",\"\xC4\xB0\",\"\xCE\xA3\xCE\x91\xCE\xA3\"],"
        "\"one\":\"A\"}");
    // The number and the null are skipped, which leaves five of seven elements, with case and
    // order unchanged.
    EXPECT_EQ(
        vx::read_string_list(payload, "tags"),
        (std::vector<std::string>{"A", "b", "\xC3\x89T\xC3\x89", "\xC4\xB0", "\xCE\xA3\xCE\x91\xCE\xA3"}));
    EXPECT_EQ(
        vx::read_optional_string_list(payload, "tags"),
        (std::vector<std::string>{"a", "b", "\xC3\xA9t\xC3\xA9", "i\xCC\x87", "\xCF\x83\xCE\xB1\xCF\x82"}));
    // A lone string is not wrapped into a list of one; it reads as an empty list, just as an
    // absent member does.
    EXPECT_TRUE(vx::read_string_list(payload, "one").empty());
    EXPECT_TRUE(vx::read_optional_string_list(payload, "gone").empty());
    EXPECT_EQ(vx::read_string_list_object(payload.get_ref<const Value::object_t&>(), "tags").size(), 5u);

    const Value list = Value::parse(R"(["b","a",1,"b"])");
    const auto& items = list.get_ref<const Value::array_t&>();
    // read_id_list keeps order and the repeated b, while read_known_ids returns a set, where
    // duplicates collapse and order is lost. The number 1 is skipped by both.
    EXPECT_EQ(vx::read_id_list(items), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(vx::read_known_ids(items), (std::set<std::string>{"a", "b"}));
}

// Trimming works on code points at both ends and leaves inner spaces alone, as "x y" shows. A
// version that tested single bytes would miss the multi-byte spaces in this table.
TEST(PayloadReaders, ObjectMemberTrimsUnicodeWhiteSpace) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"  agent \t\n", "agent"},
        {"\xE3\x80\x80x y\xC2\xA0", "x y"},          // ideographic space, no-break space
        {"\xE2\x80\xA8\xC2\x85z\xE2\x80\x89", "z"},  // line separator, NEL, thin space
        {"\xE2\x80\x8Bz", "\xE2\x80\x8Bz"},          // zero width space is not white space
        {" \xE3\x80\x80 ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::find_object_member(Value{{"author", c.text}}, "author"), c.trimmed) << c.text;
    }
    // A member that is not a string gives the empty string and no error.
    EXPECT_EQ(vx::find_object_member(Value{{"author", 1}}, "author"), "");
}

// The message texts are compared in full, Spanish ones included, so rewording a maker means
// changing its row here. The last row is the one that maps to not_found; the others are
// invalid_argument.
TEST(ErrorMakers, Messages) {
    struct Case {
        CoreError error;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {vx::missing_proposal_error(), "invalid_argument", "Missing 'proposal'"},
        {vx::invalid_proposal_error("x"), "invalid_argument", "invalid proposal: x"},
        {vx::invalid_document_error("x"), "invalid_argument", "invalid document: x"},
        {vx::missing_changeset_error(), "invalid_argument", "Missing 'changeset'"},
        {vx::invalid_changeset_error("x"), "invalid_argument", "invalid changeset: x"},
        {vx::missing_file_error(), "invalid_argument", "Falta el campo 'file'"},
        {vx::missing_items_error(), "invalid_argument", "Missing 'items'"},
        {vx::invalid_items_error("x"), "invalid_argument", "invalid items: x"},
        {vx::missing_document_error(), "invalid_argument", "Missing 'document'"},
        {vx::invalid_mockup_document_error("x"), "invalid_argument", "invalid mockup document: x"},
        {vx::invalid_prompt_project_error("x"), "invalid_argument", "invalid promptproject document: x"},
        {vx::missing_program_error(), "invalid_argument", "Missing 'program'"},
        {vx::invalid_program_error("x"), "invalid_argument", "invalid program: x"},
        {vx::missing_spec_proposal_error(), "invalid_argument", "Falta 'proposal'"},
        {vx::invalid_content_error("x"), "invalid_argument", "invalid content: x"},
        {vx::no_diagrams_error(), "not_found", "No hay diagramas que reordenar"},
    };
    for (const Case& c : cases) {
        // Both sides are C strings, and EXPECT_STREQ compares their characters where EXPECT_EQ
        // would compare pointers.
        EXPECT_STREQ(vx::error_code(c.error.kind()), c.code) << c.message;
        EXPECT_EQ(vx::core_error_display(c.error), c.message);
    }
}

}  // namespace
