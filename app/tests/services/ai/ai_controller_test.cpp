// The AI controller over a temporary settings file and an in-memory
// credential store: loading, the key's move out of the file, saving, usage
// pricing and the ledger's limit, provider and model choice, model fetching.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "services/ai/ai_controller.h"
#include "services/secret_store_memory.h"
#include "support/await_outcome.h"
#include "support/fake_provider.h"

namespace vx::app {
namespace {

using testing::awaitOutcome;
using testing::FakeProvider;
using testing::FakeReply;

// Drives a controller through its public calls and judges the result in three places: its settings
// and signals, the JSON file on disk, and the entries of the credential store. A test writes a
// file with `put` or leaves it absent, loads a controller, changes something, then reads the file
// back. File contents are checked right after a call, while whatever depends on a store reply
// needs `settle` first. Loading again within a test plays the part of a restart, because the file
// and the store outlive the controller.
class AiControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The subfolder does not exist yet. Tests that never call `put` therefore rely on the
        // first save to create it.
        path = folder.filePath(QStringLiteral("Vermilux/settings.json"));
    }

    // A failed ASSERT returns from this helper only, not from the test that called it. The file is
    // flushed and closed when `file` goes out of scope, so a load that follows sees all the bytes.
    void put(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // An empty name stands for the settings file. A file that cannot be opened reads as empty
    // bytes, the same as a file with nothing in it.
    QByteArray content(const QString& file = QString()) const {
        QFile f(file.isEmpty() ? path : file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    Json stored() const { return Json::parse(content().toStdString()); }
    std::unique_ptr<AiController> load() { return AiController::load(path, &store); }
    // Lets queued store replies arrive.
    static void settle() {
        // Handling one event may queue another, so a single pass could stop short. The passes do
        // not wait for anything, which is enough for queued replies but not for network traffic;
        // fetches go through `awaitOutcome` instead.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    QString path;
    // Declared in the fixture so that it outlives each controller holding its address, and so that
    // a key written by one controller is there for the next.
    MemorySecretStore store;
};

TEST_F(AiControllerTest, LoadCases) {
    struct Case {
        const char* name;
        // nullopt means that no file exists, which is a different case from a file with bad
        // content.
        std::optional<QByteArray> file;
        const char* provider;
        const char* model;
        ReasoningLevel level;
        qint64 promptTotal;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "", "", ReasoningLevel::max, 0},
        {"no ai member", R"({"locale":"es"})", "", "", ReasoningLevel::max, 0},
        {"not JSON", "{broken", "", "", ReasoningLevel::max, 0},
        {"a list", "[1]", "", "", ReasoningLevel::max, 0},
        {"ai not an object", R"({"ai":"x","ai_usage":{"prompt":5}})", "", "", ReasoningLevel::max, 5},
        {"full",
         R"({"ai":{"provider":"openai","model":"gpt-4o-mini","reasoning":"low"},"ai_usage":{"prompt":7}})",
         "openai", "gpt-4o-mini", ReasoningLevel::low, 7},
        // A bad member keeps what came before it, and the usage is still read.
        {"bad member",
         R"({"ai":{"provider":"deepseek","model":3,"reasoning":"off"},"ai_usage":{"prompt":2}})", "deepseek",
         "", ReasoningLevel::max, 2},
        {"usage not an object", R"({"ai":{"provider":"qwen"},"ai_usage":[1]})", "qwen", "",
         ReasoningLevel::max, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the file of the case before has to go, or a case without
        // a file would load it.
        QFile::remove(path);
        if (c.file) put(*c.file);
        const auto ai = load();
        EXPECT_EQ(ai->settings().providerId, QString::fromUtf8(c.provider));
        EXPECT_EQ(ai->settings().model, QString::fromUtf8(c.model));
        EXPECT_EQ(ai->settings().reasoning, c.level);
        EXPECT_EQ(ai->ledger().prompt(), c.promptTotal);
        // Even the full case has no key, neither in clear nor by reference, so a provider and a
        // model alone do not make the controller configured.
        EXPECT_FALSE(ai->isConfigured());
        EXPECT_TRUE(ai->models().isEmpty());
    }
}

TEST_F(AiControllerTest, SavingKeepsOtherOwnersAndTheKeyOutOfTheFile) {
    put(R"({"locale":"es","ai":{"provider":"x","n":1},"entornos":[1]})");
    auto ai = load();
    ai->selectProvider(QStringLiteral("openai"));
    // Only the members named here change; provider and model stay as they were. The designators
    // must follow the declaration order of the struct.
    ai->update({.apiKey = QStringLiteral("sk-secret"), .reasoning = ReasoningLevel::medium});
    settle();
    EXPECT_FALSE(content().contains("sk-secret"));
    // The comparison is byte for byte, so it also fixes the member order. Foreign members keep
    // their place, `ai` is rewritten whole and loses the unknown `n`, and `ai_usage` goes to the
    // end. The model was never set by the test: choosing the provider filled the empty one with
    // its default.
    EXPECT_EQ(content(),
              R"({"locale":"es","ai":{"provider":"openai","api_key_ref":"ai/api_key","model":"gpt-4o-mini",)"
              R"("base_url":"","reasoning":"medium"},"entornos":[1],"ai_usage":{"prompt":0,"completion":0,)"
              R"("cached":0,"reasoning":0,"total":0,"cost":0.0,"calls":[]}})");
    EXPECT_EQ(store.entries().value(QStringLiteral("ai/api_key")), QStringLiteral("sk-secret"));

    // The key comes back from the store, after the load.
    ai = load();
    EXPECT_TRUE(ai->settings().apiKey.isEmpty());
    // The spies can be attached after the load and still miss nothing, because the key arrives
    // through the event loop and not inside `load`.
    QSignalSpy arrived(ai.get(), &AiController::apiKeyArrived);
    QSignalSpy changed(ai.get(), &AiController::changed);
    settle();
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ai->settings().apiKey, QStringLiteral("sk-secret"));
    EXPECT_TRUE(ai->isConfigured());

    // Clearing the key removes the entry and the reference.
    ai->update({.apiKey = QString()});
    settle();
    EXPECT_FALSE(store.entries().contains(QStringLiteral("ai/api_key")));
    // The reference stays in the file as an empty string; the member itself is not removed.
    EXPECT_EQ(stored()["ai"]["api_key_ref"], "");
}

TEST_F(AiControllerTest, ASaveBeforeTheKeyArrivesKeepsIt) {
    store.write(QStringLiteral("ai/api_key"), QStringLiteral("k1"), nullptr, [](bool) {});
    put(R"({"ai":{"provider":"openai","api_key_ref":"ai/api_key","model":"m"}})");
    auto ai = load();
    ai->selectModel(QStringLiteral("m2"));  // saves while the read is on its way
    // The key in memory is still empty here. A save that derived the reference from it would write
    // an empty one, and the stored key would be lost to the next load.
    EXPECT_EQ(stored()["ai"]["api_key_ref"], "ai/api_key");
    settle();
    EXPECT_EQ(ai->settings().apiKey, QStringLiteral("k1"));
    EXPECT_EQ(store.entries().value(QStringLiteral("ai/api_key")), QStringLiteral("k1"));

    // A key typed before the stored one arrives wins.
    ai = load();
    ai->update({.apiKey = QStringLiteral("typed")});
    settle();
    EXPECT_EQ(ai->settings().apiKey, QStringLiteral("typed"));
    EXPECT_EQ(store.entries().value(QStringLiteral("ai/api_key")), QStringLiteral("typed"));
}

TEST_F(AiControllerTest, ClearKeyMovesToTheStore) {
    const QByteArray old = R"({"ai":{"provider":"openai","api_key":"sk-old","model":"gpt-4o-mini"},"x":1})";
    put(old);
    auto ai = load();
    // No `settle` is needed, since a key in clear comes straight from the file and is usable at
    // once.
    EXPECT_EQ(ai->settings().apiKey, QStringLiteral("sk-old"));
    // Until the store confirms, every save keeps the clear key.
    ai->selectModel(QStringLiteral("gpt-4o"));
    EXPECT_EQ(stored()["ai"]["api_key"], "sk-old");
    EXPECT_TRUE(ai->hasClearKey());
    QSignalSpy moved(ai.get(), &AiController::changed);
    settle();
    EXPECT_FALSE(ai->hasClearKey());
    // Only the fact of a notification matters here, not how many there are.
    EXPECT_GE(moved.count(), 1);
    EXPECT_EQ(store.entries().value(QStringLiteral("ai/api_key")), QStringLiteral("sk-old"));
    EXPECT_FALSE(content().contains("sk-old"));
    EXPECT_EQ(stored()["ai"]["api_key_ref"], "ai/api_key");
    EXPECT_EQ(stored()["x"], 1);

    // A store that refuses: the key stays in memory, the file keeps the old
    // clear copy, and a new key never reaches the file.
    MemorySecretStore refusing;
    refusing.setRefusing(true);
    put(old);
    ai = AiController::load(path, &refusing);
    QSignalSpy refused(ai.get(), &AiController::apiKeyNotStored);
    settle();
    // The first refusal is for the move started by the load, the second one below for the newly
    // typed key.
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(ai->settings().apiKey, QStringLiteral("sk-old"));
    ai->update({.apiKey = QStringLiteral("sk-new")});
    settle();
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(ai->settings().apiKey, QStringLiteral("sk-new"));
    EXPECT_FALSE(content().contains("sk-new"));
    // Memory and file now differ on purpose: the session uses the new key, while a later load
    // would find the old one.
    EXPECT_EQ(stored()["ai"]["api_key"], "sk-old");
    EXPECT_TRUE(ai->hasClearKey());
}

TEST_F(AiControllerTest, AnUnparsableFileIsReplacedAfterABackup) {
    put("{not json");
    auto ai = load();
    ai->selectProvider(QStringLiteral("deepseek"));
    EXPECT_EQ(content(path + QStringLiteral(".bak")), "{not json");
    EXPECT_EQ(stored()["ai"]["provider"], "deepseek");
    // Just `ai` and `ai_usage`: nothing of the broken text is carried over, it survives in the
    // backup alone.
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(AiControllerTest, PricingAndTheLedger) {
    auto ai = load();
    FakeProvider provider;
    ai->selectProvider(QStringLiteral("qwen"));
    // This has to come after `selectProvider`, which clears the base URL when it switches to a
    // provider other than custom; in the other order the fetch would miss the fake server.
    ai->update(
        {.apiKey = QStringLiteral("k"), .baseUrl = provider.url(QStringLiteral("/compatible-mode/v1"))});
    provider.script(
        {FakeReply::json(R"({"output":{"total":2,"models":[{"model":"priced","prices":[{"prices":[)"
                         R"({"type":"input_token","price":2},{"type":"output_token","price":6}]}]},)"
                         R"({"model":"half","prices":[{"prices":[{"type":"input_token","price":2}]}]}]}})")});
    // Attached after the setup, so that the signals of the two calls above are not counted.
    QSignalSpy changed(ai.get(), &AiController::changed);
    const auto fetched =
        awaitOutcome<QList<AiModelInfo>>([&](const AiModelsDone& done) { ai->fetchModels(done); });
    ASSERT_TRUE(fetched.ok()) << testing::failureOf(fetched).toStdString();
    EXPECT_EQ(changed.count(), 2);
    ASSERT_EQ(ai->models().size(), 2);

    // Cached tokens are a part of the prompt, so they do not add to the total.
    const auto call = [](const char* model, qint64 prompt, qint64 cached, qint64 completion) {
        AiUsage usage;
        usage.model = QString::fromUtf8(model);
        usage.prompt = prompt;
        usage.cached = cached;
        usage.completion = completion;
        usage.total = prompt + completion;
        usage.time = QDateTime::currentDateTime();
        return usage;
    };
    ai->_recordUsage(call("priced", 1'000'000, 400'000, 500'000));
    // Prices are per million tokens, and cached input costs a tenth: 600,000 at 2 is 1.2, 400,000
    // at 0.2 is 0.08, and 500,000 output at 6 is 3, together 4.28.
    EXPECT_NEAR(*ai->ledger().calls().last().cost, 4.28, 1e-12);
    ai->_recordUsage(call("priced", 1'000'000, 2'000'000, 0));  // cached beyond prompt: all at a tenth
    EXPECT_NEAR(*ai->ledger().calls().last().cost, 0.2, 1e-12);
    // The limit to the prompt applies to the price only; the record keeps the count as reported.
    EXPECT_EQ(ai->ledger().calls().last().cached, 2'000'000);
    ai->_recordUsage(call("priced", 1'000'000, -5, 0));  // negative cached: none
    EXPECT_NEAR(*ai->ledger().calls().last().cost, 2.0, 1e-12);
    ai->_recordUsage(call("half", 1'000'000, 0, 0));
    // One missing price leaves the whole call without a cost, even though this call has no output
    // to charge for.
    EXPECT_FALSE(ai->ledger().calls().last().cost);
    ai->_recordUsage(call("unknown", 1'000'000, 0, 0));
    EXPECT_FALSE(ai->ledger().calls().last().cost);
    // 4.28 + 0.2 + 2.0; the two calls without a cost add nothing.
    EXPECT_NEAR(ai->ledger().cost(), 6.48, 1e-12);
    EXPECT_NEAR(stored()["ai_usage"]["cost"].get<double>(), 6.48, 1e-12);

    // A failed fetch keeps the list and still notifies twice.
    changed.clear();
    provider.script({FakeReply::json("{}", 401)});
    const auto failed =
        awaitOutcome<QList<AiModelInfo>>([&](const AiModelsDone& done) { ai->fetchModels(done); });
    EXPECT_EQ(testing::failureOf(failed), QStringLiteral("Invalid API key (401)"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(ai->models().size(), 2);
    EXPECT_EQ(ai->modelInfo(QStringLiteral("half"))->id, QStringLiteral("half"));
    // Model ids are matched by exact case.
    EXPECT_FALSE(ai->modelInfo(QStringLiteral("Half")));
}

TEST_F(AiControllerTest, LedgerLimitAndTotals) {
    QByteArray calls;
    for (int i = 0; i < 60; ++i) {
        if (i > 0) calls += ',';
        calls += R"({"model":"m)" + QByteArray::number(i) + R"(","prompt":1,"completion":2,"at":)" +
                 QByteArray::number(1'700'000'000'000 + i) + "}";
    }
    // The prompt total is the largest qint64, and the cost is a number written as text. Of the
    // three odd entries at the end, one is kept.
    put(R"({"ai_usage":{"prompt":9223372036854775807,"cost":"1.5","calls":[)" + calls +
        R"(,{"prompt":5},{"model":"no time"},3]}})");
    auto ai = load();
    ASSERT_EQ(ai->ledger().calls().size(), 61);  // no limit while loading
    EXPECT_EQ(ai->ledger().calls().first().time.toMSecsSinceEpoch(), 1'700'000'000'000);
    // The entry kept without a time gets the moment of the load; five seconds allow for a slow
    // machine.
    EXPECT_LE(qAbs(ai->ledger().calls().last().time.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(ai->ledger().cost(), 1.5);

    AiUsage usage;
    usage.model = QStringLiteral("next");
    usage.prompt = 10;
    usage.time = QDateTime::currentDateTime();
    ai->_recordUsage(usage);
    // Adding is what applies the limit: 61 loaded calls and the new one make 62, and the oldest 22
    // go at once.
    EXPECT_EQ(ai->ledger().calls().size(), 40);
    EXPECT_EQ(ai->ledger().calls().last().model, QStringLiteral("next"));
    EXPECT_EQ(ai->ledger().prompt(), std::numeric_limits<qint64>::max());  // held, not wrapped
    EXPECT_EQ(stored()["ai_usage"]["calls"].size(), 40u);

    // The 41st call of a fresh ledger drops the oldest; the totals count all.
    AiUsageLedger ledger;
    for (int i = 0; i < 41; ++i) {
        usage.model = QString::number(i);
        usage.prompt = 1;
        usage.completion = 2;
        usage.total = 3;
        ledger.add(usage);
    }
    EXPECT_EQ(ledger.calls().size(), 40);
    EXPECT_EQ(ledger.calls().first().model, QStringLiteral("1"));
    EXPECT_EQ(ledger.prompt(), 41);
    // 41 calls of 3 tokens. The 40 calls still listed would give only 120, so totals must not be
    // recomputed from the list.
    EXPECT_EQ(ledger.total(), 123);

    ai->resetUsage();
    EXPECT_TRUE(ai->ledger().calls().isEmpty());
    EXPECT_EQ(stored()["ai_usage"].dump(),
              R"({"prompt":0,"completion":0,"cached":0,"reasoning":0,"total":0,"cost":0.0,"calls":[]})");
}

TEST_F(AiControllerTest, SelectProvider) {
    struct Case {
        const char* from;
        const char* model;
        const char* baseUrl;
        const char* to;
        const char* modelAfter;
        const char* baseAfter;
    };
    // A model is replaced when it is blank or the old provider's default, and kept when it is the
    // user's own. Custom has no default, so deepseek-chat becomes empty there. The base URL
    // survives only a switch to custom; even choosing the same provider again clears it.
    const Case cases[] = {
        {"openai", "gpt-4o-mini", "", "anthropic", "claude-sonnet-4-5", ""},
        {"openai", "my-model", "", "anthropic", "my-model", ""},
        {"openai", "  ", "", "deepseek", "deepseek-chat", ""},
        {"deepseek", "deepseek-chat", "", "custom", "", ""},
        {"custom", "x", "https://mine/v1", "openai", "x", ""},
        {"openai", "x", "https://mine/v1", "custom", "x", "https://mine/v1"},
        {"openai", "gpt-4o-mini", "https://b", "openai", "gpt-4o-mini", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        auto ai = load();
        ai->selectProvider(QString::fromUtf8(c.from));
        // Each load picks up what the case before saved, so the model and the base URL are both
        // set here, after the provider, whose selection may alter them.
        ai->update({.baseUrl = QString::fromUtf8(c.baseUrl), .model = QString::fromUtf8(c.model)});
        QSignalSpy changed(ai.get(), &AiController::changed);
        ai->selectProvider(QString::fromUtf8(c.to));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(ai->settings().providerId, QString::fromUtf8(c.to));
        EXPECT_EQ(ai->settings().model, QString::fromUtf8(c.modelAfter));
        EXPECT_EQ(ai->settings().baseUrl, QString::fromUtf8(c.baseAfter));
        EXPECT_EQ(stored()["ai"]["model"], c.modelAfter);
    }
    auto ai = load();
    const QByteArray before = content();
    QSignalSpy changed(ai.get(), &AiController::changed);
    // An unknown id is ignored as a whole: no signal, and the file keeps the bytes the last case
    // left.
    ai->selectProvider(QStringLiteral("nobody"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(content(), before);
}

}  // namespace
}  // namespace vx::app
