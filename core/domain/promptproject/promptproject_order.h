// The build tasks of a prompt-project document put in dependency order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // The closure of the first task that bears an id, sorted, at
    // [begin, end) of members_.
    struct Closure {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool walked = false;
    };
    const Closure& closure_of(std::size_t task);

    const std::vector<BuildTask>& tasks_;
    std::unordered_map<std::string_view, std::size_t> first_task_;
    std::vector<Closure> closures_;
    // Every walked closure, one after another.
    std::vector<std::string_view> members_;
    // Scratch of a walk: the ids still to visit, and the number of the last
    // walk that visited each task.
    std::vector<std::string_view> pending_;
    std::vector<std::size_t> visited_in_;
    std::size_t walks_ = 0;
};

// True when `goal` is `start` or is reached from it along depends_on, each id
// leading to the first task that bears it.
bool task_depends_transitively(const PromptProject& document, std::string_view start, std::string_view goal);

}  // namespace vx
