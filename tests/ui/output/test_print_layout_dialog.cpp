// The print dialog: captions and options per listing, the layout it opens with, saving and its
// checks, orientation and units, what Print hands on, and the printer tab and setup role.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "output/print_layouts.h"
#include "support/calendar_set.h"
#include "support/dialog_checks.h"
#include "support/widget_actions.h"
#include "ui/output/print_layout_dialog.h"
#include "ui/output/printer_catalogue.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;
using test::ReadAll;
using test::Type;
using test::WriteAll;

// Printers a test sets up; it records what the dialog asks of them.
class FakePrinters : public PrinterCatalogue {
  public:
    // Read afresh on each call, so a printer a test removes while the dialog is open is gone the
    // next time the dialog asks.
    QList<PrinterEntry> Printers() override { return printers; }
    QString DefaultPrinter() override { return standard; }
    // An empty answer means success and other text is the reason for a refusal. The request is
    // recorded before the refusal is looked at, so a refused attempt counts in defaultsSet while
    // `standard` keeps its old value.
    QString SetDefault(const QString& name) override {
        defaultsSet << name;
        if (!refusal.isEmpty()) return refusal;
        standard = name;
        return {};
    }
    // An empty printerName stands for the default printer. A run to a PDF file gets an area
    // whatever the printer, while a run to an unknown printer gets none. Landscape swaps the
    // sides, so 8.0 by 10.5 becomes 10.5 by 8.0.
    std::optional<QSizeF> PrintableArea(const PrintRun& run, bool landscape) override {
        const QString name = run.printerName.isEmpty() ? standard : run.printerName;
        const bool known = std::any_of(printers.begin(), printers.end(),
                                       [&](const PrinterEntry& p) { return p.name == name; });
        if (run.pdfFile.isEmpty() && !known) return std::nullopt;
        return landscape ? area.transposed() : area;
    }
    // The name is recorded even when the answer is false. An empty name is accepted without a
    // lookup; another name has to be in the list at the moment of the call, which is how a printer
    // that has vanished is noticed.
    bool OpenProperties(Host&, const QString& name, QWidget*) override {
        opened << name;
        return name.isEmpty() || std::any_of(printers.begin(), printers.end(),
                                             [&](const PrinterEntry& p) { return p.name == name; });
    }

    // Name and place. The dialog joins them to the row "Laser on Office 2", while an empty place
    // leaves the bare name "Inkjet", so both forms of a row are covered.
    QList<PrinterEntry> printers{{"Laser", "Office 2"}, {"Inkjet", ""}};
    QString standard = "Laser";
    QString refusal;         // SetDefault's answer when not empty
    QSizeF area{8.0, 10.5};  // portrait printable area, inches
    QStringList defaultsSet;
    QStringList opened;
};

// Opens the dialog on the fixture's file set with the fake printers and collects each run that
// Print hands on. The dialogs use `printers` in place, and their callback writes to `runs`, so a
// test can change the printers under an open dialog and has to let the dialog go before the
// fixture does.
class PrintDialogTest : public test::CalendarSetTest {
  protected:
    // Each layout gets the same date, notes and name. The notes listing, layout 9, makes its
    // caption "Notes for: Smith" from the last of them.
    PrintRequest Request(int layout) { return {layout, QDate(1996, 1, 5), "Some notes", "Smith"}; }
    // The constructor already reads the layout file, makes it when it is missing and reports
    // damage. Saved layouts, settings and damaged bytes therefore have to be in place before this
    // call. The dialog is not run here; a test that needs the result code calls Run() itself.
    std::unique_ptr<PrintLayoutDialog> Open(int layout) {
        return std::make_unique<PrintLayoutDialog>(
            host, files.place, printers, Request(layout),
            [this](const PrintRun& run) { runs.push_back(run); });
    }
    QString Text(QObject& d, const char* name) { return Find<QLineEdit>(d, name)->text(); }
    QString LayoutFile() const { return files.place.dataDir + kLayoutFileName; }
    // Matches the whole row text, so "Laser on Office 2" finds a row and "Laser" does not. A
    // failed ASSERT leaves this helper alone and the calling test goes on, with the failure
    // recorded.
    static void ChooseRow(QObject& d, const QString& text) {
        auto* list = Find<QListWidget>(d, "PrinterList");
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.first());
    }
    static QStringList Rows(QObject& d) {
        QStringList rows;
        auto* list = Find<QListWidget>(d, "PrinterList");
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
        return rows;
    }

    FakePrinters printers;
    QList<PrintRun> runs;
};

TEST_F(PrintDialogTest, CaptionsAndOptionsFollowTheListing) {
    // One row for each of the nine listings. The quantity box belongs to the listings that have a
    // unit, and the letter range and alphabetic break to layouts 2 and 3. Layout 7 has a quantity
    // but its "Optimize" caption is greyed.
    const struct {
        int layout;
        bool quantity, letters, optimizeText;
        const char* unit;
    } cases[] = {
        {1, true, false, true, "Days"},  {2, false, true, false, ""},
        {3, false, true, false, ""},     {4, true, false, true, "Days"},
        {5, true, false, true, "Weeks"}, {6, true, false, true, "Months"},
        {7, true, false, false, "Days"}, {8, false, false, false, ""},
        {9, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Layouts count from 1 and the table from 0, so layout 9 reads entry 8.
        const ListingKind& kind = kListingKinds[size_t(c.layout - 1)];
        auto d = Open(c.layout);
        EXPECT_EQ(d->objectName(), "LayOut");
        EXPECT_EQ(d->windowTitle(), QString("Print ") + kind.title);
        EXPECT_EQ(test::LabelText(*d, "Status"), QString("You are about to print ") + kind.phrase +
                                                     ". Select 'Print' to Confirm, or 'Cancel' to "
                                                     "Abort.");
        EXPECT_EQ(Find<QLineEdit>(*d, "Qty")->isEnabled(), c.quantity);
        EXPECT_EQ(Find<QLabel>(*d, "QtyText")->isEnabled(), c.quantity);
        EXPECT_EQ(test::LabelText(*d, "QtyUnit"), c.unit);
        for (const char* name : {"BreakTrue", "BreakFalse", "LetterFrom", "LetterTo"})
            EXPECT_EQ(Find<QWidget>(*d, name)->isEnabled(), c.letters) << name;
        // Only the caption is greyed for a listing without the option; the two buttons beside it
        // stay enabled for all nine.
        EXPECT_EQ(Find<QLabel>(*d, "OptimizeText")->isEnabled(), c.optimizeText);
        EXPECT_TRUE(Find<QRadioButton>(*d, "OptimizeYes")->isEnabled());
        EXPECT_TRUE(Find<QRadioButton>(*d, "OptimizeNo")->isEnabled());
        // The starting choices.
        EXPECT_TRUE(Find<QRadioButton>(*d, "OptimizeYes")->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(*d, "BreakFalse")->isChecked());
        EXPECT_EQ(Text(*d, "LetterFrom"), "A");
        EXPECT_EQ(Text(*d, "LetterTo"), "Z");
        EXPECT_EQ(Text(*d, "Qty"), "1");
    }
    auto d = Open(1);
    auto* tabs = Find<QTabWidget>(*d, "tabs");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Page La&yout");
    EXPECT_EQ(tabs->tabText(1), "Print &Options");
    EXPECT_EQ(tabs->tabText(2), "Printer &Setup");
    EXPECT_EQ(tabs->currentIndex(), 0);
    QStringList standards;
    for (int i = 0; i < 4; ++i)
        standards << Find<QPushButton>(*d, QString("Standard%1").arg(i))->text();
    EXPECT_EQ(standards, (QStringList{"Se&nior", "&Junior", "&FiloFax", "&Pocket"}));
    EXPECT_EQ(Find<QPushButton>(*d, "SaveLayout")->text(), "Sa&ve Page Layout");
    EXPECT_EQ(Find<QPushButton>(*d, "PrintButton")->text(), "&Print");
    EXPECT_EQ(Find<QPushButton>(*d, "CancelButton")->text(), "Cancel");
    EXPECT_TRUE(host.Messages().isEmpty());
    EXPECT_EQ(ReadAll(LayoutFile()), EmptyLayoutFile()) << "a missing file is made empty";
}

TEST_F(PrintDialogTest, NoControlIsDrawnTooSmall) {
    auto d = Open(2);
    test::ForEachShownWidget(*d, test::ExpectNotClipped);
}

TEST_F(PrintDialogTest, OpensWithTheSavedLayoutInTheUnitOfMeasures) {
    // Standard size 0 supplies the font and measurements, and the three values set after it differ
    // from what a fresh dialog shows. The layout is stored before the settings get another header,
    // so "Team" and 16 below prove that a saved header wins over the settings.
    PrintPageSettings saved = WithStandardSize({}, 0);
    saved.orientation = "2";
    saved.headerText = "Team";
    saved.titleSize = "16";
    ASSERT_EQ(SavePageLayout(files.place.dataDir, 4, saved, false).problem, "");
    WriteSetting(files.place, Setting::ReportHeader, "From the settings");
    WriteSetting(files.place, Setting::ReportHeaderSize, "20");

    // The file holds inches and the dialog converts for display. In millimeters 9.75 * 25.4 =
    // 247.65 shows as 248, 7.25 gives 184.15 and shows as 184, and .50 gives 12.7 and shows as 13.
    for (const bool mm : {false, true}) {
        WriteSetting(files.place, Setting::Measures, mm ? "25.4" : "1");
        auto d = Open(4);
        EXPECT_EQ(test::LabelText(*d, "MeasureLabel"),
                  mm ? "Measurements in Millimeters" : "Measurements in Inches");
        EXPECT_EQ(Text(*d, "PLength"), mm ? "248" : "9.75");
        EXPECT_EQ(Text(*d, "PWidth"), mm ? "184" : "7.25");
        EXPECT_EQ(Text(*d, "PTop"), mm ? "13" : ".50");
        EXPECT_EQ(Text(*d, "PLeft"), mm ? "13" : ".50");
        EXPECT_EQ(Find<QComboBox>(*d, "POrient")->currentText(), "Landscape");
        EXPECT_EQ(Find<QComboBox>(*d, "combo3")->currentText(), "Arial");
        EXPECT_EQ(Text(*d, "PFontSize"), "8");
        EXPECT_EQ(Text(*d, "HeaderText"), "Team");
        EXPECT_EQ(Text(*d, "HeaderSize"), "16");
    }

    // A layout never saved takes the header of the settings; the notes take their caption.
    WriteSetting(files.place, Setting::ReportHeader, "");
    auto fresh = Open(5);
    // Measures is still 25.4 from the last pass of the loop, so this also shows that an empty
    // length stays empty when converted and does not turn into 0.
    EXPECT_EQ(Text(*fresh, "PLength"), "");
    EXPECT_EQ(Text(*fresh, "HeaderSize"), "20");
    EXPECT_EQ(Find<QComboBox>(*fresh, "POrient")->currentText(), "Portrait");
    auto notes = Open(9);
    EXPECT_EQ(Text(*notes, "HeaderText"), "Notes for: Smith");
}

TEST_F(PrintDialogTest, AFontThatIsNotInstalledSaysWhatPrintsInstead) {
    PrintPageSettings saved = WithStandardSize({}, 0);
    saved.fontName = "No Such Face 7";
    ASSERT_EQ(SavePageLayout(files.place.dataDir, 1, saved, false).problem, "");
    auto d = Open(1);
    auto* font = Find<QComboBox>(*d, "combo3");
    EXPECT_EQ(font->currentText(), "No Such Face 7") << "the stored name stays the choice";
    const QString note = test::LabelText(*d, "FontNote");
    EXPECT_TRUE(note.startsWith("Not installed: prints in ")) << note.toStdString();
    // The note has to name some other face, or it would promise that the missing font prints in
    // itself.
    EXPECT_FALSE(note.endsWith("No Such Face 7"));
    const QStringList installed = QFontDatabase::families();
    // Without installed families there is nothing to choose in the box, so the second half is left
    // out on such a machine.
    if (installed.isEmpty()) return;
    font->setCurrentIndex(font->findText(installed.first()));
    EXPECT_EQ(test::LabelText(*d, "FontNote"), "");
}

TEST_F(PrintDialogTest, ADamagedFileIsNamedKeptAndRepairedOnlyWhenAsked) {
    // Nine records of 128 bytes make 1152, and the 7 bytes more give the 1159 that the message
    // reports. The layout 5 record starts at 4 * 128 = 512: its first byte holds the text length
    // 9, and the nine characters start two bytes in. The replacement is as long as what it
    // overwrites, so the file size stays.
    QByteArray damaged(9 * 128 + 7, '\0');
    damaged[4 * 128] = char(9);  // layout 5 still reads: a top margin of "Remember!"
    damaged.replace(4 * 128 + 2, 9, "Remember!");
    WriteAll(LayoutFile(), damaged);

    auto d = Open(3);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text,
              "The page layout file \"" + LayoutFile() +
                  "\" is damaged: it is 1159 bytes long, longer than the 1152 bytes of its 9 "
                  "layouts. Empty settings are used for this print, and the file is left as it "
                  "is until \"Save Page Layout\" replaces it.");
    EXPECT_EQ(Text(*d, "PTop"), "");
    EXPECT_EQ(ReadAll(LayoutFile()), damaged);

    // Opening showed the damage and left the boxes empty. The standard size fills them, so that
    // Save passes its checks for missing values and gets as far as the question about the file.
    Click(*d, "Standard1");
    host.ClearRecords();
    host.QueueAnswer(Answer::No);
    Click(*d, "SaveLayout");
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_TRUE(host.Messages()[0].text.endsWith(
        "Replace it with a repaired file that keeps every layout that still reads, and this "
        "one?"));
    // The second button, No, is the default, so a hasty Enter leaves the damaged file as it is.
    EXPECT_EQ(host.Messages()[0].style,
              MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
    EXPECT_EQ(ReadAll(LayoutFile()), damaged) << "No keeps the file";

    host.QueueAnswer(Answer::Yes);
    Click(*d, "SaveLayout");
    const QByteArray repaired = ReadAll(LayoutFile());
    // The 7 surplus bytes are gone. Layout 3 starts at 2 * 128 = 256 and holds the new values,
    // while the readable layout 5 is carried over from the damaged file.
    ASSERT_EQ(repaired.size(), 9 * 128);
    EXPECT_EQ(repaired.mid(2 * 128, 128), *EncodeLayoutRecord(WithStandardSize({}, 1)))
        << "the new layout 3";
    EXPECT_EQ(ReadPageLayout(files.place.dataDir, 5).settings.topMargin, "Remember!");
    // One question for No and one for Yes since the records were cleared; the repair itself adds
    // no message.
    EXPECT_EQ(host.Messages().size(), 2);
}

TEST_F(PrintDialogTest, SaveNamesTheFirstMissingValueAndWritesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"PLength", "Please enter a Page Length or click on one of the default setting buttons!"},
        {"PWidth", "Please enter a Page Width or click on one of the default setting buttons!"},
        {"PTop", "Please enter a Top Margin or click on one of the default setting buttons!"},
        {"PLeft", "Please enter a Left Margin or on one of the default setting buttons!"},
        {"PFontSize",
         "Please enter a Font Size to print with or click on one of the default setting "
         "buttons!"},
    };
    for (const auto& [box, message] : cases) {
        SCOPED_TRACE(box);
        auto d = Open(2);
        // Fills every box first, so that the one emptied next is the only value missing and the
        // message can be tied to it.
        Click(*d, "Standard0");
        Type(*d, box, "");
        host.ClearRecords();
        Click(*d, "SaveLayout");
        EXPECT_EQ(host.MessageTexts(), QStringList{message});
        // Opening the dialog made the empty file, so equality with it shows that the refused save
        // wrote nothing.
        EXPECT_EQ(ReadAll(LayoutFile()), EmptyLayoutFile());
    }
    auto d = Open(2);  // nothing filled: the font is named first
    host.ClearRecords();
    Click(*d, "SaveLayout");
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Please select a Font Name to print with or click on one of the default "
                          "setting buttons!"});
}

TEST_F(PrintDialogTest, SaveStoresInchesAndLeavesTheNotesCaptionOut) {
    WriteSetting(files.place, Setting::Measures, "25.4");
    auto d = Open(9);
    ASSERT_EQ(Text(*d, "HeaderText"), "Notes for: Smith");
    Click(*d, "Standard3");
    EXPECT_EQ(Text(*d, "HeaderText"), "") << "a standard size clears the notes caption";
    // Puts the caption back by hand, exactly as the dialog would make it for this request. Save
    // has to recognize it and store an empty header, because the name belongs to this one set of
    // notes and not to the layout.
    Type(*d, "HeaderText", "Notes for: Smith");
    Type(*d, "PTop", "13");
    Click(*d, "SaveLayout");
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join('|').toStdString();

    const PrintPageSettings stored = ReadPageLayout(files.place.dataDir, 9).settings;
    // Save converts what the boxes show, whole millimeters, and not the standard size behind them.
    // 13 / 25.4 = .512 gives .51, and the 6.25 inch length is shown as 159 and comes back as 159 /
    // 25.4 = 6.26.
    EXPECT_EQ(stored.topMargin, ".51");
    EXPECT_EQ(stored.leftMargin, ".24") << "6 mm";
    EXPECT_EQ(stored.length, "6.26") << "159 mm";
    EXPECT_EQ(stored.width, "3.27") << "83 mm";
    EXPECT_EQ(stored.orientation, "2");
    EXPECT_EQ(stored.fontName, "Arial");
    EXPECT_EQ(stored.fontSize, "5");
    EXPECT_EQ(stored.titleSize, "10");
    EXPECT_EQ(stored.headerText, "");
    // The first eight records, 1024 bytes, are untouched: saving layout 9 writes its own record
    // and no other.
    EXPECT_EQ(ReadAll(LayoutFile()).left(8 * 128), EmptyLayoutFile().left(8 * 128));
}

TEST_F(PrintDialogTest, TheOtherOrientationSwapsLengthAndWidth) {
    auto d = Open(4);
    Type(*d, "PLength", "11.00");
    Type(*d, "PWidth", "8.50");
    auto* orient = Find<QComboBox>(*d, "POrient");
    orient->setCurrentIndex(1);
    EXPECT_EQ(Text(*d, "PLength"), "8.50");
    EXPECT_EQ(Text(*d, "PWidth"), "11.00");
    // QComboBox reports a change only when the index really changes, so repeating the choice must
    // not swap the two values back.
    orient->setCurrentIndex(1);
    EXPECT_EQ(Text(*d, "PLength"), "8.50") << "choosing the same again changes nothing";
    orient->setCurrentIndex(0);
    EXPECT_EQ(Text(*d, "PLength"), "11.00");
    // A standard size sets its own orientation without swapping its own values.
    Click(*d, "Standard1");
    // The box stood at Portrait, so the standard size does change the orientation here. If that
    // change also swapped the boxes, they would read 4.25 by 7.25.
    EXPECT_EQ(orient->currentText(), "Landscape");
    EXPECT_EQ(Text(*d, "PLength"), "7.25");
    EXPECT_EQ(Text(*d, "PWidth"), "4.25");
}

TEST_F(PrintDialogTest, PrintHandsOnTheRunAfterDefaultsAndClamps) {
    // Pocket panels with "Optimize Paper?": a quantity of 1 becomes the panels across the
    // landscape sheet, (10.5 - .25) / (3.25 + .25), and is shown.
    auto d = Open(4);
    Click(*d, "Standard3");
    // Below the smallest header size the dialog prints with; the run gets 8 instead.
    Type(*d, "HeaderSize", "2");
    const int result = test::RunDialog(
        host, [&](QDialog&) { Click(*d, "PrintButton"); }, [&] { d->Run(); });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(runs.size(), 1);
    const PrintRun& run = runs[0];
    EXPECT_EQ(run.layout, 4);
    EXPECT_EQ(run.settings.length, "6.25");
    EXPECT_EQ(run.settings.width, "3.25");
    EXPECT_EQ(run.settings.titleSize, "8");
    EXPECT_EQ(run.settings.orientation, "2");
    EXPECT_TRUE(run.severalPanels);
    // 10.25 / 3.50 is 2.93, and only whole panels count, so the quantity becomes 2.
    EXPECT_EQ(run.quantity, 2);
    EXPECT_EQ(Text(*d, "Qty"), "2");
    EXPECT_EQ(run.start, QDate(1996, 1, 5));
    // A run to the default printer carries an empty name, which PrintableArea above resolves to
    // `standard`.
    EXPECT_EQ(run.printerName, "");
    EXPECT_EQ(run.pdfFile, "");
    // The hourglass goes up for the print and the normal pointer comes back after it. A refused
    // print shows neither, as the refusal test checks.
    EXPECT_EQ(host.Pointers(), (QList<Pointer>{Pointer::Hourglass, Pointer::Default}));

    // Empty values print with the "Se&nior" size, clamped to the printable area; the
    // letters are upper-cased; a quantity other than 1 is kept.
    runs.clear();
    // Smaller than the "Se&nior" page of 9.75 by 7.25, so that both length and width have to be
    // cut down.
    printers.area = QSizeF(7.0, 9.0);
    auto book = Open(2);
    Find<QRadioButton>(*book, "BreakTrue")->setChecked(true);
    Find<QRadioButton>(*book, "OptimizeNo")->setChecked(true);
    Type(*book, "LetterFrom", "c");
    Type(*book, "LetterTo", "f");
    Click(*book, "PrintButton");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].settings.fontName, "Arial");
    EXPECT_EQ(runs[0].settings.length, "8.25") << "9 - .50 - .25";
    EXPECT_EQ(runs[0].settings.width, "6.25") << "7 - .50 - .25";
    EXPECT_EQ(runs[0].settings.titleSize, "12");
    EXPECT_TRUE(runs[0].alphabeticBreak);
    EXPECT_FALSE(runs[0].severalPanels);
    EXPECT_EQ(runs[0].from, QChar('C'));
    EXPECT_EQ(runs[0].to, QChar('F'));

    runs.clear();
    auto weeks = Open(5);
    Click(*weeks, "Standard3");
    // "Optimize Paper?" is still at its starting choice of Yes, so the 5 is kept because it is not
    // 1, and not because filling the sheet was switched off.
    Type(*weeks, "Qty", "5");
    Click(*weeks, "PrintButton");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].quantity, 5);

    runs.clear();
    auto notes = Open(9);
    Click(*notes, "PrintButton");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].notesText, "Some notes");
    EXPECT_EQ(runs[0].settings.headerText, "Notes for: Smith");
}

TEST_F(PrintDialogTest, PrintRefusesWhatCannotBePrintedAndStaysOpen) {
    // Each case spoils one thing after the dialog has opened. An empty message means that the
    // expected text comes from PdfFileProblem further down, since it depends on the test's
    // directory.
    const struct {
        const char* what;
        std::function<void(PrintLayoutDialog&)> arrange;
        QString message;
        int tab;  // where the dialog turns to
    } cases[] = {
        {"the printer went away",
         [this](PrintLayoutDialog& d) {
             // The row has to be chosen while the printer still exists. Inkjet is the last entry,
             // so removeLast then takes away exactly the chosen one.
             Find<QTabWidget>(d, "tabs")->setCurrentIndex(2);
             ChooseRow(d, "Inkjet");
             printers.printers.removeLast();
         },
         "The printer \"Inkjet\" is no longer there. Please choose another on the \"Printer "
         "Setup\" tab.",
         2},
        {"no default printer", [this](PrintLayoutDialog&) { printers.standard = ""; }, "",
         2},  // the PDF file is chosen then, and its directory is missing
        {"margins leave no room",
         [](PrintLayoutDialog& d) {
             Click(d, "Standard0");
             // The standard size keeps the other values valid. Of the 10.50 inches of height,
             // 10.40 go to the top margin, and the .10 left is less than the .25 kept free at the
             // far edge, so no length remains.
             Type(d, "PTop", "10.40");
         },
         "The page leaves nothing to print on: with a top margin of 10.40 and a left margin of "
         ".50 inches, no page fits the printable area of 8.00 by 10.50 inches. Please choose "
         "smaller margins or one of the default settings.",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases removed a printer or cleared the default, so each case starts from a full
        // set. The previous dialog ended with its pass of the loop, so none is watching the
        // exchange.
        printers = FakePrinters();
        host.ClearRecords();
        auto d = Open(1);
        // Set directly, because the box is disabled while a printer row is chosen. It matters in
        // the case without a default printer, where the dialog falls back to the PDF file.
        Find<QLineEdit>(*d, "PdfFile")->setText(dir.file("missing/out.pdf"));
        c.arrange(*d);
        const int result = test::RunDialog(
            host, [&](QDialog&) { Click(*d, "PrintButton"); }, [&] { d->Run(); });
        // Accepted is 1 and Rejected is 0, so -1 cannot come from a dialog that was closed either
        // way.
        EXPECT_EQ(result, -1) << "the dialog stays open";
        EXPECT_TRUE(runs.isEmpty());
        const QString expected =
            c.message.isEmpty() ? PdfFileProblem(dir.file("missing/out.pdf")) : c.message;
        EXPECT_EQ(host.MessageTexts(), QStringList{expected});
        EXPECT_EQ(Find<QTabWidget>(*d, "tabs")->currentIndex(), c.tab);
        EXPECT_TRUE(host.Pointers().isEmpty()) << "no hourglass for a refusal";
    }
}

TEST_F(PrintDialogTest, ThePrinterTabListsPrintersAndThePdfFile) {
    auto d = Open(1);
    Find<QTabWidget>(*d, "tabs")->setCurrentIndex(2);
    EXPECT_EQ(Rows(*d), (QStringList{"Laser on Office 2", "Inkjet", "Print to PDF file"}));
    EXPECT_EQ(test::LabelText(*d, "CurrentPrinter"), "Laser on Office 2");
    EXPECT_EQ(Find<QListWidget>(*d, "PrinterList")->currentItem()->text(), "Laser on Office 2");
    EXPECT_EQ(test::LabelText(*d, "Status"), "Double Click on a Printer to Setup.");
    auto* isDefault = Find<QCheckBox>(*d, "DefaultPrinter");
    EXPECT_TRUE(isDefault->isChecked());
    EXPECT_FALSE(Find<QLineEdit>(*d, "PdfFile")->isEnabled());

    ChooseRow(*d, "Inkjet");
    // The box follows the chosen row and is unticked by the dialog itself here, which must not
    // count as a request to change the default.
    EXPECT_FALSE(isDefault->isChecked());
    ChooseRow(*d, "Print to PDF file");
    EXPECT_FALSE(isDefault->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(*d, "PdfFile")->isEnabled());

    // Ticking the box makes the printer the default; a refusal is said and undone.
    ChooseRow(*d, "Inkjet");
    const QString refusal = "The default printer cannot be set here: no tool.";
    printers.refusal = refusal;
    isDefault->setChecked(true);
    EXPECT_EQ(host.MessageTexts(), QStringList{refusal});
    EXPECT_FALSE(isDefault->isChecked());
    EXPECT_EQ(test::LabelText(*d, "CurrentPrinter"), "Laser on Office 2");
    printers.refusal.clear();
    isDefault->setChecked(true);
    // Two entries, the refused tick and the accepted one. The box also changed when rows were
    // chosen and when the refused tick was taken back, and none of those changes reached
    // SetDefault.
    EXPECT_EQ(printers.defaultsSet, (QStringList{"Inkjet", "Inkjet"}));
    EXPECT_EQ(test::LabelText(*d, "CurrentPrinter"), "Inkjet");
    EXPECT_TRUE(isDefault->isChecked());

    // A double click makes it the default and opens its properties.
    auto* list = Find<QListWidget>(*d, "PrinterList");
    // Inkjet is still the current row, so the dialog has to act on the item that was
    // double-clicked and not on the selection.
    emit list->itemDoubleClicked(list->findItems("Laser on Office 2", Qt::MatchExactly).first());
    EXPECT_EQ(printers.defaultsSet.last(), "Laser");
    EXPECT_EQ(printers.opened, QStringList{"Laser"});
    EXPECT_EQ(test::LabelText(*d, "CurrentPrinter"), "Laser on Office 2");
    EXPECT_EQ(host.MessageTexts(), QStringList{refusal}) << "no more messages";

    // A printer gone since the list was shown is said and leaves the list.
    host.ClearRecords();
    printers.printers.removeFirst();
    // The printer is gone from the system but its row is still shown, so findItems has a row to
    // return; first() on an empty list would be undefined. The list is refreshed only as a result
    // of this double click.
    emit list->itemDoubleClicked(list->findItems("Laser on Office 2", Qt::MatchExactly).first());
    EXPECT_EQ(host.MessageTexts(), QStringList{"The printer \"Laser\" is no longer there."});
    EXPECT_EQ(Rows(*d), (QStringList{"Inkjet", "Print to PDF file"}));
    // Laser is still the default by name, so it goes back in before the next dialog opens and
    // looks for it.
    printers.printers.prepend({"Laser", "Office 2"});

    // Printing to the chosen printer, then to the PDF file.
    ChooseRow(*d, "Inkjet");
    Click(*d, "PrintButton");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].printerName, "Inkjet");
    auto pdf = Open(1);
    Find<QTabWidget>(*pdf, "tabs")->setCurrentIndex(2);
    ChooseRow(*pdf, "Print to PDF file");
    EXPECT_EQ(Text(*pdf, "PdfFile"), QDir::homePath() + "/Current ToDo List.pdf");
    Type(*pdf, "PdfFile", dir.file("list.pdf"));
    Click(*pdf, "PrintButton");
    ASSERT_EQ(runs.size(), 2);
    // Both dialogs append to the same `runs`, so this is the second entry. A run to a file carries
    // the path and leaves the printer name empty.
    EXPECT_EQ(runs[1].pdfFile, dir.file("list.pdf"));
    EXPECT_EQ(runs[1].printerName, "");
}

TEST_F(PrintDialogTest, NoPrintersLeaveThePdfFileAndSayThereIsNoDefault) {
    printers.printers.clear();
    printers.standard.clear();
    auto d = Open(6);
    Find<QTabWidget>(*d, "tabs")->setCurrentIndex(2);
    EXPECT_EQ(Rows(*d), QStringList{"Print to PDF file"});
    EXPECT_EQ(test::LabelText(*d, "CurrentPrinter"), "NO DEFAULT PRINTER");
    // With no printer to select, the PDF row is the current one from the start, so Print still has
    // somewhere to go.
    EXPECT_EQ(Find<QListWidget>(*d, "PrinterList")->currentItem()->text(), "Print to PDF file");
}

TEST_F(PrintDialogTest, ThePrinterSetupRole) {
    // This constructor takes neither a request nor a callback. With no listing there is nothing to
    // print or save, so Print is disabled, Save is hidden and the dialog opens on the printer tab.
    PrintLayoutDialog d(host, files.place, printers);
    EXPECT_EQ(d.objectName(), "LayOut");
    EXPECT_EQ(d.windowTitle(), "Printer Setup");
    EXPECT_EQ(Find<QTabWidget>(d, "tabs")->currentIndex(), 2);
    EXPECT_FALSE(Find<QPushButton>(d, "PrintButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(d, "SaveLayout")->isHidden());
    EXPECT_EQ(Find<QPushButton>(d, "CancelButton")->text(), "Done");
    EXPECT_EQ(test::LabelText(d, "Status"), "Double Click on a Printer to Setup");
    EXPECT_EQ(Rows(d), (QStringList{"Laser on Office 2", "Inkjet", "Print to PDF file"}));
    EXPECT_FALSE(QFile::exists(LayoutFile())) << "no layout is read, so no file is made";

    const int result = test::RunDialog(
        host, [](QDialog& shown) { Click(shown, "CancelButton"); },
        [&] { ShowPrinterSetup(host, files.place, printers); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(host.ShownDialogs(), QStringList{"LayOut"});
    EXPECT_TRUE(runs.isEmpty());
}

}  // namespace
}  // namespace oravel
