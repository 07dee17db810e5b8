/*
 * Derives a full set of mockup colours from three hexadecimal ones. The background's luminance
 * picks the dark or the light branch, which blends the background towards white or black for
 * surfaces and borders and takes fixed text colours. Blending and luminance both read their
 * channels through one checked digit reader, which throws on bad input.
 */
#include "services/mockup_tokens.h"

#include <algorithm>
#include <cmath>

#include "common/core_exception.h"

namespace vx::app {

namespace {

const QString kWhite = QStringLiteral("FFFFFF");
const QString kBlack = QStringLiteral("000000");

QString withoutHashes(QString colour) {
    return colour.remove(QLatin1Char('#'));
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

}  // namespace

int MockupTokens::_channel(const QString& hex, int offset) {
    const int high = offset >= 0 && offset + 1 < hex.size() ? hexDigit(hex[offset]) : -1;
    // The second digit is read only after a valid first one, so a low of -1 stands for either
    // failure. "1E" gives 1 * 16 + 14 = 30.
    const int low = high >= 0 ? hexDigit(hex[offset + 1]) : -1;
    if (low < 0) throw FormatError(QStringLiteral("Color no válido: «%1»").arg(hex));
    return high * 16 + low;
}

double MockupTokens::luminance(const QString& colour) {
    const QString hex = withoutHashes(colour);
    if (hex.size() != 6) return 0;
    return 0.2126 * _channel(hex, 0) / 255 + 0.7152 * _channel(hex, 2) / 255 +
           0.0722 * _channel(hex, 4) / 255;
}

QString MockupTokens::_mix(const QString& a, const QString& b, double t) {
    const QString from = withoutHashes(a);
    const QString to = withoutHashes(b);
    QString out = QStringLiteral("#");
    for (const int offset : {0, 2, 4}) {
        const int start = _channel(from, offset);
        // Black towards white at 0.06 gives 15.3, rounded to 15 and written as "0F".
        const double value = std::round(start + (_channel(to, offset) - start) * t);
        // Keeps a t outside 0 to 1 from producing more than two digits or a negative number.
        const int channel = static_cast<int>(std::clamp(value, 0.0, 255.0));
        out += QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

MockupTokens MockupTokens::fromPalette(const QString& background, const QString& accent,
                                       const QString& third) {
    // Grey "727272" is about 0.447 and counts as dark; "737373" is about 0.451 and counts as
    // light.
    const bool dark = luminance(background) < 0.45;
    MockupTokens t;
    t.background = QStringLiteral("#") + background;
    if (dark) {
        t.surface = _mix(background, kWhite, 0.06);
        t.surfaceAlt = _mix(background, kWhite, 0.11);
        t.border = _mix(background, kWhite, 0.18);
        t.text = QStringLiteral("#E6E8EC");
        t.muted = QStringLiteral("#9AA3AF");
    } else {
        t.surface = _mix(background, kWhite, 0.65);
        t.surfaceAlt = _mix(background, kBlack, 0.05);
        t.border = _mix(background, kBlack, 0.16);
        t.text = QStringLiteral("#1E293B");
        t.muted = QStringLiteral("#64748B");
    }
    t.accent = QStringLiteral("#") + accent;
    // Text on the accent contrasts with it: near white below 0.5, dark green from 0.5 up.
    t.onAccent = luminance(accent) < 0.5 ? QStringLiteral("#F8FAFC") : QStringLiteral("#06251F");
    t.highlight = QStringLiteral("#") + third;
    return t;
}

}  // namespace vx::app
