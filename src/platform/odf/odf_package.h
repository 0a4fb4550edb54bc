#pragma once
// OpenDocument packages (.odt, .ott): a zip file whose first entry "mimetype" names the kind of
// document, read and written through libzip. Only what the mail merge needs: every entry read
// into memory, and a whole package written atomically with "mimetype" first and uncompressed,
// as the format asks.

#include <QByteArray>
#include <QList>
#include <QString>

namespace oravel::odf {

inline constexpr char kTextMime[] = "application/vnd.oasis.opendocument.text";
inline constexpr char kTextTemplateMime[] = "application/vnd.oasis.opendocument.text-template";

struct Entry {
    QString name;  // path inside the package, e.g. "content.xml"
    QByteArray data;
};

struct Package {
    QString mimeType;      // the text of the "mimetype" entry
    QList<Entry> entries;  // every other entry, in the order of the file

    // The entry `name`; nullptr when there is none.
    const Entry* Find(const QString& name) const;
    Entry* Find(const QString& name);
    // Sets the entry `name`, adding it at the end when there is none.
    void Set(const QString& name, QByteArray data);
    void Remove(const QString& name);
};

struct ReadResult {
    bool ok = false;
    QString error;  // why the file is no package, when !ok
    Package package;
};

// Reads the package at `path`. A missing or unreadable file, a file that is no zip archive, or
// one without a "mimetype" entry is refused with a reason.
ReadResult ReadPackage(const QString& path);

// The bytes of a zip file holding `package`: "mimetype" stored first, the rest deflated.
// Empty with `error` set when libzip fails.
QByteArray PackageBytes(const Package& package, QString* error = nullptr);

// Writes `package` to `path` atomically; false (and the old file unchanged) on failure, with
// the reason in `error`.
bool WritePackage(const QString& path, const Package& package, QString* error = nullptr);

// Whether `mimeType` is an OpenDocument text or text template.
bool IsTextDocument(const QString& mimeType);

}  // namespace oravel::odf
