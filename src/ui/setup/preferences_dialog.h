#pragma once
// The preferences window (`Setup`, "Oravel Setup"): eight tabs of program settings, the set's
// passwords and name, and the category names.
//
// Controls (objectName):
//   SSTab1        the tabs (QTabWidget); each page holds one frame, Frame0 .. Frame7
//   Main:         Alarms, EarlyRing, ClockTime, ClockDate, Time12, Time24, DayStart (scroll bar),
//                 DayStartLabel, FormatUS, FormatUK, FormatEurope, PagesWhite, PagesYellow,
//                 AutoBack, TopDisplay, Inches, Millimeters
//   Modem:        ComPort, DialPrefix, ToneDial, PulseDial, AreaCode, LDPrefix, LDSuffix, Tapi,
//                 RegularModem, ModemInit
//   Editor:       Viewer, FindViewer
//   Passwords:    WritePassword, ReadPassword (Frame3 is hidden in the read-only modes)
//   Categories:   Category1 .. Category54 (18 on each of the three category tabs)
//   More Options: Rollover, SetName, NetRefresh, SoundButton, SoundFile
//   OKButton, CancelButton

#include <QDialog>
#include <functional>

#include "store/main_state.h"
#include "store/preferences_logic.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace oravel {

// What the window asks of the main window once it has closed.
struct PreferencesLink {
    // Settings were written (OK, even when a later check kept the window open, or a sound was
    // chosen): read the settings the main window keeps again.
    std::function<void()> settingsChanged;
    // OK went through: the set is now called `owner`; set the owner and the captions
    // ("Oravel v4.08 - " + owner).
    std::function<void(const QString& owner)> ownerChanged;
};

class PreferencesDialog : public QDialog {
    Q_OBJECT
  public:
    PreferencesDialog(MainState& state, const QString& nodeDir, PreferencesLink link,
                      QWidget* parent = nullptr);

    // Shows the window modally through the host, then tells the main window what changed.
    void Run();

    // The preferences as the controls hold them now.
    Preferences Values() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* BuildMainTab();
    QWidget* BuildModemTab();
    QWidget* BuildEditorTab();
    QWidget* BuildPasswordTab();
    QWidget* BuildCategoryTab(int group);
    QWidget* BuildMoreTab();
    void Load();
    void ShowPasswords();
    void ShowDayStart();
    void ShowSound(const QString& file);
    void CheckModemInit();
    void FindViewer();
    void ChooseSound();
    void Confirm();

    MainState& state_;
    QString nodeDir_;
    PreferencesLink link_;
    Preferences prefs_;  // the passwords' stored flags and the category names
    QString oldName_;
    bool written_ = false;
    bool done_ = false;
    bool checkingModem_ = false;

    QTabWidget* tabs_ = nullptr;
    QCheckBox* alarms_ = nullptr;
    QComboBox* earlyRing_ = nullptr;
    QRadioButton* clockTime_ = nullptr;
    QRadioButton* clockDate_ = nullptr;
    QRadioButton* time12_ = nullptr;
    QRadioButton* time24_ = nullptr;
    QScrollBar* dayStart_ = nullptr;
    QLabel* dayStartLabel_ = nullptr;
    QRadioButton* format_[3] = {};
    QRadioButton* white_ = nullptr;
    QRadioButton* yellow_ = nullptr;
    QCheckBox* autoBack_ = nullptr;
    QCheckBox* topDisplay_ = nullptr;
    QRadioButton* inches_ = nullptr;
    QRadioButton* millimeters_ = nullptr;

    QComboBox* comPort_ = nullptr;
    QLineEdit* dialPrefix_ = nullptr;
    QRadioButton* tone_ = nullptr;
    QRadioButton* pulse_ = nullptr;
    QLineEdit* areaCode_ = nullptr;
    QLineEdit* ldPrefix_ = nullptr;
    QLineEdit* ldSuffix_ = nullptr;
    QRadioButton* tapi_ = nullptr;
    QRadioButton* regularModem_ = nullptr;
    QLineEdit* modemInit_ = nullptr;

    QLineEdit* viewer_ = nullptr;
    QWidget* passwordFrame_ = nullptr;
    QLineEdit* writePassword_ = nullptr;
    QLineEdit* readPassword_ = nullptr;
    QList<QLineEdit*> categories_;

    QLineEdit* rollover_ = nullptr;
    QLineEdit* setName_ = nullptr;
    QLineEdit* netRefresh_ = nullptr;
    QLabel* soundFile_ = nullptr;
};

}  // namespace oravel
