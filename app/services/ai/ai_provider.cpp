/*
 * Holds the built-in provider rows and finds them by id. A row refers to its default address
 * through a pointer to a RemoteHosts member instead of a copied URL, and the address is read from
 * remoteHosts() at each call. The table is built on first use and kept until the program ends, so
 * row pointers handed out stay valid.
 */
#include "services/ai/ai_provider.h"

namespace vx::app {

// The null test must come first, as applying a null member pointer is undefined.
QString AiProvider::defaultBaseUrl() const {
    return baseUrlHost ? remoteHosts().*baseUrlHost : QString();
}

const QList<AiProvider>& aiProviders() {
    static const QList<AiProvider> table{
        {QStringLiteral("openai"), QStringLiteral("OpenAI"), QStringLiteral("openai"),
         QStringLiteral("gpt-4o-mini"), &RemoteHosts::openAiBaseUrl},
        {QStringLiteral("anthropic"), QStringLiteral("Anthropic"), QStringLiteral("anthropic"),
         QStringLiteral("claude-sonnet-4-5"), &RemoteHosts::anthropicBaseUrl},
        {QStringLiteral("deepseek"), QStringLiteral("DeepSeek"), QStringLiteral("openai"),
         QStringLiteral("deepseek-chat"), &RemoteHosts::deepSeekBaseUrl},
        {QStringLiteral("qwen"), QStringLiteral("Alibaba Model Studio"), QStringLiteral("dashscope"),
         QStringLiteral("qwen-plus"), &RemoteHosts::dashScopeBaseUrl},
        {QStringLiteral("qwen-plan"), QStringLiteral("Alibaba Token Plan"), QStringLiteral("dashscope"),
         QStringLiteral("qwen3.7-plus"), &RemoteHosts::dashScopeTokenPlanBaseUrl},
        {QStringLiteral("openrouter"), QStringLiteral("OpenRouter"), QStringLiteral("openai"),
         QStringLiteral("openai/gpt-4o-mini"), &RemoteHosts::openRouterBaseUrl},
        {QStringLiteral("custom"), QStringLiteral("Otro compatible OpenAI"), QStringLiteral("openai"),
         QString(), nullptr},
    };
    return table;
}

const AiProvider* providerById(const QString& id) {
    for (const AiProvider& provider : aiProviders()) {
        // `provider` must stay a reference: the address returned is the table row's, not a copy's.
        if (provider.id == id) return &provider;
    }
    return nullptr;
}

}  // namespace vx::app
