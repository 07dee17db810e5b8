// JSON text without the blanks between its values, made in pieces as a file
// is read. A two-space export is some twice, and a deeply nested one many
// times, the size of what it holds: squeezed, a text is measured by what it
// holds, and only that is kept in memory.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::app {

// Drops the blanks (spaces, tabs, line ends) outside strings. One blank stays
// where two words (literals, numbers) would otherwise meet, and before a
// byte-order mark that blanks came before, so the squeezed text reads as the
// whole does: to the same value, and as an error wherever the whole is one.
class JsonBlankSqueeze {
public:
    // Appends what of `byte` stays to `out`; returns how many bytes that is
    // (0 to 2: a blank kept before it).
    int put(char byte, std::string& out) {
        if (inString_) {
            out.push_back(byte);
            if (escaped_) {
                escaped_ = false;
            } else if (byte == '\\') {
                escaped_ = true;
            } else if (byte == '"') {
                inString_ = false;
            }
            last_ = byte;
            return 1;
        }
        if (isBlank(byte)) {
            blank_ = true;
            return 0;
        }
        // Without the blank "1 2" would read as 12, and " \xEF\xBB\xBF{}" as
        // a text with a byte-order mark.
        const bool keep = blank_ && (started_ ? isWordByte(last_) && isWordByte(byte) : byte == '\xEF');
        blank_ = false;
        started_ = true;
        if (keep) out.push_back(' ');
        out.push_back(byte);
        if (byte == '"') inString_ = true;
        last_ = byte;
        return keep ? 2 : 1;
    }

    // The same for a piece, its runs that need no look at each byte (the
    // inside of a string up to a quote or backslash, a run of blanks, a run
    // of bytes without blanks and quotes) taken at once.
    void feed(std::string_view piece, std::string& out) {
        const char* at = piece.data();
        const char* const end = at + piece.size();
        while (at < end) {
            put(*at++, out);
            const char* run = at;
            if (inString_) {
                if (escaped_) continue;
                while (run < end && *run != '"' && *run != '\\')
                    ++run;
            } else if (blank_) {
                while (run < end && isBlank(*run))
                    ++run;
                at = run;
                continue;
            } else {
                while (run < end && *run != '"' && !isBlank(*run))
                    ++run;
            }
            if (run != at) {
                out.append(at, std::size_t(run - at));
                last_ = run[-1];
                at = run;
            }
        }
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // A byte that may continue a literal or a number.
    static bool isWordByte(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
               c == '+' || c == '.';
    }

    bool inString_ = false;
    bool escaped_ = false;
    bool blank_ = false;  // blanks since the last byte that stayed
    bool started_ = false;
    char last_ = 0;
};

// Where in the whole text the byte at 1-based position `byte` of its
// squeezed text came from, as the JSON library counts lines and columns in
// its messages. Fed the whole text in pieces.
class SqueezedPlace {
public:
    explicit SqueezedPlace(std::size_t byte) : wanted_(byte) {}

    // False once the place is found.
    bool feed(std::string_view piece) {
        for (const char byte : piece) {
            if (found_) return false;
            // A line end starts the next line at column 0.
            ++column_;
            if (byte == '\n') {
                ++line_;
                column_ = 0;
            }
            scratch_.clear();
            emitted_ += std::size_t(squeeze_.put(byte, scratch_));
            if (emitted_ >= wanted_) found_ = true;
        }
        return !found_;
    }

    // "line L, column C"; past the end of the text, where the library has
    // counted one more byte read, one past its last byte.
    QString text() const {
        return QStringLiteral("line %1, column %2").arg(line_).arg(found_ ? column_ : column_ + 1);
    }

private:
    JsonBlankSqueeze squeeze_;
    std::string scratch_;
    std::size_t wanted_;
    std::size_t emitted_ = 0;
    std::size_t line_ = 1;
    std::size_t column_ = 0;
    bool found_ = false;
};

}  // namespace vx::app
