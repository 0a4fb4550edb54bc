// The envelope: its return-address files, its content from an entry and the settings, and the
// #10 envelope drawn into a PDF and read back word by word.
#include <gtest/gtest.h>

#include <QDir>
#include <QPdfWriter>
#include <cmath>

#include "output/envelope.h"
#include "output/pdf_pages.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::PdfPage;
using test::PdfWord;

// Covers the envelope from stored data to paper: the return-address files are written and read,
// content is built from an entry plus settings, and that content is printed to a PDF whose words
// are located again. The functions that can fail report it as returned text, so an empty string
// means success. Expected positions are worked out in inches and multiplied by kPt, because the
// PDF reader gives boxes in points from the page's top left.
constexpr double kPt = 72;        // points an inch
// Slack for word positions, about 0.04 inches; the page size is held to 1 point instead.
constexpr double kTolerance = 3;  // points

// GoogleTest builds a new fixture for each test, so each starts with its own temporary directory,
// without settings or return files. Settings go to a config path below the data directory, apart
// from the return-address files.
class EnvelopeTest : public ::testing::Test {
  protected:
    EnvelopeTest() {
        place.configDir = dir.path() + "/config";
        place.dataDir = dir.path();
    }
    QString Pdf() const { return dir.file("envelope.pdf"); }
    // Prints `content` into the PDF and reads its pages back.
    QList<PdfPage> Print(const EnvelopeContent& content) {
        QPdfWriter writer(Pdf());
        writer.setResolution(1200);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(PrintEnvelope(content, writer), QString());
        // The writer is still in scope here, so PrintEnvelope must have finished the PDF by the
        // time it returns; otherwise the tools would read an incomplete file.
        return test::ReadPdf(Pdf());
    }
    test::TempDir dir;
    SettingsPlace place;
};

// The primary address is complete, while the secondary one has no state or zip, which shows how a
// partly filled last line is built.
PhoneRecord Entry() {
    PhoneRecord e;
    e.First_Name = "Ada";
    e.Last_Name = "Quill";
    e.Company = "Quill Works";
    e.Primary_Address1 = "12 Harbour Road";
    e.Primary_City = "Riverton";
    e.Primary_State = "OR";
    e.Primary_Zip = "97001";
    e.Secondary_Address1 = "4 Elm Lane";
    e.Secondary_City = "Lakeside";
    return e;
}

// The return address breaks lines with LF and the recipient with CR LF, so printing has to accept
// both. The fonts are in the order return address, recipient, extra line, and their sizes 10, 12
// and 9 differ so that word heights can tell the areas apart.
EnvelopeContent Content() {
    EnvelopeContent c;
    c.returnAddress = "Sender Mainhouse\n1 Dispatch Street\nSendertown";
    c.recipient = "Ada Quill\r\nQuill Works\r\n12 Harbour Road\r\nRiverton, OR 97001";
    c.extraLine = "Personal";
    c.fonts = {EnvelopeFont{"DejaVu Sans", 10}, EnvelopeFont{"DejaVu Sans", 12},
               EnvelopeFont{"DejaVu Serif", 9}};
    return c;
}

// --- Return-address files --------------------------------------------------------------------

TEST_F(EnvelopeTest, MissingReturnFilesAreCreatedEmpty) {
    for (const bool primary : {true, false}) {
        const QString name = primary ? kPrimaryReturnFile : kSecondaryReturnFile;
        // Reading is what creates the missing file; it still counts as a success with empty text.
        const ReturnAddressRead read = ReadReturnAddress(place.dataDir, primary);
        EXPECT_EQ(read.text, QString()) << name.toStdString();
        EXPECT_EQ(read.error, QString()) << name.toStdString();
        ASSERT_TRUE(QFile::exists(dir.file(name))) << name.toStdString();
        EXPECT_EQ(QFileInfo(dir.file(name)).size(), 0);
    }
}

TEST_F(EnvelopeTest, ReturnAddressesSaveAndReadBackEachInItsOwnFile) {
    // The first text uses LF and the second CR LF. Both are stored with CR LF, without doubling
    // the CR already there, and both come back with LF alone.
    ASSERT_EQ(SaveReturnAddress(place.dataDir, true, "Home\nStreet 1\nTown"), QString());
    ASSERT_EQ(SaveReturnAddress(place.dataDir, false, "Office\r\nTower 9"), QString());
    EXPECT_EQ(test::ReadAll(dir.file("Return.Dat")), QByteArray("Home\r\nStreet 1\r\nTown"));
    EXPECT_EQ(test::ReadAll(dir.file("Return2.Dat")), QByteArray("Office\r\nTower 9"));
    EXPECT_EQ(ReadReturnAddress(place.dataDir, true).text, "Home\nStreet 1\nTown");
    EXPECT_EQ(ReadReturnAddress(place.dataDir, false).text, "Office\nTower 9");
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(place.dataDir).entryList(QDir::Files).size(), 2);
}

TEST_F(EnvelopeTest, ReturnFilesOfTheOlderProgramAreFoundInAnyCaseAndRead) {
    // The bytes \xfc and \xdf are single-byte codes for ü and ß, not UTF-8. The literal is split
    // after \xdf because a following "e" would be taken as another hex digit.
    test::WriteAll(dir.file("RETURN.DAT"),
                   "M\xfcller GmbH\r\nHauptstra\xdf"
                   "e 3\r\n");
    const ReturnAddressRead read = ReadReturnAddress(place.dataDir + "/", true);
    EXPECT_EQ(read.error, QString());
    // The line break at the end of the file is not part of the text.
    EXPECT_EQ(read.text, QString::fromUtf8("Müller GmbH\nHauptstraße 3"));
    // The file found under the other spelling is used, and no second one is created beside it.
    // This check needs a file system that tells upper from lower case.
    EXPECT_FALSE(QFile::exists(dir.file("Return.Dat")));
}

TEST_F(EnvelopeTest, AnUnreadableReturnFileGivesAMessageAndIsLeftAlone) {
    // A directory bearing the file's name cannot be opened as a file, whatever rights the test
    // runs with.
    ASSERT_TRUE(QDir(place.dataDir).mkdir("Return2.Dat"));
    const ReturnAddressRead read = ReadReturnAddress(place.dataDir, false);
    EXPECT_TRUE(read.error.contains("Return2.Dat")) << read.error.toStdString();
    EXPECT_EQ(read.text, QString());
    EXPECT_TRUE(QFileInfo(dir.file("Return2.Dat")).isDir());
    // Saving must fail with a message too, and must not replace the directory.
    const QString saved = SaveReturnAddress(place.dataDir, false, "Office");
    EXPECT_TRUE(saved.contains("Return2.Dat")) << saved.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file("Return2.Dat")).isDir());
}

// --- Content ---------------------------------------------------------------------------------

TEST_F(EnvelopeTest, ContentTakesTheBlockFontsOffsetsAndOrientationFromTheSettings) {
    // Nothing has been saved yet, so this shows the defaults: Arial 10 in each area, no offsets,
    // landscape.
    const EnvelopeContent defaults = MakeEnvelope(place, Entry(), true, "Home");
    EXPECT_EQ(defaults.returnAddress, "Home");
    EXPECT_EQ(defaults.recipient,
              "Ada Quill\r\nQuill Works\r\n12 Harbour Road\r\nRiverton, OR 97001");
    EXPECT_EQ(defaults.extraLine, QString());
    for (const EnvelopeFont& f : defaults.fonts) {
        EXPECT_EQ(f.name, "Arial");
        EXPECT_EQ(f.size, 10);
    }
    EXPECT_EQ(defaults.xOffset, 0);
    EXPECT_EQ(defaults.yOffset, 0);
    EXPECT_TRUE(defaults.landscape);

    SaveEnvelopeFont(place, EnvelopeArea::ReturnAddress, {"DejaVu Serif", 8});
    SaveEnvelopeFont(place, EnvelopeArea::Extra, {"DejaVu Sans Mono", 14});
    WriteSetting(place, Setting::EFontSize[1], "none");  // not a size: the default stays
    // Index 1 is the recipient's font. A name of blanks counts as not set, so Arial stays, as
    // checked below.
    WriteSetting(place, Setting::EFontName[1], "  ");
    WriteSetting(place, Setting::XAxis, "0.25");
    // A number without a digit before the point must be read as well: "-.1" gives -0.1.
    WriteSetting(place, Setting::YAxis, "-.1");
    WriteSetting(place, Setting::Orient, "Portrait");
    WriteSetting(place, Setting::Format, "2");
    const EnvelopeContent set = MakeEnvelope(place, Entry(), false, {});
    // With no secondary state or zip, the last line ends in the blank after the city and has no
    // comma. With these settings the company line is absent too.
    EXPECT_EQ(set.recipient, "Ada Quill\r\n4 Elm Lane\r\nLakeside ");
    EXPECT_EQ(set.fonts[0].name, "DejaVu Serif");
    EXPECT_EQ(set.fonts[0].size, 8);
    EXPECT_EQ(set.fonts[1].name, "Arial");
    EXPECT_EQ(set.fonts[1].size, 10);
    EXPECT_EQ(set.fonts[2].name, "DejaVu Sans Mono");
    EXPECT_EQ(set.fonts[2].size, 14);
    EXPECT_DOUBLE_EQ(set.xOffset, 0.25);
    EXPECT_DOUBLE_EQ(set.yOffset, -0.1);
    EXPECT_FALSE(set.landscape);
}

TEST_F(EnvelopeTest, AnEntryWithoutAPostalAddressIsRefused) {
    struct Case {
        const char* name;
        PhoneRecord entry;
        bool primary;
        bool hasAddress;
    };
    // The same record gives both answers: its name and company do not make a primary address, but
    // its secondary city alone is enough for the other side.
    PhoneRecord nameOnly;
    nameOnly.First_Name = "Ada";
    nameOnly.Company = "Quill Works";
    nameOnly.Secondary_City = "Lakeside";
    PhoneRecord companyAndCity;
    companyAndCity.Company = "Quill Works";
    companyAndCity.Primary_City = "Riverton";
    PhoneRecord countryOnly;
    countryOnly.Secondary_Country = "Norway";
    const Case cases[] = {
        {"name and company, primary", nameOnly, true, false},
        {"secondary city", nameOnly, false, true},
        {"company and city", companyAndCity, true, true},
        {"no secondary", companyAndCity, false, false},
        {"country only", countryOnly, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasAddress(c.entry, c.primary), c.hasAddress) << c.name;
    }

    EnvelopeContent empty = Content();
    // Blanks and line breaks alone count as no recipient.
    empty.recipient = " \r\n ";
    EXPECT_FALSE(EnvelopeRefusal(empty).isEmpty());
    QPdfWriter writer(Pdf());
    // PrintEnvelope makes this check itself, so a caller that has not asked EnvelopeRefusal first
    // still gets the message.
    EXPECT_TRUE(PrintEnvelope(empty, writer).contains("no address"));
    EXPECT_EQ(EnvelopeRefusal(Content()), QString());
}

// --- The printed envelope --------------------------------------------------------------------

TEST_F(EnvelopeTest, AreasArePrintedWhereTheyBelongOnALandscapeNumber10Envelope) {
    struct Case {
        const char* name;
        double dx, dy;  // inches
    };
    const Case cases[] = {
        {"no offsets", 0, 0}, {"right and up", 0.25, -0.1}, {"left and down", -0.05, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvelopeContent content = Content();
        // A base of 0.2 inches keeps the return address on the page.
        content.xOffset = c.dx + 0.2;
        content.yOffset = c.dy + 0.2;
        const QList<PdfPage> pages = Print(content);
        ASSERT_EQ(pages.size(), 1);
        const PdfPage& page = pages[0];
        // A #10 envelope of 9.5 by 4.125 inches is 684 by 297 points.
        EXPECT_NEAR(page.width, 9.5 * kPt, 1);
        EXPECT_NEAR(page.height, 4.125 * kPt, 1);
        // For "right and up" this gives 0.45 * 72 = 32.4 and 0.1 * 72 = 7.2 points, so "Ada" is
        // expected at 320.4 across and 151.2 down.
        const double dx = (c.dx + 0.2) * kPt, dy = (c.dy + 0.2) * kPt;

        // Works only for words that occur once on the page; "Quill" occurs twice and would fail.
        // When nothing is found, value(0) yields a zeroed word, so the remaining checks fail
        // without a crash.
        const auto at = [&](const QString& word) {
            const QList<PdfWord> found = page.Find(word);
            EXPECT_EQ(found.size(), 1) << word.toStdString();
            return found.value(0);
        };
        // Each area's first word starts at its corner; lines follow one below the other.
        const PdfWord sender = at("Sender");
        EXPECT_NEAR(sender.xMin, dx, kTolerance);
        EXPECT_NEAR(sender.yMin, dy, kTolerance);
        const PdfWord ada = at("Ada");
        EXPECT_NEAR(ada.xMin, 4 * kPt + dx, kTolerance);
        EXPECT_NEAR(ada.yMin, 2 * kPt + dy, kTolerance);
        // The extra line shares the recipient's left edge and starts half an inch above it.
        const PdfWord personal = at("Personal");
        EXPECT_NEAR(personal.xMin, 4 * kPt + dx, kTolerance);
        EXPECT_NEAR(personal.yMin, 1.5 * kPt + dy, kTolerance);
        const PdfWord riverton = at("Riverton,");
        EXPECT_NEAR(riverton.xMin, ada.xMin, 1);
        // "Riverton," is on the fourth line, three steps below "Ada": at least 3 * 12 * 0.9 = 32.4
        // points.
        EXPECT_GT(riverton.yMin, ada.yMin + 3 * 12 * 0.9);  // four lines of 12 points
        EXPECT_LT(at("Sendertown").yMin, ada.yMin);

        // The fonts' sizes show in the word heights: 12 points against 10 and 9.
        EXPECT_GT(ada.Height(), sender.Height());
        EXPECT_GT(sender.Height(), personal.Height());
        EXPECT_EQ(test::Words(page),
                  "Sender Mainhouse 1 Dispatch Street Sendertown Personal Ada Quill Quill Works 12 "
                  "Harbour Road Riverton, OR 97001");
    }
}

TEST_F(EnvelopeTest, AFaceThatIsNotInstalledStillPrintsAndPortraitKeepsThePaper) {
    EnvelopeContent content = Content();
    // Two fonts name an unknown face and the third has neither name nor size; each area must still
    // print its words.
    content.fonts = {EnvelopeFont{"No Such Face Anywhere", 10},
                     EnvelopeFont{"No Such Face Anywhere", 10}, EnvelopeFont{"", 0}};
    content.landscape = false;
    QPdfWriter writer(Pdf());
    // The writer arrives as Letter landscape with half-inch margins. Printing must turn it to
    // portrait, yet keep the Letter size instead of switching to the envelope's.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                     QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
    ASSERT_EQ(PrintEnvelope(content, writer), QString());
    const QList<PdfPage> pages = test::ReadPdf(Pdf());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(pages[0].width, 8.5 * kPt, 1);
    EXPECT_NEAR(pages[0].height, 11 * kPt, 1);
    for (const char* word : {"Sender", "Ada", "Riverton,", "Personal"})
        EXPECT_TRUE(pages[0].Has(word)) << word;
    // The 4 inches count from the paper's edge: if the half-inch margin were added, the word would
    // be 36 points further right.
    EXPECT_NEAR(pages[0].Find("Ada").value(0).xMin, 4 * kPt, kTolerance);
}

TEST_F(EnvelopeTest, AnEnvelopeWithoutReturnAddressOrExtraLinePrintsOnlyTheRecipient) {
    EnvelopeContent content = Content();
    content.returnAddress.clear();
    content.extraLine.clear();
    const QList<PdfPage> pages = Print(content);
    ASSERT_EQ(pages.size(), 1);
    // Empty areas leave no words behind, and the recipient still prints in full.
    EXPECT_EQ(test::Words(pages[0]), "Ada Quill Quill Works 12 Harbour Road Riverton, OR 97001");
}

TEST_F(EnvelopeTest, AFileThatCannotBeWrittenGivesAMessage) {
    // The directories in this path do not exist, so the file cannot be opened; the failure must
    // come back as text from PrintEnvelope.
    QPdfWriter writer(dir.file("missing/dir/envelope.pdf"));
    EXPECT_FALSE(PrintEnvelope(Content(), writer).isEmpty());
}

}  // namespace
}  // namespace oravel
