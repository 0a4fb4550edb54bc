/*
 * Turns vCard bytes into cards of properties and builds vCard text from single properties. Read
 * brings the data to bytes without a byte order mark; the Reader then joins physical lines into
 * logical ones, tracks the card it is in and splits each line into name, parameters and a decoded
 * value. Values stay escaped until Text, Components or List is called on the finished card,
 * because the escape rules depend on a version that may follow other properties. The Writer
 * collects one property in line_ and End folds it into out_, so its calls go Start, parameters,
 * value, End.
 */
#include "interchange/vcard.h"

#include <QStringDecoder>
#include <optional>

#include "phonebook/import_logic.h"

namespace oravel::vcard {

namespace {

// Lines outside a card past this number are only counted and share one closing issue, so a big
// file of other text cannot flood the list.
constexpr int kMaxOutsideIssues = 20;

bool IsBlankLine(QByteArrayView line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// The physical lines of the data, without their ends (CRLF, LF or CR).
struct Lines {
    explicit Lines(const QByteArray& d) : data(d) {}
    // A reference, not a copy: the byte array must outlive this object, and each line handed out
    // is a view into it.
    const QByteArray& data;
    qsizetype pos = 0;
    // The number of the line taken last, counted from 1; 0 before the first.
    int number = 0;
    bool Next(QByteArrayView& line) {
        if (pos >= data.size()) return false;
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r') ++end;
        line = QByteArrayView(data.constData() + pos, end - pos);
        // CRLF counts as one end. Without this step the LF would come back as an empty line of its
        // own and the line numbers in the issues would run ahead.
        if (end < data.size() && data[end] == '\r' && end + 1 < data.size() &&
            data[end + 1] == '\n')
            ++end;
        // When the last line has no end, this goes one past the size, which the test at the top of
        // Next covers.
        pos = end + 1;
        ++number;
        return true;
    }
    // The next line without taking it; false at the end.
    bool Peek(QByteArrayView& line) const {
        // The copy does the scanning, so pos and number here stay put. The copy's own number
        // starts at 0 and is not used.
        Lines copy(data);
        copy.pos = pos;
        return copy.Next(line);
    }
};

// Where the colon that ends a line's name and parameters is: the first one outside quotes.
qsizetype ValueColon(QByteArrayView line) {
    // A quoted parameter value may hold a colon: in TEL;X="a:b":5 the result is index 11, not 8. A
    // quote that is not closed hides the colons after it, and the result is then -1.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return -1;
}

// The word must be given in upper case, as the head is raised before the search. It is a plain
// substring search, and a line without a colon is searched whole.
bool HeadSays(QByteArrayView line, const char* word) {
    const qsizetype colon = ValueColon(line);
    const QByteArray head = line.first(colon < 0 ? line.size() : colon).toByteArray().toUpper();
    return head.contains(word);
}

QList<QByteArray> SplitOutsideQuotes(QByteArrayView text, char separator) {
    QList<QByteArray> parts;
    bool quoted = false;
    qsizetype from = 0;
    // The loop runs one step past the end so that the last part is closed by the same branch. Thus
    // even an empty text gives one (empty) part, and ReadProperty may take the first without
    // asking. Quotes stay in the parts.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '"') quoted = !quoted;
        if (i == text.size() || (text[i] == separator && !quoted)) {
            parts.push_back(text.sliced(from, i - from).toByteArray());
            from = i + 1;
        }
    }
    return parts;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QByteArray DecodeQuotedPrintable(QByteArrayView in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Two hex digits must follow for "=" to count: "=4A" gives 4 * 16 + 10 = 74, the letter J.
        // The output is never longer than the input, so the reserved room is enough.
        if (in[i] == '=' && i + 2 < in.size() && HexDigit(in[i + 1]) >= 0 &&
            HexDigit(in[i + 2]) >= 0) {
            out += char(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2]));
            i += 2;
        } else {
            out += in[i];  // a stray "=" is kept as it stands
        }
    }
    return out;
}

// Version 2.1 knows only the escaped semicolon and backslash here; there "\n" stays two
// characters, while 3.0 and 4.0 turn it into a line break.
QString Unescape(QStringView text, bool v21) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[i + 1];
        if (n == u';' || n == u'\\') {
            out += n;
        } else if (!v21 && (n == u',' || n == u':')) {
            out += n;
        } else if (!v21 && (n == u'n' || n == u'N')) {
            out += u'\n';
        } else {
            // An unknown escape keeps its backslash, and the next character then goes through the
            // loop as an ordinary one.
            out += c;
            continue;
        }
        // Steps over the escaped character, so that two backslashes and an "n" give a backslash
        // and an "n", not a line break.
        ++i;
    }
    return out;
}

// Splitting has to come before unescaping, since afterwards an escaped separator looks like a real
// one: "a\;b;c" gives "a\;b" and "c". The parts are views, still escaped, so the text must outlive
// them. There is at least one part, even for an empty text.
QList<QStringView> SplitUnescaped(QStringView text, QChar separator) {
    QList<QStringView> parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == separator) {
            parts.push_back(text.mid(from, i - from));
            from = i + 1;
        }
    }
    parts.push_back(text.mid(from));
    return parts;
}

// One pass over the data. card_ is the card now open, and nested_ counts the cards open inside it,
// whose lines are dropped. Run moves the result away, so a Reader serves a single call.
class Reader {
  public:
    explicit Reader(const QByteArray& data) : lines_(data) {}

    ReadResult Run() {
        QByteArrayView line;
        while (NextLogical(line)) {
            const int number = logicalLine_;
            if (IsBlankLine(line)) continue;
            const QByteArray upper = line.toByteArray().trimmed().toUpper();
            if (upper == "BEGIN:VCARD") {
                // Set as soon as a card begins, even if that card is dropped later: the caller can
                // tell a damaged vCard from a file of another kind.
                result_.isVCard = true;
                if (card_) {
                    ++nested_;  // a card inside a card (2.1 AGENT): not a listing of its own
                } else {
                    card_.emplace();
                    card_->line = number;
                }
                continue;
            }
            if (upper == "END:VCARD") {
                // An END closes the innermost card. For BEGIN, BEGIN, END, END nested_ goes 0, 1,
                // 0, and only the second END finishes the outer card.
                if (nested_ > 0) {
                    --nested_;
                } else if (card_) {
                    FinishCard();
                } else {
                    Outside(number);
                }
                continue;
            }
            if (!card_) {
                Outside(number);
                continue;
            }
            if (nested_ == 0) ReadProperty(line, number);
        }
        // A card still open when the data ends is reported and not added, with the properties read
        // so far.
        if (card_)
            Report(card_->line,
                   QStringLiteral("The card beginning on line %1 is cut short (it has no "
                                  "END:VCARD) and was left out.")
                       .arg(card_->line));
        if (outside_ > kMaxOutsideIssues)
            Report(0, QStringLiteral("%1 more lines outside any card were left out.")
                          .arg(outside_ - kMaxOutsideIssues));
        return std::move(result_);
    }

  private:
    void Report(int line, const QString& text) { result_.issues.push_back({line, text}); }

    void Outside(int line) {
        // Counting goes on past the limit so that Run can name the rest: 25 such lines give 20
        // issues and one that says 5 more.
        if (++outside_ <= kMaxOutsideIssues)
            Report(line, QStringLiteral("Line %1 is outside any card and was left out.").arg(line));
    }

    // A line with its continuations: folded lines, and the soft breaks of quoted-printable.
    bool NextLogical(QByteArrayView& out) {
        QByteArrayView line;
        if (!lines_.Next(line)) return false;
        logicalLine_ = lines_.number;
        // The joined pieces do not lie together in the data, so they are gathered here. The view
        // given to the caller points into this buffer and holds only until the next call.
        buffer_ = line.toByteArray();
        const bool qp = HeadSays(buffer_, "QUOTED-PRINTABLE");
        const bool base64 = HeadSays(buffer_, "BASE64") || HeadSays(buffer_, "ENCODING=B");
        QByteArrayView next;
        for (;;) {
            if (!lines_.Peek(next)) break;
            // Exactly one leading blank or tab is the fold mark; further ones belong to the text.
            if (!next.isEmpty() && (next[0] == ' ' || next[0] == '\t')) {
                lines_.Next(next);
                buffer_ += next.sliced(1);
            } else if (qp && buffer_.endsWith('=')) {
                lines_.Next(next);
                buffer_.chop(1);
                // The base64 alphabet has no colon, so a line with one is taken as the next
                // property even when the blank line is absent.
                buffer_ += next;
            } else if (base64 && !next.isEmpty() && !IsBlankLine(next) && ValueColon(next) < 0) {
                // 2.1 base64 data runs on unfolded until a blank line.
                lines_.Next(next);
                buffer_ += next;
            } else {
                break;
            }
        }
        out = buffer_;
        return true;
    }

    QString DecodeValue(const QByteArray& bytes, const QStringList& charset, int line) {
        // A named character set other than UTF-8 is tried first. A value marked as UTF-8 still
        // goes through the check below, so a wrong mark leads to Windows-1252 instead of damaged
        // text.
        if (!charset.isEmpty()) {
            const QString name = charset.constFirst();
            if (name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
                QStringDecoder decoder(name.toLatin1().constData(),
                                       QStringDecoder::Flag::Stateless);
                if (decoder.isValid()) return QString(decoder.decode(bytes));
                Report(line, QStringLiteral("Line %1 names the unknown character set %2; it was "
                                            "read as UTF-8 or Windows-1252.")
                                 .arg(line)
                                 .arg(name));
            }
        }
        if (IsUtf8Text(bytes)) return QString::fromUtf8(bytes);
        // The version is known only once its line has been read, so a property before VERSION is
        // reported here even in a 2.1 card.
        if (!card_ || card_->version != QLatin1String("2.1"))
            Report(line, QStringLiteral("Line %1 is not valid UTF-8; it was read as Windows-1252.")
                             .arg(line));
        return FromCp1252(bytes);
    }

    // Needs an open card. "item1.TEL;WORK;TYPE=voice:555" becomes group "item1", name "TEL", TYPE
    // with "WORK" and "voice", and value "555".
    void ReadProperty(QByteArrayView line, int number) {
        const qsizetype colon = ValueColon(line);
        if (colon < 0) {
            Report(number, QStringLiteral("Line %1 has no \":\" and was left out.").arg(number));
            return;
        }
        const QList<QByteArray> head = SplitOutsideQuotes(line.first(colon), ';');
        Property p;
        p.line = number;
        QString name = QString::fromUtf8(head.constFirst()).trimmed();
        if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
            p.group = name.left(dot);
            name = name.mid(dot + 1);
        }
        p.name = name.toUpper();
        if (p.name.isEmpty()) {
            Report(number,
                   QStringLiteral("Line %1 has no property name and was left out.").arg(number));
            return;
        }
        for (qsizetype i = 1; i < head.size(); ++i) {
            const QString param = QString::fromUtf8(head[i]).trimmed();
            if (param.isEmpty()) continue;
            const qsizetype eq = param.indexOf(u'=');
            QString pname = eq < 0 ? QString() : param.left(eq).trimmed().toUpper();
            QString value = eq < 0 ? param : param.mid(eq + 1).trimmed();
            // Two characters are asked for so that a lone quote is not taken for a pair.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            if (pname.isEmpty()) {
                const QString upper = value.toUpper();
                pname = (upper == u"QUOTED-PRINTABLE" || upper == u"BASE64" || upper == u"8BIT" ||
                         upper == u"7BIT")
                            ? QStringLiteral("ENCODING")
                            : QStringLiteral("TYPE");
            }
            QStringList values;
            // Only TYPE is a list here, split after its quotes are gone, so TYPE="work,voice"
            // gives two values. A comma in another parameter, such as a label, stays part of its
            // one value.
            for (const QString& v : pname == u"TYPE" ? value.split(u',') : QStringList{value}) {
                values.push_back(v.trimmed());
            }
            // Values of a repeated parameter join the first entry, so a name stands in params
            // once.
            bool merged = false;
            for (auto& [n, vs] : p.params)
                if (n == pname) {
                    vs += values;
                    merged = true;
                }
            if (!merged) p.params.push_back({pname, values});
        }
        QByteArrayView raw = line.sliced(colon + 1);
        const QStringList encoding = p.Param(QStringLiteral("ENCODING"));
        const QString enc = encoding.isEmpty() ? QString() : encoding.constFirst().toUpper();
        // Binary data leaves before the size check and the decoding: a large photo is no issue,
        // and its property is kept with an empty value.
        if (enc == u"BASE64" || enc == u"B" || raw.startsWith("data:")) {
            p.binary = true;
            AddProperty(std::move(p));
            return;
        }
        // The size is that of the raw bytes, before quoted-printable is undone. The shift by 20
        // turns the limit into megabytes for the message, here 1.
        if (raw.size() > kMaxValueBytes) {
            Report(number, QStringLiteral("The value of %1 on line %2 is larger than %3 MB and "
                                          "was left out.")
                               .arg(p.name)
                               .arg(number)
                               .arg(kMaxValueBytes >> 20));
            return;
        }
        // Quoted-printable is undone first because it stands for bytes: "=C3=A9" must become two
        // bytes before they can be read as one character.
        const QByteArray bytes =
            enc == u"QUOTED-PRINTABLE" ? DecodeQuotedPrintable(raw) : raw.toByteArray();
        p.value = DecodeValue(bytes, p.Param(QStringLiteral("CHARSET")), number);
        // VERSION goes to the card and not into its properties; if it is repeated, the last one
        // counts.
        if (p.name == u"VERSION") {
            card_->version = p.value.trimmed();
            return;
        }
        AddProperty(std::move(p));
    }

    void AddProperty(Property&& p) { card_->properties.push_back(std::move(p)); }

    void FinishCard() {
        // The card is taken out and card_ cleared before the checks, so that on either way out the
        // Reader is ready for the next BEGIN.
        Card card = std::move(*card_);
        card_.reset();
        if (card.version.isEmpty()) {
            Report(card.line, QStringLiteral("The card beginning on line %1 has no VERSION; it "
                                             "was read as version 3.0.")
                                  .arg(card.line));
            card.version = QStringLiteral("3.0");
        } else if (card.version != u"2.1" && card.version != u"3.0" && card.version != u"4.0") {
            Report(card.line, QStringLiteral("The card beginning on line %1 is of the unknown "
                                             "version %2 and was left out.")
                                  .arg(card.line)
                                  .arg(card.version));
            return;
        }
        result_.cards.push_back(std::move(card));
    }

    Lines lines_;
    QByteArray buffer_;
    int logicalLine_ = 0;
    std::optional<Card> card_;
    int nested_ = 0;
    int outside_ = 0;
    ReadResult result_;
};

}  // namespace

QStringList Property::Param(const QString& name) const {
    QStringList values;
    // The comparison is exact, so the name must be given in upper case, as params holds it.
    for (const auto& [n, vs] : params)
        if (n == name) values += vs;
    return values;
}

bool Property::HasType(const QString& type) const {
    for (const QString& t : Param(QStringLiteral("TYPE")))
        if (t.compare(type, Qt::CaseInsensitive) == 0) return true;
    // For "pref" a PREF parameter is enough, whatever number it carries.
    if (type.compare(QLatin1String("pref"), Qt::CaseInsensitive) == 0)
        return !Param(QStringLiteral("PREF")).isEmpty();
    return false;
}

// The pointer leads into properties and holds only while that list is unchanged; the same goes for
// the pointers from All.
const Property* Card::First(const QString& name) const {
    for (const Property& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

QList<const Property*> Card::All(const QString& name) const {
    QList<const Property*> found;
    for (const Property& p : properties)
        if (p.name == name) found.push_back(&p);
    return found;
}

QString Card::Text(const Property& p) const { return Unescape(p.value, version == u"2.1"); }

// Empty parts are kept because the position carries the meaning: in ";;1 Main St" the street is
// part 2.
QStringList Card::Components(const Property& p) const {
    QStringList parts;
    for (QStringView part : SplitUnescaped(p.value, u';'))
        parts.push_back(Unescape(part, version == u"2.1"));
    return parts;
}

// Unlike Components, this trims the items and drops empty ones: "a, ,b" gives "a" and "b".
QStringList Card::List(const Property& p) const {
    QStringList parts;
    for (QStringView part : SplitUnescaped(p.value, u',')) {
        const QString text = Unescape(part, version == u"2.1").trimmed();
        if (!text.isEmpty()) parts.push_back(text);
    }
    return parts;
}

ReadResult Read(const QByteArray& bytes) {
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
        // With the mark left in place the first line would not equal BEGIN:VCARD.
        data.remove(0, 3);
    } else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                           : QStringDecoder::Utf16BE);
        // The mark is cut off before decoding, and the text goes back to UTF-8 because the Reader
        // works on bytes. A CHARSET parameter in such a file is still followed.
        data = QString(decoder.decode(QByteArrayView(data).sliced(2))).toUtf8();
    }
    return Reader(data).Run();
}

// The version is only a label: the escapes written are those of 3.0 and 4.0 whatever is given.
void Writer::BeginCard() {
    out_ += "BEGIN:VCARD\r\nVERSION:";
    out_ += version_;
    out_ += "\r\n";
}

void Writer::EndCard() { out_ += "END:VCARD\r\n"; }

void Writer::Start(QByteArrayView name) {
    // Drops whatever line was there, also one without its End.
    line_.resize(0);  // keeps its room
    line_ += name;
    valueStarted_ = false;
}

void Writer::Param(QByteArrayView name) {
    line_ += ';';
    line_ += name;
    line_ += '=';
    firstParamValue_ = true;
}

void Writer::ParamValue(QStringView value) {
    if (!firstParamValue_) line_ += ',';
    firstParamValue_ = false;
    // Separators only need quotes around the value, while quotes and line breaks cannot stand even
    // there: a;"b" is written as "a;b". Backslash escapes are not used in parameters, hence the
    // false for Put.
    bool quote = false, clean = true;
    for (QChar c : value) {
        if (c == u',' || c == u';' || c == u':') quote = true;
        if (c == u'"' || c == u'\r' || c == u'\n') clean = false;
    }
    if (quote) line_ += '"';
    if (clean) {
        Put(value, false);
    } else {
        QString v = value.toString();
        v.remove(u'"');
        v.replace(u'\r', u' ').replace(u'\n', u' ');
        Put(v, false);
    }
    if (quote) line_ += '"';
}

// The caller answers for the bytes: a line break or a separator in them goes out as it is.
void Writer::Value(QByteArrayView raw) {
    line_ += ':';
    line_ += raw;
}

void Writer::Text(QStringView text) {
    line_ += ':';
    Put(text, true);
}

void Writer::Separate(char between) {
    // The first part brings the colon and later ones the separator, so Doe and Jane give
    // "N:Doe;Jane". An empty first part counts too and keeps the positions right.
    line_ += valueStarted_ ? between : ':';
    valueStarted_ = true;
}

void Writer::Part(QStringView text) {
    Separate(';');
    Put(text, true);
}

void Writer::Item(QStringView text) {
    Separate(',');
    Put(text, true);
}

void Writer::AddText(QByteArrayView name, QStringView text) {
    if (text.isEmpty()) return;
    Start(name);
    Text(text);
    End();
}

// Straight into the line's bytes: most text is ASCII and needs no escape, and a card has a
// dozen values, so neither a string per value nor a conversion per value is affordable.
void Writer::Put(QStringView text, bool escape) {
    const qsizetype at = line_.size();
    // A surrogate pair takes 4 bytes for its 2 units and an escape 2 bytes for 1, so the room is
    // enough for the unchecked writes below. The pointer is taken after the resize, which may move
    // the data.
    line_.resize(at + 3 * text.size());  // the most either form takes: 3 bytes a unit
    char* out = line_.data() + at;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t c = *p;
        if (c >= 0x80) {
            // The whole run goes to the encoder at once, so a surrogate pair is not torn between
            // two calls of an encoder that keeps no state.
            const char16_t* run = p;
            while (p < end && *p >= 0x80) ++p;
            out = encoder_.appendToBuffer(out, QStringView(run, p - run));
            continue;
        }
        ++p;
        if (escape) {
            switch (c) {
                case u'\\':
                case u',':
                case u';':
                    *out++ = '\\';
                    break;
                case u'\r':  // CRLF and a lone CR alike: a raw CR would end the line
                    // CRLF is taken as one break and gives one "\n".
                    if (p < end && *p == u'\n') ++p;
                    [[fallthrough]];
                case u'\n':
                    *out++ = '\\';
                    *out++ = 'n';
                    // Goes on with the outer loop, past the plain copy below; the backslash, comma
                    // and semicolon cases break instead and are copied after their backslash.
                    continue;
                default:
                    break;
            }
        }
        *out++ = char(c);
    }
    // Gives back the unused room: "a,b" reserves 9 bytes and uses 4.
    line_.truncate(out - line_.constData());
}

void Writer::End() {
    constexpr qsizetype kLineOctets = 75;
    if (line_.size() <= kLineOctets) {
        out_ += line_;
        out_ += "\r\n";
        return;
    }
    qsizetype pos = 0;
    bool first = true;
    while (pos < line_.size()) {
        // The blank that opens a continuation counts towards the 75, which leaves 74: a line of
        // 160 bytes goes out as 75, 74 and 11.
        const qsizetype room = first ? kLineOctets : kLineOctets - 1;
        // The step back below stops at pos + 1, so each round takes at least one byte and the loop
        // ends whatever the bytes are.
        qsizetype end = std::min(line_.size(), pos + room);
        // Never between the bytes of one character.
        while (end < line_.size() && end > pos + 1 && (uchar(line_[end]) & 0xC0) == 0x80) --end;
        if (!first) out_ += ' ';
        out_.append(line_.constData() + pos, end - pos);
        out_ += "\r\n";
        pos = end;
        first = false;
    }
}

}  // namespace oravel::vcard
