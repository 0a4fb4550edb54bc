/*
 * Moves an OpenDocument package between a zip file and memory. Reading walks the archive once and
 * puts each entry's bytes into the entry list, except for the mimetype text, which is held apart.
 * Writing goes the other way through a growing libzip memory buffer, so the target path is touched
 * only once the complete bytes exist. Failures travel back as text for a person, not as
 * exceptions.
 */
#include "platform/odf/odf_package.h"

#include <zip.h>

#include <QFile>
#include <memory>

#include "platform/fs/atomic_file.h"

namespace oravel::odf {

namespace {

// Discards instead of closing: archives held this way are opened read-only, so there is nothing to
// write back.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// zip_open gives only a number, so an error object is built around it to get the wording. The text
// is copied before zip_error_fini releases the object.
QString ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Reads the entry in one call into a buffer of its declared size, so an entry without a known size
// is refused. On false, `data` may hold partial bytes and must not be used.
bool ReadEntry(zip_t* archive, zip_uint64_t index, QByteArray& data) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    // A declared size far beyond any document is a zip bomb, not a letter.
    constexpr zip_uint64_t kMaxEntry = 512u << 20;
    // The limit is 512 * 1048576 = 536870912 bytes; an entry of exactly that size still passes.
    // The check must precede the resize, which would otherwise allocate whatever the archive
    // declares.
    if (stat.size > kMaxEntry) return false;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    data.resize(qsizetype(stat.size));
    const zip_int64_t got = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    // A short read and libzip's -1 for an error both fail this comparison.
    return got == zip_int64_t(stat.size);
}

}  // namespace

// Names are compared with case, and the first match wins. The pointer leads into `entries`, so
// adding or removing entries can leave it dangling.
const Entry* Package::Find(const QString& name) const {
    for (const Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

Entry* Package::Find(const QString& name) {
    for (Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

// An existing entry keeps its place in the list, and so its place in the written archive.
void Package::Set(const QString& name, QByteArray data) {
    if (Entry* e = Find(name))
        e->data = std::move(data);
    else
        entries.push_back({name, std::move(data)});
}

// Drops each entry of that name, while Find sees just the first; an unknown name changes nothing.
void Package::Remove(const QString& name) {
    entries.removeIf([&](const Entry& e) { return e.name == name; });
}

bool IsTextDocument(const QString& mimeType) {
    return mimeType == QLatin1String(kTextMime) || mimeType == QLatin1String(kTextTemplateMime);
}

// Stops at the first unreadable entry. The package may then be partly filled, so callers must look
// at `ok` before using it.
ReadResult ReadPackage(const QString& path) {
    ReadResult result;
    if (!QFile::exists(path)) {
        result.error = QStringLiteral("The file does not exist.");
        return result;
    }
    int code = 0;
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    // Only the codes for "not a zip" and "inconsistent zip" mean a wrong kind of file; others,
    // such as a refused access, keep libzip's own wording.
    if (!archive) {
        result.error = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS
                           ? QStringLiteral("The file is no OpenDocument file.")
                           : ZipErrorText(code);
        return result;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    bool mimeSeen = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), zip_uint64_t(i), 0);
        if (!name) continue;
        const QString entryName = QString::fromUtf8(name);
        QByteArray data;
        // Directory entries are kept: the manifest may name them.
        if (!entryName.endsWith('/') && !ReadEntry(archive.get(), zip_uint64_t(i), data)) {
            result.error =
                QStringLiteral("The part \"%1\" of the file cannot be read.").arg(entryName);
            return result;
        }
        // Accepted at any position in the archive. It stays out of `entries` because PackageBytes
        // writes it from `mimeType`, and trimming keeps a trailing line break from spoiling the
        // exact comparison in IsTextDocument.
        if (entryName == QLatin1String("mimetype")) {
            result.package.mimeType = QString::fromUtf8(data).trimmed();
            mimeSeen = true;
        } else {
            result.package.entries.push_back({entryName, std::move(data)});
        }
    }
    if (!mimeSeen) {
        result.error = QStringLiteral("The file is no OpenDocument file.");
        return result;
    }
    result.ok = true;
    return result;
}

// An empty result can stand for failure because even a package without entries yields an archive
// holding "mimetype".
QByteArray PackageBytes(const Package& package, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!buffer) return fail(QString::fromUtf8(zip_error_strerror(&zerror)));
    // On success the archive takes over the buffer; on failure it still belongs to this function
    // and is freed here.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        zip_source_free(buffer);
        return fail(QString::fromUtf8(zip_error_strerror(&zerror)));
    }
    // The archive keeps the buffer after it is closed, so the bytes can be read from it.
    zip_source_keep(buffer);
    // libzip borrows this memory and reads it only in zip_close, so it has to be a local that
    // outlives the `add` calls. The same goes for the entries' data.
    const QByteArray mime = package.mimeType.toUtf8();
    // A trailing "/" marks a directory: "Pictures/" is passed as "Pictures", since zip_dir_add
    // supplies the slash itself.
    auto add = [&](const QString& name, const QByteArray& data, bool store) {
        if (name.endsWith('/'))
            return zip_dir_add(archive, name.chopped(1).toUtf8().constData(), ZIP_FL_ENC_UTF_8) >=
                   0;
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source) return false;
        // Once added, the source belongs to the archive; only a failed add leaves it to be freed
        // here. With the overwrite flag a repeated name replaces the earlier data instead of
        // failing.
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        return !store ||
               zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
    };
    bool ok = add(QStringLiteral("mimetype"), mime, true);
    for (const Entry& e : package.entries)
        if (ok) ok = add(e.name, e.data, false);
    // The compressing happens in zip_close. If it fails, the archive stays open, so its error can
    // be read before the discard; after success the archive pointer is gone and must not be used.
    if (!ok || zip_close(archive) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return fail(why);
    }
    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Any failure in reading the buffer back leaves `bytes` empty, which the check below turns
    // into an error.
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(stat.size));
        const zip_int64_t got = zip_source_read(buffer, bytes.data(), stat.size);
        zip_source_close(buffer);
        if (got != zip_int64_t(stat.size)) bytes.clear();
    }
    zip_source_free(buffer);
    if (bytes.isEmpty()) return fail(QStringLiteral("The document could not be put together."));
    return bytes;
}

// The bytes are built first, so a package that cannot be put together leaves the old file alone.
bool WritePackage(const QString& path, const Package& package, QString* error) {
    const QByteArray bytes = PackageBytes(package, error);
    if (bytes.isEmpty()) return false;
    if (!WriteFileAtomically(path, bytes)) {
        if (error) *error = QStringLiteral("The file \"%1\" cannot be written.").arg(path);
        return false;
    }
    return true;
}

}  // namespace oravel::odf
