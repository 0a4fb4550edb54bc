#pragma once
// Merging records into an OpenDocument text template. A template marks where values go with
// merge fields of either form LibreOffice Writer can insert:
//   - a database field: <text:database-display text:column-name="Company" .../> (Insert >
//     Field > More Fields > Database > Mail merge fields, from a registered data source);
//   - a text placeholder: <text:placeholder text:placeholder-type="text">&lt;Company&gt;
//     </text:placeholder> (Insert > Field > More Fields > Functions > Placeholder, named
//     "<Company>" or "Company").
// Field names are compared without regard to letter case; fields of other names stay as they
// are. Values always come out as text: markup characters are escaped, line breaks become line
// breaks, tabs tabs, runs of blanks stay blanks, and characters XML cannot carry are dropped.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/odf/odf_package.h"

namespace oravel::odf {

// A value as the XML of OpenDocument text, with `prefix` the prefix of the text namespace
// ("text") for the line breaks, tabs and blanks.
QByteArray TextAsXml(const QString& value, const QByteArray& prefix = "text");

class MergeTemplate {
  public:
    struct LoadResult;
    // Reads the template at `path`, finding the fields named in `fieldNames`. Refused, with
    // a reason a person can act on, when the file is no OpenDocument text (or template), its
    // content cannot be read, or it holds none of the fields.
    static LoadResult Load(const QString& path, const QStringList& fieldNames);
    // The same from a package already read.
    static LoadResult FromPackage(Package package, const QStringList& fieldNames);

    // The names of the fields the template uses, in `fieldNames`' spelling, each once.
    QStringList UsedFields() const;

    // Starts a merged document, dropping the letters of one before.
    void Begin();
    // Appends one letter, `values` in the order of `fieldNames` (missing ones are empty).
    void AddLetter(const QStringList& values);
    int LetterCount() const { return letters_; }
    // The merged document as a package (an OpenDocument text, whatever the template was).
    Package Finish() const;

  private:
    struct Piece {
        QByteArray literal;  // XML copied as it stands
        int field = -1;      // else the index of the field whose value goes here
        QByteArray prefix;   // the field's text-namespace prefix
    };
    Package package_;
    QByteArray head_;  // content.xml up to the first letter
    QByteArray tail_;  // from the end of the body on
    QByteArray pageBreak_;
    QList<Piece> body_;
    QStringList used_;
    int fieldCount_ = 0;
    QByteArray lettersXml_;  // the letters added since Begin
    int letters_ = 0;
};

struct MergeTemplate::LoadResult {
    bool ok = false;
    QString error;
    MergeTemplate merge;
};

// A new OpenDocument text (`mimeType` kTextMime, or kTextTemplateMime for a template) whose body
// is `paragraphs` as text (line breaks within one kept).
Package TextDocument(const QStringList& paragraphs, const QString& mimeType = kTextMime);

// A new OpenDocument text template whose body is `lines`, where "<Name>" within a line stands for
// a placeholder merge field of that name and everything else is text.
Package TemplateWithFields(const QStringList& lines);

// `package` (an OpenDocument text) with `paragraphs` put before the first paragraph of its body,
// as an OpenDocument text of `mimeType`. Refused with a reason when its content cannot be read.
bool PrependParagraphs(Package& package, const QStringList& paragraphs, const QString& mimeType,
                       QString* error);

}  // namespace oravel::odf
