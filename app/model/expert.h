// Domain experts of the app's catalogue.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

struct DomainExpert {
    QString id;
    QString name;
    QString avatar;
    QString tagline;
    QString bio;
    QStringList platforms;
    QStringList languages;
    QStringList databases;
    QStringList projectTypes;
    QStringList skills;
    QStringList templates;
    QStringList mockups;
    QString starterIntent;  // an opening idea for a new project
    QStringList starterQuestions;

    // None when the id is not a non-empty text.
    static std::optional<DomainExpert> fromJson(const Json& json);
    // The facet values lower-cased, each once, in first-seen order:
    // platforms, languages, databases, project types.
    const QStringList& facetPool() const;

private:
    mutable std::optional<QStringList> facetPool_;
};

}  // namespace vx::app
