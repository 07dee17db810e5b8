// The build tasks of a prompt-project document put in dependency order.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vx {

struct PromptProject;
struct BuildTask;

// Success: every task after the tasks it depends on, ready ties broken by the
// smallest id in byte order. Failure: the ids that cannot be placed (cycle
// members and what depends on them), ascending; empty when only duplicate ids
// kept the order short.
struct TaskOrder {
    bool ok = true;
    std::vector<std::string> ids;
};

TaskOrder order_build_tasks(const PromptProject& document);

// Which task ids a task reaches along depends_on, each id leading to the first
// task that bears it and ids of no task being dead ends. A start's closure is
// walked once and kept, so asking about many pairs stays cheap. Holds views of
// the document's ids: the document must outlive it.
class TaskReach {
public:
    explicit TaskReach(const PromptProject& document);

    // True when `goal` is `start` or lies in its closure.
    bool reaches(std::string_view start, std::string_view goal);

private:
    std::unordered_map<std::string_view, const BuildTask*> first_task_;
    std::unordered_map<std::string_view, std::unordered_set<std::string_view>> closures_;
};

// True when `goal` is `start` or is reached from it along depends_on, each id
// leading to the first task that bears it.
bool task_depends_transitively(const PromptProject& document, std::string_view start, std::string_view goal);

}  // namespace vx
