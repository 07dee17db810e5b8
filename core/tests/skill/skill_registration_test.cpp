// Registration, the skill rows and the unique external id, on the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/skill/skill_records.h"
#include "domain/skill/skillstore.h"
#include "skill/skill_fixture.h"

namespace vx {
namespace {

using Strings = std::vector<std::string>;

// Registers skills straight on the store with upsert_skill, without the ops, and reads the result
// back through load_skill, load_skill_facets, get_skill or plain SQL. The tests cover which stored
// skill a registration matches, what a match may change, how lists are cleaned, and how odd rows
// and an older index are handled. skill() gives each registration the same provenance URL, so
// without an id or external id the name alone decides a match. versions() counts the version rows
// of one skill and puts the id into the SQL text as it is, so the id must not contain a quote.
class Registration : public test::SkillTest {
protected:
    SkillRegistration skill(std::string name, std::string external_id = "") {
        SkillRegistration r;
        r.name = std::move(name);
        r.external_id = std::move(external_id);
        r.provenance_url = "https://example.test/skill";
        return r;
    }
    std::int64_t versions(const std::string& id) {
        return count("SELECT COUNT(*) FROM skill_versions WHERE skill_id='" + id + "'");
    }
};

TEST_F(Registration, InsertAndMatch) {
    // The blanks around the name are there to be trimmed; the external id is what later
    // registrations in this test are matched by.
    SkillRegistration first = skill("  Linter ", "repo::lint");
    first.content = "v1";
    first.version = "2.1.0";
    first.status = SkillStatus::Installed;
    const RegistrationResult inserted = upsert_skill(db(), first);
    EXPECT_TRUE(inserted.inserted);
    // "changed" speaks of an existing skill whose content was replaced, so a first insert reports
    // false.
    EXPECT_FALSE(inserted.changed);
    const Skill stored = load_skill(db(), inserted.skill_id);
    EXPECT_EQ(stored.name, "Linter");
    EXPECT_EQ(stored.version, "2.1.0");
    EXPECT_EQ(stored.content_hash, skill_content_hash("v1"));
    EXPECT_EQ(versions(inserted.skill_id), 1);

    // Same content: nothing changes, no version row.
    const RegistrationResult again = upsert_skill(db(), first);
    EXPECT_EQ(again.skill_id, inserted.skill_id);
    EXPECT_FALSE(again.inserted);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(versions(inserted.skill_id), 1);

    // New content under another name: one skill, raised version, kept status.
    SkillRegistration renamed = skill("Linter 2", "repo::lint");
    renamed.content = "v2";
    renamed.version = "9.9.9";
    renamed.status = SkillStatus::Available;
    const RegistrationResult changed = upsert_skill(db(), renamed);
    EXPECT_TRUE(changed.changed);
    const Skill after = load_skill(db(), inserted.skill_id);
    // The name follows the new registration, but the version does not: the stored 2.1.0 has its
    // last part raised to 2.1.1 and the sent 9.9.9 is ignored. The status of the stored skill is
    // kept as well.
    EXPECT_EQ(after.name, "Linter 2");
    EXPECT_EQ(after.version, "2.1.1");
    EXPECT_EQ(after.status, SkillStatus::Installed);
    // Two version rows may share the same created_at, so rowid breaks the tie and picks the later
    // insert.
    EXPECT_EQ(text("SELECT changelog FROM skill_versions ORDER BY created_at DESC, rowid DESC LIMIT 1"),
              "Updated from source");

    // No content: the stored content, hash and version stay.
    SkillRegistration bare = skill("Linter 3", "repo::lint");
    // Still a match by external id, so the new name is taken while the missing content is not read
    // as a wish to clear it.
    EXPECT_FALSE(upsert_skill(db(), bare).changed);
    const Skill kept = load_skill(db(), inserted.skill_id);
    EXPECT_EQ(kept.content, "v2");
    EXPECT_EQ(kept.version, "2.1.1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM skills"), 1);
}

TEST_F(Registration, MatchRules) {
    // Stored without an external id, so it can be found again by name and provenance alone.
    const std::string by_name = upsert_skill(db(), skill("Same")).skill_id;
    // An external id that matches nothing inserts, even beside a name match.
    const RegistrationResult other = upsert_skill(db(), skill("Same", "ext::1"));
    EXPECT_TRUE(other.inserted);
    EXPECT_NE(other.skill_id, by_name);
    // Without ids, name and provenance find the skill.
    EXPECT_EQ(upsert_skill(db(), skill("Same")).skill_id, by_name);
    // A given id is the match key and the id of a new skill.
    SkillRegistration with_id = skill("Chosen");
    // The second call below changes the name, which rules out a match by name and leaves the id as
    // the key.
    with_id.id = "fixed-id";
    EXPECT_TRUE(upsert_skill(db(), with_id).inserted);
    with_id.name = "Chosen again";
    const RegistrationResult matched = upsert_skill(db(), with_id);
    EXPECT_EQ(matched.skill_id, "fixed-id");
    EXPECT_FALSE(matched.inserted);
    EXPECT_EQ(load_skill(db(), "fixed-id").name, "Chosen again");

    // Blanks and a tab trim to nothing, which counts as no name.
    SkillRegistration blank = skill(" \t ");
    const std::string before = table_counts();
    try {
        upsert_skill(db(), blank);
        // Reached only when no error was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_STREQ(error.what(), "The skill needs a name");
    }
    // The refused registration left no rows in the counted tables.
    EXPECT_EQ(table_counts(), before);
}

TEST_F(Registration, SkillsWithoutExternalIdAreStoredApart) {
    const std::string first = upsert_skill(db(), skill("First manual")).skill_id;
    // The name differs from the first, so nothing matches and a second row with an empty external
    // id must be inserted.
    SkillRegistration second = skill("Second manual");
    second.content = "text";
    const RegistrationResult stored = upsert_skill(db(), second);
    EXPECT_TRUE(stored.inserted);
    EXPECT_NE(stored.skill_id, first);
    EXPECT_EQ(load_skill(db(), first).name, "First manual");
    // Two rows share the empty id, which a unique index over every value would refuse.
    EXPECT_EQ(count("SELECT COUNT(*) FROM skills WHERE external_id=''"), 2);
    // Non-empty external ids stay unique.
    upsert_skill(db(), skill("A", "dup"));
    // Writes past upsert_skill, so the refusal comes from the database itself and reaches the
    // caller as a CoreError.
    EXPECT_THROW(db().execute("UPDATE skills SET external_id='dup' WHERE id=?1", first), CoreError);
}

TEST_F(Registration, FacetListsAreCleaned) {
    SkillRegistration r = skill("Faceted");
    // Entries are trimmed, blank ones dropped, and repeats that differ only in case removed in
    // favour of the first spelling: the five tags become "A" and "B". The categories show that
    // this folding goes beyond ASCII.
    r.tags = {" A ", "a", "B", "  ", "b"};
    r.technologies = {" React ", "react", "", "Vue"};
    r.categories = {"Ñandú", "ñandú"};
    // "git" comes twice with different kinds, and the last requirement has outer blanks and an
    // empty kind.
    r.dependencies = {{"git", "tool"}, {"git", "other"}, {" spaced ", ""}};
    const std::string id = upsert_skill(db(), r).skill_id;
    const SkillFacetLists facets = load_skill_facets(db(), id);
    EXPECT_EQ(facets.tags, (Strings{"A", "B"}));
    EXPECT_EQ(facets.technologies, (Strings{"React", "Vue"}));
    EXPECT_EQ(facets.categories, Strings{"Ñandú"});
    const SkillDetail detail = get_skill(db(), id);
    // Keyed by requirement: the first kind stays; requirements are not cleaned.
    ASSERT_EQ(detail.dependencies.size(), 2u);
    // Looks for the entry by its requirement, so the test does not depend on the order of the
    // list.
    for (const SkillDependency& dependency : detail.dependencies) {
        if (dependency.requirement == "git") {
            EXPECT_EQ(dependency.kind, "tool");
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM skill_dependencies WHERE requirement=' spaced '"), 1);
    // A later registration replaces every list.
    r.tags = {"C"};
    // The emptied list must delete the stored dependencies, not leave them alone. This differs
    // from missing content, which keeps what is stored. The second call finds the skill by its
    // name.
    r.dependencies.clear();
    upsert_skill(db(), r);
    EXPECT_EQ(load_skill_facets(db(), id).tags, Strings{"C"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM skill_dependencies"), 0);
}

TEST_F(Registration, RowsAreReadLeniently) {
    const std::string id = upsert_skill(db(), skill("Row")).skill_id;
    // Written directly, since these spellings are not the words the store knows: two have the
    // wrong case and "MIT" is not a licence class.
    db().execute(
        "UPDATE skills SET status='Selected', validation='VALIDATED', license_code='MIT' WHERE id=?1", id);
    const Skill read = load_skill(db(), id);
    // Each unknown word falls back to a default instead of failing the load, so one odd row does
    // not make the skill unreadable.
    EXPECT_EQ(read.status, SkillStatus::Available);
    EXPECT_EQ(read.validation, SkillValidation::Unvalidated);
    EXPECT_EQ(read.license_code, LicenseClass::Unknown);
    EXPECT_EQ(read.source_id, std::nullopt);
    EXPECT_EQ(read.content, std::nullopt);
    // A value of another storage class is not converted.
    db().execute("UPDATE skills SET version=X'33' WHERE id=?1", id);
    // The leniency ends at the type: a blob in a text column raises an error, even though its byte
    // could be read as a character.
    EXPECT_THROW(load_skill(db(), id), CoreError);
}

TEST_F(Registration, FullExternalIndexIsReplacedAtOpen) {
    // A database made with the index over every value, empty ids included.
    test::TempDir folder;
    // A file of its own, because the test has to close and open the same database again, apart
    // from the fixture's store.
    const std::string path = folder.file("old.db");
    {
        // The inner block closes this connection before the file is opened again. Opening has
        // already made the index, which is why the batch can drop it without a condition.
        Storage old = open_storage(path);
        old.exec_batch(
            "DROP INDEX idx_skills_external; CREATE UNIQUE INDEX idx_skills_external ON "
            "skills(external_id);");
    }
    Storage reopened = open_storage(path);
    // Reads the definition of the index, since its name is the same in both forms and would prove
    // nothing.
    const std::string sql =
        reopened.query_row("SELECT sql FROM sqlite_master WHERE name='idx_skills_external'",
                           [](const Row& row) { return row.text(0); });
    EXPECT_NE(sql.find("WHERE external_id <> ''"), std::string::npos) << sql;
    EXPECT_EQ(reopened.query_row("PRAGMA user_version", [](const Row& row) { return row.int64(0); }), 6);
    // Both skills have an empty external id; under the index over every value the second insert
    // would break uniqueness.
    upsert_skill(reopened, skill("One"));
    EXPECT_TRUE(upsert_skill(reopened, skill("Two")).inserted);
}

}  // namespace
}  // namespace vx
