// Names for files, folders and ids made of a name the user typed: one fold
// over one table, each caller choosing how much is folded, what an empty
// result becomes and how long the result may be.
#pragma once

#include <QString>

namespace vx::app {

// Full lower case, then the accented Latin vowels, ç and ñ folded to their
// plain letters; nothing else changes (no trim, no collapse).
QString foldLatin(const QString& text);

enum class SlugFold {
    caseAndAccents,  // foldLatin first
    caseOnly,        // lower case only: "café" keeps no "e"
    none,            // as typed: capitals count as separators
};

struct SlugRule {
    SlugFold fold = SlugFold::caseAndAccents;
    bool trimDashes = true;    // no "-" at either end
    QString whenEmpty{};       // what an empty result becomes
    qsizetype maxLength = -1;  // cut last, so a cut may end in "-"; -1 for no cut
};

// ASCII lower-case letters and digits kept, one "-" for each run of anything
// else, after the rule's fold.
QString slugOf(const QString& text, const SlugRule& rule = {});

}  // namespace vx::app
