// Project templates of the template library, with their customisation questions.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

// "es" picks the Spanish text; every other code the English one.
QString localized(const QString& languageCode, const QString& spanish, const QString& english);

struct TemplateOption {
    QString id;
    QString labelEs;
    QString labelEn;
    bool recommended = false;
    QList<Json> ops;  // document operations that choosing the option applies

    static TemplateOption fromJson(const Json& json);
};

// A free-text answer and the one operation that applies it.
struct TemplateTextField {
    QString labelEs;
    QString labelEn;
    Json op = Json::object();

    static TemplateTextField fromJson(const Json& json);
};

struct TemplateQuestion {
    QString id;
    QString questionEs;
    QString questionEn;
    QString helpEs;
    QString helpEn;
    QList<TemplateOption> options;
    std::optional<TemplateTextField> textField;

    static TemplateQuestion fromJson(const Json& json);
    // The first recommended option; null when none is.
    const TemplateOption* recommended() const;
};

struct ProjectTemplate {
    QString id;
    QStringList types;
    QString nameEs;
    QString nameEn;
    QString summaryEs;
    QString summaryEn;
    QString expertId;
    QStringList skills;
    QStringList pieces;
    QStringList mockups;
    QStringList resources;
    Json brief = Json::object();     // defaults for the project brief
    Json document = Json::object();  // a prompt-project document
    QList<TemplateQuestion> customization;
    std::optional<QString> vppProfile;

    static ProjectTemplate fromJson(const Json& json);
    QString name(const QString& languageCode) const;
    QString summary(const QString& languageCode) const;
};

}  // namespace vx::app
