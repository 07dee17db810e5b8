// Keys met twice in one object of a parsed request. A request keeps the later
// of two equal keys, as every free value does; a reader that must refuse the
// repeat (an assistant proposal) finds the objects that had one here and sees
// the key a second time, so the record's own "duplicate field `k`" names it.
//
//   RepeatedKeys repeats;
//   Value request = parse_text(text, {.repeated_keys = &repeats});
//   RepeatedKeysScope scope(repeats);             // while the request runs
//   Proposal p = from_request_value<Proposal>(payload["proposal"]);
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/json.h"

namespace vx::json {

class RepeatedKeys {
public:
    // An object is known by its member table, which stays where it is while
    // the value holding it moves.
    void add(const Value::object_t& object, std::string_view key);
    // Drops what was recorded for the objects inside `value`, before a
    // repeated key's later value replaces it and frees its tables.
    void forget(const Value& value);
    // The keys met twice in `object`, sorted and without repeats; null when
    // it had none.
    const std::vector<std::string>* find(const Value::object_t& object) const;
    bool empty() const noexcept { return keys_.empty(); }

private:
    // Keys are appended as met and put in order at the first look, so an
    // object that repeats many keys costs no more than its reading.
    struct Keys {
        std::vector<std::string> keys;
        bool sorted = true;
    };
    mutable std::unordered_map<const Value::object_t*, Keys> keys_;
};

// While alive, the request readers of this thread consult `keys`; scopes nest.
class RepeatedKeysScope {
public:
    explicit RepeatedKeysScope(const RepeatedKeys& keys) noexcept;
    ~RepeatedKeysScope();
    RepeatedKeysScope(const RepeatedKeysScope&) = delete;
    RepeatedKeysScope& operator=(const RepeatedKeysScope&) = delete;

private:
    const RepeatedKeys* previous_;
};

// The record of the request running on this thread; null outside a request
// or when it repeated no key.
const RepeatedKeys* active_repeated_keys() noexcept;

}  // namespace vx::json
