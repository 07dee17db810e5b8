#include "domain/blueprint/stored_reply.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "domain/blueprint/spec.h"
#include "domain/pseudocode/program.h"
#include "json/json.h"
#include "json/record.h"
#include "json/source.h"
#include "json/text_reader.h"

namespace vx {

namespace {

// A part of the stored text, or of the side buffer of rewritten members.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One port or variable: its three members in stored order (name, data_type,
// then description or initial_value).
struct Triple {
    Span first, second, third;
};

// The members of one spec content. Lists of records are runs of `triples`;
// pseudocode is a span of the text, or of the side buffer when rewritten.
struct ContentSpans {
    Span objective, pseudocode, business_rules, constraints, acceptance_criteria, implementation_instructions,
        mini_prompt;
    bool pseudocode_rewritten = false;
    std::size_t inputs_begin = 0, inputs_end = 0;
    std::size_t outputs_begin = 0, outputs_end = 0;
    std::size_t variables_begin = 0, variables_end = 0;
};

struct ProposalSpans {
    Span author, rationale, created_at;
    ContentSpans content;
};

// Deeper free objects are left to the full reading and its nesting budget.
constexpr int object_depth_limit = 64;

// A cursor that accepts only the writer's own bytes: any other form is "not
// sure" and stops the pass.
class Canonical {
public:
    explicit Canonical(std::string_view text) noexcept : text_(text) {}

    std::size_t index() const noexcept { return index_; }
    bool at_end() const noexcept { return index_ == text_.size(); }
    std::string_view text() const noexcept { return text_; }
    void seek(std::size_t index) noexcept { index_ = index; }

    bool literal(std::string_view bytes) noexcept {
        if (text_.size() - index_ < bytes.size() ||
            std::memcmp(text_.data() + index_, bytes.data(), bytes.size()) != 0)
            return false;
        index_ += bytes.size();
        return true;
    }
    // The same for a literal in the source: its length is known here, so the
    // comparison is a few loads rather than a call.
    template <std::size_t N>
    bool literal(const char (&bytes)[N]) noexcept {
        constexpr std::size_t size = N - 1;
        if (text_.size() - index_ < size || std::memcmp(text_.data() + index_, bytes, size) != 0)
            return false;
        index_ += size;
        return true;
    }
    bool next_is(char c) const noexcept { return index_ < text_.size() && text_[index_] == c; }

    // A string with only the escapes write_string gives: \" \\ \b \t \n \f \r,
    // and \u00xx (lower-case hex) for the other control characters.
    bool string(Span& span, bool* plain = nullptr) noexcept {
        if (!next_is('"')) return false;
        span.begin = index_++;
        bool escaped = false;
        const std::size_t size = text_.size();
        for (;;) {
            index_ += json::plain_string_run(text_.substr(index_));
            if (index_ == size) return false;
            const char c = text_[index_];
            if (c == '"') {
                span.end = ++index_;
                if (plain != nullptr) *plain = !escaped;
                return true;
            }
            if (c != '\\' || index_ + 1 >= size) return false;
            escaped = true;
            switch (text_[index_ + 1]) {
            case '"':
            case '\\':
            case 'b':
            case 't':
            case 'n':
            case 'f':
            case 'r':
                index_ += 2;
                continue;
            case 'u':
                break;
            default:
                return false;
            }
            if (size - index_ < 6 || text_[index_ + 2] != '0' || text_[index_ + 3] != '0') return false;
            const int high = hex(text_[index_ + 4]);
            const int low = hex(text_[index_ + 5]);
            if (high < 0 || high > 1 || low < 0) return false;
            const int code = high * 16 + low;
            if (code == '\b' || code == '\t' || code == '\n' || code == '\f' || code == '\r') return false;
            index_ += 6;
        }
    }

    // null or a string.
    bool optional_string(Span& span) noexcept {
        span.begin = index_;
        if (literal("null")) {
            span.end = index_;
            return true;
        }
        return string(span);
    }

    // An array of strings.
    bool strings(Span& span) noexcept {
        span.begin = index_;
        if (!literal("[")) return false;
        if (!literal("]")) {
            Span item;
            do {
                if (!string(item)) return false;
            } while (literal(","));
            if (!literal("]")) return false;
        }
        span.end = index_;
        return true;
    }

    // A signed 64-bit integer as write_integer gives it, short enough that it
    // cannot overflow; followed by a byte that ends a number.
    bool integer(Span& span) noexcept {
        span.begin = index_;
        const bool negative = literal("-");
        const std::size_t digits = index_;
        while (index_ < text_.size() && text_[index_] >= '0' && text_[index_] <= '9')
            ++index_;
        const std::size_t count = index_ - digits;
        if (count == 0 || count > 18) return false;
        if (text_[digits] == '0' && (count > 1 || negative)) return false;
        if (index_ < text_.size() && (text_[index_] == '.' || text_[index_] == 'e' || text_[index_] == 'E'))
            return false;
        span.end = index_;
        return true;
    }

    // A number of a free value: an integer as above, or a real exactly as
    // write_real writes the double it reads as.
    bool number() {
        const std::size_t begin = index_;
        while (index_ < text_.size()) {
            const char c = text_[index_];
            if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') break;
            ++index_;
        }
        const std::string_view token = text_.substr(begin, index_ - begin);
        if (token.empty()) return false;
        Span span;
        index_ = begin;
        if (integer(span) && index_ == begin + token.size()) return true;
        index_ = begin + token.size();
        double value = 0;
        const auto [ptr, ec] =
            std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
        if (ec != std::errc() || ptr != token.data() + token.size()) return false;
        real_.clear();
        json::write_real(real_, value);
        return real_ == token;
    }

    // A free value as write_compact_sorted gives it: members in ascending
    // byte order of keys written without escapes.
    bool free_value(int depth) {
        if (index_ >= text_.size()) return false;
        switch (text_[index_]) {
        case '{':
            return free_object(depth + 1);
        case '[': {
            if (depth + 1 > object_depth_limit) return false;
            ++index_;
            if (literal("]")) return true;
            do {
                if (!free_value(depth + 1)) return false;
            } while (literal(","));
            return literal("]");
        }
        case '"': {
            Span span;
            return string(span);
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool free_object(int depth) {
        if (depth > object_depth_limit || !literal("{")) return false;
        if (literal("}")) return true;
        std::string_view previous;
        bool first = true;
        do {
            Span key;
            bool plain = false;
            if (!string(key, &plain) || !plain) return false;
            const std::string_view name = text_.substr(key.begin + 1, key.end - key.begin - 2);
            // char_traits<char> compares as unsigned bytes, the order of the
            // value's members.
            if (!first && !(previous < name)) return false;
            first = false;
            previous = name;
            if (!literal(":") || !free_value(depth)) return false;
        } while (literal(","));
        return literal("}");
    }

private:
    static int hex(char c) noexcept {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    std::string_view text_;
    std::size_t index_ = 0;
    std::string real_;
};

// Writes into room made beforehand, with no check of capacity per piece: a
// spec's reply has exactly the bytes of its stored text, reordered (but for a
// pseudocode rewritten), so its size is known before the first byte.
struct Put {
    char* at;
    void operator()(std::string_view bytes) noexcept {
        std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
    }
    void operator()(char c) noexcept { *at++ = c; }
};

// The buffers of one pass, kept between calls so that a long list of nodes
// allocates them once.
struct SpecScratch {
    std::vector<Triple> triples;
    std::string side;
};

class SpecPass {
public:
    SpecPass(std::string_view text, SpecScratch& scratch) noexcept : in_(text), scratch_(scratch) {
        scratch_.triples.clear();
        scratch_.side.clear();
    }

    // depth: the objects open around the content's own object.
    bool content(ContentSpans& c, int depth) {
        return in_.literal("{\"objective\":") && in_.string(c.objective) && in_.literal(",\"pseudocode\":") &&
               pseudocode(c, depth + 1) && in_.literal(",\"inputs\":") &&
               ports(c.inputs_begin, c.inputs_end, "\"description\":") && in_.literal(",\"outputs\":") &&
               ports(c.outputs_begin, c.outputs_end, "\"description\":") && in_.literal(",\"variables\":") &&
               ports(c.variables_begin, c.variables_end, "\"initial_value\":") &&
               in_.literal(",\"business_rules\":") && in_.strings(c.business_rules) &&
               in_.literal(",\"constraints\":") && in_.strings(c.constraints) &&
               in_.literal(",\"acceptance_criteria\":") && in_.strings(c.acceptance_criteria) &&
               in_.literal(",\"implementation_instructions\":") &&
               in_.string(c.implementation_instructions) && in_.literal(",\"mini_prompt\":") &&
               in_.string(c.mini_prompt);
    }

    bool spec(ContentSpans& c, Span& status, bool& has_proposal, ProposalSpans& proposal) {
        if (!content(c, 0) || !in_.literal(",\"status\":")) return false;
        status.begin = in_.index();
        if (!in_.literal("\"draft\"") && !in_.literal("\"accepted\"") && !in_.literal("\"validated\""))
            return false;
        status.end = in_.index();
        if (!in_.literal(",\"proposal\":")) return false;
        has_proposal = !in_.literal("null");
        if (has_proposal) {
            if (!in_.literal("{\"author\":") || !in_.string(proposal.author) ||
                !in_.literal(",\"rationale\":") || !in_.string(proposal.rationale) ||
                !in_.literal(",\"content\":") ||
                // Open around the proposal's content: the spec and the proposal.
                !content(proposal.content, 2) || !in_.literal("},\"created_at\":") ||
                !in_.integer(proposal.created_at) || !in_.literal("}"))
                return false;
        }
        return in_.literal("}") && in_.at_end();
    }

    void write_content(Put& out, const ContentSpans& c) const {
        out('{');
        write_content_members(out, c, nullptr, nullptr);
        out('}');
    }
    // The content members in key order, with "proposal" and "status" of a
    // spec among them when given.
    void write_content_members(Put& out, const ContentSpans& c, const ProposalSpans* proposal,
                               const Span* status) const {
        append(out, "\"acceptance_criteria\":", c.acceptance_criteria);
        append(out, ",\"business_rules\":", c.business_rules);
        append(out, ",\"constraints\":", c.constraints);
        append(out, ",\"implementation_instructions\":", c.implementation_instructions);
        out(",\"inputs\":");
        write_triples(out, c.inputs_begin, c.inputs_end, "\"description\":");
        append(out, ",\"mini_prompt\":", c.mini_prompt);
        append(out, ",\"objective\":", c.objective);
        out(",\"outputs\":");
        write_triples(out, c.outputs_begin, c.outputs_end, "\"description\":");
        if (status != nullptr) {
            out(",\"proposal\":");
            if (proposal == nullptr) {
                out("null");
            } else {
                append(out, "{\"author\":", proposal->author);
                out(",\"content\":");
                write_content(out, proposal->content);
                append(out, ",\"created_at\":", proposal->created_at);
                append(out, ",\"rationale\":", proposal->rationale);
                out('}');
            }
        }
        out(",\"pseudocode\":");
        const std::string_view source = c.pseudocode_rewritten ? std::string_view(scratch_.side) : in_.text();
        out(source.substr(c.pseudocode.begin, c.pseudocode.end - c.pseudocode.begin));
        if (status != nullptr) append(out, ",\"status\":", *status);
        out(",\"variables\":");
        write_triples(out, c.variables_begin, c.variables_end, "\"initial_value\":");
    }

    void append(Put& out, std::string_view key, const Span& span) const {
        out(key);
        out(in_.text().substr(span.begin, span.end - span.begin));
    }

    // How much longer the reply is than the stored text: the rewritten
    // programs' difference in length, none when neither was rewritten.
    std::ptrdiff_t rewritten_growth() const noexcept { return growth_; }

private:
    // The empty program stands as it is; any other is read with the spec
    // reader's own codec from the same place and budget, and written sorted.
    bool pseudocode(ContentSpans& c, int depth) {
        c.pseudocode.begin = in_.index();
        if (in_.literal("{\"statements\":[]}")) {
            c.pseudocode.end = in_.index();
            c.pseudocode_rewritten = false;
            return true;
        }
        json::TextReader reader(in_.text());
        reader.restore({in_.index(), json::TextReader::depth_budget - depth});
        Program program;
        try {
            json::TextSource strict(reader, true);
            json::Codec<Program>::read(strict, program);
        } catch (const json::DecodeError&) {
            return false;
        }
        const std::size_t stored_size = reader.index() - c.pseudocode.begin;
        in_.seek(reader.index());
        c.pseudocode_rewritten = true;
        c.pseudocode.begin = scratch_.side.size();
        json::write_sorted(scratch_.side, program);
        c.pseudocode.end = scratch_.side.size();
        growth_ += static_cast<std::ptrdiff_t>(c.pseudocode.end - c.pseudocode.begin) -
                   static_cast<std::ptrdiff_t>(stored_size);
        return true;
    }

    // [{"name":S,"data_type":null|S,<third>null|S},...], third being
    // "description" (a plain string) or "initial_value" (null or a string).
    bool ports(std::size_t& begin, std::size_t& end, std::string_view third) {
        begin = scratch_.triples.size();
        if (!in_.literal("[")) return false;
        if (!in_.literal("]")) {
            const bool description = third == "\"description\":";
            do {
                Triple t;
                if (!in_.literal("{\"name\":") || !in_.string(t.first) || !in_.literal(",\"data_type\":") ||
                    !in_.optional_string(t.second) || !in_.literal(",") || !in_.literal(third))
                    return false;
                if (!(description ? in_.string(t.third) : in_.optional_string(t.third)) || !in_.literal("}"))
                    return false;
                scratch_.triples.push_back(t);
            } while (in_.literal(","));
            if (!in_.literal("]")) return false;
        }
        end = scratch_.triples.size();
        return true;
    }

    void write_triples(Put& out, std::size_t begin, std::size_t end, std::string_view third) const {
        out('[');
        for (std::size_t i = begin; i < end; ++i) {
            const Triple& t = scratch_.triples[i];
            if (i != begin) out(',');
            append(out, "{\"data_type\":", t.second);
            out(',');
            append(out, third, t.third);
            append(out, ",\"name\":", t.first);
            out('}');
        }
        out(']');
    }

    Canonical in_;
    SpecScratch& scratch_;
    std::ptrdiff_t growth_ = 0;
};

// A spec column's parts, as the pass found them in its text.
struct SpecColumnSpans {
    ContentSpans content;
    Span status;
    bool has_proposal = false;
    ProposalSpans proposal;

    bool read(SpecPass& pass) { return pass.spec(content, status, has_proposal, proposal); }
};

}  // namespace

bool write_spec_column_reply(std::string_view stored, std::string& out) {
    thread_local SpecScratch scratch;
    SpecPass pass(stored, scratch);
    SpecColumnSpans spans;
    if (!spans.read(pass)) return false;

    const std::size_t base = out.size();
    const auto size =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(stored.size()) + pass.rewritten_growth());
    out.resize(base + size);
    Put put{out.data() + base};
    put('{');
    pass.write_content_members(put, spans.content, spans.has_proposal ? &spans.proposal : nullptr,
                               &spans.status);
    put('}');
    if (put.at != out.data() + out.size())
        throw std::logic_error("a spec reply of another size than its text");
    return true;
}

bool spec_column_in_writer_form(std::string_view stored) {
    thread_local SpecScratch scratch;
    SpecPass pass(stored, scratch);
    SpecColumnSpans spans;
    return spans.read(pass);
}

bool object_column_in_writer_form(std::string_view stored) {
    Canonical in(stored);
    return in.free_object(1) && in.at_end();
}

bool write_object_column_reply(std::string_view stored, std::string& out) {
    if (!object_column_in_writer_form(stored)) return false;
    out += stored;
    return true;
}

}  // namespace vx
