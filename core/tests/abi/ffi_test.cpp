// The C interface as the app sees it: open, the request envelope, the
// per-thread last error and concurrent use.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/core_client.h"

namespace {

using vx::test::execute;
using vx::test::Handle;
using vx::test::kCoreInfoReply;
using vx::test::RawDb;
using vx::test::TempDir;

// Drives the exported C functions against databases in temporary folders and compares whole reply
// texts, so a changed key order or message wording fails a test. Replies that report an op failure
// are built by failure(), while a refused call is seen as a null return plus a text in the last
// error. That text belongs to the calling thread and outlives later successful calls, so tests
// that read it after a call do their work inside on_fresh_thread. The remaining tests look at what
// open leaves on disk and at handles used from two threads at once.
std::string failure(const std::string& code, const std::string& message) {
    // Both arguments are pasted in without JSON escaping, so they must already be valid inside a
    // JSON string. The members stand in sorted order, "error" before "ok", because replies are
    // compared as text.
    return R"({"error":{"code":")" + code + R"(","message":")" + message + R"("},"ok":false})";
}

// Runs `body` on a new thread, where the last error starts empty.
template <class Body>
void on_fresh_thread(Body body) {
    std::thread thread(body);
    // Joining before returning lets callers pass lambdas that capture their locals by reference. A
    // failed ASSERT inside such a lambda leaves only the lambda, and the test goes on after this
    // call.
    thread.join();
}

TEST(AbiOpen, NewDatabaseInMissingFolderChain) {
    TempDir dir;
    const std::string path = dir.file("a/b/c/vermilux.db");
    Handle handle(path);
    ASSERT_TRUE(handle) << vermilux_last_error();

    EXPECT_EQ(execute(handle.get(), R"({"op":"core.info"})"), kCoreInfoReply);
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        // The mask drops the file type bits that st_mode also carries. What is left must be
        // exactly 0700, so each created folder is open to its owner alone.
        struct stat info {};
        // Fatal, because after a failed stat the zeroed struct would only produce a misleading
        // mode mismatch.
        ASSERT_EQ(::stat(dir.file(folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }

    // The handle is still open here, so the schema is read from a database in use.
    RawDb db(path);
    EXPECT_EQ(db.integer("PRAGMA user_version"), 6);
    // SQLite reserves the sqlite_ prefix for its own objects, such as sqlite_sequence, so the
    // filter leaves the schema's own tables. A migration that adds or drops a table has to change
    // this count, and user_version above if it raises it.
    EXPECT_EQ(
        db.integer("SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"), 26);
    // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY constraints are named
    // sqlite_autoindex_..., so only those created explicitly are counted.
    EXPECT_EQ(
        db.integer("SELECT count(*) FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'"), 11);
    // WAL mode is stored in the database file, which is why another connection can see what open
    // chose.
    EXPECT_EQ(db.column_list("PRAGMA journal_mode"), "wal");
}

TEST(AbiOpen, AbiVersionIsOne) {
    EXPECT_EQ(vermilux_abi_version(), 1u);
}

TEST(AbiOpen, FolderBlockedByAFileFails) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is on disk before open
    // runs.
    std::ofstream(dir.file("plain")) << "x";
    on_fresh_thread([&] {
        // "plain" is a regular file, so making "plain/sub" beneath it fails with ENOTDIR, whose
        // system text ends the expected message.
        EXPECT_EQ(vermilux_open(dir.file("plain/sub/vermilux.db").c_str()), nullptr);
        EXPECT_STREQ(vermilux_last_error(), "Could not create the directory: Not a directory");
    });
}

// Runs a test with a temporary folder as the working folder. The working folder belongs to the
// whole process, so these tests must not share a process with others running at the same time that
// use relative paths.
class InWorkingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the switch, since TearDown needs it to go back.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time dir_ goes away.
    void TearDown() override { std::filesystem::current_path(previous_); }

    TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(InWorkingFolder, BareFileNameOpensInTheWorkingFolder) {
    Handle handle("vermilux.db");
    ASSERT_TRUE(handle) << vermilux_last_error();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / "vermilux.db"));
}

// The path is a file name even where SQLite would read "file:" as a URI, so a
// path cannot switch the database to memory, read-only or another file.
TEST_F(InWorkingFolder, UriLookingPathIsAPlainFileName) {
    // Read as a URI this would mean an in-memory database called vx.db, with no file written. The
    // two checks at the end tell the readings apart: the full text must exist as a file name and
    // "vx.db" must not.
    const std::string name = "file:vx.db?mode=memory";
    {
        Handle handle(name);
        ASSERT_TRUE(handle) << vermilux_last_error();
        EXPECT_EQ(execute(handle.get(), R"({"op":"core.info"})"), kCoreInfoReply);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / name));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "vx.db"));
}

TEST(AbiOpen, SamePathTwiceGivesIndependentHandles) {
    TempDir dir;
    const std::string path = dir.file("vermilux.db");
    auto* first = vermilux_open(path.c_str());
    auto* second = vermilux_open(path.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Were one handle shared between both opens, closing the first would break the request made on
    // the second below.
    EXPECT_NE(first, second);
    vermilux_close(first);
    EXPECT_EQ(execute(second, R"({"op":"core.info"})"), kCoreInfoReply);
    vermilux_close(second);
    // Null must be accepted by both release functions. There is no expectation to check: returning
    // normally is the pass.
    vermilux_close(nullptr);
    vermilux_string_free(nullptr);
}

struct EnvelopeCase {
    // Becomes the test's name suffix, so it must be unique in the list and hold only characters
    // GoogleTest allows there, which rules out spaces and dashes.
    const char* name;
    std::string request;
    std::string reply;
};

class AbiEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// EnvelopeCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const EnvelopeCase& c, std::ostream* out) {
    *out << c.request;
}

TEST_P(AbiEnvelope, Reply) {
    TempDir dir;
    Handle handle(dir.file("vermilux.db"));
    ASSERT_TRUE(handle);
    on_fresh_thread([&] {
        // The comparison is made on the new thread so that the empty last error checked next can
        // only reflect this request.
        EXPECT_EQ(execute(handle.get(), GetParam().request), GetParam().reply);
        EXPECT_STREQ(vermilux_last_error(), "") << "an op failure is a reply, not a call failure";
    });
}

const std::string kInvalidJson = "JSON de solicitud inv\u00e1lido: ";

// Columns count from 1 within a line. In TrailingValue the first object fills columns 1 to 18 and
// a blank takes 19, so the second brace is at 20. In PositionOnSecondLine the quoted key takes 9
// columns and the blank 1, which puts the stray 1 at column 11. The nesting pair brackets the
// limit: 128 open brackets fail at the last one, while the request object plus 126 arrays makes
// 127 levels and passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbiEnvelope,
    ::testing::Values(
        EnvelopeCase{"PayloadMissing", R"({"op":"core.info"})", kCoreInfoReply},
        EnvelopeCase{"PayloadEmpty", R"({"op":"core.info","payload":{}})", kCoreInfoReply},
        EnvelopeCase{"PayloadNull", R"({"op":"core.info","payload":null})", kCoreInfoReply},
        EnvelopeCase{"PayloadArray", R"({"op":"core.info","payload":[1,{"a":2}]})", kCoreInfoReply},
        EnvelopeCase{"ExtraMembers", R"({"x":1,"op":"core.info","y":[]})", kCoreInfoReply},
        EnvelopeCase{"TrailingBlanks", "{\"op\":\"core.info\"} \t\r\n ", kCoreInfoReply},
        EnvelopeCase{"NullPayloadReadsNoMember", R"({"op":"history.list","payload":null})",
                     R"({"data":[],"ok":true})"},
        EnvelopeCase{"UnknownOp", R"({"op":"nope.nope"})",
                     failure("unknown_op", "Unknown operation: nope.nope")},
        EnvelopeCase{"NoPayloadMember", R"({"op":"promptproject.export"})",
                     failure("invalid_argument", "Missing required field 'prompt_project_id'")},
        EnvelopeCase{"Array", "[]", failure("invalid_argument", "Falta el campo 'op'")},
        EnvelopeCase{"String", R"("core.info")", failure("invalid_argument", "Falta el campo 'op'")},
        EnvelopeCase{"NoOp", R"({"payload":{}})", failure("invalid_argument", "Falta el campo 'op'")},
        EnvelopeCase{"OpNumber", R"({"op":5})", failure("invalid_argument", "Falta el campo 'op'")},
        EnvelopeCase{"OpNull", R"({"op":null})", failure("invalid_argument", "Falta el campo 'op'")},
        EnvelopeCase{
            "OpenBrace", "{",
            failure("invalid_argument", kInvalidJson + "EOF while parsing an object at line 1 column 1")},
        EnvelopeCase{"Letters", "abc",
                     failure("invalid_argument", kInvalidJson + "expected value at line 1 column 1")},
        EnvelopeCase{
            "Empty", "",
            failure("invalid_argument", kInvalidJson + "EOF while parsing a value at line 1 column 0")},
        EnvelopeCase{"TrailingValue", R"({"op":"core.info"} {})",
                     failure("invalid_argument", kInvalidJson + "trailing characters at line 1 column 20")},
        EnvelopeCase{
            "Nested128", std::string(128, '[') + std::string(128, ']'),
            failure("invalid_argument", kInvalidJson + "recursion limit exceeded at line 1 column 128")},
        EnvelopeCase{"Nested127",
                     R"({"op":"core.info","payload":)" + std::string(126, '[') + std::string(126, ']') + "}",
                     kCoreInfoReply},
        EnvelopeCase{"PositionOnSecondLine", "{\"op\":\"core.info\",\n\"payload\" 1}",
                     failure("invalid_argument", kInvalidJson + "expected `:` at line 2 column 11")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AbiEnvelope, AgentRolesExact) {
    TempDir dir;
    Handle handle(dir.file("vermilux.db"));
    ASSERT_TRUE(handle);
    const std::string expected =
        R"({"data":[)"
        R"({"id":"arquitecto","level":"sistema","name":"1 )"
        "\u00b7"
        R"( Map the whole system",)"
        R"("responsibility":"Reads and proposes systems, subsystems and their connections. Answers like: )"
        R"('your app has 3 subsystems and the payment one has no error path'.",)"
        R"("scope":"Use when the question is about the entire product: what exists, how it relates, )"
        R"(what is missing at the top level."},)"
        R"({"id":"ingeniero","level":"subsistema","name":"2 )"
        "\u00b7"
        R"( Plan one piece",)"
        R"("responsibility":"Designs components and processes, writes the pseudocode and the local spec )"
        R"(with acceptance criteria. Answers like: 'this decision needs a third branch and these two fields'.",)"
        R"("scope":"Use when designing or reviewing a single part: a screen, a process, a module )"
        "\u2014"
        R"( before any code exists."},)"
        R"({"id":"implementador","level":"componente","name":"3 )"
        "\u00b7"
        R"( Build the approved code",)"
        R"("responsibility":"Implements exactly the bounded context unit: respects the interfaces, )"
        R"(constraints and acceptance criteria of the spec; never redesigns on its own.",)"
        R"("scope":"Use when the piece is already approved and what remains is writing or fixing its real )"
        R"(code."}],"ok":true})";
    // The payload member "x" means nothing to this op and must not change the reply.
    EXPECT_EQ(execute(handle.get(), R"({"op":"agent.roles","payload":{"x":1}})"), expected);
}

// ---- call-level failures and the last error ----

TEST(AbiLastError, EmptyOnAFreshThread) {
    on_fresh_thread([] {
        ASSERT_NE(vermilux_last_error(), nullptr);
        EXPECT_STREQ(vermilux_last_error(), "");
    });
}

TEST(AbiLastError, CallFailures) {
    TempDir dir;
    Handle handle(dir.file("vermilux.db"));
    ASSERT_TRUE(handle);
    // The bytes ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids. The rest of the
    // request is well formed, so only the encoding can cause the refusal.
    const std::string bad_request = "{\"op\":\"core.info\",\"payload\":\"\xED\xA0\x80\"}";

    struct Case {
        const char* name;
        std::function<bool()> call;  // true when the call returned null
        const char* last_error;
    };
    // BothNull fixes the order of the checks: the handle is tested before the request, so its
    // message wins.
    const Case cases[] = {
        {"NullPath", [] { return vermilux_open(nullptr) == nullptr; }, "db_path nulo"},
        {"NullHandle", [] { return vermilux_execute(nullptr, R"({"op":"core.info"})") == nullptr; },
         "handle nulo"},
        {"BothNull", [] { return vermilux_execute(nullptr, nullptr) == nullptr; }, "handle nulo"},
        {"NullRequest", [&] { return vermilux_execute(handle.get(), nullptr) == nullptr; }, "request nulo"},
        {"BadUtf8Request", [&] { return vermilux_execute(handle.get(), bad_request.c_str()) == nullptr; },
         "request no es UTF-8 v\u00e1lido"},
    };
    for (const Case& c : cases) {
        // A new thread per case keeps a text left by one case from satisfying the next.
        on_fresh_thread([&] {
            EXPECT_TRUE(c.call()) << c.name;
            EXPECT_STREQ(vermilux_last_error(), c.last_error) << c.name;
        });
    }
}

TEST(AbiLastError, BadUtf8PathTouchesNoFile) {
    TempDir dir;
    // C0 AF is an overlong form of "/", so the path is not UTF-8 even though the file system might
    // take the bytes as a name.
    const std::string path = dir.file("\xC0\xAF/vermilux.db");
    on_fresh_thread([&] {
        EXPECT_EQ(vermilux_open(path.c_str()), nullptr);
        EXPECT_STREQ(vermilux_last_error(), "db_path no es UTF-8 v\u00e1lido");
    });
    // An empty folder shows that the path was refused before any parent folder or database was
    // created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(AbiLastError, SuccessKeepsTheEarlierText) {
    TempDir dir;
    on_fresh_thread([&] {
        // Plants the text that the successful open, the good reply and the op failure below must
        // all leave alone. A caller should therefore read the last error only after a call has
        // returned null.
        EXPECT_EQ(vermilux_execute(nullptr, "{}"), nullptr);
        Handle handle(dir.file("vermilux.db"));
        ASSERT_TRUE(handle);
        EXPECT_EQ(execute(handle.get(), R"({"op":"core.info"})"), kCoreInfoReply);
        EXPECT_EQ(execute(handle.get(), R"({"op":"nope.nope"})"),
                  failure("unknown_op", "Unknown operation: nope.nope"));
        EXPECT_STREQ(vermilux_last_error(), "handle nulo");
    });
}

TEST(AbiLastError, PerThread) {
    std::atomic<bool> other_failed{false};
    on_fresh_thread([&] {
        EXPECT_EQ(vermilux_open(nullptr), nullptr);
        std::thread other([&] {
            EXPECT_EQ(vermilux_execute(nullptr, nullptr), nullptr);
            // Proves that the inner thread ran its failing call, so the outer thread's unchanged
            // text is not just the result of nothing having happened.
            other_failed = true;
            EXPECT_STREQ(vermilux_last_error(), "handle nulo");
        });
        // Joined before the outer text is read, so the other thread's failure has certainly
        // happened by then.
        other.join();
        EXPECT_TRUE(other_failed);
        EXPECT_STREQ(vermilux_last_error(), "db_path nulo");
    });
}

// Well-formed UTF-8 only: overlong forms, surrogates, code points past
// U+10FFFF and broken sequences are refused before parsing.
TEST(AbiLastError, Utf8Validation) {
    TempDir dir;
    Handle handle(dir.file("vermilux.db"));
    ASSERT_TRUE(handle);
    struct Case {
        const char* bytes;
        bool valid;
    };
    // Cases sit on both sides of each boundary. E0 9F BF would be U+07FF in three bytes, where two
    // are enough, while E0 A0 80 is U+0800, the first that needs three. ED 9F BF is U+D7FF, just
    // below the surrogates, and F4 8F BF BF is U+10FFFF, the last code point.
    const Case cases[] = {
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x80\xAF", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x80\x80\xAF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},
        {"\xE2\x82", false},
        {"\xC3", false},
        {"\xE2\x28\xA1", false},
        {"\xC2\x80", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEE\x80\x80", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC3\xB1\xE2\x82\xAC", true},
    };
    for (const Case& c : cases) {
        // The closing quote follows the bytes directly, so a cut-off sequence such as E2 82 meets
        // a quote where its last continuation byte should be.
        const std::string request = std::string(R"({"op":"core.info","payload":")") + c.bytes + "\"}";
        EXPECT_EQ(execute(handle.get(), request), c.valid ? kCoreInfoReply : "<null>")
            << testing::PrintToString(std::string(c.bytes));
    }
}

// ---- concurrency ----

TEST(AbiConcurrency, TwoThreadsOnOneHandle) {
    TempDir dir;
    Handle handle(dir.file("vermilux.db"));
    ASSERT_TRUE(handle);
    std::atomic<int> wrong{0};
    // Captures by reference, so both threads must be joined before this test's locals go out of
    // scope. Mismatches are counted in an atomic and checked once at the end.
    auto worker = [&](const char* request, const std::string& reply) {
        for (int i = 0; i < 300; ++i) {
            if (execute(handle.get(), request) != reply) ++wrong;
        }
    };
    // The two threads send different requests, so a reply handed to the wrong caller counts as
    // wrong, as does a damaged one.
    std::thread first(worker, R"({"op":"core.info"})", std::string(kCoreInfoReply));
    std::thread second(worker, R"({"op":"history.list","payload":{"limit":5}})", R"({"data":[],"ok":true})");
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}

TEST(AbiConcurrency, TwoHandlesOnOneFile) {
    TempDir dir;
    const std::string path = dir.file("vermilux.db");
    std::atomic<int> wrong{0};
    auto worker = [&] {
        Handle handle(path);
        // A failed open counts as one error and ends the worker, since there is no handle to send
        // requests on.
        if (!handle) {
            ++wrong;
            return;
        }
        for (int i = 0; i < 300; ++i) {
            if (execute(handle.get(), R"({"op":"history.list"})") != R"({"data":[],"ok":true})") ++wrong;
        }
    };
    // The file exists before the two race, so neither migrates it.
    { Handle first(path); }
    std::thread first(worker);
    std::thread second(worker);
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
