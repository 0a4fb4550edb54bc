// The envelope window: what it shows on opening, the address and return-address buttons, the
// font lists applied to the area last focused, the settings it saves and printing through the
// preview into a PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include "output/pdf_pages.h"
#include "platform/host/scripted_host.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/widget_actions.h"
#include "ui/output/envelope_window.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;

// Operates the envelope window through its widgets and checks the texts shown, the settings and
// return address files written, and the printed page. Each test builds its own window over a
// temporary directory, so files and settings meant for opening are written before the window is
// constructed. Focus events decide which area the font lists and the edit menu act on. Questions
// go to a scripted host whose answers are queued before the click, and printing is diverted by
// replacing the window's preview function.
class EnvelopeWindowTest : public ::testing::Test {
  protected:
    EnvelopeWindowTest() {
        place.configDir = dir.path() + "/config";
        place.dataDir = dir.path();
        entry.First_Name = "Ada";
        entry.Last_Name = "Quill";
        entry.Company = "Quill Works";
        entry.Primary_Address1 = "12 Harbour Road";
        entry.Primary_City = "Riverton";
        entry.Primary_State = "OR";
        entry.Primary_Zip = "97001";
        // The secondary address has no state or zip, which leaves "Lakeside, " with its comma and
        // space when the block is built.
        entry.Secondary_Address1 = "4 Elm Lane";
        entry.Secondary_City = "Lakeside";
    }
    QString Text(EnvelopeWindow& w, const QString& name) {
        auto* edit = Find<QPlainTextEdit>(w, name);
        return edit ? edit->toPlainText() : QString();
    }
    // Sends the focus event directly, since setFocus() delivers one only when the window is
    // active. sendEvent handles it before returning, so an event on the stack is enough.
    static void Focus(QWidget* widget) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(widget, &in);
    }
    // Imitates a choice by the person. Changing a combo box from code does not emit textActivated,
    // so the signal is sent by hand.
    static void Pick(EnvelopeWindow& w, const QString& list, const QString& text) {
        QComboBox* box = Find<QComboBox>(w, list);
        ASSERT_NE(box, nullptr);
        box->setCurrentText(text);
        emit box->textActivated(text);
    }
    QString Ini() const {
        return QString::fromUtf8(test::ReadAll(place.configDir + "/Oravel.ini"));
    }

    test::TempDir dir;
    SettingsPlace place;
    PhoneRecord entry;
    ScriptedHost host;
};

TEST_F(EnvelopeWindowTest, OpensWithThePrimaryReturnAddressAndAddressAndTheSettings) {
    // The file ends in a line break, but the area shows "Home\nStreet 1" without an empty last
    // line.
    test::WriteAll(dir.file("Return.Dat"), "Home\r\nStreet 1\r\n");
    WriteSetting(place, Setting::Orient, "Portrait");
    WriteSetting(place, Setting::ETray, "4");
    // Font slot 1 belongs to the recipient, slot 0 to the return address and slot 2 to the extra
    // line.
    WriteSetting(place, Setting::EFontSize[1], "14");
    EnvelopeWindow w(host, place, entry);
    EXPECT_EQ(w.objectName(), "Envelope");
    EXPECT_EQ(w.windowTitle(), "Envelope Printer");
    EXPECT_EQ(Text(w, "ReturnAddress"), "Home\nStreet 1");
    EXPECT_TRUE(Find<QRadioButton>(w, "PrimaryReturn")->isChecked());
    EXPECT_EQ(Text(w, "Recipient"), "Ada Quill\nQuill Works\n12 Harbour Road\nRiverton, OR 97001");
    EXPECT_TRUE(Find<QPushButton>(w, "PrimaryAddress")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(w, "Portrait")->isChecked());
    EXPECT_EQ(Find<QComboBox>(w, "PaperSource")->currentText(), "Manual Feed");
    // The lists show the recipient's font.
    EXPECT_EQ(Find<QComboBox>(w, "FontSize")->currentText(), "14");
    EXPECT_EQ(Find<QComboBox>(w, "FontName")->currentText(), "Arial");
    // The secondary file did not exist and is not made until it is chosen.
    EXPECT_FALSE(QFile::exists(dir.file("Return2.Dat")));
}

TEST_F(EnvelopeWindowTest, AddressAndReturnButtonsSwitchTheirAreas) {
    test::WriteAll(dir.file("Return2.Dat"), "Office\r\nTower 9");
    EnvelopeWindow w(host, place, entry);
    Find<QLineEdit>(w, "ExtraLine")->setText("Personal");
    Click(w, "SecondaryAddress");
    // The secondary block leaves out the company, and switching to it also empties the extra line.
    EXPECT_EQ(Text(w, "Recipient"), "Ada Quill\n4 Elm Lane\nLakeside, ");
    EXPECT_EQ(Find<QLineEdit>(w, "ExtraLine")->text(), QString());
    EXPECT_TRUE(Find<QPushButton>(w, "SecondaryAddress")->isChecked());
    EXPECT_FALSE(Find<QPushButton>(w, "PrimaryAddress")->isChecked());

    Click(w, "SecondaryReturn");
    EXPECT_EQ(Text(w, "ReturnAddress"), "Office\nTower 9");
    // Saving writes the file of the return address chosen, and only it.
    Find<QPlainTextEdit>(w, "ReturnAddress")->setPlainText("Office\nTower 10");
    Click(w, "SaveReturn");
    // The area separates lines with "\n" and the file with "\r\n"; saving converts them and adds
    // no break at the end.
    EXPECT_EQ(test::ReadAll(dir.file("Return2.Dat")), QByteArray("Office\r\nTower 10"));
    EXPECT_EQ(test::ReadAll(dir.file("Return.Dat")), QByteArray());
    Click(w, "NoReturn");
    EXPECT_EQ(Text(w, "ReturnAddress"), QString());
    // The primary file holds nothing, so this area stays empty. Showing "Tower 10" here would mean
    // that the save had gone to the wrong file.
    Click(w, "PrimaryReturn");
    EXPECT_EQ(Text(w, "ReturnAddress"), QString());
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(EnvelopeWindowTest, FontsGoToTheAreaLastFocusedAndSettingsAreSaved) {
    EnvelopeWindow w(host, place, entry);
    // From here the lists change slot 2, until focus moves to the return address and "6" goes to
    // slot 0. The lists follow the focus: they show Arial for the return address and again 16 and
    // DejaVu Serif for the extra line.
    Focus(Find<QLineEdit>(w, "ExtraLine"));
    Pick(w, "FontSize", "16");
    Pick(w, "FontName", "DejaVu Serif");
    Focus(Find<QPlainTextEdit>(w, "ReturnAddress"));
    Pick(w, "FontSize", "6");
    EXPECT_EQ(Find<QComboBox>(w, "FontName")->currentText(), "Arial");
    Focus(Find<QLineEdit>(w, "ExtraLine"));
    EXPECT_EQ(Find<QComboBox>(w, "FontSize")->currentText(), "16");
    EXPECT_EQ(Find<QComboBox>(w, "FontName")->currentText(), "DejaVu Serif");
    const EnvelopeContent c = w.Content();
    EXPECT_EQ(c.fonts[2].name, "DejaVu Serif");
    EXPECT_EQ(c.fonts[2].size, 16);
    EXPECT_EQ(c.fonts[0].size, 6);
    // The recipient was never focused, so its size is still the default 10.
    EXPECT_EQ(c.fonts[1].size, 10);
    EXPECT_EQ(ReadSetting(place, Setting::EFontName[2]), "DejaVu Serif");
    EXPECT_EQ(ReadSetting(place, Setting::EFontSize[2]), "16");
    EXPECT_EQ(ReadSetting(place, Setting::EFontSize[0]), "6");
    EXPECT_FALSE(Ini().contains("EFont2"));

    Click(w, "Portrait");
    EXPECT_EQ(ReadSetting(place, Setting::Orient), "Portrait");
    QComboBox* source = Find<QComboBox>(w, "PaperSource");
    // setCurrentIndex does not emit activated either. Row 10 is saved as "11", one more than its
    // index.
    source->setCurrentIndex(10);
    emit source->activated(10);
    EXPECT_EQ(ReadSetting(place, Setting::ETray), "11");

    // An empty answer keeps the old value.
    host.QueueInput(QString("0.25"));
    host.QueueInput(QString());
    Click(w, "PositionAdjust");
    ASSERT_EQ(host.Inputs().size(), 2);
    EXPECT_EQ(host.Inputs()[0].prompt, "Enter X Axis Offset\nin inches\n\nDecimal Values Okay");
    EXPECT_EQ(host.Inputs()[1].title, "Change Y Axis");
    EXPECT_EQ(ReadSetting(place, Setting::XAxis), "0.25");
    EXPECT_EQ(ReadSetting(place, Setting::YAxis), "0");
}

TEST_F(EnvelopeWindowTest, TheEditMenuWorksOnTheSelectionOfTheAreaLastFocused) {
    test::WriteAll(dir.file("Return.Dat"), "Home\r\nStreet 1");
    EnvelopeWindow w(host, place, entry);
    // Finds the action by object name and triggers it, as choosing it from the menu would.
    const auto run = [&](const char* action) {
        auto* found = w.findChild<QAction*>(action);
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    };
    auto* extra = Find<QLineEdit>(w, "ExtraLine");
    extra->setText("Personal");
    extra->selectAll();
    Focus(extra);
    run("EditCut");
    EXPECT_EQ(extra->text(), QString());

    auto* recipient = Find<QPlainTextEdit>(w, "Recipient");
    // Paste goes in at the cursor, so it is put at the end, where "Personal" joins straight on to
    // the zip.
    recipient->moveCursor(QTextCursor::End);
    Focus(recipient);
    run("EditPaste");
    EXPECT_EQ(recipient->toPlainText(),
              "Ada Quill\nQuill Works\n12 Harbour Road\nRiverton, OR 97001Personal");

    auto* sender = Find<QPlainTextEdit>(w, "ReturnAddress");
    // textCursor() returns a copy, so the selection takes effect only once setTextCursor hands it
    // back. Positions 0 to 5 cover the four letters of "Home" and the line break.
    QTextCursor cursor = sender->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);  // "Home\n"
    sender->setTextCursor(cursor);
    Focus(sender);
    run("EditCopy");
    // Delete leaves the clipboard alone, so the text copied just before is still there for the
    // paste into the extra line.
    run("EditDelete");
    EXPECT_EQ(sender->toPlainText(), "Street 1");
    EXPECT_EQ(recipient->toPlainText().right(8), "Personal");
    Focus(extra);
    run("EditPaste");
    EXPECT_EQ(extra->text(), "Home");  // a line field takes the first line
}

TEST_F(EnvelopeWindowTest, PrintsAfterConfirmingThroughThePreview) {
    EnvelopeWindow w(host, place, entry);
    const QString pdf = dir.file("envelope.pdf");
    int previews = 0;
    w.preview = [&](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
        ++previews;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(printer);
    };
    // Cancelling must stop before the preview; the count stays 0 until the second click is
    // answered with Ok.
    host.QueueAnswer(Answer::Cancel);
    Click(w, "Print");
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "You are about to print an Envelope,     Please Confirm!");
    EXPECT_EQ(host.Messages()[0].title, "Print Envelope");

    Find<QLineEdit>(w, "ExtraLine")->setText("Personal");
    host.QueueAnswer(Answer::Ok);
    Click(w, "Print");
    EXPECT_EQ(previews, 1);
    const QList<test::PdfPage> pages = test::ReadPdf(pdf);
    ASSERT_EQ(pages.size(), 1);
    // PDF sizes are in points, 72 to the inch: 9.5 inches is 684 points and 4.125 inches is 297.
    EXPECT_NEAR(pages[0].width, 9.5 * 72, 1);
    EXPECT_NEAR(pages[0].height, 4.125 * 72, 1);
    // No return address file was written, so the text begins with the extra line, which is printed
    // above the recipient.
    EXPECT_EQ(test::Words(pages[0]),
              "Personal Ada Quill Quill Works 12 Harbour Road Riverton, OR 97001");
    // The recipient starts 4 inches, or 288 points, from the left edge. value(0) gives a default
    // word if "Ada" is not found, so the check fails without reading past the list.
    EXPECT_NEAR(pages[0].Find("Ada").value(0).xMin, 4 * 72, 3);
}

TEST_F(EnvelopeWindowTest, AnEntryWithoutAddressIsNotPrinted) {
    PhoneRecord none;
    none.Company = "Quill Works";
    none.Primary_Address1 = "12 Harbour Road";
    EnvelopeWindow w(host, place, none);
    int previews = 0;
    w.preview = [&](QPrinter&, const std::function<void(QPrinter&)>&) { ++previews; };
    Click(w, "SecondaryAddress");  // the secondary block is empty
    // No answer is queued, because the refusal comes before the confirming question: the one
    // message recorded is the refusal itself.
    Click(w, "Print");
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_TRUE(host.Messages()[0].text.contains("no address"))
        << host.Messages()[0].text.toStdString();
}

}  // namespace
}  // namespace oravel
