// The one registry of the database window's actions (menus, buttons, keys)
// that the window's menus and miqor-run use, and the headless state.
#include <functional>
#include <map>

#include "database/Database.h"
#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor::db {

namespace {

// Only the low 24 bits are kept, as six uppercase hex digits, so 0x1ABC gives "001ABC".
std::string hex6(uint32_t c) {
    char b[8];
    std::snprintf(b, sizeof b, "%06X", c & 0xFFFFFFu);
    return b;
}

// Converts to UTF-8 and returns it as a quoted JSON string.
std::string js(const std::u16string& s) { return jsonStr(u8(s)); }

// A blob is reported only by its size, for example "<3 bytes>" for three bytes; null and any other
// kind become JSON null.
std::string val(const Value& v) {
    switch (v.kind) {
        case Value::Int: return std::to_string(v.i);
        case Value::Real: return jsonNum(v.d);
        case Value::Text: return js(v.s);
        case Value::Blob: return jsonStr("<" + std::to_string(v.b.size()) + " bytes>");
        default: return "null";
    }
}

}  // namespace

// The input box's Enter is routed by TInputDBSw: 1–4 CSV columns, 10 column widths, 14 and 15 join
// and count, 12 DBFPyrCntnShw. Once guard() passes, done() runs for every mode, including unknown
// ones.
void Database::inputEnter() {
    if (!inputVisible) return;
    if (!guard()) return;
    switch (TInputDBSw) {
        case 1:
        case 2:
        case 3:
        case 4: csvColumnsEnter(); break;
        case 10: widthsEnter(TInputDtBs); break;
        case 14:
        case 15: countOrJoinEnter(); break;
        case 12: DBFPyrCntnShw(RtOp::Start); break;
        default: break;
    }
    done();
}

// The name-to-action table is built on each call and only the named action runs; an unknown name
// returns false. The closures capture arg by reference, which holds because they run before menu
// returns.
bool Database::menu(const std::string& name, const std::u16string* arg) {
    using F = std::function<void()>;
    // After each setting change the settings line is refreshed; settings marked off also drop the
    // current connection through DBCnctOFF.
    auto setting = [this](auto fn, bool off) {
        return [this, fn, off]() {
            fn();
            if (off) DBCnctOFF();
            showSettingsLine();
            shown();
        };
    };
    // cur refers to the member inside set. A null c restores the initial symbol, and otherwise the
    // one character is stored and shown after the label.
    auto sym = [this](char16_t& cur, char16_t init, const char16_t* c, const std::u16string& label) {
        return [this, &cur, init, c, label]() {
            cur = c ? *c : init;
            showSettingsLine();
            LMssg3 = label + (c ? std::u16string(1, *c) : std::u16string(u"初期設定"));
            shown();
        };
    };
    auto prep = [this](const char16_t* cap) { return [this, cap]() { prepare(cap); }; };
    // These captions must match the strings tableCopy compares against LDBSrch to choose text,
    // Excel or database copy.
    auto copyCaption = [this](const char16_t* cap, const char16_t* hint) {
        return [this, cap, hint]() {
            if (m_.Busy) return;
            LDBSrch = cap;
            LMssg2 = hint;
            setFocus(3);
            shown();
        };
    };
    // Field search starts with "[]" when the box is empty. SQL fills in a SELECT template for the
    // current table and switches DtBsOpnSw to "Exct".
    auto caption = [this](const char16_t* cap, const char16_t* hint) {
        return [this, cap, hint]() {
            LDBSrch = LDBSrchCptnCrnt = cap;
            if (std::u16string(cap) == u"フィールド検索" && CmbSrch.empty()) CmbSrch = u"[]";
            if (std::u16string(cap) == u"SQL") {
                if (CmbSrch.empty()) CmbSrch = u"SELECT * FROM " + quoteIdent(CmbTblVw) + u" WHERE";
                DtBsOpnSw = u"Exct";
            }
            LMssg2 = hint;
            setFocus(3);
            shown();
        };
    };
    // Each symbol entry passes a pointer to one character of these static arrays.
    static const char16_t sA[] = u";＆∩∧", sO[] = u"|∪∨", sN[] = u"~￣";
    std::map<std::string, F> t = {
        {"DBOpen", [&]() { openWindow(arg); }},
        {"DtFlOpnTr",
         [&]() {
             if (guard()) {
                 DtFlOpnTr(arg);
                 if (gridVisible && DtBsFlOpnSw >= 3) { m_.Busy = 0; }
                 done();
             }
         }},
        {"DBSrvCnct", [&]() { serverConnect(arg ? *arg : u""); }},
        {"DBFlCreateMDB",
         [&]() {
             LDBSrch = u"ファイル作成";
             LMssg2 = u"データベースファイルのパス";
             setFocus(3);
             shown();
         }},
        {"DBSvSQLite", [&]() { saveAsSqlite(arg); }},
        {"DBEnd", [&]() { closeWindow(); }},
        {"BEnd", [&]() { closeWindow(); }},
        {"DtBsVrN", setting([this]() { set.change = false; }, true)},
        {"DtBsVr", setting([this]() { set.change = true; }, true)},
        {"DSNFl0", setting([this]() { set.dsn = false; }, false)},
        {"DSNFl1", setting([this]() { set.dsn = true; }, false)},
        {"DBClnt", setting([this]() { set.client = true; }, true)},
        {"DBSrvr", setting([this]() { set.client = false; }, true)},
        {"GrdDtCpyNTr", setting([this]() { set.copyTreat = 0; }, false)},
        {"GrdDtCpyLnFdTr", setting([this]() { set.copyTreat = 1; }, false)},
        {"GrdDtCpyCSVTr", setting([this]() { set.copyTreat = 2; }, false)},
        {"MsgBxCpyGrd0", setting([this]() { set.confirmPaste = false; }, false)},
        {"MsgBxCpyGrd1", setting([this]() { set.confirmPaste = true; }, false)},
        {"SrchDvA0", sym(set.andSym, set.andSymI, nullptr, u"AND記号  ")},
        {"SrchDvA1", sym(set.andSym, set.andSymI, &sA[0], u"AND記号  ")},
        {"SrchDvA2", sym(set.andSym, set.andSymI, &sA[1], u"AND記号  ")},
        {"SrchDvA3", sym(set.andSym, set.andSymI, &sA[2], u"AND記号  ")},
        {"SrchDvA4", sym(set.andSym, set.andSymI, &sA[3], u"AND記号  ")},
        {"SrchDvO0", sym(set.orSym, set.orSymI, nullptr, u"OR記号  ")},
        {"SrchDvO1", sym(set.orSym, set.orSymI, &sO[0], u"OR記号  ")},
        {"SrchDvO2", sym(set.orSym, set.orSymI, &sO[1], u"OR記号  ")},
        {"SrchDvO3", sym(set.orSym, set.orSymI, &sO[2], u"OR記号  ")},
        {"SrchDvN0", sym(set.notSym, set.notSymI, nullptr, u"NOT記号  ")},
        {"SrchDvN1", sym(set.notSym, set.notSymI, &sN[0], u"NOT記号  ")},
        {"SrchDvN2", sym(set.notSym, set.notSymI, &sN[1], u"NOT記号  ")},
        {"DtBsOpnTxt", [&]() { viewText(); }},
        {"DtBsOpnGrd", [&]() { viewGrid(); }},
        {"DBSrt0", [&]() { sortRecords(0); }},
        {"DBSrt1", [&]() { sortRecords(1); }},
        {"DBSrt2", [&]() { sortRecords(2); }},
        {"GrdSrt1", [&]() { sortGrid(false); }},
        {"GrdSrt2", [&]() { sortGrid(true); }},
        {"GrdColL",
         [&]() {
             if (!gridVisible) {
                 LMssg2 = u"表が表示されていない";
                 shown();
                 return;
             }
             TInputDBSw = 10;
             inputVisible = true;
             LMssg2 = u"列幅＋Enterキー";
             // With an argument the width is applied at once through inputEnter; otherwise the
             // input box takes focus.
             if (arg) {
                 TInputDtBs = *arg;
                 inputEnter();
             } else setFocus(6);
             shown();
         }},
        {"GrdColLAll",
         [&]() {
             if (!gridVisible) {
                 LMssg2 = u"表が表示されていない";
                 shown();
                 return;
             }
             // The first cell in the grid's last row that contains '/' is used as the width list.
             // If none does, "0" sets only the cursor's column, to the minimum factor.
             std::u16string l = u"0";
             for (int c = 1; c <= gridCols(); ++c)
                 if (cell(gridRows(), c).find(u'/') != std::u16string::npos) {
                     l = cell(gridRows(), c);
                     break;
                 }
             widthsEnter(l);
             gridRow = gridCol = 1;
             TInputDtBs.clear();
             shown();
         }},
        {"TxtM0Shw", [&]() { m_.tb.MShwTxt(0); }},
        {"TxtM1Shw", [&]() { m_.tb.MShwTxt(1); }},
        {"BFrst", [&]() { TxtBxDBVw(u'S'); }},
        {"BPrvs", [&]() { TxtBxDBVw(u'P'); }},
        {"BNxt", [&]() { TxtBxDBVw(u'N'); }},
        {"BLst", [&]() { TxtBxDBVw(u'E'); }},
        {"BCncl", [&]() { cancelButton(); }},
        {"SrchChr", caption(u"文字検索", u"文字列  ( OR記号( | ) ,  AND記号( ; ) は 14個まで )")},
        {"SrchFld", caption(u"フィールド検索", u"列No. [ >,  <,  =,  >=,  <=,  <>,  I,  N,  B  or  '文字列' ]")},
        {"SrchSQL", caption(u"SQL", u"SQL文")},
        {"SrchLstClp",
         [&]() {
             // Lines are split only at CRLF, empty lines are skipped, and each line is inserted at
             // the front, so the clipboard's last line ends up first. Adding stops once the list
             // holds 150 entries, and n counts only the lines added.
             if (m_.Busy) return;
             std::u16string c = m_.ui.clipboardText();
             size_t a = 0, n = 0;
             while (a < c.size() && searchList.size() < 150) {
                 size_t e = c.find(u"\r\n", a);
                 std::u16string l = c.substr(a, e == std::u16string::npos ? std::u16string::npos : e - a);
                 if (!l.empty()) {
                     searchList.insert(searchList.begin(), l);
                     ++n;
                 }
                 if (e == std::u16string::npos) break;
                 a = e + 2;
             }
             LMssg2 = u16(std::to_string(n)) + u"項目を記録    ( 項目数≦150 )";
             shown();
         }},
        {"SrchLstCpy",
         [&]() {
             if (m_.Busy) return;
             std::u16string c;
             // Every entry, including the last, is followed by CRLF, and an empty list puts an
             // empty string on the clipboard.
             for (const auto& s : searchList) c += s + u"\r\n";
             m_.ui.setClipboardText(c);
             LMssg2 = u"リストをクリップボードにコピー";
             shown();
         }},
        {"SrchLstDel",
         [&]() {
             searchList.clear();
             LMssg2 = u"検索リストを削除";
             shown();
         }},
        {"VrRcChng", prep(u"レコード変更")},
        {"VrLngTxt", prep(u"長テキスト変更")},
        {"VrRowAdd", prep(u"行追加")},
        {"VrRowDlt", prep(u"行削除")},
        {"VrColAdd", prep(u"列追加")},
        {"VrColDlt", prep(u"列削除")},
        {"VrTblAdd", prep(u"テーブル追加")},
        {"VrPKySet", prep(u"主キー設定")},
        {"VrFKySet", prep(u"外部キー設定")},
        {"VrPKyOff", prep(u"主キー解除")},
        {"VrFKyOff", prep(u"外部キー解除")},
        {"VrChkOff", prep(u"CHECK解除")},
        {"VrVwDlt", prep(u"ビュー削除")},
        {"VrTblDlt", prep(u"テーブル削除")},
        {"NRowAdd",
         [&]() {
             // prepare may refuse and leave a different caption, so the switch to N-row entry
             // happens only when it set the row-add caption.
             prepare(u"行追加");
             if (LDBSrch == u"行追加") {
                 LDBSrch = u"N行追加";
                 LMssg2 = u"[ " + ChngFldNm + u" ]　　X , N";
             }
             shown();
         }},
        {"CpyClp", [&]() { copyOut(0); }},
        {"ClpGrd", [&]() { pasteIn(true); }},
        {"GrdM1", [&]() { copyOut(1); }},
        {"GrdM1Add", [&]() { copyOut(2); }},
        {"M1ToGrd", [&]() { pasteIn(false); }},
        {"M1CSV",
         [&]() {
             // Tabs become commas and each CR or CRLF becomes CRLF, so "a\tb\rc" turns into
             // "a,b\r\nc"; fields get no quoting.
             std::u16string& t = m_.tb.TxtM[1];
             std::u16string o;
             for (size_t i = 0; i < t.size(); ++i) {
                 if (t[i] == u'\t') o += u',';
                 else if (t[i] == u'\r') {
                     o += u"\r\n";
                     if (i + 1 < t.size() && t[i + 1] == u'\n') ++i;
                 } else o += t[i];
             }
             t = o;
             LMssg2 = u"TxtM1 のデータを CSV型 に変更";
             shown();
         }},
        {"M1Grd",
         [&]() {
             // Commas become tabs and CRLF becomes a bare CR, while a lone CR stays as it is, so
             // "a,b\r\nc" turns into "a\tb\rc".
             std::u16string& t = m_.tb.TxtM[1];
             std::u16string o;
             for (size_t i = 0; i < t.size(); ++i) {
                 if (t[i] == u',') o += u'\t';
                 else if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
                     o += u'\r';
                     ++i;
                 } else o += t[i];
             }
             t = o;
             LMssg2 = u"TxtM1 のデータを 表の型 に変更";
             shown();
         }},
        {"CSVSv", [&]() { saveCsv(arg); }},
        {"CSVColAddF", [&]() { csvColumns(1); }},
        {"CSVColAddL", [&]() { csvColumns(2); }},
        {"CSVColDltF", [&]() { csvColumns(3); }},
        {"CSVColDltL", [&]() { csvColumns(4); }},
        {"ColCnt", [&]() { countOrJoin(false); }},
        {"ColJoin", [&]() { countOrJoin(true); }},
        {"CpyMDB",
         copyCaption(u"MDBコピー", u"コピー先のパス(*.sqlite), 新テーブル名, コピー元のパス, コピー元のテーブル名")},
        {"CpyTxt", copyCaption(u"テキストコピー", u"コピー先のパス(*.sqlite), 新テーブル名, テキストファイルのパス")},
        {"CpyXls",
         copyCaption(u"Excelコピー", u"コピー先のパス(*.sqlite), 新テーブル名, Excelファイルのパス, Sheet名")},
        {"TblEnter", [&]() { tableEnter(); }},
        {"FldEnter", [&]() { fieldEnter(); }},
        {"SrchEnter", [&]() { searchEnter(); }},
        {"InputEnter", [&]() { inputEnter(); }},
        {"GrdF4", [&]() { gridF4(); }},
        {"CtrlU",
         [&]() {
             // All CR and LF characters are removed, so a multi-line clipboard becomes one search
             // text.
             std::u16string c = m_.ui.clipboardText(), o;
             for (char16_t ch : c)
                 if (ch != u'\r' && ch != u'\n') o += ch;
             searchEnter(&o);
         }},
        {"Esc",
         [&]() {
             // The cancel flag is set before cancelButton runs.
             DtBsCnclSw = true;
             cancelButton();
         }},
        {"DBDtFlShwOt", [&]() { DBDtFlShwOt(); }},
        {"VrBnry", prep(u"バイナリ変更")},
        {"BnryM0InBMP", [&]() { BnryM0Shw(u"BMP", false); }},
        {"BnryM0InJPG", [&]() { BnryM0Shw(u"JPG", false); }},
        {"BnryM0InGIF", [&]() { BnryM0Shw(u"GIF", false); }},
        {"BnryM0InWAV", [&]() { BnryM0Shw(u"WAV", false); }},
        {"BnryM0InAVI", [&]() { BnryM0Shw(u"AVI", false); }},
        {"BnryM0InTXT", [&]() { BnryM0Shw(u"TXT", false); }},
        {"BnryM0ExMP3", [&]() { BnryM0Shw(u"MP3", true); }},
        {"BnryM0ExMP4", [&]() { BnryM0Shw(u"MP4", true); }},
        {"BnryM0ExMPG", [&]() { BnryM0Shw(u"MPG", true); }},
        {"BnryM0ExWAV", [&]() { BnryM0Shw(u"WAV", true); }},
        {"BnryM0ExAVI", [&]() { BnryM0Shw(u"AVI", true); }},
        {"DBDFCntnShw", [&]() { DBDFCntnShw(); }},
    };
    auto it = t.find(name);
    if (it == t.end()) return false;
    it->second();
    return true;
}

// This list and the table in menu name the same actions; a name missing from the table makes menu
// return false.
const std::vector<std::string>& Database::menuNames() {
    static const std::vector<std::string> names = {
        "DBOpen",      "DtFlOpnTr",   "DBSrvCnct",      "DBFlCreateMDB", "DBSvSQLite",   "DBEnd",
        "BEnd",        "DtBsVrN",     "DtBsVr",         "DSNFl0",        "DSNFl1",       "DBClnt",
        "DBSrvr",      "GrdDtCpyNTr", "GrdDtCpyLnFdTr", "GrdDtCpyCSVTr", "MsgBxCpyGrd0", "MsgBxCpyGrd1",
        "SrchDvA0",    "SrchDvA1",    "SrchDvA2",       "SrchDvA3",      "SrchDvA4",     "SrchDvO0",
        "SrchDvO1",    "SrchDvO2",    "SrchDvO3",       "SrchDvN0",      "SrchDvN1",     "SrchDvN2",
        "DtBsOpnTxt",  "DtBsOpnGrd",  "DBSrt0",         "DBSrt1",        "DBSrt2",       "GrdSrt1",
        "GrdSrt2",     "GrdColL",     "GrdColLAll",     "TxtM0Shw",      "TxtM1Shw",     "BFrst",
        "BPrvs",       "BNxt",        "BLst",           "BCncl",         "SrchChr",      "SrchFld",
        "SrchSQL",     "SrchLstClp",  "SrchLstCpy",     "SrchLstDel",    "VrRcChng",     "VrLngTxt",
        "VrRowAdd",    "VrRowDlt",    "VrColAdd",       "VrColDlt",      "VrTblAdd",     "VrPKySet",
        "VrFKySet",    "VrPKyOff",    "VrFKyOff",       "VrChkOff",      "VrVwDlt",      "VrTblDlt",
        "NRowAdd",     "CpyClp",      "ClpGrd",         "GrdM1",         "GrdM1Add",     "M1ToGrd",
        "M1CSV",       "M1Grd",       "CSVSv",          "CSVColAddF",    "CSVColAddL",   "CSVColDltF",
        "CSVColDltL",  "ColCnt",      "ColJoin",        "CpyMDB",        "CpyTxt",       "CpyXls",
        "TblEnter",    "FldEnter",    "SrchEnter",      "InputEnter",    "GrdF4",        "CtrlU",
        "Esc",         "DBDtFlShwOt", "DBDFCntnShw",    "VrBnry",        "BnryM0InBMP",  "BnryM0InJPG",
        "BnryM0InGIF", "BnryM0InWAV", "BnryM0InAVI",    "BnryM0InTXT",   "BnryM0ExMP3",  "BnryM0ExMP4",
        "BnryM0ExMPG", "BnryM0ExWAV", "BnryM0ExAVI"};
    return names;
}

// The text starts with a comma, so out must already hold an earlier JSON member. It is null when
// the window is neither enabled nor open and no tables are listed.
void Database::json(std::string& out) const {
    if (!FDtBsEnbl && DtBsFlOpnSw == 0 && tables.empty()) {
        out += ",\"database\":null";
        return;
    }
    std::string o = "{";
    auto kv = [&](const char* k, const std::string& v) {
        // o starts as "{", so a comma is added only once a member is already present.
        if (o.size() > 1) o += ",";
        o += "\"" + std::string(k) + "\":" + v;
    };
    auto n = [](long long v) { return std::to_string(v); };
    kv("FDtBsEnbl", n(FDtBsEnbl));
    kv("FDtBsVsbl", n(FDtBsVsbl));
    kv("DtBsFlOpnSw", n(DtBsFlOpnSw));
    kv("DBFlTyp", n(DBFlTyp));
    kv("DtSrcName", js(DtSrcName));
    kv("PrvdrNameShw", js(PrvdrNameShw));
    kv("CnnctnSet", js(CnnctnSet));
    // The state is reported writable only when the source is writable and the change setting is
    // on.
    kv("read_only", (src_ && src_->writable() && set.change) ? "false" : "true");
    kv("settings_line", js(settingsLine(set, PrvdrNameShw)));
    kv("LMssg1", js(LMssg1));
    kv("LMssg2", js(LMssg2));
    kv("LMssg2Clr", jsonStr(hex6(LMssg2Clr)));
    kv("LMssg3", js(LMssg3));
    kv("LDBSrch", js(LDBSrch));
    kv("CmbSrch", js(CmbSrch));
    std::string ts = "[";
    for (size_t i = 0; i < tables.size(); ++i)
        ts += (i ? "," : "") + std::string("{\"name\":") + js(tables[i].name) + ",\"type\":" + js(tables[i].type) + "}";
    kv("tables", ts + "]");
    kv("TblName", js(TblName));
    kv("key_text", js(keys.text));
    std::string fs = "[";
    for (size_t i = 0; i < fields.size(); ++i)
        fs += (i ? "," : "") + std::string("{\"name\":") + js(fields[i].name) + ",\"type\":" + n(fields[i].type) +
              ",\"size\":" + n(fields[i].size) + "}";
    kv("fields", fs + "]");
    kv("FldName", js(FldName));
    kv("CmbFldVw", js(CmbFldVw));
    kv("FldCnt", n(FldCnt));
    kv("DtBsOpnSw", js(DtBsOpnSw));
    kv("RcrdCnt", n(RcrdCnt));
    kv("RcrdSum", n(RcrdSum));
    kv("RcrdSmAll", n(RcrdSmAll));
    std::string ps = "[";
    for (size_t i = 0; i < lastSql.params.size(); ++i) ps += (i ? "," : "") + val(lastSql.params[i]);
    kv("sql", "{\"text\":" + js(lastSql.text) + ",\"params\":" + ps + "]}");
    std::string g = "{\"visible\":" + std::string(gridVisible ? "true" : "false") + ",\"columns\":[";
    for (int c = 1; c <= gridCols(); ++c) g += (c > 1 ? "," : "") + js(gridField(c)->name);
    g += "],\"rows\":[";
    // At most 1000 rows are written, while row_count still gives the grid's full row count.
    for (int r = 1; r <= gridRows() && r <= 1000; ++r) {
        g += (r > 1 ? ",[" : "[");
        for (int c = 1; c <= gridCols(); ++c) g += (c > 1 ? "," : "") + js(cell(r, c));
        g += "]";
    }
    g += "],\"row_count\":" + n(gridRows()) + ",\"row\":" + n(gridRow) + ",\"col\":" + n(gridCol) + ",\"sel\":[" +
         n(selR1) + "," + n(selC1) + "," + n(selR2) + "," + n(selC2) + "],\"widths\":[";
    for (size_t i = 0; i < widths.size(); ++i) g += (i ? "," : "") + n(widths[i]);
    kv("grid", g + "]}");
    std::string sl = "[";
    for (size_t i = 0; i < searchList.size(); ++i) sl += (i ? "," : "") + js(searchList[i]);
    kv("search_list", sl + "]");
    kv("TInputDtBs", "{\"visible\":" + std::string(inputVisible ? "true" : "false") + ",\"text\":" + js(TInputDtBs) +
                         ",\"TInputDBSw\":" + n(TInputDBSw) + "}");
    std::string as = "[";
    for (size_t i = 0; i < asked.size(); ++i)
        as +=
            (i ? "," : "") + std::string("{\"text\":") + js(asked[i].text) + ",\"answer\":" + js(asked[i].answer) + "}";
    kv("asked", as + "]");
    // The repeat block is written only in input mode 12 or while RtMode is non-empty.
    if (TInputDBSw != 12 && RtMode.empty()) {
        kv("repeat", "null");
    } else {
        std::string sh = "[";
        for (size_t i = 0; i < rtShown.size(); ++i)
            sh += (i ? "," : "") + std::string("{\"row\":") + n(rtShown[i].row) + ",\"path\":" + js(rtShown[i].path) +
                  "}";
        kv("repeat", "{\"RtStrtCol\":" + n(RtStrtCol) + ",\"RtStrtRow\":" + n(RtStrtRow) +
                         ",\"RtEndRow\":" + n(RtEndRow) + ",\"RtPasses\":" + n(RtPasses) + ",\"RtTm\":" + n(RtTm) +
                         ",\"RtMode\":" + js(RtMode) + ",\"RtCount\":" + n(RtCount) + ",\"shown\":" + sh + "]}");
    }
    out += ",\"database\":" + o + "}";
}

}  // namespace miqor::db
