#include "common/json_parse.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::app {
namespace {

// Small objects are scanned; from this many members on, an index is kept.
constexpr std::size_t kIndexFrom = 16;

// The members of one object by key: an open-addressing table of positions in
// the object's own storage, so that no key is copied and no node allocated.
class MemberIndex {
public:
    using Members = Json::object_t;

    explicit MemberIndex(const Members& members) {
        grow(members.size() * 4);
        std::size_t at = 0;
        for (const auto& member : members)
            insert(hashOf(member.first), at++);
    }

    // The position of `name`, or none after recording it at `next`, the
    // position it is about to take.
    std::optional<std::size_t> findOrAdd(const Members& members, const std::string& name, std::size_t next) {
        const std::size_t hash = hashOf(name);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const Slot& entry = slots_[slot];
            if (entry.position == 0) break;
            if (entry.hash == hash && (members.begin() + std::ptrdiff_t(entry.position - 1))->first == name)
                return entry.position - 1;
        }
        if ((count_ + 1) * 2 > slots_.size()) grow(slots_.size() * 2);
        insert(hash, next);
        return std::nullopt;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t position = 0;  // one past the member's place; 0 for a free slot
    };

    static std::size_t hashOf(const std::string& key) { return std::hash<std::string>{}(key); }

    void insert(std::size_t hash, std::size_t position) {
        std::size_t slot = hash & mask_;
        while (slots_[slot].position != 0)
            slot = (slot + 1) & mask_;
        slots_[slot] = {hash, position + 1};
        ++count_;
    }

    void grow(std::size_t wanted) {
        std::size_t size = 64;
        while (size < wanted)
            size *= 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        count_ = 0;
        for (const Slot& entry : old) {
            if (entry.position != 0) insert(entry.hash, entry.position - 1);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

// The library's SAX events turned into a value, as its DOM builder does, but
// with members appended to the object's storage directly.
class OrderedBuilder {
public:
    OrderedBuilder(Json& root, bool allowExceptions, std::size_t maxDepth, std::string* error)
        : root_(root), allowExceptions_(allowExceptions), maxDepth_(maxDepth), error_(error) {}

    bool null() {
        place(nullptr);
        return true;
    }
    bool boolean(bool value) {
        place(value);
        return true;
    }
    bool number_integer(Json::number_integer_t value) {
        place(value);
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        place(value);
        return true;
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        place(value);
        return true;
    }
    bool string(Json::string_t& value) {
        place(std::move(value));
        return true;
    }
    bool binary(Json::binary_t& value) {
        place(std::move(value));
        return true;
    }

    bool start_object(std::size_t) {
        open(Json::value_t::object);
        return true;
    }
    bool key(Json::string_t& name) {
        Frame& frame = stack_.back();
        auto& members = frame.value->get_ref<Json::object_t&>();
        if (frame.index) {
            if (const auto found = frame.index->findOrAdd(members, name, members.size())) {
                element_ = &(members.begin() + std::ptrdiff_t(*found))->second;
                return true;
            }
        } else {
            for (auto& member : members) {
                if (member.first == name) {
                    element_ = &member.second;
                    return true;
                }
            }
        }
        // The vector's own append: the map's emplace would scan again.
        members.emplace_back(std::move(name), nullptr);
        element_ = &members.back().second;
        if (!frame.index && members.size() >= kIndexFrom)
            frame.index = std::make_unique<MemberIndex>(members);
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        open(Json::value_t::array);
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        errored_ = true;
        if (allowExceptions_) throw error;
        if (error_) *error_ = error.what();
        return false;
    }

    bool errored() const { return errored_; }

private:
    struct Frame {
        Json* value;
        std::unique_ptr<MemberIndex> index;
    };

    void open(Json::value_t kind) {
        if (maxDepth_ > 0 && stack_.size() >= maxDepth_) throw JsonNestingError();
        stack_.push_back({place(kind), nullptr});
    }

    // Where the next value goes: the root, the end of the open array, or the
    // member whose key came last. Values of open containers never move while
    // they are being filled, so the pointers on the stack hold.
    template <class Value>
    Json* place(Value&& value) {
        if (stack_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json* parent = stack_.back().value;
        if (parent->is_array()) {
            auto& items = parent->get_ref<Json::array_t&>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        *element_ = Json(std::forward<Value>(value));
        return element_;
    }

    Json& root_;
    bool allowExceptions_;
    std::size_t maxDepth_;
    std::string* error_;
    std::vector<Frame> stack_;
    Json* element_ = nullptr;
    bool errored_ = false;
};

}  // namespace

Json parseOrderedJson(std::string_view text, bool allowExceptions, std::size_t maxDepth, std::string* error) {
    Json result;
    OrderedBuilder builder(result, allowExceptions, maxDepth, error);
    Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
    if (builder.errored()) return Json(Json::value_t::discarded);
    return result;
}

}  // namespace vx::app
