/*
 * Turns the text of a version file into an UpdateInfo, ranks two version texts and derives an
 * installer's file name from one. Parsing checks only the kind of each field, so a version can
 * hold any text at all. The other two functions therefore cope with that themselves: the
 * comparison counts unreadable pieces as 0, and the file name falls back to a fixed one.
 */
#include "services/update_info.h"

#include <QList>
#include <QRegularExpression>
#include <QStringView>
#include <nlohmann/json.hpp>

#include "common/json_parse.h"

namespace vx::app {
namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype kMaxVersionLength = 32;

// Whole numbers of any length compare as numbers: digits without leading
// zeros, shorter is smaller. Anything but ASCII digits is 0.
QString wholeNumber(QStringView piece) {
    if (piece.isEmpty()) return QString();
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QString();
    }
    // Zero ends up as an empty text, the same as a piece that is not a number: "007" gives "7",
    // "000" gives "".
    qsizetype first = 0;
    while (first < piece.size() && piece[first] == QLatin1Char('0'))
        ++first;
    return piece.mid(first).toString();
}

QList<QString> versionPieces(const QString& version) {
    QList<QString> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= version.size(); ++i) {
        // The step past the end closes the last piece; without it "1.2.3" would lose its 3.
        if (i == version.size() || version[i] == QLatin1Char('.') || version[i] == QLatin1Char('+') ||
            version[i] == QLatin1Char('-')) {
            pieces.append(wholeNumber(QStringView(version).mid(start, i - start)));
            start = i + 1;
        }
    }
    return pieces;
}

// Needs pieces from wholeNumber. With no leading zeros the longer one is larger, and at equal
// length text order is number order, so nothing can overflow.
int compareNumbers(const QString& a, const QString& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// A text, null or missing: true with the text ("" for null and missing);
// any other kind: false.
bool optionalInfoText(const Json& object, const char* key, QString& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        out.clear();
        return true;
    }
    if (!it->is_string()) return false;
    out = QString::fromStdString(it->get_ref<const std::string&>());
    return true;
}

}  // namespace

std::optional<UpdateInfo> UpdateInfo::parse(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const Json document =
        parseOrderedJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), false);
    if (!document.is_object()) return std::nullopt;
    UpdateInfo info;
    QString portable;
    // "portable" is read only so that a wrong kind refuses the document. An empty object passes
    // and gives an empty version, which compares as 0.
    if (!optionalInfoText(document, "version", info.version) ||
        !optionalInfoText(document, "notas_es", info.notasEs) ||
        !optionalInfoText(document, "notas_en", info.notasEn) ||
        !optionalInfoText(document, "setup", info.setup) ||
        !optionalInfoText(document, "fecha", info.fecha) ||
        !optionalInfoText(document, "portable", portable)) {
        return std::nullopt;
    }
    return info;
}

// "0.10.0" against "0.9.8" gives 1, since "10" is longer than "9". Missing pieces count as 0, so
// "1.2" equals "1.2.0", and "1.2.3-beta" equals "1.2.3" because "beta" is no number.
int compararVersiones(const QString& published, const QString& current) {
    const QList<QString> ours = versionPieces(current);
    const QList<QString> theirs = versionPieces(published);
    for (qsizetype i = 0; i < 4; ++i) {
        const QString a = i < theirs.size() ? theirs[i] : QString();
        const QString b = i < ours.size() ? ours[i] : QString();
        if (const int order = compareNumbers(a, b); order != 0) return order;
    }
    return 0;
}

QString installerFileName(const QString& version) {
    // Anchored on the whole text: "$" alone would let a final line feed through.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*([+-][0-9A-Za-z.]+)?")));
    // The pattern admits no slash, backslash or colon, so the name cannot leave its folder.
    // "1.2.3-rc.1" is used; "../1.2" gets the fixed name.
    if (version.size() <= kMaxVersionLength && plain.match(version).hasMatch()) {
        return QStringLiteral("Vermilux-Setup-") + version + QStringLiteral(".exe");
    }
    return QStringLiteral("Vermilux-Setup.exe");
}

}  // namespace vx::app
