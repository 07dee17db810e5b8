// Packages as ZIP archives. Reading is bounded: an archive comes from outside,
// so hostile names, links and inflation bombs are refused before anything is
// inflated, and the sizes are checked again while inflating.
#include <sys/stat.h>
#include <zip.h>

#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "services/vpp_package/vpp.h"

namespace vx::app {
namespace {

constexpr zip_int64_t kMaxEntries = 20'000;
constexpr zip_uint64_t kMaxEntryBytes = 32ULL * 1024 * 1024;
constexpr zip_uint64_t kMaxTotalBytes = 256ULL * 1024 * 1024;
constexpr zip_uint64_t kRatioFloor = 1024 * 1024;  // small entries may compress as they like
constexpr zip_uint64_t kMaxRatio = 100;

[[noreturn]] void refuse(const QString& why) {
    throw std::runtime_error(why.toStdString());
}

QString zipErrorText(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

// A name that stays inside the folder it is unpacked to.
bool safeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == '\\') return false;
    }
    const QStringList segments = name.split(QLatin1Char('/'));
    return std::none_of(segments.begin(), segments.end(),
                        [](const QString& s) { return s == QLatin1String(".."); });
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

VppPackage Vpp::readZip(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        refuse(text);
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        refuse(text);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) refuse(QStringLiteral("no se pudieron contar las entradas"));
    if (count > kMaxEntries) refuse(QStringLiteral("más de %1 entradas").arg(kMaxEntries));

    // Every entry is judged before any is inflated.
    struct Entry {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
    };
    std::vector<Entry> entries;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME))
            refuse(QStringLiteral("entrada %1 ilegible").arg(i));
        // The stored bytes are judged, not libzip's reading of them as CP437,
        // which turns control characters into printable ones.
        const QByteArray raw(stat.name);
        QString name;
        if (QByteArrayView(raw).isValidUtf8()) {
            name = QString::fromUtf8(raw);
        } else {
            const char* guessed = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            name = QString::fromUtf8(guessed ? guessed : "");
        }
        if (!safeEntryName(QString::fromLatin1(raw)) || !safeEntryName(name))
            refuse(QStringLiteral("nombre de entrada no admitido: ") + name);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            refuse(QStringLiteral("enlace no admitido: ") + name);
        if (name.endsWith(QLatin1Char('/'))) continue;
        if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
            refuse(QStringLiteral("tamaño desconocido: ") + name);
        if (stat.size > kMaxEntryBytes) refuse(QStringLiteral("entrada de más de 32 MiB: ") + name);
        total += stat.size;
        if (total > kMaxTotalBytes) refuse(QStringLiteral("más de 256 MiB en total"));
        if (stat.size > kRatioFloor && stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > kMaxRatio)
            refuse(QStringLiteral("compresión sospechosa: ") + name);
        entries.push_back({zip_uint64_t(i), name, stat.size});
    }

    VppPackage files;
    QByteArray buffer;
    for (const Entry& entry : entries) {
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), entry.index, 0));
        if (!file)
            refuse(QStringLiteral("no se pudo abrir ") + entry.name + QStringLiteral(": ") +
                   QString::fromUtf8(zip_strerror(archive.get())));
        buffer.resize(qsizetype(entry.size) + 1);
        zip_uint64_t used = 0;
        while (true) {
            // Never more than the declared size plus one byte: a longer stream lies.
            const zip_int64_t n =
                zip_fread(file.get(), buffer.data() + used, zip_uint64_t(buffer.size()) - used);
            if (n < 0)
                refuse(entry.name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(file.get())));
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
    const auto sorted = files.sortedByPath();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) refuse(zipErrorText(&error));
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target);
        refuse(zipErrorText(&error));
    }
    zip_error_fini(&error);
    zip_source_keep(target);
    // libzip reads the contents at close time; they live until then.
    std::vector<QByteArray> contents;
    contents.reserve(sorted.size());
    const time_t mtime = time_t(at.toSecsSinceEpoch());
    for (const auto* entry : sorted) {
        contents.push_back(entry->second.toUtf8());
        const QByteArray& data = contents.back();
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const QByteArray name = entry->first.toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                   : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            const QString text = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            zip_source_free(target);
            refuse(text);
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
        zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0);
    }
    if (zip_close(archive) != 0) {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        refuse(text);
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        if (size > 0) {
            out.resize(qsizetype(size));
            zip_source_read(target, out.data(), zip_uint64_t(size));
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    return out;
}

}  // namespace vx::app
