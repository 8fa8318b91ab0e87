// The settings part of the calculation window: the settings file menus,
// the timers and their labels, the start-up (settings, temporary folder,
// command line) and the end of the program (unsaved text, signals).
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QCloseEvent;
class QAction;
class QLabel;
class QPushButton;
class QSocketNotifier;
class QWidget;

namespace miqor {

class FMain;
class Machine;
class Settings;
class Timers;
class QtWindowTimers;
class TempDir;
struct LayoutOut;

class SettingsUi : public QObject {
    Q_OBJECT
public:
    explicit SettingsUi(FMain& w);
    ~SettingsUi() override;

    Settings& settings() { return *settings_; }
    Timers& timers() { return *timers_; }
    TempDir& tempDir() { return *temp_; }

    // The folders of the user's files.
    static QString configDir();  // $XDG_CONFIG_HOME/miqor (0700)
    static QString stateDir();   // $XDG_STATE_HOME/miqor
    static QString recoveryPath();

    // Start: settings, recovery notice, command line, layout, temporary folder.
    void startUp(const QStringList& args);
    // "OSVr major.minor_platform" of the start-up.
    const QString& osVersion() const { return osVr_; }

    // Menu actions.
    void INIFNew();
    void SetRc();
    void SetShw(int mode);
    void INIF();
    void setIniEd(int v);
    void allTimersOff();  // Alt+Shift+Z
    void FlEnd();         // the end menu and button: the window closes as by its frame

    // Closing: false when the user cancelled. Asks about an edited text.
    bool confirmClose();
    // The end: timers, subsystems, the temporary folder.
    void shutdown();
    // Replaced by tests: the answer to the unsaved-text question
    // (0 save, 1 discard, 2 cancel) and the save dialog.
    std::function<int()> askUnsaved;
    std::function<QString(const QString& dir)> saveDialog;
    // Starts an external program (program specification and argument).
    std::function<bool(const QString& program, const QStringList& args)> launcher;
    // Opens a text file named on the command line as the File menu does
    // (false when it failed and said why); unset: read here.
    std::function<bool(const QString& path)> openTextFile;

    bool tempDirCheck(const std::u16string& base);
    // Window layouts (SettingsLayout.cpp): FrmSz applied to the window
    // (mode 1: the user changed the window state through its frame); the
    // layout menus; "%S0".."%S5" of a program; the size prompts.
    void applyLayout(int request, int mode = 0);
    void layoutMenu(int request);
    void layoutByProgram(int request);
    void openSizePrompt(const char* mode);
    // A top-level window became active: a secondary window ("FSrch",
    // "FPrnt", "FDtBs") is remembered; the main window then shows the hint
    // that brings the remembered one back.
    void windowActivated(QWidget* top);
    const QString& lastSecondary() const { return lastSecondary_; }
    // The last layout applied (twips), for tests and the prompts' places.
    const LayoutOut& lastLayout() const { return *lastLayout_; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void buildMenus();
    void buildLayoutUi();
    void placeBoxes();
    void windowStateChanged();
    void openCommandLine(const QString& arg, const QStringList& flags);
    bool saveMainText();
    void writeRecovery();
    void onSignal();
    bool launch(const std::u16string& spec, const QStringList& extra);
    void afterFirstLayout();  // the command line's picture and database file
    void openPendingDatabase();

    FMain& w_;
    Machine& m_;
    std::unique_ptr<Settings> settings_;
    QtWindowTimers* port_ = nullptr;
    std::unique_ptr<Timers> timers_;
    std::unique_ptr<TempDir> temp_;
    QString osVr_;
    QSocketNotifier* sigNote_ = nullptr;
    bool runOnFocus_ = false;
    int startLayout_ = -1;
    int bfr05_ = 0, bfr234_ = 2;
    std::unique_ptr<LayoutOut> lastLayout_;
    double tpp_ = 15;   // twips per pixel of the window's screen
    double scrnW_ = 0;  // screen width at the last layout (ScrnW)
    bool shownOnce_ = false;
    QString lastSecondary_;        // the activation marker
    QString pendingDb_;            // a database file from the command line, not yet opened
    QPushButton* bEnd_ = nullptr;  // "終了" above the text box
    QAction* flEnd_ = nullptr;     // the File menu's end item, kept last
    bool centrePicture_ = false;   // a picture from the command line, centred once
    bool applying_ = false;        // a layout is being applied: state changes are ours
    bool shutDown_ = false;
};

}  // namespace miqor
