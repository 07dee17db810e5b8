// A set of small keys that view what they stand for (ids as string_views),
// held in one block of slots with linear probing: no allocation per key, so a
// check over thousands of nodes neither pays one nor scatters its keys over
// the heap.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

template <class Key, class Hash = std::hash<Key>>
class FlatSet {
public:
    // Room for `expected` keys before the first growth.
    explicit FlatSet(std::size_t expected = 0) { rehash(slots_for(expected)); }

    // True when the key was not there yet.
    bool insert(const Key& key) {
        if ((size_ + 1) * 4 > slots_.size() * 3) rehash(slots_.size() * 2);
        std::size_t at = find_slot(key);
        if (used_[at]) return false;
        slots_[at] = key;
        used_[at] = 1;
        ++size_;
        return true;
    }
    bool contains(const Key& key) const { return used_[find_slot(key)] != 0; }
    std::size_t size() const noexcept { return size_; }

private:
    static std::size_t slots_for(std::size_t expected) {
        std::size_t slots = 16;
        while (slots * 3 < expected * 4 + 4)
            slots *= 2;
        return slots;
    }
    // The key's slot, or the empty one where it would go.
    std::size_t find_slot(const Key& key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash_(key) & mask;
        while (used_[at] && !(slots_[at] == key))
            at = (at + 1) & mask;
        return at;
    }
    void rehash(std::size_t slots) {
        std::vector<Key> keys = std::move(slots_);
        std::vector<unsigned char> used = std::move(used_);
        slots_.assign(slots, Key{});
        used_.assign(slots, 0);
        size_ = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!used[i]) continue;
            const std::size_t at = find_slot(keys[i]);
            slots_[at] = keys[i];
            used_[at] = 1;
            ++size_;
        }
    }

    std::vector<Key> slots_;
    std::vector<unsigned char> used_;
    std::size_t size_ = 0;
    Hash hash_;
};

}  // namespace vx
