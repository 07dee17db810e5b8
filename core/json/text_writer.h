// The writer of stored text: compact or indented, members in declaration order.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/json.h"

namespace vx::json {

// How a writer meets a real that is not finite: as null, or refused with
// EncodeError "non-finite number" where a null would not read back as the
// real it stands for.
enum class NonFinite { WriteNull, Refuse };

// ---------------------------------------------------------------------------
// Text writer: compact (stored text) or pretty (exports), declaration order.

class TextWriter {
public:
    enum class Layout { Compact, Pretty };

    // depth: the indent level of the value about to be written (pretty only).
    explicit TextWriter(std::string& out, Layout layout = Layout::Compact, int depth = 0,
                        NonFinite non_finite = NonFinite::WriteNull)
        : out_(out),
          room_(output_room(out)),
          pretty_(layout == Layout::Pretty),
          depth_(depth),
          refuse_non_finite_(non_finite == NonFinite::Refuse) {}

    void null() { out_ += "null"; }
    void boolean(bool value) { out_ += value ? "true" : "false"; }
    void integer(std::int64_t value) { write_integer(out_, value); }
    void unsigned_integer(std::uint64_t value) { write_integer(out_, value); }
    void real(double value) {
        if (refuse_non_finite_ && !std::isfinite(value)) throw EncodeError("non-finite number");
        write_real(out_, value);
    }
    void string(std::string_view value) { write_string(out_, value, room_); }
    // A value already written as text in this writer's layout.
    void raw(std::string_view text) { out_ += text; }
    // A free value: its objects come out in their own (sorted) order.
    void value(const Value& value) {
        if (pretty_) {
            write_pretty_value(out_, value, depth_);
        } else {
            write_compact_sorted(out_, value);
        }
    }

    void begin_object() { open('{'); }
    [[gnu::flatten]] void key(std::string_view key) {
        separate();
        // A record's keys need no escape; a key of any other text gets one.
        if (plain_string_run(key) != key.size()) {
            write_string(out_, key, room_);
            out_.push_back(':');
        } else if (key.size() > kShortKey) {
            write_plain_string(out_, key, room_);
            out_.push_back(':');
        } else {
            // Quoted with its colon in one append: a record writes a key for
            // every member. The cap is checked as write_plain_string checks it.
            if (key.size() + 2 > room_ - std::min(room_, out_.size()))
                throw OutputTooLarge(out_.size() + key.size() + 2);
            char quoted[kShortKey + 3];
            quoted[0] = '"';
            std::memcpy(quoted + 1, key.data(), key.size());
            quoted[key.size() + 1] = '"';
            quoted[key.size() + 2] = ':';
            out_.append(quoted, key.size() + 3);
        }
        if (pretty_) out_.push_back(' ');
    }
    // A key given already quoted with its colon and the comma before it
    // (",\"id\":"), as the record writers hold their keys: in the compact
    // layout appended as it stands, less the comma for a first member, in one
    // append; the caps checked as separate() and key() check them.
    [[gnu::always_inline]] void quoted_key(std::string_view separated) {
        if (pretty_) {
            key(separated.substr(2, separated.size() - 4));
            return;
        }
        if (out_.size() > room_) throw OutputTooLarge(out_.size());
        const bool first = empty_.top();
        empty_.set_top(false);
        const std::string_view piece = first ? separated.substr(1) : separated;
        const std::size_t before = out_.size() + piece.size() - (separated.size() - 1);
        if (separated.size() - 2 > room_ - std::min(room_, before))
            throw OutputTooLarge(before + separated.size() - 2);
        out_.append(piece);
    }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void element() { separate(); }
    void end_array() { close(']'); }

private:
    // The longest key quoted on the stack; longer ones are written in parts.
    static constexpr std::size_t kShortKey = 61;

    [[gnu::flatten]] void open(char bracket) {
        out_.push_back(bracket);
        empty_.push(true);
        ++depth_;
    }
    [[gnu::flatten]] void separate() {
        if (out_.size() > room_) throw OutputTooLarge(out_.size());
        const bool first = empty_.top();
        empty_.set_top(false);
        if (pretty_) {
            out_ += first ? "\n" : ",\n";
            out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
        } else if (!first) {
            out_.push_back(',');
        }
    }
    [[gnu::flatten]] void close(char bracket) {
        --depth_;
        const bool was_empty = empty_.top();
        empty_.pop();
        if (pretty_ && !was_empty) {
            out_.push_back('\n');
            out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
        }
        out_.push_back(bracket);
    }

    std::string& out_;
    // The cap on out_, which stands as long as the writer does: only the op's
    // reply is capped, and its cap stands while the op runs.
    std::size_t room_;
    bool pretty_;
    int depth_;
    bool refuse_non_finite_;

    // Whether each open container is still empty, innermost last: the first
    // 64 levels in one word, deeper ones beside it, so a writer of a small
    // record allocates nothing for them.
    class Flags {
    public:
        void push(bool value) {
            if (size_ >= 64) {
                deeper_.push_back(value);
            } else {
                bits_ = value ? bits_ | (std::uint64_t{1} << size_) : bits_ & ~(std::uint64_t{1} << size_);
            }
            ++size_;
        }
        bool top() const { return size_ > 64 ? deeper_.back() : ((bits_ >> (size_ - 1)) & 1) != 0; }
        void set_top(bool value) {
            if (size_ > 64) {
                deeper_.back() = value;
                return;
            }
            const std::uint64_t bit = std::uint64_t{1} << (size_ - 1);
            bits_ = value ? bits_ | bit : bits_ & ~bit;
        }
        void pop() {
            --size_;
            if (size_ >= 64) deeper_.pop_back();
        }

    private:
        std::uint64_t bits_ = 0;
        std::size_t size_ = 0;
        std::vector<bool> deeper_;
    };
    Flags empty_;
};

}  // namespace vx::json
