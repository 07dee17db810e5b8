// The models a provider offers, read from its model lists: the
// OpenAI-style list and DashScope's own paged list.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "common/wire_enum.h"  // Json

namespace vx::app {

struct AiModelInfo {
    QString id;  // sent as `model`
    QString name;
    QString description;
    std::optional<qint64> contextWindow;  // tokens
    std::optional<double> inputPrice;     // per million prompt tokens
    std::optional<double> outputPrice;    // per million completion tokens
};

// False for ids that name embedding, speech, image, video, moderation,
// reranking or realtime models.
bool isChatModel(const QString& id);

// The chat models of `data`, the first of each id, sorted by id.
QList<AiModelInfo> parseOpenAiModels(const Json& reply);

// The text-answering models of one page (`output.models`), the first of each
// id, sorted by id, with their context windows and prices.
QList<AiModelInfo> parseDashScopeModels(const Json& reply);

// DashScope's model-list URL for a base URL of either of its APIs.
QString dashScopeModelsUrl(const QString& baseUrl);

}  // namespace vx::app
