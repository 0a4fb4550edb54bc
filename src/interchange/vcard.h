#pragma once
// A small, strict vCard reader and writer (versions 2.1, 3.0 and 4.0), without any notion of
// what the properties mean: cards of properties with their groups, parameters and values.
//
// Reading undoes line folding (a line starting with a blank or tab continues the one before),
// the soft line breaks and escapes of QUOTED-PRINTABLE, and the character set of a value
// (CHARSET, else UTF-8, else the Windows code page of older phones). Values stay escaped:
// Text() and Components() unescape them as the card's version says. Whatever cannot be read
// (a line without a colon, a card cut short, an unknown version or character set, a value over
// kMaxValueBytes) is reported by its line and left out; everything else of the file is kept.
//
// Writing produces version 3.0 or 4.0 with CRLF line ends, lines folded at 75 bytes between
// whole characters, and text escaped.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>

namespace oravel::vcard {

// The largest value one property may have; a longer one is left out and reported.
inline constexpr qsizetype kMaxValueBytes = qsizetype(1) << 20;

struct Property {
    QString group;  // "item1" of "item1.TEL", else empty
    QString name;   // upper case
    // Parameter names upper case; a 2.1 parameter without a name ("TEL;WORK;FAX") is TYPE.
    QList<QPair<QString, QStringList>> params;
    QString value;        // decoded, still escaped
    bool binary = false;  // base64 data (a photo), whose value is left empty
    int line = 0;         // the line it starts on

    // Every value of a parameter (TYPE=work,voice and TYPE=work;TYPE=voice alike).
    QStringList Param(const QString& name) const;
    // Whether TYPE names `type`, letter case ignored (also PREF=1 for "pref").
    bool HasType(const QString& type) const;
};

struct Card {
    QString version;  // "2.1", "3.0" or "4.0"
    int line = 0;     // the line of BEGIN:VCARD
    QList<Property> properties;
    // The first property of that name, nullptr when none.
    const Property* First(const QString& name) const;
    QList<const Property*> All(const QString& name) const;
    // The unescaped text of a property, and the parts of a structured value (N, ADR) split at
    // ";" and unescaped; lists (CATEGORIES) split at ",".
    QString Text(const Property& p) const;
    QStringList Components(const Property& p) const;
    QStringList List(const Property& p) const;
};

struct Issue {
    int line = 0;
    QString text;
};

struct ReadResult {
    bool isVCard = false;  // the file holds at least one BEGIN:VCARD
    QList<Card> cards;
    QList<Issue> issues;
};

ReadResult Read(const QByteArray& bytes);

// Writes cards into one buffer. A property is built in place, without a string of its own:
//     w.Start("TEL"); w.Param("TYPE"); w.ParamValue(u"work"); w.Text(number); w.End();
// Values go out as UTF-8; Text, Part and Item escape them (backslash, newline, comma and
// semicolon), Value takes them as they are.
class Writer {
  public:
    explicit Writer(QByteArray version = "3.0") : version_(std::move(version)) {}
    void BeginCard();
    void EndCard();

    void Start(QByteArrayView name);
    // ";NAME=", then its values, comma-separated. A parameter value cannot hold a quote or a
    // line break (they become nothing and blanks); one with ",", ";" or ":" is quoted.
    void Param(QByteArrayView name);
    void ParamValue(QStringView value);
    void Value(QByteArrayView raw);
    void Text(QStringView text);
    // The parts of a structured value (N, ADR), ";" between them, and the items of a list
    // (CATEGORIES), "," between them; each escaped.
    void Part(QStringView text);
    void Item(QStringView text);
    // Folds the line at 75 bytes, between whole characters, into the card.
    void End();

    // A whole text property; nothing for an empty text.
    void AddText(QByteArrayView name, QStringView text);

    const QByteArray& Bytes() const { return out_; }
    QByteArray& Bytes() { return out_; }

  private:
    void Put(QStringView text, bool escape);
    void Separate(char between);
    QByteArray version_;
    QByteArray out_;
    QByteArray line_;  // the property being built; its room is kept from line to line
    QStringEncoder encoder_{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    bool firstParamValue_ = true;
    bool valueStarted_ = false;
};

}  // namespace oravel::vcard
