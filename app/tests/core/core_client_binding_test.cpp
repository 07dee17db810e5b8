// Binding the six exports, the open/close states and the op call's envelope
// handling, against the scripted stand-in core library.
#include <gtest/gtest.h>

#include <QSet>

#include "common/core_exception.h"
#include "common/ids.h"
#include "core/vermilux_core.h"
#include "support/fake_core_driver.h"

namespace vx::app {
namespace {

using testing::FakeCore;

// All exports are bound at load time, the version one included: a library without it is refused in
// LoadFailures. Binding it does not mean calling it, which the zero count at the end shows.
TEST(CoreBinding, BindsTheSixExportsWithoutCallingTheVersion) {
    // Declared before the client, so it is destroyed after it: the client's own teardown still
    // finds the fake in place.
    FakeCore fake;
    auto core = VermiluxCore::loadFrom(QStringLiteral(VX_FAKE_CORE_PATH));
    EXPECT_FALSE(core->isOpen());
    core->open(QStringLiteral("a.db"));
    core->call(QStringLiteral("core.info"));
    core->close();
    EXPECT_EQ(fake.count("open"), 1);
    EXPECT_EQ(fake.count("execute"), 1);
    EXPECT_EQ(fake.count("close"), 1);
    EXPECT_EQ(fake.count("version"), 0);
}

// Loading either gives a usable client or throws `LibraryLoadError`; any other exception type
// escapes the handler and fails the test. The message must name what was wrong, the missing symbol
// or the path.
TEST(CoreBinding, LoadFailures) {
    const struct {
        const char* name;
        QString path;
        QString mentions;
    } cases[] = {
        {"version export missing", QStringLiteral(VX_FAKE_CORE_NO_VERSION_PATH),
         QStringLiteral("vermilux_abi_version")},
        {"no such file", QStringLiteral("/nonexistent/libvermilux_ffi.so"), QStringLiteral("/nonexistent")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            VermiluxCore::loadFrom(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const LibraryLoadError& error) {
            EXPECT_TRUE(error.message().contains(c.mentions)) << error.what();
        }
    }
}

TEST(CoreBinding, OpenAndClose) {
    FakeCore fake;
    auto core = VermiluxCore::loadFrom(QStringLiteral(VX_FAKE_CORE_PATH));
    core->close();  // closed: nothing happens
    EXPECT_EQ(fake.count("close"), 0);

    core->open(QStringLiteral("/tmp/año/vermilux.db"));
    EXPECT_TRUE(core->isOpen());
    EXPECT_EQ(fake.lastOpenPath(), QStringLiteral("/tmp/año/vermilux.db"));

    core->open(QStringLiteral("second.db"));  // the previous handle goes first
    EXPECT_EQ(fake.count("close"), 1);
    EXPECT_EQ(fake.count("open"), 2);

    // The client still holds second.db here. The failed open must not fall back to it: the old
    // handle is closed, which makes the second close, and the client ends up closed with the
    // core's own text as the message.
    fake.failOpen("db_path no es UTF-8 válido");
    try {
        core->open(QStringLiteral("third.db"));
        FAIL() << "opened";
    } catch (const CoreException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("open_failed"));
        EXPECT_EQ(error.message(), QStringLiteral("db_path no es UTF-8 válido"));
        EXPECT_TRUE(error.issues().isEmpty());
    }
    EXPECT_FALSE(core->isOpen());
    EXPECT_EQ(fake.count("close"), 2);
    // No handle is left after the failed open, so this close must not reach the library; the count
    // stays at 2.
    core->close();
    EXPECT_EQ(fake.count("close"), 2);
}

TEST(CoreCall, ClosedCoreRaisesTheStateErrorAndSendsNothing) {
    FakeCore fake;
    auto core = VermiluxCore::loadFrom(QStringLiteral(VX_FAKE_CORE_PATH));
    // The first round meets a client that was never opened, the second one that was opened and
    // closed again. Both must give the same error.
    for (int round = 0; round < 2; ++round) {
        try {
            core->coreInfo();
            FAIL() << "called";
        } catch (const CoreException&) {
            FAIL() << "a closed core is not a CoreException";
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("El núcleo no está abierto"));
        }
        core->open(QStringLiteral("x.db"));
        core->close();
    }
    // The state is checked before anything is sent, so the library sees no request from either
    // round.
    EXPECT_EQ(fake.count("execute"), 0);
}

TEST(CoreCall, RequestEnvelope) {
    FakeCore fake;
    auto core = fake.openClient();
    // With no payload given, the request still carries an empty object, not null and not a missing
    // member.
    core->call(QStringLiteral("core.info"));
    EXPECT_EQ(fake.lastRequestText(), QStringLiteral(R"({"op":"core.info","payload":{}})"));

    Json payload = Json::object();
    payload["zeta"] = "ñ";
    payload["alpha"] = Json::array({1.5, nullptr});
    core->call(QStringLiteral("x.y"), payload);
    EXPECT_EQ(fake.lastRequestText(),
              QStringLiteral(R"({"op":"x.y","payload":{"zeta":"ñ","alpha":[1.5,null]}})"));
}

// The ways a call can end: data returned, or a `CoreException`, `FormatError` or `TypeError`
// thrown.
enum class Outcome { data, core, format, type };

// Only a JSON true in "ok" means success; the text "true" or a missing "ok" takes the error path,
// even when data is there. An envelope of the wrong shape is a `TypeError`, while text that does
// not parse or an unknown severity is a `FormatError`. A missing "data" reads as null, and missing
// or null "issues" as an empty list.
TEST(CoreCall, ReplyEnvelope) {
    const struct {
        const char* name;
        const char* reply;
        Outcome outcome;
        const char* detail;  // the data as JSON, or the error's code or message
    } cases[] = {
        {"data", R"({"ok":true,"data":{"a":1}})", Outcome::data, R"({"a":1})"},
        {"no data", R"({"ok":true})", Outcome::data, "null"},
        {"error", R"({"ok":false,"error":{"code":"not_found","message":"Project not found"}})", Outcome::core,
         "not_found"},
        {"ok as text", R"({"ok":"true","data":1,"error":{"code":"internal","message":"m"}})", Outcome::core,
         "internal"},
        {"ok absent", R"({"error":{"code":"internal","message":"m","issues":null}})", Outcome::core,
         "internal"},
        {"not json", "{nope", Outcome::format, ""},
        {"not an object", "[1]", Outcome::type, ""},
        {"no error object", R"({"ok":false})", Outcome::type, ""},
        {"error not an object", R"({"ok":false,"error":"boom"})", Outcome::type, ""},
        {"code not text", R"({"ok":false,"error":{"code":1,"message":"m"}})", Outcome::type, ""},
        {"message missing", R"({"ok":false,"error":{"code":"internal"}})", Outcome::type, ""},
        {"issues not a list", R"({"ok":false,"error":{"code":"x","message":"m","issues":{}}})", Outcome::type,
         ""},
        {"issue not an object", R"({"ok":false,"error":{"code":"x","message":"m","issues":[1]}})",
         Outcome::type, ""},
        {"issue severity unknown",
         R"({"ok":false,"error":{"code":"validation_failed","message":"m","issues":[{"code":"c","message":"m","severity":"fatal"}]}})",
         Outcome::format, "Severidad desconocida: fatal"},
    };
    FakeCore fake;
    // One client serves all the rows, so a bad reply must not spoil the calls after it.
    auto core = fake.openClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.setReplyText(c.reply);
        try {
            const Json data = core->call(QStringLiteral("any.op"));
            EXPECT_EQ(c.outcome, Outcome::data);
            EXPECT_EQ(data, Json::parse(c.detail));
        } catch (const CoreException& error) {
            EXPECT_EQ(c.outcome, Outcome::core);
            EXPECT_EQ(error.code().toStdString(), c.detail);
            EXPECT_TRUE(error.issues().isEmpty());
        } catch (const FormatError& error) {
            EXPECT_EQ(c.outcome, Outcome::format);
            // An empty detail means that the message is left open, as for the text that does not
            // parse; only the severity row fixes its wording.
            if (*c.detail) {
                EXPECT_EQ(error.message().toStdString(), c.detail);
            }
        } catch (const TypeError&) {
            EXPECT_EQ(c.outcome, Outcome::type);
        }
        // A bad reply is an error of that call alone: the handle stays open.
        EXPECT_TRUE(core->isOpen());
    }
    // Every reply went back to the core, whatever became of it.
    EXPECT_EQ(fake.count("free"), fake.count("execute"));
}

// The two issues cover both ways of having no id: "node_id" is null in the first, and
// "connection_id" is left out of the second. Both must read as no value, not as an empty string.
TEST(CoreCall, ValidationErrorCarriesItsIssues) {
    FakeCore fake;
    auto core = fake.openClient();
    fake.setReplyText(R"({"ok":false,"error":{"code":"validation_failed",
        "message":"The Blueprint failed structural validation","issues":[
        {"code":"dangling_connection","message":"m1","severity":"error","node_id":null,"connection_id":"c1"},
        {"code":"isolated_node","message":"m2","severity":"warning","node_id":"n1"}]}})");
    try {
        core->call(QStringLiteral("blueprint.save"));
        FAIL() << "no exception";
    } catch (const CoreException& error) {
        EXPECT_TRUE(error.isValidation());
        EXPECT_EQ(
            error.toString(),
            QStringLiteral("CoreException(validation_failed): The Blueprint failed structural validation"));
        ASSERT_EQ(error.issues().size(), 2);
        EXPECT_EQ(error.issues()[0].severity, IssueSeverity::error);
        EXPECT_EQ(error.issues()[0].nodeId, std::nullopt);
        EXPECT_EQ(error.issues()[0].connectionId, QStringLiteral("c1"));
        EXPECT_EQ(error.issues()[1].severity, IssueSeverity::warning);
        EXPECT_EQ(error.issues()[1].nodeId, QStringLiteral("n1"));
        EXPECT_EQ(error.issues()[1].connectionId, std::nullopt);
    }
}

// When the library returns no reply at all, the client makes up the error itself: the code is
// "internal" and the message is the library's last error text.
TEST(CoreCall, NullReplyIsAnInternalErrorWithTheLastError) {
    FakeCore fake;
    auto core = fake.openClient();
    fake.setNullReply("respuesta no convertible a CString");
    try {
        core->call(QStringLiteral("core.info"));
        FAIL() << "no exception";
    } catch (const CoreException& error) {
        EXPECT_EQ(error.toString(),
                  QStringLiteral("CoreException(internal): respuesta no convertible a CString"));
        EXPECT_FALSE(error.isValidation());
    }
    // There was no reply to give back, so the free export must not be called with the null
    // pointer.
    EXPECT_EQ(fake.count("free"), 0);
    EXPECT_TRUE(core->isOpen());
}

// These replies pass the envelope check with "ok" true, so it is the typed methods that must
// refuse the data. Null, a list in place of an object and an object in place of a list are all
// `TypeError`.
TEST(CoreCall, ShapeOfTheDataIsChecked) {
    FakeCore fake;
    auto core = fake.openClient();
    fake.setReplyText(R"({"ok":true})");
    EXPECT_THROW(core->coreInfo(), TypeError);    // an object is required
    EXPECT_THROW(core->agentRoles(), TypeError);  // a list is required
    fake.replyData(Json::array());
    EXPECT_THROW(core->coreInfo(), TypeError);
    fake.replyData(Json::object());
    EXPECT_THROW(core->agentRoles(), TypeError);
    // The first role is complete and the second entry is a number: one bad entry refuses the whole
    // list, instead of returning the roles read so far.
    fake.replyData(Json::parse(R"([{"id":"a","name":"n","level":"l","scope":"s","responsibility":"r"}, 3])"));
    EXPECT_THROW(core->agentRoles(), TypeError);
}

TEST(CoreErrors, ShareOneBaseClass) {
    FakeCore fake;
    auto core = VermiluxCore::loadFrom(QStringLiteral(VX_FAKE_CORE_PATH));
    // Gives true only if the action throws something derived from `AppException`. An exception
    // outside that family is not caught here and fails the test, and an action that throws nothing
    // gives false.
    auto caughtByBase = [](auto&& action) {
        try {
            action();
        } catch (const AppException&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(caughtByBase([&] { core->coreInfo(); }));  // closed core
    core->open(QStringLiteral("x.db"));
    // The replies that follow take the error paths in turn: unparsable text, a list instead of an
    // envelope, and an error from the core.
    fake.setReplyText("{nope");
    EXPECT_TRUE(caughtByBase([&] { core->coreInfo(); }));
    fake.setReplyText("[]");
    EXPECT_TRUE(caughtByBase([&] { core->coreInfo(); }));
    fake.setReplyText(R"({"ok":false,"error":{"code":"internal","message":"m"}})");
    EXPECT_TRUE(caughtByBase([&] { core->coreInfo(); }));
    EXPECT_TRUE(caughtByBase([] { VermiluxCore::loadFrom(QStringLiteral(VX_FAKE_CORE_NO_VERSION_PATH)); }));
}

TEST(CoreErrors, IsValidationOnlyForValidationFailed) {
    for (const char* code : {"unknown_op", "invalid_argument", "not_found", "already_exists",
                             "unsupported_schema", "storage_error", "internal", "open_failed"}) {
        EXPECT_FALSE(CoreException(QString::fromLatin1(code), QStringLiteral("m")).isValidation()) << code;
    }
    EXPECT_TRUE(CoreException(QStringLiteral("validation_failed"), QStringLiteral("m")).isValidation());
}

// The canonical form is 36 characters: 32 lowercase hex digits and four dashes. The size is
// asserted first because the loop and the checks after it index into the text.
TEST(Ids, NewIdIsARandomVersion4Uuid) {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newId();
        ASSERT_EQ(id.size(), 36) << id.toStdString();
        for (int p = 0; p < 36; ++p) {
            const QChar c = id[p];
            if (p == 8 || p == 13 || p == 18 || p == 23) {
                EXPECT_EQ(c, QLatin1Char('-'));
            } else {
                EXPECT_TRUE((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('f')))
                    << id.toStdString();
            }
        }
        // Index 14 opens the third group (8 digits, a dash, 4 digits, a dash) and holds the
        // version.
        EXPECT_EQ(id[14], QLatin1Char('4'));
        // Index 19 opens the fourth group; its top two bits are the variant, 10 in binary, which
        // leaves only 8, 9, a or b.
        EXPECT_TRUE(QStringLiteral("89ab").contains(id[19])) << id.toStdString();
        seen.insert(id);
    }
    // A set drops duplicates, so a size of 200 means that no id came twice.
    EXPECT_EQ(seen.size(), 200);
}

}  // namespace
}  // namespace vx::app
