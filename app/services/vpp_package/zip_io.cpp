// Packages as ZIP archives. Reading is bounded: an archive comes from outside,
// so hostile names, links and inflation bombs are refused before anything is
// inflated, and the sizes are checked again while inflating.
#include <sys/stat.h>
#include <zip.h>
#ifdef VX_LIBZIP_SONAME
#include <dlfcn.h>
#endif

#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "services/vpp_package/vpp.h"

namespace vx::app {
namespace {

constexpr zip_int64_t kMaxEntries = 20'000;
constexpr zip_uint64_t kMaxEntryBytes = 32ULL * 1024 * 1024;
// Packages are text; the inflated whole is kept twice over while it is decoded.
constexpr zip_uint64_t kMaxTotalBytes = 64ULL * 1024 * 1024;
constexpr zip_uint64_t kRatioFloor = 1024ULL * 1024;  // small entries may compress as they like
constexpr zip_uint64_t kMaxRatio = 100;

[[noreturn]] void refuse(const QString& why) {
    throw std::runtime_error(why.toStdString());
}

// The libzip functions used here. With VX_LIBZIP_SONAME the library (and the
// crypto and compression libraries it needs) is loaded on the first archive
// read or written, not with the app: most sessions never touch a package, and
// loading them at start costs some 2 MB resident.
// clang-format off
#define VX_ZIP_FUNCTIONS(X)                                                                             \
    X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_strerror) X(zip_fclose) \
    X(zip_file_add) X(zip_file_get_external_attributes) X(zip_file_set_mtime) X(zip_file_strerror)      \
    X(zip_fopen_index) X(zip_fread) X(zip_get_num_entries) X(zip_open_from_source)                    \
    X(zip_set_file_compression) X(zip_source_buffer) X(zip_source_buffer_create) X(zip_source_close)   \
    X(zip_source_free) X(zip_source_keep) X(zip_source_open) X(zip_source_read) X(zip_source_seek)     \
    X(zip_source_tell) X(zip_stat_index) X(zip_stat_init) X(zip_strerror)
// clang-format on

struct ZipLibrary {
// The argument names the member it declares, which cannot stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define VX_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    VX_ZIP_FUNCTIONS(VX_ZIP_MEMBER)
#undef VX_ZIP_MEMBER
    // Why the library could not be used; empty when it can.
    QString failure;
};

ZipLibrary loadZipLibrary() {
    ZipLibrary lib;
#ifdef VX_LIBZIP_SONAME
    // Never closed: the functions stay in use until the app exits.
    void* handle = dlopen(VX_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        lib.failure = QStringLiteral("no se pudo cargar la biblioteca ZIP (%1): %2")
                          .arg(QLatin1String(VX_LIBZIP_SONAME), QString::fromLocal8Bit(dlerror()));
        return lib;
    }
#define VX_ZIP_RESOLVE(name)                                               \
    lib.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));  \
    if (!lib.name && lib.failure.isEmpty())                                \
        lib.failure = QStringLiteral("la biblioteca ZIP (%1) no tiene %2") \
                          .arg(QLatin1String(VX_LIBZIP_SONAME), QLatin1String(#name));
    VX_ZIP_FUNCTIONS(VX_ZIP_RESOLVE)
#undef VX_ZIP_RESOLVE
#else
#define VX_ZIP_LINKED(name) lib.name = &::name;
    VX_ZIP_FUNCTIONS(VX_ZIP_LINKED)
#undef VX_ZIP_LINKED
#endif
    return lib;
}

// The library, loaded once for every thread; a library that cannot be loaded
// fails each archive read or write with the reason.
const ZipLibrary& libzip() {
    static const ZipLibrary lib = loadZipLibrary();
    if (!lib.failure.isEmpty()) refuse(lib.failure);
    return lib;
}

QString zipErrorText(zip_error_t* error) {
    return QString::fromUtf8(libzip().zip_error_strerror(error));
}

// Characters that reorder or hide what a reader of the name sees.
bool misleadingCharacter(char16_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == u'\\' || u == 0x061C || u == 0x200E || u == 0x200F ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// A name that stays inside the folder it is unpacked to and that every
// reader of the archive reads the same way: one spelling of each folder, no
// empty segment or one that ends in "." or a space ("." and ".." among them;
// a directory entry ends in its one "/").
bool safeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) return false;
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return misleadingCharacter(c.unicode()); }))
        return false;
    QStringList segments = name.split(QLatin1Char('/'));
    if (name.endsWith(QLatin1Char('/'))) segments.removeLast();
    // A system that drops a trailing dot or space would store "a." as "a".
    return std::none_of(segments.begin(), segments.end(), [](const QString& s) {
        return s.isEmpty() || s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char(' '));
    });
}

// The characters whose full case folding is more than one character (all in
// the Basic Multilingual Plane); QString::toCaseFolded folds each to one.
struct FullFolding {
    char16_t from;
    const char16_t* to;
};
constexpr FullFolding kFullFoldings[] = {
    {0x00DF, u"ss"},
    {0x0130, u"i\u0307"},
    {0x0149, u"\u02BCn"},
    {0x01F0, u"j\u030C"},
    {0x0390, u"\u03B9\u0308\u0301"},
    {0x03B0, u"\u03C5\u0308\u0301"},
    {0x0587, u"\u0565\u0582"},
    {0x1E96, u"h\u0331"},
    {0x1E97, u"t\u0308"},
    {0x1E98, u"w\u030A"},
    {0x1E99, u"y\u030A"},
    {0x1E9A, u"a\u02BE"},
    {0x1E9E, u"ss"},
    {0x1F50, u"\u03C5\u0313"},
    {0x1F52, u"\u03C5\u0313\u0300"},
    {0x1F54, u"\u03C5\u0313\u0301"},
    {0x1F56, u"\u03C5\u0313\u0342"},
    {0x1F80, u"\u1F00\u03B9"},
    {0x1F81, u"\u1F01\u03B9"},
    {0x1F82, u"\u1F02\u03B9"},
    {0x1F83, u"\u1F03\u03B9"},
    {0x1F84, u"\u1F04\u03B9"},
    {0x1F85, u"\u1F05\u03B9"},
    {0x1F86, u"\u1F06\u03B9"},
    {0x1F87, u"\u1F07\u03B9"},
    {0x1F88, u"\u1F00\u03B9"},
    {0x1F89, u"\u1F01\u03B9"},
    {0x1F8A, u"\u1F02\u03B9"},
    {0x1F8B, u"\u1F03\u03B9"},
    {0x1F8C, u"\u1F04\u03B9"},
    {0x1F8D, u"\u1F05\u03B9"},
    {0x1F8E, u"\u1F06\u03B9"},
    {0x1F8F, u"\u1F07\u03B9"},
    {0x1F90, u"\u1F20\u03B9"},
    {0x1F91, u"\u1F21\u03B9"},
    {0x1F92, u"\u1F22\u03B9"},
    {0x1F93, u"\u1F23\u03B9"},
    {0x1F94, u"\u1F24\u03B9"},
    {0x1F95, u"\u1F25\u03B9"},
    {0x1F96, u"\u1F26\u03B9"},
    {0x1F97, u"\u1F27\u03B9"},
    {0x1F98, u"\u1F20\u03B9"},
    {0x1F99, u"\u1F21\u03B9"},
    {0x1F9A, u"\u1F22\u03B9"},
    {0x1F9B, u"\u1F23\u03B9"},
    {0x1F9C, u"\u1F24\u03B9"},
    {0x1F9D, u"\u1F25\u03B9"},
    {0x1F9E, u"\u1F26\u03B9"},
    {0x1F9F, u"\u1F27\u03B9"},
    {0x1FA0, u"\u1F60\u03B9"},
    {0x1FA1, u"\u1F61\u03B9"},
    {0x1FA2, u"\u1F62\u03B9"},
    {0x1FA3, u"\u1F63\u03B9"},
    {0x1FA4, u"\u1F64\u03B9"},
    {0x1FA5, u"\u1F65\u03B9"},
    {0x1FA6, u"\u1F66\u03B9"},
    {0x1FA7, u"\u1F67\u03B9"},
    {0x1FA8, u"\u1F60\u03B9"},
    {0x1FA9, u"\u1F61\u03B9"},
    {0x1FAA, u"\u1F62\u03B9"},
    {0x1FAB, u"\u1F63\u03B9"},
    {0x1FAC, u"\u1F64\u03B9"},
    {0x1FAD, u"\u1F65\u03B9"},
    {0x1FAE, u"\u1F66\u03B9"},
    {0x1FAF, u"\u1F67\u03B9"},
    {0x1FB2, u"\u1F70\u03B9"},
    {0x1FB3, u"\u03B1\u03B9"},
    {0x1FB4, u"\u03AC\u03B9"},
    {0x1FB6, u"\u03B1\u0342"},
    {0x1FB7, u"\u03B1\u0342\u03B9"},
    {0x1FBC, u"\u03B1\u03B9"},
    {0x1FC2, u"\u1F74\u03B9"},
    {0x1FC3, u"\u03B7\u03B9"},
    {0x1FC4, u"\u03AE\u03B9"},
    {0x1FC6, u"\u03B7\u0342"},
    {0x1FC7, u"\u03B7\u0342\u03B9"},
    {0x1FCC, u"\u03B7\u03B9"},
    {0x1FD2, u"\u03B9\u0308\u0300"},
    {0x1FD3, u"\u03B9\u0308\u0301"},
    {0x1FD6, u"\u03B9\u0342"},
    {0x1FD7, u"\u03B9\u0308\u0342"},
    {0x1FE2, u"\u03C5\u0308\u0300"},
    {0x1FE3, u"\u03C5\u0308\u0301"},
    {0x1FE4, u"\u03C1\u0313"},
    {0x1FE6, u"\u03C5\u0342"},
    {0x1FE7, u"\u03C5\u0308\u0342"},
    {0x1FF2, u"\u1F7C\u03B9"},
    {0x1FF3, u"\u03C9\u03B9"},
    {0x1FF4, u"\u03CE\u03B9"},
    {0x1FF6, u"\u03C9\u0342"},
    {0x1FF7, u"\u03C9\u0342\u03B9"},
    {0x1FFC, u"\u03C9\u03B9"},
    {0xFB00, u"ff"},
    {0xFB01, u"fi"},
    {0xFB02, u"fl"},
    {0xFB03, u"ffi"},
    {0xFB04, u"ffl"},
    {0xFB05, u"st"},
    {0xFB06, u"st"},
    {0xFB13, u"\u0574\u0576"},
    {0xFB14, u"\u0574\u0565"},
    {0xFB15, u"\u0574\u056B"},
    {0xFB16, u"\u057E\u0576"},
    {0xFB17, u"\u0574\u056D"},
};

// The name as every file system that ignores case and normalisation stores
// it: canonically composed, then fully case-folded, so that "café" in either
// form and "straße" beside "STRASSE" are one name.
QString foldedName(const QString& name) {
    const QString composed = name.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(composed.size());
    for (const QChar c : composed) {
        const auto* end = std::end(kFullFoldings);
        const auto* found = std::lower_bound(std::begin(kFullFoldings), end, c.unicode(),
                                             [](const FullFolding& f, char16_t u) { return f.from < u; });
        if (found != end && found->from == c.unicode()) {
            folded += QString::fromUtf16(found->to);
        } else {
            folded += c;
        }
    }
    return folded.toCaseFolded().normalized(QString::NormalizationForm_C);
}

std::uint64_t littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

// The entry names as the central directory stores them, byte for byte and in
// archive order: libzip reads a NUL in a name as a space, and other readers
// stop there, so the names it gives are checked against these. None when the
// directory cannot be found or walked.
std::optional<std::vector<QByteArray>> centralNames(const QByteArray& bytes) {
    constexpr qsizetype kEndSize = 22;
    const qsizetype size = bytes.size();
    if (size < kEndSize) return std::nullopt;
    // The end record whose comment reaches the end of the archive exactly.
    qsizetype end = -1;
    for (qsizetype at = size - kEndSize; at >= 0 && at >= size - kEndSize - 0xFFFF; --at) {
        if (littleEndian(bytes, at, 4) == 0x06054b50 &&
            at + kEndSize + qsizetype(littleEndian(bytes, at + 20, 2)) == size) {
            end = at;
            break;
        }
    }
    if (end < 0) return std::nullopt;
    std::uint64_t count = littleEndian(bytes, end + 10, 2);
    std::uint64_t offset = littleEndian(bytes, end + 16, 4);
    if (count == 0xFFFF || offset == 0xFFFFFFFF) {
        // ZIP64: the locator just before the end record points at the larger record.
        if (end < 20 || littleEndian(bytes, end - 20, 4) != 0x07064b50) return std::nullopt;
        const std::uint64_t record = littleEndian(bytes, end - 20 + 8, 8);
        if (record > std::uint64_t(size) - 56 || littleEndian(bytes, qsizetype(record), 4) != 0x06064b50)
            return std::nullopt;
        count = littleEndian(bytes, qsizetype(record) + 32, 8);
        offset = littleEndian(bytes, qsizetype(record) + 48, 8);
    }
    if (count > std::uint64_t(kMaxEntries)) return std::nullopt;
    std::vector<QByteArray> names;
    std::uint64_t at = offset;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at > std::uint64_t(size) || std::uint64_t(size) - at < 46) return std::nullopt;
        const auto p = qsizetype(at);
        if (littleEndian(bytes, p, 4) != 0x02014b50) return std::nullopt;
        const std::uint64_t nameSize = littleEndian(bytes, p + 28, 2);
        const std::uint64_t rest = nameSize + littleEndian(bytes, p + 30, 2) + littleEndian(bytes, p + 32, 2);
        if (std::uint64_t(size) - at - 46 < rest) return std::nullopt;
        names.push_back(bytes.mid(p + 46, qsizetype(nameSize)));
        at += 46 + rest;
    }
    return names;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { libzip().zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { libzip().zip_fclose(file); }
};

}  // namespace

VppPackage Vpp::readZip(const QByteArray& bytes) {
    const ZipLibrary& lib = libzip();
    zip_error_t error;
    lib.zip_error_init(&error);
    zip_source_t* source =
        lib.zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        lib.zip_error_fini(&error);
        refuse(text);
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(lib.zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        lib.zip_source_free(source);
        const QString text = zipErrorText(&error);
        lib.zip_error_fini(&error);
        refuse(text);
    }
    lib.zip_error_fini(&error);

    const zip_int64_t count = lib.zip_get_num_entries(archive.get(), 0);
    if (count < 0) refuse(QStringLiteral("no se pudieron contar las entradas"));
    if (count > kMaxEntries) refuse(QStringLiteral("más de %1 entradas").arg(kMaxEntries));

    const std::optional<std::vector<QByteArray>> stored = centralNames(bytes);
    if (!stored || stored->size() != std::size_t(count))
        refuse(QStringLiteral("directorio central ilegible"));

    // Every entry is judged before any is inflated.
    struct Entry {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
    };
    std::vector<Entry> entries;
    // Each name once, and once in any mix of cases and normalisation forms: a
    // folder on a system that ignores them would hold both as one file.
    QSet<QString> seen;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        lib.zip_stat_init(&stat);
        if (lib.zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME))
            refuse(QStringLiteral("entrada %1 ilegible").arg(i));
        // The stored bytes are judged, not libzip's reading of them.
        const QByteArray raw(stat.name);
        const QString name = QString::fromUtf8(raw);
        if (raw != (*stored)[std::size_t(i)] || !QByteArrayView(raw).isValidUtf8() || !safeEntryName(name))
            refuse(QStringLiteral("nombre de entrada no admitido: ") + name);
        const QString folded = foldedName(name);
        if (seen.contains(folded)) refuse(QStringLiteral("nombre de entrada repetido: ") + name);
        seen.insert(folded);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (lib.zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes) ==
                0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            refuse(QStringLiteral("enlace no admitido: ") + name);
        if (name.endsWith(QLatin1Char('/'))) continue;
        if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
            refuse(QStringLiteral("tamaño desconocido: ") + name);
        if (stat.size > kMaxEntryBytes) refuse(QStringLiteral("entrada de más de 32 MiB: ") + name);
        total += stat.size;
        if (total > kMaxTotalBytes) refuse(QStringLiteral("más de 64 MiB en total"));
        if (stat.size > kRatioFloor && stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > kMaxRatio)
            refuse(QStringLiteral("compresión sospechosa: ") + name);
        entries.push_back({zip_uint64_t(i), name, stat.size});
    }
    // Many small entries each under the rule above still add up.
    if (total > kRatioFloor && total / std::max<zip_uint64_t>(zip_uint64_t(bytes.size()), 1) > kMaxRatio)
        refuse(QStringLiteral("compresión sospechosa del archivo"));

    VppPackage files;
    QByteArray buffer;
    for (const Entry& entry : entries) {
        std::unique_ptr<zip_file_t, FileCloser> file(lib.zip_fopen_index(archive.get(), entry.index, 0));
        if (!file)
            refuse(QStringLiteral("no se pudo abrir ") + entry.name + QStringLiteral(": ") +
                   QString::fromUtf8(lib.zip_strerror(archive.get())));
        buffer.resize(qsizetype(entry.size) + 1);
        zip_uint64_t used = 0;
        while (true) {
            // Never more than the declared size plus one byte: a longer stream lies.
            const zip_int64_t n =
                lib.zip_fread(file.get(), buffer.data() + used, zip_uint64_t(buffer.size()) - used);
            if (n < 0)
                refuse(entry.name + QStringLiteral(": ") +
                       QString::fromUtf8(lib.zip_file_strerror(file.get())));
            if (n == 0) break;
            used += zip_uint64_t(n);
            if (used > entry.size)
                refuse(QStringLiteral("la entrada excede su tamaño declarado: ") + entry.name);
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(buffer.constData(), qsizetype(used)));
        if (decoder.hasError()) refuse(entry.name + QStringLiteral(" no es UTF-8 válido"));
        files.set(entry.name, std::move(text));
    }
    return files;
}

QByteArray Vpp::exportZip(const VppPackage& files, const QDateTime& at) {
    const ZipLibrary& lib = libzip();
    const auto sorted = files.sortedByPath();

    zip_error_t error;
    lib.zip_error_init(&error);
    zip_source_t* target = lib.zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) refuse(zipErrorText(&error));
    zip_t* archive = lib.zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        lib.zip_source_free(target);
        refuse(zipErrorText(&error));
    }
    lib.zip_error_fini(&error);
    lib.zip_source_keep(target);
    // libzip reads the contents at close time; they live until then.
    std::vector<QByteArray> contents;
    contents.reserve(sorted.size());
    const time_t mtime = time_t(at.toSecsSinceEpoch());
    for (const auto* entry : sorted) {
        contents.push_back(entry->second.toUtf8());
        const QByteArray& data = contents.back();
        zip_source_t* source = lib.zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const QByteArray name = entry->first.toUtf8();
        const zip_int64_t index =
            source ? lib.zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                   : -1;
        if (index < 0) {
            if (source) lib.zip_source_free(source);
            const QString text = QString::fromUtf8(lib.zip_strerror(archive));
            lib.zip_discard(archive);
            lib.zip_source_free(target);
            refuse(text);
        }
        lib.zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
        lib.zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0);
    }
    if (lib.zip_close(archive) != 0) {
        const QString text = QString::fromUtf8(lib.zip_strerror(archive));
        lib.zip_discard(archive);
        lib.zip_source_free(target);
        refuse(text);
    }
    QByteArray out;
    if (lib.zip_source_open(target) == 0) {
        lib.zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = lib.zip_source_tell(target);
        lib.zip_source_seek(target, 0, SEEK_SET);
        if (size > 0) {
            out.resize(qsizetype(size));
            lib.zip_source_read(target, out.data(), zip_uint64_t(size));
        }
        lib.zip_source_close(target);
    }
    lib.zip_source_free(target);
    return out;
}

}  // namespace vx::app
