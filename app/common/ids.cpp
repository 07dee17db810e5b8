/*
 * Makes a random identifier by drawing 128 bits, stamping the fixed UUID bits over them and
 * writing the bytes as hex.
 */
#include "common/ids.h"

#include <QRandomGenerator>
#include <array>

namespace vx::app {

QString newId() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<unsigned char, 16> bytes{};
    // Each word is split low byte first: byte 5 is bits 8 to 15 of words[1].
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    // Version and variant bits: 0xFF becomes 0x4F here and 0xBF in byte 8, so the third group
    // starts with 4 and the fourth with 8, 9, a or b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.append(QLatin1Char('-'));
        text.append(QLatin1Char(digits[bytes[i] >> 4]));
        text.append(QLatin1Char(digits[bytes[i] & 0x0F]));
    }
    return text;
}

}  // namespace vx::app
