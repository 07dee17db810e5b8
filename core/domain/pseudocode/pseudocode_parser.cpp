/*
 * Reads pseudocode line by line into a tree of statements, accepting Spanish and English keywords.
 * Each line is cut at its comment, trimmed, and sent by its first word to a method that builds a
 * statement or opens a block. Open blocks wait on a stack, and a closer turns the innermost one
 * into a statement of its parent. Expressions are only checked here and stay in the tree as text.
 * An error is recorded with its line and reading goes on, so one pass can report several, and
 * unclosed blocks are added at the end.
 */
#include "domain/pseudocode/pseudocode_parser.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <optional>

#include "domain/common/error.h"
#include "domain/pseudocode/expression.h"

namespace vx {

namespace {

constexpr std::string_view unknown_instruction_tail =
    " (VBC-PS 1: PROCESO, RECIBIR, DEFINIR, ASIGNAR, CONSULTAR, GUARDAR, SI, PARA CADA, MIENTRAS, LLAMAR, "
    "DEVOLVER, ERROR, FIN)";

// Words recognised only to give a clearer error than an unknown instruction. The comparison is
// exact on the upper-cased word, so accented and plain spellings each need their own entry.
constexpr std::array<std::string_view, 18> reserved_words = {
    "ACTUALIZAR", "APLICACIÓN", "ASINCRONICO", "ASINCRÓNICO", "CONFIRMAR",   "CREAR",
    "ELIMINAR",   "EMITIR",     "ENTIDAD",     "ESCUCHAR",    "EVENTO",      "INICIAR",
    "INTERFAZ",   "PERMISO",    "REVERTIR",    "ROL",         "TRANSACCION", "TRANSACCIÓN",
};

enum class BlockKind { Si, Para, Mientras, Proceso };

std::string_view block_name(BlockKind kind) {
    switch (kind) {
    case BlockKind::Si:
        return "SI";
    case BlockKind::Para:
        return "PARA";
    case BlockKind::Mientras:
        return "MIENTRAS";
    case BlockKind::Proceso:
        return "PROCESO";
    }
    return "";
}

std::string_view block_closer(BlockKind kind) {
    switch (kind) {
    case BlockKind::Si:
        return "FIN SI";
    case BlockKind::Para:
        return "FIN PARA";
    case BlockKind::Mientras:
        return "FIN MIENTRAS";
    case BlockKind::Proceso:
        return "FIN PROCESO";
    }
    return "";
}

// What closing_word found; a default one means the word is not a closer.
struct Closer {
    bool closes = false;
    std::optional<BlockKind> kind;  // none for FIN and END, which close any block
};

// Expects an upper-cased word. Only the first word of a line arrives here, so «FIN SI» arrives as
// FIN and carries no kind, while FINSI names the SI block.
Closer closing_word(std::string_view word) {
    if (word == "FIN" || word == "END") return {true, std::nullopt};
    for (std::string_view w : {"ENDIF", "END_IF", "FINSI", "FIN_SI"}) {
        if (word == w) return {true, BlockKind::Si};
    }
    for (std::string_view w : {"ENDFOR", "END_FOR", "END_EACH", "FINPARA", "FIN_PARA"}) {
        if (word == w) return {true, BlockKind::Para};
    }
    for (std::string_view w : {"ENDWHILE", "END_WHILE", "FINMIENTRAS", "FIN_MIENTRAS"}) {
        if (word == w) return {true, BlockKind::Mientras};
    }
    for (std::string_view w : {"ENDPROCESS", "END_PROCESS", "FINPROCESO", "FIN_PROCESO"}) {
        if (word == w) return {true, BlockKind::Proceso};
    }
    return {};
}

// ---------------------------------------------------------------------------
// Text helpers

struct Word {
    std::string upper;      // upper-cased
    // Counted on the original text, because upper-casing can change the length: ß becomes SS.
    // rest_after uses this count to skip the word in the line as written.
    std::size_t chars = 0;  // characters of the word as written
};

// Takes the longest run of word characters at the start of the line. A line that starts with
// something else, such as a parenthesis, gives an empty word and a count of 0.
Word first_word(std::string_view line) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    auto length = static_cast<std::int32_t>(line.size());
    std::int32_t end = 0;
    Word word;
    while (end < length) {
        std::int32_t next = end;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // U8_NEXT gives a negative value for malformed UTF-8, which ends the word just before the
        // bad bytes.
        if (c < 0 || !is_word_char(static_cast<char32_t>(c))) break;
        end = next;
        ++word.chars;
    }
    word.upper = to_upper_full(line.substr(0, static_cast<std::size_t>(end)));
    return word;
}

// The line without its first `chars` characters, leading white space removed.
std::string rest_after(std::string_view line, std::size_t chars) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    auto length = static_cast<std::int32_t>(line.size());
    std::int32_t offset = 0;
    // Steps over whole UTF-8 characters, not bytes, so an accented letter counts as one. A line
    // shorter than the count gives an empty text.
    for (std::size_t i = 0; i < chars; ++i) {
        if (offset >= length) return "";
        U8_FWD_1(bytes, offset, length);
    }
    return trim_leading_white_space(line.substr(static_cast<std::size_t>(offset)));
}

// Compares one code point with one code point by simple upper-casing, so ó equals Ó but ß does not
// equal SS.
bool same_any_case(UChar32 a, UChar32 b) {
    return a == b || u_toupper(a) == u_toupper(b);
}

// Byte spans [first, second) of every place where `needle` stands in `text`,
// letter case ignored.
std::vector<std::pair<std::size_t, std::size_t>> matches_any_case(std::string_view text,
                                                                  std::string_view needle) {
    // Each start position is tried in turn, decoding text and needle side by side. The end of a
    // span comes from the text's own cursor, as two letters that match without case may take
    // different numbers of bytes. Callers must therefore cut by the span and not by the needle's
    // size.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    const auto* t = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* n = reinterpret_cast<const std::uint8_t*>(needle.data());
    auto tl = static_cast<std::int32_t>(text.size());
    auto nl = static_cast<std::int32_t>(needle.size());
    std::int32_t start = 0;
    while (start < tl) {
        std::int32_t ti = start;
        std::int32_t ni = 0;
        bool ok = true;
        while (ni < nl) {
            if (ti >= tl) {
                ok = false;
                break;
            }
            UChar32 a;
            UChar32 b;
            U8_NEXT(t, ti, tl, a);
            U8_NEXT(n, ni, nl, b);
            if (!same_any_case(a, b)) {
                ok = false;
                break;
            }
        }
        if (ok) out.emplace_back(static_cast<std::size_t>(start), static_cast<std::size_t>(ti));
        // Moves on by one character even after a match, so overlapping places are found too and
        // the spans come out in ascending order of start.
        U8_FWD_1(t, start, tl);
    }
    return out;
}

// Stands for "not found" in the two searches below; no real span can begin at npos.
constexpr std::pair<std::size_t, std::size_t> no_match{std::string_view::npos, std::string_view::npos};

std::pair<std::size_t, std::size_t> find_any_case(std::string_view text, std::string_view needle) {
    auto found = matches_any_case(text, needle);
    return found.empty() ? no_match : found.front();
}

std::pair<std::size_t, std::size_t> rfind_any_case(std::string_view text, std::string_view needle) {
    auto found = matches_any_case(text, needle);
    return found.empty() ? no_match : found.back();
}

// The text without `suffix` (any case) at its end, or nullopt.
std::optional<std::string_view> strip_suffix_any_case(std::string_view text, std::string_view suffix) {
    // An occurrence in the middle of the text is passed over; only one that ends exactly at the
    // last byte counts as the suffix.
    for (auto [first, second] : matches_any_case(text, suffix)) {
        if (second == text.size()) return text.substr(0, first);
    }
    return std::nullopt;
}

// Pieces that trim to nothing are dropped: "a, , b" gives a and b, and an empty text gives an
// empty list.
std::vector<std::string> split_trimmed_list(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string piece = trim_white_space(
            text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start));
        if (!piece.empty()) out.push_back(std::move(piece));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string without_closing_parens(std::string_view text) {
    while (!text.empty() && text.back() == ')')
        text.remove_suffix(1);
    return std::string(text);
}

// Removes whole runs of quotes at both ends, matched or not, and leaves inner quotes alone. A text
// made only of quotes becomes empty.
std::string without_quotes(std::string_view text) {
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return std::string(text);
}

// Splits at the first (or last) exact occurrence of one of the separators,
// tried in order; both sides trimmed.
struct Split {
    std::string before;
    std::string after;
};

// The order of the separators outranks their position: the second is tried only when the first
// occurs nowhere. Matching is case-sensitive, and the spaces inside a separator such as " EN "
// keep it from matching within a longer word.
std::optional<Split> split_at(std::string_view text, std::initializer_list<std::string_view> separators,
                              bool last) {
    for (std::string_view separator : separators) {
        std::size_t at = last ? text.rfind(separator) : text.find(separator);
        if (at != std::string_view::npos) {
            return Split{trim_white_space(text.substr(0, at)),
                         trim_white_space(text.substr(at + separator.size()))};
        }
    }
    return std::nullopt;
}

// Returns the expression parser's message, or nullopt when the text parses. The parsed result is
// discarded, since statements hold text. An empty text passes, which lets callers hand over an
// optional part such as a missing criterion.
std::optional<std::string> check_expression(const std::string& text) {
    if (text.empty()) return std::nullopt;
    try {
        parse_expression(text);
    } catch (const ExpressionError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The line reader

struct OpenBlock {
    // Decides which of the fields below are used when close builds the statement.
    BlockKind kind = BlockKind::Si;
    std::string header;      // condition or process name
    std::string variable;    // PARA
    std::string collection;  // PARA
    TextList params;
    StatementList body;
    StatementList else_body;
    std::uint64_t line = 0;
    // Set by otherwise; from then on add sends statements to else_body instead of body.
    bool in_else = false;
};

// A block opened past the nesting limit: kept only to pair its closer and to
// be reported when unclosed, so a text that opens millions stays small.
struct DeepBlock {
    BlockKind kind = BlockKind::Si;
    std::uint64_t line = 0;
};

// Holds the state of one parse. Call read_line once per line in order, then finish once; finish is
// callable only on an rvalue because it moves the results out.
class LineParser {
public:
    ParseOutcome finish() && {
        // Innermost first: the blocks past the limit stand above the others.
        auto unclosed = [this](const auto& blocks) {
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
                if (errors_.size() >= max_reported_errors) {
                    // Counts this block and those still to be visited in one step. With five
                    // unclosed blocks and room for two messages, the third arrives here and adds
                    // 3. The other stack, if still to come, adds its own count in the same way.
                    omit(block->line, static_cast<std::uint64_t>(blocks.rend() - block));
                    return;
                }
                errors_.push_back({"«" + std::string(block_name(block->kind)) +
                                       "» abierto aquí nunca se cierra (falta " +
                                       std::string(block_closer(block->kind)) + ")",
                                   block->line});
            }
        };
        unclosed(deep_);
        unclosed(stack_);
        // This summary is pushed past the cap on purpose, so a reply can hold max_reported_errors
        // entries plus this one. It points at the line of the first error left out.
        if (omitted_ > 0) {
            errors_.push_back({std::to_string(omitted_) + " errores más sin mostrar", first_omitted_line_});
        }
        return ParseOutcome{std::move(top_), std::move(errors_)};
    }

    // Handles closers and SINO first, as they act on blocks already open; the other words start a
    // statement or a block. Blank and comment-only lines do nothing but still use up a line
    // number.
    void read_line(std::string_view raw, std::uint64_t number) {
        line_ = number;
        std::size_t comment = raw.find("//");
        // Without a comment the search gives npos, and the substring is then the whole line.
        std::string line = trim_white_space(raw.substr(0, comment));
        if (line.empty()) return;
        Word word = first_word(line);

        if (Closer closer = closing_word(word.upper); closer.closes) {
            close(word.upper, closer.kind);
            return;
        }
        if (word.upper == "SINO" || word.upper == "ELSE") {
            otherwise();
            return;
        }
        std::string rest = rest_after(line, word.chars);
        const std::string& w = word.upper;
        if (w == "PROCESO" || w == "PROCESS") return proceso(rest);
        if (w == "RECIBIR" || w == "RECEIVE") return recibir(rest);
        if (w == "DEFINIR" || w == "DEFINE") return definir(rest);
        if (w == "ASIGNAR" || w == "SET") return asignar(rest);
        if (w == "CONSULTAR" || w == "QUERY") return consultar(rest);
        if (w == "GUARDAR" || w == "STORE" || w == "SAVE") return guardar(rest);
        if (w == "SI" || w == "IF") return si(rest);
        if (w == "MIENTRAS" || w == "WHILE") return mientras(rest);
        if (w == "LLAMAR" || w == "CALL") return llamar(rest);
        if (w == "DEVOLVER" || w == "RETURN") return devolver(rest);
        if (w == "FINALIZAR" || w == "FINISH") return add(Finalizar{});
        if (w == "ERROR") return generar_error(rest);
        if (w == "RAISE") return generar_error(rest_after(rest, 5));
        // GENERAR counts only when ERROR follows; otherwise the line falls through to the
        // unknown-instruction error. The 5 skips the five letters of ERROR.
        if (w == "GENERAR" && first_word(rest).upper == "ERROR") return generar_error(rest_after(rest, 5));
        // The loop keywords are two words, so the whole line is compared, and 9 and 8 are the
        // lengths of "PARA CADA" and "FOR EACH". A PARA or FOR without its second word goes on to
        // the errors below.
        std::string upper_line = to_upper_full(line);
        if (w == "PARA" && upper_line.starts_with("PARA CADA")) return para_cada(rest_after(line, 9));
        if (w == "FOR" && upper_line.starts_with("FOR EACH")) return para_cada(rest_after(line, 8));
        if (std::find(reserved_words.begin(), reserved_words.end(), w) != reserved_words.end()) {
            return fail(
                "«" + w +
                "» no está soportada en VBC-PS 1 (prevista para VBC 1.2); reescribe con las instrucciones "
                "actuales o déjala como decisión pendiente del brief");
        }
        fail("instrucción desconocida «" + w + "»" + std::string(unknown_instruction_tail));
    }

private:
    // Records an error at the current line and lets parsing continue; a caller that must give up
    // its statement has to return as well.
    void fail(std::string message) {
        if (errors_.size() < max_reported_errors) {
            errors_.push_back({std::move(message), line_});
        } else {
            omit(line_, 1);
        }
    }

    // Errors past the cap are only counted, so that a text with an error on
    // every line gives a reply of bounded size.
    void omit(std::uint64_t line, std::uint64_t count) {
        if (omitted_ == 0) first_omitted_line_ = line;
        omitted_ += count;
    }

    // Puts a finished statement where the text stands now: the top level, or the body or else-body
    // of the innermost open block.
    void add(Statement statement) {
        // Inside a block past the limit nothing is kept.
        if (!deep_.empty()) return;
        if (stack_.empty()) {
            top_.push_back(std::move(statement));
        } else if (stack_.back().in_else) {
            stack_.back().else_body.push_back(std::move(statement));
        } else {
            stack_.back().body.push_back(std::move(statement));
        }
    }

    void open(OpenBlock block) {
        block.line = line_;
        // The stack never grows beyond max_block_nesting; a block opened when it is full is noted
        // in deep_ with only its kind and line.
        if (stack_.size() >= max_block_nesting) {
            // One error at the first block past the limit; blocks inside it only pair their closers.
            if (deep_.empty()) {
                fail("demasiados bloques anidados (más de " + std::to_string(max_block_nesting) +
                     " niveles)");
            }
            deep_.push_back({block.kind, line_});
            return;
        }
        stack_.push_back(std::move(block));
    }

    // A closer naming another kind than the innermost block's leaves it open.
    bool closes(std::optional<BlockKind> kind, BlockKind top_kind, std::uint64_t top_line) {
        // A closer without a kind fits whatever block is innermost. A mismatch is reported with
        // the line where that block began.
        if (!kind || *kind == top_kind) return true;
        fail("se esperaba el cierre de " + std::string(block_name(top_kind)) + " (abierto en la línea " +
             std::to_string(top_line) + ")");
        return false;
    }

    void close(const std::string& word, std::optional<BlockKind> kind) {
        // Blocks past the limit are the innermost ones, so their closers must be used up first.
        // Otherwise the closer of a dropped block would end a kept one.
        if (!deep_.empty()) {
            if (closes(kind, deep_.back().kind, deep_.back().line)) deep_.pop_back();
            return;
        }
        if (stack_.empty()) return fail("«" + word + "» sin bloque abierto");
        if (!closes(kind, stack_.back().kind, stack_.back().line)) return;
        // The block leaves the stack before add runs, since add writes into the top of the stack
        // and must find the parent there.
        OpenBlock block = std::move(stack_.back());
        stack_.pop_back();
        switch (block.kind) {
        case BlockKind::Si:
            add(Si{std::move(block.header), std::move(block.body), std::move(block.else_body)});
            break;
        case BlockKind::Para:
            add(ParaCada{std::move(block.variable), std::move(block.collection), std::move(block.body)});
            break;
        case BlockKind::Mientras:
            add(Mientras{std::move(block.header), std::move(block.body)});
            break;
        case BlockKind::Proceso:
            add(Proceso{std::move(block.header), std::move(block.params), std::move(block.body)});
            break;
        }
    }

    void otherwise() {
        // An SI past the limit takes it: what follows is dropped with that block.
        for (const DeepBlock& block : deep_) {
            if (block.kind == BlockKind::Si) return;
        }
        // Searches from the innermost block outwards and marks the nearest SI. A second SINO for
        // the same SI sets the flag again and changes nothing.
        for (auto block = stack_.rbegin(); block != stack_.rend(); ++block) {
            if (block->kind == BlockKind::Si) {
                block->in_else = true;
                return;
            }
        }
        fail("SINO sin SI abierto");
    }

    // Splits at the first parenthesis: "sumar(a, b)" gives the header sumar and the parameters a
    // and b.
    void proceso(const std::string& rest) {
        OpenBlock block;
        block.kind = BlockKind::Proceso;
        std::size_t paren = rest.find('(');
        if (paren == std::string::npos) {
            // The renderer writes a process without parameters without parentheses.
            block.header = trim_white_space(rest);
            // There is no return here: the block is still opened, so its closer finds a partner
            // and does not cause a second error.
            if (block.header.empty()) fail("PROCESO necesita la forma «PROCESO nombre(param1, param2)»");
        } else {
            block.header = trim_white_space(std::string_view(rest).substr(0, paren));
            block.params =
                split_trimmed_list(without_closing_parens(std::string_view(rest).substr(paren + 1)));
        }
        open(std::move(block));
    }

    // One line can yield several statements: "a, b DESDE formulario" adds two Recibir, for a and
    // for b, each with the source formulario. Without a source the option stays empty.
    void recibir(const std::string& rest) {
        std::string names = rest;
        OptionalText source;
        if (auto split = split_at(rest, {" DESDE ", " FROM "}, false)) {
            names = split->before;
            source = split->after;
        }
        for (std::string& name : split_trimmed_list(names))
            add(Recibir{std::move(name), source});
    }

    // The first equals sign separates the value, then a colon on the left side separates the type:
    // "x : texto = y" gives the variable x, the type texto and the value y. Nothing after the
    // equals sign counts as no value.
    void definir(const std::string& rest) {
        std::string variable;
        OptionalText value;
        std::size_t equals = rest.find('=');
        if (equals == std::string::npos) {
            variable = trim_white_space(rest);
        } else {
            variable = trim_white_space(std::string_view(rest).substr(0, equals));
            std::string after = trim_white_space(std::string_view(rest).substr(equals + 1));
            if (!after.empty()) value = std::move(after);
        }
        // The renderer's "x : tipo" names the declared type.
        OptionalText data_type;
        // Searched only in the part before the equals sign, so a colon inside the value is not
        // taken for a type.
        if (std::size_t colon = variable.find(':'); colon != std::string::npos) {
            data_type = trim_white_space(std::string_view(variable).substr(colon + 1));
            variable = trim_white_space(std::string_view(variable).substr(0, colon));
        }
        if (value) {
            if (auto error = check_expression(*value)) return fail("DEFINIR: " + *error);
        }
        add(Definir{std::move(variable), std::move(data_type), std::move(value)});
    }

    // Splits at the first equals sign, so later ones stay in the expression: "a = b == c" assigns
    // "b == c" to a.
    void asignar(const std::string& rest) {
        std::size_t equals = rest.find('=');
        if (equals == std::string::npos) return fail("ASIGNAR necesita la forma «variable = expresión»");
        std::string variable = trim_white_space(std::string_view(rest).substr(0, equals));
        std::string expression = trim_white_space(std::string_view(rest).substr(equals + 1));
        if (auto error = check_expression(expression)) return fail("ASIGNAR: " + *error);
        add(Asignar{std::move(variable), std::move(expression)});
    }

    // Peels the line from the right: "clientes POR activo EN lista" first gives up lista as the
    // destination, then splits into the target clientes and the criterion activo.
    void consultar(const std::string& rest) {
        std::string head = trim_white_space(rest);
        OptionalText into;
        // The last separator is taken, so an earlier " EN " stays part of the query.
        if (auto split = split_at(rest, {" EN ", " INTO "}, true)) {
            head = split->before;
            into = split->after;
        }
        std::string target = head;
        std::string query;
        if (auto split = split_at(head, {" DONDE ", " WHERE ", " POR ", " BY "}, false)) {
            target = split->before;
            query = split->after;
        } else {
            // The renderer writes an empty criterion as a trailing POR or BY.
            for (std::string_view tail : {" POR", " BY"}) {
                if (head.ends_with(tail)) {
                    target = trim_white_space(std::string_view(head).substr(0, head.size() - tail.size()));
                    break;
                }
            }
        }
        if (auto error = check_expression(query)) return fail("CONSULTAR: " + *error);
        add(Consultar{std::move(target), std::move(query), std::move(into)});
    }

    // Accepts both orders: "total CON precio" and "precio EN total" each store precio in total.
    // The CON form is tried first, so in a line that has both words the EN stays inside the value.
    void guardar(const std::string& rest) {
        std::string target = trim_white_space(rest);
        OptionalText value;
        if (auto split = split_at(rest, {" CON ", " WITH "}, false)) {
            target = split->before;
            value = split->after;
        } else if (auto written = split_at(rest, {" EN ", " INTO "}, true)) {
            // The renderer's form: GUARDAR valor EN destino.
            value = written->before;
            target = written->after;
        }
        if (value) {
            if (auto error = check_expression(*value)) return fail("GUARDAR: " + *error);
        }
        add(Guardar{std::move(target), std::move(value)});
    }

    void si(const std::string& rest) {
        std::string_view condition = rest;
        if (condition.ends_with(" ENTONCES")) {
            // The 9 is the length of " ENTONCES" in bytes and the 5 below that of " THEN", both
            // with their leading space. The word is optional and must be in capitals.
            condition.remove_suffix(9);
        } else if (condition.ends_with(" THEN")) {
            condition.remove_suffix(5);
        }
        OpenBlock block;
        block.kind = BlockKind::Si;
        block.header = trim_white_space(condition);
        if (auto error = check_expression(block.header)) return fail("SI: " + *error);
        open(std::move(block));
    }

    void para_cada(const std::string& rest) {
        // Unlike most separators, this one ignores letter case. The first match is used, so "p en
        // pedidos" gives the variable p and the collection pedidos; " IN " is tried only when " EN
        // " is absent.
        auto at = find_any_case(rest, " EN ");
        if (at == no_match) at = find_any_case(rest, " IN ");
        if (at == no_match) return fail("PARA CADA necesita la forma «PARA CADA item EN colección»");
        OpenBlock block;
        block.kind = BlockKind::Para;
        block.variable = trim_white_space(std::string_view(rest).substr(0, at.first));
        std::string collection = trim_white_space(std::string_view(rest).substr(at.second));
        for (std::string_view tail : {" HACER", " DO"}) {
            if (auto stripped = strip_suffix_any_case(collection, tail)) {
                collection = trim_white_space(*stripped);
                // At most one closing word is removed, and the shortened collection is what gets
                // checked and stored.
                break;
            }
        }
        if (auto error = check_expression(collection)) return fail("PARA CADA: " + *error);
        block.collection = std::move(collection);
        open(std::move(block));
    }

    void mientras(const std::string& rest) {
        std::string_view condition = rest;
        // The same optional tail as in si, here " HACER" with 6 bytes or " DO" with 3.
        if (condition.ends_with(" HACER")) {
            condition.remove_suffix(6);
        } else if (condition.ends_with(" DO")) {
            condition.remove_suffix(3);
        }
        OpenBlock block;
        block.kind = BlockKind::Mientras;
        block.header = trim_white_space(condition);
        if (auto error = check_expression(block.header)) return fail("MIENTRAS: " + *error);
        open(std::move(block));
    }

    // The result variable is split off at the last " EN " or " INTO ", then the call at its first
    // parenthesis: "sumar(a, b) EN t" gives the process sumar, the arguments a and b, and t for
    // the result. A call without parentheses has no arguments.
    void llamar(const std::string& rest) {
        std::string call = trim_white_space(rest);
        OptionalText into;
        if (auto split = split_at(rest, {" EN ", " INTO "}, true)) {
            call = split->before;
            into = split->after;
        }
        Llamar statement;
        std::size_t paren = call.find('(');
        if (paren == std::string::npos) {
            statement.process = call;
        } else {
            statement.process = trim_white_space(std::string_view(call).substr(0, paren));
            statement.args =
                split_trimmed_list(without_closing_parens(std::string_view(call).substr(paren + 1)));
        }
        statement.into = std::move(into);
        for (const std::string& arg : statement.args) {
            if (auto error = check_expression(arg)) {
                fail("LLAMAR " + statement.process + ": " + *error);
                // One message per call is enough, so checking ends at the first bad argument. The
                // statement is still added, but parse_pseudocode_op gives back no program once
                // there is an error.
                break;
            }
        }
        add(std::move(statement));
    }

    // A bare DEVOLVER is valid and carries no value, which differs from one with an empty text.
    void devolver(const std::string& rest) {
        std::string text = trim_white_space(rest);
        OptionalText value;
        if (!text.empty()) value = text;
        if (value) {
            if (auto error = check_expression(*value)) return fail("DEVOLVER: " + *error);
        }
        add(Devolver{std::move(value)});
    }

    // Takes a message with an optional code in two notations: «"Sin saldo" (código E1)» and «"Sin
    // saldo" CODIGO "E1"» both give the message Sin saldo and the code E1.
    void generar_error(const std::string& rest) {
        std::string text = trim_white_space(rest);
        std::string message_part = text;
        OptionalText code;
        // The renderer's form ends with "(código c)" or "(code c)".
        auto written = no_match;
        if (text.ends_with(")")) {
            for (std::string_view separator : {" (código ", " (codigo ", " (code "}) {
                auto at = rfind_any_case(text, separator);
                // Keeps the rightmost match among the three spellings, so a similar parenthesis
                // earlier in the message remains message text.
                if (at != no_match && (written == no_match || at.first > written.first)) written = at;
            }
        }
        if (written != no_match) {
            message_part = text.substr(0, written.first);
            std::string_view inner = std::string_view(text).substr(written.second);
            // Drops the closing parenthesis. There is always one to drop: the text ends with it,
            // and the separators end with a space, so the match stops before it.
            inner.remove_suffix(1);
            code = without_quotes(trim_white_space(inner));
        } else {
            // Tried only when the parenthesised form is absent. The order of the spellings
            // decides, and the first occurrence of the spelling found splits the text.
            for (std::string_view separator : {" CODIGO ", " CÓDIGO ", " CODE "}) {
                auto at = find_any_case(text, separator);
                if (at == no_match) continue;
                message_part = text.substr(0, at.first);
                code = without_quotes(trim_white_space(std::string_view(text).substr(at.second)));
                break;
            }
        }
        message_part = trim_white_space(message_part);
        if (message_part.empty()) return fail("ERROR necesita un mensaje entre comillas");
        add(GenerarError{without_quotes(message_part), std::move(code)});
    }

    // Open blocks within the limit, outermost first; the last one receives new statements.
    std::vector<OpenBlock> stack_;
    // Holds entries only while stack_ is full, and must be emptied by closers before stack_ can
    // shrink again.
    std::vector<DeepBlock> deep_;
    StatementList top_;
    std::vector<ParseError> errors_;
    std::uint64_t omitted_ = 0;
    std::uint64_t first_omitted_line_ = 0;
    // Line being read, set by read_line before anything else, so that fail and open can use it
    // without a parameter.
    std::uint64_t line_ = 0;
};

}  // namespace

// Feeds the parser numbered lines, starting from 1. An empty text has no lines, and a final line
// break does not start another one: "a\nb\n" is read as two lines. A carriage return just before
// the line feed is dropped.
ParseOutcome parse_pseudocode(std::string_view text) {
    LineParser parser;
    std::uint64_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t feed = text.find('\n', start);
        std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        std::string_view line = text.substr(start, end - start);
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        parser.read_line(line, ++number);
        // The last line had no line feed, so there is no next start to compute from it.
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return std::move(parser).finish();
}

// Gives either the program value or the errors, not both: a single error is enough to drop the
// statements that were read.
std::variant<json::Value, std::vector<ParseError>> parse_pseudocode_op(std::string_view text) {
    ParseOutcome outcome = parse_pseudocode(text);
    if (!outcome.errors.empty()) return std::move(outcome.errors);
    json::Value program = json::Value::object();
    program["statements"] = statement_list_to_value(outcome.statements);
    return program;
}

// Keeps the order of the errors, giving one object with line and message for each; no errors give
// an empty array.
json::Value parse_result_to_value(const std::vector<ParseError>& errors) {
    json::Value out = json::Value::array();
    for (const ParseError& error : errors) {
        json::Value item = json::Value::object();
        item["line"] = error.line;
        item["message"] = error.message;
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace vx
