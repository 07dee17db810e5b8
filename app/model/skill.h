// The skill catalogue's replies: skills, versions, sources, collections,
// activity, usages, recommendations and facet values.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

// Doubles as the list entry and as the head of SkillDetail. The initialisers match the fallbacks
// that fromJson uses for missing keys.
struct SkillSummary {
    QString id;
    QString name;
    QString description;
    QString specialty;
    QString licenseCode = QStringLiteral("unknown");
    QString licenseName;
    QString status = QStringLiteral("available");
    QString validation = QStringLiteral("unvalidated");
    QString version;
    QString author;
    QString origin;
    QString provenanceUrl;
    // Tells whether content exists without carrying it; the text itself is in
    // SkillDetail::content.
    bool hasContent = false;
    qint64 updatedAt = 0;

    static SkillSummary fromJson(const Json& json);
};

struct SkillVersionInfo {
    QString id;
    QString version;
    QString changelog;

    static SkillVersionInfo fromJson(const Json& json);
};

// Wraps the summary by composition, although both are read from one flat JSON object.
struct SkillDetail {
    SkillSummary summary;
    QString subSpecialty;
    QString copyright;
    std::optional<QString> content;  // none: no content installed
    QStringList categories;
    QStringList tags;
    QStringList technologies;
    QStringList capabilities;
    QList<SkillVersionInfo> versions;  // newest first
    QStringList collections;

    static SkillDetail fromJson(const Json& json);
};

struct SkillSource {
    QString id;
    QString name;
    QString url;
    QString kind = QStringLiteral("github_repo");
    QString status = QStringLiteral("active");
    // None when the reply gives no time of a last check, which is different from a time of 0.
    std::optional<qint64> lastCheckedAt;

    static SkillSource fromJson(const Json& json);
};

struct SkillCollectionInfo {
    QString id;
    QString name;
    QString description;
    bool builtin = false;
    // How many the reply reports; read from the outer object even when the collection itself is
    // nested.
    qint64 count = 0;

    static SkillCollectionInfo fromJson(const Json& json);
};

struct SkillActivity {
    // Numeric here, whereas the other records in this header use text ids; it falls back to 0 when
    // the reply has none.
    qint64 id = 0;
    QString kind;
    QString detail;
    qint64 createdAt = 0;

    static SkillActivity fromJson(const Json& json);
};

// Holds only what is kept from a usage reply; the task, role, status and skills are read by
// fromJson but not stored.
struct SkillUsage {
    QString id;
    QString brief;  // the agent prompt that the core built

    static SkillUsage fromJson(const Json& json);
};

// Carries its own copy of a few skill fields, with skillId as the link back to the skill. The
// score and reasons of the reply are not kept.
struct SkillRecommendation {
    QString skillId;
    QString name;
    QString specialty;
    QString status = QStringLiteral("available");

    static SkillRecommendation fromJson(const Json& json);
};

// A struct around one text, so that it can serve as the element type of the facet lists.
struct SkillFacetValue {
    QString value;

    static SkillFacetValue fromJson(const Json& json);
};

struct SkillFacets {
    QList<SkillFacetValue> technologies;
    QList<SkillFacetValue> categories;
    QList<SkillFacetValue> tags;

    static SkillFacets fromJson(const Json& json);
};

// The reply of skill.seed.
struct SkillSeedResult {
    // Plain counters that start at 0; the struct has no fromJson, so whoever receives the reply
    // fills them in.
    qint64 created = 0;
    qint64 existing = 0;
};

// Filters of skill.list; empty means no filter.
struct SkillListFilter {
    // The texts and lists below start out empty, so a default-constructed filter restricts
    // nothing.
    QString query;
    QString specialty;
    QString collectionId;
    QString license;
    QStringList technologies;
    QStringList categories;
    QStringList tags;
};

}  // namespace vx::app
