// The text part of the calculation window: the menus of the text boxes and
// the text memories, the prompt box and its modes, the page keys of the
// main text box, the file dialogs of the text memories and the look of the
// two text boxes.
#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QMenu;

namespace miqor {

class FMain;
class Machine;
class PromptBox;

class TextUi : public QObject {
    Q_OBJECT
public:
    explicit TextUi(FMain& w);
    PromptBox* TInput = nullptr;

    // Chooses a file: returns the path, or a null string when cancelled.
    // Replaced by tests; the default is the platform's dialog.
    std::function<QString(bool save, const QString& dir, const QString& name, const QString& filter)> fileDialog;

    // Menu actions (also used by tests).
    void TxtFlOpnMCmDlg(int n);  // load a file into TxtM n
    void TxtSvMCmDlg(int n);     // save TxtM n to a file
    void MmryTxtShw();           // prompt "MTxtShw"
    void MmryDTxtShw();          // prompt "MDTxtShw"
    void showDataBox(bool on);
    void TxtINITr();
    void TxtFont();
    void TxtFntColor();
    void TxtBkColor();
    void applyLook();

    // Page keys of the main text box; true when the key was used.
    bool pageKeys(QKeyEvent* k);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // Runs an operation inside the menu operation guard.
    void guarded(const std::function<void()>& op, bool idleOnly = false);
    void lookMessage(bool background);

    FMain& w_;
    Machine& m_;
    QString txtMDir_;  // folder of the last text-memory file
};

}  // namespace miqor
