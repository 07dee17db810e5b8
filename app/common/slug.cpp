#include "common/slug.h"

namespace vx::app {
namespace {

// The plain letter of a lower-case U+00E0..U+00FC, or 0 where it has none.
// The core folds its export names by the same table, kept apart there: the
// library and the app share no code.
char16_t plainLatin(char16_t c) {
    static constexpr char16_t kFold[] = {
        'a', 'a', 'a', 'a', 'a', 0,   0,   'c',  // à á â ã ä å æ ç
        'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // è é ê ë ì í î ï
        0,   'n', 'o', 'o', 'o', 'o', 'o', 0,    // ð ñ ò ó ô õ ö ÷
        0,   'u', 'u', 'u', 'u',                 // ø ù ú û ü
    };
    if (c < 0xE0 || c > 0xFC) return 0;
    return kFold[c - 0xE0];
}

bool keptInSlug(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

QString foldLatin(const QString& text) {
    QString out = text.toLower();
    // Surrogate halves lie outside the table, so pairs stay as they are.
    for (QChar& c : out) {
        if (const char16_t plain = plainLatin(c.unicode())) c = QChar(plain);
    }
    return out;
}

QString slugOf(const QString& text, const SlugRule& rule) {
    QString source;
    switch (rule.fold) {
    case SlugFold::caseAndAccents:
        source = foldLatin(text);
        break;
    case SlugFold::caseOnly:
        source = text.toLower();
        break;
    case SlugFold::none:
        source = text;
        break;
    }
    QString out;
    bool afterSeparator = rule.trimDashes;
    for (const QChar c : source) {
        if (keptInSlug(c.unicode())) {
            out += c;
            afterSeparator = false;
        } else if (!afterSeparator) {
            out += QLatin1Char('-');
            afterSeparator = true;
        }
    }
    if (rule.trimDashes && out.endsWith(QLatin1Char('-'))) out.chop(1);
    if (out.isEmpty()) return rule.whenEmpty;
    return rule.maxLength >= 0 ? out.left(rule.maxLength) : out;
}

}  // namespace vx::app
