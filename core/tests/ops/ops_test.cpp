// The op table and the payload readers every op reads its members with.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/common/payload.h"
#include "domain/common/reply.h"
#include "domain/ops/ops.h"
#include "domain/store/storage.h"
#include "support/core_client.h"

namespace {

using vx::CoreError;
using vx::Value;

// The protocol: every op the app may send.
const std::vector<std::string> kProtocol = {
    "agent.roles",
    "blueprint.apply_changeset",
    "blueprint.autofix_plan",
    "blueprint.create",
    "blueprint.delete",
    "blueprint.export",
    "blueprint.get",
    "blueprint.get_version",
    "blueprint.import",
    "blueprint.list_versions",
    "blueprint.save",
    "blueprint.validate",
    "changeset.preview",
    "collection.add_skill",
    "collection.create",
    "collection.delete",
    "collection.list",
    "collection.remove_skill",
    "collection.update",
    "component.approve_proposal",
    "component.context",
    "component.propose",
    "component.reject_proposal",
    "core.info",
    "core.inspect",
    "demo.seed",
    "functionset.approve_proposal",
    "functionset.context",
    "functionset.create",
    "functionset.delete",
    "functionset.get",
    "functionset.list",
    "functionset.list_proposals",
    "functionset.propose",
    "functionset.reject_proposal",
    "functionset.update",
    "history.list",
    "mockup.create",
    "mockup.delete",
    "mockup.get",
    "mockup.list",
    "mockup.resolve",
    "mockup.save",
    "mockup.seed_login",
    "mockup.validate",
    "mockup.versions",
    "project.create",
    "project.delete",
    "project.get",
    "project.list",
    "project.update",
    "promptproject.apply_proposal",
    "promptproject.context",
    "promptproject.create",
    "promptproject.delete",
    "promptproject.derive_components",
    "promptproject.evaluate",
    "promptproject.export",
    "promptproject.from_project",
    "promptproject.get",
    "promptproject.graph",
    "promptproject.impact",
    "promptproject.import_document",
    "promptproject.layout_diagram",
    "promptproject.list",
    "promptproject.master_prompt",
    "promptproject.propose",
    "promptproject.restore",
    "promptproject.save",
    "promptproject.seed_tasks",
    "promptproject.versions",
    "pseudocode.parse",
    "pseudocode.render",
    "pseudocode.simulate",
    "skill.activity",
    "skill.delete",
    "skill.discover",
    "skill.evaluate",
    "skill.facets",
    "skill.get",
    "skill.list",
    "skill.recommend",
    "skill.seed",
    "skill.set_status",
    "skill.upsert",
    "source.check",
    "source.create",
    "source.delete",
    "source.list",
    "usage.create",
    "usage.get",
    "usage.list",
    "usage.set_status",
};

// The reply code of one op on an empty payload; "" on success.
std::string code_of(vx::Storage& storage, const std::string& op) {
    try {
        vx::dispatch_op(storage, op, Value::object());
        return "";
    } catch (const CoreError& error) {
        return vx::error_code(error.kind());
    }
}

TEST(OpTable, HoldsExactlyTheProtocol) {
    std::vector<std::string> names;
    for (const vx::OpEntry& entry : vx::op_table())
        names.emplace_back(entry.name);
    EXPECT_EQ(names.size(), 93u);
    EXPECT_EQ(names, kProtocol);
}

TEST(OpTable, EveryOpAnswers) {
    vx::test::TempDir dir;
    vx::Storage storage = vx::open_storage(dir.file("vermilux.db"));
    for (const std::string& op : kProtocol)
        EXPECT_NE(code_of(storage, op), "unknown_op") << op;
}

TEST(OpTable, OtherNamesAreUnknown) {
    vx::test::TempDir dir;
    vx::Storage storage = vx::open_storage(dir.file("vermilux.db"));
    const std::string names[] = {
        "",
        "core.inf",
        "Core.info",
        "core.INFO",
        "core.info ",
        " core.info",
        "core.info\n",
        "core_info",
        "project.lis",
        "project.list2",
        "project.listx",
        "skill",
        "info",
        "promptproject.derive_componentss",
        std::string(31, 'a'),
        std::string(32, 'a'),
        "blueprint.versions",
        "history.list\t",
    };
    for (const std::string& name : names) {
        try {
            vx::dispatch_op(storage, name, Value::object());
            ADD_FAILURE() << "answered: " << name;
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), vx::ErrorKind::NoSuchOp) << name;
            EXPECT_EQ(vx::core_error_display(error), "Unknown operation: " + name);
        }
    }
}

// ---- payload readers ----

std::string message_of_revision(const char* payload) {
    try {
        return std::to_string(vx::read_revision_param(Value::parse(payload)));
    } catch (const CoreError& error) {
        return vx::core_error_display(error);
    }
}

TEST(PayloadReaders, Integers) {
    struct Case {
        const char* payload;
        const char* revision;  // read_revision_param, or its message
        std::int64_t limit;    // read_integer_param with fallback 50
    };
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
    for (const Case& c : cases) {
        EXPECT_EQ(message_of_revision(c.payload), c.revision) << c.payload;
        EXPECT_EQ(vx::read_integer_param(Value::parse(c.payload), "limit", 50), c.limit) << c.payload;
    }
}

TEST(PayloadReaders, Strings) {
    const Value payload = Value::parse(R"({"id":" a ","empty":"","n":5,"z":null})");
    EXPECT_EQ(vx::read_required_string(payload, "id"), " a ");
    EXPECT_EQ(vx::read_required_string(payload, "empty"), "");
    for (const char* key : {"n", "z", "gone"}) {
        try {
            vx::read_required_string(payload, key);
            ADD_FAILURE() << key;
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), vx::ErrorKind::InvalidArgument);
            EXPECT_EQ(vx::core_error_display(error), std::string("Missing required field '") + key + "'");
        }
        EXPECT_EQ(vx::read_optional_string(payload, key), "");
        EXPECT_FALSE(vx::read_string_or_absent(payload, key).has_value());
    }
    EXPECT_EQ(vx::read_string_or_absent(payload, "empty"), "");
    EXPECT_EQ(vx::read_optional_string(Value::parse(R"(["id"])"), "id"), "");
}

TEST(PayloadReaders, Lists) {
    // I with dot lower-cases to i + U+0307; a final sigma takes its final form.
    const Value payload = Value::parse(
        "{\"tags\":[\"A\",3,\"b\",null,\"\xC3\x89T\xC3\x89\",\"\xC4\xB0\",\"\xCE\xA3\xCE\x91\xCE\xA3\"],"
        "\"one\":\"A\"}");
    EXPECT_EQ(
        vx::read_string_list(payload, "tags"),
        (std::vector<std::string>{"A", "b", "\xC3\x89T\xC3\x89", "\xC4\xB0", "\xCE\xA3\xCE\x91\xCE\xA3"}));
    EXPECT_EQ(
        vx::read_optional_string_list(payload, "tags"),
        (std::vector<std::string>{"a", "b", "\xC3\xA9t\xC3\xA9", "i\xCC\x87", "\xCF\x83\xCE\xB1\xCF\x82"}));
    EXPECT_TRUE(vx::read_string_list(payload, "one").empty());
    EXPECT_TRUE(vx::read_optional_string_list(payload, "gone").empty());
    EXPECT_EQ(vx::read_string_list_object(payload.get_ref<const Value::object_t&>(), "tags").size(), 5u);

    const Value list = Value::parse(R"(["b","a",1,"b"])");
    const auto& items = list.get_ref<const Value::array_t&>();
    EXPECT_EQ(vx::read_id_list(items), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(vx::read_known_ids(items), (std::set<std::string>{"a", "b"}));
}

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
    EXPECT_EQ(vx::find_object_member(Value{{"author", 1}}, "author"), "");
}

TEST(ReplyWriters, StoredStringList) {
    EXPECT_EQ(vx::write_string_list_json({}), "[]");
    EXPECT_EQ(vx::write_string_list_json({"n1", "say \"hi\"", "\xC3\xB1\n"}),
              "[\"n1\",\"say \\\"hi\\\"\",\"\xC3\xB1\\n\"]");
}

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
        EXPECT_STREQ(vx::error_code(c.error.kind()), c.code) << c.message;
        EXPECT_EQ(vx::core_error_display(c.error), c.message);
    }
}

}  // namespace
