// The SQL schema of the export: types, defaults, references and identifiers,
// and the whole text run by SQLite, hostile values included.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "domain/promptproject/promptproject_data_documents.h"
#include "json/json.h"
#include "promptproject/export_golden.h"

namespace vx {
namespace {

// Goes through the same reader as real JSON input, so members left out of a test take the reader's
// defaults.
PromptProject schema_document_from(const std::string& text) {
    return read_prompt_project_value(json::parse_text(text));
}

// Runs the schema on a fresh in-memory database; returns the tables it made
// (sorted) or the error text.
std::string run_schema(const std::string& sql) {
    sqlite3* db = nullptr;
    // An in-memory database lives only as long as its connection, so each call starts without
    // tables.
    sqlite3_open(":memory:", &db);
    char* error = nullptr;
    std::string result;
    // sqlite3_exec runs every statement in the text and stops at the first one that fails, so a
    // single bad column or comment turns the whole result into an error text.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        result = std::string("error: ") + (error != nullptr ? error : "?");
        // SQLite allocates the message; it is copied into result first and has to be released with
        // sqlite3_free.
        sqlite3_free(error);
    } else {
        sqlite3_stmt* statement = nullptr;
        // The default ordering compares bytes, so uppercase names sort before lowercase ones
        // whatever order the schema creates them in.
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                           &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (!result.empty()) result += ",";
            // The column's text belongs to the statement and is valid only until the next step or
            // finalize, hence the copy.
            result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        // The statement must be finalized before the close: with one still open, sqlite3_close
        // refuses and the connection leaks.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

TEST(SqlSchema, Types) {
    const struct {
        const char* data_type;
        const char* sql;
    } cases[] = {
        {"VARCHAR(100)", "VARCHAR(100)"},
        {"varchar", "VARCHAR(255)"},
        {"nvarchar(max)", "VARCHAR(255)"},
        {"decimal(10, 2)", "DECIMAL(10,2)"},
        {"char", "CHAR(1)"},
        {"characters", "CHAR(1)"},
        {"character varying(30)", "VARCHAR(30)"},
        {"cadena (80)", "VARCHAR(80)"},
        {"int(11)", "INTEGER"},
        {"integers", "TEXT"},
        {"enteros", "INTEGER"},
        {"Entero Largo", "BIGINT"},
        {"entero corto", "SMALLINT"},
        {"int2", "SMALLINT"},
        {"datetime2", "TIMESTAMP"},
        {"timestamptz", "TIMESTAMP"},
        {"fecha y hora", "TIMESTAMP"},
        {"fecha", "DATE"},
        {"hora", "TIME"},
        {"float4", "REAL"},
        {"float8", "DOUBLE PRECISION"},
        {"número(5)", "NUMERIC(5)"},
        {"numérico", "TEXT"},
        {"jsonb", "JSON"},
        {"string", "TEXT"},
        {"", "TEXT"},
        {"bigserial", "BIGINT"},
        {"serial", "INTEGER"},
        {"long", "BIGINT"},
        {"uuid", "UUID"},
        {"Lógico", "BOOLEAN"},
        {"bytea", "BLOB"},
        {"  DEC ( 8 ) ", "DECIMAL(8)"},
        {"numeric(a)", "NUMERIC"},
        {"Enum('Activo', 'Baja')", "TEXT /* enum('activo', 'baja') */"},
        {"enum", "TEXT"},
        {"enum()", "TEXT"},
        {"enum(a*/b)", "TEXT /* enum(ab) */"},
        {"enum(**//)", "TEXT"},
        {"enum(x */*/ y)", "TEXT /* enum(x  y) */"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sql_column_type(c.data_type), c.sql) << c.data_type;
}

TEST(SqlSchema, Defaults) {
    // Numbers and the words true, null, NaN and Infinity stay bare; other text is quoted with its
    // inner quotes doubled. 1e has no exponent digits, so it counts as text. A value that is
    // already one complete literal is kept, but 'a' || 'b' only looks like one: its inner quotes
    // are not doubled, so the whole of it is quoted again.
    const struct {
        const char* value;
        const char* literal;
    } cases[] = {
        {"0", "0"},
        {"-2.5e3", "-2.5e3"},
        {".5", ".5"},
        {"1.", "1."},
        {"+Infinity", "+Infinity"},
        {"NaN", "NaN"},
        {"TRUE", "TRUE"},
        {"Null", "Null"},
        {"1e", "'1e'"},
        {"CURRENT_TIMESTAMP", "'CURRENT_TIMESTAMP'"},
        {"O'Brien", "'O''Brien'"},
        {" 'activo' ", "'activo'"},
        {"'it''s'", "'it''s'"},
        {"''", "''"},
        {"   ", "''"},
        {"'", "''''"},
        {"'x'); DROP TABLE t; --", "'''x''); DROP TABLE t; --'"},
        {"'a' || 'b'", "'''a'' || ''b'''"},
        {"'a'b'", "'''a''b'''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sql_default_literal(c.value), c.literal) << c.value;
}

TEST(SqlSchema, Identifiers) {
    // An empty name still has to give a usable token, so it becomes a single underscore.
    EXPECT_EQ(sql_identifier(""), "_");
    EXPECT_EQ(sql_identifier("Línea de pedido"), "Línea_de_pedido");
    // Each character other than a letter, digit or underscore turns into one underscore, while
    // accented letters stay.
    EXPECT_EQ(sql_identifier("a.b-c_d ü"), "a_b_c_d_ü");
    EXPECT_EQ(sql_identifier("1st"), "1st");
}

TEST(SqlSchema, ColumnLinesAndNotes) {
    // Each field tries one rule. The key words are matched in lowercase, so PRIMARY on field a has
    // no effect. A reference without a dot points at id, one with an empty column at _, one with
    // an empty table is dropped, and a.b.c keeps only its first two parts. Field g has a reference
    // but its key is unique, so no REFERENCES is written.
    const PromptProject document =
        schema_document_from(R"({"identity":{"name":"Tienda"},"data_model":{"entities":[
        {"name":"Pedido","fields":[
          {"name":"id","data_type":"entero","key":"primary"},
          {"name":"email","key":"unique"},
          {"name":"a","key":"PRIMARY","nullable":true},
          {"name":"b","key":"foreign","references":"Cliente.id","nullable":true},
          {"name":"c","key":"foreign","references":"Cliente","nullable":true},
          {"name":"d","key":"foreign","references":"Cliente.","nullable":true},
          {"name":"e","key":"foreign","references":".id","nullable":true},
          {"name":"f","key":"foreign","references":"a.b.c","nullable":true},
          {"name":"g","key":"unique","references":"Cliente.id","default_value":"x"}],
         "indexes":["  ","email"],"rules":["total >= 0"]},
        {"name":"   ","indexes":["email"]},
        {"name":""}],
      "relations":[{"kind":"many_to_many","from":"Alumno","to":"Curso x"},{"kind":"N:M","from":"a","to":"b"}],
      "seed_data":["admin",""],"migrations":["m"]}})");
    // Indexes, rules, relations and seed data come out as comments, not as statements. The blank
    // index is skipped while the empty seed entry keeps its bullet, only the kind many_to_many
    // produces a relation line, and migrations do not appear. A name of spaces becomes _, an empty
    // one sin_nombre.
    EXPECT_EQ(render_sql_schema(document),
              "-- Esquema generado por Vermilux Studio para Tienda\n"
              "-- Tipos SQL estándar (PostgreSQL nativo; SQLite los acepta por afinidad).\n"
              "-- Revisar antes de ejecutar en producción.\n\n"
              "CREATE TABLE Pedido (\n"
              "  id INTEGER PRIMARY KEY,\n"
              "  email TEXT NOT NULL UNIQUE,\n"
              "  a TEXT,\n"
              "  b TEXT REFERENCES Cliente(id),\n"
              "  c TEXT REFERENCES Cliente(id),\n"
              "  d TEXT REFERENCES Cliente(_),\n"
              "  e TEXT,\n"
              "  f TEXT REFERENCES a(b),\n"
              "  g TEXT NOT NULL UNIQUE DEFAULT 'x'\n"
              ");\n\n"
              "-- índice sugerido en Pedido: email\n"
              "-- regla de integridad en Pedido: total >= 0\n"
              "\n"
              "CREATE TABLE _ (\n\n);\n\n"
              "-- índice sugerido en : email\n"
              "\n"
              "CREATE TABLE sin_nombre (\n\n);\n\n"
              "\n"
              "-- relación N:M entre Alumno y Curso_x: requiere tabla intermedia\n"
              "-- Datos iniciales acordados:\n"
              "-- · admin\n"
              "-- · \n");
}

// Every text that reaches a comment, a literal or an identifier stays there:
// the schema runs and makes exactly the tables of the entities.
TEST(SqlSchema, HostileValuesStayInert) {
    // The raw string needs the json delimiter because the text itself contains a parenthesis
    // followed by a quote, which would end a plain R"( literal.
    const PromptProject document = schema_document_from(R"json({"identity":{"name":"T\n DROP TABLE a; --"},
      "data_model":{"entities":[
        {"name":"a\u2028DROP TABLE a; --","fields":[
          {"name":"x","data_type":"enum(**//); DROP TABLE b; --)","default_value":"'x'); DROP TABLE t; --"},
          {"name":"y","default_value":"'\n'"},
          {"name":"z","data_type":"varchar(1,2)","default_value":"1; DROP TABLE t"}],
         "indexes":["email\nDROP TABLE b; --"],"rules":["r\r\nDROP TABLE b;\u0085DROP TABLE c;\u2029x"]},
        {"name":"b","fields":[{"name":"id","data_type":"Enum('*/', 'x*/y') /* -- ","key":"primary"}]}],
      "relations":[{"kind":"many_to_many","from":"a;\nDROP TABLE b","to":"*/"}],
      "seed_data":["s\nDROP TABLE b; --"]}})json");
    const std::string sql = render_sql_schema(document);
    // The separator U+2028 takes three bytes but gives one underscore, and the semicolon, space
    // and two hyphens at the end give four. Had any injected DROP run, the result would be an
    // error or a shorter list.
    EXPECT_EQ(run_schema(sql), "a_DROP_TABLE_a____,b") << sql;
    // A line comment ends at the line break, so a break inside a value would let the rest run as
    // SQL; each one is replaced by a space.
    EXPECT_NE(sql.find("-- índice sugerido en a DROP TABLE a; --: email DROP TABLE b; --\n"),
              std::string::npos);
    // The carriage return and the line feed are replaced one by one, which is why two spaces
    // follow r. U+0085 and U+2029 count as line breaks too.
    EXPECT_NE(sql.find("-- regla de integridad en a DROP TABLE a; --: r  DROP TABLE b; DROP TABLE c; x\n"),
              std::string::npos);
    EXPECT_NE(sql.find("  x TEXT NOT NULL DEFAULT '''x''); DROP TABLE t; --'"), std::string::npos) << sql;
    EXPECT_NE(sql.find("  id TEXT /* enum('', 'xy') */ PRIMARY KEY"), std::string::npos) << sql;
}

TEST(SqlSchema, FullFixtureRuns) {
    const PromptProject document = read_prompt_project_value(
        json::parse_text(test::read_file(test::export_fixture_path("full_document.json"))));
    // The accented name runs unquoted because SQLite accepts bytes above ASCII in identifiers.
    EXPECT_EQ(run_schema(render_sql_schema(document)), "Cliente,Línea_de_pedido,Pedido");
}

TEST(DataModelDocument, TablesAndSections) {
    // Covers the fallbacks of the readable document: no project name, an entity without name or
    // fields, and a field without type or key.
    const PromptProject document = schema_document_from(R"({"data_model":{"entities":[
        {"name":"","fields":[]},
        {"name":"E","description":" d ","fields":[{"name":"x|y","nullable":true,"references":"A.id"}],
         "indexes":["  ","email"],"rules":[" "]}],
      "relations":[{"from":"E","to":"A","kind":"N:M"}],"seed_data":["admin",""]}})");
    // Blank entries are treated differently from the SQL schema: here the blank index stays in the
    // joined list and the empty seed entry is left out. The relation's kind is copied as written,
    // so N:M shows up although the schema ignores it.
    EXPECT_EQ(render_data_model_document(document),
              "# Modelo de datos — Proyecto sin nombre\n\n"
              "2 entidad(es). Esquema ejecutable en `esquema.sql`; diagrama en `entidad-relacion.svg`.\n\n"
              "## \n\n"
              "| Campo | Tipo | Clave | Nulo | Referencia |\n|---|---|---|---|---|\n\n"
              "## E\n\nd\n\n"
              "| Campo | Tipo | Clave | Nulo | Referencia |\n|---|---|---|---|---|\n"
              "| x|y | texto | — | sí | A.id |\n\n"
              "**Reglas de integridad:**\n\n\n"
              "**Índices:**   , email\n\n"
              "## Relaciones\n\n| Origen | Destino | Tipo |\n|---|---|---|\n| E | A | N:M |\n\n"
              "## Datos iniciales\n\n- admin\n\n");
}

}  // namespace
}  // namespace vx
