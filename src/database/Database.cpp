/*
 * Drives the database window. It opens a data file or a server through the DataSourceFactory,
 * lists the tables and their key constraints, and reads the chosen table's fields and records into
 * rs. It then shows them either in a grid or one value at a time in the text box. DtBsFlOpnSw
 * tracks progress: 0 nothing chosen, 1 file or server chosen, 2 connection string built, 3 tables
 * listed, 4 records shown, and -1 for a kind that cannot be handled. User actions enter through
 * guard, which sets Machine::Busy, and leave through done, which clears it; failures go through
 * report, which closes the connection, writes the status line and sets AbortCd.
 */
#include "database/Database.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "database/Csv.h"
#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/Codec.h"
#include "memory/FileIO.h"
#include "settings/Settings.h"

namespace miqor::db {

namespace {

// to_string yields only ASCII digits and '-', so widening each byte to a UTF-16 unit gives the
// same text.
std::u16string num(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

std::u16string trimmed(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\u3000')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\u3000')) --b;
    return s.substr(a, b - a);
}

// Comma-separated parts; the last part runs to its first blank.
std::vector<std::u16string> parts(const std::u16string& s) {
    // For example "a, b ,c d" gives {"a", "b", "c"}; an empty input gives a single empty part.
    std::vector<std::u16string> out;
    size_t p = 0;
    for (;;) {
        size_t q = s.find(u',', p);
        if (q == std::u16string::npos) {
            std::u16string last = trimmed(s.substr(p));
            size_t b = last.find(u' ');
            out.push_back(b == std::u16string::npos ? last : last.substr(0, b));
            return out;
        }
        out.push_back(trimmed(s.substr(p, q - p)));
        p = q + 1;
    }
}

// File functions take byte paths, so the UTF-16 path is passed as UTF-8.
std::string pathBytes(const std::u16string& p) { return u8(p); }

std::u16string percentDecode(const std::u16string& s) {
    // Decoding works on the UTF-8 bytes so that a multi-byte character written as several %XX
    // escapes is joined again before converting back to UTF-16.
    std::string b = u8(s), o;
    for (size_t i = 0; i < b.size(); ++i) {
        // A '%' without two hex digits after it is copied as it stands; for example "a%2Cb+c"
        // becomes "a,b c".
        if (b[i] == '%' && i + 2 < b.size() && std::isxdigit(static_cast<unsigned char>(b[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(b[i + 2]))) {
            o += static_cast<char>(std::stoi(b.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            o += b[i] == '+' ? ' ' : b[i];
        }
    }
    return u16(o);
}

}  // namespace

Database::Database(Machine& m, DataSourceFactory& f) : m_(m), factory_(f) {}
Database::~Database() = default;

// ---- guards and reports ----------------------------------------------------

bool Database::guard() {
    // Busy is not set on any refusal, so callers must return without calling done.
    if (m_.Busy) return false;
    // While a program runs and no halt state is set, both captions get the same message and the
    // action is refused.
    if (m_.PgON != Pg::Idle && m_.HLTON == Hlt::None) {
        m_.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        m_.ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return false;
    }
    if (m_.PgON == Pg::Idle) {
        // The canvas is cleared only when the previous abort was already reported; AbortCd is
        // reset so that later steps can detect new failures.
        if (m_.AbortCd == kAbortReported) m_.cv.clear();
        m_.AbortCd = 0;
        showSettingsLine();
    }
    // Set here and cleared in done; every path of a guarded action that passed guard must reach
    // done.
    m_.Busy = 1;
    return true;
}

void Database::setFocus(int which) {
    // Focus target 4 is the grid; PtVwGT shows the cell position only while gridFocused holds.
    gridFocused = which == 4;
    if (win_) win_->focus(which);
}

bool Database::askUser(const std::u16string& text, bool yesNo, bool defaultNo) {
    // With no window the answer is false. Each question is logged in asked with "yes"/"no" for
    // yes-no questions and "ok"/"cancel" otherwise.
    bool a = win_ && win_->ask(text, yesNo, defaultNo);
    asked.push_back({text, a ? (yesNo ? u"yes" : u"ok") : (yesNo ? u"no" : u"cancel")});
    return a;
}

void Database::done() {
    m_.Busy = 0;
    shown();
}

void Database::shown() {
    if (win_) win_->refresh();
}

void Database::showSettingsLine() {
    // The colour value set here is what TblVw tests to know the settings line is on show.
    LMssg2 = settingsLine(set, PrvdrNameShw);
    LMssg2Clr = 0xFF0000;
}

void Database::restoreCaption() {
    // The caption keeps its current mode only for field search or SQL; any other mode falls back
    // to character search.
    LDBSrch = (LDBSrchCptnCrnt == u"フィールド検索" || LDBSrchCptnCrnt == u"SQL") ? LDBSrchCptnCrnt : u"文字検索";
}

void Database::report(const char16_t* kind, int focus, const std::u16string& msgIn, const char16_t* proc) {
    // Any reported failure drops the connection and the open record set first, so the user must
    // reopen afterwards.
    DBCnctOFF();
    std::u16string k = kind, msg = msgIn;
    // Known kinds replace the message and most also force a focus target. A negative focus still
    // moves focus (by its absolute value) but skips Machine::Err; for example "DBNOpn" focuses 1
    // and raises nothing.
    if (k == u"NRcrd") msg = u"レコードがない";
    else if (k == u"FlNOpn") {
        focus = 0;
        msg = u"ファイルがオープンされていない";
    } else if (k == u"DBNOpn") {
        focus = -1;
        msg = u"データベースがオープンされていない";
    } else if (k == u"TblNOpn") {
        focus = -1;
        msg = (CmbTblVw.empty() ? u"テーブル" : CmbTblVw) + u" がオープンされていない ( Enterキー )";
    } else if (k == u"FldNOpn") {
        focus = -2;
        msg = (CmbFldVw.empty() ? u"フィールド" : CmbFldVw) + u" がオープンされていない ( Enterキー )";
    } else if (k == u"FldNSlct") {
        focus = -2;
        msg = u"フィールドが選択されていない";
    } else if (k == u"GrdSelNSlct") {
        focus = 0;
        msg = u"セルが選択されていない";
    }
    // An unhandled-kind state (-1) falls back to "nothing chosen".
    if (DtBsFlOpnSw == -1) DtBsFlOpnSw = 0;
    LMssg2Clr = 0x00FFFF;
    std::u16string shownText = msg;
    // Only the status line is cut: 100 units in grid view, 35 in text view. Err still gets the
    // full message.
    size_t cut = gridVisible ? 100 : 35;
    if (shownText.size() > cut) shownText.resize(cut);
    if (DtBsOpnSw != u"Exct") DtBsOpnSw = gridVisible ? u"SlctG" : u"SlctT";
    LMssg2 = shownText;
    if (FDtBsVsbl) setFocus(std::abs(focus));
    if (focus >= 0 && !msg.empty()) { m_.Err(u"ErMsg", msg, proc); }
    restoreCaption();
    // Signals to callers such as openWindow that the step failed.
    m_.AbortCd = 1;
}

void Database::platformError(const std::u16string& detail, int focus, const char16_t* proc) {
    // "OnEr" matches no known kind, so the platform's own text and the caller's focus pass through
    // unchanged.
    report(u"OnEr", focus, detail, proc);
}

// ---- settings ----------------------------------------------------------------

void Database::DBSetTr(const std::u16string& text) {
    std::u16string msg;
    // applyDBSet fills set from the text and returns false with msg on a bad entry; the parts it
    // parsed are still applied.
    bool ok = applyDBSet(text, set, msg);
    // The provider name is refreshed only when no file is open, so an open connection keeps
    // showing the provider it uses.
    if (!FDtBsEnbl || DtBsFlOpnSw <= 0) PrvdrNameShw = set.odbc ? u"ODBC" : u"MSJ";
    DBCnctOFF();
    showSettingsLine();
    if (!ok) report(u"ErMsg", 0, msg, u"DBSetTr");
}

void Database::pullSettings() {
    // Without a Settings subsystem the three texts keep their previous values.
    if (auto* s = m_.subs.find<Settings>()) {
        DBSet = s->text(u"DBSet");
        DtBDr = s->text(u"DtBDr");
        MdPyP = s->text(u"MdPyP");
    }
}

void Database::settingChanged(Machine& m, const std::u16string& key) {
    (void)m;
    if (key != u"DBSet" && key != u"DtBDr" && key != u"MdPyP") return;
    pullSettings();
    // Only a DBSet change is applied at once, and only while the window is enabled; DtBDr and
    // MdPyP are merely stored for the next open.
    if (key == u"DBSet" && FDtBsEnbl) {
        DBSetTr(DBSet);
        shown();
    }
}

void Database::shutdown(Machine& m) {
    (void)m;
    // The record set is emptied before the source it was read from is released.
    rs.clear();
    src_.reset();
}

// ---- connections -----------------------------------------------------------------

void Database::settingsFileReloaded(Machine& m) {
    (void)m;
    // Only a visible window with a live connection is affected; it drops the connection so the
    // next action reconnects with the reloaded settings.
    if (!FDtBsVsbl || !src_) return;
    DBCnctOFF();
    shown();
}

void Database::DBCnctOFF() {
    // Exact search mode survives a disconnect; any other mode returns to plain select for the
    // current view.
    if (DtBsOpnSw != u"Exct") DtBsOpnSw = gridVisible ? u"SlctG" : u"SlctT";
    // In SQL mode the search box holds the statement, so it is kept.
    if (LDBSrch != u"SQL") CmbSrch.clear();
    LMssg3CptnK.clear();
    rs.clear();
    shownCols.clear();
    order.clear();
    gridSorted = false;
    FldVwShw.clear();
    fieldItems.clear();
    // "*" means all fields; records restart at 1.
    CmbFldVw = u"*";
    RcrdCnt = 1;
    rsOpen = false;
    // Drops a connected or listed state back to "file chosen" while keeping the file name, so
    // TblVw can reconnect; 0 and -1 stay as they are.
    if (DtBsFlOpnSw > 1) DtBsFlOpnSw = 1;
    src_.reset();
    restoreCaption();
}

bool Database::ensureSource() {
    if (src_) return true;
    // Server kinds reuse the request stored by serverConnect; file kinds start from an empty
    // request carrying only the data file path.
    OpenRequest rq = server;
    if (DBFlTyp != KPg && DBFlTyp != KOdbc) {
        rq = {};
        rq.kind = DBFlTyp == KFox ? KFox : DBFlTyp;
        rq.path = DtSrcName;
    }
    rq.kind = DBFlTyp;
    // The lock setting decides whether the source is opened for changes.
    rq.allowChange = set.change;
    std::u16string err;
    src_ = factory_.open(rq, err);
    if (!src_) {
        platformError(err, 1, u"TblVw");
        return false;
    }
    return true;
}

// Builds the connection string, connects if needed, lists the tables and reads the chosen table's
// constraints. Each call re-lists, so FldVw calls it to refresh before reading fields.
bool Database::TblVw() {
    // PrvdrTblTr
    if (DtBsFlOpnSw == 0) {
        report(u"FlNOpn", 0, {}, u"PrvdrTblTr");
        return false;
    }
    Provider p = providerFor(DBFlTyp, set.dsn);
    PrvdrName = p.name;
    PrvdrNameShw = p.shown;
    // If the settings line is on show, it is redrawn so it carries the new provider name.
    if (LMssg2Clr == 0xFF0000) showSettingsLine();
    if (DtBsFlOpnSw == 2) DtBsFlOpnSw = 1;
    if (!handledKind(DBFlTyp)) {
        tables.clear();
        CmbTblVw.clear();
        DtBsFlOpnSw = -1;
        report(u"ErMsg", 0, u"処理できないファイル", u"CnnctnStrngTr");
        return false;
    }
    DrvrName = driverName(DBFlTyp);
    if (DBFlTyp == KPg || DBFlTyp == KOdbc) {
        CnnctnSet = serverConnectionString(server);
    } else {
        std::u16string dsn;
        // Excel files always use a file DSN; other kinds use one only when the DSN setting is on
        // and the kind has a DSN file name.
        if (DBFlTyp == KXls || (set.dsn && !dsnFileName(DBFlTyp).empty())) {
            // The database folder; unset, the data file's own.
            std::u16string dir = DtBDr.empty() ? folderOf(DtSrcName) : DtBDr;
            // Joins folder and name with one slash: "" gives just the name, "/data" gives
            // "/data/<name>".
            dsn = (dir.empty() || dir.back() == u'/' ? dir : dir + u"/") + dsnFileName(DBFlTyp);
        }
        CnnctnSet = connectionString(DBFlTyp, p, DtSrcName, dsn);
        if (!dsn.empty() && !DSNFlTr(dsn)) return false;
    }
    DtBsFlOpnSw = 2;
    if (!ensureSource()) return false;
    std::u16string err;
    std::vector<TableInfo> list;
    if (!src_->tables(list, err)) {
        platformError(err, 1, u"TblVw");
        return false;
    }
    tables = list;
    TblSum = static_cast<int>(tables.size());
    TblVwShw.clear();
    for (const auto& t : tables) TblVwShw += u"\r\n" + t.name + u"  (" + t.type + u")";
    LMssg1Cptn = u" " + num(TblSum) + u"Tbl  ";
    LMssg1 = LMssg1Cptn;
    int at = -1;
    // Keeps the table shown in the box if it is still listed, otherwise takes the first; TblCnt is
    // 1-based and 0 when there are none. For example, with {A, B} and box "B", at is 1 and TblCnt
    // is 2.
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].name == CmbTblVw) at = static_cast<int>(i);
    if (at < 0 && !tables.empty()) at = 0;
    TblCnt = at + 1;
    TblName = at >= 0 ? tables[static_cast<size_t>(at)].name : u"";
    CmbTblVw = TblName;
    // Constraint reading can still fail after a successful listing; the state then stays at 2.
    if (!SystmDB()) return false;
    LMssg3 = LMssg3CptnK;
    DtBsFlOpnSw = 3;
    return true;
}

// The file DSN of the kind, its keys written for the data file.
bool Database::DSNFlTr(const std::u16string& path) {
    std::string bytes;
    std::u16string text;
    // A missing or unreadable file starts from empty text; bytes that do not decode as CP932 are
    // taken as UTF-8.
    if (readWholeFile(pathBytes(path), bytes)) {
        auto t = decodeCp932(bytes);
        text = t ? *t : u16(bytes);
    }
    text = dsnFileText(text, DBFlTyp, DtBDr, DtSrcName);
    auto enc = encodeCp932(text);
    // Written back as CP932 when every character fits, otherwise as UTF-8.
    FileResult fr = replaceFile(pathBytes(path), enc ? *enc : u8(text));
    if (!fr) {
        platformError(u"DSNファイルに書けない  " + path + u"\r\n" + u16(fr.message), 0, u"DSNFlTr");
        return false;
    }
    return true;
}

bool Database::SystmDB() {
    keys = {};
    LMssg3CptnK.clear();
    // No table is not an error: keys stay empty.
    if (TblName.empty()) return true;
    std::vector<ConstraintCol> cols;
    std::u16string err;
    if (!src_->constraints(TblName, cols, err)) {
        platformError(err, 0, u"SystmDB");
        return false;
    }
    keys = keyText(TblName, cols);
    // The key description is put in front of the table list, and its first line becomes the key
    // caption.
    TblVwShw = keys.text + TblVwShw;
    size_t nl = keys.text.find(u"\r\n");
    LMssg3CptnK = nl == std::u16string::npos ? keys.text : keys.text.substr(0, nl);
    // Text memory slot 0 gets the listing so the user can save or view it.
    m_.tb.TxtM[0] = TblVwShw;
    m_.tb.TxtMName[0] = u"M0Tbl.TXT";
    return true;
}

// ---- opening ------------------------------------------------------------------

void Database::openWindow(const std::u16string* path) {
    // A window already enabled is just shown again; nothing reconnects.
    if (FDtBsEnbl) {
        m_.ui.setCaption(LblId::L2, u"F2  or  Ctrl + F2");
        if (win_) win_->showWindow(true);
        FDtBsVsbl = true;
        shown();
        return;
    }
    if (m_.PgON != Pg::Idle && m_.HLTON != Hlt::DllCode && m_.HLTON != Hlt::VBCode && m_.HLTON == Hlt::None) {
        m_.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        m_.ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    if (m_.Busy) return;
    // AbortCd is cleared first so that a settings error found by DBSetTr can be detected here.
    m_.AbortCd = 0;
    pullSettings();
    DBSetTr(DBSet);
    if (m_.AbortCd) {
        shown();
        return;
    }
    FDtBsEnbl = true;
    if (lastFolder.empty()) lastFolder = DtBDr;
    DtFlOpnTr(path);
    // A cancelled file dialog is not a failure: AbortCd is cleared for it, while real errors keep
    // their code. The window is shown in both cases.
    bool failed = m_.AbortCd != 0 && m_.AbortCd != kErrCancel;
    m_.AbortCd = failed ? m_.AbortCd : 0;
    gridVisible = true;
    viewGrid();
    FDtBsVsbl = true;
    if (win_) {
        win_->showWindow(true);
        win_->focus(1);
    }
    m_.Busy = 0;
    shown();
}

void Database::DtFlOpnTr(const std::u16string* path) {
    TblVwShw.clear();
    FldVwShw.clear();
    showSettingsLine();
    std::u16string p;
    bool chosen = false;
    if (path) {
        p = *path;
        chosen = true;
    } else if (win_) {
        // The dialog starts in the last folder used, or in the database folder the first time.
        chosen = win_->openFile(lastFolder.empty() ? DtBDr : lastFolder, p);
    }
    if (!chosen) {
        m_.AbortCd = kErrCancel;
        shown();
        return;
    }
    if (p.empty()) {
        report(u"ErMsg", -1, u"ファイル名がない", u"DtFlOpnTr");
        shown();
        return;
    }
    // A path not starting with '/' is taken relative to the database folder when one is set.
    if (p.front() != u'/' && !DtBDr.empty()) p = (DtBDr.back() == u'/' ? DtBDr : DtBDr + u"/") + p;
    DBCnctOFF();
    lastFolder = folderOf(p);
    DtBsFlOpnSw = 1;
    DtSrcName = LMssg3CptnF = LMssg3 = p;
    std::string head;
    // Only two-letter extensions are ambiguous, so only then are the first 16 bytes read and
    // passed to kindOfPath.
    if (extensionOf(p).size() == 2) {
        std::string all;
        if (readWholeFile(pathBytes(p), all)) head = all.substr(0, 16);
    }
    int k = kindOfPath(p, head);
    if (k == KDbase) {
        // The dBase kind also covers FoxPro files, so the user decides: yes keeps dBase, no
        // selects FoxPro.
        bool yes = askUser(u"dBaseならYes、FoxProならNo", true, false);
        k = yes ? KDbase : KFox;
    }
    DBFlTyp = k;
    CmbFldVw = u"*";
    CmbTblVw.clear();
    if (!TblVw()) {
        shown();
        return;
    }
    shown();
}

void Database::serverConnect(const std::u16string& arg) {
    if (!guard()) return;
    OpenRequest rq;
    size_t p = 0;
    // Parses "key=value&key=value" text; for example "kind=postgresql&host=h&dbname=d" sets three
    // fields. Parts without '=' and unknown keys are ignored, and a repeated key keeps its last
    // value. An empty argument yields one empty part and ends.
    while (p <= arg.size()) {
        size_t q = arg.find(u'&', p);
        if (q == std::u16string::npos) q = arg.size();
        std::u16string kv = arg.substr(p, q - p);
        size_t e = kv.find(u'=');
        if (e != std::u16string::npos) {
            std::u16string k = kv.substr(0, e), v = percentDecode(kv.substr(e + 1));
            // Any kind other than the two server words gives 0, which is rejected below.
            if (k == u"kind") rq.kind = v == u"postgresql" ? KPg : v == u"odbc" ? KOdbc : 0;
            else if (k == u"host") rq.host = v;
            else if (k == u"port") rq.port = v;
            else if (k == u"dbname") rq.dbname = v;
            else if (k == u"dsn") rq.dsn = v;
            else if (k == u"user") rq.user = v;
            else if (k == u"password") rq.password = v;
        }
        p = q + 1;
    }
    if (rq.kind == 0) {
        report(u"ErMsg", -3, u"接続先の種類が不正 ( postgresql or odbc )", u"DBSrvCnct");
        done();
        return;
    }
    DBCnctOFF();
    server = rq;
    DBFlTyp = rq.kind;
    DtBsFlOpnSw = 1;
    // A server has no file, so the database name (PostgreSQL) or the DSN (ODBC) stands in as the
    // data source name.
    DtSrcName = rq.kind == KPg ? rq.dbname : rq.dsn;
    LMssg3CptnF = LMssg3 = serverConnectionString(rq);
    CmbTblVw.clear();
    if (TblVw()) {
        if (gridVisible) viewGrid();
    }
    done();
}

// ---- fields and views ---------------------------------------------------------------

std::u16string Database::keyExpr() {
    // Views get no key, so their records are read without one; rowKey itself may also return
    // empty.
    if (!src_ || TblName.empty()) return {};
    for (const auto& t : tables)
        if (t.name == TblName && t.type == u"VIEW") return {};
    return src_->rowKey(TblName);
}

std::u16string Database::tableCond(int fi, std::vector<Value>& params) const {
    (void)params;
    const FieldInfo& f = fields[static_cast<size_t>(fi)];
    // Logical fields count as set when nonzero, other fields when not null; no parameters are
    // added.
    if (isLogicalType(f.type)) return quoteIdent(f.name) + u" <> 0";
    return quoteIdent(f.name) + u" IS NOT NULL";
}

bool Database::FldVw() {
    // Reconnects and re-lists the tables before reading fields, so a table dropped meanwhile is
    // caught here.
    if (!TblVw()) return false;
    if (TblName.empty()) {
        report(u"ErMsg", 1, u"テーブルはない", u"FldVw");
        return false;
    }
    FldName = CmbFldVw;
    FldSum = 0;
    FldZrSw = false;
    fieldItems.clear();
    ResultSet head;
    std::u16string err;
    // A query that returns no rows yields the field list alone.
    Statement st{u"SELECT * FROM " + quoteIdent(TblName) + u" WHERE 1 = 0", {}, false};
    if (!src_->query(st, head, err)) {
        report(u"ErMsg", 2, u"無効テーブル\r\n" + err, u"FldVw");
        return false;
    }
    fields = head.fields;
    FldSum = static_cast<int>(fields.size());
    ResultSet cnt;
    if (!src_->query({u"SELECT COUNT(*) FROM " + quoteIdent(TblName), {}, false}, cnt, err) || cnt.rows.empty()) {
        platformError(err, 2, u"FldVw");
        return false;
    }
    // A count that does not come back as an integer is taken as 0.
    AllFldRcrdSm = cnt.rows[0][0].kind == Value::Int ? cnt.rows[0][0].i : 0;
    if (fields.empty()) {
        LMssg1Cptn += u"0F";
        FldName.clear();
        FldZrSw = true;
        AllFldRcrdSm = 0;
        LMssg1 = LMssg1Cptn;
        return true;
    }
    LMssg1Cptn += num(FldSum) + u"Fld  " + num(AllFldRcrdSm) + u"Rcr   ";
    FldVwShw.clear();
    FldBnryCnt = 0;
    for (const auto& f : fields) {
        fieldItems.push_back(f.name);
        FldVwShw += u"\r\n" + f.name + u"(" + num(f.size) + u")   " + typeName(f.type);
        if (isBinaryType(f.type)) ++FldBnryCnt;
    }
    fieldItems.push_back(u"*");
    FldSmBnry = FldSum - FldBnryCnt;
    // The field chosen before is kept when still present, otherwise the first item is taken. For
    // fields {id, name}, items are {id, name, "*"}: "name" gives FldCnt 1, and "*" gives FldCnt 0
    // with FldName "id".
    auto it = std::find(fieldItems.begin(), fieldItems.end(), FldName);
    if (it == fieldItems.end()) it = fieldItems.begin();
    CmbFldVw = *it;
    FldCnt = CmbFldVw == u"*" ? 0 : static_cast<int>(it - fieldItems.begin());
    FldName = fields[static_cast<size_t>(FldCnt)].name;
    FldTyp = fields[static_cast<size_t>(FldCnt)].type;
    std::vector<Value> ps;
    ResultSet c2;
    // RcrdSmAll counts records whose chosen field is set; if this count fails, the previous value
    // stays.
    if (src_->query({u"SELECT COUNT(*) FROM " + quoteIdent(TblName) + u" WHERE " + tableCond(FldCnt, ps), ps, false},
                    c2, err) &&
        !c2.rows.empty())
        RcrdSmAll = c2.rows[0][0].i;
    m_.tb.TxtM[0] = TblVwShw + u"\r\n" + FldVwShw;
    m_.tb.TxtMName[0] = u"M0Fld.TXT";
    LMssg1 = LMssg1Cptn;
    return true;
}

bool Database::openRecords(const Statement& st) {
    std::u16string err;
    lastSql = st;
    // The cancel flag is cleared before reading so that an earlier cancel does not stop this read.
    DtBsCnclSw = false;
    order.clear();
    std::u16string key = st.keyFirst ? keyExpr() : std::u16string();
    bool ok;
    // Keyed statements on a table with a key are read in pages through that key; all others are
    // read whole.
    if (!key.empty()) {
        ok = rs.openPaged(*src_, st, key, quoteIdent(TblName), err, &DtBsCnclSw);
    } else {
        ResultSet all;
        ok = src_->query(st, all, err, &DtBsCnclSw);
        if (ok) rs.setAll(std::move(all));
    }
    if (!ok) {
        rs.clear();
        platformError(err, 3, u"DtBsOpn0");
        return false;
    }
    rsOpen = true;
    // Grid rows and text-view record numbers are 1-based against this count.
    RcrdSum = static_cast<long long>(rs.size());
    fillGrid();
    return true;
}

void Database::fillGrid() {
    shownCols.clear();
    for (size_t i = 0; i < rs.fields.size(); ++i)
        if (!isBinaryType(rs.fields[i].type)) shownCols.push_back(static_cast<int>(i));
    order.clear();
    gridSorted = false;
    widths.assign(shownCols.size(), set.colWidth * 3);
    // The cursor is clamped into the new grid, and is at least 1 even when the grid is empty.
    gridRow = std::clamp(gridRow, 1, std::max(1, gridRows()));
    gridCol = std::clamp(gridCol, 1, std::max(1, gridCols()));
}

const FieldInfo* Database::gridField(int col) const {
    if (col < 1 || col > gridCols()) return nullptr;
    return &rs.fields[static_cast<size_t>(shownCols[static_cast<size_t>(col - 1)])];
}

std::u16string Database::cell(int row, int col) const {
    if (row < 1 || row > gridRows() || col < 1 || col > gridCols()) return {};
    // Grid rows go through recOf to records; out-of-range cells read as empty text.
    return cellText(rs.at(recOf(row), static_cast<size_t>(shownCols[static_cast<size_t>(col - 1)])));
}

void Database::DtBsOpnTr() {
    // Only a state below 1 (nothing chosen) stops here; a chosen file without a connection is
    // reconnected by FldVw.
    if (DtBsFlOpnSw <= 2 && !(DtBsFlOpnSw >= 1 && src_)) {
        if (DtBsFlOpnSw < 1) {
            report(u"DBNOpn", -1, {}, u"DtBsOpnTr");
            return;
        }
    }
    bool search = DtBsOpnSw == u"SrchG" || DtBsOpnSw == u"SrchT" || DtBsOpnSw == u"Exct";
    // All three search modes need non-blank text in the search box.
    if (search && trimmed(CmbSrch).empty()) {
        LMssg2 = u"文字列がない";
        return;
    }
    if (DtBsOpnSw == u"Exct") {
        SrcSetExct();
        return;
    }
    // Field information is re-read before each open, so table and field boxes are checked against
    // the source.
    if (!FldVw()) return;
    if (FldZrSw) {
        rs.clear();
        fillGrid();
        LMssg2 = u"フィールドがない";
        return;
    }
    Statement st;
    std::u16string key = keyExpr();
    if (DtBsOpnSw == u"SrchG" || DtBsOpnSw == u"SrchT") {
        std::vector<SearchField> sf;
        for (const auto& f : fields) sf.push_back({f.name, f.type});
        Symbols sy{set.andSym, set.orSym, set.notSym};
        Built b = LDBSrch == u"フィールド検索"
                      ? fieldSearch(CmbSrch, sy, TblName, sf, key)
                      : charSearch(CmbSrch, sy, TblName, sf, CmbFldVw == u"*" ? -1 : FldCnt, key);
        if (!b.ok()) {
            report(u"NTr", 3, b.err, LDBSrch == u"フィールド検索" ? u"SrcSetFld" : u"SrcSetChr");
            return;
        }
        st = b.st;
        DtBsFlOpnSw = 4;
    } else {
        std::vector<Value> ps;
        // With a key the statement is "SELECT key, * FROM t", and keyFirst moves the key out of
        // the fields.
        st.text = u"SELECT " + (key.empty() ? std::u16string() : key + u", ") + u"* FROM " + quoteIdent(TblName);
        st.keyFirst = !key.empty();
        // The text view shows one field, so "*" is replaced by the first field there.
        if (DtBsOpnSw == u"SlctT" && CmbFldVw == u"*") {
            CmbFldVw = fields[0].name;
            FldCnt = 0;
        }
        // With a single field chosen, only records where that field is set (see tableCond) are
        // read, in either view.
        if (CmbFldVw != u"*") st.text += u" WHERE " + tableCond(FldCnt, ps);
    }
    if (!openRecords(st)) return;
    bool srch = DtBsOpnSw == u"SrchG" || DtBsOpnSw == u"SrchT";
    if (srch) {
        RcrdCnt = 1;
        LMssg1Cptn += num(RcrdSum) + u"R( " + num(RcrdSmAll) + u"R)";
    } else {
        // A plain select keeps the record position, clamped to the new count; a search always
        // starts at record 1.
        if (RcrdSum == 0) RcrdCnt = 1;
        else if (RcrdCnt > RcrdSum) RcrdCnt = RcrdSum;
        LMssg1Cptn += num(RcrdSum) + u"R(F" + num(FldCnt + 1) + u")  ";
    }
    LMssg1 = LMssg1Cptn;
    if (RcrdSum == 0) {
        LMssg2 = srch ? u"該当するレコードがない" : u"レコードがない";
        // With no records, focus goes to the column box, the table box or the search box,
        // depending on the caption mode.
        setFocus(LDBSrch == u"列追加" ? 2 : LDBSrch == u"テーブル追加" ? 1 : 3);
        return;
    }
    if (gridVisible) {
        DtBsFlOpnSw = 4;
        if (DtBsOpnSw == u"SlctG") PtVwGT();
        setFocus(srch ? 3 : 4);
    } else if (DtBsOpnSw == u"SrchT") {
        std::u16string t;
        int one = CmbFldVw == u"*" ? -1 : FldCnt;
        // Builds one line per record: the chosen field alone, or every non-binary field joined by
        // tabs.
        for (size_t r = 0; r < rs.size(); ++r) {
            std::u16string line;
            if (one >= 0) {
                line = cellText(rs.at(r, static_cast<size_t>(one)));
            } else {
                bool first = true;
                for (size_t i = 0; i < rs.fields.size(); ++i) {
                    if (isBinaryType(rs.fields[i].type)) continue;
                    if (!first) line += u'\t';
                    line += cellText(rs.at(r, i));
                    first = false;
                }
            }
            t += line + u"\r\n";
            // True at rows 0, 1024, 2048 and so on: the machine gets a turn and a cancel stops the
            // listing early, keeping the lines built so far.
            if ((r & 1023) == 0) {
                m_.yield();
                if (DtBsCnclSw) break;
            }
        }
        m_.tb.DtTxtBxName = u"DtBsSrch.TXT";
        m_.tb.DTxt32Rc(t);
        DtBsFlOpnSw = 4;
        setFocus(3);
    } else {
        showTextValue();
        setFocus(5);
    }
}

void Database::showTextValue() {
    if (rs.empty()) return;
    // The record number is clamped into 1..RcrdSum and turned into a 0-based row.
    size_t r = static_cast<size_t>(std::clamp<long long>(RcrdCnt, 1, RcrdSum) - 1);
    const FieldInfo& f = rs.fields[static_cast<size_t>(FldCnt)];
    const Value v = rs.at(r, static_cast<size_t>(FldCnt));
    std::u16string name = f.name + num(RcrdCnt);
    // Binary values go to binary memory; long texts also go to text memory slot 0; other values
    // only to the data text box.
    if (isBinaryType(f.type)) {
        BnryMRcTr(true);
    } else if (isLongText(f.type)) {
        m_.tb.TxtM[0] = cellText(v);
        m_.tb.TxtMName[0] = u"DB_" + name + u".TXT";
        m_.tb.DtTxtBxName = u"DB_" + name + u".TXT";
        m_.tb.DTxt32Rc(cellText(v));
        LMssg2 = u"TxtM0 に " + name + u" を記録";
        m_.ui.setCaption(LblId::L2, name);
    } else {
        m_.tb.DtTxtBxName = u"DB_" + name + u".TXT";
        m_.tb.DTxt32Rc(cellText(v));
        m_.ui.setCaption(LblId::L2, f.name + u" " + num(RcrdCnt));
        if (isLogicalType(f.type)) LMssg2 = u"論理型データ ( 0のデータはカウントされない )";
    }
    // The caption shows field and record numbers (1-based) and the value's byte size as byteSize
    // counts it.
    LMssg1 = LMssg1Cptn + u"  F" + num(FldCnt + 1) + u"  R" + num(RcrdCnt) + u"  " + num(byteSize(v, f.size)) + u"B";
}

void Database::BnryMRcTr(bool announce) {
    if (rs.empty()) return;
    size_t r = static_cast<size_t>(std::clamp<long long>(RcrdCnt, 1, RcrdSum) - 1);
    const FieldInfo& f = rs.fields[static_cast<size_t>(FldCnt)];
    if (!isBinaryType(f.type)) return;
    const Value v = rs.at(r, static_cast<size_t>(FldCnt));
    std::u16string name = CmbFldVw + num(RcrdCnt);
    // An empty blob is noted; the announcement is added after that note.
    LMssg2 = v.b.empty() ? u"  ( データがない )" : u"";
    if (announce) {
        LMssg2 += u"BnryM0 に  " + name + u"  を 記録";
        // The ".B" ending is later replaced by the type that BnryM0Shw is given.
        name += u".B";
    }
    if (show_) show_->setBinary(0, v.b, name);
    m_.ui.setCaption(LblId::L2, f.name + u" " + num(RcrdCnt));
}

void Database::BnryM0Shw(const std::u16string& type, bool external) {
    std::string bytes;
    std::u16string name;
    if (!show_ || !show_->getBinary(0, bytes, name)) {
        LMssg2 = u"BnryM0にデータがない";
        shown();
        return;
    }
    // Everything from the first dot on is replaced, so "photo12.B" with type "png" becomes
    // "photo12.png", and "a.b.c" becomes "a.png".
    size_t dot = name.find(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    name += u"." + type;
    show_->setBinary(0, bytes, name);
    show_->showBinary(0, external);
    shown();
}

void Database::PtVwGT() {
    if (!rsOpen || rs.empty()) return;
    // In text view the position is the current record of the chosen field.
    if (!gridVisible) {
        showTextValue();
        return;
    }
    // Without grid focus the caption drops any cell position.
    if (!gridFocused) {
        LMssg1 = LMssg1Cptn;
        return;
    }
    const FieldInfo* f = gridField(gridCol);
    if (!f || gridRow < 1 || gridRow > gridRows()) return;
    const Value v = rs.at(recOf(gridRow), static_cast<size_t>(shownCols[static_cast<size_t>(gridCol - 1)]));
    LMssg1 = LMssg1Cptn + u"  F" + num(gridCol) + u"  R" + num(gridRow) + u"  " + num(byteSize(v, f->size)) + u"B";
}

void Database::tableEnter() {
    // kyDwn_ blocks a second Enter while one is still being handled, and guard blocks any other
    // busy state.
    if (kyDwn_ || !guard()) return;
    kyDwn_ = true;
    if (CmbTblVw.empty()) {
        TblVw();
        setFocus(1);
    } else if (FldVw()) {
        setFocus(2);
    }
    m_.cv.clear();
    if (!TblVwShw.empty()) {
        printLines(TblVwShw);
        // The key hint is shown only when nothing was reported during the step.
        if (m_.AbortCd == 0) LMssg2 = u"DtTxtBox [ F7 ]      表 [ F8 ]";
    } else {
        m_.printText(u"テーブルはない");
    }
    kyDwn_ = false;
    done();
}

void Database::fieldEnter() {
    if (kyDwn_ || !guard()) return;
    kyDwn_ = true;
    // Each Enter on the field box restarts at record 1 in the select mode of the current view.
    RcrdCnt = 1;
    DtBsOpnSw = gridVisible ? u"SlctG" : u"SlctT";
    DtBsOpnTr();
    kyDwn_ = false;
    done();
}

void Database::viewGrid() {
    bool fromText = !gridVisible;
    gridVisible = true;
    inputVisible = false;
    m_.ui.hideDataText();
    // An exact search stays selected when the view was already the grid; coming from text always
    // returns to select.
    if (DtBsOpnSw != u"Exct" || fromText) DtBsOpnSw = u"SlctG";
    if (fromText) {
        CmbFldVw = u"*";
        LMssg1 = LMssg1Cptn;
        // Records read for the other view are marked not open, so the user must reopen before
        // moving through them.
        rsOpen = false;
        setFocus(2);
    }
    shown();
}

void Database::viewText() {
    if (m_.Busy) return;
    bool fromGrid = gridVisible;
    gridVisible = false;
    gridFocused = false;
    inputVisible = false;
    TInputDBSw = 0;
    // The text view shows one field, so "*" is replaced by the first listed field.
    if (!fieldItems.empty() && fieldItems[0] != u"*") CmbFldVw = fieldItems[0];
    DtBsOpnSw = u"SlctT";
    if (fromGrid) {
        LMssg1 = LMssg1Cptn;
        rsOpen = false;
        setFocus(2);
    }
    shown();
}

void Database::TxtBxDBVw(char16_t dir) {
    if (!guard()) return;
    // Each check below reports and then calls done, so Busy is released on every path.
    if (DtBsFlOpnSw <= 2) {
        report(u"DBNOpn", -1, {}, u"TxtBxDBVw");
        done();
        return;
    }
    if (CmbTblVw != TblName) {
        report(u"TblNOpn", -1, {}, u"TxtBxDBVw");
        done();
        return;
    }
    if (CmbFldVw == u"*") {
        report(u"FldNSlct", -2, {}, u"TxtBxDBVw");
        done();
        return;
    }
    if (CmbFldVw != FldName) {
        report(u"FldNOpn", -2, {}, u"TxtBxDBVw");
        done();
        return;
    }
    if (!rsOpen) {
        report(u"DBNOpn", -1, {}, u"TxtBxDBVw");
        done();
        return;
    }
    // In text search mode the record counter is reset to 1 before the move below.
    if (DtBsOpnSw == u"SrchT") {
        RcrdCnt = 1;
        DtBsOpnSw = u"SrchT";
    }
    if (RcrdSum == 0) {
        report(u"NRcrd", -2, {}, u"TxtBxDBVw");
        done();
        return;
    }
    // N and P stop at the last and first records; S and E jump to them. For example, with RcrdSum
    // 5 and RcrdCnt 5, 'N' stays at 5.
    switch (dir) {
        case u'N':
            if (RcrdCnt < RcrdSum) ++RcrdCnt;
            break;
        case u'P':
            if (RcrdCnt > 1) --RcrdCnt;
            break;
        case u'S': RcrdCnt = 1; break;
        case u'E': RcrdCnt = RcrdSum; break;
        default: break;
    }
    showTextValue();
    done();
}

void Database::gridClick(int row, int col, bool shift) {
    // Shift extends the selection from the cursor cell to the clicked cell without moving the
    // cursor.
    if (shift) {
        selR1 = std::min(gridRow, row);
        selR2 = std::max(gridRow, row);
        selC1 = std::min(gridCol, col);
        selC2 = std::max(gridCol, col);
    } else {
        // A plain click moves the clamped cursor there and collapses the selection to that cell.
        gridRow = std::clamp(row, 1, std::max(1, gridRows()));
        gridCol = std::clamp(col, 1, std::max(1, gridCols()));
        selR1 = selR2 = gridRow;
        selC1 = selC2 = gridCol;
        RtCellSel = true;
    }
    gridFocused = true;
    if (LMssg2 == u"セルが選択されていない") showSettingsLine();
    if (!rsOpen) {
        report(u"DBNOpn", -1, {}, u"DBGrd");
        shown();
        return;
    }
    PtVwGT();
    shown();
}

void Database::gridSelect(int r1, int c1, int r2, int c2) {
    // The first corner moves the cursor and the second extends the selection from it.
    gridClick(r1, c1, false);
    gridClick(r2, c2, true);
}

void Database::gridF4() {
    const FieldInfo* f = gridField(gridCol);
    // With no field under the cursor, guard is not called and Busy is untouched.
    if (!f || !guard()) return;
    // Picking the field that is already chosen needs no new read.
    if (CmbFldVw != f->name) {
        CmbFldVw = f->name;
        DtBsOpnSw = u"SlctG";
        DtBsOpnTr();
    }
    done();
}

void Database::closeWindow() {
    // Disables and hides the window and drops the connection; opening again starts anew through
    // openWindow.
    FDtBsEnbl = FDtBsVsbl = false;
    DBCnctOFF();
    gridVisible = false;
    inputVisible = false;
    m_.cv.clear();
    m_.ui.setCaption(LblId::L4, u"");
    m_.ui.setCaption(LblId::L2, u"");
    m_.ui.hideDataText();
    if (win_) win_->showWindow(false);
    shown();
}

// A text of CR LF lines printed on the graph area line by line.
void Database::printLines(const std::u16string& t) {
    size_t p = 0;
    while (p <= t.size()) {
        size_t e = t.find(u"\r\n", p);
        std::u16string line = t.substr(p, e == std::u16string::npos ? std::u16string::npos : e - p);
        // Only a break at the very start is skipped. A trailing CR LF still prints an empty last
        // line: "\r\na\r\n" prints "a" and then "".
        if (!(line.empty() && p == 0)) m_.printText(line);  // the lists begin with a line break
        if (e == std::u16string::npos) break;
        p = e + 2;
    }
}

void Database::forcedStop() {
    m_.forcedStopKey();
    // Busy is released without done's checks, so a stuck action cannot keep the window locked.
    m_.Busy = 0;
    shown();
}

void Database::cancelButton() {
    // An open input panel is closed back to the grid; otherwise the search text is cleared.
    if (inputVisible) {
        inputVisible = false;
        TInputDBSw = 0;
        showSettingsLine();
        setFocus(4);
    } else {
        CmbSrch.clear();
        setFocus(3);
        showSettingsLine();
        LMssg1 = LMssg1Cptn;
    }
    // The flag is what query and the text-search listing poll, so a read in progress stops at its
    // next check.
    DtBsCnclSw = true;
    restoreCaption();
    shown();
}

}  // namespace miqor::db
