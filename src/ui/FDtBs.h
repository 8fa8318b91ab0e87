// The database window: a view of the database logic's state and the place
// its menus, boxes, grid and buttons send their events.
#pragma once
#include <QMainWindow>

#include "database/Database.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace miqor {

class DbGridModel;

class FDtBs : public QMainWindow, public db::DbWindowPort {
    Q_OBJECT
public:
    FDtBs(db::Database& d, QWidget* parent = nullptr);
    ~FDtBs() override;

    // DbWindowPort
    bool ask(const std::u16string& text, bool yesNo, bool defaultNo) override;
    bool openFile(const std::u16string& folder, std::u16string& path) override;
    bool saveFile(const std::u16string& folder, std::u16string& path) override;
    void focus(int which) override;
    void showWindow(bool shown) override;
    void refresh() override;

    // Runs a registered action with the boxes' texts taken over first.
    void act(const char* name);
    QTableView* grid() const { return DBGrd; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* k) override;

private:
    void buildMenus();
    bool ownKey(const QKeyEvent* k) const;
    void takeTexts();
    void serverDialog();

    db::Database& db_;
    QComboBox *CmbTblVw, *CmbFldVw, *CmbSrch;
    QLabel *LMssg1, *LMssg2, *LMssg3, *LDBSrch;
    QTableView* DBGrd;
    DbGridModel* model_;
    QLineEdit* TInputDtBs;
    QPushButton *BFrst, *BPrvs, *BNxt, *BLst, *BEnd, *BCncl;
    bool refreshing_ = false;
    bool modelStale_ = true;
    QPoint dragAt_;
};

}  // namespace miqor
