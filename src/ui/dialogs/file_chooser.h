#pragma once
// The file dialog (window `FileDialog`): chooses a file or a directory and recognises
// calendar-set directories, whose owner it shows.
//
// Controls (objectName):
//   Drive1        the file-system roots and mount points (QComboBox)
//   DirLabel      "Directories", or the owner of the calendar set in the directory (blue)
//   PathInfo      the current directory
//   Dir1          ".." and the subdirectories (QListView); activating one moves into it
//   File1         the files matching the pattern (QListView); a click copies the name into the
//                 name box, activating one is OK
//   Text1         the name box (QLineEdit); Enter with a "*" applies it as pattern, with a
//                 directory moves there, else is OK
//   Combo1        the file types (QComboBox)
//   OKButton      "OK"; CancelButton "Cancel"

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/host/host.h"
#include "platform/isam/isam.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;
class QWidget;

namespace oravel {

// File types of the dialog, by index.
namespace FileType {
constexpr int AllFiles = 0;
constexpr int Executables = 1;
constexpr int DataFiles = 2;
constexpr int AmiPro = 3;
constexpr int Word = 4;
constexpr int WordPerfect = 5;
constexpr int Ascii = 6;
constexpr int Wave = 7;
}  // namespace FileType

struct FileDialogResult {
    QString directory;         // ending with "/"; empty after Cancel
    QString fileName;          // directory + the name typed or chosen; empty after Cancel
    QString owner;             // the owner of the calendar set in `directory`, when it is one
    bool calendarSet = false;  // `directory` holds a calendar set (its owner may be empty)
};

// Shows the dialog modally with `title`, the file type and the starting directory.
FileDialogResult ChooseFile(Host& host, isam::Engine& engine, const QString& title, int fileType,
                            const QString& startDirectory, QWidget* parent);

// Caption and pattern of a file type; type 0 for an index out of range.
QString FileTypeCaption(int fileType);
QString FileTypePattern(int fileType);
inline constexpr int kFileTypeCount = 8;

// Whether a file name matches a pattern such as "*.txt" (several may be given, separated by
// ";"), without regard to letter case; "*.*" matches every name.
bool MatchesFilePattern(const QString& name, const QString& pattern);

// The owner of the calendar set in `directory` (one holding "appt.isd"), read from its
// appointment set, opened read-only for the moment; `isSet` tells whether it is one at all.
QString CalendarSetOwner(Host& host, isam::Engine& engine, const QString& directory, bool* isSet);

class FileChooser : public QDialog {
    Q_OBJECT
  public:
    FileChooser(Host& host, isam::Engine& engine, QWidget* parent = nullptr);

    void SetFileType(int fileType);
    // Moves to `directory`; false (and nothing changes) when it is not a readable directory.
    bool SetDirectory(const QString& directory);
    QString Directory() const { return directory_; }
    // The owner shown for the current directory; empty when it is no calendar set.
    QString Owner() const { return owner_; }
    QString Pattern() const { return pattern_; }
    QStringList Files() const;
    QStringList Directories() const;

    // The results: filled by OK, empty otherwise.
    FileDialogResult Result() const { return result_; }

    void Accept();

  private:
    void FillDrives();
    void SelectDrive();
    void FillFiles();
    void NameEntered();
    void ShowPattern();
    QString PathOf(const QString& name) const;

    Host& host_;
    isam::Engine& engine_;
    QComboBox* drives_ = nullptr;
    QLabel* dirLabel_ = nullptr;
    QLabel* pathInfo_ = nullptr;
    QListView* dirView_ = nullptr;
    QListView* fileView_ = nullptr;
    QStringListModel* dirModel_ = nullptr;
    QStringListModel* fileModel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* types_ = nullptr;
    QString directory_;  // ending with "/"
    QString pattern_ = QStringLiteral("*.*");
    QString owner_;
    bool calendarSet_ = false;
    FileDialogResult result_;
};

// `path` with a "/" appended unless it ends in one; empty stays empty.
QString AddBackslash(const QString& path);

}  // namespace oravel
