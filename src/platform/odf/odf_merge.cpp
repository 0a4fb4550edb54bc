/*
 * Merges field values into an OpenDocument text, one letter per set of values, and builds or
 * extends small text documents. ScanContent finds the character offsets of the styles, the body
 * and the merge fields in content.xml, and the rest is cut and joined as text, so untouched markup
 * stays as it was written. MergeTemplate cuts the content once into a head, body pieces and a
 * tail; then Begin, an AddLetter per record and Finish assemble the result. TextAsXml escapes the
 * values, paragraphs and lines put into the XML.
 */
#include "platform/odf/odf_merge.h"

#include <QXmlStreamReader>
#include <optional>
#include <vector>

namespace oravel::odf {

namespace {

constexpr char kOfficeNs[] = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr char kTextNs[] = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr char kStyleNs[] = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr char kFoNs[] = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
// BreakStyleXml defines this style and the paragraph between letters refers to it, so both must
// use the same name.
constexpr char kBreakStyle[] = "OravelLetterBreak";

// Whether `c` may stand in an XML 1.0 document.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Children of the body that declare things for the whole document: kept once, before the
// first letter, rather than repeated in every letter.
bool IsBodyPrelude(QStringView localName) {
    return localName.endsWith(u"-decls") || localName == u"forms" ||
           localName == u"tracked-changes" || localName == u"calculation-settings" ||
           localName == u"content-validations" || localName == u"label-ranges" ||
           localName == u"alphabetical-index-auto-mark-file";
}

// Offsets and name are complete only once the closing tag has been read; ScanContent adds the
// field to its list at that point.
struct FieldAt {
    qsizetype start = 0, end = 0;  // the whole element, in characters of the content
    QString name;
    QString prefix;
};

// Where the parts of a document's content are, in characters of its text.
struct ContentScan {
    // An offset of -1 means the part was not found. Offsets count UTF-16 units of the scanned
    // string, so they fit neither its UTF-8 bytes nor a changed copy.
    bool ok = false;
    QString error;
    qsizetype bodyStart = -1;                                       // just after <office:text ...>
    qsizetype preludeEnd = -1;                                      // after the body's declarations
    qsizetype bodyEnd = -1;                                         // at </office:text>
    qsizetype stylesStart = -1, stylesTagEnd = -1, stylesEnd = -1;  // office:automatic-styles
    bool stylesEmpty = false;                                       // written <.../>
    qsizetype documentBodyStart = -1;                               // at <office:body>
    QList<FieldAt> fields;
};

// " < Name > " becomes "Name": blanks go both outside and inside the brackets.
QString PlaceholderName(QString text) {
    text = text.trimmed();
    if (text.startsWith('<') && text.endsWith('>')) text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

// One pass that tracks the element depth: the root is 1, office:body 2, office:text 3 and the
// children of the text 4. Elements are matched by namespace URI, so the document may use prefixes
// of its own.
ContentScan ScanContent(const QString& content) {
    ContentScan scan;
    QXmlStreamReader r(content);
    // The reader's offset after a tag is just past its ">", but after text it may have read on;
    // so a tag's start is found back from its end ("<" cannot stand inside a tag).
    auto tagStart = [&](qsizetype end) { return content.lastIndexOf('<', end - 1); };
    int depth = 0;
    int textDepth = -1;  // depth of office:text's children
    bool inPrelude = false;
    int fieldDepth = -1;  // depth of an open field element
    FieldAt field;
    QString placeholderText;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        const qsizetype cur = r.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView ns = r.namespaceUri();
            const QStringView name = r.name();
            ++depth;
            if (depth == 2 && ns == QLatin1String(kOfficeNs) && name == u"automatic-styles") {
                scan.stylesStart = tagStart(cur);
                scan.stylesTagEnd = cur;
            } else if (depth == 2 && ns == QLatin1String(kOfficeNs) && name == u"body") {
                scan.documentBodyStart = tagStart(cur);
            } else if (textDepth < 0 && ns == QLatin1String(kOfficeNs) && name == u"text" &&
                       depth == 3) {
                textDepth = depth + 1;
                // Without declarations the prelude ends where the body starts, so preludeEnd is
                // usable either way.
                scan.bodyStart = scan.preludeEnd = cur;
                inPrelude = true;
            } else if (depth == textDepth && inPrelude && !IsBodyPrelude(name)) {
                // The first ordinary child ends the prelude for good; a declaration after it stays
                // part of the letter.
                inPrelude = false;
            }
            // Fields count at any depth inside the text, such as in a table cell or a span. While
            // one is open, a field nested in it is taken as part of it.
            if (textDepth > 0 && depth >= textDepth && fieldDepth < 0 &&
                ns == QLatin1String(kTextNs) &&
                (name == u"database-display" || name == u"placeholder")) {
                fieldDepth = depth;
                field = FieldAt{};
                field.start = tagStart(cur);
                field.prefix = r.prefix().toString();
                // This kind names its column in an attribute; a placeholder's name is its text,
                // known only at the end tag.
                if (name == u"database-display")
                    field.name = r.attributes().value(kTextNs, "column-name").toString();
                placeholderText.clear();
            }
        } else if (token == QXmlStreamReader::Characters) {
            // Appended rather than assigned, because the reader may deliver the text in several
            // parts and child elements may split it.
            if (fieldDepth > 0) placeholderText += r.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView ns = r.namespaceUri();
            const QStringView name = r.name();
            // Depth is lowered only at the end of this branch, so an end tag is compared at the
            // same depth as its start tag.
            if (depth == fieldDepth) {
                field.end = cur;
                if (name == u"placeholder") field.name = PlaceholderName(placeholderText);
                scan.fields.push_back(field);
                fieldDepth = -1;
            }
            // Moves past each declaration in turn and stops once inPrelude is false.
            if (depth == textDepth && inPrelude) scan.preludeEnd = cur;
            if (depth == textDepth - 1 && ns == QLatin1String(kOfficeNs) && name == u"text")
                scan.bodyEnd = tagStart(cur);
            if (depth == 2 && ns == QLatin1String(kOfficeNs) && name == u"automatic-styles") {
                scan.stylesEnd = tagStart(cur);
                // For an element written <.../> the reader reports start and end at the same
                // offset, while a separate end tag lies further on.
                scan.stylesEmpty = cur == scan.stylesTagEnd;
            }
            --depth;
        }
    }
    // A parse error also ends the loop above, so the offsets found until then must not be used.
    if (r.hasError()) {
        scan.error = QStringLiteral("Its text cannot be read (%1, line %2).")
                         .arg(r.errorString())
                         .arg(r.lineNumber());
        return scan;
    }
    if (scan.bodyStart < 0 || scan.bodyEnd < 0 || scan.documentBodyStart < 0) {
        scan.error = QStringLiteral("It is no text document.");
        return scan;
    }
    scan.ok = true;
    return scan;
}

// Takes the characters from `from` up to but not including `to`.
QByteArray Utf8(const QString& s, qsizetype from, qsizetype to) {
    return QStringView(s).mid(from, to - from).toUtf8();
}

// Declares its own namespaces, since it goes into documents that may bind these prefixes
// differently or not at all.
QByteArray BreakStyleXml() {
    return QByteArray("<style:style xmlns:style=\"") + kStyleNs + "\" xmlns:fo=\"" + kFoNs +
           "\" style:name=\"" + kBreakStyle +
           "\" style:family=\"paragraph\"><style:paragraph-properties "
           "fo:break-after=\"page\"/></style:style>";
}

QByteArray ParagraphXml(const QString& text) {
    return QByteArray("<text:p xmlns:text=\"") + kTextNs + "\">" + TextAsXml(text) + "</text:p>";
}

QByteArray ManifestXml(const QString& mimeType, bool withStyles) {
    QByteArray m =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.3\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
        "manifest:media-type=\"" +
        mimeType.toUtf8() +
        "\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/>\n";
    if (withStyles)
        m += " <manifest:file-entry manifest:full-path=\"styles.xml\" "
             "manifest:media-type=\"text/xml\"/>\n";
    return m + "</manifest:manifest>\n";
}

// `bodyXml` is inserted as it is, so callers must have escaped it. It may use the text prefix
// freely, as the root element declares it.
Package NewPackage(const QByteArray& bodyXml, const QString& mimeType) {
    Package p;
    p.mimeType = mimeType;
    const QByteArray content =
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
            "xmlns:office=\"") +
        kOfficeNs + "\" xmlns:style=\"" + kStyleNs + "\" xmlns:text=\"" + kTextNs +
        "\" xmlns:fo=\"" + kFoNs +
        "\" office:version=\"1.3\"><office:automatic-styles/><office:body><office:text>" + bodyXml +
        "</office:text></office:body></office:document-content>\n";
    p.Set(QStringLiteral("content.xml"), content);
    p.Set(QStringLiteral("META-INF/manifest.xml"), ManifestXml(mimeType, false));
    return p;
}

// The manifest with its root entry naming `mimeType`.
QByteArray ManifestFor(QByteArray manifest, const QString& mimeType) {
    const QByteArray to = mimeType.toUtf8();
    // The quotes are part of the match, so only a whole attribute value is replaced and the plain
    // text type does not match the beginning of the template type.
    for (const char* from : {kTextTemplateMime, kTextMime})
        if (from != to) manifest.replace(QByteArray("\"") + from + "\"", "\"" + to + "\"");
    return manifest;
}

}  // namespace

namespace {

// Whether `value` is text as it stands: nothing to escape, no break, tab, control
// character, lone surrogate, leading blank or run of blanks.
bool IsPlainText(const QString& value) {
    // Starting with a blank makes a leading blank count as a run. Any surrogate fails the test
    // too, so a valid pair just takes the slower path in TextAsXml.
    QChar previous = u' ';
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '&' || u == '<' || u == '>' || u == '"' || u == '\'' ||
            (u == ' ' && previous == u' ') || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE)
            return false;
        previous = c;
    }
    return true;
}

}  // namespace

QByteArray TextAsXml(const QString& value, const QByteArray& prefix) {
    if (IsPlainText(value)) return value.toUtf8();
    QByteArray out;
    out.reserve(value.size() + 8);
    QString plain;
    // `plain` gathers text that is already escaped. It must be written out before each element, or
    // the element would come ahead of the text that precedes it.
    auto flush = [&] {
        if (!plain.isEmpty()) out += plain.toUtf8();
        plain.clear();
    };
    // Without a prefix of its own the text namespace is declared on each element.
    const QByteArray p = prefix.isEmpty() ? QByteArray("text") : prefix;
    const QByteArray declare =
        prefix.isEmpty() ? QByteArray(" xmlns:text=\"") + kTextNs + '"' : QByteArray();
    auto element = [&](const char* name, const QByteArray& attrs = {}) {
        flush();
        out += '<' + p + ':' + name + declare + attrs + "/>";
    };
    // Whole code points, so that a character outside the basic plane is tested and copied as one.
    const QList<uint> chars = value.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair gives one line break, not two.
            if (c == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') ++i;
            element("line-break");
        } else if (c == '\t') {
            element("tab");
        } else if (c == ' ') {
            // One blank stays a blank unless it starts the value (white space collapses).
            qsizetype run = 1;
            while (i + run < chars.size() && chars[i + run] == ' ') ++run;
            // `extra` counts the blanks that need an element. "a   b" gives one plain blank and a
            // text:s with count 2; two blanks at the very start give no plain one and count 2.
            qsizetype extra = run;
            if (i > 0) {
                plain += ' ';
                --extra;
            }
            if (extra == 1)
                element("s");
            else if (extra > 1)
                element("s", ' ' + p + ":c=\"" + QByteArray::number(extra) + '"');
            // The loop adds the last step itself.
            i += run - 1;
        } else if (!IsXmlChar(c)) {
            // Characters XML cannot hold are dropped without a trace, since even an escaped form
            // would make the document unreadable.
            continue;
        } else if (c == '&') {
            plain += QLatin1String("&amp;");
        } else if (c == '<') {
            plain += QLatin1String("&lt;");
        } else if (c == '>') {
            plain += QLatin1String("&gt;");
        } else if (c == '"') {
            plain += QLatin1String("&quot;");
        } else if (c == '\'') {
            plain += QLatin1String("&apos;");
        } else {
            plain += QString::fromUcs4(&c, 1);
        }
    }
    flush();
    return out;
}

MergeTemplate::LoadResult MergeTemplate::Load(const QString& path, const QStringList& fieldNames) {
    ReadResult read = ReadPackage(path);
    if (!read.ok) return {false, read.error, {}};
    return FromPackage(std::move(read.package), fieldNames);
}

// Cuts the content into head_, body_ and tail_. A failure returns with ok unset and a reason in
// `error`; the merge is then not ready for use.
MergeTemplate::LoadResult MergeTemplate::FromPackage(Package package,
                                                     const QStringList& fieldNames) {
    LoadResult result;
    if (!IsTextDocument(package.mimeType)) {
        result.error = QStringLiteral("It is no OpenDocument text or text template.");
        return result;
    }
    const Entry* contentEntry = package.Find(QStringLiteral("content.xml"));
    if (!contentEntry) {
        result.error = QStringLiteral("It has no content.");
        return result;
    }
    const QString content = QString::fromUtf8(contentEntry->data);
    const ContentScan scan = ScanContent(content);
    if (!scan.ok) {
        result.error = scan.error;
        return result;
    }
    MergeTemplate& m = result.merge;
    // Values are later passed by position in `fieldNames`, so this is the number of positions
    // AddLetter has to provide for.
    m.fieldCount_ = int(fieldNames.size());
    // The head: the content up to the first letter, with the style of the page break between
    // letters among the automatic styles.
    QByteArray style = BreakStyleXml();
    // Three cases: an empty element is replaced by an open one holding the style, a filled one
    // gets the style before its end tag, and a missing one is created just before office:body.
    if (scan.stylesStart >= 0 && scan.stylesEmpty) {
        m.head_ = Utf8(content, 0, scan.stylesStart) + "<office:automatic-styles>" + style +
                  "</office:automatic-styles>" + Utf8(content, scan.stylesTagEnd, scan.preludeEnd);
    } else if (scan.stylesStart >= 0) {
        m.head_ = Utf8(content, 0, scan.stylesEnd) + style +
                  Utf8(content, scan.stylesEnd, scan.preludeEnd);
    } else {
        m.head_ = Utf8(content, 0, scan.documentBodyStart) + "<office:automatic-styles>" + style +
                  "</office:automatic-styles>" +
                  Utf8(content, scan.documentBodyStart, scan.preludeEnd);
    }
    m.tail_ = Utf8(content, scan.bodyEnd, content.size());
    m.pageBreak_ = QByteArray("<text:p xmlns:text=\"") + kTextNs + "\" text:style-name=\"" +
                   kBreakStyle + "\"/>";
    // `at` is the end of what has been cut so far. "Dear F, bye" gives the pieces "Dear ", the
    // field and ", bye"; two fields side by side have an empty literal between them.
    qsizetype at = scan.preludeEnd;
    for (const FieldAt& f : scan.fields) {
        int index = -1;
        // Names match without regard to case, and the last match wins when two differ only in
        // that.
        for (int i = 0; i < fieldNames.size(); ++i)
            if (fieldNames[i].compare(f.name, Qt::CaseInsensitive) == 0) index = i;
        // As `at` stays put, the markup of the skipped field falls into the next literal.
        if (index < 0) continue;  // a field of another source stays as it is
        m.body_.push_back({Utf8(content, at, f.start), -1, {}});
        m.body_.push_back({{}, index, f.prefix.isEmpty() ? QByteArray() : f.prefix.toUtf8()});
        // Each name is listed once, in the order of first use in the text.
        if (!m.used_.contains(fieldNames[index])) m.used_.push_back(fieldNames[index]);
        at = f.end;
    }
    m.body_.push_back({Utf8(content, at, scan.bodyEnd), -1, {}});
    if (m.used_.isEmpty()) {
        result.error = QStringLiteral("It has no merge fields.");
        return result;
    }
    package.Remove(QStringLiteral("content.xml"));
    // The package is kept without content.xml, because Finish adds a newly assembled one.
    m.package_ = std::move(package);
    result.ok = true;
    return result;
}

QStringList MergeTemplate::UsedFields() const { return used_; }

// Drops the letters but keeps the template's pieces, so one loaded template can serve several
// runs.
void MergeTemplate::Begin() {
    lettersXml_.clear();
    letters_ = 0;
}

// `values` follows the order of the field names given to Load. A shorter list leaves the remaining
// fields empty, and surplus values are ignored.
void MergeTemplate::AddLetter(const QStringList& values) {
    // Holds each converted value for this letter, so a field that occurs several times is escaped
    // once.
    std::vector<std::optional<QByteArray>> escaped(static_cast<size_t>(fieldCount_));
    // Placed before each letter but the first: three letters get two breaks, and no blank page
    // follows the last.
    if (letters_ > 0) lettersXml_ += pageBreak_;
    for (const Piece& piece : body_) {
        if (piece.field < 0) {
            lettersXml_ += piece.literal;
            continue;
        }
        auto& value = escaped[size_t(piece.field)];
        if (!value)
            value = piece.field < values.size() ? TextAsXml(values[piece.field], piece.prefix)
                                                : QByteArray();
        lettersXml_ += *value;
    }
    ++letters_;
}

// Works on a copy of the package, so the letters stay and more can be added before another call.
// Without letters the body holds only its declarations.
Package MergeTemplate::Finish() const {
    Package out = package_;
    // The result is an ordinary document even when the source was a template, so the manifest
    // below has to change with it.
    out.mimeType = QString::fromLatin1(kTextMime);
    QByteArray content;
    content.reserve(head_.size() + lettersXml_.size() + tail_.size());
    content += head_;
    content += lettersXml_;
    content += tail_;
    // content.xml goes first, where a reader looks for it.
    out.entries.prepend({QStringLiteral("content.xml"), std::move(content)});
    // Looked up after the prepend, which may move the entries and leave an earlier pointer
    // dangling.
    if (Entry* manifest = out.Find(QStringLiteral("META-INF/manifest.xml")))
        manifest->data = ManifestFor(manifest->data, out.mimeType);
    return out;
}

Package TextDocument(const QStringList& paragraphs, const QString& mimeType) {
    QByteArray body;
    for (const QString& p : paragraphs) body += "<text:p>" + TextAsXml(p) + "</text:p>";
    return NewPackage(body, mimeType);
}

// "Dear <Name>!" becomes "Dear ", a placeholder and "!". The placeholder keeps its brackets as
// escaped text, and PlaceholderName strips them when the template is loaded.
Package TemplateWithFields(const QStringList& lines) {
    QByteArray body;
    for (const QString& line : lines) {
        body += "<text:p>";
        qsizetype at = 0;
        while (at < line.size()) {
            const qsizetype open = line.indexOf('<', at);
            const qsizetype close = open < 0 ? -1 : line.indexOf('>', open);
            // A "<" with no ">" after it is ordinary text, so the rest of the line is written as
            // it stands.
            if (open < 0 || close < 0) {
                body += TextAsXml(line.mid(at));
                break;
            }
            body += TextAsXml(line.mid(at, open - at));
            body += "<text:placeholder text:placeholder-type=\"text\">" +
                    TextAsXml(line.mid(open, close - open + 1)) + "</text:placeholder>";
            at = close + 1;
        }
        body += "</text:p>";
    }
    return NewPackage(body, QString::fromLatin1(kTextTemplateMime));
}

// Puts the paragraphs after the body's declarations and before its first content, and gives the
// package the new type. On failure the package is unchanged, and `error` may be null.
bool PrependParagraphs(Package& package, const QStringList& paragraphs, const QString& mimeType,
                       QString* error) {
    Entry* contentEntry = package.Find(QStringLiteral("content.xml"));
    if (!IsTextDocument(package.mimeType) || !contentEntry) {
        if (error) *error = QStringLiteral("It is no OpenDocument text.");
        return false;
    }
    const QString content = QString::fromUtf8(contentEntry->data);
    const ContentScan scan = ScanContent(content);
    if (!scan.ok) {
        if (error) *error = scan.error;
        return false;
    }
    QByteArray inserted;
    for (const QString& p : paragraphs) inserted += ParagraphXml(p);
    // Both cuts are taken from the decoded copy, so replacing the entry's data does not disturb
    // them.
    contentEntry->data = Utf8(content, 0, scan.preludeEnd) + inserted +
                         Utf8(content, scan.preludeEnd, content.size());
    package.mimeType = mimeType;
    if (Entry* manifest = package.Find(QStringLiteral("META-INF/manifest.xml")))
        manifest->data = ManifestFor(manifest->data, mimeType);
    return true;
}

}  // namespace oravel::odf
