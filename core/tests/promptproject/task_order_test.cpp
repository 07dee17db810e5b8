/*
 * Checks how build tasks are ordered by their dependencies and whether one task depends on another
 * through any number of steps. Both tests build small documents with with_tasks. The ordering is
 * compared as a whole list, since ties are settled by byte order and the result is therefore
 * fixed. The reachability question is asked in two ways, by a free function and by a TaskReach
 * object, which must agree.
 */
#include "domain/promptproject/promptproject_order.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "domain/promptproject/promptproject.h"

namespace vx {
namespace {

using Ids = std::vector<std::string>;

// Tasks as (id, depends_on) in document order.
PromptProject with_tasks(const std::vector<std::pair<std::string, Ids>>& tasks) {
    PromptProject document;
    for (const auto& [id, depends_on] : tasks) {
        BuildTask task;
        task.id = id;
        task.depends_on = depends_on;
        // Repeated ids are kept as separate tasks, which the duplicate cases rely on.
        document.tasks.push_back(task);
    }
    return document;
}

TEST(TaskOrderTest, OrdersOrReportsWhatCannotBePlaced) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Ids>> tasks;
        bool ok;
        // The full order when ok is true; otherwise the tasks a cycle holds back, or nothing when
        // ids repeat.
        Ids ids;
    };
    // In the worked example t-05 and t-10 are free at once, t-99 names no task and is ignored, and
    // t-01 and t-02 must wait for t-10.
    const Case cases[] = {
        {"worked example",
         {{"t-10", {}}, {"t-02", {"t-10"}}, {"t-01", {"t-10", "t-99"}}, {"t-05", {}}},
         true,
         {"t-05", "t-10", "t-01", "t-02"}},
        {"no tasks", {}, true, {}},
        {"only a self-dependency", {{"a", {"a"}}}, true, {"a"}},
        {"dependency on no task", {{"b", {"zz"}}, {"a", {}}}, true, {"a", "b"}},
        {"the same dependency twice", {{"a", {"b", "b"}}, {"b", {}}}, true, {"b", "a"}},
        {"cycle and what depends on it",
         {{"a", {"b"}}, {"b", {"a"}}, {"c", {"a"}}, {"d", {}}},
         false,
         {"a", "b", "c"}},
        {"duplicate ids without a cycle", {{"x", {}}, {"x", {}}}, false, {}},
        {"duplicate ids, one waiting", {{"x", {"y"}}, {"x", {}}, {"y", {}}}, false, {}},
        {"byte order, not numbers or case",
         {{"t-2", {}}, {"t-10", {}}, {"T-3", {}}},
         true,
         {"T-3", "t-10", "t-2"}},
        {"bytes above ASCII sort last", {{"ñ", {}}, {"z", {}}, {"zz", {}}}, true, {"z", "zz", "ñ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskOrder order = order_build_tasks(with_tasks(c.tasks));
        EXPECT_EQ(order.ok, c.ok);
        EXPECT_EQ(order.ids, c.ids);
    }
}

TEST(TaskOrderTest, TransitiveDependencies) {
    // d depends on c through the first task named c; the second c is never followed.
    const PromptProject document = with_tasks(
        {{"a", {"b"}}, {"b", {"c", "missing"}}, {"c", {"a"}}, {"c", {"d"}}, {"d", {}}, {"e", {"e"}}});
    struct Case {
        const char* start;
        const char* goal;
        bool expected;
    };
    // A name reaches itself even when no task has it, as x does, and a missing task can be a goal.
    // The cycle a, b, c must not keep the search running.
    const Case cases[] = {
        {"a", "c", true},  {"c", "b", true}, {"a", "missing", true}, {"a", "d", false},
        {"d", "a", false}, {"x", "x", true}, {"e", "a", false},      {"missing", "a", false},
    };
    // One object answers all the questions, so whatever it keeps from one must not change the
    // next.
    TaskReach reach(document);
    for (const Case& c : cases) {
        EXPECT_EQ(task_depends_transitively(document, c.start, c.goal), c.expected)
            << c.start << " -> " << c.goal;
        EXPECT_EQ(reach.reaches(c.start, c.goal), c.expected) << c.start << " -> " << c.goal;
    }
}

}  // namespace
}  // namespace vx
