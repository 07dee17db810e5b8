#include "domain/promptproject/promptproject_order.h"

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
            if (dependency == task.id || !in_degree.contains(dependency)) continue;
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
    if (result.ids.size() == document.tasks.size()) return result;

    // An id that ever reached 0 was placed, so what is still counted is exactly
    // what could not be placed.
    result.ok = false;
    result.ids.clear();
    for (const auto& [id, count] : in_degree)
        if (count > 0) result.ids.emplace_back(id);
    return result;
}

TaskReach::TaskReach(const PromptProject& document) {
    for (const BuildTask& task : document.tasks)
        first_task_.try_emplace(task.id, &task);
}

bool TaskReach::reaches(std::string_view start, std::string_view goal) {
    if (start == goal) return true;
    auto [closure, fresh] = closures_.try_emplace(start);
    if (fresh) {
        std::vector<std::string_view> stack{start};
        while (!stack.empty()) {
            const std::string_view id = stack.back();
            stack.pop_back();
            if (!closure->second.insert(id).second) continue;
            const auto task = first_task_.find(id);
            if (task == first_task_.end()) continue;
            for (const std::string& dependency : task->second->depends_on)
                stack.push_back(dependency);
        }
    }
    return closure->second.contains(goal);
}

bool task_depends_transitively(const PromptProject& document, std::string_view start, std::string_view goal) {
    return TaskReach(document).reaches(start, goal);
}

}  // namespace vx
