// The WP Integration window on a real data file and real OpenDocument files; the word
// processor's start is recorded by the scripted host, LibreOffice's printing by the window's
// runner.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QXmlStreamReader>

#include "phonebook/merge_logic.h"
#include "platform/odf/odf_merge.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/phonebook/word_processor_window.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;
using test::Type;

// The text of every paragraph of an OpenDocument file's body, in order.
QStringList DocumentText(const QString& path) {
    // A package that cannot be read fails the calling test but does not stop it, and without
    // content.xml the list comes back empty.
    const odf::ReadResult read = odf::ReadPackage(path);
    EXPECT_TRUE(read.ok) << read.error.toStdString();
    const odf::Entry* content = read.package.Find("content.xml");
    if (!content) return {};
    QStringList paragraphs;
    QXmlStreamReader r(content->data);
    QString text;
    while (!r.atEnd()) {
        r.readNext();
        // Names are matched without their namespace prefix. Clearing the text at each start drops
        // characters that stood between paragraphs, and a paragraph without characters still adds
        // an empty string, which the merge test relies on.
        if (r.isStartElement() && r.name() == QLatin1String("p")) text.clear();
        if (r.isCharacters()) text += r.text();
        if (r.isEndElement() && r.name() == QLatin1String("p")) paragraphs << text;
    }
    return paragraphs;
}

// Each test gets its own temporary directory, engine and host. The window returned by Open is a
// local of the test, so it is destroyed before the members it was built on.
class WordProcessorWindowTest : public ::testing::Test {
  protected:
    WordProcessorWindowTest() {
        place.dataDir = dir.path() + "/";
        place.configDir = dir.path() + "/config/";
        QDir().mkpath(place.configDir);
    }

    // Writes the current records into a fresh merge data file and hands that file to a new window.
    // It uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    std::unique_ptr<WordProcessorWindow> Open(const QString& viewer = "soffice") {
        auto data = std::make_unique<MergeFile>();
        EXPECT_TRUE(StartMergeFile(host, *data));
        for (const QStringList& r : records) EXPECT_TRUE(AppendMergeValues(host, *data, r));
        // The path has to be taken here: after std::move(data) below the pointer is empty.
        // TheDataFileGoesWhenTheWindowCloses needs it to look for the file.
        dataPath = data->Path();
        auto w = std::make_unique<WordProcessorWindow>(
            WordProcessorContext{host, *engine, place, viewer, 0}, std::move(data));
        w->lettersDir = dir.file("letters");
        return w;
    }

    static QStringList Listing(const QString& name, const QString& company,
                               const QString& salutation) {
        // The values go by position, 36 to a listing. Those not set stay null strings, which
        // compare equal to the empty strings read back from a file.
        QStringList v(36);
        v[0] = name, v[1] = company, v[3] = "1 Main St", v[5] = "Springfield", v[23] = salutation;
        return v;
    }

    // Each listing merged with this template gives two paragraphs. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void WriteTemplate(const QString& name) {
        ASSERT_TRUE(odf::WritePackage(
            dir.file(name), odf::TemplateWithFields({"<Name_as_Listed>", "<Salutation>:"})));
    }

    test::TempDir dir;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    SettingsPlace place;
    QString dataPath;
    // The values are picked to be awkward: commas inside names, "&" and angle brackets in a
    // company, and an empty salutation in the last listing. All must come back unchanged from the
    // data file.
    QList<QStringList> records = {Listing("Smith, John", "Acme & <Sons>", "Dear John"),
                                  Listing("Doe, Jane", "Beta", "Dear Jane"),
                                  Listing("Roe, Ray", "Gamma", "")};
};

TEST_F(WordProcessorWindowTest, TabsFollowTheKindOfWordProcessor) {
    // Only the first entry spells out std::pair; the element type is deduced from it and the other
    // two convert. The flag says whether the template and data file tabs are enabled, while the
    // first tab is enabled for each program.
    for (const auto& [viewer, templates] :
         {std::pair{"/usr/bin/soffice", true}, {"write.exe", false}, {"abiword", false}}) {
        auto w = Open(viewer);
        EXPECT_EQ(w->objectName(), "WordPro");
        EXPECT_EQ(w->windowTitle(), "WP Integration");
        QTabWidget* tabs = Find<QTabWidget>(*w, "Tabs");
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(1), "'User Templates'");
        EXPECT_EQ(tabs->tabText(2), "Mail Merge Data File");
        EXPECT_TRUE(tabs->isTabEnabled(0));
        EXPECT_EQ(tabs->isTabEnabled(1), templates) << viewer;
        EXPECT_EQ(tabs->isTabEnabled(2), templates) << viewer;
    }
    auto w = Open();
    Find<QRadioButton>(*w, "ToPrinter")->setChecked(true);
    EXPECT_FALSE(Find<QLineEdit>(*w, "OutputName")->isEnabled());
}

TEST_F(WordProcessorWindowTest, MissingNamesAreToldAndTheBoxTakesTheFocus) {
    // Each row pairs a button with the box it reads and the message expected when that box is
    // empty.
    const struct {
        const char* button;
        const char* box;
        const char* text;
    } cases[] = {
        {"ExistingLetter", "DocName", kNoDocumentToEditText},
        {"CreateTemplate", "TemplateName", kNoTemplateText},
        {"MergeTemplate", "TemplateName", kNoMergeTemplateText},
        {"CreateMergeFile", "DataFileName", kNoDataFileText},
    };
    for (const auto& c : cases) {
        auto w = Open();
        host.ClearRecords();
        // Focus is first put on another widget, so the check below passes only if the click itself
        // moved it to the empty box.
        Find<QPushButton>(*w, "CloseButton")->setFocus();
        Click(*w, c.button);
        EXPECT_EQ(host.MessageTexts(), QStringList{c.text}) << c.button;
        EXPECT_EQ(w->focusWidget(), Find<QLineEdit>(*w, c.box)) << c.button;
        EXPECT_TRUE(host.Programs().isEmpty());
    }
}

TEST_F(WordProcessorWindowTest, MergeWritesOneLetterPerListingAndLeavesTheTemplateAlone) {
    // A template whose name has a ".": its data file must not be the template.
    WriteTemplate("letter.ott");
    const QByteArray templateBytes = test::ReadAll(dir.file("letter.ott"));
    auto w = Open();
    Type(*w, "TemplateName", "letter.ott");
    Click(*w, "MergeTemplate");
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join('|').toStdString();
    EXPECT_EQ(test::ReadAll(dir.file("letter.ott")), templateBytes);
    // Three listings of two paragraphs each, with one empty paragraph between letters, make 3 * 2
    // + 2 = 8. Roe's empty salutation leaves just the colon from the template.
    EXPECT_EQ(DocumentText(dir.file("MergeTmp.odt")),
              (QStringList{"Smith, John", "Dear John:", "", "Doe, Jane", "Dear Jane:", "",
                           "Roe, Ray", ":"}));
    // The data file takes the template's name with .csv in place of .ott.
    const auto data = ReadMergeFile(dir.file("letter.csv"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->records, records);
    ASSERT_EQ(host.Programs().size(), 1);
    EXPECT_EQ(host.Programs()[0].program, "soffice");
    EXPECT_EQ(host.Programs()[0].arguments, (QStringList{"-o", dir.file("MergeTmp.odt")}));

    // A named output without extension, and a template that is no OpenDocument file.
    Type(*w, "TemplateName", "letter");
    // The dot in the directory name must not be taken for an extension: the output still becomes
    // out.odt inside sub.dir.
    Type(*w, "OutputName", "sub.dir/out");
    QDir().mkpath(dir.file("sub.dir"));
    Click(*w, "MergeTemplate");
    EXPECT_EQ(DocumentText(dir.file("sub.dir/out.odt")).size(), 8);
    // Plain text under a template's name cannot be read as a package, so the merge has to report
    // it and leave the file untouched.
    test::WriteAll(dir.file("plain.ott"), "Dear <Salutation>");
    host.ClearRecords();
    Type(*w, "TemplateName", "plain.ott");
    Click(*w, "MergeTemplate");
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_TRUE(host.MessageTexts()[0].contains("no OpenDocument file"));
    EXPECT_EQ(test::ReadAll(dir.file("plain.ott")), "Dear <Salutation>");
}

TEST_F(WordProcessorWindowTest, PrintingHandsTheMergedLettersToLibreOffice) {
    WriteTemplate("letter.ott");
    auto w = Open();
    QStringList printed;
    QStringList arguments;
    w->runOffice = [&](const QStringList& args) {
        arguments = args;
        printed = DocumentText(args.value(2));
        return QString();
    };
    // With no printer name the merge must stop before the runner is called, which the empty
    // argument list below shows.
    w->printerName = [] { return QString(); };
    Type(*w, "TemplateName", "letter");
    Find<QRadioButton>(*w, "ToPrinter")->setChecked(true);
    Click(*w, "MergeTemplate");
    EXPECT_EQ(host.MessageTexts(), QStringList{"No printer is set up to print on."});
    EXPECT_TRUE(arguments.isEmpty());

    host.ClearRecords();
    w->printerName = [] { return QString("Office Laser"); };
    Click(*w, "MergeTemplate");
    EXPECT_TRUE(host.Messages().isEmpty());
    ASSERT_EQ(arguments.size(), 3);
    // LibreOffice takes --pt, then the printer's name, then the file to print.
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{"--pt", "Office Laser"}));
    EXPECT_EQ(printed.size(), 8);
    EXPECT_FALSE(QFile::exists(arguments[2])) << "the printed copy is removed";
    // MergeTmp.odt belongs to merging into a document. Printing uses another file and goes through
    // runOffice, so the host records no program start either.
    EXPECT_FALSE(QFile::exists(dir.file("MergeTmp.odt")));
    EXPECT_TRUE(host.Programs().isEmpty());
}

TEST_F(WordProcessorWindowTest, LettersAreAddressedOnNewDocuments) {
    auto w = Open();
    Click(*w, "NewLetter");
    ASSERT_EQ(host.Programs().size(), 1);
    const QString letter = host.Programs()[0].arguments.value(0);
    EXPECT_TRUE(letter.startsWith(dir.file("letters/"))) << letter.toStdString();
    EXPECT_TRUE(letter.endsWith(".ott"));
    const QStringList text = DocumentText(letter);
    ASSERT_GE(text.size(), 5);
    // The date comes from the scripted host's clock, not the real one, so the expected text can be
    // fixed.
    EXPECT_EQ(text[0], "Friday, January 5, 1996");
    EXPECT_TRUE(text.contains("1 Main St"));
    EXPECT_EQ(text.last(), "Dear John:");

    // An existing letter is addressed on a copy; the document itself stays as it was.
    ASSERT_TRUE(odf::WritePackage(dir.file("mine.odt"), odf::TextDocument({"Body text."})));
    const QByteArray mine = test::ReadAll(dir.file("mine.odt"));
    host.ClearRecords();
    // The clock moves on one second, so that the second letter is not made at the same scripted
    // time as the first.
    host.SetNow(host.Now().addSecs(1));
    Type(*w, "DocName", "mine");
    Click(*w, "ExistingLetter");
    ASSERT_EQ(host.Programs().size(), 1);
    const QStringList addressed = DocumentText(host.Programs()[0].arguments.value(0));
    // Date first and body text last shows that the address block is put in front of the existing
    // text.
    EXPECT_EQ(addressed.value(0), "Friday, January 5, 1996");
    EXPECT_EQ(addressed.last(), "Body text.");
    EXPECT_EQ(test::ReadAll(dir.file("mine.odt")), mine);

    test::WriteAll(dir.file("plain.odt"), "Dear Sir,");
    host.ClearRecords();
    Type(*w, "DocName", "plain.odt");
    Click(*w, "ExistingLetter");
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_TRUE(host.MessageTexts()[0].contains("is no OpenDocument text"));
    EXPECT_TRUE(host.Programs().isEmpty());
}

TEST_F(WordProcessorWindowTest, LibreOfficeRunsWithoutAWindowOnItsOwnProfile) {
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh installs it)";
    auto w = Open("/usr/bin/soffice");
    // The runner is the window's own here, not a replacement. Its profile is set before the first
    // run so that LibreOffice works inside the temporary directory.
    w->officeProfileDir = dir.file("profile");
    ASSERT_TRUE(odf::WritePackage(dir.file("page.odt"), odf::TextDocument({"One page."})));
    EXPECT_EQ(w->runOffice({"--convert-to", "pdf", "--outdir", dir.path(), dir.file("page.odt")}),
              "");
    // QFileInfo gives size 0 for a missing file, so this one check covers both a missing and an
    // empty PDF.
    EXPECT_TRUE(QFileInfo(dir.file("page.pdf")).size() > 0);
    EXPECT_TRUE(QFileInfo(dir.file("profile")).isDir());
    // The mask keeps only the group and other read bits: a directory with mode 0700 gives 0, while
    // 0750 would fail.
    EXPECT_EQ(QFileInfo(dir.file("profile")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              0);
    EXPECT_NE(w->runOffice({"--convert-to", "pdf", "--outdir", dir.path(), "--no-such-option"}), "")
        << "a failing run is told";
}

TEST_F(WordProcessorWindowTest, AWordProcessorThatIsNotInstalledIsTold) {
    auto w = Open("/nonexistent/soffice");
    Click(*w, "NewLetter");
    EXPECT_EQ(host.MessageTexts(), QStringList{kStartFailedText});
    EXPECT_TRUE(host.Programs().isEmpty());
}

TEST_F(WordProcessorWindowTest, CreateTemplateMakesAStarterAndOpensItForEditing) {
    auto w = Open();
    Type(*w, "TemplateName", "new");
    Click(*w, "CreateTemplate");
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join('|').toStdString();
    // Loading the starter with the real field names proves it can be used for a merge as it
    // stands.
    const auto loaded = odf::MergeTemplate::Load(dir.file("new.ott"), MergeFieldNames());
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_TRUE(loaded.merge.UsedFields().contains("Primary_Address1"));
    EXPECT_TRUE(ReadMergeFile(dir.file("new.csv")));
    ASSERT_EQ(host.Programs().size(), 1);
    // With -o LibreOffice opens the template itself for editing; without it, a new document based
    // on the template would be opened.
    EXPECT_EQ(host.Programs()[0].arguments, (QStringList{"-o", dir.file("new.ott")}));

    // The mail merge data file, never over the template.
    Type(*w, "DataFileName", "new.ott");
    host.ClearRecords();
    Click(*w, "CreateMergeFile");
    EXPECT_EQ(host.MessageTexts(), QStringList{"The data file cannot be the template itself."});
    Type(*w, "DataFileName", "people");
    Click(*w, "CreateMergeFile");
    const auto written = ReadMergeFile(dir.file("people.csv"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->records.size(), 3);
}

TEST_F(WordProcessorWindowTest, BrowsingStartsInTheDocumentsDirectoryAndRemembersIt) {
    QDir().mkpath(dir.file("docs"));
    WriteSetting(place, DocsDir, dir.file("docs") + "/");
    auto w = Open();
    QString started, title;
    // The chooser's script must be queued before the click, since it runs while the click is being
    // handled. Returning 1 accepts the dialog.
    host.QueueDialog([&](QObject& chooser) {
        title = static_cast<QWidget&>(chooser).windowTitle();
        started = Find<QLabel>(chooser, "PathInfo")->text();
        Find<QLineEdit>(chooser, "Text1")->setText(dir.file("letter.ott"));
        Click(chooser, "OKButton");
        return 1;
    });
    Click(*w, "BrowseTemplate");
    EXPECT_EQ(title, "All Files");
    EXPECT_TRUE(started.contains("docs")) << started.toStdString();
    EXPECT_EQ(Find<QLineEdit>(*w, "TemplateName")->text(), dir.file("letter.ott"));
    // The remembered directory is that of the chosen file, with a trailing slash, and replaces the
    // docs directory set above.
    EXPECT_EQ(ReadSetting(place, DocsDir), dir.path() + "/");
}

TEST_F(WordProcessorWindowTest, TheDataFileGoesWhenTheWindowCloses) {
    auto w = Open();
    // Checked first, so that the file's absence afterwards can only come from closing. The window
    // object still exists then, so its destructor is not what removes the file.
    ASSERT_TRUE(QFile::exists(dataPath));
    Click(*w, "CloseButton");
    EXPECT_FALSE(QFile::exists(dataPath));
}

class MailMergeEntryTest : public test::CalendarSetTest {};

TEST_F(MailMergeEntryTest, TheChosenListingsReachTheWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
    for (const char* name : {"Able", "Baker"}) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        WritePhone(r);
    }
    files.place.dataDir = dir.path() + "/";
    QList<QStringList> seen;
    // Runs while OpenMailMerge has the window open, and reads out.csv into seen for the checks
    // afterwards. If it never ran, seen would stay empty and the size check would stop the test
    // before indexing.
    host.QueueDialog([&](QObject& dialog) {
        auto& w = static_cast<WordProcessorWindow&>(dialog);
        w.lettersDir = dir.file("letters");
        Type(w, "DataFileName", "out");
        Click(w, "CreateMergeFile");
        if (auto data = ReadMergeFile(dir.file("out.csv"))) seen = data->records;
        return 0;
    });
    // "Missing" was never written to the database. It costs one message and is left out, while the
    // listings around it still arrive in the order asked for.
    OpenMailMerge(files, "soffice", 0, {"Able", "Missing", "Baker"}, nullptr);
    EXPECT_EQ(host.ShownDialogs(), QStringList{"WordPro"});
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0][0], "Able");
    EXPECT_EQ(seen[1][0], "Baker");
    EXPECT_EQ(host.MessageTexts(), QStringList{"Cannot Locate Listing in DataBase"});
}

}  // namespace
}  // namespace oravel
