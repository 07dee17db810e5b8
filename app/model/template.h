// Code pieces: small code templates with their files.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

struct TemplateFile {
    QString path;
    QString content;

    // None unless both path and content are non-empty texts.
    static std::optional<TemplateFile> fromJson(const Json& json);
    int lineCount() const;
};

struct CodeTemplate {
    QString id;
    QString title;
    QString description;
    QString kind = QStringLiteral("snippet");
    QStringList platforms;
    QStringList languages;
    QStringList technologies;
    QString database;
    QString category;
    QStringList tagsEn;
    QStringList tagsEs;
    QStringList gives;  // what the piece offers
    QString usage;      // how to use it
    QList<TemplateFile> files;

    // None when the id is not a non-empty text or no valid file remains.
    static std::optional<CodeTemplate> fromJson(const Json& json);
    int lineCount() const;
};

}  // namespace vx::app
