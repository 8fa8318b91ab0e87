// The search window: find and replace boxes with their histories, the
// region and case boxes, the buttons and the two message labels. It shows
// the search state and hands every key and button to it.
#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace miqor {

class FMain;
class Machine;
class Search;

class FSrch : public QDialog {
    Q_OBJECT
public:
    FSrch(FMain& w, Machine& m, Search& s);
    QComboBox* CmbFnd = nullptr;
    QComboBox* CmbRplc = nullptr;
    QPushButton *BFnd = nullptr, *BRplc1R = nullptr, *BCncl = nullptr;
    QLabel *LFnd = nullptr, *LRplc = nullptr, *LMssg = nullptr, *LMsg2 = nullptr;
    QCheckBox *ChkAll = nullptr, *ChkFront = nullptr, *ChkRear = nullptr, *ChkCase = nullptr, *ChkNoCase = nullptr;

    void refresh();   // shows the search state
    void showNear();  // placed at the bottom centre of the main window, shown, activated
    void place();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void reject() override;

private:
    bool key(QKeyEvent* e, bool inReplace);
    void hint(QObject* obj);
    FMain& w_;
    Machine& m_;
    Search& s_;
    bool refreshing_ = false;
};

}  // namespace miqor
