// OpenDocument templates: finding merge fields, filling letters, values that must stay text,
// and templates that cannot be used.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "platform/odf/odf_merge.h"
#include "platform/odf/odf_package.h"
#include "support/temp_dir.h"

namespace oravel::odf {
namespace {

// Builds small OpenDocument packages in memory, merges or extends them, and parses the resulting
// content.xml again, so the checks compare paragraphs as a reader would see them and not raw
// bytes. TemplateContent supplies the XML, TemplatePackage wraps it, and ReadBody turns the
// outcome into a BodyText. A merge runs Begin, then AddLetter for each letter, then Finish, which
// hands back the package. The order of these names is also the order of the values passed to
// AddLetter.
const QStringList kFields = {"Name_as_Listed", "Company", "Fax Label"};

// A template as LibreOffice writes one: declarations at the start of the body, automatic
// styles, a database field, a placeholder and a field of another data source.
QByteArray TemplateContent(const QByteArray& automaticStyles =
                               "<office:automatic-styles>"
                               "<style:style style:name=\"P1\" "
                               "style:family=\"paragraph\"/>"
                               "</office:automatic-styles>") {
    // The column is spelled "company" while kFields has "Company", so filling it shows that names
    // match without regard to case. "Other" is not in kFields, and its paragraph must keep the
    // literal text <Other>.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">" +
           automaticStyles +
           "<office:body><office:text>"
           "<text:sequence-decls><text:sequence-decl text:display-outline-level=\"0\" "
           "text:name=\"Table\"/></text:sequence-decls>"
           "<text:p text:style-name=\"P1\">Dear <text:database-display text:table-name=\"VP\" "
           "text:table-type=\"table\" text:column-name=\"company\" text:database-name=\"x\">"
           "&lt;company&gt;</text:database-display>,</text:p>"
           "<text:p>To <text:placeholder text:placeholder-type=\"text\">&lt;Name_as_Listed&gt;"
           "</text:placeholder> <text:span><text:placeholder text:placeholder-type=\"text\">"
           "&lt;Fax Label&gt;</text:placeholder></text:span></text:p>"
           "<text:p><text:database-display text:column-name=\"Other\">&lt;Other&gt;"
           "</text:database-display></text:p>"
           "</office:text></office:body></office:document-content>";
}

// The manifest names the text template type whatever `mime` is, so a package made with another
// `mime` differs in its mimeType alone.
Package TemplatePackage(const QByteArray& content, const QString& mime = kTextTemplateMime) {
    Package p;
    p.mimeType = mime;
    p.Set("content.xml", content);
    p.Set(
        "META-INF/manifest.xml",
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" +
            QByteArray(kTextTemplateMime) + "\"/></manifest:manifest>");
    return p;
}

// The paragraphs of the body as text: line breaks as "\n", tabs as "\t", blanks as blanks;
// `breaks` counts the page-break paragraphs and `sequenceDecls` the body's declarations.
struct BodyText {
    QStringList paragraphs;
    int breaks = 0;
    int sequenceDecls = 0;
    QStringList otherElements;  // elements met inside a paragraph besides the expected ones
};

// Walks the XML once and collects text only while inside a paragraph. Text within spans and fields
// counts too, since nested elements do not change `inParagraph`.
BodyText ReadBody(const QByteArray& content) {
    BodyText body;
    QXmlStreamReader r(content);
    QString current;
    int inParagraph = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.qualifiedName().toString();
            if (name == "text:p") {
                // A break paragraph does not raise `inParagraph`, so its end tag is ignored below
                // and it adds no entry to `paragraphs`.
                if (r.attributes().value("text:style-name") == QLatin1String("OravelLetterBreak"))
                    ++body.breaks;
                else
                    ++inParagraph, current.clear();
            } else if (name == "text:sequence-decls") {
                ++body.sequenceDecls;
            } else if (inParagraph) {
                // A text:s element stands for text:c blanks. Without that attribute toInt gives 0,
                // which qMax raises to the single blank the element then means.
                if (name == "text:line-break")
                    current += '\n';
                else if (name == "text:tab")
                    current += '\t';
                else if (name == "text:s")
                    current += QString(qMax(1, r.attributes().value("text:c").toInt()), ' ');
                else if (name != "text:span" && name != "text:database-display")
                    body.otherElements += name;
            }
        } else if (r.isCharacters() && inParagraph) {
            current += r.text();
        } else if (r.isEndElement() && r.qualifiedName() == QLatin1String("text:p") &&
                   inParagraph) {
            --inParagraph;
            body.paragraphs += current;
        }
    }
    // Malformed XML also ends the loop, so without this check a cut-off document would pass for a
    // short one.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return body;
}

// A package without content.xml gives empty data, which ReadBody then reports as an XML error.
QByteArray Content(const Package& p) {
    const Entry* e = p.Find("content.xml");
    return e ? e->data : QByteArray();
}

TEST(OdfMerge, FillsEachLetterAndKeepsTheRestOfTheTemplate) {
    // The page-break style has to find a place in each form of the template: a filled style list,
    // an empty self-closing one, and none at all.
    for (const QByteArray& styles :
         {TemplateContent(), TemplateContent("<office:automatic-styles/>"), TemplateContent("")}) {
        SCOPED_TRACE(styles.left(300).toStdString());
        auto loaded = MergeTemplate::FromPackage(TemplatePackage(styles), kFields);
        ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
        // Fields come in the order the template first uses them, but spelled as in kFields.
        EXPECT_EQ(loaded.merge.UsedFields(),
                  (QStringList{"Company", "Name_as_Listed", "Fax Label"}));
        loaded.merge.Begin();
        loaded.merge.AddLetter({"Smith, John", "Acme", "Fax"});
        loaded.merge.AddLetter({"Doe, Jane", "Beta Ltd"});  // short: the rest is empty
        const Package out = loaded.merge.Finish();
        EXPECT_EQ(out.mimeType, kTextMime);
        // The OpenDocument template type begins with the plain text type, so this check would also
        // pass on an unchanged manifest. The next one proves the replacement.
        EXPECT_TRUE(out.Find("META-INF/manifest.xml")->data.contains(kTextMime));
        EXPECT_FALSE(out.Find("META-INF/manifest.xml")->data.contains(kTextTemplateMime));
        const BodyText body = ReadBody(Content(out));
        // Two letters of three paragraphs each. The second letter has no value for "Fax Label", so
        // its line ends with the blank that stood between the two placeholders.
        EXPECT_EQ(body.paragraphs, (QStringList{"Dear Acme,", "To Smith, John Fax", "<Other>",
                                                "Dear Beta Ltd,", "To Doe, Jane ", "<Other>"}));
        // Two letters need one break between them; a break for each letter would count 2.
        EXPECT_EQ(body.breaks, 1);
        // The declarations belong to the body as a whole and must not be repeated with each
        // letter.
        EXPECT_EQ(body.sequenceDecls, 1);
        EXPECT_TRUE(Content(out).contains("style:name=\"OravelLetterBreak\""));
    }
}

TEST(OdfMerge, ValuesComeOutAsTextNeverAsMarkup) {
    struct Case {
        QString value;
        QString shown;
    };
    // Each kind of line end (\n, \r\n and a lone \r) counts as one break. The bell, NUL and escape
    // characters are dropped, because XML 1.0 cannot hold them even when escaped.
    const Case cases[] = {
        {"A & B <b>bold</b>", "A & B <b>bold</b>"},
        {"\"quoted\" 'single'", "\"quoted\" 'single'"},
        {"</text:p><text:p>injected", "</text:p><text:p>injected"},
        {"]]><!-- x --> &amp;", "]]><!-- x --> &amp;"},
        {"line one\nline two\r\nthree\rfour", "line one\nline two\nthree\nfour"},
        {"a\tb", "a\tb"},
        {"  two   blanks", "  two   blanks"},
        {QString("bell\a nul") + QChar(0) + "x\x1b", "bell nulx"},
        {QString::fromUtf8("Zürich – 東京 😀"), QString::fromUtf8("Zürich – 東京 😀")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        auto loaded = MergeTemplate::FromPackage(TemplatePackage(TemplateContent()), kFields);
        ASSERT_TRUE(loaded.ok);
        loaded.merge.Begin();
        // The value goes second, as "Company", which the template shows in its first paragraph.
        loaded.merge.AddLetter({"n", c.value, ""});
        const BodyText body = ReadBody(Content(loaded.merge.Finish()));
        ASSERT_FALSE(body.paragraphs.isEmpty());
        EXPECT_EQ(body.paragraphs[0], "Dear " + c.shown + ",");
        // Catches a value that became an element, such as a <b>, which the text comparison alone
        // might not explain.
        EXPECT_TRUE(body.otherElements.isEmpty()) << body.otherElements.join(' ').toStdString();
    }
}

TEST(OdfMerge, UnusableTemplatesAreRefusedWithAReason) {
    test::TempDir dir;
    test::WriteAll(dir.file("plain.ott"), "Dear <Company>, this is no package.");
    Package noMime = TemplatePackage(TemplateContent());
    // The content is the same as in a usable template, so only the package's type can be the
    // reason for the refusal.
    ASSERT_TRUE(WritePackage(
        dir.file("sheet.ods"),
        TemplatePackage(TemplateContent(), "application/vnd.oasis.opendocument.spreadsheet")));
    // Renaming the field elements to spans keeps the XML well formed and the visible text in
    // place, so the lack of fields is all that is left to refuse.
    QByteArray noFields = TemplateContent();
    noFields.replace("text:database-display", "text:span").replace("text:placeholder", "text:span");
    ASSERT_TRUE(WritePackage(dir.file("nofields.ott"), TemplatePackage(noFields)));
    // The paragraphs now end with a tag that does not match their start. The package itself is
    // still written without complaint, so the fault appears only when the content is parsed.
    ASSERT_TRUE(WritePackage(dir.file("broken.ott"),
                             TemplatePackage(TemplateContent().replace("</text:p>", "</text:q>"))));
    struct Case {
        QString file;
        QString reason;
    };
    // "missing.ott" is never created. Each reason is only a part of the message, so the wording
    // around it may change.
    const Case cases[] = {
        {"missing.ott", "does not exist"},     {"plain.ott", "no OpenDocument file"},
        {"sheet.ods", "no OpenDocument text"}, {"nofields.ott", "no merge fields"},
        {"broken.ott", "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto loaded = MergeTemplate::Load(dir.file(c.file), kFields);
        EXPECT_FALSE(loaded.ok);
        EXPECT_TRUE(loaded.error.contains(c.reason)) << loaded.error.toStdString();
    }
}

TEST(OdfPackage, WritesMimetypeFirstUncompressedAndReadsBack) {
    test::TempDir dir;
    const Package doc = TextDocument({"First", "Second & <third>"});
    ASSERT_TRUE(WritePackage(dir.file("a.odt"), doc));
    const QByteArray raw = test::ReadAll(dir.file("a.odt"));
    // The local header of the first entry: name at offset 30, stored data right after it.
    EXPECT_EQ(raw.mid(30, 8), "mimetype");
    // The name takes 8 bytes, so the data starts at 30 + 8 = 38. This holds only if the header has
    // no extra field, and compressed data would not match the plain type.
    EXPECT_EQ(raw.mid(38, int(strlen(kTextMime))), kTextMime);
    const ReadResult back = ReadPackage(dir.file("a.odt"));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.package.mimeType, kTextMime);
    // The & and the angle brackets must survive escaping on writing and parsing on reading.
    EXPECT_EQ(ReadBody(Content(back.package)).paragraphs,
              (QStringList{"First", "Second & <third>"}));
}

// Covers two ways to make a document besides merging: a template built from plain lines, where
// <Company> turns into a real field while the "&" beside it stays text, and paragraphs put in
// front of an existing body.
TEST(OdfMerge, NewTemplatesAndPrependedParagraphs) {
    const Package made = TemplateWithFields({"<Name_as_Listed>", "Dear <Company> & co:"});
    auto loaded = MergeTemplate::FromPackage(made, kFields);
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(loaded.merge.UsedFields(), (QStringList{"Name_as_Listed", "Company"}));

    Package letter = TemplatePackage(TemplateContent());
    QString error;
    // Changes `letter` in place and gives it the plain text type. The angle brackets in "Jane
    // <Doe>" are ordinary text here and must not become a field.
    ASSERT_TRUE(PrependParagraphs(letter, {"May 1, 2026", "Jane <Doe>"}, kTextMime, &error));
    const BodyText body = ReadBody(Content(letter));
    // No merge has run, so the template's first paragraph follows the two new ones with its field
    // still showing <company>.
    EXPECT_EQ(body.paragraphs.mid(0, 3),
              (QStringList{"May 1, 2026", "Jane <Doe>", "Dear <company>,"}));
    EXPECT_EQ(body.sequenceDecls, 1);
    EXPECT_EQ(letter.mimeType, kTextMime);
}

}  // namespace
}  // namespace oravel::odf
