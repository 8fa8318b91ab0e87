// The database window's logic: its state (the members of FDtBs), the
// operations of its menus, keys and boxes, and the language's #DBSet. The
// Qt window shows this state and forwards its events here; miqor-run drives
// the same object without a window.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/DataSource.h"
#include "database/Kinds.h"
#include "database/Records.h"
#include "database/RepeatShow.h"
#include "database/Sql.h"
#include "engine/Subsystem.h"

namespace miqor::db {

// What the logic needs from the window: dialogs and focus. The runner's
// fake answers from its --answer list and the step's argument.
class DbWindowPort {
public:
    virtual ~DbWindowPort() = default;
    // Message boxes: yesNo true for Yes/No, else OK/Cancel. True for Yes/OK.
    // `defaultNo` preselects No/Cancel.
    virtual bool ask(const std::u16string& text, bool yesNo, bool defaultNo) = 0;
    // File dialogs; false when cancelled.
    virtual bool openFile(const std::u16string& folder, std::u16string& path) = 0;
    virtual bool saveFile(const std::u16string& folder, std::u16string& path) = 0;
    // 1 table box, 2 field box, 3 search box, 4 grid, 5 BNxt, 6 input box.
    virtual void focus(int which) { (void)which; }
    virtual void showWindow(bool shown) { (void)shown; }
    // Anything of the state may have changed: show it.
    virtual void refresh() {}
};

struct AskRecord {
    std::u16string text;
    std::u16string answer;
};

class Database : public Subsystem {
public:
    Database(Machine& m, DataSourceFactory& f);
    ~Database() override;
    void setWindow(DbWindowPort* w) { win_ = w; }
    void setShowPort(ShowPort* p) { show_ = p; }

    // ---- settings shared with the main window ----------------------------
    std::u16string DBSet = u"1,0,C,0,1,500,;,|,~";
    std::u16string DtBDr;  // database folder ("" = the working folder)
    std::u16string MdPyP;
    // #DBSet and the settings menus: DBSet applies again while the window is in use.
    void settingChanged(Machine& m, const std::u16string& key) override;
    void shutdown(Machine& m) override;
    void json(std::string& out) const override;
    // Ctrl+N: an open connection is closed while the window shows; the
    // next use connects anew.
    void settingsFileReloaded(Machine& m) override;
    bool connected() const { return src_ != nullptr; }

    // ---- window state ------------------------------------------------------
    bool FDtBsEnbl = false, FDtBsVsbl = false;
    DbSettings set;
    int DtBsFlOpnSw = 0;
    int DBFlTyp = 0;
    std::u16string DtSrcName, PrvdrName, PrvdrNameShw = u"MSJ", CnnctnSet, DrvrName;
    std::u16string lastFolder;  // of the last data file chosen
    OpenRequest server;         // the last server connection (password kept in memory only)
    std::vector<TableInfo> tables;
    std::u16string TblName, TblVwShw, CmbTblVw;
    int TblSum = 0, TblCnt = 0;
    KeyInfo keys;
    std::u16string LMssg1, LMssg1Cptn, LMssg2, LMssg3, LMssg3CptnF, LMssg3CptnK, LDBSrch = u"文字検索";
    std::u16string LDBSrchCptnCrnt = u"文字検索";
    uint32_t LMssg2Clr = 0xFF0000;  // blue (red low)
    std::u16string CmbSrch;
    std::vector<std::u16string> searchList;
    std::vector<FieldInfo> fields;
    std::vector<std::u16string> fieldItems;  // the field box's list ("*" last)
    std::u16string CmbFldVw = u"*", FldName, FldVwShw;
    int FldCnt = 0, FldSum = 0, FldTyp = 0, FldBnryCnt = 0, FldSmBnry = 0;
    bool FldZrSw = false;
    long long AllFldRcrdSm = 0, RcrdSmAll = 0, RcrdSum = 0, RcrdCnt = 1;
    std::u16string DtBsOpnSw = u"SlctT";
    bool rsOpen = false;
    Records rs;                  // the record set shown
    std::vector<int> shownCols;  // grid column c (1-based) -> field index of rs
    std::vector<size_t> order;   // grid row r (1-based) -> record index after a grid sort; empty: the same
    size_t recOf(int row) const {
        return order.empty() ? static_cast<size_t>(row - 1) : order[static_cast<size_t>(row - 1)];
    }
    bool gridVisible = false, gridFocused = false;
    int gridRow = 1, gridCol = 1, selR1 = 1, selC1 = 1, selR2 = 1, selC2 = 1;
    std::vector<int> widths;  // twips per grid column
    bool gridSorted = false;
    bool inputVisible = false;
    std::u16string TInputDtBs;
    int TInputDBSw = 0;
    std::vector<AskRecord> asked;
    Statement lastSql;
    std::u16string ChngFldNm;
    int ChngFldTyp = 0;
    bool DtBsCnclSw = false;

    // ---- files named in the grid and the repeat show -------------------------
    int RtStrtCol = 0, RtStrtRow = 0, RtEndRow = 1, RtPasses = 0, RtTm = 0, RtCount = 0;
    std::u16string RtMode;
    bool RtCellSel = false;
    long RtPid = -1;
    int rtRow = 0;          // the row being shown
    std::u16string rtPath;  // the file of that row
    bool rtRunning = false;
    struct Shown {
        int row;
        std::u16string path;
    };
    std::vector<Shown> rtShown;
    void BnryMRcTr(bool announce);                              // a binary value to binary memory 0
    void BnryM0Shw(const std::u16string& type, bool external);  // the BnryM0 display menus
    void DBDtFlShwOt();                                         // Ctrl+left click
    void DBDFCntnShw();                                         // Ctrl+right click
    enum class RtOp { Start, Resume, Stop };
    void DBFPyrCntnShw(RtOp op);
    // The calculation window's keys while a repeat show exists: Esc (pause),
    // Shift+Ctrl+Alt (cancel), Ctrl+Alt+Space (end), Ctrl+F12 (resume).
    // True when the key was the repeat show's.
    enum class RtKey { Pause, Cancel, End, Resume };
    bool repeatKey(RtKey k);
    bool repeatExists() const { return TInputDBSw == 12; }

    // ---- operations (menu names as in the window) ---------------------------
    // Runs one named menu item, button or key action; `arg` answers the
    // file dialog it opens (none: cancelled). False for an unknown name.
    bool menu(const std::string& name, const std::u16string* arg = nullptr);
    static const std::vector<std::string>& menuNames();

    void openWindow(const std::u16string* path);             // "データ ベース (&D)"
    void DtFlOpnTr(const std::u16string* path);              // F5
    void serverConnect(const std::u16string& arg);           // kind=...&host=... (percent-encoded)
    void tableEnter();                                       // Enter in the table box
    void fieldEnter();                                       // Enter in the field box
    void searchEnter(const std::u16string* text = nullptr);  // Enter in the search box (Ctrl+U: text)
    void inputEnter();                                       // Enter in the input box
    void cancelButton();                                     // BCncl / Esc
    void viewGrid();                                         // F8
    void viewText();                                         // F7
    void TxtBxDBVw(char16_t dir);
    void gridClick(int row, int col, bool shift = false);
    void gridSelect(int r1, int c1, int r2, int c2);
    void gridF4();
    void closeWindow();
    // Ctrl+Alt+End: a running program stopped, Busy cleared, the forced-stop error.
    void forcedStop();
    void printLines(const std::u16string& text);
    void DBSetTr(const std::u16string& text);

    // The grid's cell text at a grid row and column (1-based).
    std::u16string cell(int row, int col) const;
    int gridRows() const { return static_cast<int>(rs.size()); }
    int gridCols() const { return static_cast<int>(shownCols.size()); }
    const FieldInfo* gridField(int col) const;

private:
    bool guard();
    void pullSettings();       // DBSet, DtBDr, MdPyP from the settings subsystem
    void setFocus(int which);  // the window's focus; the grid counts as focused only when it has it
    bool askUser(const std::u16string& text, bool yesNo, bool defaultNo);
    void done();
    void shown();
    void report(const char16_t* kind, int focus, const std::u16string& msg, const char16_t* proc);
    void platformError(const std::u16string& detail, int focus, const char16_t* proc);
    void DBCnctOFF();
    void showSettingsLine();
    void restoreCaption();
    bool TblVw();
    bool ensureSource();
    bool SystmDB();
    bool DSNFlTr(const std::u16string& path);
    bool FldVw();
    void DtBsOpnTr();
    bool openRecords(const Statement& st);
    void fillGrid();
    void showTextValue();
    void PtVwGT();
    std::u16string tableCond(int fieldIndex, std::vector<Value>& params) const;
    std::u16string keyExpr();
    bool checkChange(const std::u16string& caption);
    void prepare(const std::u16string& caption);
    void DtBsVrRc();
    bool runChange(std::vector<Statement> sts, const char16_t* proc);
    void sqliteKeys(const std::u16string& cap, const std::u16string& in, std::u16string& result);
    void rebuildView();
    bool valueFor(int type, const std::u16string& text, Value& v, int focus);
    void SrcSetExct();
    void copyOut(int target);
    void pasteIn(bool fromClipboard);
    void saveCsv(const std::u16string* path);
    void csvColumns(int op);
    void csvColumnsEnter();
    void nRows();
    void countOrJoin(bool join);
    void countOrJoinEnter();
    void sortRecords(int how);
    void sortGrid(bool desc);
    void widthsEnter(const std::u16string& text);
    void createSqlite();
    void tableCopy();  // a table of another file into an SQLite file
    void saveAsSqlite(const std::u16string* path);
    std::u16string selectionText() const;
    std::u16string treat(std::u16string t) const;

    // A cell's file: the value read as a program specification.
    bool DBDtFlShw(std::u16string& path, bool& runNative);
    bool DBDFMCIShw(const std::u16string& path, bool runNative, bool wait);
    bool showExternal(const std::u16string& path, bool runNative);
    bool rtWait(int ms, int step);
    void rtStopped();
    void rtEnd();

    Machine& m_;
    DataSourceFactory& factory_;
    DbWindowPort* win_ = nullptr;
    ShowPort* show_ = nullptr;
    std::unique_ptr<DataSource> src_;
    bool kyDwn_ = false;
};

}  // namespace miqor::db
