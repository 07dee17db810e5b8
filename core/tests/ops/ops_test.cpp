// The op table: every op of the protocol answers, nothing else matches.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/ops/ops.h"
#include "domain/ops/request_scan.h"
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
    // dispatch_op reports a refusal by throwing a CoreError, so a normal return becomes "" and a
    // refusal becomes the text code of its kind. An exception of another type is not caught here
    // and fails the calling test.
    try {
        vx::dispatch_op(storage, op, Value::object());
        return "";
    } catch (const CoreError& error) {
        return vx::error_code(error.kind());
    }
}

// The names are compared as an ordered list, so a table row out of place fails just as a missing
// or extra one does. kProtocol stands in byte order, and a new op goes into its sorted place in
// both.
TEST(OpTable, HoldsExactlyTheProtocol) {
    std::vector<std::string> names;
    for (const vx::OpEntry& entry : vx::op_table())
        names.emplace_back(entry.name);
    // Pins the size apart from the list, so adding or removing an op needs this number changed
    // along with kProtocol.
    EXPECT_EQ(names.size(), 93u);
    EXPECT_EQ(names, kProtocol);
}

// Only the code unknown_op counts as a failure here: an op that refuses the empty payload, for
// instance over a missing field, has still been found in the table. The ops run in list order on
// one database, so what one writes is there for the next.
TEST(OpTable, EveryOpAnswers) {
    vx::test::TempDir dir;
    vx::Storage storage = vx::open_storage(dir.file("vermilux.db"));
    for (const std::string& op : kProtocol)
        EXPECT_NE(code_of(storage, op), "unknown_op") << op;
}

// Only ops whose handler reads the document before any member that could
// fail are looked over for a long list before the request is read: a wrong
// row would refuse a request its handler answers otherwise.
TEST(OpTable, DocumentScanRowsAreTheDocumentFirstOps) {
    const std::set<std::string> document_first = {
        "promptproject.apply_proposal", "promptproject.context",
        "promptproject.create",         "promptproject.derive_components",
        "promptproject.evaluate",       "promptproject.graph",
        "promptproject.impact",         "promptproject.import_document",
        "promptproject.layout_diagram", "promptproject.master_prompt",
        "promptproject.propose",        "promptproject.seed_tasks",
    };
    for (const std::string& op : kProtocol) {
        const bool first = document_first.contains(op);
        EXPECT_EQ(vx::reads_document_first(op, false), first) << op;
        // The flag widens the set by a single op: promptproject.save gives false with it off and
        // true with it on, while promptproject.get gives false both ways and promptproject.graph
        // true both ways.
        EXPECT_EQ(vx::reads_document_first(op, true), first || op == "promptproject.save") << op;
    }
    // Near misses are tried with the flag on, the wider setting: the empty name, a bare prefix, a
    // trailing letter and a changed capital must not match.
    for (const char* name : {"", "promptproject", "promptproject.evaluatex", "Promptproject.evaluate"})
        EXPECT_FALSE(vx::reads_document_first(name, true)) << name;
}

TEST(OpTable, OtherNamesAreUnknown) {
    vx::test::TempDir dir;
    vx::Storage storage = vx::open_storage(dir.file("vermilux.db"));
    // Near misses by case, blank, separator, and a letter too few or too many. The longest op
    // name, promptproject.derive_components, has 31 characters, so the two runs of 'a' and the
    // variant with a second s try a name of just that length and names one longer.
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
            // Reached only when the call returned; without it an answered name would pass
            // unnoticed, as the checks sit in the catch block.
            ADD_FAILURE() << "answered: " << name;
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), vx::ErrorKind::NoSuchOp) << name;
            // The message carries the name exactly as sent, trailing newline or blank included.
            EXPECT_EQ(vx::core_error_display(error), "Unknown operation: " + name);
        }
    }
}

}  // namespace
