#pragma once
// The calendar-set dialog (`FileOpen`): lists the sets of the node directory (or of
// "Filters.lst"), opens one in this program or starts another copy of the program on each
// selected one, finds a set by browsing, and creates a new set below the node directory.

#include <QDialog>
#include <QStringList>
#include <functional>

#include "store/main_state.h"

class QCheckBox;
class QListView;
class QStringListModel;

namespace oravel {

// What the dialog asks of the main window.
class CalendarSetSwitch {
  public:
    virtual ~CalendarSetSwitch() = default;
    // Makes `directory` (normalised) the open set: closes the open handles, opens the set,
    // refills the views and sets the captions.
    virtual void SwitchToSet(const QString& directory) = 0;
    virtual void MinimizeMainWindow() = 0;
    // The name of the open set.
    virtual QString SetOwner() const = 0;
    // Looks for messages to the open set in the node file (and registers a new set there).
    virtual void PollMessages() = 0;
};

class CalendarSetDialog : public QDialog {
    Q_OBJECT
  public:
    // Network: start another copy of the program on each chosen set ("Network Open Oravel
    // Files"). Local: open the chosen set in this program ("Open Oravel Files").
    enum class Role { Network, Local };

    // Asks for a directory: (parent, title, start directory) → the chosen one, empty when
    // cancelled.
    using DirectoryChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& start)>;

    CalendarSetDialog(MainState& state, const QString& nodeDir, CalendarSetSwitch& main,
                      QWidget* parent = nullptr);

    // Sets the role and the caption that goes with it; Network by default.
    void SetRole(Role role);
    Role role() const { return role_; }
    void SetDirectoryChooser(DirectoryChooser chooser) { chooser_ = std::move(chooser); }

    // Shows the dialog modally through the host and then carries out what was chosen in it:
    // the switch to another set (which may ask for a password and end the program) runs after
    // the dialog has closed.
    void Run();

    // The list as it is filled now, and the selected lines in list order.
    QStringList Lines() const;
    QStringList SelectedLines() const;
    // Refills the list from the node directory or, with the filter ticked, "Filters.lst".
    void FillList();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Pending {
        enum Kind { None, Open, Create } kind = None;
        QStringList directories;  // Open: the chosen sets; Create: the new directory
        bool poll = false;        // a message poll follows
    };

    void FilterToggled(bool checked);
    void SaveSelection();
    void OpenSelected();
    void Browse();
    void CreateNewSet();
    void CarryOut(const Pending& pending);
    void OpenDirectories(const QStringList& directories);
    void CreateSetIn(const QString& directory);

    MainState& state_;
    QString nodeDir_;
    CalendarSetSwitch& main_;
    Role role_ = Role::Network;
    DirectoryChooser chooser_;
    QCheckBox* filter_ = nullptr;
    QListView* list_ = nullptr;
    QStringListModel* model_ = nullptr;
    Pending pending_;
};

}  // namespace oravel
