#pragma once
// The file dialog (window `FileDialog`): chooses a file or a directory and recognises
// calendar-set directories, whose owner it shows.

#include <QString>

#include "platform/host/host.h"
#include "platform/isam/isam.h"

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
    QString directory;  // ending with "/"; empty after Cancel
    QString fileName;   // directory + the name typed or chosen; empty after Cancel
    QString owner;      // the owner of the calendar set in `directory`, when it is one
};

// Shows the dialog modally with `title`, the file type and the starting directory.
FileDialogResult ChooseFile(Host& host, isam::Engine& engine, const QString& title, int fileType,
                            const QString& startDirectory, QWidget* parent);

// `path` with a "/" appended unless it ends in one; empty stays empty.
QString AddBackslash(const QString& path);

}  // namespace oravel
