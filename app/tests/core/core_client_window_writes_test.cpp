// The window's connection and an import on another one: its writes wait
// for the import gate through the window's wait, its reads and the
// workers' calls never do, and a write inside the caller's own hold of the
// gate goes straight on.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "core/import_gate.h"
#include "core/vermilux_core.h"
#include "support/import_holder.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::ImportHolder;
using testing::realCorePath;

class WindowWrites : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(realCorePath());
        core->open(folder.filePath(QStringLiteral("vermilux.db")));
    }

    qsizetype projectCount() { return core->listProjects().size(); }

    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
};

TEST(WindowWriteOps, ReadsAreToldFromWrites) {
    const struct {
        const char* op;
        bool read;
    } cases[] = {
        {"project.list", true},
        {"project.get", true},
        {"blueprint.get", true},
        {"blueprint.validate", true},
        {"blueprint.export", true},
        {"promptproject.master_prompt", true},
        {"pseudocode.simulate", true},
        {"core.info", true},
        {"project.create", false},
        {"project.update", false},
        {"blueprint.save", false},
        {"blueprint.import", false},
        {"mockup.save", false},
        {"promptproject.save", false},
        // Creates the project's document when it has none.
        {"promptproject.from_project", false},
        {"skill.seed", false},
        {"demo.seed", false},
        // An op the list does not know may write.
        {"project.archive", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VermiluxCore::isReadOp(QString::fromLatin1(c.op)), c.read) << c.op;
}

TEST_F(WindowWrites, AWriteWaitsForTheImportAndIsMadeOnceItIsStored) {
    auto holder = std::make_unique<ImportHolder>();
    int waits = 0;
    core->setImportWait([&] {
        ++waits;
        // Nothing was written while the import held the gate.
        EXPECT_EQ(projectCount(), 0);
        holder->letGo();
    });
    // Reads go on beside the import.
    EXPECT_EQ(projectCount(), 0);
    EXPECT_EQ(waits, 0);

    core->createProject(QStringLiteral("Tienda"), QString());
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(projectCount(), 1);
    // The write left the gate it took.
    EXPECT_FALSE(ImportGate::instance().held());
}

// An import that comes first again when the gate is left: the write waits
// once more, and is made once the gate is free.
TEST_F(WindowWrites, AWriteWaitsForEachImportAhead) {
    auto holder = std::make_unique<ImportHolder>();
    int waits = 0;
    core->setImportWait([&] {
        ++waits;
        holder.reset();
        if (waits == 1) holder = std::make_unique<ImportHolder>();
    });
    core->createProject(QStringLiteral("Tienda"), QString());
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(projectCount(), 1);
    EXPECT_FALSE(ImportGate::instance().held());
}

// The editor holds the gate for its own writes: those are not held again.
TEST_F(WindowWrites, AWriteInsideTheCallersOwnHoldGoesStraightOn) {
    int waits = 0;
    core->setImportWait([&] {
        ++waits;
        throw std::runtime_error("held behind its own hold");
    });
    {
        const ImportGateHold hold(ImportGateHold::Mode::ifFree);
        ASSERT_TRUE(hold.holds());
        EXPECT_NO_THROW(core->createProject(QStringLiteral("Tienda"), QString()));
        // Still the caller's until its hold ends.
        EXPECT_TRUE(ImportGate::instance().heldHere());
    }
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(projectCount(), 1);
    EXPECT_FALSE(ImportGate::instance().held());
}

// A connection with no wait set (tests, no window) and a worker's write as
// ever, whoever holds the gate.
TEST_F(WindowWrites, ConnectionsWithoutAWaitDoNotWait) {
    const ImportHolder holder;
    core->createProject(QStringLiteral("Uno"), QString());
    int waits = 0;
    core->setImportWait([&] { ++waits; });
    const std::unique_ptr<VermiluxCore> worker = VermiluxCore::connectTo(core->place());
    worker->createProject(QStringLiteral("Dos"), QString());
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(projectCount(), 2);
    EXPECT_TRUE(ImportGate::instance().held());
}

}  // namespace
}  // namespace vx::app
