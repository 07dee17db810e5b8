// The nine colours a composed mockup is painted with, derived from a palette
// of three: the background decides between the dark and the light set.
#pragma once

#include <QString>

namespace vx::app {

struct MockupTokens {
    QString background;
    QString surface;
    QString surfaceAlt;
    QString border;
    QString text;
    QString muted;
    QString accent;
    QString onAccent;
    QString highlight;

    // Each colour is six hexadecimal digits without "#". The background,
    // accent and third colour keep their letter case; mixed colours are upper
    // case. A colour that is not hexadecimal raises FormatError.
    static MockupTokens fromPalette(const QString& background, const QString& accent, const QString& third);

    // Plain weighted sum of the channels, 0 … 1, without gamma; 0 for a text
    // that is not six characters once every "#" is removed.
    static double luminance(const QString& colour);
    // a + (b − a) · t per channel, rounded half away from zero, as "#RRGGBB".
    static QString _mix(const QString& a, const QString& b, double t);
    // The two hexadecimal digits at `offset` (0, 2 or 4); FormatError when
    // they are missing or not hexadecimal.
    static int _channel(const QString& hex, int offset);
};

}  // namespace vx::app
