/*
 * Builds two texts from the document's data model: a Markdown description for readers and a
 * runnable SQL schema. In the schema, an entity becomes a CREATE TABLE statement, and its fields
 * pass one by one through a column writer that joins a cleaned identifier, a mapped column type,
 * the key constraints and a checked default. Document text enters the SQL as an identifier, a type
 * chosen from a fixed set, a literal or a comment, and each of these has its own cleaning step
 * here. The functions share no state: each one reads its arguments and returns a new string.
 */
#include "domain/promptproject/promptproject_data_documents.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "domain/common/text.h"
#include "domain/promptproject/promptproject_export_text.h"

namespace vx {
namespace {

// Matching by prefix lets a type name carry a tail: "varchar2" still counts as "varchar". It also
// makes the order of the tests in sql_column_type matter.
bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return text.starts_with(p); });
}

// Whole-word match, for short names that also begin unrelated types: "int" must not catch
// "interval".
bool equals_any(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text == w; });
}

// Only the letters of the text are folded, so the word must be given in lower case; a word with a
// capital letter would never match.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// A comment runs to the end of its line: every line break a text holds (CR,
// LF, NEL, LS, PS) becomes one space, so no text can end it early.
std::string comment_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair gives two spaces, since each byte is replaced on its own.
        if (c == '\r' || c == '\n') {
            out += ' ';
        } else if (text.compare(i, 2, "\xC2\x85") == 0) {
            out += ' ';
            // Together with the loop's own step this passes over both bytes of the mark. Near the
            // end of the text compare sees fewer bytes than the mark has and reports a difference,
            // so no bounds check is needed.
            i += 1;
        } else if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The text between the first "(" and the first ")" after it; false when
// either is missing.
bool parenthesised(std::string_view text, std::string_view& inner) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return false;
    const std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos) return false;
    // The result is a view into the caller's text and lasts only as long as that text does.
    inner = text.substr(open + 1, close - open - 1);
    return true;
}

// Digits and "," with the spaces removed, or empty when there is no usable size.
std::string type_size(std::string_view type) {
    // "decimal(10, 2)" gives "10,2", while "varchar(max)" gives nothing because of its letters.
    // Empty parentheses also give an empty size, so callers have one case to handle.
    std::string_view inner;
    if (!parenthesised(type, inner)) return {};
    std::string size;
    for (char c : inner)
        if (c != ' ') size += c;
    const bool usable =
        std::all_of(size.begin(), size.end(), [](char c) { return (c >= '0' && c <= '9') || c == ','; });
    return usable ? size : std::string();
}

// An empty size means none was usable, and the fallback is then the whole type, with its own
// length where it needs one: "varchar" becomes VARCHAR(255), "varchar(80)" becomes VARCHAR(80).
std::string sized(std::string_view name, const std::string& size, std::string_view fallback) {
    if (size.empty()) return std::string(fallback);
    return std::string(name) + "(" + size + ")";
}

// "TEXT /* enum(...) */" keeps the listed values inside a comment that nothing
// in them can close.
std::string enum_type(std::string_view type) {
    std::string_view inner_text;
    if (!parenthesised(type, inner_text)) return "TEXT";
    std::string inner = trim_white_space(inner_text);
    // Removing one "*/" can join two halves into a new one: "**//".
    for (std::size_t at; (at = inner.find("*/")) != std::string::npos;)
        inner.erase(at, 2);
    if (inner.empty()) return "TEXT";
    return "TEXT /* enum(" + inner + ") */";
}

// Exactly one SQL string literal: quoted at both ends, every inner quote doubled.
bool is_one_string_literal(std::string_view v) {
    // The size test comes first so that a lone quote is not taken as both the opening and the
    // closing one. Two quotes pass: they are the empty string.
    if (v.size() < 2 || v.front() != '\'' || v.back() != '\'') return false;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] != '\'') continue;
        // The last quote closes the literal and cannot be half of a doubled pair. For three quotes
        // in a row, i is 1 and i + 2 reaches the size, so the text is refused; four quotes pass,
        // as a literal holding one quote.
        if (i + 2 >= v.size() || v[i + 1] != '\'') return false;
        ++i;
    }
    return true;
}

// A floating-point number in standard decimal notation, or inf, infinity or
// nan in any case, each with an optional sign.
bool is_decimal_number(std::string_view v) {
    // At most one sign is dropped, so "--5" fails at the second one. A lone sign leaves no digits
    // and is refused below.
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
    if (equals_ignoring_ascii_case(v, "inf") || equals_ignoring_ascii_case(v, "infinity") ||
        equals_ignoring_ascii_case(v, "nan"))
        return true;
    std::size_t i = 0;
    std::size_t digits = 0;
    // Tests the bound before reading, so asking about the position after the end simply gives
    // false.
    const auto is_digit = [&](std::size_t at) { return at < v.size() && v[at] >= '0' && v[at] <= '9'; };
    while (is_digit(i))
        ++i, ++digits;
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (is_digit(i))
            ++i, ++digits;
    }
    // Digits are counted on both sides of the point together: "5." and ".5" are numbers, "." is
    // not.
    if (digits == 0) return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        // An exponent mark needs a digit after it, so "1e" and "1e+" are refused and end up as
        // quoted text.
        if (!is_digit(i)) return false;
        while (is_digit(i))
            ++i;
    }
    // Anything left over, as in "12px" or "1.2.3", makes the whole text not a number.
    return i == v.size();
}

// Doubling the inner quotes keeps the text one literal: it's becomes 'it''s'.
std::string quoted_literal(std::string_view v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// Puts the parts in the order name, type, key or NOT NULL, UNIQUE, REFERENCES, DEFAULT. A primary
// field gets PRIMARY KEY in place of NOT NULL, so its nullable flag is not read.
std::string column_line(const Field& field) {
    std::string line = "  " + sql_identifier(field.name) + " " + sql_column_type(field.data_type);
    if (field.key == "primary") {
        line += " PRIMARY KEY";
    } else if (!field.nullable) {
        line += " NOT NULL";
    }
    if (field.key == "unique") line += " UNIQUE";
    if (field.key == "foreign" && !field.references.empty()) {
        const std::string_view reference = field.references;
        // A reference is read as table.column, and parts after a second dot are dropped:
        // "clientes.codigo.x" points to clientes(codigo). Without a dot the whole text is the
        // table and the column is id. An empty table, as in ".id", writes no REFERENCES clause.
        const std::size_t dot = reference.find('.');
        const std::string_view table = reference.substr(0, dot);
        std::string_view column = "id";
        if (dot != std::string_view::npos) {
            const std::string_view rest = reference.substr(dot + 1);
            column = rest.substr(0, rest.find('.'));
        }
        if (!table.empty())
            line += " REFERENCES " + sql_identifier(table) + "(" + sql_identifier(column) + ")";
    }
    if (!field.default_value.empty()) line += " DEFAULT " + sql_default_literal(field.default_value);
    return line;
}

}  // namespace

std::string sql_identifier(std::string_view text) {
    if (text.empty()) return "_";
    // Works on code points and not on bytes, so a letter such as "ñ" is one character and is kept;
    // byte by byte it would break into several. "fecha alta" becomes fecha_alta.
    std::u32string out = utf8_to_u32(text);
    for (char32_t& c : out)
        if (!is_alphanumeric(c)) c = U'_';
    return u32_to_utf8(out);
}

// Compares the lower-case name before the "(" with known names in English and Spanish. The first
// match wins, so longer names must be tested before the shorter ones they begin with: "entero
// largo" before "entero", "character varying" before "char", "timestamp" before "time", "datetime"
// before "date". Unknown and empty types give TEXT.
std::string sql_column_type(std::string_view data_type) {
    const std::string t = to_lower_full(trim_white_space(data_type));
    const std::string base = trim_white_space(std::string_view(t).substr(0, t.find('(')));
    const std::string size = type_size(t);
    if (base.starts_with("bigserial")) return "BIGINT";
    if (base.starts_with("serial")) return "INTEGER";
    if (starts_with_any(base, {"bigint", "entero largo"}) || equals_any(base, {"int8", "long"}))
        return "BIGINT";
    if (starts_with_any(base, {"smallint", "tinyint", "entero corto"}) || base == "int2") return "SMALLINT";
    if (starts_with_any(base, {"varchar", "nvarchar", "character varying", "cadena"}))
        return sized("VARCHAR", size, "VARCHAR(255)");
    if (base.starts_with("char")) return sized("CHAR", size, "CHAR(1)");
    if (base.starts_with("uuid")) return "UUID";
    if (base.starts_with("json")) return "JSON";
    if (base.starts_with("enum")) return enum_type(t);
    if (base.starts_with("dec")) return sized("DECIMAL", size, "DECIMAL");
    if (starts_with_any(base, {"numeric", "numero", "número", "number"}))
        return sized("NUMERIC", size, "NUMERIC");
    if (starts_with_any(base, {"double", "float8"})) return "DOUBLE PRECISION";
    if (starts_with_any(base, {"float", "real"})) return "REAL";
    if (starts_with_any(base, {"bool", "lógico", "logico"})) return "BOOLEAN";
    if (starts_with_any(base, {"timestamp", "datetime", "fechahora", "fecha y hora"})) return "TIMESTAMP";
    if (starts_with_any(base, {"date", "fecha"})) return "DATE";
    if (starts_with_any(base, {"time", "hora"})) return "TIME";
    if (starts_with_any(base, {"blob", "binario", "bytea", "binary", "varbinary"})) return "BLOB";
    // "int" is matched as a whole word, so "interval" falls through to TEXT.
    if (base.starts_with("entero") || equals_any(base, {"integer", "int", "int4"})) return "INTEGER";
    return "TEXT";
}

// Numbers and the words true, false and null are written as they stand. Text that is already one
// complete literal is kept, and the rest is quoted: O'Neil becomes 'O''Neil', and 'a'b', whose
// inner quote is not doubled, becomes '''a''b'''.
std::string sql_default_literal(std::string_view default_value) {
    std::string v = trim_white_space(default_value);
    // A leading quote alone proves nothing: 'x'); DROP TABLE t; -- is quoted whole.
    if (v.starts_with('\'')) return is_one_string_literal(v) ? v : quoted_literal(v);
    if (is_decimal_number(v)) return v;
    if (equals_ignoring_ascii_case(v, "true") || equals_ignoring_ascii_case(v, "false") ||
        equals_ignoring_ascii_case(v, "null"))
        return v;
    return quoted_literal(v);
}

std::string render_data_model_document(const PromptProject& document) {
    const DataModel& model = document.data_model;
    std::string out = "# Modelo de datos — " + project_display_name(document) + "\n\n";
    out += std::to_string(model.entities.size()) +
           " entidad(es). Esquema ejecutable en `esquema.sql`; diagrama en `entidad-relacion.svg`.\n\n";
    for (const Entity& entity : model.entities) {
        append_all(out, {"## ", entity.name, "\n\n"});
        if (!entity.description.empty()) append_all(out, {trimmed_white_space(entity.description), "\n\n"});
        out += "| Campo | Tipo | Clave | Nulo | Referencia |\n|---|---|---|---|---|\n";
        for (const Field& field : entity.fields) {
            append_table_row(
                out,
                {field.name, field.data_type.empty() ? std::string_view("texto") : field.data_type,
                 dash_if_empty(field.key), field.nullable ? "sí" : "no", dash_if_empty(field.references)});
        }
        // The blank line ends the Markdown table; without it the text that follows would be read
        // as another row.
        out += '\n';
        append_list_section(out, "**Reglas de integridad:**\n\n", entity.rules);
        append_labelled_texts(out, "**Índices:** ", entity.indexes, "\n\n");
    }
    if (!model.relations.empty()) {
        out += "## Relaciones\n\n| Origen | Destino | Tipo |\n|---|---|---|\n";
        for (const Relation& relation : model.relations)
            append_table_row(out, {relation.from, relation.to, relation.kind});
        out += '\n';
    }
    append_list_section(out, "## Datos iniciales\n\n", model.seed_data);
    append_list_section(out, "## Migraciones\n\n", model.migrations);
    return out;
}

std::string render_sql_schema(const PromptProject& document) {
    const DataModel& model = document.data_model;
    std::string out = "-- Esquema generado por Vermilux Studio para " +
                      comment_text(project_display_name(document)) +
                      "\n-- Tipos SQL estándar (PostgreSQL nativo; SQLite los acepta por afinidad).\n"
                      "-- Revisar antes de ejecutar en producción.\n\n";
    for (const Entity& entity : model.entities) {
        // The placeholder is for an empty name only. A name of nothing but white space is trimmed
        // to empty, and sql_identifier then gives "_".
        const std::string label =
            entity.name.empty() ? std::string("sin_nombre") : trim_white_space(entity.name);
        append_all(out, {"CREATE TABLE ", sql_identifier(label), " (\n"});
        for (std::size_t i = 0; i < entity.fields.size(); ++i) {
            // The comma goes before each field but the first, so none is left before the closing
            // parenthesis.
            if (i != 0) out += ",\n";
            out += column_line(entity.fields[i]);
        }
        out += "\n);\n\n";
        // The comments show the name as it was written, not as an identifier, so its line breaks
        // have to be replaced separately.
        const std::string note_label = comment_text(label);
        // Writes one comment line per item and skips blank ones. Trimming comes first, so that
        // line breaks at the ends vanish instead of turning into spaces.
        const auto notes = [&](std::string_view prefix, const TextList& items) {
            for (const std::string& item : items) {
                const std::string text = trim_white_space(item);
                if (text.empty()) continue;
                out += prefix;
                out += note_label;
                out += ": ";
                out += comment_text(text);
                out += '\n';
            }
        };
        notes("-- índice sugerido en ", entity.indexes);
        notes("-- regla de integridad en ", entity.rules);
        out += '\n';
    }
    for (const Relation& relation : model.relations) {
        // Other kinds write nothing here; foreign keys come from the fields themselves, in
        // column_line.
        if (relation.kind != "many_to_many") continue;
        // sql_identifier turns line breaks into "_", so these names need no comment_text to stay
        // on the line.
        out += "-- relación N:M entre " + sql_identifier(relation.from) + " y " +
               sql_identifier(relation.to) + ": requiere tabla intermedia\n";
    }
    if (!model.seed_data.empty()) {
        out += "-- Datos iniciales acordados:\n";
        for (const std::string& item : model.seed_data)
            append_all(out, {"-- · ", comment_text(item), "\n"});
    }
    return out;
}

}  // namespace vx
