// What the new-project wizard knows without asking anyone: the text
// normalisation, the platforms with their trigger words, the tables of
// languages, engines, databases, archetypes, screen patterns, palettes and
// styles, and the two detectors that read the user's free text. The table
// texts are Spanish data and are never translated; their order matters (chips
// are shown in it and the first of equal archetypes wins).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vx::app {

struct WizLanguage {
    QString name;
    QStringList platforms;
    QStringList keywords;
};

struct WizEngine {
    QString id;
    QString group;  // "motor de juego", "framework de app", "framework backend", "datos e IA"
    QStringList languages;
    QStringList platforms;
    QStringList keywords;
};

struct WizDatabase {
    QString name;
    QString kind;
    QStringList keywords;
};

struct WizArchetype {
    QString id;
    QString label;
    QStringList keywords;
    QStringList entities;
    QString pattern;
    QStringList platforms;
    QStringList languages;
    QStringList engines;
    QStringList databases;
    QString style;
    QString palette;
};

struct WizPattern {
    QString id;
    QString label;
    QString description;
    QStringList keywords;
};

// Three colours as six hexadecimal digits without "#".
struct WizPalette {
    QString name;
    QString background;
    QString accent;
    QString secondary;
};

// A table entry of trigger words: a platform, a style or a palette.
struct WizWords {
    QString value;
    QStringList words;  // stored in normal form
};

const QStringList& wizPlatforms();
const QList<WizWords>& wizPlatformWords();
const QList<WizLanguage>& wizLanguages();
const QList<WizEngine>& wizEngines();
// The four engine groups in their shown order.
const QStringList& wizEngineGroups();
const QList<WizDatabase>& wizDatabases();
const QList<WizArchetype>& wizArchetypes();
const QList<WizPattern>& wizPatterns();
const QList<WizPalette>& wizPalettes();
const QStringList& wizStyles();
const QList<WizWords>& wizStyleWords();
const QList<WizWords>& wizPaletteWords();
const QStringList& wizEntityWords();

// foldLatin (common/slug.h): the matching folds names as the slugs do.
QString wizNormalize(const QString& text);
// Substring match of the normalised word in an already normalised text.
bool wizMatches(const QString& normalizedText, const QString& word);

const WizLanguage* wizLanguage(const QString& name);
const WizEngine* wizEngine(const QString& id);
const WizPattern* wizPattern(const QString& id);
const WizPalette* wizPalette(const QString& name);

// The archetype whose keywords weigh most in the text (six or more characters
// weigh 2, shorter ones 1; the earlier wins ties), none below a total of 2.
std::optional<WizArchetype> wizDetectArchetype(const QString& text);
// Every entity word found in the text, in table order.
QStringList wizDetectEntities(const QString& text);

}  // namespace vx::app
