/*
 * Turns the wizard's answers into a board of suggestions by collecting one sentence for each match
 * between the knowledge tables and what the user wrote or chose. The free text is read once into a
 * normalised string, an archetype and entities; each decision then fills its own WizReasons, which
 * _rank sorts and cuts. A score is just the count of sentences, so a new rule is also a new vote.
 * Decisions don't feed one another: the platforms ranked first have no effect on the languages
 * ranked next.
 */
#include "services/wizard_recommend.h"

#include <algorithm>

namespace vx::app {

namespace {

QString quoted(const QString& word) {
    return QStringLiteral("escribiste «") + word + QStringLiteral("»");
}

// A reason for each keyword found in the normalised text.
void addKeywordReasons(WizReasons& reasons, const QString& value, const QString& normalized,
                       const QStringList& keywords) {
    // Each hit is a separate reason, so a text matching three keywords of one value raises its
    // score by 3. wizMatches normalises the keyword; the text must already be in normal form.
    for (const QString& keyword : keywords)
        if (wizMatches(normalized, keyword)) reasons.add(value, quoted(keyword));
}

// The same for trigger words, which the tables already hold in normal form.
void addWordReasons(WizReasons& reasons, const QString& value, const QString& normalized,
                    const QStringList& words) {
    // Plain contains does no folding, so a table word that isn't in normal form could go unfound
    // here.
    for (const QString& word : words)
        if (normalized.contains(word)) reasons.add(value, quoted(word));
}

// The chosen values of `chosen` that `supported` lists, in chosen order.
QStringList chosenAmong(const QStringList& chosen, const QStringList& supported) {
    QStringList out;
    for (const QString& value : chosen)
        if (supported.contains(value)) out.append(value);
    return out;
}

QStringList notesOf(const WizardSnapshot& s, const std::optional<WizArchetype>& archetype) {
    QStringList notes;
    const QString intent = s.intent.trimmed();
    if (!intent.isEmpty()) {
        // The limit counts UTF-16 units after trimming: 56 stay whole, while 57 become the first
        // 56 plus an ellipsis.
        const QString shown = intent.size() > 56 ? intent.left(56) + QStringLiteral("…") : intent;
        notes.append(QStringLiteral("intención: «") + shown + QStringLiteral("»"));
    }
    if (!s.platform.isEmpty()) notes.append(QStringLiteral("plataforma: ") + s.platform);
    if (!s.languages.isEmpty())
        notes.append(QStringLiteral("lenguajes: ") + s.languages.join(QStringLiteral(", ")));
    if (!s.engines.isEmpty())
        notes.append(QStringLiteral("entornos: ") + s.engines.join(QStringLiteral(", ")));
    if (!s.database.isEmpty()) notes.append(QStringLiteral("base de datos: ") + s.database);
    if (!s.entities.isEmpty())
        notes.append(QStringLiteral("entidades: ") + s.entities.join(QStringLiteral(", ")));
    if (archetype) notes.append(QStringLiteral("arquetipo detectado: ") + archetype->label);
    return notes;
}

}  // namespace

// Finds the value by exact comparison, so it keeps a single entry and later reasons join it in
// call order. The same reason added twice counts twice.
void WizReasons::add(const QString& value, const QString& reason) {
    for (auto& entry : entries_) {
        if (entry.first == value) {
            entry.second.append(reason);
            return;
        }
    }
    entries_.append({value, QStringList{reason}});
}

QList<WizRec> _rank(const WizReasons& reasons, int limit) {
    QList<WizRec> recs;
    for (const auto& [value, list] : reasons.entries())
        if (!list.isEmpty()) recs.append(WizRec{value, int(list.size()), list});
    // Values are unique within one WizReasons, so comparing them settles every tie and table order
    // has no influence. With "b" at 2 and "c" and "Z" at 1, the result is "b", "Z", "c", as
    // capitals have lower code units.
    std::stable_sort(recs.begin(), recs.end(), [](const WizRec& a, const WizRec& b) {
        if (a.score != b.score) return a.score > b.score;
        return QStringView(a.value).compare(QStringView(b.value), Qt::CaseSensitive) < 0;
    });
    if (recs.size() > limit) recs.resize(limit);
    return recs;
}

RecommendBoard wizRecommend(const WizardSnapshot& s) {
    const QString text = s.text();
    const QString n = wizNormalize(text);
    const std::optional<WizArchetype> a = wizDetectArchetype(text);
    const QStringList entities = wizDetectEntities(text);
    // Empty without an archetype; the rules that append it all test `a` first, so no sentence is
    // left without its ending.
    const QString label = a ? a->label.toLower() : QString();

    RecommendBoard board;
    board.archetype = a;
    board.notes = notesOf(s, a);

    WizReasons platforms;
    for (const WizWords& platform : wizPlatformWords()) {
        const QString& p = platform.value;
        if (a && a->platforms.contains(p)) platforms.add(p, QStringLiteral("típico de ") + label);
        addWordReasons(platforms, p, n, platform.words);
        // Each chosen engine or language that fits casts its own vote: two engines and one
        // language on the same platform give it 3. A choice the tables don't know comes back null
        // and is passed over.
        for (const QString& g : s.engines) {
            const WizEngine* engine = wizEngine(g);
            if (engine && engine->platforms.contains(p))
                platforms.add(p, g + QStringLiteral(" vive en ") + p);
        }
        for (const QString& l : s.languages) {
            const WizLanguage* language = wizLanguage(l);
            if (language && language->platforms.contains(p))
                platforms.add(p, l + QStringLiteral(" brilla en ") + p);
        }
    }
    board.platforms = _rank(platforms, 4);

    WizReasons languages;
    for (const WizLanguage& language : wizLanguages()) {
        const QString& l = language.name;
        if (a && a->languages.contains(l)) languages.add(l, QStringLiteral("lenguaje natural de ") + label);
        addKeywordReasons(languages, l, n, language.keywords);
        for (const QString& g : s.engines) {
            const WizEngine* engine = wizEngine(g);
            if (engine && engine->languages.contains(l))
                languages.add(l, g + QStringLiteral(" se programa en ") + l);
        }
        if (!s.platform.isEmpty() && language.platforms.contains(s.platform))
            languages.add(l, QStringLiteral("cubre ") + s.platform);
    }
    board.languages = _rank(languages, 6);

    WizReasons engines;
    for (const WizEngine& engine : wizEngines()) {
        const QString& g = engine.id;
        if (a && a->engines.contains(g)) engines.add(g, QStringLiteral("el elegido para ") + label);
        addKeywordReasons(engines, g, n, engine.keywords);
        if (!s.platform.isEmpty() && engine.platforms.contains(s.platform))
            engines.add(g, QStringLiteral("corre en ") + s.platform);
        // Unlike the loops over chosen engines, several chosen languages make a single reason
        // here: two supported ones are joined with a slash and add 1, not 2.
        const QStringList spoken = chosenAmong(s.languages, engine.languages);
        if (!spoken.isEmpty()) engines.add(g, QStringLiteral("habla ") + spoken.join(QLatin1Char('/')));
        // Lifts the whole group for this archetype; an engine the archetype also names gets both
        // reasons.
        if (a && a->id == QLatin1String("juego") && engine.group == QLatin1String("motor de juego"))
            engines.add(g, QStringLiteral("es un motor de juego"));
    }
    board.engines = _rank(engines, 6);

    WizReasons databases;
    for (const WizDatabase& database : wizDatabases()) {
        const QString& d = database.name;
        if (a && a->databases.contains(d)) databases.add(d, QStringLiteral("la base de ") + label);
        addKeywordReasons(databases, d, n, database.keywords);
        if ((s.platform == QLatin1String("backend") || s.platform == QLatin1String("cloud")) &&
            database.kind == QLatin1String("relacional") && d == QLatin1String("PostgreSQL"))
            databases.add(d, QStringLiteral("por defecto seguro en ") + s.platform);
        if (s.engines.contains(QStringLiteral("wordpress")) && d == QLatin1String("MySQL"))
            databases.add(d, QStringLiteral("wordpress usa MySQL"));
    }
    // Not a row of the database table, so its reasons are added after the loop. It competes with
    // the real databases and can collect at most 2 votes.
    const QString none = QStringLiteral("sin base de datos");
    if (a && a->databases.isEmpty())
        databases.add(none, a->label + QStringLiteral(" no necesita persistencia propia"));
    // "estatico" has no accent because the search runs on the normalised text. Both phrases
    // together still give one reason.
    if (n.contains(QStringLiteral("landing")) || n.contains(QStringLiteral("sitio estatico")))
        databases.add(none, QStringLiteral("un sitio estático no requiere BD"));
    board.databases = _rank(databases, 4);

    WizReasons patterns;
    for (const WizPattern& pattern : wizPatterns()) {
        if (a && a->pattern == pattern.id)
            patterns.add(pattern.id, QStringLiteral("la pantalla clave de ") + label);
        addKeywordReasons(patterns, pattern.id, n, pattern.keywords);
    }
    board.patterns = _rank(patterns, 4);

    WizReasons palettes;
    for (const WizPalette& palette : wizPalettes()) {
        if (a && a->palette == palette.name)
            palettes.add(palette.name, QStringLiteral("combina con ") + label);
        // Palettes and their trigger words are separate tables joined by name; a palette without
        // words can still score through the archetype. Styles work the same way below.
        for (const WizWords& words : wizPaletteWords())
            if (words.value == palette.name) addWordReasons(palettes, palette.name, n, words.words);
    }
    board.palettes = _rank(palettes, 4);

    WizReasons styles;
    for (const QString& style : wizStyles()) {
        if (a && a->style == style) styles.add(style, QStringLiteral("el aire de ") + label);
        for (const WizWords& words : wizStyleWords())
            if (words.value == style) addWordReasons(styles, style, n, words.words);
    }
    board.styles = _rank(styles, 4);

    WizReasons entityReasons;
    // Three sources add to the same entries: an entity written in the text, listed by the
    // archetype and already marked scores 3. Marked entities stay candidates instead of being
    // filtered out.
    for (const QString& entity : entities)
        entityReasons.add(entity, QStringLiteral("la mencionas en la intención"));
    if (a)
        for (const QString& entity : a->entities)
            entityReasons.add(entity, QStringLiteral("central en ") + label);
    for (const QString& entity : s.entities)
        entityReasons.add(entity, QStringLiteral("ya la marcaste"));
    board.entities = _rank(entityReasons, 8);

    return board;
}

}  // namespace vx::app
