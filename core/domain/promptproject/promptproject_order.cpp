/*
 * Puts build tasks in dependency order and answers whether one task id reaches another. Ordering
 * keeps placing the smallest id whose dependencies are all placed, while reachability walks
 * depends_on once per starting task, keeps the sorted result as a slice of one shared vector and
 * searches that slice on later queries. Both work on views into the document's strings, so the
 * document must stay alive and unchanged meanwhile.
 */
#include "domain/promptproject/promptproject_order.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "domain/promptproject/promptproject.h"

namespace vx {

TaskOrder order_build_tasks(const PromptProject& document) {
    // Keyed by the id's bytes (std::string_view order), so the ready set hands
    // out the smallest id first.
    std::map<std::string_view, std::size_t> in_degree;
    for (const BuildTask& task : document.tasks)
        in_degree.try_emplace(task.id, 0);

    std::map<std::string_view, std::vector<std::string_view>> dependents;
    for (const BuildTask& task : document.tasks) {
        for (const std::string& dependency : task.depends_on) {
            // A self-dependency or an id that no task bears must not be counted: nothing would
            // ever bring that count back to 0, and the task would be reported as unplaceable.
            if (dependency == task.id || !in_degree.contains(dependency)) continue;
            // A dependency listed twice counts twice and is also entered twice in dependents, so
            // the count still comes down to exactly 0.
            ++in_degree[task.id];
            dependents[dependency].push_back(task.id);
        }
    }

    std::set<std::string_view> ready;
    for (const auto& [id, count] : in_degree)
        if (count == 0) ready.insert(id);

    TaskOrder result;
    while (!ready.empty()) {
        const std::string_view id = *ready.begin();
        ready.erase(ready.begin());
        result.ids.emplace_back(id);
        const auto found = dependents.find(id);
        if (found == dependents.end()) continue;
        for (std::string_view dependent : found->second)
            if (--in_degree[dependent] == 0) ready.insert(dependent);
    }
    // Tasks sharing an id have one entry in in_degree, so tasks a, a, b place 2 ids for 3 tasks
    // and fall through as a failure.
    if (result.ids.size() == document.tasks.size()) return result;

    // An id that ever reached 0 was placed, so what is still counted is exactly
    // what could not be placed.
    result.ok = false;
    result.ids.clear();
    for (const auto& [id, count] : in_degree)
        if (count > 0) result.ids.emplace_back(id);
    return result;
}

TaskReach::TaskReach(const PromptProject& document)
    : tasks_(document.tasks), closures_(document.tasks.size()), visited_in_(document.tasks.size(), 0) {
    first_task_.reserve(tasks_.size());
    for (std::size_t i = 0; i < tasks_.size(); ++i)
        first_task_.try_emplace(tasks_[i].id, i);
}

bool TaskReach::reaches(std::string_view start, std::string_view goal) {
    if (start == goal) return true;
    const auto task = first_task_.find(start);
    // A dead end's closure is itself.
    if (task == first_task_.end()) return false;
    const Closure& closure = closure_of(task->second);
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(closure.begin);
    const auto last = members_.begin() + static_cast<std::ptrdiff_t>(closure.end);
    return std::binary_search(first, last, goal);
}

// Slices are kept as indexes because members_ may reallocate as later walks append to it;
// closures_ keeps its size, so the returned reference stays valid.
const TaskReach::Closure& TaskReach::closure_of(std::size_t start) {
    Closure& closure = closures_[start];
    if (closure.walked) return closure;
    // Walks are numbered from 1, so no task counts as visited before the first.
    const std::size_t walk = ++walks_;
    closure.begin = members_.size();
    pending_.assign(1, tasks_[start].id);
    while (!pending_.empty()) {
        const std::string_view id = pending_.back();
        pending_.pop_back();
        const auto task = first_task_.find(id);
        if (task == first_task_.end()) {
            // Dead ends may be met more than once; the sort below keeps one.
            members_.push_back(id);
            continue;
        }
        if (visited_in_[task->second] == walk) continue;
        visited_in_[task->second] = walk;
        members_.push_back(id);
        for (const std::string& dependency : tasks_[task->second].depends_on)
            pending_.push_back(dependency);
    }
    // Taken only after the walk, since push_back may have moved the vector. This slice is the
    // tail, so earlier closures are not disturbed.
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(closure.begin);
    std::sort(first, members_.end());
    members_.erase(std::unique(first, members_.end()), members_.end());
    closure.end = members_.size();
    closure.walked = true;
    return closure;
}

bool task_depends_transitively(const PromptProject& document, std::string_view start, std::string_view goal) {
    return TaskReach(document).reaches(start, goal);
}

}  // namespace vx
