// The built-in catalogue: the loader's reading rules on small fixtures, the
// shapes of the data compiled in, and skill.seed through the C interface.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "domain/common/text.h"
#include "domain/skill/skill_catalogue.h"
#include "domain/skill/skill_seed.h"
#include "json/json.h"
#include "support/core_client.h"

namespace vx {
namespace {

using Strings = std::vector<std::string>;

// Follows the built-in skills from their texts to the database. First the loader gets small
// fixtures that show how it joins documents with manifest rows, fills gaps with defaults and adds
// the catalogue's own skills. Then the compiled-in texts are checked for the shapes they must
// keep, down to counts, lengths and headings. Last, skill.seed is called through the C interface
// while a second, raw connection to the same file counts what was written. The parts depend on
// each other: 26 documents and 60 own skills make the 86 that seeding reports, so a change in the
// data also changes the numbers further down.
TEST(SkillCatalogue, LoaderRules) {
    // "orphan" has no manifest row and yields no seed. "XLSX" differs from "xlsx" in case alone,
    // to test how folders are compared.
    const BuiltinSkillDocument documents[] = {
        {"xlsx", "doc x"}, {"orphan", "no row"}, {"XLSX", "upper"}, {"pdf", "doc p"}};
    // The second row for "xlsx" is ignored, as the first one wins, and "unused" has no document.
    // In the "pdf" row name and licence are numbers, which count as absent.
    const std::string manifest = R"([
      {"folder": "xlsx", "repo": "r", "name": "Sheets", "license": ""},
      {"folder": "xlsx", "repo": "second", "name": "ignored"},
      {"folder": "XLSX"},
      {"folder": "pdf", "name": 5, "license": 7, "description": "d"},
      {"folder": "unused"}
    ] )";
    // Entries without a usable string id are skipped, as is the bare string. That leaves "own" and
    // "plain".
    const std::string catalogue = R"([
      {"id": "own", "name": "other", "specialty": "", "collections": ["Vermilux Dev", 3]},
      {"id": ""}, {"id": 4}, {"name": "no id"}, "text",
      {"id": "plain", "technologies": ["A", 1, "B"]}
    ])";
    const auto seeds = load_builtin_skill_catalogue(documents, manifest, catalogue);
    // Three documents with a manifest row plus two own skills. The document seeds come first in
    // the order of the documents, which is why "XLSX" stands before "pdf".
    ASSERT_EQ(seeds.size(), 5u);
    EXPECT_EQ(seeds[0].name, "Sheets");
    EXPECT_EQ(seeds[0].repo, "r");
    // An empty licence that was given stays empty; the default "unknown" is for a missing value or
    // one of the wrong type, as in the next two seeds.
    EXPECT_EQ(seeds[0].license, "");
    EXPECT_EQ(seeds[0].content, "doc x");
    EXPECT_EQ(seeds[0].collections, (Strings{"Vermilux Educación", "Vermilux Negocios"}));
    EXPECT_EQ(seeds[0].specialty, "Documentos");
    EXPECT_EQ(seeds[0].tags_es, Strings{});
    // Folders compare bytes exactly: the general profile and no collection.
    EXPECT_EQ(seeds[1].folder, "XLSX");
    EXPECT_EQ(seeds[1].specialty, "Desarrollo de software");
    EXPECT_EQ(seeds[1].categories, Strings{"Desarrollo"});
    EXPECT_EQ(seeds[1].collections, Strings{});
    // Without a name in the manifest the folder serves as the name.
    EXPECT_EQ(seeds[1].name, "XLSX");
    EXPECT_EQ(seeds[1].license, "unknown");
    EXPECT_EQ(seeds[2].name, "pdf");
    EXPECT_EQ(seeds[2].license, "unknown");
    EXPECT_EQ(seeds[2].description, "d");

    // The name comes from the id, and the "other" given in the entry is not used.
    EXPECT_EQ(seeds[3].name, "own");
    EXPECT_EQ(seeds[3].repo, "vermilux");
    // Given but empty, so it is kept. The "plain" entry, which has no such key, gets the general
    // specialty.
    EXPECT_EQ(seeds[3].specialty, "");
    EXPECT_EQ(seeds[3].collections, Strings{"Vermilux Dev"});
    EXPECT_EQ(seeds[3].license_url.size(), 35u);
    EXPECT_EQ(seeds[4].specialty, "Desarrollo de software");
    // The number between the two strings is dropped without losing its neighbours.
    EXPECT_EQ(seeds[4].technologies, (Strings{"A", "B"}));
    // An own skill that lists no collections goes to this one; the compiled-in own skills rely on
    // that.
    EXPECT_EQ(seeds[4].collections, Strings{"Borradores Vermilux"});

    // A catalogue with trailing text gives no own seeds; such a manifest fails.
    EXPECT_EQ(load_builtin_skill_catalogue(documents, manifest, "[] x").size(), 3u);
    EXPECT_THROW(load_builtin_skill_catalogue(documents, "[] x", "[]"), CoreError);
    // Valid JSON is not enough: the manifest has to be an array.
    EXPECT_THROW(load_builtin_skill_catalogue(documents, "{}", "[]"), CoreError);
}

// ---- the data compiled in ----

std::size_t count_of(const std::string& text, const std::string& needle) {
    // Counts up from zero, so a needle that does not occur gives 0, which the test for ticked
    // boxes relies on.
    std::size_t found = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++found;
    return found;
}

TEST(SkillCatalogue, OutsideDocumentsAndManifest) {
    const auto documents = builtin_skill_documents();
    // Must hold before the loop, which uses one index for documents and manifest rows alike and so
    // needs the same length and order in both.
    ASSERT_EQ(documents.size(), 26u);
    EXPECT_EQ(documents.front().folder, "skill-creator");
    EXPECT_EQ(documents.back().folder, "finishing-a-development-branch");
    const Value manifest = json::parse_text(skill_seed_manifest());
    ASSERT_EQ(manifest.size(), 26u);
    std::size_t with_licence = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::string text(documents[i].text);
        const std::string folder(documents[i].folder);
        SCOPED_TRACE(folder);
        ASSERT_EQ(text.rfind("---\n", 0), 0u);
        // The search starts at 3, the line break that ends the opening fence, so that a closing
        // fence directly after it would be found as well.
        const std::size_t end = text.find("\n---\n", 3);
        ASSERT_NE(end, std::string::npos);
        // Cut before the line break of the closing fence, so the last line of the front matter has
        // none here. The name is searched with its line break and therefore cannot be that last
        // line.
        const std::string front = text.substr(0, end);
        EXPECT_NE(front.find("\nname: " + folder + "\n"), std::string::npos);
        EXPECT_NE(front.find("\ndescription: "), std::string::npos);
        // Counted on its own, because the licence line is optional in a document: 12 of them have
        // it, while each manifest row has a licence.
        if (front.find("\nlicense: ") != std::string::npos) ++with_licence;
        EXPECT_GE(text.size(), 1500u);

        const Value& row = manifest[i];
        EXPECT_EQ(row["folder"], folder);
        EXPECT_EQ(row["name"], folder);
        EXPECT_EQ(row["file"], "skills__" + folder + ".md");
        const std::string description = row["description"];
        // These limits are in bytes, unlike the ones for the own skills below, which count
        // characters.
        EXPECT_GE(description.size(), 84u);
        EXPECT_LE(description.size(), 1068u);
        // The order carries meaning: the first 13 rows belong to one repository and licence, the
        // other 13 to the second. A document put in the wrong half fails here.
        EXPECT_EQ(row["license"], i < 13 ? "Apache-2.0" : "MIT");
        EXPECT_EQ(row["repo"], i < 13 ? kOfficialSkillsRepo : kMethodSkillsRepo);
        const std::string origin = row["origin"];
        EXPECT_EQ(origin.ends_with("(official)"), i < 13) << origin;
        for (const char* key : {"license_url", "url"})
            EXPECT_TRUE(row[key].get<std::string>().starts_with("https://")) << key;
    }
    EXPECT_EQ(with_licence, 12u);
}

TEST(SkillCatalogue, OwnSkillShapes) {
    const Value catalogue = json::parse_text(builtin_skill_catalogue());
    ASSERT_EQ(catalogue.size(), 60u);
    // Listed in the order in which the headings must follow each other in the text.
    const Strings sections = {"## What it is", "## When to use it", "## What you get", "## Core principles",
                              "## Checklist"};
    std::map<std::string, int> specialties;
    std::set<std::string> ids;
    std::set<std::string> sub_specialties;
    for (const Value& row : catalogue) {
        const std::string id = row["id"];
        SCOPED_TRACE(id);
        // insert() reports false for a value already present, so a repeated id fails at its second
        // row.
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_EQ(row["name"], id);
        for (char c : id)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
        // Counted in characters, since accented letters take more than one byte in UTF-8.
        const std::size_t description = utf8_length(row["description"].get<std::string>());
        EXPECT_GE(description, 127u);
        EXPECT_LE(description, 239u);
        ++specialties[row["specialty"]];
        EXPECT_TRUE(sub_specialties.insert(row["sub_specialty"]).second);
        EXPECT_GE(row["technologies"].size(), 5u);
        EXPECT_LE(row["technologies"].size(), 7u);
        EXPECT_GE(row["categories"].size(), 2u);
        EXPECT_LE(row["categories"].size(), 3u);
        EXPECT_EQ(row["capabilities"].size(), 4u);
        for (const char* key : {"tags_en", "tags_es"}) {
            EXPECT_GE(row[key].size(), 6u) << key;
            EXPECT_LE(row[key].size(), 8u) << key;
        }
        // Without collections the loader puts each of these skills in its default collection,
        // which the seeding test counts as 60 members.
        EXPECT_FALSE(row.contains("url"));
        EXPECT_FALSE(row.contains("collections"));

        const std::string content = row["content"];
        const std::size_t length = utf8_length(content);
        EXPECT_GE(length, 1608u);
        EXPECT_LE(length, 2109u);
        // The first heading opens the text and has no line break before it. The loop below
        // searches with one, so it skips this heading after the check here.
        EXPECT_EQ(content.rfind(sections[0] + "\n", 0), 0u);
        std::size_t at = 0;
        for (const std::string& section : sections) {
            // Searching from the last heading found makes the order matter: one that stands too
            // early is missed and reported.
            const std::size_t found = content.find("\n" + section + "\n", at == 0 ? 0 : at);
            if (section == sections[0]) continue;
            ASSERT_NE(found, std::string::npos) << section;
            EXPECT_GT(found, at);
            at = found;
        }
        // Five headings, of which the first has no line break before it, leave 4. Together with
        // the loop this rules out any further heading of that level.
        EXPECT_EQ(count_of(content, "\n## "), 4u);
        // After the loop "at" points to the checklist heading, so just the items from there on are
        // counted.
        const std::size_t items = count_of(content.substr(at), "\n- [ ] ");
        EXPECT_GE(items, 6u);
        EXPECT_LE(items, 7u);
        EXPECT_EQ(count_of(content, "- [x]"), 0u);
    }
    // Five specialties of 12 skills each make the 60 checked above; comparing the whole map also
    // catches a misspelt sixth one.
    EXPECT_EQ(specialties, (std::map<std::string, int>{{"Arquitectura y diseño", 12},
                                                       {"Desarrollo de videojuegos", 12},
                                                       {"Frontend y operación", 12},
                                                       {"Pruebas y calidad", 12},
                                                       {"Seguridad y datos", 12}}));
}

// ---- skill.seed through the C interface ----

class Seed : public ::testing::Test {
protected:
    // Op and payload are pasted into the request text, so the payload has to be valid JSON itself.
    std::string call(const std::string& op, const std::string& payload = "{}") {
        return test::execute(handle_.get(), R"({"op":")" + op + R"(","payload":)" + payload + "}");
    }
    std::int64_t integer(const std::string& sql) { return raw_.integer(sql); }
    // Joins the row counts of the listed tables into one text. It shows added or missing rows, but
    // not a changed value within a row.
    std::string rows() {
        std::string out;
        for (const char* table : {"skill_sources", "skills", "skill_categories", "skill_tags",
                                  "skill_technologies", "skill_capabilities", "skill_versions",
                                  "skill_collections", "collection_skills", "skill_activity"}) {
            out += std::to_string(integer(std::string("SELECT COUNT(*) FROM ") + table)) + " ";
        }
        return out;
    }
    // The name is compared exactly, so a user collection has to be asked for in its own spelling.
    std::int64_t members(const std::string& collection) {
        return integer(
            "SELECT COUNT(*) FROM collection_skills cs JOIN skill_collections c ON c.id=cs.collection_id "
            "WHERE c.name='" +
            collection + "'");
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // handle opens the database in it, and it goes after both connections.
    test::TempDir dir_;
    test::Handle handle_{dir_.file("vermilux.db")};
    // Opened after the handle, on the file the handle uses, to see what was written without going
    // through the ops.
    test::RawDb raw_{dir_.file("vermilux.db")};
};

TEST_F(Seed, FirstAndSecondCall) {
    // A user collection named like a built-in one ignoring ASCII case stands for it.
    call("collection.create", R"({"name":"vermilux dev"})");
    // 26 outside skills plus 60 own ones.
    EXPECT_EQ(call("skill.seed"), R"({"data":{"created":86,"existing":0},"ok":true})");
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skill_sources"), 11);
    // Six built-in names exist, and the user's "vermilux dev" takes the place of one; without that
    // match there would be seven.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skill_collections"), 6);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skills"), 86);
    // 19 + 4 + 4 + 60. The first three make 27 for 26 outside skills, so there is overlap between
    // these collections.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM collection_skills"), 87);
    EXPECT_EQ(members("vermilux dev"), 19);
    EXPECT_EQ(members("Vermilux Educación"), 4);
    EXPECT_EQ(members("Vermilux Negocios"), 4);
    EXPECT_EQ(members("Borradores Vermilux"), 60);
    // Both collections are created although no skill goes into them.
    EXPECT_EQ(members("Vermilux Legal") + members("Vermilux Industria"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skill_activity WHERE kind='source_added'"), 11);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skill_activity WHERE kind='discovered'"), 86);
    // The own skills arrive as unvalidated drafts with the status "available", while the outside
    // ones, checked next, are installed and validated.
    EXPECT_EQ(
        integer(
            "SELECT COUNT(*) FROM skills WHERE external_id LIKE 'vermilux::%' AND status='available' "
            "AND validation='unvalidated' AND author='Vermilux (borrador sin validar)' "
            "AND copyright='MIT \u00a9 Vermilux (borrador sin validar)' AND license_code='notice_required'"),
        60);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skills WHERE external_id NOT LIKE 'vermilux::%' "
                      "AND status='installed' AND validation='validated'"),
              26);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skill_activity WHERE detail="
                      "'Skill \"clean-architecture\" registered from vermilux'"),
              1);
    // Tags that differ in an accent are two different tags; cleaning folds case but does not strip
    // accents.
    EXPECT_EQ(
        raw_.column_list("SELECT tag FROM skill_tags t JOIN skills s ON s.id=t.skill_id "
                         "WHERE s.name='regression-testing' AND tag LIKE 'pruebas de regresi%' ORDER BY tag"),
        "pruebas de regresion,pruebas de regresión");
    // Tags that differ in case alone collapse, here to the spelling "JUnit".
    EXPECT_EQ(raw_.column_list("SELECT tag FROM skill_tags t JOIN skills s ON s.id=t.skill_id "
                               "WHERE s.name='unit-testing' AND lower(tag)='junit'"),
              "JUnit");

    // Covers the activity table too, so a second seeding must not log anything either. It also
    // shows that a null payload is accepted.
    const std::string before = rows();
    EXPECT_EQ(call("skill.seed", "null"), R"({"data":{"created":0,"existing":86},"ok":true})");
    EXPECT_EQ(rows(), before);

    // Deleted pieces come back; a removed skill still counts as existing.
    const std::string id = raw_.column_list("SELECT id FROM skills WHERE name='pdf'");
    call("skill.delete", R"({"skill_id":")" + id + R"("})");
    call("source.delete", R"({"source_id":"00000000-0000-4000-8000-0000000001db"})");
    // Written past the ops, to leave a row that exists with the status "removed".
    raw_.exec("UPDATE skills SET status='removed' WHERE name='docx'");
    // Just the deleted skill is made again. The removed one is among the 85, so seeding does not
    // bring back a skill that was taken out by status.
    EXPECT_EQ(call("skill.seed"), R"({"data":{"created":1,"existing":85},"ok":true})");
    // The deleted source is back as well, though the reply counts skills and does not mention it.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM skill_sources"), 11);
    EXPECT_EQ(members("Vermilux Educación"), 4);
}

}  // namespace
}  // namespace vx
