// The data documents of the export package: the Markdown data model and the
// executable SQL schema, with the identifier and type rules of the schema.
#pragma once

#include <string>
#include <string_view>

#include "domain/promptproject/promptproject.h"

namespace vx {

// 03-datos/modelo-datos.md
std::string render_data_model_document(const PromptProject& document);

// 03-datos/esquema.sql: one CREATE TABLE per entity with inline column
// constraints; indexes, rules, many-to-many relations and seed data only as
// comments. No document text can end a comment, a string or a statement.
std::string render_sql_schema(const PromptProject& document);

// Every character that is not a Unicode letter or digit becomes "_"; the empty
// text gives "_". No quoting: reserved words and leading digits stay.
std::string sql_identifier(std::string_view text);

// The column type of a field's data type ("varchar(80)" gives VARCHAR(80)).
std::string sql_column_type(std::string_view data_type);

// The literal after DEFAULT for a default value (trimmed first).
std::string sql_default_literal(std::string_view default_value);

}  // namespace vx
