// Projects, blueprints, validation, history and function sets as the app
// reads them from replies and writes them back.
#include <gtest/gtest.h>

#include "common/json_reader.h"
#include "model/blueprint.h"
#include "model/functionset.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::fixture;

// Reads the fixture once, then checks the written form key by key, since key order and number
// format are part of what is compared.
TEST(BlueprintModel, ReadsAndWritesBackWithDefaults) {
    const Blueprint b = Blueprint::fromJson(fixture("blueprint.json"));
    EXPECT_EQ(b.schemaVersion, 1);  // 1.0
    EXPECT_EQ(b.revision, 7);       // 7.9 truncated
    // The time spec is checked apart from the value because the same instant could also be held as
    // local time.
    EXPECT_EQ(b.createdAt.timeSpec(), Qt::UTC);

    const Json out = b.toJson();
    std::vector<std::string> keys;
    // Collecting the keys by iteration checks their order too. This relies on Json keeping
    // insertion order and not sorting its keys.
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "project_id", "name", "description", "schema_version",
                                              "revision", "created_at", "updated_at", "nodes", "connections",
                                              "metadata"}));
    // An empty description and empty metadata are written as "" and {}, not as null and not left
    // out.
    EXPECT_EQ(out["description"], "");
    EXPECT_EQ(out["metadata"], Json::object());
    // Minus 86400000 is 24 × 60 × 60 × 1000 milliseconds before the epoch, exactly one day, so the
    // time conversion must keep the sign.
    EXPECT_EQ(out["created_at"], -86400000);  // before 1970, same number back
    EXPECT_EQ(out["updated_at"], 1718000000123);

    // A bare node writes every key, in order; whole positions keep their point.
    EXPECT_EQ(out["nodes"][0].dump(),
              R"({"id":"n-app","kind":"application","name":"App","description":"","properties":{},)"
              R"("position":{"x":120.0,"y":-4.5},"parent_id":null,"spec":null})");
    // "zeta" stays ahead of "alpha": free-form properties keep the order they arrived in.
    EXPECT_EQ(out["nodes"][1]["properties"].dump(), R"({"zeta":1,"alpha":[true]})");
    EXPECT_EQ(
        out["connections"][0].dump(),
        R"({"id":"c-1","source":"n-app","target":"n-pay","kind":"data_flow","label":"pedido","description":""})");
    // A connection without a label writes null, whereas an empty description is written as "".
    // Comparing with nullptr tests for JSON null.
    EXPECT_EQ(out["connections"][1]["label"], nullptr);

    // The document payload holds only the editable content: of the eleven keys above, the two ids,
    // the schema version, the revision and both times are left out.
    const Json document = b.documentPayload();
    std::vector<std::string> documentKeys;
    for (auto it = document.begin(); it != document.end(); ++it)
        documentKeys.push_back(it.key());
    EXPECT_EQ(documentKeys,
              (std::vector<std::string>{"name", "description", "nodes", "connections", "metadata"}));

    // A second read of what was written gives the same text.
    EXPECT_EQ(Blueprint::fromJson(out).toJson().dump(), out.dump());
}

// A lookup that finds nothing returns a null pointer, so callers have to test the result before
// using it.
TEST(BlueprintModel, LookupsTakeTheFirstMatch) {
    Blueprint b = Blueprint::fromJson(fixture("blueprint.json"));
    // ASSERT and not EXPECT, because the next line dereferences the pointer and must not run when
    // it is null.
    ASSERT_NE(b.nodeById(QStringLiteral("n-pay")), nullptr);
    EXPECT_EQ(b.nodeById(QStringLiteral("n-pay"))->name, QStringLiteral("Pagos"));
    EXPECT_EQ(b.nodeById(QStringLiteral("n-none")), nullptr);
    ASSERT_NE(b.connectionById(QStringLiteral("c-2")), nullptr);
    EXPECT_EQ(b.connectionById(QStringLiteral("c-2"))->kind, ConnectionKind::dependency);
    EXPECT_EQ(b.connectionById(QStringLiteral("c-9")), nullptr);
    // The returned pointer leads into the blueprint's own list and not to a copy, which is why the
    // new name is visible through nodes[0] right after.
    b.nodeById(QStringLiteral("n-app"))->name = QStringLiteral("Renamed");  // edited in place
    EXPECT_EQ(b.nodes[0].name, QStringLiteral("Renamed"));
}

TEST(BlueprintModel, MalformedRepliesFailWhole) {
    // Two kinds of failure are told apart: type for a value that is absent or of the wrong JSON
    // type, format for a text that is well typed but not a known word.
    enum Error { type, format };
    const struct {
        const char* name;
        // In a merge patch null deletes the key, so {"id":null} tests a missing id. Arrays are
        // replaced whole, so a patch with one node leaves only that node in the reply.
        const char* patch;  // JSON merge patch over the fixture
        Error error;
    } cases[] = {
        {"id missing", R"({"id":null})", type},
        {"name not text", R"({"name":5})", type},
        {"revision not a number", R"({"revision":"7"})", type},
        {"created_at missing", R"({"created_at":null})", type},
        {"nodes missing", R"({"nodes":null})", type},
        {"connections not a list", R"({"connections":{}})", type},
        {"metadata a list", R"({"metadata":[]})", type},
        {"node not an object", R"({"nodes":[3]})", type},
        {"position missing", R"({"nodes":[{"id":"n","kind":"screen","name":"n"}]})", type},
        {"spec not an object",
         R"({"nodes":[{"id":"n","kind":"screen","name":"n","position":{"x":0,"y":0},"spec":"x"}]})", type},
        {"node kind unknown", R"({"nodes":[{"id":"n","kind":"Screen","name":"n","position":{"x":0,"y":0}}]})",
         format},
        {"connection kind in capitals",
         R"({"connections":[{"id":"c","source":"a","target":"b","kind":"DATA_FLOW"}]})", format},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is read afresh for each case, otherwise one patch would stay in the reply
        // and hide what the next one does.
        Json reply = fixture("blueprint.json");
        reply.merge_patch(Json::parse(c.patch));
        if (c.error == type) {
            EXPECT_THROW(Blueprint::fromJson(reply), TypeError);
        } else {
            // "Screen" and "DATA_FLOW" are texts, as required, but wire words are matched with
            // their case, so they count as unknown values and not as wrong types.
            EXPECT_THROW(Blueprint::fromJson(reply), FormatError);
        }
    }
}

// An enum has two texts: the wire value exchanged in JSON, such as "data_flow", and the toString
// form with type and enumerator, such as "ConnectionKind.dataFlow". fromWire accepts the wire
// value and refuses the enumerator name.
TEST(WireEnums, LookupTextsAndContainers) {
    EXPECT_EQ(fromWire<ConnectionKind>(QStringLiteral("data_flow")), ConnectionKind::dataFlow);
    EXPECT_EQ(wireValue(ConnectionKind::dataFlow), QStringLiteral("data_flow"));
    EXPECT_EQ(toString(ConnectionKind::dataFlow), QStringLiteral("ConnectionKind.dataFlow"));
    EXPECT_EQ(toString(IssueSeverity::warning), QStringLiteral("IssueSeverity.warning"));

    const struct {
        // Wrapping each call in a function without arguments lets one table hold lookups of three
        // different enum types.
        std::function<void()> lookup;
        const char* message;
    } failures[] = {
        {[] { fromWire<NodeKind>(QStringLiteral("Module")); }, "Tipo de nodo desconocido: Module"},
        {[] { fromWire<ConnectionKind>(QStringLiteral("dataFlow")); },
         "Tipo de conexión desconocido: dataFlow"},
        {[] { fromWire<IssueSeverity>(QStringLiteral("Error")); }, "Severidad desconocida: Error"},
    };
    for (const auto& f : failures) {
        try {
            f.lookup();
            ADD_FAILURE() << "accepted: " << f.message;
        } catch (const FormatError& error) {
            // The whole message is compared, so it has to name the kind of value and repeat the
            // rejected text unchanged, including its case.
            EXPECT_EQ(error.message().toStdString(), f.message);
        }
    }

    QStringList containers;
    // Walking the trait table checks that each wire text leads back to its own enumerator. An
    // entry added to the table is covered at once, and if isContainer accepts it, the list below
    // has to change too.
    for (const auto& entry : WireEnumTraits<NodeKind>::entries) {
        EXPECT_EQ(fromWire<NodeKind>(QString::fromLatin1(entry.wire)), entry.value);
        if (isContainer(entry.value)) containers.append(QString::fromLatin1(entry.wire));
    }
    // The comparison includes order, which is that of the entries in the trait table.
    EXPECT_EQ(containers, (QStringList{"application", "system", "subsystem", "module", "component"}));
}

TEST(ProjectModels, ReadersOfTheOtherReplies) {
    // A null path becomes empty text, the missing description does too, and the fractional time
    // 1.9 is cut to 1. The written form then carries plain values and no null.
    const Project p = Project::fromJson(
        Json::parse(R"({"id":"p","name":"n","path":null,"created_at":1.9,"updated_at":2})"));
    EXPECT_EQ(p.toJson().dump(),
              R"({"id":"p","name":"n","description":"","path":"","created_at":1,"updated_at":2})");

    // A null description is no obstacle to reading a summary, while a schema version given as the
    // text "1" is refused even though it looks like a number.
    const BlueprintSummary s = BlueprintSummary::fromJson(Json::parse(
        R"({"id":"b","project_id":"p","name":"n","description":null,"schema_version":1,"revision":2,"created_at":1,"updated_at":1})"));
    EXPECT_EQ(s.name, QStringLiteral("n"));
    // Kept or not, every checked key must hold its type.
    EXPECT_THROW(
        BlueprintSummary::fromJson(Json::parse(
            R"({"id":"b","project_id":"p","name":"n","schema_version":"1","revision":2,"created_at":1,"updated_at":1})")),
        TypeError);

    const HistoryEntry h = HistoryEntry::fromJson(Json::parse(
        R"({"id":4,"project_id":"p","blueprint_id":null,"revision":null,"action":"blueprint.save","summary":"s","created_at":5})"));
    EXPECT_EQ(h.id, 4);
    // A null revision stays an empty optional and does not turn into 0, so an entry without a
    // revision can be told from one with a number.
    EXPECT_EQ(h.revision, std::nullopt);
    // The null keys above are optional, but leaving out the project id and summary as well makes
    // the entry unreadable.
    EXPECT_THROW(HistoryEntry::fromJson(Json::parse(R"({"id":4,"action":"a","created_at":5})")), TypeError);

    EXPECT_THROW(CoreInfo::fromJson(Json::parse(R"({"abi_version":1,"core_version":"0.1.0"})")), TypeError);

    const ValidationReport r = ValidationReport::fromJson(Json::parse(
        R"({"errors":[{"code":"c","message":"m","severity":"error","node_id":"n"}],"warnings":[]})"));
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].nodeId, QStringLiteral("n"));
    // Both lists are required: a report without warnings has to say so with an empty list.
    EXPECT_THROW(ValidationReport::fromJson(Json::parse(R"({"errors":[]})")), TypeError);

    // A large report's lists hold its first issues; its counts, all of them.
    const ValidationReport large = ValidationReport::fromJson(Json::parse(
        R"({"errors":[{"code":"c","message":"m","severity":"error"}],"warnings":[],"error_count":5000,)"
        R"("warning_count":420000})"));
    EXPECT_EQ(large.errors.size(), 1);
    // The total comes from error_count and not from the list, which holds a single issue here.
    // Code that shows how many errors there are must use the total, not the list size.
    EXPECT_EQ(large.errorTotal(), 5000);
    EXPECT_EQ(large.warningTotal(), 420000);
    // The first report carries no counts, so the total falls back to the length of the list, here
    // 1.
    EXPECT_EQ(r.errorTotal(), 1);
    // The counts may be absent, but when present they must be numbers.
    EXPECT_THROW(ValidationReport::fromJson(Json::parse(R"({"errors":[],"warnings":[],"error_count":"1"})")),
                 TypeError);
}

TEST(FunctionSetModels, Readers) {
    const FunctionSetProposal full = FunctionSetProposal::fromJson(fixture("functionset_proposal.json"));
    EXPECT_EQ(full.status, ProposalStatus::applied);
    EXPECT_EQ(full.baseRevision, 3);
    // The size is asserted first because the next line indexes the second change.
    ASSERT_EQ(full.changes().size(), 2);
    EXPECT_EQ(full.changes()[1]["op"], "remove_node");

    // A proposal can be read from an empty object: absent keys take defaults. Blueprint and
    // history readers are stricter and throw on missing keys.
    const FunctionSetProposal bare = FunctionSetProposal::fromJson(Json::object());
    EXPECT_EQ(bare.id, QString());
    EXPECT_EQ(bare.baseRevision, 0);
    EXPECT_EQ(bare.changeset, Json::object());
    EXPECT_EQ(bare.status, ProposalStatus::pending);
    EXPECT_TRUE(bare.changes().isEmpty());

    // An unknown status is read as pending and does not throw, unlike an unknown node or
    // connection kind.
    EXPECT_EQ(FunctionSetProposal::fromJson(Json::parse(R"({"status":"aplicada"})")).status,
              ProposalStatus::pending);
    EXPECT_EQ(toString(ProposalStatus::rejected), QStringLiteral("ProposalStatus.rejected"));
    // Leniency covers absent keys only; a present key with the wrong JSON type still fails.
    for (const char* wrong : {R"({"author":1})", R"({"changeset":[]})", R"({"created_at":"x"})"}) {
        EXPECT_THROW(FunctionSetProposal::fromJson(Json::parse(wrong)), TypeError) << wrong;
    }
    // The expectation spans both calls, so it holds whether fromJson or changes() is the one to
    // refuse the element 1.
    EXPECT_THROW(FunctionSetProposal::fromJson(Json::parse(R"({"changeset":{"changes":[1]}})")).changes(),
                 TypeError);

    const FunctionSetSummary summary =
        FunctionSetSummary::fromJson(Json::parse(R"({"id":"f","name":"n","updated_at":1})"));
    // A missing node count reads as 0, so 0 may also mean that the reply did not give one.
    EXPECT_EQ(summary.nodeCount, 0);

    const FunctionSet set = FunctionSet::fromJson(Json::parse(
        R"({"id":"f","blueprint_id":"b","name":"n","node_ids":null,"created_at":1,"updated_at":1})"));
    // Null node ids give an empty list, but a list holding a number is refused as a whole instead
    // of dropping that element.
    EXPECT_TRUE(set.nodeIds.isEmpty());
    EXPECT_THROW(
        FunctionSet::fromJson(Json::parse(
            R"({"id":"f","blueprint_id":"b","name":"n","node_ids":[1],"created_at":1,"updated_at":1})")),
        TypeError);
}

}  // namespace
}  // namespace vx::app
