// The credential store through the Secret Service. Runs only inside the
// private session bus and keyring that scripts/with-keyring.sh starts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "services/ai/ai_controller.h"
#include "services/secret_store_keychain.h"

namespace vx::app {
namespace {

// Exercises a real keyring through asynchronous calls: a test starts a request whose callback
// fills a local variable, then spins an event loop until that variable changes. Both tests share
// the fixture's store and its context object. One takes a single entry through write, read and
// remove. The other lets the AI controller save a key, checks that the settings file lacks it, and
// has a second controller load it back.
class KeychainSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in the set-up keeps the test body from running, so outside that session no
        // request reaches the store.
        if (qEnvironmentVariable("VX_KEYRING_SESSION") != QLatin1String("1"))
            GTEST_SKIP() << "needs the private keyring session of scripts/with-keyring.sh";
    }

    // Runs the loop until `finished` holds, at most a few seconds.
    static bool waitFor(const std::function<bool()>& finished) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished()) loop.quit();
        });
        poll.start(20);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // Asked once more after the loop: a timeout gives false, while a result that landed right
        // at the limit still counts.
        return finished();
    }

    QObject context;
    KeychainSecretStore store{QStringLiteral("Vermilux Studio tests")};
};

TEST_F(KeychainSecretStoreTest, WriteReadRemove) {
    std::optional<bool> written;
    store.write(QStringLiteral("t/one"), QStringLiteral("s3cret-ü"), &context,
                [&](bool ok) { written = ok; });
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    ASSERT_TRUE(*written);

    std::optional<SecretRead> read;
    store.read(QStringLiteral("t/one"), &context, [&](const SecretRead& result) { read = result; });
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
    EXPECT_EQ(read->status, SecretRead::Status::found);
    EXPECT_EQ(read->value, QStringLiteral("s3cret-ü"));

    std::optional<bool> removed;
    store.remove(QStringLiteral("t/one"), &context, [&](bool ok) { removed = ok; });
    ASSERT_TRUE(waitFor([&] { return removed.has_value(); }));
    EXPECT_TRUE(*removed);
    // Without the reset the next wait would end at once on the earlier result, which still says
    // found.
    read.reset();
    store.read(QStringLiteral("t/one"), &context, [&](const SecretRead& result) { read = result; });
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
    EXPECT_EQ(read->status, SecretRead::Status::notFound);
}

TEST_F(KeychainSecretStoreTest, SettingsRoundTripKeepsTheKeyOutOfTheFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vermilux/settings.json"));
    {
        auto ai = AiController::load(path, &store);
        ai->selectProvider(QStringLiteral("openai"));
        ai->update({.apiKey = QStringLiteral("sk-round-trip-key")});
        // The controller writes to the store in the background; poll until it landed.
        bool found = false;
        bool reading = false;
        EXPECT_TRUE(waitFor([&] {
            // The predicate runs at each 20 ms poll, so the flag holds it to one read at a time; a
            // miss clears the flag and the next poll asks again.
            if (!found && !reading) {
                reading = true;
                store.read(QString::fromLatin1(AiController::kKeyEntry), &context,
                           [&](const SecretRead& result) {
                               reading = false;
                               found = result.status == SecretRead::Status::found &&
                                       result.value == QStringLiteral("sk-round-trip-key");
                           });
            }
            return found;
        }));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("sk-round-trip-key"));

    auto ai = AiController::load(path, &store);
    // The key arrives after load has returned. The file was just shown not to hold it, so a
    // non-empty value here came from the store.
    ASSERT_TRUE(waitFor([&] { return !ai->settings().apiKey.isEmpty(); }));
    EXPECT_EQ(ai->settings().apiKey, QStringLiteral("sk-round-trip-key"));
    EXPECT_TRUE(ai->isConfigured());
}

}  // namespace
}  // namespace vx::app
