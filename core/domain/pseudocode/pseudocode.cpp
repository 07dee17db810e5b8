/*
 * Prints a statement tree as indented pseudocode in Spanish or English and gathers the names of
 * the processes it calls. The locale picks a keyword table, and the renderer walks the tree
 * recursively, appending one line at a time to a string owned by the caller. Both keyword tables
 * are read by position through one enum, so their order has to agree with it. The call collector
 * is a separate walk that uses no keywords.
 */
#include "domain/pseudocode/pseudocode.h"

#include "domain/common/error.h"

namespace vx {

// Entries stand in the order of the Keyword enum below. The last two are equal because "EN" serves
// for both k_into and k_in, which differ in English.
const KeywordSet spanish_keywords = {
    "PROCESO",   "FIN PROCESO",   "RECIBIR",       "DESDE",     "DEFINIR",      "ASIGNAR",
    "CONSULTAR", "POR",           "GUARDAR",       "SI",        "ENTONCES",     "SINO",
    "FIN SI",    "PARA CADA",     "FIN PARA CADA", "MIENTRAS",  "FIN MIENTRAS", "LLAMAR",
    "DEVOLVER",  "GENERAR ERROR", "código",        "FINALIZAR", "EN",           "EN",
};

// Same positions as the Spanish table: a word inserted in one must be inserted in the other and in
// the enum.
const KeywordSet english_keywords = {
    "PROCESS",   "END PROCESS", "RECEIVE", "FROM",        "DEFINE", "SET",      "QUERY",        "BY",
    "SAVE",      "IF",          "THEN",    "ELSE",        "END IF", "FOR EACH", "END FOR EACH", "WHILE",
    "END WHILE", "CALL",        "RETURN",  "RAISE ERROR", "code",   "FINISH",   "INTO",         "IN",
};

namespace {

// The values are indexes into a KeywordSet, counted from 0, so k_if is 9 and finds "SI" or "IF".
enum Keyword : std::size_t {
    k_process,
    k_end_process,
    k_receive,
    k_from,
    k_define,
    k_set,
    k_query,
    k_by,
    k_save,
    k_if,
    k_then,
    k_else,
    k_end_if,
    k_for_each,
    k_end_for_each,
    k_while,
    k_end_while,
    k_call,
    k_return,
    k_raise_error,
    k_code,
    k_finish,
    k_into,
    k_in,
};

// Gives an empty string for an empty list; callers test for that first, so no empty parentheses
// are printed.
std::string joined(const TextList& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ", ";
        out += items[i];
    }
    return out;
}

// Keeps references to the output and the keywords, so both must outlive it. It only appends,
// leaving text already in the output as it was.
class Renderer {
public:
    Renderer(std::string& out, const KeywordSet& keywords) : out_(out), k_(keywords) {}

    // list and one call each other, so the recursion goes as deep as the bodies are nested.
    void list(const StatementList& statements, std::size_t depth) {
        for (const Statement& statement : statements)
            one(statement, depth);
    }

private:
    // Two spaces per level: depth 3 starts a line with six.
    void begin(std::size_t depth) { out_.append(2 * depth, ' '); }
    void end() { out_ += '\n'; }
    void line(std::size_t depth, std::string_view text) {
        begin(depth);
        out_ += text;
        end();
    }
    void word(Keyword keyword) { out_ += k_[keyword]; }
    void spaced(Keyword keyword) {
        out_ += ' ';
        out_ += k_[keyword];
        out_ += ' ';
    }

    // Names, conditions and expressions are copied as they stand, without parsing or escaping. A
    // kind with a body prints its header and closing line at the same depth and the body one level
    // deeper; an empty body leaves the two lines next to each other. std::get cannot throw here,
    // as op() is the index of the held alternative.
    void one(const Statement& statement, std::size_t depth) {
        switch (statement.op()) {
        case StatementOp::Proceso: {
            const auto& s = std::get<Proceso>(statement.node);
            begin(depth);
            word(k_process);
            out_ += ' ';
            out_ += s.name;
            // Parameters a and b of a process p print as "PROCESS p(a, b)"; without parameters the
            // name stands alone.
            if (!s.params.empty()) out_ += "(" + joined(s.params) + ")";
            end();
            list(s.body, depth + 1);
            line(depth, k_[k_end_process]);
            break;
        }
        case StatementOp::Recibir: {
            const auto& s = std::get<Recibir>(statement.node);
            begin(depth);
            word(k_receive);
            out_ += ' ';
            out_ += s.variable;
            // Tests presence, not content: an optional text that is present but empty still prints
            // its keyword. The other optional parts below work the same way.
            if (s.source) {
                spaced(k_from);
                out_ += *s.source;
            }
            end();
            break;
        }
        case StatementOp::Definir: {
            const auto& s = std::get<Definir>(statement.node);
            begin(depth);
            word(k_define);
            out_ += ' ';
            out_ += s.variable;
            // Type and value are independent, giving "DEFINE x", "DEFINE x : T", "DEFINE x = 1" or
            // "DEFINE x : T = 1".
            if (s.data_type) out_ += " : " + *s.data_type;
            if (s.value) out_ += " = " + *s.value;
            end();
            break;
        }
        case StatementOp::Asignar: {
            const auto& s = std::get<Asignar>(statement.node);
            begin(depth);
            word(k_set);
            out_ += ' ';
            out_ += s.variable;
            out_ += " = ";
            out_ += s.expression;
            end();
            break;
        }
        case StatementOp::Consultar: {
            const auto& s = std::get<Consultar>(statement.node);
            begin(depth);
            word(k_query);
            out_ += ' ';
            out_ += s.target;
            spaced(k_by);
            out_ += s.query;
            // With every part present the line reads "QUERY target BY query INTO name".
            if (s.into) {
                spaced(k_into);
                out_ += *s.into;
            }
            end();
            break;
        }
        case StatementOp::Guardar: {
            const auto& s = std::get<Guardar>(statement.node);
            begin(depth);
            word(k_save);
            out_ += ' ';
            // The value comes before the target, so the keyword between them is needed only when
            // there is a value: "SAVE v INTO t", otherwise "SAVE t".
            if (s.value) {
                out_ += *s.value;
                spaced(k_into);
            }
            out_ += s.target;
            end();
            break;
        }
        case StatementOp::Si: {
            const auto& s = std::get<Si>(statement.node);
            begin(depth);
            word(k_if);
            out_ += ' ';
            out_ += s.condition;
            out_ += ' ';
            word(k_then);
            end();
            list(s.then_body, depth + 1);
            // An empty else branch prints no ELSE line, so an else without statements looks the
            // same as none.
            if (!s.else_body.empty()) {
                line(depth, k_[k_else]);
                list(s.else_body, depth + 1);
            }
            line(depth, k_[k_end_if]);
            break;
        }
        case StatementOp::ParaCada: {
            const auto& s = std::get<ParaCada>(statement.node);
            begin(depth);
            word(k_for_each);
            out_ += ' ';
            out_ += s.variable;
            // Uses k_in, not k_into; mixing them up would show only in English, as both are "EN"
            // in Spanish.
            spaced(k_in);
            out_ += s.collection;
            end();
            list(s.body, depth + 1);
            line(depth, k_[k_end_for_each]);
            break;
        }
        case StatementOp::Mientras: {
            const auto& s = std::get<Mientras>(statement.node);
            begin(depth);
            word(k_while);
            out_ += ' ';
            out_ += s.condition;
            end();
            list(s.body, depth + 1);
            line(depth, k_[k_end_while]);
            break;
        }
        case StatementOp::Llamar: {
            const auto& s = std::get<Llamar>(statement.node);
            begin(depth);
            word(k_call);
            out_ += ' ';
            out_ += s.process;
            // Without arguments the parentheses are left out too, so a call that keeps its result
            // reads "CALL p INTO r".
            if (!s.args.empty()) out_ += "(" + joined(s.args) + ")";
            if (s.into) {
                spaced(k_into);
                out_ += *s.into;
            }
            end();
            break;
        }
        case StatementOp::Devolver: {
            const auto& s = std::get<Devolver>(statement.node);
            begin(depth);
            word(k_return);
            if (s.value) {
                out_ += ' ';
                out_ += *s.value;
            }
            end();
            break;
        }
        case StatementOp::GenerarError: {
            const auto& s = std::get<GenerarError>(statement.node);
            begin(depth);
            word(k_raise_error);
            // The quotes are added here and are not part of the message. With code E1 the line
            // reads RAISE ERROR "text" (code E1).
            out_ += " \"";
            out_ += s.message;
            out_ += '"';
            if (s.code) {
                out_ += " (";
                word(k_code);
                out_ += ' ';
                out_ += *s.code;
                out_ += ')';
            }
            end();
            break;
        }
        case StatementOp::Finalizar:
            line(depth, k_[k_finish]);
            break;
        }
    }

    std::string& out_;
    const KeywordSet& k_;
};

// Adds names in program order and keeps repeats: a call to a, then an IF calling b in one branch
// and a in the other, gives a, b, a. Only Llamar statements count; a declared process adds its
// body's calls but not its own name, and expression texts are not searched.
void walk_calls(const StatementList& statements, std::vector<std::string>& names) {
    for (const Statement& statement : statements) {
        switch (statement.op()) {
        case StatementOp::Proceso:
            walk_calls(std::get<Proceso>(statement.node).body, names);
            break;
        case StatementOp::Si: {
            const auto& s = std::get<Si>(statement.node);
            walk_calls(s.then_body, names);
            walk_calls(s.else_body, names);
            break;
        }
        case StatementOp::ParaCada:
            walk_calls(std::get<ParaCada>(statement.node).body, names);
            break;
        case StatementOp::Mientras:
            walk_calls(std::get<Mientras>(statement.node).body, names);
            break;
        case StatementOp::Llamar:
            names.push_back(std::get<Llamar>(statement.node).process);
            break;
        // The remaining kinds hold no statements. A new kind with a body needs its own case, since
        // this default would silently skip the calls inside it.
        default:
            break;
        }
    }
}

}  // namespace

// Only the first two letters count, in either case: "es", "ES-mx" and "es_AR" give Spanish. Any
// other locale, including an empty or one-letter one, gives English.
const KeywordSet& keyword_set_for(std::string_view locale) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The length test must come first, as it keeps the two index reads within the view.
    if (locale.size() >= 2 && lower(locale[0]) == 'e' && lower(locale[1]) == 's') return spanish_keywords;
    return english_keywords;
}

// The depth is the indentation of the outermost statements, so a caller can place the lines inside
// text that is already indented.
void render_statements(const StatementList& statements, std::size_t depth, std::string& out,
                       const KeywordSet& keywords) {
    Renderer(out, keywords).list(statements, depth);
}

// Every printed line ends with a newline, the last one too; an empty list gives an empty string.
std::string render_pseudocode(const StatementList& statements, std::string_view locale) {
    std::string out;
    render_statements(statements, 0, out, keyword_set_for(locale));
    return out;
}

// Appends without clearing, so one vector can gather the names of several lists; a caller wanting
// distinct names must remove the repeats.
void collect_called_processes(const StatementList& statements, std::vector<std::string>& names) {
    walk_calls(statements, names);
}

}  // namespace vx
