// The app's own catalogues: project templates, code pieces, domain experts
// and ready-made mockups.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "model/expert.h"
#include "model/mockup.h"
#include "model/project_template.h"
#include "model/template.h"

namespace vx::app {
namespace {

Json parseCatalogue(const char* text) {
    return Json::parse(text);
}

// Builds a fresh entry on each call, so a test can patch its copy freely. The first question has
// two recommended options and a text field; the second has neither options nor a text field, to
// show what the reader does without them.
Json projectTemplate() {
    return parseCatalogue(R"({
      "id": "t-shop", "types": ["web"], "name_es": "Tienda", "name_en": "Shop",
      "summary_es": "Vende", "summary_en": "Sell", "expert_id": "e-1",
      "skills": ["testing"], "pieces": [], "mockups": ["pm-login"], "resources": [],
      "brief": {"platforms": ["web"]}, "document": {"identity": {}},
      "customization": [
        {"id": "q-1", "question_es": "¿Pagos?", "question_en": "Payments?",
         "options": [{"id": "no", "label_es": "No", "label_en": "No"},
                     {"id": "card", "label_es": "Tarjeta", "label_en": "Card", "recommended": true,
                      "ops": [{"module": "requirements", "op": "add"}]},
                     {"id": "both", "label_es": "Ambos", "label_en": "Both", "recommended": true}],
         "text_field": {"label_es": "Otro", "label_en": "Other", "op": {"op": "set", "value_from": "text"}}},
        {"id": "q-2", "question_es": "¿Idioma?", "question_en": "Language?"}
      ]
    })");
}

TEST(ProjectTemplateModel, ReadsAndLocalises) {
    const ProjectTemplate t = ProjectTemplate::fromJson(projectTemplate());
    EXPECT_EQ(t.vppProfile, std::nullopt);
    const struct {
        const char* code;
        const char* name;
    } names[] = {{"es", "Tienda"}, {"en", "Shop"}, {"ES", "Shop"}, {"", "Shop"}};
    // Only the exact code "es" selects Spanish. Others, even "ES" and the empty code, give English
    // without an error, whereas lookupAppLocalizations throws for them.
    for (const auto& n : names)
        EXPECT_EQ(t.name(QString::fromLatin1(n.code)).toStdString(), n.name) << n.code;
    EXPECT_EQ(t.summary(QStringLiteral("es")), QStringLiteral("Vende"));

    ASSERT_EQ(t.customization.size(), 2);
    ASSERT_NE(t.customization[0].recommended(), nullptr);
    EXPECT_EQ(t.customization[0].recommended()->id, QStringLiteral("card"));  // the first of two
    EXPECT_EQ(t.customization[0].recommended()->ops.size(), 1);
    // The text field is optional, so it is asserted before it is dereferenced.
    ASSERT_TRUE(t.customization[0].textField.has_value());
    EXPECT_EQ(t.customization[0].textField->op["value_from"], "text");
    // Without a recommended option the result is a null pointer, and missing options read as an
    // empty list. Callers must test the pointer.
    EXPECT_EQ(t.customization[1].recommended(), nullptr);
    EXPECT_TRUE(t.customization[1].options.isEmpty());

    for (
        const char* patch :
        {R"({"customization":null})", R"({"vpp_profile":1})", R"({"skills":null})", R"({"skills":[1]})",
         R"({"brief":[]})", R"({"customization":[1]})",
         R"({"customization":[{"id":"q","question_es":"a","question_en":"b","options":[{"id":"o","label_es":"a","label_en":"b","recommended":"yes"}]}]})"}) {
        // The patch is merged into a new entry: null removes a key, and an array replaces the old
        // one entirely. {"skills":null} therefore shows that the key is required, even though an
        // empty list such as "pieces" is accepted.
        Json entry = projectTemplate();
        entry.merge_patch(parseCatalogue(patch));
        EXPECT_THROW(ProjectTemplate::fromJson(entry), TypeError) << patch;
    }
}

TEST(CodeTemplateModel, LineCounts) {
    const struct {
        const char* content;
        int lines;
    } cases[] = {
        {" \n\t\n ", 0}, {"x", 1}, {"a\n\nb", 3}, {"a\nb\n\n", 2}, {"a\nb\n", 2}, {"a\r\nb\r\n", 2},
    };
    // Text of blanks only has no lines, blank lines at the end are not counted, and those in the
    // middle are. So "a\nb\n\n" gives 2 but "a\n\nb" gives 3, and a "\r\n" pair is a single break.
    for (const auto& c : cases) {
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        EXPECT_EQ((TemplateFile{QStringLiteral("f"), QString::fromUtf8(c.content)}.lineCount()), c.lines)
            << '"' << c.content << '"';
    }
}

TEST(CodeTemplateModel, ReaderRefusesOrDefaults) {
    const auto piece =
        CodeTemplate::fromJson(parseCatalogue(R"({"id":"p","title":"  ","platforms":"web","tags_en":["a",1],
        "files":[{"path":"a.cpp","content":"x\ny"},"stray",{"path":"","content":"z"},{"path":"b.cpp","content":"w"}]})"));
    ASSERT_TRUE(piece.has_value());
    // A title made of blanks counts as missing and is replaced by the id.
    EXPECT_EQ(piece->title, QStringLiteral("p"));
    EXPECT_EQ(piece->kind, QStringLiteral("snippet"));
    EXPECT_TRUE(piece->platforms.isEmpty());
    EXPECT_EQ(piece->tagsEn, QStringList{QStringLiteral("a")});
    // Of the four entries, the stray text and the file with an empty path are dropped without
    // failing the piece.
    EXPECT_EQ(piece->files.size(), 2);
    // Sums over the files that were kept: "x\ny" has 2 lines and "w" has 1.
    EXPECT_EQ(piece->lineCount(), 3);

    // Entries that cannot be used give an empty optional and no exception: an empty or missing id,
    // no file with content, files that are not a list, or an entry that is not an object.
    for (const char* refused :
         {R"({"id":"","files":[{"path":"a","content":"x"}]})", R"({"files":[{"path":"a","content":"x"}]})",
          R"({"id":"p","files":[{"path":"a","content":""}]})", R"({"id":"p","files":{}})", R"(["p"])"}) {
        EXPECT_FALSE(CodeTemplate::fromJson(parseCatalogue(refused)).has_value()) << refused;
    }
    // A title of the wrong type throws instead, even though a missing or blank one has a fallback.
    EXPECT_THROW(CodeTemplate::fromJson(
                     parseCatalogue(R"({"id":"p","title":3,"files":[{"path":"a","content":"x"}]})")),
                 TypeError);
}

TEST(DomainExpertModel, ReaderAndFacetPool) {
    const auto expert = DomainExpert::fromJson(parseCatalogue(
        R"({"id":"e-1","facets":{"platforms":["Web","web"],"languages":["TypeScript"],"databases":"pg"},"skills":["a",2]})"));
    ASSERT_TRUE(expert.has_value());
    EXPECT_EQ(expert->name, QStringLiteral("e-1"));
    // The entry names no avatar, so the reader supplies this default.
    EXPECT_EQ(expert->avatar, QString::fromUtf8("\xF0\x9F\xA7\xA9"));
    // The pool joins the facets in lower case and without duplicates: "Web" and "web" become one
    // entry, "TypeScript" becomes "typescript", and databases add nothing because their value is
    // text and not a list.
    EXPECT_EQ(expert->facetPool(), (QStringList{"web", "typescript"}));
    EXPECT_EQ(expert->skills, QStringList{QStringLiteral("a")});

    // Facets given as a list are read as no facets, and the expert itself is kept.
    const auto plain = DomainExpert::fromJson(parseCatalogue(R"({"id":"e-2","facets":[]})"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->platforms.isEmpty());
    EXPECT_TRUE(plain->facetPool().isEmpty());

    // An unusable id yields an empty optional, while a name of the wrong type throws, the same
    // split as for code pieces.
    EXPECT_FALSE(DomainExpert::fromJson(parseCatalogue(R"({"id":""})")).has_value());
    EXPECT_THROW(DomainExpert::fromJson(parseCatalogue(R"({"id":"e","name":5})")), TypeError);
}

TEST(PrefabMockupModel, Reader) {
    const auto prefab = PrefabMockup::fromJson(
        parseCatalogue(R"({"id":"pm","outline":[1,"Cabecera"],"doc":{"name":"Login"}})"));
    ASSERT_TRUE(prefab.has_value());
    EXPECT_EQ(prefab->title, QStringLiteral("pm"));
    // The number in the outline is skipped and the text after it kept.
    EXPECT_EQ(prefab->outline, QStringList{QStringLiteral("Cabecera")});
    EXPECT_EQ(prefab->doc["name"], "Login");
    // Both the id and the document are required; without either one there is no prefab and no
    // exception.
    EXPECT_FALSE(PrefabMockup::fromJson(parseCatalogue(R"({"id":"pm"})")).has_value());
    EXPECT_FALSE(PrefabMockup::fromJson(parseCatalogue(R"({"doc":{}})")).has_value());
    // An outline that is not a list throws, although a bad element inside a list is only skipped.
    EXPECT_THROW(PrefabMockup::fromJson(parseCatalogue(R"({"id":"pm","outline":"x","doc":{}})")), TypeError);
}

}  // namespace
}  // namespace vx::app
