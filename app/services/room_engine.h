// The engineering room's conversation with an AI provider: the texts of its
// four requests (analysis, blueprint, first mockup, review) and the parsers
// that turn each untrusted reply into data of the shapes the core accepts.
// Everything is static and pure; nothing here sends a request.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

#include "common/wire_enum.h"  // Json

namespace vx::app {

struct RoomBlueprint {
    QString title;
    QString summary;
    Json document = Json::object();
};

struct RoomOption {
    QString label;
    bool recommended = false;
};

struct RoomQuestion {
    QString question;
    QList<RoomOption> options;
};

struct RoomExpert {
    QString roleName;
    QString mission;
    QStringList skillIds;
    QStringList skillNames;
    QString specialty;
};

// One catalogue skill as the analysis sees it.
struct RoomSkillInfo {
    QString name;
    QString specialty;
    QString description;
};
using RoomCatalogue = QHash<QString, RoomSkillInfo>;

struct RoomRecommendation {
    QString id;
    QString name;
    QString specialty;
    QString description;
};

struct RoomMockup {
    Json document = Json::object();
    QString name;
};

struct RoomIntent {
    QString intent;
    QString description;
};

class RoomEngine {
public:
    static QString blueprintSystemPrompt();
    static QString blueprintUserPrompt(const QString& idea, const QStringList& skillNames,
                                       const QString& refinedRequirements);
    static RoomBlueprint parseBlueprint(const QString& reply);

    static QString analysisSystemPrompt();
    static QString analysisUserPrompt(const QString& idea, const QString& skillLines);
    static QList<RoomExpert> parseExperts(const QString& reply, const RoomCatalogue& catalogue);
    static QList<RoomQuestion> parseQuestionsObject(const QString& reply);
    static std::pair<QList<RoomExpert>, QList<RoomQuestion>> parseAnalysis(const QString& reply,
                                                                           const RoomCatalogue& catalogue);
    static QList<RoomExpert> expertsFromRecommendations(const QList<RoomRecommendation>& records);
    static QList<RoomQuestion> fallbackQuestions();

    static QString mockupSystemPrompt();
    static QString mockupUserPrompt(const QString& idea, const QStringList& skillNames);
    static RoomMockup parseMockup(const QString& reply);

    static QString reviewSystemPrompt();
    static QString reviewUserPrompt(const QString& listing, const QStringList& skillNames);
    // Findings as objects of `severity`, `node_id`, `statement`, `recommendation`.
    static QList<Json> parseReview(const QString& reply);

    static RoomIntent parseIntentImprovement(const QString& reply);

    // The JSON object inside a reply, past a code fence and stray prose.
    static Json _jsonObject(const QString& reply);
    // Any value as text: null gives the fallback, booleans "verdadero"/"falso".
    static QString _str(const Json* value, const QString& fallback = QString());
    // Null, or the value's text when it is not empty.
    static Json _strOpt(const Json* value);
    static Json _sanitizeStatements(const Json* value);
    // The sanitised node, or null when the entry is dropped. Indexes wrap as
    // unsigned 64-bit numbers; the used-id set keeps ids unique regardless.
    static Json _sanitizeVisual(const Json& entry, QSet<QString>& usedIds, quint64 index);
};

}  // namespace vx::app
