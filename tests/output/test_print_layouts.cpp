// The page layout file: its bytes, a missing or damaged file, saving; and the print dialog's
// rules without a window: units, standard sizes, the save checks and the print-time defaults.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "output/print_layouts.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::ReadAll;
using test::WriteAll;

// A record spelled out byte by byte: each text a 16-bit little-endian length and its bytes.
QByteArray Record(std::initializer_list<QByteArray> texts) {
    // The low byte goes first: "Smith & Co." is 11 bytes long, so it is stored as 0x0b, 0x00 and
    // then its 11 characters. An empty text is just two zero bytes.
    QByteArray r;
    for (const QByteArray& t : texts) {
        r.append(char(t.size() & 0xff));
        r.append(char(t.size() >> 8));
        r.append(t);
    }
    // The zero bytes that fill the record up also stand for empty texts, so Record({}) holds nine
    // empty texts and Record({"9"}) leaves the other eight empty.
    r.append(kLayoutRecordSize - r.size(), '\0');
    return r;
}

// The fields are set in the order in which a record holds them, width before length. Tests change
// single fields of the returned copy; kWeeklyRecord must be kept equal to these values.
PrintPageSettings Weekly() {
    PrintPageSettings s;
    s.topMargin = ".50";
    s.titleSize = "12";
    s.leftMargin = ".25";
    s.headerText = "Smith & Co.";
    s.width = "7.25";
    s.length = "9.75";
    s.orientation = "2";
    s.fontName = "Arial";
    s.fontSize = "8";
    return s;
}

// Spelled out by hand instead of asking EncodeLayoutRecord, so that a change of the field order or
// of the length format shows up as a difference. The nine lengths take 18 bytes and the texts 34,
// which leaves 76 zero bytes.
const QByteArray kWeeklyRecord =
    Record({".50", "12", ".25", "Smith & Co.", "7.25", "9.75", "2", "Arial", "8"});

// Compares the texts as they are, so ".50" and "0.50" count as different. A new field of
// PrintPageSettings has to be added here, or the tests would not notice that it gets lost.
bool Same(const PrintPageSettings& a, const PrintPageSettings& b) {
    return a.topMargin == b.topMargin && a.titleSize == b.titleSize &&
           a.leftMargin == b.leftMargin && a.headerText == b.headerText && a.width == b.width &&
           a.length == b.length && a.orientation == b.orientation && a.fontName == b.fontName &&
           a.fontSize == b.fontSize;
}

// GoogleTest builds a new fixture for each test, so each has a scratch directory object of its own
// and does not depend on the order in which the tests run.
class LayoutFileTest : public ::testing::Test {
  protected:
    // The trailing slash is needed because the file name is put straight behind this text, as the
    // messages for a directory that does not exist show.
    QString Data() const { return dir.path() + "/"; }
    QString File() const { return dir.file(kLayoutFileName); }
    test::TempDir dir;
};

// Layouts count from 1, so layout 5 starts at byte 4 * 128 = 512. Saving it where no file exists
// yet must still give all nine records, the other eight filled with zeros.
TEST_F(LayoutFileTest, ASavedLayoutIsItsRecordByteForByte) {
    ASSERT_EQ(SavePageLayout(Data(), 5, Weekly(), false).problem, "");
    const QByteArray file = ReadAll(File());
    // The sizes are plain numbers here, so a changed constant in the program cannot change the
    // expectation along with it.
    ASSERT_EQ(file.size(), 9 * 128);
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(file.mid(n * 128, 128), n == 4 ? kWeeklyRecord : QByteArray(128, '\0'))
            << "record " << n + 1;

    const LayoutLoad load = ReadPageLayout(Data(), 5);
    EXPECT_EQ(load.problem, "");
    EXPECT_TRUE(Same(load.settings, Weekly()));
    // A record of zeros holds nine texts of length 0, so a layout that was never saved reads as
    // default settings.
    EXPECT_TRUE(Same(ReadPageLayout(Data(), 4).settings, PrintPageSettings{}));
}

TEST_F(LayoutFileTest, ReadsFilesOfOlderProgramsAndTheirCodePage) {
    // Latin-1 bytes from an older program; a file that stops where the ninth record's texts
    // end; a name in other letter case.
    const QByteArray latin = Record({"1", "", "1", "Caf\xe9", "", "", "", "Arial", ""});
    // Nine records in all: layout 1 empty, layout 2 in Latin-1, six empty ones and layout 9, of
    // which the cut below leaves 18 bytes.
    QByteArray file = QByteArray(128, '\0') + latin + QByteArray(6 * 128, '\0') + Record({});
    // Nine lengths of two bytes are the least a record can have, so 8 * 128 + 18 = 1042 bytes
    // still hold the whole of layout 9 while its texts are empty.
    file.truncate(8 * 128 + 18);
    WriteAll(dir.file("reports.iss"), file);

    const LayoutLoad load = ReadPageLayout(Data(), 2);
    EXPECT_EQ(load.problem, "");
    // The single byte 0xe9 is not valid UTF-8 here, so the reader has to take the text as Latin-1
    // to get the accented letter.
    EXPECT_EQ(load.settings.headerText, QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(ReadPageLayout(Data(), 9).problem, "");
    EXPECT_EQ(ReadAll(dir.file("reports.iss")), file) << "reading writes nothing";
    // The file was found under its lower-case name; a second one in the program's own spelling
    // would leave two layout files side by side.
    EXPECT_FALSE(QFile::exists(File()));

    // Saved again, the text is UTF-8 and the file gets its full size.
    ASSERT_EQ(SavePageLayout(Data(), 2, load.settings, false).problem, "");
    const QByteArray saved = ReadAll(dir.file("reports.iss"));
    EXPECT_EQ(saved.size(), 9 * 128);
    // The accented letter now takes two bytes, so the header's length grows from 4 to 5 and the
    // texts behind it move by one byte.
    EXPECT_EQ(saved.mid(128, 128), Record({"1", "", "1", "Caf\xc3\xa9", "", "", "", "Arial", ""}));
}

TEST_F(LayoutFileTest, AMissingOrEmptyFileGetsNineEmptyRecords) {
    for (const bool empty : {false, true}) {
        // Reading creates the file, so the first pass leaves one behind. It has to go before the
        // next pass sets up its own state.
        QFile::remove(File());
        if (empty) WriteAll(File(), {});
        // Here a plain read writes: the missing or empty file becomes 1152 zero bytes, which
        // counts neither as a problem nor as damage.
        const LayoutLoad load = ReadPageLayout(Data(), 3);
        EXPECT_EQ(load.problem, "");
        EXPECT_FALSE(load.damaged);
        EXPECT_TRUE(Same(load.settings, PrintPageSettings{}));
        EXPECT_EQ(ReadAll(File()), QByteArray(9 * 128, '\0')) << "empty file: " << empty;
    }
}

TEST_F(LayoutFileTest, ADamagedFileIsNamedAndLeftAlone) {
    QByteArray pastRecord = QByteArray(9 * 128, '\0');
    // The first two texts take 2 + 3 and 2 + 2 bytes, so the left margin's length is at offsets 9
    // and 10. Setting its high byte to 200 below makes it 200 * 256 + 3 = 51203.
    pastRecord.replace(2 * 128, 128, Record({".50", "12", ".50", "x"}));
    pastRecord[2 * 128 + 10] = char(200);  // the left margin's length points past record 3
    // With "1.25" the ninth record needs 18 + 4 = 22 bytes, and the cut leaves 20. The file is
    // then 1044 bytes long, more than the 1042 that pass when the texts are empty, so the size
    // alone cannot tell whether the last record is whole.
    QByteArray cutLast = QByteArray(8 * 128, '\0') + Record({"1.25"});
    cutLast.truncate(8 * 128 + 20);  // the ninth record stops inside its lengths
    const struct {
        const char* what;
        QByteArray content;
        const char* phrase;
    } cases[] = {
        {"short", QByteArray(100, '\0'),
         "is damaged: it is 100 bytes long, too short to hold the 9 layouts of 128 bytes."},
        {"oversized", kWeeklyRecord.repeated(9) + "x",
         "is damaged: it is 1153 bytes long, longer than the 1152 bytes of its 9 layouts."},
        {"length past its record", pastRecord,
         "is damaged: the texts of layout 3 run past the end of its record."},
        {"last record cut", cutLast,
         "is damaged: the texts of layout 9 run past the end of its record."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(File(), c.content);
        // Damage in another record, or at the end of the file, is enough to fail the load. The
        // oversized file even holds Weekly() as layout 1, yet the settings come back as defaults.
        const LayoutLoad load = ReadPageLayout(Data(), 1);
        EXPECT_TRUE(load.damaged);
        // A load puts more text behind the phrase, so only the start is compared. The problem of a
        // refused save, further down, ends with the phrase.
        EXPECT_TRUE(load.problem.startsWith("The page layout file \"" + File() + "\" " + c.phrase))
            << load.problem.toStdString();
        EXPECT_TRUE(load.problem.contains("left as it is")) << load.problem.toStdString();
        EXPECT_TRUE(Same(load.settings, PrintPageSettings{}));

        // A save is refused unless the user agreed to the repair.
        const LayoutSave refused = SavePageLayout(Data(), 1, Weekly(), false);
        EXPECT_TRUE(refused.damaged);
        EXPECT_EQ(refused.problem, "The page layout file \"" + File() + "\" " + c.phrase)
            << refused.problem.toStdString();
        // Both the load and the refused save have run by now, and neither may have changed a byte.
        EXPECT_EQ(ReadAll(File()), c.content);
    }
}

TEST_F(LayoutFileTest, ARepairKeepsTheRecordsThatStillRead) {
    QByteArray content = QByteArray(9 * 128, '\0');
    content.replace(0, 128, kWeeklyRecord);
    content.replace(3 * 128, 128, Record({"9"}));
    // The first length becomes 255, more than the 126 bytes that follow it in its record.
    content[3 * 128] = char(0xff);  // layout 4 is broken
    // Layout 7 stands behind the broken one. It can be kept because each record starts at a
    // multiple of 128, whatever the lengths in the record before it say.
    content.replace(6 * 128, 128, Record({"", "", "", "Keep me"}));
    // Eight bytes too many make the file oversized as well, so the repair meets two kinds of
    // damage at once and must also drop the end.
    WriteAll(File(), content + "trailing");

    PrintPageSettings mine;
    mine.fontName = "Serif";
    // The last argument is the user's consent to the repair; with false, a save into a damaged
    // file is refused.
    ASSERT_EQ(SavePageLayout(Data(), 2, mine, true).problem, "");
    const QByteArray file = ReadAll(File());
    ASSERT_EQ(file.size(), 9 * 128);
    EXPECT_EQ(file.mid(0, 128), kWeeklyRecord);
    // The optional is read without a check, which relies on these short texts fitting into a
    // record.
    EXPECT_EQ(file.mid(128, 128), *EncodeLayoutRecord(mine));
    EXPECT_EQ(file.mid(3 * 128, 128), QByteArray(128, '\0'));
    EXPECT_EQ(ReadPageLayout(Data(), 7).settings.headerText, "Keep me");
}

TEST_F(LayoutFileTest, SavingChangesOnlyItsOwnRecord) {
    ASSERT_EQ(SavePageLayout(Data(), 1, Weekly(), false).problem, "");
    PrintPageSettings notes = Weekly();
    // The accented letter is two bytes in UTF-8, so this text comes back whole only if its length
    // counts bytes and not characters.
    notes.headerText = QString::fromUtf8("Zo\xc3\xab's notes");
    ASSERT_EQ(SavePageLayout(Data(), 9, notes, false).problem, "");
    PrintPageSettings changed = Weekly();
    changed.fontSize = "11";
    // Layout 1 is saved again after layout 9, so a save that started a fresh file or stopped
    // writing after its own record would lose the notes.
    ASSERT_EQ(SavePageLayout(Data(), 1, changed, false).problem, "");

    EXPECT_TRUE(Same(ReadPageLayout(Data(), 1).settings, changed));
    EXPECT_TRUE(Same(ReadPageLayout(Data(), 9).settings, notes));
    // Layouts 2 to 8, bytes 128 to 1023, were never saved and must still be zero.
    EXPECT_EQ(ReadAll(File()).mid(128, 7 * 128), QByteArray(7 * 128, '\0'));
}

TEST_F(LayoutFileTest, TextsTooLongForARecordOrAnUnwritablePlaceAreRefused) {
    ASSERT_EQ(SavePageLayout(Data(), 1, Weekly(), false).problem, "");
    const QByteArray before = ReadAll(File());

    // 18 bytes of lengths and 110 of text fill a record exactly.
    PrintPageSettings fits;
    fits.headerText = QString(110, 'h');
    EXPECT_TRUE(EncodeLayoutRecord(fits).has_value());
    PrintPageSettings tooLong = Weekly();
    // The header alone would fit. With the 34 - 11 = 23 bytes of the other texts it makes 123,
    // over the limit of 110, so it is the sum that counts.
    tooLong.headerText = QString(100, 'h');
    EXPECT_EQ(SavePageLayout(Data(), 1, tooLong, false).problem,
              "This page layout is too long to be saved: a layout holds 110 bytes of text. Please "
              "shorten the header text.");
    // The length has to be tested before the file is touched, so that a refused save leaves the
    // earlier layout in place.
    EXPECT_EQ(ReadAll(File()), before);

    // This directory is never made. Saving and loading each have to give that as the reason, in
    // their own words.
    const QString nowhere = dir.file("gone") + "/";
    EXPECT_EQ(SavePageLayout(nowhere, 1, Weekly(), false).problem,
              "The page layout could not be saved in \"" + nowhere + kLayoutFileName +
                  "\": its directory does not exist.");
    const LayoutLoad load = ReadPageLayout(nowhere, 1);
    EXPECT_EQ(load.problem, "The page layout file \"" + nowhere + kLayoutFileName +
                                "\" could not be made: its directory does not exist. Page "
                                "layouts cannot be saved until it can.");
    // Without a file there is nothing to repair, so a missing directory must not be reported as
    // damage.
    EXPECT_FALSE(load.damaged);
}

TEST_F(LayoutFileTest, APdfPlaceThatCannotTakeTheFileIsNamed) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // An ordinary file that a case below uses as if it were a directory, which has to give a
    // different message from a directory that is missing.
    WriteAll(dir.file("plain"), "x");
    // The old content shows afterwards whether the check opened the file in a way that empties it.
    WriteAll(dir.file("kept.pdf"), "old pages");
    const QString sub = dir.file("sub");
    const struct {
        QString path;
        QString message;  // empty: the file can be written
    } cases[] = {
        {dir.file("new.pdf"), ""},
        {dir.file("kept.pdf"), ""},
        {"", "Please enter the name of the PDF file."},
        {dir.file("none/out.pdf"), "The PDF file \"" + dir.file("none/out.pdf") +
                                       "\" cannot be written: its directory does not exist."},
        {dir.file("plain/out.pdf"), "The PDF file \"" + dir.file("plain/out.pdf") +
                                        "\" cannot be written: \"" + dir.file("plain") +
                                        "\" is not a directory."},
        {sub, "The PDF file \"" + sub + "\" cannot be written: it is a directory."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfFileProblem(c.path), c.message) << c.path.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("new.pdf"))) << "the check leaves no file behind";
    EXPECT_EQ(ReadAll(dir.file("kept.pdf")), "old pages") << "an existing file is not cut";
}

// The check as a user without write access to the directory sees it: the superuser writes
// anywhere, so under it the check runs in a child process that has become "nobody".
QString PdfProblemWithoutAccess(const QString& path) {
    // An ordinary user is held back by the directory's permissions, so the check can run in this
    // process.
    if (::geteuid() != 0) return PdfFileProblem(path);
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    // A superuser process that sets its user this way cannot go back, so the change is made in a
    // child and the test program keeps its own rights.
    const pid_t child = ::fork();
    // The child has to end inside this block: if it returned, it would carry on with the tests as
    // a second copy of the program. _exit also skips the flushing of output buffers copied from
    // the parent, which could print their text twice.
    if (child == 0) {
        ::close(pipe[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        // After the fork the child works on its own copy of the memory, so the answer has to
        // travel through the pipe, as UTF-8 bytes.
        const QByteArray answer = PdfFileProblem(path).toUtf8();
        const bool written =
            ::write(pipe[1], answer.constData(), size_t(answer.size())) == ssize_t(answer.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    QByteArray answer;
    char buffer[512];
    // read returns 0 only when no write end is open any more, which is why the parent has closed
    // its own copy above; otherwise this loop would wait forever. A long answer arrives in pieces
    // of at most 512 bytes.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed change of user (2), an incomplete write (1) or a signal gives a text that equals no
    // expected message, so the test fails instead of trusting a partial answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
    return QString::fromUtf8(answer);
}

TEST_F(LayoutFileTest, APdfInADirectoryWithoutWriteAccessIsNamed) {
    // Others may look into the scratch directory but write only where they may.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString locked = dir.file("locked");
    // Neither the owner nor others may write: the first counts when the tests run as an ordinary
    // user, the second when the child has become "nobody".
    ASSERT_TRUE(QFile::setPermissions(
        locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    EXPECT_EQ(PdfProblemWithoutAccess(locked + "/out.pdf"),
              "The PDF file \"" + locked +
                  "/out.pdf\" cannot be written: the directory may not be written to.");
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PrintLayoutRules, LengthsShowInTheUnitOfMeasures) {
    const Measure inches = MeasureOf("1");
    const Measure mm = MeasureOf("25.4");
    // Only "25.4", the millimetres in an inch, is seen to select millimetres; an empty text and a
    // number such as "2" fall back to inches.
    EXPECT_FALSE(MeasureOf("").millimetres);
    EXPECT_FALSE(MeasureOf("2").millimetres);
    EXPECT_EQ(MeasureCaption(inches), "Measurements in Inches");
    EXPECT_EQ(MeasureCaption(mm), "Measurements in Millimeters");
    const struct {
        const char* stored;
        const char* inches;
        const char* mm;
    } cases[] = {
        {".50", ".50", "13"}, {"9.75", "9.75", "248"}, {"0.25", ".25", "6"}, {"12", "12.00", "305"},
        {"", "", ""},
    };
    // Inches show two decimals and no leading zero, millimetres are whole: .50 * 25.4 = 12.7 shows
    // as 13 and 9.75 * 25.4 = 247.65 as 248. An empty length stays empty in both units and does
    // not turn into zero.
    for (const auto& c : cases) {
        EXPECT_EQ(ShownLength(c.stored, inches), c.inches) << c.stored;
        EXPECT_EQ(ShownLength(c.stored, mm), c.mm) << c.stored;
    }
    // 13 / 25.4 is about .512, so a stored .50 that is shown as 13 and stored again comes back as
    // .51.
    EXPECT_EQ(StoredLength("13", mm), ".51");
    EXPECT_EQ(StoredLength("254", mm), "10.00");
    EXPECT_EQ(StoredLength(".5", inches), ".50");
    EXPECT_EQ(StoredLength("", mm), "");
}

TEST(PrintLayoutRules, StandardSizesSetEverythingButTheHeader) {
    const struct {
        const char* orientation;
        const char* length;
        const char* width;
        const char* margin;
        const char* fontSize;
        const char* titleSize;
    } expected[] = {
        {"1", "9.75", "7.25", ".50", "8", "12"},
        {"2", "7.25", "4.25", ".50", "6", "10"},
        {"1", "8.50", "5.50", ".50", "8", "12"},
        {"2", "6.25", "3.25", ".25", "5", "10"},
    };
    PrintPageSettings start;
    // The header and the font both differ from what a standard size would give, so the loop can
    // show that the first survives and the second is replaced.
    start.headerText = "Mine";
    start.fontName = "Serif";
    // The rows follow the order of kStandardSizes, whose index WithStandardSize takes; a size
    // moved there needs its row moved too.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kStandardSizes[size_t(i)].caption);
        const PrintPageSettings s = WithStandardSize(start, i);
        EXPECT_EQ(s.orientation, expected[i].orientation);
        EXPECT_EQ(s.length, expected[i].length);
        EXPECT_EQ(s.width, expected[i].width);
        EXPECT_EQ(s.topMargin, expected[i].margin);
        EXPECT_EQ(s.leftMargin, expected[i].margin);
        EXPECT_EQ(s.fontSize, expected[i].fontSize);
        EXPECT_EQ(s.titleSize, expected[i].titleSize);
        EXPECT_EQ(s.fontName, "Arial");
        EXPECT_EQ(s.headerText, "Mine");
    }
    EXPECT_TRUE(IsNotesHeader("Notes for: Smith"));
    EXPECT_FALSE(IsNotesHeader("Notes for Smith"));
}

TEST(PrintLayoutRules, ASaveNeedsEveryValueInOrder) {
    // Starting from empty settings the header stays empty, so the check below already shows that a
    // missing header does not stop a save.
    const PrintPageSettings full = WithStandardSize({}, 0);
    EXPECT_EQ(LayoutSaveProblem(full), "");
    const struct {
        QString PrintPageSettings::*field;
        const char* message;
    } cases[] = {
        {&PrintPageSettings::fontName,
         "Please select a Font Name to print with or click on one of the default setting "
         "buttons!"},
        {&PrintPageSettings::length,
         "Please enter a Page Length or click on one of the default setting buttons!"},
        {&PrintPageSettings::width,
         "Please enter a Page Width or click on one of the default setting buttons!"},
        {&PrintPageSettings::topMargin,
         "Please enter a Top Margin or click on one of the default setting buttons!"},
        {&PrintPageSettings::leftMargin,
         "Please enter a Left Margin or on one of the default setting buttons!"},
        {&PrintPageSettings::fontSize,
         "Please enter a Font Size to print with or click on one of the default setting "
         "buttons!"},
    };
    // This copy is not reset in the second loop. Fields go empty from the last row to the first,
    // so each newly emptied one must take over the message: with font size, left margin and top
    // margin empty, the top margin is named.
    PrintPageSettings emptied = full;
    for (const auto& c : cases) {
        PrintPageSettings one = full;
        one.*c.field = "";
        EXPECT_EQ(LayoutSaveProblem(one), c.message);
    }
    // Several missing: the first in the order above is named.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
        emptied.*(it->field) = "";
        EXPECT_EQ(LayoutSaveProblem(emptied), it->message);
    }
    PrintPageSettings noTitle = full;
    noTitle.titleSize = noTitle.headerText = noTitle.orientation = "";
    EXPECT_EQ(LayoutSaveProblem(noTitle), "") << "title, header and orientation may be empty";
}

// A size out of range does not move to the nearest limit: below 4 gives 8 and above 30 gives 14,
// while 4 and 30 are kept. An empty text gives 12, and "big", which is no number, is treated like
// a size that is too small.
TEST(PrintLayoutRules, TitleSizesAreClamped) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "12"},   {"2", "8"},   {"3.9", "8"}, {"4", "4"},   {"18", "18"},
        {"30", "30"}, {"31", "14"}, {"40", "14"}, {"big", "8"},
    };
    for (const auto& [given, printed] : cases) EXPECT_EQ(ClampedTitleSize(given), printed) << given;
}

TEST(PrintLayoutRules, PrintTimeDefaultsAndClamps) {
    const QSizeF letter(8.0, 10.5);
    // Any value missing: the "Se&nior" size, the header kept.
    PrintPageSettings partial = Weekly();
    // One empty value replaces the whole set, not just the gap. Weekly() already has the length
    // and width of that size, so the orientation, which turns from "2" to "1", and the title size
    // show it: clamping 40 would have given 14, not 12.
    partial.leftMargin = "";
    partial.titleSize = "40";
    PrintPageSettings senior = PrintTimeSettings(partial, letter);
    EXPECT_EQ(senior.length, "9.75");
    EXPECT_EQ(senior.width, "7.25");
    EXPECT_EQ(senior.leftMargin, ".50");
    EXPECT_EQ(senior.orientation, "1");
    EXPECT_EQ(senior.titleSize, "12");
    EXPECT_EQ(senior.headerText, "Smith & Co.");

    // Complete settings keep their values; the title size alone is clamped.
    PrintPageSettings kept = Weekly();
    kept.titleSize = "2";
    kept = PrintTimeSettings(kept, letter);
    EXPECT_EQ(kept.length, "9.75");
    EXPECT_EQ(kept.titleSize, "8");

    // Reaching the printable edge shortens to 0.25 inch inside it; just inside is left.
    const struct {
        const char* length;
        const char* width;
        const char* top;
        const char* left;
        const char* wantLength;
        const char* wantWidth;
    } cases[] = {
        {"10.00", "7.50", ".50", ".50", "9.75", "7.25"},  // both reach exactly
        {"9.99", "7.49", ".50", ".50", "9.99", "7.49"},   // both just inside
        {"14.00", "11.00", "1.00", "2.00", "9.25", "5.75"},
    };
    // In the first row .50 + 10.00 reaches the height of 10.50, so the length becomes 10.50 - .50
    // - .25 = 9.75. In the second .50 + 9.99 = 10.49 stays inside and is kept. In the third the
    // width becomes 8.00 - 2.00 - .25 = 5.75.
    for (const auto& c : cases) {
        PrintPageSettings s = Weekly();
        s.length = c.length;
        s.width = c.width;
        s.topMargin = c.top;
        s.leftMargin = c.left;
        s = PrintTimeSettings(s, letter);
        EXPECT_EQ(s.length, c.wantLength) << c.length;
        EXPECT_EQ(s.width, c.wantWidth) << c.width;
        EXPECT_EQ(PrintableAreaProblem(s, letter), "");
    }
}

TEST(PrintLayoutRules, MarginsThatLeaveNoRoomAreNamed) {
    const QSizeF letter(8.0, 10.5);
    PrintPageSettings wide = Weekly();
    // 7.90 + 7.25 passes the edge, and shortening would leave 8.00 - 7.90 - .25 = -.15 inches.
    // PrintTimeSettings cannot mend that, so PrintableAreaProblem has to report it.
    wide.leftMargin = "7.90";
    wide = PrintTimeSettings(wide, letter);
    EXPECT_EQ(PrintableAreaProblem(wide, letter),
              "The page leaves nothing to print on: with a top margin of .50 and a left margin "
              "of 7.90 inches, no page fits the printable area of 8.00 by 10.50 inches. Please "
              "choose smaller margins or one of the default settings.");
    PrintPageSettings negative = Weekly();
    // These settings skip PrintTimeSettings, so the sign is tested on the margin as it was given.
    negative.topMargin = "-1";
    EXPECT_EQ(PrintableAreaProblem(negative, letter), "The margins may not be negative.");
    // Weekly() has usable margins, so the message can only come from the empty area.
    EXPECT_EQ(PrintableAreaProblem(Weekly(), QSizeF(0, 0)),
              "The printer reports no printable area on its paper.");
}

TEST(PrintLayoutRules, PanelsThatFitAcrossElseDown) {
    const struct {
        int standard;
        QSizeF printable;
        int panels;
    } cases[] = {
        {3, {10.5, 8.0}, 2},  // Pocket: (10.5 - .25) / (3.25 + .25) = 2.9
        {3, {7.5, 10.0}, 2},  // across 2 again
        {1, {7.5, 10.0}, 1},  // Junior: across 1, down (10 - .5) / 7.75 = 1
        {1, {7.5, 16.0}, 2},  // down (16 - .5) / 7.75 = 2
        {0, {7.5, 10.0}, 0},  // Senior: across 0 (it may be 0)
    };
    // A margin stands before each panel, hence (printable - margin) / (size + margin), rounded
    // down. Junior fits once across, so the count down decides, and 15.5 / 7.75 = 2 exactly shows
    // that a panel that just fits is counted. Senior gives 0, so a caller cannot rely on at least
    // one panel.
    for (const auto& c : cases)
        EXPECT_EQ(PanelQuantity(WithStandardSize({}, c.standard), c.printable), c.panels)
            << kStandardSizes[size_t(c.standard)].caption << " on " << c.printable.width() << "x"
            << c.printable.height();
}

}  // namespace
}  // namespace oravel
