#pragma once
// INI files as the Windows profile functions see them: "[section]" lines followed by
// "key=value" lines.
//
// Reading follows the profile functions, and is tolerant of anything else in the file:
// - section and key names compare without regard to letter case;
// - blanks around section names, keys and values are dropped, and a value wrapped in one pair
//   of matching quotes ("..." or '...') loses them;
// - the first section of a name is the one used, and in it the first line of a key wins; later
//   duplicates are kept in the file but never read or written;
// - lines before the first section, lines without "=", comment lines (";" first), and a "["
//   line without its "]" are no keys; they, and every other line, are kept byte for byte when
//   the file is rewritten;
// - lines may end in LF or CR LF, the last one may have none; each line is UTF-8, or Latin-1
//   when it is not valid UTF-8 (files written by older programs).
//
// Writing a value replaces the first line of its key in place, or adds a line after the last
// key of its section, or appends the section at the end of the file. A value is stored on one
// line: a zero character ends it and line breaks become blanks. Like the profile functions,
// blanks around a value and a surrounding pair of quotes do not survive a read.
//
// Files are rewritten whole through a temporary file renamed over the old one, so a failed or
// interrupted write leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace oravel::ini {

// Files larger than this are not settings files: reads look at this many bytes only, and
// writes refuse to touch the file (rewriting would lose the rest).
inline constexpr qsizetype kMaxFileSize = 4 * 1024 * 1024;

class IniFile {
  public:
    IniFile() = default;
    // Parses file content; never fails.
    static IniFile FromBytes(const QByteArray& content);
    // Reads a file. A missing file is an empty one. `complete` (when given) tells whether the
    // file could be read whole: false when it exists but cannot be read, is no regular file,
    // or is larger than kMaxFileSize (then the first kMaxFileSize bytes are parsed).
    static IniFile Load(const QString& path, bool* complete = nullptr);

    // The value of a key, or nothing when the section or the key is missing. A key written
    // with nothing after "=" has the empty value.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Names of the sections, first spelling of each, in file order.
    QStringList sections() const;
    // Keys of a section, first spelling of each, in file order.
    QStringList keys(const QString& section) const;

    // Sets a value (see the file comment). False, and nothing changed, when the name cannot be
    // stored: a section that is empty or holds "]", a line break or a zero character; a key
    // that is empty, starts with "[" or ";", or holds "=", a line break or a zero character.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // The file content: the lines as read, with changed and added lines.
    QByteArray toBytes() const;
    // Writes toBytes() to `path` atomically. False when the file could not be written.
    bool save(const QString& path) const;

  private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray raw;  // the line's bytes, without its end
        QByteArray end;  // "\n", "\r\n", or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;              // section name or key, trimmed
        QString value;             // value of a key line, trimmed and unquoted
        qsizetype valueStart = 0;  // key lines: characters of the decoded line before the value
    };

    static Line ParseLine(QByteArray raw, QByteArray end, bool first);
    // Index of the header of the first section called `section`, or -1.
    qsizetype findSection(QStringView section) const;
    // Index one past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const;

    std::vector<Line> lines_;
    QByteArray newline_ = "\n";  // the file's own line end, used for added lines
};

// One value of a file, or nothing when the file, the section or the key is missing.
std::optional<QString> ReadIniValue(const QString& path, const QString& section,
                                    const QString& key);
// Sets one value in a file, creating the file (not its directory) when it is missing. False
// when the file could not be read whole, the names cannot be stored, or the write failed; the
// file is then unchanged.
bool WriteIniValue(const QString& path, const QString& section, const QString& key,
                   const QString& value);

}  // namespace oravel::ini
