// The AI client against scripted loopback providers: the exact requests of
// each dialect, the one retry without extras, the user's message for every
// failure, and the model lists with their paging and fallback.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QUrlQuery>

#include "services/ai/ai_client.h"
#include "services/remote_hosts.h"
#include "support/await_outcome.h"
#include "support/fake_provider.h"

namespace vx::app {
namespace {

using testing::awaitOutcome;
using testing::failureOf;
using testing::FakeProvider;
using testing::FakeReply;

// The failure as the Spanish screen shows it.
template <class T>
QString spanishFailureOf(const AiOutcome<T>& outcome) {
    // Success gives an empty string, so comparing with an expected message also catches a call
    // that should have failed and did not.
    return outcome.ok() ? QString() : shownFailure(outcome.error()).es;
}

// The content starts and ends with a space so that any trimming would show. The usage carries no
// total, which leaves the sum to the client. The text must end with the brace of the outer object,
// because the long-reply test cuts off that last character to add a member.
constexpr const char* kReply =
    R"({"choices":[{"message":{"role":"assistant","content":" {\"a\":1} "}}],)"
    R"("usage":{"prompt_tokens":12,"completion_tokens":5,"prompt_tokens_details":{"cached_tokens":4}}})";

// Each test gets its own provider, settings, usage list and client. The client holds a pointer to
// the settings, so a test changes them in place and the next call uses the new values, without
// building another client.
class AiClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.providerId = QStringLiteral("openai");
        // The spaces around the key and the model, and the slash at the end of the base URL, are
        // there on purpose: the requests must go out without them.
        settings.apiKey = QStringLiteral(" KEY ");
        settings.model = QStringLiteral(" o3-mini ");
        settings.baseUrl = provider.url(QStringLiteral("/v1/"));
        // Stays low when a test switches to gpt-4o-mini. The client sends no reasoning_effort for
        // that model, so with json off its request has no extras at all.
        settings.reasoning = ReasoningLevel::low;
    }

    // Waits for the asynchronous call and returns what its callback received. The json flag asks
    // for a JSON answer, which this provider's dialect expresses as the extra response_format;
    // tests that need a plain request pass false.
    AiOutcome<QString> complete(int maxTokens = 800, bool json = true) {
        return awaitOutcome<QString>([&](AiTextDone done) {
            client.complete(QStringLiteral("S"), QStringLiteral("U"), maxTokens, json, std::move(done));
        });
    }
    AiOutcome<QList<AiModelInfo>> listModels() {
        return awaitOutcome<QList<AiModelInfo>>(
            [&](AiModelsDone done) { client.listModels(std::move(done)); });
    }

    FakeProvider provider;
    AiSettings settings;
    QList<AiUsage> usages;
    // Declared last because it takes the address of settings and its callback appends to usages.
    // Members are destroyed in reverse order, so both outlive the client.
    AiClient client{&settings, [this](const AiUsage& usage) { usages.append(usage); }};
};

TEST_F(AiClientTest, OpenAiRequestCarriesTheExactBodyAndHeaders) {
    provider.script({FakeReply::json(kReply)});
    const auto outcome = complete();
    ASSERT_TRUE(outcome.ok()) << failureOf(outcome).toStdString();
    EXPECT_EQ(outcome.value(), QStringLiteral(" {\"a\":1} "));  // never trimmed

    // ASSERT ends the test when the count is wrong, before requests()[0] is read.
    ASSERT_EQ(provider.requests().size(), 1);
    const auto& request = provider.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/chat/completions");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer KEY");
    EXPECT_EQ(request.headers.value("content-type"), "application/json; charset=utf-8");
    // Compared byte for byte, so a change in the order of the members fails as well as a change in
    // a value.
    EXPECT_EQ(
        request.body,
        R"({"model":"o3-mini","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],)"
        R"("temperature":0.3,"max_tokens":800,"reasoning_effort":"low","response_format":{"type":"json_object"}})");

    ASSERT_EQ(usages.size(), 1);
    EXPECT_EQ(usages[0].model, QStringLiteral("o3-mini"));
    EXPECT_EQ(usages[0].prompt, 12);
    EXPECT_EQ(usages[0].completion, 5);
    // The reply states no total, so it is worked out as 12 + 5 = 17. The 4 cached tokens are
    // reported apart and not added.
    EXPECT_EQ(usages[0].total, 17);
    EXPECT_EQ(usages[0].cached, 4);
    // A cost the reply does not give stays absent, which keeps it distinct from a cost of 0.
    EXPECT_FALSE(usages[0].cost.has_value());
}

TEST_F(AiClientTest, AnthropicRequestRaisesTheLimitForThinking) {
    settings.providerId = QStringLiteral("anthropic");
    settings.model = QStringLiteral("claude-sonnet-4-5");
    settings.reasoning = ReasoningLevel::high;
    provider.script({FakeReply::json(
        R"({"content":[{"type":"thinking","thinking":"hm"},{"type":"text","text":"one"},{"type":"text","text":"two"}],)"
        R"("usage":{"input_tokens":10,"output_tokens":3,"cache_read_input_tokens":5,"cache_creation_input_tokens":1}})")});
    const auto outcome = complete(1600, true);
    ASSERT_TRUE(outcome.ok()) << failureOf(outcome).toStdString();
    // The thinking part is left out of the answer, and the two text parts are joined with a line
    // break.
    EXPECT_EQ(outcome.value(), QStringLiteral("one\ntwo"));

    const auto& request = provider.requests().at(0);
    EXPECT_EQ(request.target, "/v1/messages");
    EXPECT_EQ(request.headers.value("x-api-key"), "KEY");
    EXPECT_EQ(request.headers.value("anthropic-version"), "2023-06-01");
    // The key travels in x-api-key for this provider, so the bearer header of the other dialect
    // must not be sent beside it.
    EXPECT_FALSE(request.headers.contains("authorization"));
    // The caller asked for 1600 tokens, but the limit must exceed the thinking budget or no room
    // is left for the answer: 16384 + 2048 = 18432. The system prompt is a member of its own and
    // not a message. No response_format is sent although JSON was asked for, and no temperature
    // either.
    EXPECT_EQ(
        request.body,
        R"({"model":"claude-sonnet-4-5","system":"S","max_tokens":18432,)"
        R"("messages":[{"role":"user","content":"U"}],"thinking":{"type":"enabled","budget_tokens":16384}})");

    ASSERT_EQ(usages.size(), 1);
    // The prompt is the sum of the three input figures, 10 + 5 + 1 = 16, and the total is 16 + 3 =
    // 19. The cached figure takes the 5 tokens read from the cache and leaves out the 1 written to
    // it.
    EXPECT_EQ(usages[0].prompt, 16);
    EXPECT_EQ(usages[0].completion, 3);
    EXPECT_EQ(usages[0].cached, 5);
    EXPECT_EQ(usages[0].total, 19);
}

TEST_F(AiClientTest, ParameterRejectionIsRetriedOnceWithoutExtras) {
    const QByteArray rejection = R"({"error":{"message":"Unsupported parameter: reasoning_effort"}})";
    // The first request without its extras. Both reasoning_effort and response_format go at once,
    // although the provider's message named just the first; the temperature and the limit stay.
    const QByteArray plain =
        R"({"model":"o3-mini","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],)"
        R"("temperature":0.3,"max_tokens":800})";

    provider.script({FakeReply::json(rejection, 400), FakeReply::json(kReply)});
    auto outcome = complete();
    ASSERT_TRUE(outcome.ok()) << failureOf(outcome).toStdString();
    ASSERT_EQ(provider.requests().size(), 2);
    EXPECT_EQ(provider.requests()[1].body, plain);

    // A second rejection is final.
    provider.script({FakeReply::json(rejection, 400), FakeReply::json(rejection, 400)});
    outcome = complete();
    EXPECT_EQ(failureOf(outcome),
              QStringLiteral("The provider responded 400: Unsupported parameter: reasoning_effort"));
    // The provider's list of requests grows through the whole test: 2 from the first call and 2
    // from this one.
    EXPECT_EQ(provider.requests().size(), 4);

    // Without extras there is nothing to drop.
    settings.model = QStringLiteral("gpt-4o-mini");
    provider.script({FakeReply::json(rejection, 400), FakeReply::json(kReply)});
    outcome = complete(800, false);
    EXPECT_FALSE(outcome.ok());
    // One more request and not two: the request was already plain, so the good reply scripted
    // second is never asked for.
    EXPECT_EQ(provider.requests().size(), 5);
}

TEST_F(AiClientTest, FailuresGiveTheUsersMessage) {
    // The message, and the same on the Spanish screen: the provider's own
    // words stay as it gave them.
    struct Case {
        const char* name;
        FakeReply reply;
        const char* message;
        const char* spanish;
    };
    // The provider's message is looked for under "error" and at the top level, and follows the
    // sentence for the status. A body that is not JSON does not hide a failing status, as 429
    // shows, but is itself the failure when the status is good. In the UTF-8 case the byte C3 must
    // be followed by a continuation byte and 28 is none. The redirect is reported and not
    // followed, otherwise the message would tell of its target. A key echoed by the provider is
    // masked before it reaches the screen.
    const Case cases[] = {
        {"401", FakeReply::json(R"({"error":{"message":"bad key"}})", 401), "Invalid API key (401): bad key",
         "Clave de API no válida (401): bad key"},
        {"500", FakeReply::json(R"({"error":{"message":"m"}})", 500), "The provider responded 500: m",
         "El proveedor respondió 500: m"},
        {"429 not JSON", FakeReply::json("slow down", 429), "Rate limit reached (429)",
         "Se alcanzó el límite de solicitudes (429)"},
        {"top-level message", FakeReply::json(R"({"message":"gone"})", 404),
         "Model or endpoint not found (404): gone", "No se encontró el modelo o el endpoint (404): gone"},
        {"empty choices", FakeReply::json(R"({"choices":[],"usage":{"prompt_tokens":3}})"),
         "The provider returned an unexpected response", "El proveedor devolvió una respuesta inesperada"},
        {"null content", FakeReply::json(R"({"choices":[{"message":{"content":null}}]})"),
         "The provider returned an unexpected response", "El proveedor devolvió una respuesta inesperada"},
        {"not JSON", FakeReply::json("<html>"), "The provider returned a non-JSON response",
         "El proveedor devolvió una respuesta que no es JSON"},
        {"malformed UTF-8", FakeReply::json("{\"a\":\"\xC3\x28\"}"),
         "The provider returned a non-JSON response", "El proveedor devolvió una respuesta que no es JSON"},
        {"redirect", FakeReply{FakeReply::Mode::answer, 302, {}, {{"Location", "http://127.0.0.1:1/"}}},
         "The provider responded 302", "El proveedor respondió 302"},
        {"echoed key", FakeReply::json(R"({"error":{"message":"key KEY is not valid"}})", 401),
         "Invalid API key (401): key ••• is not valid", "Clave de API no válida (401): key ••• is not valid"},
        {"JSON that is not an object", FakeReply::json("[1]"), "The provider's reply is not a JSON object",
         "La respuesta del proveedor no es un objeto JSON"},
    };
    // With this model and json off there are no extras to drop, so no case can set off the second
    // try.
    settings.model = QStringLiteral("gpt-4o-mini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        provider.script({c.reply});
        const auto outcome = complete(800, false);
        EXPECT_EQ(failureOf(outcome), QString::fromUtf8(c.message));
        EXPECT_EQ(spanishFailureOf(outcome), QString::fromUtf8(c.spanish));
    }
    // A call that yields no answer reports no usage, even in the "empty choices" case, whose reply
    // does carry prompt_tokens.
    EXPECT_TRUE(usages.isEmpty());
    // Exactly one request for each case, so none of these failures was tried again.
    EXPECT_EQ(provider.requests().size(), std::size(cases));
}

TEST_F(AiClientTest, TransportFailures) {
    settings.model = QStringLiteral("gpt-4o-mini");
    // A port nobody listens on.
    quint16 closedPort;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of this block,
        // which leaves a number where a connection should be refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    settings.baseUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort);
    const auto refused = complete();
    EXPECT_TRUE(failureOf(refused).startsWith(QStringLiteral("No connection to the provider: ")));
    // The toolkit's words for the socket's failure follow in either language.
    EXPECT_EQ(spanishFailureOf(refused),
              QStringLiteral("Sin conexión con el proveedor: ") +
                  failureOf(refused).mid(int(qstrlen("No connection to the provider: "))));

    settings.baseUrl = provider.url(QStringLiteral("/v1"));
    // Short limits keep the two silent cases to about a second each. The completion is a POST and
    // the listing a GET, and each has its own limit, so both are lowered and both are tried.
    client.setTimeouts({.connectMs = 1000, .postMs = 1000, .getMs = 1000});
    provider.script({FakeReply::silent()});
    const auto silent = complete();
    EXPECT_EQ(failureOf(silent), QStringLiteral("The provider did not respond in time"));
    EXPECT_EQ(spanishFailureOf(silent), QStringLiteral("El proveedor no respondió a tiempo"));

    provider.script({FakeReply::silent()});
    EXPECT_EQ(failureOf(listModels()), QStringLiteral("The provider did not respond in time"));

    // One byte past the cap, with time enough to send it on a loaded machine.
    client.setTimeouts({.connectMs = 10'000, .postMs = 60'000, .getMs = 60'000});
    // The body is nothing but spaces, which would also fail as JSON. Getting the message about
    // size proves that the cap is applied first.
    provider.script({FakeReply::json(QByteArray(kMaxReplyBytes + 1, ' '))});
    const auto large = complete();
    EXPECT_EQ(failureOf(large), QStringLiteral("The provider returned a response that is too large"));
    EXPECT_EQ(spanishFailureOf(large),
              QStringLiteral("El proveedor devolvió una respuesta demasiado grande"));
    EXPECT_TRUE(usages.isEmpty());
}

// A long reply is read on a worker and answers as a short one would.
TEST_F(AiClientTest, LongRepliesAnswerAsShortOnesDo) {
    // 2 << 20 is 2 MiB, far longer than the replies in the other tests but still a reply the
    // client accepts.
    const QByteArray padding(2 << 20, 'x');
    // chopped(1) removes the closing brace of kReply, a padding member is added and the brace is
    // put back. The object stays valid, so its content and usage must come out the same as from
    // the short reply.
    const QByteArray valid = QByteArray(kReply).chopped(1) + R"(,"padding":")" + padding + R"("})";
    provider.script({FakeReply::json(valid)});
    const auto outcome = complete();
    ASSERT_TRUE(outcome.ok()) << failureOf(outcome).toStdString();
    EXPECT_EQ(outcome.value(), QStringLiteral(" {\"a\":1} "));
    // The usage has to be reported once for a reply read on the worker, too.
    ASSERT_EQ(usages.size(), 1);
    EXPECT_EQ(usages[0].total, 17);

    // The text is never closed, so the body is broken JSON and the reader learns this only at its
    // very end. The failure must reach the caller with the words a short reply would give.
    provider.script({FakeReply::json(R"({"choices":")" + padding)});
    EXPECT_EQ(failureOf(complete()), QStringLiteral("The provider returned a non-JSON response"));
}

TEST_F(AiClientTest, NothingIsSentWhenTheRequestCannotBeMade) {
    // A completion and a listing word the same gap differently: the completion says that no
    // provider is connected, while the listing names the field to fill in. For a refused base URL
    // both give the same message.
    struct Case {
        const char* name;
        const char* provider;
        const char* key;
        const char* model;
        const char* baseUrl;
        const char* completion;
        const char* listing;
        const char* spanishListing;
    };
    // Provider ids are matched with their case, and a key or base URL made of spaces counts as
    // empty. A private network address is not this machine, so plain http is refused there, and
    // another scheme is refused even for the loopback address.
    const Case cases[] = {
        {"wrong-case provider", "OpenAI", "k", "m", "", "No AI provider is connected",
         "Select a provider first", "Seleccione primero un proveedor"},
        {"blank key", "openai", "  ", "m", "", "No AI provider is connected", "Enter the API key",
         "Introduzca la clave de API"},
        {"custom without base", "custom", "k", "m", " ", "No AI provider is connected", "Enter the base URL",
         "Introduzca la URL base"},
        {"plain http elsewhere", "custom", "k", "m", "http://example.com/v1", "The base URL must use https",
         "The base URL must use https", "La URL base debe usar https"},
        {"plain http to a private address", "openai", "k", "m", "http://10.0.0.1/v1",
         "The base URL must use https", "The base URL must use https", "La URL base debe usar https"},
        {"another scheme", "openai", "k", "m", "ftp://127.0.0.1/v1", "The base URL must use https",
         "The base URL must use https", "La URL base debe usar https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.providerId = QString::fromUtf8(c.provider);
        settings.apiKey = QString::fromUtf8(c.key);
        settings.model = QString::fromUtf8(c.model);
        settings.baseUrl = QString::fromUtf8(c.baseUrl);
        EXPECT_EQ(failureOf(complete()), QString::fromUtf8(c.completion));
        const auto listing = listModels();
        EXPECT_EQ(failureOf(listing), QString::fromUtf8(c.listing));
        EXPECT_EQ(spanishFailureOf(listing), QString::fromUtf8(c.spanishListing));
    }
    // Plain http is fine on this machine.
    for (const char* base : {"http://localhost:%1/v1", "http://[::1]:%1/v1"}) {
        SCOPED_TRACE(base);
        // The last case above left a known provider, a key and a model in the settings, so the
        // base URL is the one thing that changes here.
        settings.baseUrl = QString::fromUtf8(base).arg(provider.port());
        // This rules out just the refusal of the scheme. The call may still fail for another
        // reason, since no reply is scripted and nothing may be listening on the IPv6 address.
        EXPECT_NE(failureOf(complete()), QStringLiteral("The base URL must use https"));
    }
    EXPECT_LE(provider.requests().size(), 1);  // only the localhost one can reach the IPv4 fake
}

TEST_F(AiClientTest, BaseUrlLosesOneTrailingSlashAndFallsBackToTheDefault) {
    // The function takes the settings as an argument, so a local set is enough and no request is
    // made.
    AiSettings s;
    s.providerId = QStringLiteral("deepseek");
    EXPECT_EQ(AiClient::baseUrl(s), remoteHosts().deepSeekBaseUrl);
    s.baseUrl = QStringLiteral("  https://h/v1//  ");
    EXPECT_EQ(AiClient::baseUrl(s), QStringLiteral("https://h/v1/"));
    s.providerId = QStringLiteral("custom");
    s.baseUrl.clear();
    // A custom provider has no default address to fall back to. The empty result is the state
    // behind the "custom without base" case above.
    EXPECT_EQ(AiClient::baseUrl(s), QString());
}

TEST_F(AiClientTest, OpenAiStyleListing) {
    settings.model = QStringLiteral("gpt-4o-mini");
    // The entries cover the clean-up of a list: ids are trimmed, the embedding model is left out,
    // and the empty id and the bare 5 are skipped. The second zeta is a duplicate once the first
    // is trimmed, and the first one wins. A name comes from display_name or name, and the id
    // stands in when there is neither.
    provider.script({FakeReply::json(
        R"({"data":[{"id":" zeta "},{"id":"text-embedding-3"},{"id":"alpha","display_name":"Alpha"},)"
        R"({"id":"zeta","name":"second"},{"id":""},5,{"id":"o1-mini","name":"O1"}]})")});
    const auto outcome = listModels();
    ASSERT_TRUE(outcome.ok()) << failureOf(outcome).toStdString();
    QStringList ids;
    for (const AiModelInfo& model : outcome.value())
        ids << model.id + QLatin1Char('=') + model.name;
    // The expected list is in sorted order, not the order of the reply, where zeta came first.
    EXPECT_EQ(ids, (QStringList{"alpha=Alpha", "o1-mini=O1", "zeta=zeta"}));
    const auto& request = provider.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/v1/models");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer KEY");

    settings.providerId = QStringLiteral("anthropic");
    provider.script({FakeReply::json(R"({"data":[]})")});
    // An empty list counts as success here, whereas the DashScope fallback below treats one as a
    // failure.
    ASSERT_TRUE(listModels().ok());
    // Index 1 because the first listing's request is still in the provider's list.
    EXPECT_EQ(provider.requests().at(1).headers.value("x-api-key"), "KEY");
    EXPECT_EQ(provider.requests().at(1).headers.value("anthropic-version"), "2023-06-01");
}

// A DashScope page of `count` models starting at `first`, with `total` when given.
QByteArray dashScopePage(int first, int count, std::optional<int> total) {
    QByteArray models;
    // Numbering runs on from one page to the next, so no id repeats and the size of the merged
    // list equals the number of models sent.
    for (int i = first; i < first + count; ++i) {
        if (!models.isEmpty()) models += ',';
        // Adding 1000 gives these ids the same length, m1000 and up, so sorting them as text keeps
        // them in numeric order.
        models += "{\"model\":\"m" + QByteArray::number(1000 + i) + "\"}";
    }
    QByteArray output = "{\"models\":[" + models + "]";
    // Leaving the member out, and not writing 0, is what makes the "no total" case.
    if (total) output += ",\"total\":" + QByteArray::number(*total);
    // The text in output still lacks its closing brace: the first brace here closes it and the
    // second closes the outer object.
    return "{\"output\":" + output + "}}";
}

TEST_F(AiClientTest, DashScopePages) {
    settings.providerId = QStringLiteral("qwen");
    // The native list is asked for at /api/v1/models on the same host, so this path has to be
    // replaced and not extended.
    settings.baseUrl = provider.url(QStringLiteral("/compatible-mode/v1"));
    struct Case {
        const char* name;
        std::optional<int> total;
        int available;
        int requests;
        int models;
    };
    // A page holds 100 models, so 250 take three requests of 100, 100 and 50. A total of 1000
    // would take ten, but reading ends after the third with 300 models. Without a total the client
    // cannot know that more pages exist and keeps the first 100, although the provider has more.
    const Case cases[] = {
        {"total 250", 250, 250, 3, 250},
        {"total 1000 still stops at page 3", 1000, 1000, 3, 300},
        {"no total reads one page", std::nullopt, 1000, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests pile up across the cases, so each case counts from where the one before it
        // ended.
        const qsizetype before = provider.requests().size();
        // Replies are worked out from the page asked for, so a wrong page number would show in the
        // result. Pages start at 1: page 3 starts at model 200, and with 250 available qBound(0,
        // 50, 100) gives 50. The lower bound keeps a page past the end empty instead of giving it
        // a negative count. The function refers to the current case, so it is set anew on each
        // pass.
        provider.respond([&](const testing::FakeRequest& request) {
            const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
            const int page = query.queryItemValue(QStringLiteral("page_no")).toInt();
            const int first = (page - 1) * 100;
            return FakeReply::json(dashScopePage(first, qBound(0, c.available - first, 100), c.total));
        });
        const auto outcome = listModels();
        ASSERT_TRUE(outcome.ok()) << failureOf(outcome).toStdString();
        EXPECT_EQ(outcome.value().size(), c.models);
        ASSERT_EQ(provider.requests().size() - before, c.requests);
        for (int n = 1; n <= c.requests; ++n) {
            // n is the page number and starts at 1, hence the - 1 in the index. The whole target
            // is compared, including the order of the query's parameters.
            EXPECT_EQ(provider.requests()[before + n - 1].target,
                      "/api/v1/models?page_size=100&page_no=" + QByteArray::number(n) + "&language=en-US");
            EXPECT_EQ(provider.requests()[before + n - 1].headers.value("authorization"), "Bearer KEY");
        }
    }
}

TEST_F(AiClientTest, DashScopeFallbackAndRefusals) {
    settings.providerId = QStringLiteral("qwen");
    settings.baseUrl = provider.url(QStringLiteral("/compatible-mode/v1"));
    struct Case {
        const char* name;
        // Given out in order: the first answers the native page and the second, if there is one,
        // the compatible list.
        QList<FakeReply> replies;
        const char* message;  // empty: success with one model
        int requests;
        const char* spanish = nullptr;  // the message on the Spanish screen, when checked
    };
    // The provider's 400 characters are cut to 300 and an ellipsis is added. The text needs a
    // variable of its own because the table stores a bare pointer to its bytes, which must stay
    // valid until the loop ends.
    const QByteArray longRefusal = ": " + QByteArray(300, 'x') + "\u2026 · Model or endpoint not found (404)";
    // With 401 or 403 the listing ends after one request. Other failures, a page marked
    // "success":false and a page without models go on to the compatible list. If that fails or is
    // empty as well, the user sees both reasons, the native one first, joined by a dot. When it
    // succeeds, the first failure is not mentioned.
    const Case cases[] = {
        {"401 is final",
         {FakeReply::json(R"({"message":"denied"})", 401)},
         "Invalid API key (401): denied",
         1},
        {"403 is final", {FakeReply::json("{}", 403)}, "Access denied (403)", 1},
        {"404 then the compatible list",
         {FakeReply::json("{}", 404), FakeReply::json(R"({"data":[{"id":"qwen-plus"}]})")},
         "",
         2},
        {"404 then a failing fallback",
         {FakeReply::json("{}", 404), FakeReply::json(R"({"error":{"message":"x"}})", 500)},
         "Model or endpoint not found (404) · The provider responded 500: x",
         2,
         "No se encontró el modelo o el endpoint (404) · El proveedor respondió 500: x"},
        {"refused page then an empty fallback",
         {FakeReply::json(R"({"success":false})"), FakeReply::json(R"({"data":[]})")},
         "The provider rejected the request · empty model list",
         2,
         "El proveedor rechazó la solicitud · lista de modelos vacía"},
        {"refused page with a message",
         {FakeReply::json(R"({"success":false,"message":"no"})"), FakeReply::json("{}", 404)},
         ": no · Model or endpoint not found (404)",
         2,
         ": no · No se encontró el modelo o el endpoint (404)"},
        {"refused page with a long message, cut as a status message's",
         {FakeReply::json(QByteArray(R"({"success":false,"message":")") + QByteArray(400, 'x') + "\"}"),
          FakeReply::json("{}", 404)},
         longRefusal.constData(),
         2},
        {"no models at all",
         {FakeReply::json(R"({"output":{"models":[]}})"), FakeReply::json(R"({"data":[]})")},
         "empty model list · empty model list",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = provider.requests().size();
        provider.script(c.replies);
        const auto outcome = listModels();
        // Success needs its own branch: failureOf would have no message to compare, and the one
        // model from the fallback has to be counted.
        if (*c.message == '\0') {
            ASSERT_TRUE(outcome.ok()) << failureOf(outcome).toStdString();
            EXPECT_EQ(outcome.value().size(), 1);
        } else {
            EXPECT_EQ(failureOf(outcome), QString::fromUtf8(c.message));
            if (c.spanish) {
                EXPECT_EQ(spanishFailureOf(outcome), QString::fromUtf8(c.spanish));
            }
        }
        // The number of requests tells a final refusal from one followed by the fallback, which
        // the message alone might not.
        ASSERT_EQ(provider.requests().size() - before, c.requests);
        if (c.requests == 2) {
            // The second request goes to the base URL as it was set, unlike the native list, so
            // the path shows that the fallback was used and the page was not asked for again.
            EXPECT_EQ(provider.requests().last().target, "/compatible-mode/v1/models");
        }
    }
}

}  // namespace
}  // namespace vx::app
