#pragma once
// The About window (`About`): the program, its version and the system it runs on.

#include <QDialog>
#include <QStringList>

namespace oravel {

// The system lines of the About window; `dbMode` is the database mode of the open set.
QStringList AboutSystemLines(int dbMode);
// Name of a database mode: Read_Only_Exclusive ... Read_Write_Shared.
QString DbModeName(int dbMode);

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    AboutDialog(int dbMode, QWidget* parent = nullptr);
};

}  // namespace oravel
