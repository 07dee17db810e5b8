// skill.discover and skill.upsert: payload reading, counts, versions,
// retirement, and the one transaction around each op.
#include <gtest/gtest.h>

#include <string>

#include "skill/skill_fixture.h"

namespace vx {
namespace {

// The braces build a JSON object from name/value pairs. The defaults give an item that has a
// document and an MIT licence, so a test spells out content or licence where the result depends on
// them.
Value item(const std::string& external_id, const std::string& name, const std::string& content = "text",
           const std::string& license = "MIT") {
    return {{"external_id", external_id}, {"name", name}, {"license", license}, {"content", content}};
}

// Each test drives the ops by name and checks both the reply and what a later read returns,
// because a reply's counts alone don't show what was stored.
class Discovery : public test::SkillTest {
protected:
    // The complete key is added only when true, so the default call also covers a payload without
    // it. Tests that need an odd value for it, such as the string "true", build the payload by
    // hand.
    Value discover(const std::string& source, Value items, bool complete = false) {
        Value payload = {{"source_id", source}, {"items", std::move(items)}};
        if (complete) payload["complete"] = true;
        return data("skill.discover", payload);
    }
    std::string status_of(const std::string& id) { return data("skill.get", {{"skill_id", id}})["status"]; }
    // Counts over the whole table, not per source or skill, so an expected number is the running
    // total of everything the test has done so far.
    std::int64_t activity(const std::string& kind) {
        return count("SELECT COUNT(*) FROM skill_activity WHERE kind='" + kind + "'");
    }
};

TEST_F(Discovery, ItemReaderMessages) {
    const std::string source = add_source();
    const struct {
        // Each row pairs a malformed items value with the exact reader message. In array form an
        // item has nine positions: one string is too few, ten are one too many, and two are
        // enough, as the accepted batch further down shows.
        Value items;
        std::string message;
    } cases[] = {
        {Value::array({{{"external_id", "x"}}}), "invalid items: missing field `name`"},
        {Value::array({{{"external_id", "x"}, {"name", "n"}, {"version", 1}}}),
         "invalid items: invalid type: integer `1`, expected a string"},
        {Value::array({{{"external_id", "x"}, {"name", nullptr}}}),
         "invalid items: invalid type: null, expected a string"},
        {Value::array({Value::array({"x"})}),
         "invalid items: invalid length 1, expected struct DiscoveryItem with 9 elements"},
        {Value::array({Value::array({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})}),
         "invalid items: invalid length 10, expected fewer elements in array"},
        {Value::array({"x"}), "invalid items: invalid type: string \"x\", expected struct DiscoveryItem"},
        {Value::object(), "invalid items: invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure("skill.discover", {{"source_id", source}, {"items", c.items}}),
                  "invalid_argument: " + c.message)
            << c.items.dump();
    }
    // A missing items list and a missing source_id are worded differently, so callers matching on
    // the text must handle both forms.
    EXPECT_EQ(failure("skill.discover", {{"source_id", source}}), "invalid_argument: Missing 'items'");
    EXPECT_EQ(failure("skill.discover", {{"items", Value::array()}}),
              "invalid_argument: Missing required field 'source_id'");

    // Array form of two strings, unknown keys ignored, null content absent.
    const Value reply = discover(source, Value::array({Value::array({"a::1", "Short"}),
                                                       {{"external_id", "a::2"},
                                                        {"name", "Obj"},
                                                        {"extra", {1, 2}},
                                                        {"content", nullptr},
                                                        {"license", "MIT"}}}));
    EXPECT_EQ(reply["added"], 2);
    // Results follow the order of the batch, so index 1 is the object-form item.
    const Value skill = data("skill.get", {{"skill_id", reply["results"][1]["id"]}});
    // The licence here is MIT, so the document is absent because the item sent null. A skill
    // without content gets an empty hash rather than a null one, and a missing description reads
    // back as an empty string.
    EXPECT_EQ(skill["content"], nullptr);
    EXPECT_EQ(skill["content_hash"], "");
    EXPECT_EQ(skill["description"], "");
    EXPECT_EQ(skill["version"], "1.0.0");
}

TEST_F(Discovery, CountsVersionsAndLicences) {
    const std::string source = add_source();
    // A failed check is recorded first, so that the later status assertion shows a discovery
    // leaving the source active in spite of it.
    data("source.check", {{"source_id", source}, {"ok", false}});
    const Value first =
        discover(source, {item("r::a", "Alpha testing"), item("r::b", "Beta", "kept", "Proprietary"),
                          item("r::a", "Alpha testing again")});
    // r::a appears twice in the batch. The first entry inserts it and the third finds it again, so
    // three entries are checked but two skills are added.
    EXPECT_EQ(first["added"], 2);
    EXPECT_EQ(first["updated"], 0);
    EXPECT_EQ(first["checked"], 3);
    EXPECT_EQ(first["retired"], 0);
    // The repeated entry returns the id of the first one. Its new name is stored, as the alpha
    // read below shows, yet updated stays false: the flag follows content, not the name.
    EXPECT_EQ(first["results"][2],
              (Value{{"id", first["results"][0]["id"]}, {"inserted", false}, {"updated", false}}));
    EXPECT_EQ(data("source.list")[0]["status"], "active");
    EXPECT_EQ(activity("source_checked"), 3);
    EXPECT_EQ(activity("discovered"), 2);

    // No redistribution: the document is not kept.
    const Value beta = data("skill.get", {{"skill_id", first["results"][1]["id"]}});
    EXPECT_EQ(beta["content"], nullptr);
    EXPECT_EQ(beta["license_code"], "no_redistribution");
    const Value alpha = data("skill.get", {{"skill_id", first["results"][0]["id"]}});
    // The item sends no specialty, so this value is derived from what it does send.
    EXPECT_EQ(alpha["specialty"], "Pruebas y calidad");
    EXPECT_EQ(alpha["name"], "Alpha testing again");

    // The same batch again writes no new skill activity; new content raises the version.
    const Value same =
        discover(source, {item("r::a", "Alpha testing again"), item("r::b", "Beta", "other", "Proprietary")});
    EXPECT_EQ(same["added"], 0);
    // The text for r::b went from "kept" to "other", but its licence keeps the document out of the
    // store, so the change doesn't count as an update.
    EXPECT_EQ(same["updated"], 0);
    // A lone item is wrapped with Value::array to make it plainly a list of one. The name is the
    // same as before, so the content alone moves the version from 1.0.0 to 1.0.1.
    const Value changed = discover(source, Value::array({item("r::a", "Alpha testing again", "new text")}));
    EXPECT_EQ(changed["updated"], 1);
    EXPECT_EQ(changed["results"][0]["updated"], true);
    const Value after = data("skill.get", {{"skill_id", first["results"][0]["id"]}});
    EXPECT_EQ(after["version"], "1.0.1");
    // Index 0 of versions is the entry for the latest change.
    EXPECT_EQ(after["versions"][0]["changelog"], "Updated from source");
    EXPECT_EQ(activity("updated"), 1);
    EXPECT_EQ(activity("discovered"), 2);
}

TEST_F(Discovery, RetirementAndReturn) {
    const std::string source = add_source();
    const Value first = discover(source, {item("r::a", "A"), item("r::b", "B"), item("r::c", "C")});
    const std::string a = first["results"][0]["id"];
    const std::string b = first["results"][1]["id"];
    const std::string c = first["results"][2]["id"];
    // Gives one skill a status other than available, to show that retirement takes installed
    // skills too.
    data("skill.set_status", {{"skill_id", c}, {"status", "installed"}});

    // "true" as a string retires nothing; an empty batch that is not complete retires nothing.
    EXPECT_EQ(data("skill.discover",
                   {{"source_id", source}, {"items", {item("r::a", "A")}}, {"complete", "true"}})["retired"],
              0);
    // The snapshot is taken after the discovery above, which may write rows of its own, so the
    // comparison covers just the empty calls that follow.
    const std::string before = table_counts();
    EXPECT_EQ(discover(source, Value::array())["retired"], 0);
    EXPECT_EQ(table_counts(), before);
    // With no items, an unknown source gives a reply of zeros and not an error, even when complete
    // is set. The same kind of call with an item fails with not_found, as
    // FailureLeavesNothingWritten checks.
    EXPECT_EQ(
        discover("no-such-source", Value::array(), true),
        (Value{{"added", 0}, {"checked", 0}, {"results", Value::array()}, {"retired", 0}, {"updated", 0}}));
    EXPECT_EQ(table_counts(), before);

    const Value partial = discover(source, Value::array({item("r::a", "A")}), true);
    // Only r::a is listed, so r::b and r::c are both retired.
    EXPECT_EQ(partial["retired"], 2);
    EXPECT_EQ(status_of(b), "removed");
    EXPECT_EQ(status_of(c), "removed");
    EXPECT_EQ(text("SELECT detail FROM skill_activity WHERE kind='removed' ORDER BY id LIMIT 1"),
              "Skill \"B\" no longer present in the source");
    // Already removed: neither retired again nor counted.
    EXPECT_EQ(discover(source, Value::array({item("r::a", "A")}), true)["retired"], 0);

    // Retired by discovery comes back when listed; removed by the user stays removed.
    data("skill.set_status", {{"skill_id", c}, {"status", "removed"}});
    const Value back = discover(source, {item("r::a", "A"), item("r::b", "B"), item("r::c", "C")}, true);
    // A returning skill keeps its row and its content, so it counts neither as added nor as
    // updated.
    EXPECT_EQ(back["added"], 0);
    EXPECT_EQ(back["updated"], 0);
    EXPECT_EQ(back["retired"], 0);
    EXPECT_EQ(status_of(b), "available");
    EXPECT_EQ(status_of(c), "removed");
    EXPECT_EQ(status_of(a), "available");
}

// A source emptied of its skills: a complete empty list retires every live one,
// selected and installed included, and they come back when listed again.
TEST_F(Discovery, CompleteEmptyListRetiresTheWholeSource) {
    const std::string source = add_source();
    // Both sources use the fixture's default name and URL, yet they stay separate: emptying one
    // must not touch the skills of the other.
    const std::string other = add_source();
    const Value first = discover(source, {item("r::a", "A"), item("r::b", "B"), item("r::c", "C")});
    const std::string a = first["results"][0]["id"];
    const std::string b = first["results"][1]["id"];
    const std::string c = first["results"][2]["id"];
    const std::string elsewhere = discover(other, Value::array({item("o::a", "A")}))["results"][0]["id"];
    data("skill.set_status", {{"skill_id", a}, {"status", "selected"}});
    data("skill.set_status", {{"skill_id", b}, {"status", "installed"}});
    data("skill.set_status", {{"skill_id", c}, {"status", "removed"}});

    const Value emptied = discover(source, Value::array(), true);
    // Of the three skills, c was already removed by the user, so a and b make up the count.
    EXPECT_EQ(emptied["retired"], 2);
    EXPECT_EQ(emptied["checked"], 0);
    EXPECT_EQ(status_of(a), "removed");
    EXPECT_EQ(status_of(b), "removed");
    EXPECT_EQ(status_of(c), "removed");
    EXPECT_EQ(status_of(elsewhere), "available");
    // The user's removal of c doesn't write this text, so it adds nothing to the count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM skill_activity WHERE detail LIKE '%no longer present%'"), 2);
    EXPECT_EQ(discover(source, Value::array(), true)["retired"], 0);

    // Listed again: the retired ones return, the one the user removed does not.
    EXPECT_EQ(discover(source, {item("r::a", "A"), item("r::b", "B"), item("r::c", "C")}, true)["retired"],
              0);
    // The status held before retirement is not restored: a was selected and b installed, and both
    // come back as available.
    EXPECT_EQ(status_of(a), "available");
    EXPECT_EQ(status_of(b), "available");
    EXPECT_EQ(status_of(c), "removed");
}

TEST_F(Discovery, FailureLeavesNothingWritten) {
    const std::string source = add_source();
    const std::string before = table_counts();
    // The first item is valid and the second has a blank name. The failure must also undo the
    // first, so an item can't be committed on its own before the batch ends.
    EXPECT_EQ(failure("skill.discover",
                      {{"source_id", source}, {"items", {item("r::a", "A"), item("r::b", "  ")}}}),
              "invalid_argument: The skill needs a name");
    EXPECT_EQ(table_counts(), before);
    // Row counts can't reveal a changed column, so the source's check time is read separately.
    EXPECT_EQ(data("source.list")[0]["last_checked_at"], nullptr);
    EXPECT_EQ(failure("skill.discover", {{"source_id", "missing"}, {"items", {item("r::a", "A")}}}),
              "not_found: Source not found: missing");
    EXPECT_EQ(table_counts(), before);
}

TEST_F(Discovery, ThousandItemsInOneOp) {
    const std::string source = add_source();
    Value items = Value::array();
    for (int i = 0; i < 1000; ++i)
        items.push_back(item("r::" + std::to_string(i), "Skill " + std::to_string(i)));
    EXPECT_EQ(discover(source, items)["added"], 1000);
    // Counts stored rows as well as trusting the reply; the external ids are all distinct, so none
    // merge.
    EXPECT_EQ(count("SELECT COUNT(*) FROM skills"), 1000);
}

TEST_F(Discovery, UpsertOp) {
    // Just a name and a description are sent, so the fields checked below are derived or
    // defaulted. The capability, for instance, is the description without its final full stop.
    const Value first =
        data("skill.upsert", {{"name", "Playwright tests"}, {"description", "Use when testing UI."}});
    EXPECT_EQ(first["inserted"], true);
    const Value skill = data("skill.get", {{"skill_id", first["skill_id"]}});
    EXPECT_EQ(skill["specialty"], "Pruebas y calidad");
    EXPECT_EQ(skill["sub_specialty"], "Pruebas y calidad");
    EXPECT_EQ(skill["categories"], Value::array({"Pruebas y calidad"}));
    EXPECT_EQ(skill["technologies"], Value::array({"Playwright"}));
    EXPECT_EQ(skill["capabilities"], Value::array({"Use when testing UI"}));
    EXPECT_EQ(skill["license_code"], "unknown");
    EXPECT_EQ(skill["content"], nullptr);

    // Explicit empty or mistyped values. An empty category list and empty content are kept as
    // given, while an empty specialty falls back to the default.
    const Value payload = {{"name", "Exact"},
                           {"external_id", "ext"},
                           {"categories", Value::array()},
                           {"specialty", ""},
                           {"content", ""},
                           {"license_code", "incompatible"},
                           {"tags", {"t", 1}},
                           {"dependencies", {{{"requirement", "git"}, {"kind", 3}}, "x"}}};
    const Value made = data("skill.upsert", payload);
    EXPECT_EQ(made["inserted"], true);
    // The same external_id finds the existing skill, so a second identical upsert returns its id
    // and inserts nothing.
    EXPECT_EQ(data("skill.upsert", payload), (Value{{"inserted", false}, {"skill_id", made["skill_id"]}}));
    const Value exact = data("skill.get", {{"skill_id", made["skill_id"]}});
    EXPECT_EQ(exact["categories"], Value::array());
    EXPECT_EQ(exact["specialty"], "Desarrollo de software");
    EXPECT_EQ(exact["content"], "");
    // Bad list entries are dropped without failing the op: the number 1 goes from tags and the
    // bare "x" from dependencies. A dependency whose kind is not a string stays, with kind set to
    // empty.
    EXPECT_EQ(exact["tags"], Value::array({"t"}));
    EXPECT_EQ(exact["dependencies"], Value::array({{{"kind", ""}, {"requirement", "git"}}}));
    EXPECT_EQ(exact["license_code"], "incompatible");

    // The license_code field takes exact codes, unlike the free licence text of a discovered item.
    EXPECT_EQ(failure("skill.upsert", {{"name", "x"}, {"license_code", "mit"}}),
              "invalid_argument: Unknown license code: mit");
    EXPECT_EQ(failure("skill.upsert", {{"description", "x"}}),
              "invalid_argument: Missing required field 'name'");
    // Finding the prefix at position 0 is a starts-with test, which leaves the rest of the storage
    // message unpinned.
    EXPECT_EQ(failure("skill.upsert", {{"name", "x"}, {"source_id", "nowhere"}}).rfind("storage_error: ", 0),
              0u);
    // Two manual skills: both stored, neither overwritten.
    const std::string one = add_skill({{"name", "Manual one"}, {"content", "1"}});
    // Neither payload has an external_id, so nothing ties the second skill to the first. Reading
    // the first one's content afterwards shows it was left alone.
    const std::string two = add_skill({{"name", "Manual two"}, {"content", "2"}});
    EXPECT_NE(one, two);
    EXPECT_EQ(data("skill.get", {{"skill_id", one}})["content"], "1");
}

}  // namespace
}  // namespace vx
