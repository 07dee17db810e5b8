// The remote hosts the app talks to, in one place, so that tests can point
// them at loopback servers. The shipped values are the public endpoints.
#pragma once

#include <QString>

namespace vx::app {

struct RemoteHosts {
    // Default base URLs of the AI providers (used when the user leaves the
    // base URL blank).
    QString openAiBaseUrl = QStringLiteral("https://api.openai.com/v1");
    QString anthropicBaseUrl = QStringLiteral("https://api.anthropic.com/v1");
    QString deepSeekBaseUrl = QStringLiteral("https://api.deepseek.com/v1");
    QString dashScopeBaseUrl = QStringLiteral("https://dashscope-intl.aliyuncs.com/compatible-mode/v1");
    QString dashScopeTokenPlanBaseUrl =
        QStringLiteral("https://token-plan.ap-southeast-1.maas.aliyuncs.com/compatible-mode/v1");
    QString openRouterBaseUrl = QStringLiteral("https://openrouter.ai/api/v1");
    // DashScope's own model list, used when no base URL is known.
    QString dashScopeModelsUrl = QStringLiteral("https://dashscope-intl.aliyuncs.com/api/v1/models");
    // The maker's catalogue server (https, no trailing slash): version file
    // and catalogues live under its /datos/.
    QString catalogueServer = QStringLiteral("https://vermilux.studio");
    // GitHub's REST API and its raw-file service, read by the skill discovery
    // (https, no trailing slash). Web addresses of repositories stay on github.com.
    QString githubApi = QStringLiteral("https://api.github.com");
    QString githubRaw = QStringLiteral("https://raw.githubusercontent.com");
};

// The hosts in force for the process.
const RemoteHosts& remoteHosts();
// Replaces them; tests only. `setRemoteHosts({})` restores the shipped ones.
void setRemoteHosts(const RemoteHosts& hosts);

}  // namespace vx::app
