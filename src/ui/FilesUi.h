// The files part of the calculation window: the File menu's text files,
// binary memories, recorded data, the external editor, the folder list and
// the recent-file entries; the desktop services (programs, session end,
// program end) of the files subsystem.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "files/Desktop.h"

class QAction;
class QMenu;

namespace miqor {

class FMain;
class Files;
class Machine;

class FilesUi : public QObject {
    Q_OBJECT
public:
    explicit FilesUi(FMain& w);
    ~FilesUi() override;

    Files& files() { return *files_; }

    // Replaced by tests. The file dialog: the chosen path, or a null string
    // when cancelled. The questions: true for OK / Yes.
    std::function<QString(bool save, const QString& dir, const QString& name, const QString& filter)> fileDialog;
    std::function<bool(const QString& question)> askOkCancel;
    std::function<bool(const QString& question)> askYesNo;
    // Sends a session-end request (the D-Bus services by default).
    std::function<bool(SessionRequest r, std::u16string& err)> sessionEnd;

    // Menu actions (also used by tests).
    void FlTxtOpn();    // F5: text file from the text-file folder
    void TxtFlOpn();    // F7: from the program folder
    void FlTxtSv();     // under its own name
    void TxtSvCmDlg();  // F6 and "save as"
    void EDIT();
    void FlPthListFMain();  // the "FPthLst" prompt
    void BnryMOpnCmDlg(int n);
    void BnryMSvCmDlg(int n);
    void BnryM0CpyM(int n);
    void BnryMINITr();
    void BnryMmryShwTtl(bool external);  // the "BnryMShw" prompt
    void SprtFl(int k);                  // a recent entry
    void PrvsFShw();                     // the recent list again from the settings file
    void PrvsFDlt();
    void DtRc(int which);  // 0 file, 1 clipboard, 2 data box
    QMenu* fileMenu() const { return file_; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    class WindowDesktop;
    void guarded(const std::function<void()>& op, bool idleOnly = false);
    void openText(bool programFolder);
    void rebuildRecent();
    QString dataDir() const;

    FMain& w_;
    Machine& m_;
    std::unique_ptr<WindowDesktop> desk_;
    std::unique_ptr<Files> files_;
    QMenu* file_ = nullptr;
    QAction* recentSep_ = nullptr;
    QList<QAction*> recentActions_;
    bool binExternal_ = false;
};

}  // namespace miqor
