// vCard in and out: the reader on a table of awkward files, the writer's folding and escaping,
// and whole imports and exports of a telephone book (round trip, a second import, listed
// names, Cancel).
#include <gtest/gtest.h>

#include "interchange/vcard.h"
#include "interchange/vcard_phone.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

PhoneCardOptions CardOptions() {
    PhoneCardOptions o;
    o.categories = QStringList(18, QString());
    o.categories[0] = "Family";
    o.categories[4] = "Clients";
    o.customLabels = {"E-mail", "Account", "", "", "", "Web page"};
    return o;
}

struct CardCase {
    const char* name;
    QByteArray file;
    // The listings read, each as "Name|Company|Business|Home|Car/Car_Label|Fax|City|Notes".
    QStringList listings;
    const char* issue;  // part of a warning or refusal, or nullptr
};

QString Summary(const PhoneRecord& r) {
    return QStringList{r.Name_as_Listed,
                       r.Company,
                       r.Business_Phone,
                       r.Home_Phone,
                       r.Car_Phone + "/" + r.Car_Label,
                       r.Fax_Phone,
                       r.Primary_City,
                       r.Notes}
        .join("|");
}

class AwkwardCards : public ::testing::TestWithParam<CardCase> {};

TEST_P(AwkwardCards, ReadAsListings) {
    const CardCase& c = GetParam();
    const PhonePlan plan = PlanVCardImport(c.file, CardOptions());
    QStringList got;
    for (const PhoneRecord& r : plan.entries) got.push_back(Summary(r));
    EXPECT_EQ(got, c.listings);
    if (c.issue) {
        QStringList said = plan.warnings;
        said.push_back(plan.refusal);
        for (const InterchangeSkip& s : plan.skipped) said.push_back(s.reason);
        EXPECT_TRUE(said.join("\n").contains(c.issue)) << said.join("\n").toStdString();
    }
}

const CardCase kCards[] = {
    {"Version30WithTypesAndEscapes",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Smith\\, John\r\nN:Smith;John;;;\r\nORG:Acme;Sales\r\n"
     "TEL;TYPE=WORK,VOICE:555-1000\r\nTEL;TYPE=HOME:555-2000\r\nTEL;TYPE=CELL:555-3000\r\n"
     "TEL;TYPE=FAX:555-4000\r\nADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\n"
     "NOTE:Line one\\nline two\\; done\r\nEND:VCARD\r\n",
     {"Smith, John|Acme, Sales|555-1000|555-2000|555-3000/Mobile|555-4000|Springfield|Line "
      "one\nline two; done"},
     nullptr},
    {"FoldedLines",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\n  Vogel\r\nNOTE:a long no\r\n\tte\r\nEND:VCARD\r\n",
     {"Anna Vogel||||/|||a long note"},
     nullptr},
    {"Version21QuotedPrintableLatin1",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:M\xFCller;J\xF6rg\r\n"
     "TEL;WORK;VOICE:0301234\r\n"
     "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Gr=C3=BC=C3=9Fe=0D=0Aaus =\r\nBerlin\r\n"
     "END:VCARD\r\n",
     {"M\u00FCller, J\u00F6rg||0301234||/|||Gr\u00FC\u00DFe\r\naus Berlin"},
     nullptr},
    {"Version40PrefAndEmail",
     "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bob "
     "Lee\r\nTEL;VALUE=uri;TYPE=\"voice,home\";PREF=1:tel:+1-555\r\n"
     "EMAIL:bob@example.com\r\nURL:https://bob.example\r\nEMAIL:bob2@example.com\r\nEND:VCARD\r\n",
     {"Bob Lee|||tel:+1-555|/|||E-mail: bob2@example.com"},
     nullptr},
    {"MoreNumbersThanFieldsGoToNotes",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Busy\r\nTEL;TYPE=WORK:1\r\nTEL;TYPE=WORK:2\r\n"
     "TEL;TYPE=WORK:3\r\nEND:VCARD\r\n",
     {"Busy||1||/|||Telephone (WORK): 3"},
     nullptr},
    {"NoNameSkipped",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:555\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\n"
     "N:;;;;\r\nORG:Widgets Ltd\r\nEND:VCARD\r\n",
     {"Widgets Ltd|Widgets Ltd|||/|||"},
     "no name"},
    {"BadUtf8ReadAsWindows1252",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ren\xE9\r\nEND:VCARD\r\n",
     {"Ren\u00E9||||/|||"},
     "not valid UTF-8"},
    {"CutShortCardLeftOut",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Whole\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Half",
     {"Whole||||/|||"},
     "cut short"},
    {"LineWithoutColon",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kept\r\ngarbage\r\nEND:VCARD\r\n",
     {"Kept||||/|||"},
     "Line 4 has no \":\""},
    {"AgentCardInside",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss;Big\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\n"
     "N:Helper;Little\r\nEND:VCARD\r\nEND:VCARD\r\n",
     {"Boss, Big||||/|||"},
     nullptr},
    {"UnknownVersion",
     "BEGIN:VCARD\r\nVERSION:5.0\r\nFN:Future\r\nEND:VCARD\r\n",
     {},
     "unknown version 5.0"},
    {"NotAVCard", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", {}, "not a vCard file"},
};

INSTANTIATE_TEST_SUITE_P(Files, AwkwardCards, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VCardWriter, FoldsAtSeventyFiveOctetsBetweenCharactersAndReadsBack) {
    vcard::Writer w;
    w.BeginCard();
    // Two-, three- and four-byte characters, so the folds fall beside each kind.
    QString text = QString(40, QChar(0x00E4)) + ", ; \\ and\na new line";
    for (int i = 0; i < 30; ++i) text += QString::fromUtf8(i % 2 ? "\u20AC" : "\U0001F600");
    w.AddText("NOTE", text);
    w.EndCard();
    for (const QByteArray& line : w.Bytes().split('\n')) {
        EXPECT_LE(line.size(), 76);  // 75 and the CR
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line) << "split inside a character";
    }
    const vcard::ReadResult read = vcard::Read(w.Bytes());
    ASSERT_EQ(read.cards.size(), 1);
    EXPECT_EQ(read.cards[0].Text(*read.cards[0].First("NOTE")), text);
    EXPECT_TRUE(read.issues.isEmpty());
}

TEST(VCardReader, HugeValueIsLeftOutWithAMessage) {
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Big\r\nNOTE:" +
                            QByteArray(vcard::kMaxValueBytes + 10, 'x') + "\r\nEND:VCARD\r\n";
    const PhonePlan plan = PlanVCardImport(card, CardOptions());
    ASSERT_EQ(plan.entries.size(), 1);
    EXPECT_EQ(plan.entries[0].Notes, QString());
    EXPECT_TRUE(plan.warnings.join(" ").contains("larger than 1 MB"));
}

class PhoneInterchange : public test::CalendarSetTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets(true)); }

    static PhoneRecord Full() {
        PhoneRecord r;
        r.Name_as_Listed = "Vogel, Anna";
        r.Company = "Vogel & Sons";
        r.Title = "Dentist";
        r.Primary_Address1 = "Hauptstr. 1";
        r.Primary_Address2 = "Hinterhaus; 2. OG";
        r.Primary_City = "Berlin";
        r.Primary_State = "BE";
        r.Primary_Zip = "10115";
        r.Primary_Country = "Germany";
        r.Last_Name = "Vogel";
        r.First_Name = "Anna";
        r.Secondary_Address1 = "Seeweg 5";
        r.Secondary_City = "Potsdam";
        r.Business_Phone = "030 1234";
        r.Home_Phone = "030 5678";
        r.Car_Phone = "0170 1111";
        r.Car_Label = "Mobile";
        r.Fax_Phone = "030 1235";
        r.Fax_Label = "Office fax";
        r.Categories = "100010000000000000";
        r.Notes = "Prefers mornings,\nnever Fridays";
        r.Salutation = "Dear Anna";
        r.Birthdate = "March 04, 1970";
        r.Spouse = "Jan";
        r.Custom1 = "anna@example.com";
        r.Custom2 = "K-42";
        r.Custom6 = "https://vogel.example";
        r.Dial_Number = 3;
        r.Pager_Phone = "0190 22";
        r.Other_Phone = "030 9999";
        r.Pager_Label = "Beeper";
        r.Other_Label = "Practice";
        return r;
    }

    InterchangeOutcome Import(const QByteArray& text, ListedName listed = ListedName::Skip,
                              InterchangeProgress progress = {}) {
        const PhonePlan plan = PlanVCardImport(text, CardOptions());
        EXPECT_EQ(plan.refusal, QString());
        return ImportPhonePlan(files, files.phone, plan, listed, progress);
    }
};

TEST_F(PhoneInterchange, RoundTripKeepsEveryFieldAndASecondImportAddsNothing) {
    PhoneRecord odd;
    odd.Name_as_Listed = "Acme Widgets";
    odd.Company = "Acme Widgets";
    odd.Birthdate = "spring 1980";  // no date: carried as it stands
    odd.Dial_Number = 1;
    WritePhone(Full());
    WritePhone(odd);
    const PhoneExport out = ExportPhoneBook(files, files.phone, CardOptions());
    ASSERT_EQ(out.code, 0);
    EXPECT_EQ(out.cards, 2);
    EXPECT_TRUE(out.text.contains("BDAY:1970-03-04"));
    EXPECT_TRUE(out.text.contains("CATEGORIES:Family,Clients"));
    EXPECT_EQ(out.text.count("UID:oravel-W-"), 2);

    ASSERT_EQ(engine->VMXClose(files.phone), 0);
    ASSERT_EQ(CreateFileSet(*engine, files.place.dataDir + "copy", 0, 0, kPhoneFormat), 0);
    ASSERT_EQ(engine->VMXOpen(files.place.dataDir + "copy", 0, 3, files.phone), 0);
    const InterchangeOutcome in = Import(out.text);
    EXPECT_EQ(in.added, 2) << InterchangeSummaryText(in).toStdString();
    PhoneRecord back;
    ASSERT_TRUE(GetPhone("Vogel, Anna", back));
    EXPECT_EQ(back, Full());
    ASSERT_TRUE(GetPhone("Acme Widgets", back));
    EXPECT_EQ(back, odd);

    const InterchangeOutcome again = Import(out.text);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.unchanged, 2);
    EXPECT_EQ(RecordCount(files.phone), 2);
}

TEST_F(PhoneInterchange, ListedNameIsSkippedOrReplacedAsChosen) {
    PhoneRecord stored = Full();
    stored.Notes = "old notes";
    WritePhone(stored);
    const QByteArray card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:vogel, anna\r\nNOTE:new\r\nEND:VCARD\r\n";
    const InterchangeOutcome skipped = Import(card, ListedName::Skip);
    ASSERT_EQ(skipped.skipped.size(), 1);
    EXPECT_EQ(skipped.skipped[0].reason, "a listing of this name is already in the book");
    PhoneRecord r;
    ASSERT_TRUE(GetPhone("Vogel, Anna", r));
    EXPECT_EQ(r.Notes, "old notes");
    const InterchangeOutcome replaced = Import(card, ListedName::Replace);
    EXPECT_EQ(replaced.updated, 1);
    ASSERT_TRUE(GetPhone("Vogel, Anna", r));
    EXPECT_EQ(r.Notes, "new");
    EXPECT_EQ(RecordCount(files.phone), 1);
}

TEST_F(PhoneInterchange, CancelLeavesTheBookAsItWas) {
    QByteArray cards;
    for (int i = 0; i < 700; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + QByteArray::number(i) +
                 "\r\nEND:VCARD\r\n";
    InterchangeProgress progress;
    int rounds = 0;
    progress.cancelRequested = [&] { return ++rounds == 2; };
    const InterchangeOutcome out = Import(cards, ListedName::Skip, progress);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(RecordCount(files.phone), 0);
}

TEST_F(PhoneInterchange, ExportShowsProgressAndCancelWritesNothing) {
    for (int i = 0; i < 10; ++i) {
        PhoneRecord r;
        r.Name_as_Listed = "Person " + QString::number(i);
        WritePhone(r);
    }
    QList<qint64> shown;
    InterchangeProgress progress;
    progress.eventInterval = 3;
    progress.progress = [&](qint64 done, qint64 total) { shown << done << total; };
    const PhoneExport whole = ExportPhoneBook(files, files.phone, CardOptions(), {}, progress);
    EXPECT_EQ(whole.cards, 10);
    EXPECT_EQ(shown, (QList<qint64>{3, 10, 6, 10, 9, 10}));

    progress.cancelRequested = [&] { return shown.size() >= 8; };
    const PhoneExport cancelled = ExportPhoneBook(files, files.phone, CardOptions(), {}, progress);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.text.isEmpty());
}

TEST_F(PhoneInterchange, ExportOfTheFilteredListOnly) {
    WritePhone(Full());
    PhoneRecord other;
    other.Name_as_Listed = "Zed";
    other.Categories = "010000000000000000";
    WritePhone(other);
    CategoryFilter filter;
    filter.mask = "100000000000000000";
    const PhoneExport out = ExportPhoneBook(files, files.phone, CardOptions(), filter);
    EXPECT_EQ(out.cards, 1);
    EXPECT_FALSE(out.text.contains("FN:Zed"));
}

}  // namespace
}  // namespace oravel
