/*
 * Holds an INI file as a list of lines, each with its bytes beside the kind, name and value parsed
 * from them. Lookups use the parsed parts, while toBytes() joins the bytes and line ends again, so
 * an untouched line comes back as it was. FromBytes() cuts the content at each LF and passes the
 * pieces to ParseLine(); setValue() builds its lines through ParseLine() too, which keeps parsed
 * parts and bytes in step. WriteIniValue() runs load, change and save in that order and stops at
 * the first that fails.
 */
#include "platform/ini/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/fs/atomic_file.h"

namespace oravel::ini {

namespace {

// The blanks the profile functions drop around names and values; Ctrl-Z is the end-of-file
// mark that DOS editors leave behind.
bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f' ||
           u == 0x1A;
}

QStringView Trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

QStringView Unquoted(QStringView value) {
    // The length test keeps a lone quote from matching itself as both ends. Only the outer pair
    // goes: ""a"" becomes "a" with its inner quotes, and "a' stays whole.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.sliced(1, value.size() - 2);
        }
    }
    return value;
}

QString Decode(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError()) return QString::fromLatin1(raw);
    return text;
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// True when `text` holds a line break, a zero character or `special`.
bool HoldsBreakOr(QStringView text, QChar special) {
    for (const QChar c : text) {
        if (c == special || c == u'\r' || c == u'\n' || c.isNull()) return true;
    }
    return false;
}

}  // namespace

IniFile::Line IniFile::ParseLine(QByteArray raw, QByteArray end, bool first) {
    Line line;
    line.raw = std::move(raw);
    line.end = std::move(end);
    QString text = Decode(line.raw);
    // The mark leaves the decoded text only; `raw` keeps it for writing back. A key on this line
    // would have a valueStart counted without the mark, which does no harm because setValue()
    // rewrites only lines below a header, never the first line.
    if (first && text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QStringView trimmed = Trimmed(text);
    if (trimmed.isEmpty() || trimmed.front() == u';') return line;
    if (trimmed.front() == u'[') {
        // The first "]" closes the name and the rest of the line is ignored: "[a]b]" is section
        // "a". This is why setValue() refuses a section name holding "]".
        const qsizetype close = trimmed.indexOf(u']');
        if (close < 0) return line;  // a broken header is neither a section nor a key
        line.kind = Kind::Section;
        line.name = Trimmed(trimmed.sliced(1, close - 1)).toString();
        return line;
    }
    // Only the first "=" divides the line: "a=b=c" is key "a" with value "b=c".
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0) return line;
    const QStringView key = Trimmed(QStringView(text).first(equals));
    if (key.isEmpty()) return line;
    // For "key =  x" the "=" is at 4 and valueStart ends at 7, so setValue() can keep "key =  "
    // and replace what follows. An opening quote lies after this point and is replaced with the
    // value.
    qsizetype valueStart = equals + 1;
    while (valueStart < text.size() && IsBlank(text[valueStart])) ++valueStart;
    line.kind = Kind::Key;
    line.name = key.toString();
    line.value = Unquoted(Trimmed(QStringView(text).sliced(valueStart))).toString();
    line.valueStart = valueStart;
    return line;
}

IniFile IniFile::FromBytes(const QByteArray& content) {
    IniFile file;
    bool newlineKnown = false;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype stop = content.indexOf('\n', start);
        QByteArray end;
        QByteArray raw;
        if (stop < 0) {
            raw = content.sliced(start);
            stop = content.size();
        } else {
            raw = content.sliced(start, stop - start);
            end = "\n";
            if (raw.endsWith('\r')) {
                raw.chop(1);
                end = "\r\n";
            }
            // The first line end found decides the one for added lines, even in a file that mixes
            // both; content without a line end leaves the default LF.
            if (!newlineKnown) {
                file.newline_ = end;
                newlineKnown = true;
            }
        }
        file.lines_.push_back(ParseLine(std::move(raw), std::move(end), file.lines_.empty()));
        start = stop + 1;
    }
    return file;
}

IniFile IniFile::Load(const QString& path, bool* complete) {
    if (complete) *complete = true;
    const QFileInfo info(path);
    if (!info.exists()) return {};
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (complete) *complete = false;
        return {};
    }
    // The one byte beyond the limit makes the size test below true: a larger file yields 4194305
    // bytes, is cut to 4194304 and reported as incomplete.
    QByteArray content = file.size() > kMaxFileSize ? file.read(kMaxFileSize + 1) : file.readAll();
    if (content.size() > kMaxFileSize || file.error() != QFileDevice::NoError) {
        content.truncate(kMaxFileSize);
        if (complete) *complete = false;
    }
    return FromBytes(content);
}

qsizetype IniFile::findSection(QStringView section) const {
    const QStringView wanted = Trimmed(section);
    // A header "[]" parses as a section with an empty name; it cannot be looked up, and sections()
    // leaves it out too.
    if (wanted.isEmpty()) return -1;
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines_.size()); ++i) {
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, wanted)) return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < static_cast<qsizetype>(lines_.size()) && lines_[i].kind != Kind::Section) ++i;
    return i;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const qsizetype header = findSection(section);
    if (header < 0) return std::nullopt;
    const QStringView wanted = Trimmed(key);
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, wanted)) return lines_[i].value;
    }
    return std::nullopt;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Line& line : lines_) {
        if (line.kind == Kind::Section && !line.name.isEmpty() &&
            !names.contains(line.name, Qt::CaseInsensitive)) {
            names << line.name;
        }
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    const qsizetype header = findSection(section);
    if (header < 0) return names;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && !names.contains(lines_[i].name, Qt::CaseInsensitive)) {
            names << lines_[i].name;
        }
    }
    return names;
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QStringView sectionName = Trimmed(section);
    const QStringView keyName = Trimmed(key);
    // The names are checked before the first change to lines_, so a refusal leaves the content as
    // it was. Each refused form would be read back as something else, such as a key starting with
    // ";" as a comment.
    if (sectionName.isEmpty() || HoldsBreakOr(sectionName, u']')) return false;
    if (keyName.isEmpty() || keyName.front() == u'[' || keyName.front() == u';' ||
        HoldsBreakOr(keyName, u'=')) {
        return false;
    }
    QString stored = value;
    // Cut at the zero first, then each break character becomes its own blank: "a\r\nb" is stored
    // with two blanks between the letters.
    const qsizetype zero = stored.indexOf(QChar(0));
    if (zero >= 0) stored.truncate(zero);
    stored.replace(u'\r', u' ').replace(u'\n', u' ');

    const qsizetype header = findSection(sectionName);
    if (header >= 0) {
        const qsizetype end = sectionEnd(header);
        // Starts at the header so that a section without keys gets its new line directly below it.
        // Otherwise the line goes after the last key, ahead of blank lines and comments that close
        // the section.
        qsizetype lastKey = header;
        for (qsizetype i = header + 1; i < end; ++i) {
            Line& line = lines_[i];
            if (line.kind != Kind::Key) continue;
            if (SameName(line.name, keyName)) {
                // Keep the line's own spelling and spacing before the value.
                const QString text = Decode(line.raw).first(line.valueStart) + stored;
                // Parsing again refreshes value and valueStart, and the line keeps its own end,
                // even an empty one. The whole line becomes UTF-8, so a Latin-1 line changes its
                // bytes before the value as well.
                line = ParseLine(text.toUtf8(), line.end, false);
                return true;
            }
            lastKey = i;
        }
        // Without an end here, the added line would run on from a last line that had none: "a=1"
        // and "b=2" would become "a=1b=2".
        if (lines_[lastKey].end.isEmpty()) lines_[lastKey].end = newline_;
        const QString text = keyName.toString() + u'=' + stored;
        lines_.insert(lines_.begin() + lastKey + 1, ParseLine(text.toUtf8(), newline_, false));
        return true;
    }

    if (!lines_.empty()) {
        Line& last = lines_.back();
        if (last.end.isEmpty()) last.end = newline_;
        // One empty line sets the new section apart, unless the file already closes with a blank
        // one.
        if (!Trimmed(Decode(last.raw)).isEmpty()) lines_.push_back(ParseLine({}, newline_, false));
    }
    const QString head = u'[' + sectionName.toString() + u']';
    lines_.push_back(ParseLine(head.toUtf8(), newline_, lines_.empty()));
    const QString text = keyName.toString() + u'=' + stored;
    lines_.push_back(ParseLine(text.toUtf8(), newline_, false));
    return true;
}

QByteArray IniFile::toBytes() const {
    QByteArray content;
    for (const Line& line : lines_) {
        content += line.raw;
        content += line.end;
    }
    return content;
}

bool IniFile::save(const QString& path) const { return WriteFileAtomically(path, toBytes()); }

std::optional<QString> ReadIniValue(const QString& path, const QString& section,
                                    const QString& key) {
    return IniFile::Load(path).value(section, key);
}

bool WriteIniValue(const QString& path, const QString& section, const QString& key,
                   const QString& value) {
    bool complete = false;
    IniFile file = IniFile::Load(path, &complete);
    // A missing file passes as complete and empty, so the save below creates it; a file that
    // exists but was read only in part stops here.
    if (!complete) return false;
    if (!file.setValue(section, key, value)) return false;
    return file.save(path);
}

}  // namespace oravel::ini
