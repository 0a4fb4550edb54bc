// The user's manual: every window's page is in it, and it is found both in a build tree and in
// an installation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "platform/host/scripted_host.h"
#include "store/help_pages.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

// The manual as it stands in the source tree, which is what is installed.
const QString kManual = QStringLiteral(ORAVEL_SOURCE_DIR "/help/");

// Goes through the whole table of HelpPages() and checks it against the HTML in the source tree,
// so a renamed page or a dropped section fails here with the form's name in the trace.
TEST(HelpPagesTest, TheManualHoldsEveryWindowsPageAndSection) {
    for (const auto& [form, page] : HelpPages()) {
        SCOPED_TRACE(form.toStdString());
        QFile file(kManual + page.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.file.toStdString();
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains("<h1")) << "a page of its own, with a heading";
        // An entry without an anchor means the page as a whole, so there is no id to look for.
        if (!page.anchor.isEmpty()) {
            EXPECT_TRUE(text.contains("id=\"" + page.anchor.toUtf8() + "\""))
                << page.anchor.toStdString();
        }
    }
    // An unknown form is answered with an empty file name, which callers can test for.
    EXPECT_EQ(HelpPageOf("NoSuchWindow").file, "");
}

TEST(HelpPagesTest, TheManualIsFoundBesideTheProgramElseInTheInstallation) {
    struct Case {
        bool beside;     // help/ beside the program, as in a build tree
        bool installed;  // share/oravel/help/ of the prefix
        const char* found;
    };
    // With both directories present the one beside the program wins. With neither, HelpDirectory
    // still returns a path, the one beside the program, although nothing exists there.
    const Case cases[] = {
        {true, true, "bin/help/"},
        {false, true, "share/oravel/help/"},
        {false, false, "bin/help/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        // A new prefix for each case, because a directory left from the case before would change
        // the answer.
        test::TempDir prefix;
        const QString root = prefix.path() + "/";
        QDir().mkpath(root + "bin");
        if (c.beside) QDir().mkpath(root + "bin/help");
        if (c.installed) QDir().mkpath(root + "share/oravel/help");
        EXPECT_EQ(HelpDirectory(root + "bin/"), root + c.found);
    }
}

TEST(HelpPagesTest, ASectionOpensAsAFileAddressAndAMissingPageIsTold) {
    test::TempDir prefix;
    const QString programDir = prefix.path() + "/bin/";
    const QString manual = prefix.path() + "/share/oravel/help/";
    QDir().mkpath(programDir);
    QDir().mkpath(manual);
    ScriptedHost host;

    // bin/help was not made, so the installed manual is chosen, and the message names the full
    // path of the absent file there.
    OpenHelpPage(host, programDir, {"calendar-sets.html", "passwords"});
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"The help page could not be opened: it is missing. It belongs at\n" +
                          manual + "calendar-sets.html"});
    EXPECT_TRUE(host.OpenedDocuments().isEmpty());

    // Drops the message of the first call, which would otherwise fail the check that the second
    // call reports nothing.
    host.ClearRecords();
    test::WriteAll(manual + "calendar-sets.html", "<h1>Calendar sets</h1>");
    OpenHelpPage(host, programDir, {"calendar-sets.html", "passwords"});
    EXPECT_TRUE(host.MessageTexts().isEmpty());
    ASSERT_EQ(host.OpenedDocuments().size(), 1);
    // The host records the address as text. Parsing it shows that the section travels as the URL's
    // fragment and has not become part of the file name.
    const QUrl opened(host.OpenedDocuments()[0]);
    EXPECT_EQ(opened.toLocalFile(), manual + "calendar-sets.html");
    EXPECT_EQ(opened.fragment(), "passwords");
}

}  // namespace
}  // namespace oravel
