// Mockup documents, stored mockups and validation reports.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "model/mockup.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::fixture;

Json parseMockup(const char* text) {
    return Json::parse(text);
}

TEST(MockupModel, StoredMockupReadsRowAndDocumentFromOneObject) {
    // The row fields, such as id and revision, and the document's own fields sit side by side in
    // one JSON object, which is read for both.
    const Mockup m = Mockup::fromJson(fixture("mockup.json"));
    EXPECT_EQ(m.id, QStringLiteral("m-1"));
    EXPECT_EQ(m.revision, 3);
    EXPECT_EQ(m.document.name, QStringLiteral("Login"));
    EXPECT_EQ(m.document.screenNodeId, QStringLiteral("n-login"));
    EXPECT_EQ(m.document.width, 960);
    EXPECT_EQ(m.document.height, 600);
    EXPECT_EQ(m.document.promptProjectId(), QStringLiteral("pp-1"));

    // A reference into the mockup's tree, valid only while m lives and the list of children is
    // left alone.
    const VisualNode& email = m.document.root.children[0];
    EXPECT_EQ(email.kind, VisualKind::formField);
    EXPECT_TRUE(email.visible);               // the number 0 does not hide
    EXPECT_FALSE(email.layout.wrap);          // the text "true" does not wrap
    EXPECT_FALSE(email.layout.anchors.left);  // anchors of the wrong type: none
    EXPECT_EQ(email.layout.columns, 2);
    EXPECT_EQ(email.text->size, 14);
    EXPECT_EQ(email.text->weight, 400);
    EXPECT_EQ(email.detail, QStringLiteral("precise"));
    const VisualNode& go = m.document.root.children[1];
    EXPECT_EQ(go.kind, VisualKind::panel);  // "Button" is no kind
    EXPECT_FALSE(go.visible);
    EXPECT_TRUE(go.layout.wrap);
    EXPECT_TRUE(go.layout.anchors.left);
    EXPECT_FALSE(go.layout.anchors.top);  // 1 is not true

    // From here on the written form is checked. Comparing dumps, and not values, also fixes key
    // order and number format.
    const Json out = m.document.toJson();
    // Sizes are held as floating point, so whole numbers are written with a point, as 960.0.
    EXPECT_EQ(out["viewport"].dump(), R"({"width":960.0,"height":600.0})");
    // Tokens pass through as they came: the integers in "spacing" gain no point, unlike the sizes
    // above.
    EXPECT_EQ(out["tokens"].dump(), R"({"primary":"#112233","spacing":[4,8]})");
    EXPECT_EQ(out["root"]["children"][0]["kind"], "form_field");
    // The unknown kind was replaced on reading and its text is not kept, so saving the document
    // turns "Button" into "panel" for good.
    EXPECT_EQ(out["root"]["children"][1]["kind"], "panel");
    EXPECT_EQ(
        out["root"]["children"][0]["layout"].dump(),
        R"({"x":10.0,"y":0.0,"w":300.5,"h":40.0,"anchors":{"left":false,"right":false,"top":false,"bottom":false},)"
        R"("mode":"absolute","gap":0.0,"padding":0.0,"align":"start","justify":"start","wrap":false,"columns":2})");
    EXPECT_EQ(out["root"]["style"].dump(),
              R"({"fill":null,"border":null,"border_width":0.0,"radius":0.0,"opacity":1.0})");
    EXPECT_EQ(out["root"]["children"][0]["text"].dump(),
              R"({"value":"Correo","size":14.0,"weight":400,"color":null,"align":"left","max_lines":0})");
    // A node without text or functional data writes null, so both keys are present on such nodes
    // too.
    EXPECT_EQ(out["root"]["text"], nullptr);
    EXPECT_EQ(out["root"]["functional"], nullptr);
    EXPECT_EQ(out["root"]["children"][0]["functional"].dump(), R"({"binds":"email"})");
    // The round trip starts from the written form and not from the fixture, because reading the
    // fixture already replaced some of its values.
    EXPECT_EQ(MockupDoc::fromJson(out).toJson().dump(), out.dump());
}

TEST(MockupModel, MalformedDocumentsFail) {
    // Unknown kinds and mistyped flags are tolerated, but a missing root or id, and containers,
    // names or numbers of the wrong type, fail the whole mockup.
    for (const char* patch :
         {R"({"root":null})", R"({"root":{"id":"r","kind":"screen","name":"r","style":"x"}})",
          R"({"root":{"id":"r","kind":"screen","name":"r","children":["x"]}})",
          R"({"root":{"id":"r","kind":"screen","name":"r","layout":{"w":"1"}}})", R"({"viewport":[]})",
          R"({"name":3})", R"({"status":1})", R"({"created_at":"x"})", R"({"id":null})"}) {
        Json reply = fixture("mockup.json");
        reply.merge_patch(parseMockup(patch));
        EXPECT_THROW(Mockup::fromJson(reply), TypeError) << patch;
    }
    MockupDoc doc(QStringLiteral("x"));
    // Writing to the props directly bypasses setPromptProjectId, so the type is checked when the
    // value is read back.
    doc.root.props["prompt_project_id"] = 5;
    EXPECT_THROW(doc.promptProjectId(), TypeError);
}

// A new document comes with a root screen sized like the viewport, 960 by 600 unless other sizes
// are passed: with 390 and 844 the root is 844 high.
TEST(MockupModel, NewDocumentAndOwner) {
    MockupDoc doc(QStringLiteral("Inicio"));
    EXPECT_EQ(doc.root.id, QStringLiteral("v-screen"));
    EXPECT_EQ(doc.root.kind, VisualKind::screen);
    EXPECT_EQ(doc.root.name, QStringLiteral("Pantalla"));
    EXPECT_EQ(doc.root.layout.w, 960);
    EXPECT_EQ(doc.root.layout.h, 600);
    EXPECT_EQ(doc.root.layout.x, 0);
    EXPECT_EQ(MockupDoc(QStringLiteral("Móvil"), std::nullopt, 390, 844).root.layout.h, 844);

    // The owner is stored among the root's props, so it is saved with the document and needs no
    // field of its own.
    doc.setPromptProjectId(QStringLiteral("pp-9"));
    EXPECT_EQ(doc.root.props.dump(), R"({"prompt_project_id":"pp-9"})");
    EXPECT_EQ(doc.promptProjectId(), QStringLiteral("pp-9"));
    // An empty id removes the key instead of storing empty text, so promptProjectId() returns no
    // value and the props are an empty object again.
    doc.setPromptProjectId(QString());
    EXPECT_EQ(doc.root.props, Json::object());
    EXPECT_EQ(doc.promptProjectId(), std::nullopt);
}

TEST(MockupModel, VisualKinds) {
    EXPECT_EQ(fromWire<VisualKind>(QStringLiteral("inventory_slot")), VisualKind::inventorySlot);
    // Unlike NodeKind, this enum does not throw on unknown text but falls back to panel.
    // "formField" is the enumerator name and not the wire text, so it ends up there too.
    for (const char* unknown : {"formField", "Button", ""}) {
        EXPECT_EQ(fromWire<VisualKind>(QString::fromLatin1(unknown)), VisualKind::panel) << unknown;
    }
    EXPECT_EQ(toString(VisualKind::formField), QStringLiteral("VisualKind.formField"));
    QStringList containers;
    // Because of that fallback, a wire text that failed to resolve would come back as panel;
    // comparing with the entry's own value exposes it.
    for (const auto& entry : WireEnumTraits<VisualKind>::entries) {
        EXPECT_EQ(fromWire<VisualKind>(QString::fromLatin1(entry.wire)), entry.value);
        if (isContainer(entry.value)) containers.append(QString::fromLatin1(entry.wire));
    }
    EXPECT_EQ(containers,
              (QStringList{"screen", "frame", "panel", "navbar", "sidebar", "card", "modal", "toolbar"}));
}

TEST(MockupModel, SummariesAndValidationReports) {
    const MockupSummary s =
        MockupSummary::fromJson(parseMockup(R"({"id":"m","name":"n","revision":2.5,"status":"draft"})"));
    // The missing project id reads as empty text, and the revision 2.5 is cut to 2.
    EXPECT_EQ(s.projectId, QString());
    EXPECT_EQ(s.revision, 2);

    const MockupValidationReport r = MockupValidationReport::fromJson(parseMockup(
        R"({"valid":"yes","errors":[{"code":"c","message":"Sin raíz","severity":"error"}],"warnings":null})"));
    // Only a JSON true makes a report valid; the text "yes" does not. The null list of warnings
    // reads as empty.
    EXPECT_FALSE(r.valid);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].severity, QStringLiteral("error"));
    EXPECT_TRUE(r.warnings.isEmpty());
    // An issue without a severity counts as a warning, so an empty object is an acceptable issue.
    EXPECT_EQ(MockupIssue::fromJson(Json::object()).severity, QStringLiteral("warning"));
    // Since {} alone can be read, it is the text "x" in the list that makes the report fail.
    EXPECT_THROW(MockupValidationReport::fromJson(parseMockup(R"({"errors":[{},"x"]})")), TypeError);
}

}  // namespace
}  // namespace vx::app
