#pragma once
// Documents attached to telephone entries: the `DocLink` records of the file set "infodocs"
// in the data directory, listed by the entry's Name as Listed, saved under random ten-digit
// keys, opened with the desktop's program or a command line of their own.

#include <QList>
#include <QString>
#include <functional>

#include "store/access.h"
#include "store/records.h"
#include "store/settings.h"

namespace oravel {

// The entry whose document list shows every document of the file; it cannot own one.
inline constexpr char kWildcardListing[] = "*";
// Document keys are drawn from 1 to this number.
inline constexpr int kDocKeyLimit = 50000;

inline constexpr char kWildcardSaveText[] =
    "Sorry, you cannot create new entries using the 'WildCard'[*] key";
inline constexpr char kDeleteDocumentText[] =
    "You are about to Delete the Document Record for ... ";
inline constexpr char kDocumentNotFoundText[] = "Document or Document processor not found !";

struct DocumentLine {
    QString key;   // the record's ten-digit key
    QString text;  // the description; "Name - description" in the wildcard list
};

// The documents file of one dialog: opened when its tab is shown, closed whenever it is left.
class DocumentFile {
  public:
    explicit DocumentFile(CalendarFiles& files);
    ~DocumentFile();
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    // Opens "infodocs" in the data directory, creating it when missing; the engine's code.
    int Open();
    void Close();
    bool IsOpen() const { return handle_ != isam::kNoHandle; }

    // The documents of `listing` in key order of the Doc_Listing index; for "*" every document
    // of the file, as its Name as Listed, " - ", description.
    int List(const QString& listing, QList<DocumentLine>& out);
    int Read(const QString& key, DocLink& doc);

    // Saves `doc` for `listing` under a new key, replacing the record under `currentKey` (when
    // given) only after the new one is written. Refused for the wildcard entry (with its
    // message), ignored with an empty description. True when saved; `newKey` is its key.
    bool Save(const QString& listing, const QString& currentKey, DocLink doc, QString& newKey);
    // Asks, then deletes and flushes the record under `key`; ignored with an empty description.
    // True when deleted.
    bool Delete(const QString& key, const QString& title);
    // Gives every document of `oldName` to `newName` and flushes; `moved` counts them. The
    // engine's code of the first failure (the others are still moved), else 0.
    [[nodiscard]] int MoveListing(const QString& oldName, const QString& newName, int& moved);

    // A key no record has; empty when every number is taken.
    QString FreeKey();
    // The random numbers keys are drawn from (1..kDocKeyLimit); tests give their own.
    void SetDraw(std::function<int()> draw) { draw_ = std::move(draw); }

  private:
    bool Exists(const QString& key);

    CalendarFiles& files_;
    isam::Handle handle_ = isam::kNoHandle;
    std::function<int()> draw_;
};

// Asked before a document's command runs for the first time; followed by the command.
inline constexpr char kRunDocumentCommandText[] =
    "This document is opened by running the command\n\n%1\n\nThe command is stored in the "
    "calendar set, where anyone who may change the set can change it. Run it?";

// The command an attached document with a command line runs, as the user is shown it: the
// program, its arguments and the file name, quoted where needed so that it splits back into
// exactly these. Empty without a command line.
QString DocumentCommandText(const QString& dataFile, const QString& commandLine);

// Opens an attached document: with an empty command line the data file in the desktop's
// default program, otherwise the command line's program with the file name as last argument.
// The command comes from the set's documents file, which others may write, so a command this
// user has not run before is shown and asked about first (No runs nothing); the answer Yes is
// remembered in the user's own settings (`place`'s "Oravel.ini"), by a hash of the command.
// Failure shows "Document or Document processor not found !". True when started.
bool OpenAttachedDocument(Host& host, const SettingsPlace& place, const QString& dataFile,
                          const QString& commandLine);

// The program the desktop opens a file with, asked of `xdgMime` ("xdg-mime query filetype",
// then "xdg-mime query default"). The result follows the classic convention: above 32 found,
// 2 the file is missing or has no associated program, anything else a failure of the query.
inline constexpr int kAssociationFound = 33;
inline constexpr int kAssociationMissing = 2;
inline constexpr int kAssociationFailed = 31;
struct Association {
    int result = kAssociationFailed;
    QString program;  // the desktop entry of the program, when found
};
Association FindAssociation(const QString& file, const QString& xdgMime = "xdg-mime");
// The message for a lookup result; empty for a found program.
QString AssociationMessage(int result, const QString& file);

}  // namespace oravel
