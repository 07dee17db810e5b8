/*
 * Repeated keys are filed under the address of the object's member table during the parse, then
 * reach the readers through a per-thread pointer. from_request_value picks that pointer up, and
 * ValueSource looks up each object it reads as a record. The addresses must therefore still be
 * those of the parsed value.
 */
#include "json/repeats.h"

#include <algorithm>

namespace vx::json {

namespace {

thread_local const RepeatedKeys* active_keys = nullptr;

}  // namespace

void RepeatedKeys::add(const Value::object_t& object, std::string_view key) {
    std::vector<std::string>& keys = keys_[&object];
    // ValueSource::Map finds keys by binary search, so the order must hold; a key met a third time
    // adds nothing.
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key) keys.emplace(at, key);
}

void RepeatedKeys::forget(const Value& value) {
    if (keys_.empty() || !value.is_structured()) return;
    // Iterative, so a deep value costs no stack.
    std::vector<const Value*> pending{&value};
    while (!pending.empty()) {
        const Value* next = pending.back();
        pending.pop_back();
        if (next->is_object()) {
            const auto& members = next->get_ref<const Value::object_t&>();
            // A later object could be allocated at the same address and would inherit these keys.
            keys_.erase(&members);
            for (const auto& member : members) {
                if (member.second.is_structured()) pending.push_back(&member.second);
            }
        } else if (next->is_array()) {
            for (const Value& item : next->get_ref<const Value::array_t&>()) {
                if (item.is_structured()) pending.push_back(&item);
            }
        }
    }
}

const std::vector<std::string>* RepeatedKeys::find(const Value::object_t& object) const {
    const auto found = keys_.find(&object);
    return found != keys_.end() ? &found->second : nullptr;
}

RepeatedKeysScope::RepeatedKeysScope(const RepeatedKeys& keys) noexcept : previous_(active_keys) {
    // Only the address is kept, so `keys` must outlive the scope. An empty record becomes null,
    // which spares readers a lookup per object.
    active_keys = keys.empty() ? nullptr : &keys;
}

RepeatedKeysScope::~RepeatedKeysScope() {
    // Nested scopes must end in reverse order, on the thread that opened them.
    active_keys = previous_;
}

const RepeatedKeys* active_repeated_keys() noexcept {
    return active_keys;
}

}  // namespace vx::json
