#include "core/json_parse.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx::app {
namespace {

// Small objects are scanned; from this many members on, an index is kept.
constexpr std::size_t kIndexFrom = 16;

// The library's SAX events turned into a value, as its DOM builder does, but
// with members appended to the object's storage directly.
class OrderedBuilder {
public:
    OrderedBuilder(Json& root, bool allowExceptions, std::size_t maxDepth)
        : root_(root), allowExceptions_(allowExceptions), maxDepth_(maxDepth) {}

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
            const auto [found, added] = frame.index->try_emplace(name, members.size());
            if (!added) {
                element_ = &(members.begin() + std::ptrdiff_t(found->second))->second;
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
        if (!frame.index && members.size() >= kIndexFrom) {
            frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            frame.index->reserve(members.size() * 2);
            std::size_t at = 0;
            for (const auto& member : members)
                frame.index->emplace(member.first, at++);
        }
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
        return false;
    }

    bool errored() const { return errored_; }

private:
    struct Frame {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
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
    std::vector<Frame> stack_;
    Json* element_ = nullptr;
    bool errored_ = false;
};

}  // namespace

Json parseOrderedJson(std::string_view text, bool allowExceptions, std::size_t maxDepth) {
    Json result;
    OrderedBuilder builder(result, allowExceptions, maxDepth);
    Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
    if (builder.errored()) return Json(Json::value_t::discarded);
    return result;
}

}  // namespace vx::app
