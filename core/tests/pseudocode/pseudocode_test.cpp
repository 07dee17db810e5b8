// The renderer, the call walker, and rendering followed by parsing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/pseudocode/pseudocode.h"
#include "domain/pseudocode/pseudocode_parser.h"
#include "support/pseudocode_printers.h"

namespace vx {
namespace {

// The sign-in process: every kind of statement, nested three deep. Its
// dotted names are not expressions the parser accepts, so the round trip uses
// plain names.
StatementList sign_in_program(const std::string& items = "datos.items",
                              const std::string& criterion = "nombre = datos.usuario") {
    // Fields are filled by position, which is not always the order of the printed line: Guardar
    // takes the store first and the value second, yet prints as GUARDAR encontrado EN sesiones.
    return {Proceso{
        "autenticar",
        {"usuario", "credenciales"},
        {
            Recibir{"datos", "formulario"},
            Definir{"intentos", "numero", "0"},
            Si{"intentos > 3",
               {GenerarError{"Usuario o contraseña incorrectos", "E_AUTH"}},
               {Asignar{"intentos", "intentos + 1"}}},
            ParaCada{"item", items, {Llamar{"validar", {"item"}, "ok"}}},
            Consultar{"usuarios", criterion, "encontrado"},
            Guardar{"sesiones", "encontrado"},
            Mientras{"pendiente", {}},
            Devolver{"encontrado"},
            Finalizar{},
        },
    }};
}

TEST(RenderTest, WorkedExampleInBothLanguages) {
    // Just the keywords follow the locale. Names, expressions and the type word are copied as they
    // are, so numero stands in the English text too. Loop headings are printed without HACER or
    // DO, which the parser accepts but does not need, and an empty loop still prints its closer.
    const std::string spanish =
        "PROCESO autenticar(usuario, credenciales)\n"
        "  RECIBIR datos DESDE formulario\n"
        "  DEFINIR intentos : numero = 0\n"
        "  SI intentos > 3 ENTONCES\n"
        "    GENERAR ERROR \"Usuario o contraseña incorrectos\" (código E_AUTH)\n"
        "  SINO\n"
        "    ASIGNAR intentos = intentos + 1\n"
        "  FIN SI\n"
        "  PARA CADA item EN datos.items\n"
        "    LLAMAR validar(item) EN ok\n"
        "  FIN PARA CADA\n"
        "  CONSULTAR usuarios POR nombre = datos.usuario EN encontrado\n"
        "  GUARDAR encontrado EN sesiones\n"
        "  MIENTRAS pendiente\n"
        "  FIN MIENTRAS\n"
        "  DEVOLVER encontrado\n"
        "  FINALIZAR\n"
        "FIN PROCESO\n";
    const std::string english =
        "PROCESS autenticar(usuario, credenciales)\n"
        "  RECEIVE datos FROM formulario\n"
        "  DEFINE intentos : numero = 0\n"
        "  IF intentos > 3 THEN\n"
        "    RAISE ERROR \"Usuario o contraseña incorrectos\" (code E_AUTH)\n"
        "  ELSE\n"
        "    SET intentos = intentos + 1\n"
        "  END IF\n"
        "  FOR EACH item IN datos.items\n"
        "    CALL validar(item) INTO ok\n"
        "  END FOR EACH\n"
        "  QUERY usuarios BY nombre = datos.usuario INTO encontrado\n"
        "  SAVE encontrado INTO sesiones\n"
        "  WHILE pendiente\n"
        "  END WHILE\n"
        "  RETURN encontrado\n"
        "  FINISH\n"
        "END PROCESS\n";
    EXPECT_EQ(render_pseudocode(sign_in_program(), "es"), spanish);
    EXPECT_EQ(render_pseudocode(sign_in_program(), "en"), english);
}

TEST(RenderTest, LocaleRule) {
    const StatementList program = {Finalizar{}};
    // The first two letters decide, in either case, so Español counts as Spanish too.
    for (const char* locale : {"es", "ES", "Es-419", "es_ES", "Español"}) {
        EXPECT_EQ(render_pseudocode(program, locale), "FINALIZAR\n") << locale;
    }
    // A locale shorter than two letters cannot match, and spanish begins with other letters. What
    // is not Spanish gives English, without an error.
    for (const char* locale : {"en", "fr", "e", "", "spanish"}) {
        EXPECT_EQ(render_pseudocode(program, locale), "FINISH\n") << locale;
    }
}

TEST(RenderTest, LineForms) {
    struct Case {
        Statement statement;
        const char* spanish;
        const char* english;
    };
    // An absent optional drops its keyword, while an empty string keeps it: RECIBIR x against
    // RECIBIR x DESDE with a trailing space. An empty parameter or argument list drops the
    // parentheses. SINO is printed just when the else body has statements, but an empty then body
    // still leaves the heading. Quotes and line breaks inside a field are copied without escaping,
    // so one statement can spread over several lines.
    const Case cases[] = {
        {Proceso{"p", {}, {}}, "PROCESO p\nFIN PROCESO\n", "PROCESS p\nEND PROCESS\n"},
        {Proceso{"", {}, {}}, "PROCESO \nFIN PROCESO\n", "PROCESS \nEND PROCESS\n"},
        {Recibir{"x", ""}, "RECIBIR x DESDE \n", "RECEIVE x FROM \n"},
        {Recibir{"x", std::nullopt}, "RECIBIR x\n", "RECEIVE x\n"},
        {Definir{"x", std::nullopt, "5"}, "DEFINIR x = 5\n", "DEFINE x = 5\n"},
        {Definir{"x", "numero", std::nullopt}, "DEFINIR x : numero\n", "DEFINE x : numero\n"},
        {Definir{"x", std::nullopt, std::nullopt}, "DEFINIR x\n", "DEFINE x\n"},
        {Consultar{"t", "all", std::nullopt}, "CONSULTAR t POR all\n", "QUERY t BY all\n"},
        {Guardar{"t", std::nullopt}, "GUARDAR t\n", "SAVE t\n"},
        {Guardar{"t", "v"}, "GUARDAR v EN t\n", "SAVE v INTO t\n"},
        {Si{"c", {}, {Finalizar{}}}, "SI c ENTONCES\nSINO\n  FINALIZAR\nFIN SI\n",
         "IF c THEN\nELSE\n  FINISH\nEND IF\n"},
        {Si{"c", {Finalizar{}}, {}}, "SI c ENTONCES\n  FINALIZAR\nFIN SI\n", "IF c THEN\n  FINISH\nEND IF\n"},
        {Llamar{"p", {"a", "b"}, std::nullopt}, "LLAMAR p(a, b)\n", "CALL p(a, b)\n"},
        {Llamar{"p", {}, "r"}, "LLAMAR p EN r\n", "CALL p INTO r\n"},
        {Devolver{std::nullopt}, "DEVOLVER\n", "RETURN\n"},
        {GenerarError{"di \"no\"", std::nullopt}, "GENERAR ERROR \"di \"no\"\"\n",
         "RAISE ERROR \"di \"no\"\"\n"},
        {Asignar{"x", "a\nb"}, "ASIGNAR x = a\nb\n", "SET x = a\nb\n"},
    };
    for (const Case& c : cases) {
        // The braces make a statement list of one.
        EXPECT_EQ(render_pseudocode({c.statement}, "es"), c.spanish);
        EXPECT_EQ(render_pseudocode({c.statement}, "en"), c.english);
    }
    EXPECT_EQ(render_pseudocode({}, "es"), "");
}

TEST(RenderTest, IndentsTwoSpacesPerLevel) {
    // The innermost FINALIZAR lies inside three blocks and gets six spaces; each closer goes back
    // to the column of its heading.
    const StatementList program = {
        Finalizar{}, Si{"a", {Finalizar{}, Mientras{"b", {ParaCada{"x", "l", {Finalizar{}}}}}}, {}}};
    EXPECT_EQ(render_pseudocode(program, "es"),
              "FINALIZAR\n"
              "SI a ENTONCES\n"
              "  FINALIZAR\n"
              "  MIENTRAS b\n"
              "    PARA CADA x EN l\n"
              "      FINALIZAR\n"
              "    FIN PARA CADA\n"
              "  FIN MIENTRAS\n"
              "FIN SI\n");
}

TEST(CallWalkerTest, DepthFirstInProgramOrder) {
    // The entry already present shows that the walker appends to the caller's list and does not
    // clear it.
    std::vector<std::string> names = {"kept"};
    collect_called_processes(
        {Si{"c", {Llamar{"b", {}, {}}}, {Llamar{"a", {}, {}}}}, Llamar{"a", {"f(x)"}, "r"}}, names);
    // The then body is walked before the else body, which gives b and a; the later top-level call
    // adds a again, as duplicates are kept. The argument f(x) adds nothing, being an expression
    // and not a LLAMAR statement.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "b", "a", "a"}));

    std::vector<std::string> deep;
    collect_called_processes(
        {Proceso{"p",
                 {},
                 {ParaCada{"i", "LLAMAR x", {Mientras{"LLAMAR y", {Si{"z", {}, {Llamar{"", {}, {}}}}}}}}}},
         Asignar{"v", "LLAMAR w"}, Devolver{"llamar(q)"}},
        deep);
    // The one entry is the call with the empty name, found four blocks down. Text that looks like
    // a call inside a collection, a condition or a value is not searched.
    EXPECT_EQ(deep, (std::vector<std::string>{""}));
}

// Rendering a program and parsing the text gives the same program back.
TEST(RoundTripTest, RenderThenParseIsTheIdentity) {
    // The programs keep to forms the text can tell apart. CONSULTAR t parses to an empty
    // criterion, for example, so the empty string is what stands here. The message "el código es
    // (x)" contains the word that introduces an error code, which shows that the code is read from
    // after the closing quote.
    const StatementList programs[] = {
        sign_in_program("items", "nombre = usuario"),
        {Proceso{"p", {}, {}}},
        {Proceso{"p", {"a"}, {Recibir{"x", std::nullopt}}}},
        {Recibir{"x", "origen"}, Recibir{"y", std::nullopt}},
        {Definir{"x", std::nullopt, std::nullopt}, Definir{"x", "texto", std::nullopt},
         Definir{"x", std::nullopt, "a = b"}, Definir{"x", "lista", "len(l) + 1"}},
        {Asignar{"total", "sum(l) * 2"}},
        {Consultar{"t", "", std::nullopt}, Consultar{"t", "", "r"}, Consultar{"t", "a = 1 y b < 2", "r"},
         Consultar{"t", "primero", std::nullopt}},
        {Guardar{"t", std::nullopt}, Guardar{"t", "'texto con espacios'"}},
        {Si{"a", {}, {}}, Si{"a", {}, {Finalizar{}}}, Si{"a", {Finalizar{}}, {Devolver{std::nullopt}}}},
        {ParaCada{"x", "l", {}}, ParaCada{"x", "filas", {ParaCada{"y", "x", {Asignar{"n", "n + y"}}}}}},
        {Mientras{"n < 3", {Asignar{"n", "n + 1"}}}},
        {Llamar{"p", {}, std::nullopt}, Llamar{"p", {"1", "'a'"}, std::nullopt}, Llamar{"p", {}, "r"},
         Llamar{"p", {"x"}, "r"}},
        {Devolver{std::nullopt}, Devolver{"x + 1"}},
        {GenerarError{"Sin saldo", std::nullopt}, GenerarError{"Sin saldo", "E42"},
         GenerarError{"el código es (x)", "E1"}},
        {Finalizar{}},
    };
    // A statement does not store the language it was written in, so the Spanish and the English
    // text must both lead back to the same tree.
    for (const char* locale : {"es", "en"}) {
        for (const StatementList& program : programs) {
            std::string text = render_pseudocode(program, locale);
            SCOPED_TRACE(text);
            ParseOutcome parsed = parse_pseudocode(text);
            EXPECT_TRUE(parsed.errors.empty())
                << (parsed.errors.empty() ? "" : parsed.errors.front().message);
            // Comparing trees and not texts also catches a field that was lost in a way the
            // printed text would hide.
            EXPECT_EQ(parsed.statements, program);
        }
    }
}

}  // namespace
}  // namespace vx
