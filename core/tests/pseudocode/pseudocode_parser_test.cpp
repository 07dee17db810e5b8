// The pseudocode parser: line forms, blocks, and line-numbered Spanish errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/pseudocode/pseudocode.h"
#include "domain/pseudocode/pseudocode_parser.h"
#include "support/pseudocode_printers.h"

namespace vx {
namespace {

// Follows the quoted, upper-cased word in the message for an unknown instruction.
const std::string unknown_tail =
    " (VBC-PS 1: PROCESO, RECIBIR, DEFINIR, ASIGNAR, CONSULTAR, GUARDAR, SI, PARA CADA, MIENTRAS, LLAMAR, "
    "DEVOLVER, ERROR, FIN)";
// Reserved words are matched with their accents: in the table below aplicación gets this tail,
// while APLICACION is merely unknown.
const std::string reserved_tail =
    " no está soportada en VBC-PS 1 (prevista para VBC 1.2); reescribe con las instrucciones actuales o "
    "déjala "
    "como decisión pendiente del brief";

std::string nested_blocks(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i)
        text += "SI a\n";
    text += "FINALIZAR\n";
    for (std::size_t i = 0; i < levels; ++i)
        text += "FIN\n";
    return text;
}

TEST(ParserTest, Statements) {
    struct Case {
        std::string text;
        StatementList expected;
    };
    // The first = ends the name, so x = a = b assigns a = b. RECIBIR with several names gives one
    // statement per name, each with the shared source, and drops blank names. A DESDE with nothing
    // after it stays in the name. GUARDAR takes both orders, t CON v and v EN t. The two-word
    // closer FIN SI also ends a MIENTRAS here, while the one-word FINSI in the error table below
    // does not.
    const Case cases[] = {
        {"", {}},
        {"\n   \n// nota\n\t// otra\n", {}},
        {"RECIBIR a, , b DESDE form", {Recibir{"a", "form"}, Recibir{"b", "form"}}},
        {"RECIBIR", {}},
        {"RECIBIR a DESDE", {Recibir{"a DESDE", std::nullopt}}},
        {"receive a FROM s", {Recibir{"a", "s"}}},
        {"DEFINIR x", {Definir{"x", std::nullopt, std::nullopt}}},
        {"DEFINIR x = 5", {Definir{"x", std::nullopt, "5"}}},
        {"DEFINIR x : numero = 0", {Definir{"x", "numero", "0"}}},
        {"DEFINE x: texto", {Definir{"x", "texto", std::nullopt}}},
        {"ASIGNAR x = a = b", {Asignar{"x", "a = b"}}},
        {"ASIGNAR x =", {Asignar{"x", ""}}},
        {"SET año = 1 // nota", {Asignar{"año", "1"}}},
        {"\u00A0asignar x = 1\u3000", {Asignar{"x", "1"}}},
        {"CONSULTAR t DONDE a = 1 EN r", {Consultar{"t", "a = 1", "r"}}},
        {"CONSULTAR t", {Consultar{"t", "", std::nullopt}}},
        {"QUERY t WHERE a INTO r", {Consultar{"t", "a", "r"}}},
        {"CONSULTAR t POR q EN r", {Consultar{"t", "q", "r"}}},
        {"CONSULTAR t POR", {Consultar{"t", "", std::nullopt}}},
        {"GUARDAR t CON v", {Guardar{"t", "v"}}},
        {"STORE t WITH v", {Guardar{"t", "v"}}},
        {"GUARDAR t", {Guardar{"t", std::nullopt}}},
        {"GUARDAR v EN t", {Guardar{"t", "v"}}},
        {"SAVE v INTO t", {Guardar{"t", "v"}}},
        {"LLAMAR p EN r", {Llamar{"p", {}, "r"}}},
        {"LLAMAR p()", {Llamar{"p", {}, std::nullopt}}},
        {"CALL p(a, b)) INTO v", {Llamar{"p", {"a", "b"}, "v"}}},
        {"DEVOLVER", {Devolver{std::nullopt}}},
        {"return x + 1", {Devolver{"x + 1"}}},
        {"ERROR \"Sin saldo\" CÓDIGO \"E42\"", {GenerarError{"Sin saldo", "E42"}}},
        {"ERROR Sin saldo", {GenerarError{"Sin saldo", std::nullopt}}},
        {"error \"m\" código c", {GenerarError{"m", "c"}}},
        {"RAISE ERROR \"x\" code 7", {GenerarError{"x", "7"}}},
        {"ERROR \"a//b\"", {GenerarError{"a", std::nullopt}}},
        {"GENERAR ERROR \"m\" (código c)", {GenerarError{"m", "c"}}},
        {"RAISE ERROR \"m\" (code c)", {GenerarError{"m", "c"}}},
        {"FINALIZAR", {Finalizar{}}},
        {"finish", {Finalizar{}}},
        {"PROCESO p\nFIN PROCESO", {Proceso{"p", {}, {}}}},
        {"PROCESS p(a, b)\nEND", {Proceso{"p", {"a", "b"}, {}}}},
        {"si x > 1 ENTONCES\nfin", {Si{"x > 1", {}, {}}}},
        {"IF x THEN\nELSE\nEND_IF", {Si{"x", {}, {}}}},
        {"MIENTRAS x HACER\nFIN SI", {Mientras{"x", {}}}},
        {"WHILE x DO\nENDWHILE", {Mientras{"x", {}}}},
        {"PARA CADA item EN lista HACER\nFIN", {ParaCada{"item", "lista", {}}}},
        {"FOR EACH item IN lista DO\nEND", {ParaCada{"item", "lista", {}}}},
        {"para cada x en l hacer\nfin_para", {ParaCada{"x", "l", {}}}},
        {"SI a\nPARA CADA x EN lista\nLLAMAR f()\nSINO\nLLAMAR g()\nFIN\nFIN",
         {Si{"a", {}, {ParaCada{"x", "lista", {Llamar{"f", {}, {}}, Llamar{"g", {}, {}}}}}}}},
        {"SI a\nASIGNAR x = 1\nSINO SI b\nSINO\nASIGNAR y = 2\nFIN",
         {Si{"a", {Asignar{"x", "1"}}, {Asignar{"y", "2"}}}}},
        {"PROCESO p()\r\nSI a\r\nDEVOLVER 1\r\nFIN\r\nFIN\r\n",
         {Proceso{"p", {}, {Si{"a", {Devolver{"1"}}, {}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseOutcome outcome = parse_pseudocode(c.text);
        // Comparing with an empty list, where empty() would do, makes gtest print the errors on
        // failure.
        EXPECT_EQ(outcome.errors, std::vector<ParseError>{});
        EXPECT_EQ(outcome.statements, c.expected);
    }
}

TEST(ParserTest, ErrorsWithTheirLines) {
    struct Case {
        std::string text;
        // The whole list is compared, so an additional or reordered error fails the case too.
        std::vector<ParseError> expected;
    };
    const std::string too_many = "demasiados bloques anidados (más de 32 niveles)";
    // Errors come in the order they are found. Unclosed blocks are found last, innermost first, so
    // line numbers can go down: 2 then 1 for a PROCESO and a SI left open. A SI, MIENTRAS or PARA
    // CADA with a bad expression opens no block, so its FIN is reported as well. A one-word closer
    // of the wrong kind leaves the block open, which brings a second error at the end.
    // Upper-casing can change the length of a word: straße is quoted as STRASSE.
    const Case cases[] = {
        {"\n\nFIN", {{"«FIN» sin bloque abierto", 3}}},
        {"endif", {{"«ENDIF» sin bloque abierto", 1}}},
        {"SI x > 1 entonces\nFIN",
         {{"SI: expresión mal formada cerca de «entonces»", 1}, {"«FIN» sin bloque abierto", 2}}},
        {"MIENTRAS x\nFINSI",
         {{"se esperaba el cierre de MIENTRAS (abierto en la línea 1)", 2},
          {"«MIENTRAS» abierto aquí nunca se cierra (falta FIN MIENTRAS)", 1}}},
        {"PROCESO p()\nSI x",
         {{"«SI» abierto aquí nunca se cierra (falta FIN SI)", 2},
          {"«PROCESO» abierto aquí nunca se cierra (falta FIN PROCESO)", 1}}},
        {"PARA CADA x EN l\nFIN_PROCESO\nMIENTRAS y\n",
         {{"se esperaba el cierre de PARA (abierto en la línea 1)", 2},
          {"«MIENTRAS» abierto aquí nunca se cierra (falta FIN MIENTRAS)", 3},
          {"«PARA» abierto aquí nunca se cierra (falta FIN PARA)", 1}}},
        {"SINO", {{"SINO sin SI abierto", 1}}},
        {"PARA CADA x EN l\nELSE\nFIN", {{"SINO sin SI abierto", 2}}},
        {"PROCESO\nFIN", {{"PROCESO necesita la forma «PROCESO nombre(param1, param2)»", 1}}},
        {"PARA CADA x", {{"PARA CADA necesita la forma «PARA CADA item EN colección»", 1}}},
        {"ASIGNAR x", {{"ASIGNAR necesita la forma «variable = expresión»", 1}}},
        {"ERROR", {{"ERROR necesita un mensaje entre comillas", 1}}},
        {"RAISE ERROR", {{"ERROR necesita un mensaje entre comillas", 1}}},
        {"DEFINIR x = (1", {{"DEFINIR: falta cerrar paréntesis", 1}}},
        {"ASIGNAR x = 'a", {{"ASIGNAR: cadena sin cerrar", 1}}},
        {"CONSULTAR t DONDE a = = 1 EN r", {{"CONSULTAR: expresión vacía", 1}}},
        {"GUARDAR t CON 1 +", {{"GUARDAR: expresión vacía", 1}}},
        {"DEVOLVER )", {{"DEVOLVER: expresión vacía", 1}}},
        {"PARA CADA x EN len(\nFIN", {{"PARA CADA: expresión vacía", 1}, {"«FIN» sin bloque abierto", 2}}},
        {"MIENTRAS a b\nFIN",
         {{"MIENTRAS: expresión mal formada cerca de «b»", 1}, {"«FIN» sin bloque abierto", 2}}},
        {"LLAMAR p(a, (b))", {{"LLAMAR p: falta cerrar paréntesis", 1}}},
        {"LLAMAR p((, ()", {{"LLAMAR p: expresión vacía", 1}}},
        {"crear usuario", {{"«CREAR»" + reserved_tail, 1}}},
        {"aplicación", {{"«APLICACIÓN»" + reserved_tail, 1}}},
        {"APLICACION", {{"instrucción desconocida «APLICACION»" + unknown_tail, 1}}},
        {"= 5", {{"instrucción desconocida «»" + unknown_tail, 1}}},
        {"PARA x EN y", {{"instrucción desconocida «PARA»" + unknown_tail, 1}}},
        {"FOR x IN y", {{"instrucción desconocida «FOR»" + unknown_tail, 1}}},
        {"GENERAR aviso", {{"instrucción desconocida «GENERAR»" + unknown_tail, 1}}},
        {"straße", {{"instrucción desconocida «STRASSE»" + unknown_tail, 1}}},
        {"SI a\r\nFIN\r\nFIN\r\n", {{"«FIN» sin bloque abierto", 3}}},
        {"SI " + std::string(300, '(') + "1" + std::string(300, ')') + "\nFIN",
         {{"SI: expresión demasiado anidada (más de 200 niveles)", 1}, {"«FIN» sin bloque abierto", 2}}},
        // One error at the first block past the limit; its closer and those of
        // the blocks inside it still pair.
        {nested_blocks(33), {{too_many, 33}}},
        {nested_blocks(40), {{too_many, 33}}},
    };
    for (const Case& c : cases) {
        // Shortens the label, as some of the texts run to hundreds of characters.
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(parse_pseudocode(c.text).errors, c.expected);
    }
    // Exactly 32 nested blocks are still accepted; with the case of 33 above this pins the limit
    // from both sides.
    EXPECT_TRUE(parse_pseudocode(nested_blocks(32)).errors.empty());
}

// Past 100 errors the rest are only counted, in one closing entry at the line
// of the first one left out; line errors and unclosed blocks count alike.
TEST(ParserTest, ErrorsPastTheCapAreCounted) {
    // Copy number i, counted from 1, stands on line i, so the cases below can work out error lines
    // by counting copies.
    auto repeated = [](const std::string& line, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line + "\n";
        return text;
    };
    struct Case {
        std::string text;
        // Length of the error list with the closing entry included: 101 means 100 real errors and
        // the count of the rest.
        std::size_t listed;
        ParseError last;
    };
    const std::string too_many = "demasiados bloques anidados (más de 32 niveles)";
    const Case cases[] = {
        {repeated("FIN", 100), 100, {"«FIN» sin bloque abierto", 100}},
        {repeated("FIN", 101), 101, {"1 errores más sin mostrar", 101}},
        {repeated("FIN", 250), 101, {"150 errores más sin mostrar", 101}},
        // 98 closers and the block past the nesting limit, then the unclosed
        // blocks innermost first: the one of line 138 listed, 39 counted.
        {repeated("FIN", 98) + repeated("SI x ENTONCES", 40), 101, {"39 errores más sin mostrar", 137}},
        // Blocks past the limit stay open to the end too.
        {repeated("SI x ENTONCES", 20000), 101, {"19901 errores más sin mostrar", 19901}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const std::vector<ParseError> errors = parse_pseudocode(c.text).errors;
        // ASSERT ends the test on a wrong size, since back() on an empty list is undefined.
        ASSERT_EQ(errors.size(), c.listed);
        EXPECT_EQ(errors.back(), c.last);
    }
    // The nesting error is found while the lines are read, before the unclosed blocks are
    // reported, so it stays first and is not lost among the counted ones.
    EXPECT_EQ(parse_pseudocode(repeated("SI x ENTONCES", 20000)).errors.front(), (ParseError{too_many, 33}));
}

}  // namespace
}  // namespace vx
