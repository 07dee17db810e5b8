// The pure parts of the provider protocol: thinking members, the readers of
// numbers, usage and errors in replies, and the model lists.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/core_exception.h"
#include "services/ai/ai_json_read.h"
#include "services/ai/ai_models.h"
#include "services/ai/ai_replies.h"
#include "services/ai/ai_request.h"
#include "services/remote_hosts.h"

namespace vx::app {
namespace {

// Each row goes through reasoningPayload, which returns the members to merge into a request and,
// where thinking needs more room, a new token limit. What "off" and "max" mean depends on the
// provider kind: dashscope turns thinking off with an explicit false, while anthropic and openai
// say "off" by sending nothing.
TEST(AiReasoningPayload, ByKindAndLevel) {
    struct Case {
        const char* kind;
        const char* model;
        ReasoningLevel level;
        int maxTokens;
        const char* members;
        // The token limit the request must use instead of maxTokens; empty where the caller's own
        // limit stands.
        std::optional<int> limit;
    };
    // For anthropic the limit is the larger of maxTokens and the thinking budget plus 2048, so the
    // answer keeps room after the thinking. Medium with 100 gives 4096 + 2048 = 6144, high with
    // 1600 gives 16384 + 2048 = 18432, and low with 4000 stays 4000 because 1024 + 2048 is only
    // 3072. For openai the model decides: " O3-mini " is recognised despite its spaces and
    // capital, gpt-4o-mini gets no member even at high, and max is sent as "high".
    const Case cases[] = {
        {"dashscope", "any", ReasoningLevel::off, 100, R"({"enable_thinking":false})", std::nullopt},
        {"dashscope", "any", ReasoningLevel::low, 100, R"({"enable_thinking":true,"thinking_budget":1024})",
         std::nullopt},
        {"dashscope", "any", ReasoningLevel::medium, 100,
         R"({"enable_thinking":true,"thinking_budget":8192})", std::nullopt},
        {"dashscope", "any", ReasoningLevel::high, 100, R"({"enable_thinking":true,"thinking_budget":32768})",
         std::nullopt},
        {"dashscope", "any", ReasoningLevel::max, 100, R"({})", std::nullopt},
        {"anthropic", "any", ReasoningLevel::off, 1600, R"({})", std::nullopt},
        {"anthropic", "any", ReasoningLevel::low, 4000,
         R"({"thinking":{"type":"enabled","budget_tokens":1024}})", 4000},
        {"anthropic", "any", ReasoningLevel::medium, 100,
         R"({"thinking":{"type":"enabled","budget_tokens":4096}})", 6144},
        {"anthropic", "any", ReasoningLevel::high, 1600,
         R"({"thinking":{"type":"enabled","budget_tokens":16384}})", 18432},
        {"anthropic", "any", ReasoningLevel::max, 1600, R"({})", std::nullopt},
        {"openai", " O3-mini ", ReasoningLevel::low, 100, R"({"reasoning_effort":"low"})", std::nullopt},
        {"openai", "gpt-5", ReasoningLevel::max, 100, R"({"reasoning_effort":"high"})", std::nullopt},
        {"openai", "o4-mini", ReasoningLevel::off, 100, R"({})", std::nullopt},
        {"openai", "gpt-4o-mini", ReasoningLevel::high, 100, R"({})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.model + " " + wireValue(c.level).toStdString());
        const ReasoningPayload payload =
            reasoningPayload(c.level, c.maxTokens, QString::fromUtf8(c.model), QString::fromUtf8(c.kind));
        // The serialized text is compared, so a surplus member or another order of members fails
        // too; "{}" means that nothing is added to the request.
        EXPECT_EQ(payload.members.dump(), c.members);
        EXPECT_EQ(payload.raisedTokenLimit, c.limit);
    }
}

// A rejection counts as one of a parameter only when the status is 400 and the message speaks of
// it, whatever the letter case. A 400 about quota does not count, nor does another status or a
// missing one.
TEST(AiRequest, ParameterRejection) {
    EXPECT_TRUE(isParameterRejection(400, QStringLiteral("The provider responded 400: Unknown PARAMETER x")));
    EXPECT_TRUE(isParameterRejection(400, QStringLiteral("… invalid value")));
    EXPECT_FALSE(isParameterRejection(400, QStringLiteral("The provider responded 400: quota")));
    EXPECT_FALSE(isParameterRejection(401, QStringLiteral("unsupported")));
    EXPECT_FALSE(isParameterRejection(std::nullopt, QStringLiteral("unsupported")));
}

// Both readers take a JSON number or a string that holds one, and give an empty optional for
// everything else, so a caller can tell an absent count from zero.
TEST(AiJsonRead, IntegersAndNumbers) {
    struct Case {
        const char* value;
        std::optional<qint64> integer;
        std::optional<double> number;
    };
    // A bare number with a fraction is cut toward zero, -3.9 to -3, but a string must be a whole
    // integer by itself: "1.5" and "1e3" give no integer though both read as numbers. Spaces
    // around the digits are allowed by readNumber only. "Infinity" and "NaN" are refused, so a
    // number that is read is finite. The 1e400 row is quoted because the parser itself would
    // refuse it as a bare number.
    const Case cases[] = {
        {"12", 12, 12.0},
        {"-3.9", -3, -3.9},
        {"\"42\"", 42, 42.0},
        {"\" 42 \"", std::nullopt, 42.0},
        {"\"+7\"", 7, 7.0},
        {"\"1.5\"", std::nullopt, 1.5},
        {"\"1e3\"", std::nullopt, 1000.0},
        {"\"abc\"", std::nullopt, std::nullopt},
        {"\"\"", std::nullopt, std::nullopt},
        {"\"Infinity\"", std::nullopt, std::nullopt},
        {"\"NaN\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
        // Beyond 64 bits: absent, never a wrapped value.
        {"9223372036854775807", std::numeric_limits<qint64>::max(), 9223372036854775807.0},
        {"9223372036854775808", std::nullopt, 9223372036854775808.0},
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), -9223372036854775808.0},
        {"\"9223372036854775808\"", std::nullopt, 9223372036854775808.0},
        {"\"-9223372036854775808\"", std::numeric_limits<qint64>::min(), -9223372036854775808.0},
        {"1e300", std::nullopt, 1e300},
        {"\"1e400\"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Json value = Json::parse(c.value);
        EXPECT_EQ(readInteger(&value), c.integer);
        // Exact equality holds because both sides round the same decimal to the nearest double.
        // The top 64-bit value and the one above it round to the same double, 2 to the 63rd, so
        // only the integer column tells those two rows apart.
        EXPECT_EQ(readNumber(&value), c.number);
    }
    // A null pointer stands for a member that is not there and reads as absent, so callers can
    // pass on the result of a lookup unchecked.
    EXPECT_EQ(readInteger(nullptr), std::nullopt);
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    // A sum past either end stays at that end; plain signed overflow would be undefined behaviour
    // in C++.
    EXPECT_EQ(saturatingAdd(top, 1), top);
    EXPECT_EQ(saturatingAdd(std::numeric_limits<qint64>::min(), -1), std::numeric_limits<qint64>::min());
    EXPECT_EQ(saturatingAdd(2, 3), 5);
}

// The limit is on depth, not size: 128 nested arrays are read and 129 are not. parseJson answers a
// refusal with an empty optional, parseJsonText with a FormatError that says why.
TEST(AiJsonRead, NestingIsBounded) {
    EXPECT_TRUE(parseJson(QByteArray(128, '[') + QByteArray(128, ']')).has_value());
    EXPECT_FALSE(parseJson(QByteArray(129, '[') + QByteArray(129, ']')).has_value());
    // About a million brackets that are never closed: the reader has to give up at the limit,
    // since following each level by recursion could exhaust the stack.
    EXPECT_FALSE(parseJson(QByteArray(1 << 20, '[')).has_value());
    // One document is the whole text; anything but white space after it makes the read fail.
    EXPECT_FALSE(parseJson("{\"a\":1} x").has_value());
    // Reaching the failure line means that nothing was thrown. An exception of another type is not
    // caught here, and the test framework reports it as a failure.
    try {
        (void)parseJsonText(QByteArray(129, '[') + QByteArray(129, ']'));
        ADD_FAILURE() << "read past the nesting limit";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("JSON nests deeper than 128 levels"));
    }
}

// A text that does not read is refused with the JSON library's own message,
// syntax errors and numbers out of range alike.
TEST(AiJsonRead, RefusalsCarryTheLibrarysMessage) {
    // In turn: no text at all, text after the document, a missing value, a number too large for a
    // double, half of a surrogate pair, and a misspelled literal.
    for (const char* text : {"", "{\"a\":1} x", "{\"a\":}", "[1e999]", "\"\\ud800\"", "{\"a\":tru}"}) {
        SCOPED_TRACE(text);
        // The expected message is taken from the library at run time, so the test does not depend
        // on the wording of the library in use.
        std::string expected;
        // The base exception type is caught because the library reports a number out of range with
        // a different class than a syntax error; both derive from Json::exception.
        try {
            const Json read = Json::parse(text);
            ADD_FAILURE() << "the library read " << read.dump();
        } catch (const Json::exception& error) {
            expected = error.what();
        }
        // The same text goes through both entry points: parseJson drops the reason and
        // parseJsonText has to carry it over unchanged.
        EXPECT_FALSE(parseJson(text).has_value());
        try {
            (void)parseJsonText(text);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message().toStdString(), expected);
        }
    }
}

// The two usage readers bring replies of different shape to the same five counts. A reply with no
// prompt and no completion tokens has no usage at all, even if it states a total.
TEST(AiReplies, Usage) {
    struct Case {
        const char* reply;
        bool anthropic;
        std::optional<std::array<qint64, 5>> counts;  // prompt, completion, cached, reasoning, total
    };
    // A missing total is the sum, 3 + 4 = 7, while a stated one is kept, 9. The details pass
    // through the integer reader, so "2" gives 2 and 1.9 gives 1. The largest 64-bit prompt plus 1
    // stays at the largest value, and a prompt beyond the signed range counts as absent: 0 + 1 =
    // 1. Anthropic reports cached input apart from input_tokens, so the prompt is 10 + 5 + 1 = 16
    // with 5 of them cached, and the total is 16 + 3 = 19.
    const Case cases[] = {
        {R"({"usage":{"prompt_tokens":3,"completion_tokens":4}})", false, {{3, 4, 0, 0, 7}}},
        {R"({"usage":{"prompt_tokens":3,"completion_tokens":4,"total_tokens":9,)"
         R"("prompt_tokens_details":{"cached_tokens":"2"},"completion_tokens_details":{"reasoning_tokens":1.9}}})",
         false,
         {{3, 4, 2, 1, 9}}},
        {R"({"usage":{"prompt_tokens":0,"completion_tokens":0,"total_tokens":5}})", false, std::nullopt},
        {R"({"usage":[1]})", false, std::nullopt},
        {R"({})", false, std::nullopt},
        {R"({"usage":{"prompt_tokens":9223372036854775807,"completion_tokens":1}})",
         false,
         {{std::numeric_limits<qint64>::max(), 1, 0, 0, std::numeric_limits<qint64>::max()}}},
        {R"({"usage":{"prompt_tokens":18446744073709551615,"completion_tokens":1}})",
         false,
         {{0, 1, 0, 0, 1}}},
        {R"({"usage":{"input_tokens":10,"output_tokens":3,"cache_read_input_tokens":5,"cache_creation_input_tokens":1}})",
         true,
         {{16, 3, 5, 0, 19}}},
        {R"({"usage":{"output_tokens":0}})", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const Json reply = Json::parse(c.reply);
        const auto usage = c.anthropic ? parseAnthropicUsage(reply) : parseOpenAiUsage(reply);
        // This has to be an ASSERT: the comparison below dereferences both optionals. A mismatch
        // ends the whole test, so later rows are not run.
        ASSERT_EQ(usage.has_value(), c.counts.has_value());
        if (!usage) continue;
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ((std::array<qint64, 5>{usage->prompt, usage->completion, usage->cached, usage->reasoning,
                                         usage->total}),
                  *c.counts);
    }
}

// A reply without usable text gives an empty optional, not an empty string, and parts of an
// unexpected type are passed over without an exception.
TEST(AiReplies, TextAndErrors) {
    // The text comes from the first choice; the stray number after it does no harm.
    EXPECT_EQ(openAiReplyText(Json::parse(R"({"choices":[{"message":{"content":"x"}},2]})")),
              QStringLiteral("x"));
    EXPECT_FALSE(openAiReplyText(Json::parse(R"({"choices":[{"message":{"content":null}}]})")));
    EXPECT_FALSE(openAiReplyText(Json::parse(R"({"choices":[1]})")));
    // A thinking block is not part of the answer, so a reply made of nothing else has no text.
    EXPECT_FALSE(anthropicReplyText(Json::parse(R"({"content":[{"type":"thinking","thinking":"x"}]})")));
    EXPECT_FALSE(anthropicReplyText(Json::parse(R"({"content":[{"type":"text","text":""}]})")));
    // Text blocks are joined with a line break. The block without a text member and the bare
    // string "b" are skipped and leave no blank line behind, which gives "a\nc".
    EXPECT_EQ(anthropicReplyText(Json::parse(R"({"content":[{"type":"text","text":"a"},{"type":"text"},"b",)"
                                             R"({"type":"text","text":"c"}]})")),
              QStringLiteral("a\nc"));

    // In each language the app's words, and the provider's as it gave them.
    struct Case {
        int status;
        const char* body;
        const char* en;
        const char* es;
    };
    // The provider's words come from error.message, or else from a top-level message: where error
    // is the plain string "plain", "m" is used. With no words to show, because they are empty, the
    // body is not JSON or it is an array, the colon goes as well. The "%1 %2" row guards against
    // filling a template in steps, where placeholders in the provider's text would be replaced by
    // a later argument.
    const Case cases[] = {
        {401, R"({"error":{"message":"bad key"}})", "Invalid API key (401): bad key",
         "Clave de API no válida (401): bad key"},
        {402, R"({"message":"pay"})", "No credit available (402): pay",
         "No hay crédito disponible (402): pay"},
        {403, R"({"message":""})", "Access denied (403)", "Acceso denegado (403)"},
        {404, R"({"error":"plain","message":"m"})", "Model or endpoint not found (404): m",
         "No se encontró el modelo o el endpoint (404): m"},
        {429, "not json", "Rate limit reached (429)", "Se alcanzó el límite de solicitudes (429)"},
        {500, R"({"error":{"message":"m"}})", "The provider responded 500: m",
         "El proveedor respondió 500: m"},
        {503, R"([{"message":"m"}])", "The provider responded 503", "El proveedor respondió 503"},
        {500, R"({"error":{"message":"%1 %2"}})", "The provider responded 500: %1 %2",
         "El proveedor respondió 500: %1 %2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        const LocalizedText message = statusMessage(c.status, c.body);
        EXPECT_EQ(message.en, QString::fromUtf8(c.en));
        EXPECT_EQ(message.es, QString::fromUtf8(c.es));
    }
    // Only the provider's own words are searched for the key.
    EXPECT_EQ(statusMessage(401, R"({"message":"bad k"})", QStringLiteral("k")).en,
              QStringLiteral("Invalid API key (401): bad •••"));
    // Each occurrence is replaced, not just the first.
    EXPECT_EQ(redactSecret(QStringLiteral("a KEY b KEY"), QStringLiteral("KEY")),
              QStringLiteral("a ••• b •••"));
    // Without a key the text comes back unchanged; an empty search string would otherwise match at
    // every position.
    EXPECT_EQ(redactSecret(QStringLiteral("a"), QString()), QStringLiteral("a"));
}

// A provider that echoes the key changed a little still shows none of it:
// every run of 8 or more of its characters is hidden, whatever its letter
// case, its %-encoding or the spaces set between its characters.
TEST(AiReplies, NearCopiesOfTheKeyAreHidden) {
    // A made-up key of 32 characters that mixes upper case, lower case, digits and one hyphen, so
    // that changes of case and of separators both show in the copies built from it.
    const QString key = QStringLiteral("sk-4fT9qZ2mX7vB1nL8wR3cY6hJ0dK5a");
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    // The expected texts also pin how far a mark reaches. "Zed" after the key, the full stop and
    // "&x=1" remain, and in "2 end" the space after the last matched character is kept. Two pieces
    // of 10 and 12 characters are each long enough by themselves and give two marks. The rows with
    // eight and seven characters of the middle set the threshold from both sides. A % without two
    // hex digits after it is ordinary text and is given back as it came.
    const Case cases[] = {
        {"the key itself", QStringLiteral("bad key ") + key + QStringLiteral("."),
         QStringLiteral("bad key •••.")},
        {"lower case", QStringLiteral("bad key ") + key.toLower(), QStringLiteral("bad key •••")},
        {"upper case", key.toUpper() + QStringLiteral(" is bad"), QStringLiteral("••• is bad")},
        {"without its last character", QStringLiteral("key ") + key.chopped(1) + QStringLiteral(" bad"),
         QStringLiteral("key ••• bad")},
        {"without its first character", QStringLiteral("[") + key.mid(1) + QStringLiteral("]"),
         QStringLiteral("[•••]")},
        {"%-encoded",
         QStringLiteral("url ?key=%73%6B%2D%34%66%54%39%71%5A%32%6D%58%37%76%42%31%6E%4C%38%77%52%33"
                        "%63%59%36%68%4A%30%64%4B%35%61&x=1"),
         QStringLiteral("url ?key=•••&x=1")},
        {"partly %-encoded, lower-case digits", QStringLiteral("k=sk%2d4ft9qz2mx7vb1nl8wr3cy6hj0dk5a"),
         QStringLiteral("k=•••")},
        {"spaced out",
         QStringLiteral("key: s k - 4 f T 9 q Z 2 m X 7 v B 1 n L 8 w R 3 c Y 6 h J 0 d K 5 a!"),
         QStringLiteral("key: •••!")},
        {"spaced out, %-encoded and lower case", QStringLiteral("k=%73 %6b %2d 4 F t 9 Q z 2 end"),
         QStringLiteral("k=••• end")},
        {"eight characters of its middle", QStringLiteral("was 9qZ2mX7v here"),
         QStringLiteral("was ••• here")},
        {"seven are not a copy", QStringLiteral("was 9qZ2mX7 here"), QStringLiteral("was 9qZ2mX7 here")},
        {"two pieces", key.left(10) + QStringLiteral(" and ") + key.right(12), QStringLiteral("••• and •••")},
        {"the key with more after it", key + QStringLiteral("Zed"), QStringLiteral("•••Zed")},
        {"a % that encodes nothing", QStringLiteral("100%% sure, %zz"), QStringLiteral("100%% sure, %zz")},
        {"no key at all", QStringLiteral("Invalid request"), QStringLiteral("Invalid request")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(redactSecret(c.text, key), c.shown);
    }
    // A key shorter than eight characters is hidden only as it stands: its
    // near-copies are common words.
    EXPECT_EQ(redactSecret(QStringLiteral("a KEY b key c K E Y"), QStringLiteral("KEY")),
              QStringLiteral("a ••• b key c K E Y"));
    // The status message hides it before it cuts the provider's words.
    const Json body = {{"error", {{"message", ("unknown key " + key.toLower().chopped(1)).toStdString()}}}};
    // The echoed key is in lower case and lacks its last character, so an exact search would miss
    // it; this shows that statusMessage uses the same loose match as redactSecret.
    EXPECT_EQ(statusMessage(401, QByteArray::fromStdString(body.dump()), key).en,
              QStringLiteral("Invalid API key (401): unknown key •••"));
    // Copies of the key all through a long message: none of them is left
    // where the message is cut.
    const Json echoes = {{"error", {{"message", (key.toLower() + u' ').repeated(400).toStdString()}}}};
    // The message has 400 copies of 33 characters each, 13,200 in all. Even with every copy shrunk
    // to a mark and a space, 1,600 are left, so the cut surely takes place.
    const QString shown = statusMessage(500, QByteArray::fromStdString(echoes.dump()), key).en;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The provider responded 500: ••• ••• •••")))
        << shown.toStdString();
    // Eight characters is the shortest run that counts as a copy, and the echoes are in lower
    // case, hence the first eight of the key without regard to case.
    EXPECT_FALSE(shown.contains(key.left(8), Qt::CaseInsensitive)) << shown.toStdString();
    // The closing ellipsis proves that the message was cut; without it the check above would say
    // nothing about the edge.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

// A copy of the key that reads on screen as the key is hidden too: with
// characters that show nothing between its characters, in full-width or other
// look-alike forms, or split by punctuation; the words around it stay as they
// were.
TEST(AiReplies, CopiesOfTheKeyThatReadAsTheKeyAreHidden) {
    const QString key = QStringLiteral("sk-4fT9qZ2mX7vB1nL8wR3cY6hJ0dK5a");
    // The key with `between` after each of its characters but the last.
    const auto spread = [&](const QString& between) {
        // The string is empty only before the first character, so the separator stands between
        // characters and never in front.
        QString out;
        for (const QChar ch : key)
            out += (out.isEmpty() ? QString() : between) + ch;
        return out;
    };
    // The key in groups of four characters with `between` after each group
    // but the last: no group is long enough to be a copy by itself.
    const auto grouped = [&](QChar between) {
        QString out;
        // The 32 characters make eight groups of four, half of what counts as a copy, so a match
        // has to run across the separators.
        for (qsizetype at = 0; at < key.size(); at += 4)
            out += (at == 0 ? QString() : QString(between)) + key.mid(at, 4);
        return out;
    };
    // The full-width form of every printable ASCII character.
    const auto fullWidth = [](const QString& text) {
        QString out;
        // Printable ASCII maps to the full-width block by a fixed offset: "s", 0x73, becomes
        // 0xFF53. The space lies outside that mapping and is kept as it is.
        for (const QChar ch : text)
            out += ch > u' ' && ch < u'\x7f' ? QChar(char16_t(ch.unicode() + 0xFEE0)) : ch;
        return out;
    };
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    // Length is counted in characters, not UTF-16 units: the mathematical row spells 9, q, Z, 2,
    // m, X, 7, v, which is eight, though three of them take two units each. The tag characters
    // also take two units, so a separator may be a surrogate pair. What stands outside the copy is
    // given back in its original form, such as the ideographic full stop, the quotation marks and
    // the zero-width space after them. The last two rows hold no copy and must not come back
    // normalised.
    const Case cases[] = {
        {"zero-width spaces", QStringLiteral("bad key ") + spread(QChar(0x200B)) + QStringLiteral("."),
         QStringLiteral("bad key •••.")},
        {"zero-width non-joiners", QStringLiteral("bad key ") + spread(QChar(0x200C)),
         QStringLiteral("bad key •••")},
        {"zero-width joiners", QStringLiteral("bad key ") + spread(QChar(0x200D)),
         QStringLiteral("bad key •••")},
        {"soft hyphens", QStringLiteral("bad key ") + spread(QChar(0x00AD)), QStringLiteral("bad key •••")},
        {"word joiners", QStringLiteral("bad key ") + spread(QChar(0x2060)), QStringLiteral("bad key •••")},
        {"byte-order marks", QStringLiteral("bad key ") + spread(QChar(0xFEFF)),
         QStringLiteral("bad key •••")},
        {"invisible tag characters", spread(QStringLiteral("\U000E0041")), QStringLiteral("•••")},
        {"full width", QStringLiteral("bad key ") + fullWidth(key) + QStringLiteral("。"),
         QStringLiteral("bad key •••。")},
        {"full width, lower case", fullWidth(key.toLower()) + QStringLiteral(" is bad"),
         QStringLiteral("••• is bad")},
        {"mathematical letters", QStringLiteral("key 9\U0001D42A\U0001D419\U0001D7D0mX7v end"),
         QStringLiteral("key ••• end")},
        {"split by dots", QStringLiteral("key: ") + spread(QStringLiteral(".")) + QStringLiteral(" (retry)"),
         QStringLiteral("key: ••• (retry)")},
        {"split by hyphens into fours", QStringLiteral("key ") + grouped(u'-') + QStringLiteral(" bad"),
         QStringLiteral("key ••• bad")},
        {"split by dots into fours", grouped(u'.') + QStringLiteral("."), QStringLiteral("•••.")},
        {"split by full-width hyphens", QStringLiteral("key ") + spread(QChar(0xFF0D)),
         QStringLiteral("key •••")},
        {"dots, zero-width spaces and full width mixed",
         QStringLiteral("k=") + fullWidth(key.left(12)) + QChar(0x200B) + u'.' + key.mid(12).toUpper() + u'!',
         QStringLiteral("k=•••!")},
        {"soft hyphens, spaces and %-escapes mixed",
         QStringLiteral("key %73\u00AD%6B - 4\u2060f T\uFEFF9 q \u200DZ2 ok"), QStringLiteral("key ••• ok")},
        {"the words around it kept",
         QStringLiteral("\u00ABKey\u00BB \u201C") + fullWidth(key) +
             QStringLiteral("\u201D\u200B, try again…"),
         QStringLiteral("\u00ABKey\u00BB \u201C•••\u201D\u200B, try again…")},
        {"seven characters between invisible ones are not a copy",
         QStringLiteral("was 9\u200BqZ2\u00ADmX7 here, 9q.Z2-mX7!"),
         QStringLiteral("was 9\u200BqZ2\u00ADmX7 here, 9q.Z2-mX7!")},
        {"full-width text without the key",
         QStringLiteral("\uFF28\uFF45\uFF4C\uFF4C\uFF4F \uFF37\uFF4F\uFF52\uFF4C\uFF44"),
         QStringLiteral("\uFF28\uFF45\uFF4C\uFF4C\uFF4F \uFF37\uFF4F\uFF52\uFF4C\uFF44")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole result is compared, so a changed character outside the copy fails as surely as
        // a key left visible.
        EXPECT_EQ(redactSecret(c.text, key), c.shown);
    }
}

// Whatever stands between the key's letters and digits that is neither a
// letter nor a digit (a symbol, a mark) or shows nothing (a variation
// selector, the grapheme joiner, a Hangul filler) does not hide a copy; only
// the copy's own stretch becomes "•••".
TEST(AiReplies, CopiesOfTheKeySplitBySymbolsOrInvisibleMarksAreHidden) {
    const QString key = QStringLiteral("sk-4fT9qZ2mX7vB1nL8wR3cY6hJ0dK5a");
    // The key with `between` after each of its characters but the last.
    const auto spread = [&](const QString& between) {
        // Built like the helper of the previous test; the separator is a string because some of
        // the marks below need a surrogate pair.
        QString out;
        for (const QChar ch : key)
            out += (out.isEmpty() ? QString() : between) + ch;
        return out;
    };
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    // Separators count as part of a copy only between its characters: the outer bars, the "$ " on
    // both sides and the marks after the copy all stay. In "symbols mixed" the first two pieces
    // have six characters each, too few alone, so a single mark proves that the pieces were
    // joined. In the row that mixes "what shows nothing" with symbols, a plus sign stands where
    // the key has its hyphen, and the copy is still found from "s" to "7": letters and digits
    // decide the match. The rows with seven characters show that separators do not count toward
    // the eight.
    const Case cases[] = {
        {"plus signs", QStringLiteral("bad key ") + spread(QStringLiteral("+")) + QStringLiteral("."),
         QStringLiteral("bad key •••.")},
        {"equals signs", QStringLiteral("k=") + spread(QStringLiteral("=")) + QStringLiteral("&x=1"),
         QStringLiteral("k=•••&x=1")},
        {"bars", QStringLiteral("|") + spread(QStringLiteral("|")) + QStringLiteral("|"),
         QStringLiteral("|•••|")},
        {"tildes", spread(QStringLiteral("~")), QStringLiteral("•••")},
        {"carets", spread(QStringLiteral("^")) + QStringLiteral(" ^_^"), QStringLiteral("••• ^_^")},
        {"less-than signs", QStringLiteral("<") + spread(QStringLiteral("<")) + QStringLiteral(">"),
         QStringLiteral("<•••>")},
        {"dollar signs", QStringLiteral("$ ") + spread(QStringLiteral("$")) + QStringLiteral(" $"),
         QStringLiteral("$ ••• $")},
        {"minus signs", spread(QStringLiteral("\u2212")), QStringLiteral("•••")},
        {"symbols mixed",
         QStringLiteral("key: ") + key.left(6) + QStringLiteral("+=|~") + key.mid(6, 6) +
             QStringLiteral("^<$\u2212") + key.mid(12) + QStringLiteral(" (retry)"),
         QStringLiteral("key: ••• (retry)")},
        {"variation selectors", spread(QStringLiteral("\uFE0F")) + QStringLiteral(" ok"),
         QStringLiteral("••• ok")},
        {"supplementary variation selectors", spread(QStringLiteral("\U000E0100")), QStringLiteral("•••")},
        {"Mongolian variation selectors", spread(QStringLiteral("\u180B")), QStringLiteral("•••")},
        {"the combining grapheme joiner", QStringLiteral("bad ") + spread(QStringLiteral("\u034F")),
         QStringLiteral("bad •••")},
        {"Hangul fillers", spread(QStringLiteral("\u3164")) + QStringLiteral(" x"), QStringLiteral("••• x")},
        {"half-width Hangul fillers", spread(QStringLiteral("\uFFA0")), QStringLiteral("•••")},
        {"Hangul choseong fillers", spread(QStringLiteral("\u115F")), QStringLiteral("•••")},
        {"Khmer inherent vowels", spread(QStringLiteral("\u17B4")), QStringLiteral("•••")},
        {"combining marks", spread(QStringLiteral("\u0301")), QStringLiteral("•••")},
        {"what shows nothing and symbols mixed",
         QStringLiteral("key %73\uFE0F%6B\u034F+4\u3164f=T|9~q^Z<2$m\u2212X7 ok"),
         QStringLiteral("key ••• ok")},
        {"the words around it kept byte for byte",
         QStringLiteral("a+b=c |\uFE0F ") + spread(QStringLiteral("+")) +
             QStringLiteral("\uFE0F\u034F $5 ~^<"),
         QStringLiteral("a+b=c |\uFE0F •••\uFE0F\u034F $5 ~^<")},
        {"seven characters between symbols are not a copy", QStringLiteral("was 9+q=Z|2~m^X<7$ here"),
         QStringLiteral("was 9+q=Z|2~m^X<7$ here")},
        {"seven characters between variation selectors are not a copy",
         QStringLiteral("was 9\uFE0Fq\u034FZ2\u3164mX7 here"),
         QStringLiteral("was 9\uFE0Fq\u034FZ2\u3164mX7 here")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(redactSecret(c.text, key), c.shown);
    }
}

// Unicode's default-ignorable code points, and no others, are what shows
// nothing: formats that show a sign are not among them.
TEST(AiReplies, WhatShowsNothing) {
    struct Point {
        // 32 bits wide, because several of the points lie beyond U+FFFF.
        char32_t ch;
        bool ignorable;
    };
    // The points sit mostly at the edges of ranges, with a neighbour outside: U+200A is not
    // ignorable and U+200B is, U+200F is and U+2010 is not, U+E0FFF is and U+E1000 is not. A range
    // that is one too long or too short fails on its own row. U+0600, U+FFF9 and U+110BD are
    // format characters that must stay visible.
    const Point points[] = {
        {U'a', false},   {0x00AC, false},  {0x00AD, true},   {0x00AE, false}, {0x034F, true},
        {0x0600, false}, {0x061C, true},   {0x115F, true},   {0x1160, true},  {0x1161, false},
        {0x17B4, true},  {0x17B5, true},   {0x17B6, false},  {0x180B, true},  {0x180F, true},
        {0x1810, false}, {0x200A, false},  {0x200B, true},   {0x200F, true},  {0x2010, false},
        {0x202A, true},  {0x202E, true},   {0x202F, false},  {0x2060, true},  {0x2065, true},
        {0x206F, true},  {0x2070, false},  {0x3164, true},   {0xFE00, true},  {0xFE0F, true},
        {0xFE10, false}, {0xFEFF, true},   {0xFFA0, true},   {0xFFF0, true},  {0xFFF8, true},
        {0xFFF9, false}, {0x110BD, false}, {0x1BCA0, true},  {0x1BCA3, true}, {0x1BCA4, false},
        {0x1D173, true}, {0x1D17A, true},  {0x1D17B, false}, {0xE0000, true}, {0xE0001, true},
        {0xE007F, true}, {0xE0100, true},  {0xE01EF, true},  {0xE0FFF, true}, {0xE1000, false},
    };
    // The rows have no names, so a failure prints the code point in hexadecimal.
    for (const Point& p : points)
        EXPECT_EQ(isDefaultIgnorable(p.ch), p.ignorable) << std::hex << std::uint32_t(p.ch);

    struct Case {
        QString text;
        bool nothing;
    };
    // White space and ignorable characters both count as nothing, alone or mixed, and so does
    // empty text. The hair space U+200A shows why the two tests differ: it is white space but not
    // ignorable. One visible character is enough for false, as with the full stop between two
    // zero-width spaces. The blank Braille pattern U+2800 is neither white space nor ignorable, so
    // it counts as shown.
    const Case cases[] = {
        {QString(), true},
        {QStringLiteral(" \n\t\u3000\u00A0"), true},
        {QStringLiteral("\u200B"), true},
        {QStringLiteral("\u200B\u200C\u200D\u2060\uFEFF\u00AD \u034F\uFE0F\U000E0041\U000E0100"), true},
        {QStringLiteral("\u3164\uFFA0\u115F"), true},
        {QStringLiteral("\u200B.\u200B"), false},
        {QStringLiteral("\u0600"), false},
        {QStringLiteral("\u0301"), false},
        {QStringLiteral("\uFFF9"), false},
        {QStringLiteral("\u2800"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showsNothing(c.text), c.nothing) << c.text.toStdString();
}

// The provider's words in a status message stop after 300 characters, and
// never inside one; the key is hidden before the cut.
TEST(AiReplies, LongDetailsAreCut) {
    // One short of the limit, so that the next character in a row takes the 300th place.
    const QString x299(299, u'x');
    // Enough text after the edge to force a cut wherever it falls.
    const QString more(1000, u'y');
    struct Case {
        const char* name;
        QString text;
        QString kept;  // what follows ": "
    };
    // Exactly 300 characters pass without an ellipsis. The emoji is the 300th character and is
    // kept whole, though it takes two UTF-16 units. The accented "e" would need places 300 and
    // 301, so both parts go and 299 remain. With the key replaced first, 295 + 3 leaves room for
    // two "y"; cutting first would leave "KEY12", which no longer matches. A single cluster longer
    // than the limit has no boundary to fall back to, so it is cut inside, after "e" and 299
    // marks.
    const Case cases[] = {
        {"300 characters", x299 + u'x', x299 + u'x'},
        {"301 characters", x299 + u'x' + u'z', x299 + u'x' + u'…'},
        {"a surrogate pair at the edge", x299 + QStringLiteral("😀") + more, x299 + QStringLiteral("😀…")},
        {"a combining mark after the edge", x299 + QStringLiteral("e\u0301") + more, x299 + u'…'},
        {"the key across the edge", QString(295, u'x') + QStringLiteral("KEY123") + more,
         QString(295, u'x') + QStringLiteral("•••yy…")},
        {"one cluster longer than the allowance", u'e' + QString(400, QChar(0x0301)),
         u'e' + QString(299, QChar(0x0301)) + u'…'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json body = {{"error", {{"message", c.text.toStdString()}}}};
        // The body is built by the JSON library, which escapes the text and writes it as UTF-8, as
        // a provider's reply would hold it.
        const std::string text = body.dump();
        EXPECT_EQ(statusMessage(500, QByteArray::fromStdString(text), QStringLiteral("KEY123")).en,
                  QStringLiteral("The provider responded 500: ") + c.kept);
    }
}

// The kind of a model is judged from its id alone. The telling word may stand at the start or
// later, as in "omni-moderation", and its case does not matter, as "DALL-E-3" shows.
TEST(AiModels, ChatModelTest) {
    for (const char* id :
         {"text-embedding-3", "embed-v4", "whisper-1", "tts-1", "qwen-asr", "gpt-audio", "gpt-image-1",
          "video-x", "DALL-E-3", "sora", "omni-moderation", "rerank-2", "gpt-realtime"}) {
        EXPECT_FALSE(isChatModel(QString::fromUtf8(id))) << id;
    }
    // Ids that share a family name with refused ones, as "gpt-4o-mini" does with "gpt-audio", must
    // still pass.
    for (const char* id : {"o1-preview", "gpt-4o-mini", "claude-sonnet-4-5"})
        EXPECT_TRUE(isChatModel(QString::fromUtf8(id))) << id;
}

// One page holds both good and damaged entries; a bad entry costs only itself and never the rest
// of the list.
TEST(AiModels, DashScopePage) {
    // For "b" the input price is the first that can be read: "x" in the first tier is passed over,
    // the second gives 2, and the 9 of the third is not used. Numbers may come as strings, such as
    // the context window and the output price "6". A model that answers only with images is left
    // out, while "c" stays because its list also has "TEXT", in any case and beside a stray
    // number. The blank id and the bare 7 are dropped, so two models remain.
    const Json page = Json::parse(R"({"output":{"models":[
        {"model":"b","name":"B","description":"d","model_info":{"context_window":"131072"},
         "prices":[{"prices":[{"type":"input_token","price":"x"}]},
                   {"prices":[{"type":"output_token","price":"6"},{"type":"input_token","price":2}]},
                   {"prices":[{"type":"input_token","price":9}]}]},
        {"model":"a","inference_metadata":{"response_modality":["Image"]}},
        {"model":"a","name":""},
        {"model":"c","inference_metadata":{"response_modality":["image",5,"TEXT"]},"prices":[{"prices":[{"type":"output_token","price":1}]}]},
        {"model":" "}, 7]}})");
    const QList<AiModelInfo> models = parseDashScopeModels(page);
    // An ASSERT, because the lines below index the list and would read out of bounds if it were
    // shorter.
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0].id, QStringLiteral("b"));
    EXPECT_EQ(models[0].name, QStringLiteral("B"));
    EXPECT_EQ(models[0].description, QStringLiteral("d"));
    EXPECT_EQ(models[0].contextWindow, 131072);
    EXPECT_EQ(models[0].inputPrice, 2.0);
    EXPECT_EQ(models[0].outputPrice, 6.0);
    // The first occurrence of "a" names an image model: the id is skipped for good.
    EXPECT_EQ(models[1].id, QStringLiteral("c"));
    // A price that the page does not give stays empty, so it cannot be mistaken for a free model.
    EXPECT_FALSE(models[1].inputPrice);
    EXPECT_EQ(models[1].outputPrice, 1.0);
}

// The address of the model list is derived from whatever base the user has set for chat, which may
// point at another interface of the same host.
TEST(AiModels, DashScopeModelsUrl) {
    struct Case {
        const char* base;
        const char* url;
    };
    const Case cases[] = {
        {"https://h/api/v1/models//", "https://h/api/v1/models"},
        {"https://h/api/v1/", "https://h/api/v1/models"},
        {" https://h/compatible-mode/v1 ", "https://h/api/v1/models"},
        {"https://h/x/compatible-mode/v1/chat", "https://h/x/api/v1/models"},
        {"https://h/apps/anthropic", "https://h/api/v1/models"},
        {"https://h", "https://h/api/v1/models"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dashScopeModelsUrl(QString::fromUtf8(c.base)), QString::fromUtf8(c.url)) << c.base;
    // Nothing is left of " / " once spaces and slashes are gone, so the built-in address is used.
    EXPECT_EQ(dashScopeModelsUrl(QStringLiteral(" / ")), remoteHosts().dashScopeModelsUrl);
}

}  // namespace
}  // namespace vx::app
