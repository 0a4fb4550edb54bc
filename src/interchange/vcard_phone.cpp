/*
 * Carries phone book records out to vCard text and back. ExportPhoneBook walks the file, filters
 * by category and hands each record to AppendVCard, which uses standard properties and X-ORAVEL
 * ones for what they cannot hold. For import, PlanVCardImport lets a CardReader turn each card
 * into a PhoneRecord and gathers entries, warnings and skipped cards in a PhonePlan without
 * touching the book. PhonePlanText and PhonePreviewLines describe that plan, and ImportPhonePlan
 * writes it. Both directions use the Numbers table to tie telephone types to record fields.
 */
#include "interchange/vcard_phone.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "interchange/ical_support.h"
#include "interchange/vcard.h"
#include "platform/isam/keys.h"
#include "platform/text/datetext.h"
#include "store/record_ops.h"

namespace oravel {

namespace {

// A named object because the loop that writes N runs over pointers and needs an address for the
// parts without a field.
const QString kEmpty;

// The numbers of a listing: field, the types it goes with, its label field, its number for
// Dial_Number.
struct Number {
    // Pointers to members, so that one row serves any record, for reading and for writing.
    QString PhoneRecord::*number;
    QString PhoneRecord::*label;  // nullptr: the number has no label of its own
    QStringList types;
    int dial;
};
// The order is fixed: Telephones picks rows by index (0 business, 1 home, 2 car, 3 fax, 4 pager, 5
// other), and the dial number is the index plus one. A row moved here must be moved there too.
const QList<Number>& Numbers() {
    static const QList<Number> numbers = {
        {&PhoneRecord::Business_Phone, nullptr, {"work", "voice"}, 1},
        {&PhoneRecord::Home_Phone, nullptr, {"home", "voice"}, 2},
        {&PhoneRecord::Car_Phone, &PhoneRecord::Car_Label, {"cell", "car"}, 3},
        {&PhoneRecord::Fax_Phone, &PhoneRecord::Fax_Label, {"fax"}, 4},
        {&PhoneRecord::Pager_Phone, &PhoneRecord::Pager_Label, {"pager"}, 5},
        {&PhoneRecord::Other_Phone, &PhoneRecord::Other_Label, {"voice", "x-other"}, 6},
    };
    return numbers;
}

// The UID depends only on the book and the folded name, so a listing keeps it from one export to
// the next and a program that goes by UIDs can find it again. A renamed listing gets another one.
QByteArray PhoneUid(int book, const QString& name) {
    const QByteArray hash =
        QCryptographicHash::hash(isam::FoldKey(name), QCryptographicHash::Sha1).toHex().left(20);
    // The letter keeps a name that stands in both books from sharing one UID.
    return (book == kYellowPages ? "oravel-Y-" : "oravel-W-") + hash;
}

// One address as ADR: PO box; extended address; street; locality; region; code; country.
// Nothing when it is empty, unless `always`: a secondary address must not be read as the
// primary one.
using AddressFields = const QString* const[6];

// The six pointers stand in the order address 1, address 2, city, state, zip, country.
bool Blank(const AddressFields& fields) {
    return std::all_of(std::begin(fields), std::end(fields),
                       [](const QString* f) { return f->isEmpty(); });
}

void Address(vcard::Writer& w, const AddressFields& fields, QStringView type, bool pref,
             bool always) {
    if (Blank(fields) && !always) return;
    w.Start("ADR");
    w.Param("TYPE");
    w.ParamValue(type);
    if (pref) w.ParamValue(u"pref");
    // The PO box part goes out empty, as the record has no field for it; it is still needed to
    // keep the other parts in place.
    w.Part({});
    // ADR has the extended address before the street, hence 1 before 0: "1 Main St" and "Apt 4"
    // become ";Apt 4;1 Main St;" and then the city.
    for (int i : {1, 0, 2, 3, 4, 5}) w.Part(*fields[i]);
    w.End();
}

// A date in the forms BDAY takes: 1960-01-05, 19600105, 1960-01-05T00:00:00Z.
QDate BirthDate(const QString& value) {
    // Ten characters hold the longer date form and cut off a time of day.
    const QString v = value.trimmed().left(10);
    for (const char* f : {"yyyy-MM-dd", "yyyyMMdd"}) {
        // QDate::fromString wants the whole text to fit the format, so the text is cut to the
        // format's length: "19600105T0" is tried as "19600105". When neither form fits, the
        // invalid date tells the caller to keep the text.
        const QDate d = QDate::fromString(v.left(QString::fromLatin1(f).size()), QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

}  // namespace

void AppendVCard(const PhoneRecord& r, const PhoneCardOptions& options, vcard::Writer& w) {
    w.BeginCard();
    w.Start("FN");
    // A listing without a name goes out under its company, since FN must say something.
    w.Text(r.Name_as_Listed.isEmpty() ? r.Company : r.Name_as_Listed);
    w.End();
    w.Start("N");
    // The five parts of N are last name, first name, additional names, prefixes and suffixes; the
    // record has only the first two.
    for (const QString* part : {&r.Last_Name, &r.First_Name, &kEmpty, &kEmpty, &kEmpty})
        w.Part(*part);
    w.End();
    // A semicolon in the company is escaped, so import gets it back as one unit and not as two.
    w.AddText("ORG", r.Company);
    w.AddText("TITLE", r.Title);
    const bool yellow = options.book == kYellowPages;
    const AddressFields secondary = {&r.Secondary_Address1, &r.Secondary_Address2,
                                     &r.Secondary_City,     &r.Secondary_State,
                                     &r.Secondary_Zip,      &r.Secondary_Country};
    const AddressFields primary = {&r.Primary_Address1, &r.Primary_Address2, &r.Primary_City,
                                   &r.Primary_State,    &r.Primary_Zip,      &r.Primary_Country};
    // The primary address comes first and is marked "pref", and it is written even when blank if a
    // secondary one follows, because Addresses gives out the fields by position. The book only
    // decides which of the two is called work and which home.
    Address(w, primary, yellow ? u"work" : u"home", true, !Blank(secondary));
    Address(w, secondary, yellow ? u"home" : u"work", false, false);
    for (const Number& n : Numbers()) {
        const QString& number = r.*n.number;
        if (number.isEmpty()) continue;
        w.Start("TEL");
        w.Param("TYPE");
        for (const QString& type : n.types) w.ParamValue(type);
        // "pref" marks the number that Dial_Number names; Telephones turns the mark back into that
        // number.
        if (r.Dial_Number == n.dial) w.ParamValue(u"pref");
        if (n.label && !(r.*n.label).isEmpty()) {
            w.Param("X-ORAVEL-LABEL");
            w.ParamValue(r.*n.label);
        }
        w.Text(number);
        w.End();
    }
    if (!r.Birthdate.isEmpty()) {
        // Birthdate is stored as text and may hold something that is no date. Only a text that
        // parses gives a BDAY, which can carry nothing but the date.
        const auto parsed = ParseDateTime(r.Birthdate);
        if (parsed && parsed->date) {
            w.Start("BDAY");
            w.Value(parsed->date->toString(QStringLiteral("yyyy-MM-dd")).toLatin1());
            w.End();
            // When the date alone would not give back the same stored text, that text goes along
            // in a property of its own, which Birthday prefers on import.
            if (StoredDate(*parsed->date) != r.Birthdate)
                w.AddText("X-ORAVEL-BIRTHDATE", r.Birthdate);
        } else {
            w.AddText("X-ORAVEL-BIRTHDATE", r.Birthdate);
        }
    }
    w.AddText("NOTE", r.Notes);
    // CATEGORIES is left out altogether when no name results.
    if (const QStringList names = ical::CategoryNames(r.Categories, options.categories);
        !names.isEmpty()) {
        w.Start("CATEGORIES");
        for (const QString& c : names) w.Item(c);
        w.End();
    }
    w.AddText("X-ORAVEL-SALUTATION", r.Salutation);
    w.AddText("X-ORAVEL-SPOUSE", r.Spouse);
    const QString* const customs[] = {&r.Custom1, &r.Custom2, &r.Custom3,
                                      &r.Custom4, &r.Custom5, &r.Custom6};
    static const char* const customNames[] = {"X-ORAVEL-CUSTOM1", "X-ORAVEL-CUSTOM2",
                                              "X-ORAVEL-CUSTOM3", "X-ORAVEL-CUSTOM4",
                                              "X-ORAVEL-CUSTOM5", "X-ORAVEL-CUSTOM6"};
    for (int i = 0; i < 6; ++i) {
        if (customs[i]->isEmpty()) continue;
        w.Start(customNames[i]);
        // There may be fewer labels than custom fields; a missing or blank one only means that the
        // parameter is left out. The view points into options, so nothing is copied.
        const QStringView label = i < options.customLabels.size()
                                      ? QStringView(options.customLabels[i]).trimmed()
                                      : QStringView();
        if (!label.isEmpty()) {
            w.Param("X-LABEL");
            w.ParamValue(label);
        }
        w.Text(*customs[i]);
        w.End();
    }
    w.Start("UID");
    // The UID is made of letters, dashes and hex digits, none of which needs an escape, so it can
    // go out raw.
    w.Value(PhoneUid(options.book, r.Name_as_Listed));
    w.End();
    w.EndCard();
}

void AppendVCard(const PhoneRecord& r, const PhoneCardOptions& options, QByteArray& out) {
    vcard::Writer w;
    // The text so far moves into the writer and back again without being copied, and the card
    // lands at its end. Between the two swaps "out" holds the writer's empty buffer.
    w.Bytes().swap(out);
    AppendVCard(r, options, w);
    w.Bytes().swap(out);
}

PhoneExport ExportPhoneBook(CalendarFiles& files, isam::Handle handle,
                            const PhoneCardOptions& options, const CategoryFilter& filter,
                            const InterchangeProgress& progress) {
    PhoneExport out;
    vcard::Writer w;
    qint64 total = 0;
    // Room for the whole text at once rather than growing it card by card.
    if (isam::FileInfo info; files.engine.VmxInfo(handle, info) == isam::code::Ok) {
        // If the engine gives no information, the export still runs: only the reserved room and
        // the total for the progress are missing. For 1,000 records 320,000 bytes are set aside.
        total = info.Record_Count;
        w.Bytes().reserve(qsizetype(total) * 320);
    }
    ReadProgress counter(files.host, progress, total);
    QString indexKey, key;
    isam::Fields fields;
    // This only sets the position before the first record; the first Next then reads it. If it
    // fails, the loop is passed over and the code is reported below.
    int result = files.engine.VmxBof(handle);
    if (result == isam::code::Ok)
        result = GetRecord(files, handle, 0, isam::op::Next, {}, indexKey, key, fields);
    for (; result == isam::code::Ok;
         result = GetRecord(files, handle, 0, isam::op::Next, {}, indexKey, key, fields)) {
        if (counter.Cancelled()) {
            // A cancelled export hands out no text, though the cards counted so far stay in the
            // result.
            out.cancelled = true;
            return out;
        }
        PhoneRecord r;
        FromFields(fields, r);
        // The next record is read in the loop's own step, so skipping a record here still moves
        // on.
        if (filter.Active() && !filter.Passes(r.Categories)) continue;
        AppendVCard(r, options, w);
        ++out.cards;
    }
    // NoRecord is the normal end of the walk. With another code the text stays back, so that part
    // of a book is not taken for the whole.
    if (result != isam::code::NoRecord) {
        out.code = result;
        return out;
    }
    out.text.swap(w.Bytes());
    return out;
}

namespace {

// Turns one card into one record. extra_ and prefSeen_ belong to a single card, so each card needs
// a new reader, while the warnings go into the plan that the cards share.
class CardReader {
  public:
    CardReader(const vcard::Card& card, const PhoneCardOptions& options, PhonePlan& plan)
        : card_(card), options_(options), plan_(plan) {}

    // False, with the reason, for a card that names nobody.
    bool Read(PhoneRecord& r, QString& whyNot) {
        // The business number is the one to dial unless a TEL marked "pref" says otherwise.
        r.Dial_Number = 1;
        if (const auto* fn = card_.First(QStringLiteral("FN")))
            r.Name_as_Listed = OneLine(card_.Text(*fn));
        if (const auto* n = card_.First(QStringLiteral("N"))) {
            const QStringList parts = card_.Components(*n);
            // value() gives an empty string for a part that is not there, so a short N is no
            // special case.
            r.Last_Name = OneLine(parts.value(0));
            r.First_Name = OneLine(parts.value(1));
        }
        if (const auto* org = card_.First(QStringLiteral("ORG"))) {
            QStringList units = card_.Components(*org);
            // Empty units would leave stray commas: "Acme;;Sales" becomes "Acme, Sales".
            units.removeAll(QString());
            r.Company = OneLine(units.join(QStringLiteral(", ")));
        }
        if (const auto* title = card_.First(QStringLiteral("TITLE"))) r.Title = card_.Text(*title);
        Addresses(r);
        Telephones(r);
        Birthday(r);
        if (const auto* note = card_.First(QStringLiteral("NOTE"))) r.Notes = card_.Text(*note);
        Categories(r);
        // Own has to come before Others: it fills the custom fields and customs_, and Others then
        // uses only custom fields that are still empty. The other way round, Own would overwrite
        // an address placed there.
        Own(r);
        Others(r);
        // This waits until the addresses, telephones, e-mail and web pages are done, as each of
        // them may add lines, and until NOTE is read, which would replace them.
        if (!extra_.isEmpty())
            r.Notes += (r.Notes.isEmpty() ? QString() : QStringLiteral("\n")) + extra_.join(u'\n');
        // Without an FN the name is built from N, Doe and Jane giving "Doe, Jane", and without a
        // last name the company is taken.
        if (r.Name_as_Listed.isEmpty())
            r.Name_as_Listed =
                !r.Last_Name.isEmpty()
                    ? WithoutLeadingBlanks(r.Last_Name + QStringLiteral(", ") + r.First_Name)
                    : WithoutLeadingBlanks(r.Company);
        r.Name_as_Listed = WithoutLeadingBlanks(r.Name_as_Listed);
        // A name of nothing but blanks counts as none.
        if (r.Name_as_Listed.trimmed().isEmpty()) {
            whyNot = QStringLiteral("it has no name (no FN, N or ORG)");
            return false;
        }
        return true;
    }

  private:
    // For fields of a single line: each tab, CR and LF becomes a blank of its own, so CRLF gives
    // two.
    static QString OneLine(const QString& s) {
        QString t = s;
        t.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        return t;
    }

    void Addresses(PhoneRecord& r) {
        QList<const vcard::Property*> adrs = card_.All(QStringLiteral("ADR"));
        // Preferred addresses move to the front and the rest keep their order. For a work address
        // followed by a home one marked "pref", the home address becomes the primary one.
        std::stable_partition(adrs.begin(), adrs.end(), [](const vcard::Property* p) {
            return p->HasType(QStringLiteral("pref"));
        });
        struct Target {
            QString PhoneRecord::*a1, PhoneRecord::*a2, PhoneRecord::*city, PhoneRecord::*state,
                PhoneRecord::*zip, PhoneRecord::*country;
        };
        const Target targets[2] = {
            {&PhoneRecord::Primary_Address1, &PhoneRecord::Primary_Address2,
             &PhoneRecord::Primary_City, &PhoneRecord::Primary_State, &PhoneRecord::Primary_Zip,
             &PhoneRecord::Primary_Country},
            {&PhoneRecord::Secondary_Address1, &PhoneRecord::Secondary_Address2,
             &PhoneRecord::Secondary_City, &PhoneRecord::Secondary_State,
             &PhoneRecord::Secondary_Zip, &PhoneRecord::Secondary_Country}};
        for (qsizetype i = 0; i < adrs.size(); ++i) {
            const QStringList c = card_.Components(*adrs[i]);
            // The record holds two addresses; from the third on they become lines for the notes,
            // without their empty parts.
            if (i >= 2) {
                QStringList parts = c;
                parts.removeAll(QString());
                extra_.push_back(QStringLiteral("Address: ") + parts.join(QStringLiteral(", ")));
                continue;
            }
            const Target& t = targets[i];
            // By position: 0 PO box, 1 extended address, 2 street, 3 city, 4 state, 5 zip, 6
            // country. Parts that are not there read as empty.
            QString street = c.value(2), ext = c.value(1);
            // A street of two lines fills both address lines.
            if (ext.isEmpty() && street.contains(u'\n')) {
                // The rest is taken before the street is cut to its first line. A street of lines
                // A, B and C gives "A" and, once OneLine has joined the others, "B C".
                ext = street.section(u'\n', 1);
                street = street.section(u'\n', 0, 0);
            }
            // The PO box has no field and goes before the street: "PO Box 5, 1 Main St".
            if (!c.value(0).isEmpty())
                street =
                    c.value(0) + (street.isEmpty() ? QString() : QStringLiteral(", ") + street);
            r.*t.a1 = OneLine(street);
            r.*t.a2 = OneLine(ext);
            r.*t.city = OneLine(c.value(3));
            r.*t.state = OneLine(c.value(4));
            r.*t.zip = OneLine(c.value(5));
            r.*t.country = OneLine(c.value(6));
        }
    }

    void Telephones(PhoneRecord& r) {
        const QList<Number>& numbers = Numbers();
        // Gives the row in Numbers. A number often has several types, so the special ones are
        // asked first: "home,fax" is a fax, and "home,cell" belongs to the car row. A number
        // without a known type goes to the other row.
        auto slot = [&](const vcard::Property& p) -> int {
            if (p.HasType(QStringLiteral("fax"))) return 3;
            if (p.HasType(QStringLiteral("pager"))) return 4;
            if (p.HasType(QStringLiteral("cell")) || p.HasType(QStringLiteral("car"))) return 2;
            if (p.HasType(QStringLiteral("x-other"))) return 5;
            if (p.HasType(QStringLiteral("home"))) return 1;
            if (p.HasType(QStringLiteral("work"))) return 0;
            return 5;
        };
        for (const vcard::Property* p : card_.All(QStringLiteral("TEL"))) {
            const QString value = OneLine(card_.Text(*p)).trimmed();
            if (value.isEmpty()) continue;
            int i = slot(*p);
            // A number whose field is taken moves to Other, and to the notes if that is full as
            // well. Of three work numbers the first is the business one, the second the other one,
            // and the third a line in the notes.
            if (!(r.*numbers[i].number).isEmpty()) i = (r.Other_Phone.isEmpty() ? 5 : -1);
            if (i < 0) {
                QStringList types = p->Param(QStringLiteral("TYPE"));
                extra_.push_back(
                    QStringLiteral("Telephone") +
                    (types.isEmpty() ? QString() : QStringLiteral(" (") + types.join(u',') + u')') +
                    QStringLiteral(": ") + value);
                continue;
            }
            r.*numbers[i].number = value;
            const QStringList label = p->Param(QStringLiteral("X-ORAVEL-LABEL"));
            if (numbers[i].label) {
                // A label of our own wins. Without one, a cell number not marked "car" is called
                // "Mobile", so that it does not pass for a car phone; the export writes both
                // types, so its unlabelled car numbers stay unlabelled.
                if (!label.isEmpty())
                    r.*numbers[i].label = label.constFirst();
                else if (i == 2 && !p->HasType(QStringLiteral("car")))
                    r.*numbers[i].label = QStringLiteral("Mobile");
            }
            // The first preferred number wins, and the row it ended up in counts: a preferred
            // second work number placed in Other sets 6. A number sent to the notes does not get
            // here.
            if (p->HasType(QStringLiteral("pref")) && !prefSeen_) {
                r.Dial_Number = numbers[i].dial;
                prefSeen_ = true;
            }
        }
    }

    void Birthday(PhoneRecord& r) {
        // This property holds the stored text as it was, which BDAY may not be able to express, so
        // it goes first.
        if (const auto* own = card_.First(QStringLiteral("X-ORAVEL-BIRTHDATE"))) {
            r.Birthdate = card_.Text(*own);
            return;
        }
        const auto* bday = card_.First(QStringLiteral("BDAY"));
        if (!bday) return;
        const QString text = card_.Text(*bday);
        const QDate d = BirthDate(text);
        // A BDAY in another form, such as "--0105" without a year, is kept as text and not lost.
        r.Birthdate = d.isValid() ? StoredDate(d) : text;
    }

    void Categories(PhoneRecord& r) {
        QStringList names;
        for (const auto* p : card_.All(QStringLiteral("CATEGORIES"))) names += card_.List(*p);
        QStringList unknown;
        r.Categories = ical::CategoryMask(names, options_.categories, &unknown);
        // The default is for a card that names no category. A card whose names are all unknown
        // does not get it.
        if (names.isEmpty()) r.Categories = options_.defaultCategories;
        for (const QString& u : unknown)
            if (!plan_.warnings.contains(u)) {
                unknownSeen_ = true;
                const QString w = QStringLiteral(
                                      "The category \"%1\" is not in your category list; "
                                      "it was left out.")
                                      .arg(u);
                // The plan is shared by the cards of the file, so this check gives one warning for
                // a category however many cards name it.
                if (!plan_.warnings.contains(w)) plan_.warnings.push_back(w);
            }
    }

    void Own(PhoneRecord& r) {
        auto text = [&](const char* name) {
            const auto* p = card_.First(QString::fromLatin1(name));
            return p ? card_.Text(*p) : QString();
        };
        r.Salutation = text("X-ORAVEL-SALUTATION");
        r.Spouse = text("X-ORAVEL-SPOUSE");
        // The spouse is looked for in one property after another until one has text; RELATED with
        // the type "spouse" is the form of version 4.0.
        if (r.Spouse.isEmpty()) r.Spouse = text("X-SPOUSE");
        if (r.Spouse.isEmpty()) r.Spouse = text("X-EVOLUTION-SPOUSE");
        if (r.Spouse.isEmpty())
            for (const auto* p : card_.All(QStringLiteral("RELATED")))
                if (p->HasType(QStringLiteral("spouse"))) r.Spouse = card_.Text(*p);
        QString PhoneRecord::*customs[] = {&PhoneRecord::Custom1, &PhoneRecord::Custom2,
                                           &PhoneRecord::Custom3, &PhoneRecord::Custom4,
                                           &PhoneRecord::Custom5, &PhoneRecord::Custom6};
        // The property names must match those in AppendVCard, numbered from 1 while the index runs
        // from 0. The temporary bytes live until the statement ends, so the pointer is good for
        // the whole call of text().
        for (int i = 0; i < 6; ++i) {
            r.*customs[i] =
                text(QStringLiteral("X-ORAVEL-CUSTOM%1").arg(i + 1).toLatin1().constData());
            // Kept for Others, which goes through the fields in the same order as the labels.
            customs_[i] = customs[i];
        }
    }

    // E-mail addresses and web pages go into a custom field captioned for them, else the notes.
    void Others(PhoneRecord& r) {
        // Static, so the patterns are built once and not for every card.
        static const QRegularExpression mail(QStringLiteral("mail"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression web(QStringLiteral("web|url|home ?page|site"),
                                            QRegularExpression::CaseInsensitiveOption);
        // Takes the first custom field whose caption fits and which is still empty. With one field
        // called "Email" and two addresses, the first goes there and the second into the notes as
        // "E-mail: ...".
        auto place = [&](const QString& value, const QRegularExpression& caption,
                         const QString& word) {
            // Bound by the six fields and by the labels given, as either may be the smaller
            // number.
            for (int i = 0; i < 6 && i < options_.customLabels.size(); ++i)
                if (caption.match(options_.customLabels[i]).hasMatch() &&
                    (r.*customs_[i]).isEmpty()) {
                    r.*customs_[i] = value;
                    return;
                }
            extra_.push_back(word + QStringLiteral(": ") + value);
        };
        for (const auto* p : card_.All(QStringLiteral("EMAIL")))
            place(OneLine(card_.Text(*p)), mail, QStringLiteral("E-mail"));
        for (const auto* p : card_.All(QStringLiteral("URL")))
            place(OneLine(card_.Text(*p)), web, QStringLiteral("Web"));
    }

    // The card, the options and the plan are only referred to and must outlive the reader.
    const vcard::Card& card_;
    const PhoneCardOptions& options_;
    PhonePlan& plan_;
    // Lines for what found no field; Read puts them at the end of the notes.
    QStringList extra_;
    bool prefSeen_ = false;
    bool unknownSeen_ = false;
    // Null until Own has run, so Others must not use them earlier.
    QString PhoneRecord::*customs_[6] = {};
};

QString Label(const PhoneRecord& r) { return u'"' + r.Name_as_Listed + u'"'; }

}  // namespace

PhonePlan PlanVCardImport(const QByteArray& bytes, const PhoneCardOptions& options) {
    PhonePlan plan;
    // A zero byte does not belong in text of one byte a unit, but UTF-16 is full of them, so data
    // with either of its byte order marks is let through.
    if (bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        plan.refusal = QStringLiteral("This is not a vCard file: it is not text.");
        return plan;
    }
    const vcard::ReadResult read = vcard::Read(bytes);
    if (!read.isVCard) {
        plan.refusal = QStringLiteral("This is not a vCard file: it holds no BEGIN:VCARD.");
        return plan;
    }
    // The reader's issues come first, and the warnings about categories follow as the cards are
    // turned into records.
    for (const vcard::Issue& issue : read.issues) plan.warnings.push_back(issue.text);
    // Counts the cards read whole. Each ends up in entries or in skipped, so the two add up to
    // this number; cards the reader left out show only in the warnings.
    plan.cards = int(read.cards.size());
    for (const vcard::Card& card : read.cards) {
        PhoneRecord r;
        QString why;
        if (CardReader(card, options, plan).Read(r, why))
            plan.entries.push_back(std::move(r));
        else
            plan.skipped.push_back({QStringLiteral("The card on line %1").arg(card.line), why});
    }
    return plan;
}

QString PhonePlanText(const PhonePlan& plan) {
    // A refused file has no entries to count, so the reason stands alone.
    if (!plan.refusal.isEmpty()) return plan.refusal;
    const QLocale english(QLocale::English);
    // The numbers go in already formatted the English way, so 1200 reads "1,200".
    QString text = QStringLiteral("%1 listings will be added from the %2 cards of the file.")
                       .arg(english.toString(plan.entries.size()), english.toString(plan.cards));
    if (!plan.skipped.isEmpty())
        text += QStringLiteral(" %1 cards give no listing.").arg(plan.skipped.size());
    return text;
}

QStringList PhonePreviewLines(const PhonePlan& plan) {
    QStringList lines;
    // One line for each entry in the same order, so an index into the lines is also one into the
    // entries.
    lines.reserve(plan.entries.size());
    for (const PhoneRecord& r : plan.entries) {
        QString line = r.Name_as_Listed;
        // The business number is shown, or the home number when there is none. Empty texts and
        // those equal to the name are passed over: a listing Acme of the company Acme in Boston
        // reads "Acme  Boston".
        for (const QString& s : {r.Company, r.Primary_City,
                                 r.Business_Phone.isEmpty() ? r.Home_Phone : r.Business_Phone})
            if (!s.isEmpty() && s != r.Name_as_Listed) line += QStringLiteral("  ") + s;
        lines.push_back(line);
    }
    return lines;
}

InterchangeOutcome ImportPhonePlan(CalendarFiles& files, isam::Handle handle, const PhonePlan& plan,
                                   ListedName listed, const InterchangeProgress& progress) {
    PlannedFile book;
    book.handle = handle;
    book.records.reserve(plan.entries.size());
    for (const PhoneRecord& r : plan.entries)
        book.records.push_back({PhoneRecordKey(r), ToFields(r), Label(r)});
    // Decides what happens when a planned listing meets a stored one. The choice is captured by
    // value, so the function does not depend on this call's parameter.
    book.resolve = [listed](const isam::Fields& stored,
                            const PlannedRecord& planned) -> Resolution {
        PhoneRecord s, p;
        FromFields(stored, s);
        FromFields(planned.fields, p);
        // Both sides pass through CarriedMask before they are compared, so a category bit that it
        // removes cannot make two listings differ.
        s.Categories = ical::CarriedMask(s.Categories);
        p.Categories = ical::CarriedMask(p.Categories);
        // Equality is asked before the user's choice, so an identical listing counts as unchanged
        // and is not written again, even with Replace.
        if (s == p) return {Resolution::Unchanged, {}};
        if (listed == ListedName::Replace) return {Resolution::Replace, {}};
        return {Resolution::Skip, QStringLiteral("a listing of this name is already in the book")};
    };
    InterchangeOutcome out = WritePlanned(files, {book}, progress);
    // The cards that gave no listing are added to the outcome only when the import went through;
    // otherwise it tells just what WritePlanned reported.
    if (out.Done())
        for (const InterchangeSkip& s : plan.skipped) out.skipped.push_back(s);
    return out;
}

}  // namespace oravel
