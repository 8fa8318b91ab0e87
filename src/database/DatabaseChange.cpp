// Searches, typed SQL and changes of the database window.
#include <algorithm>
#include <cmath>

#include "database/Database.h"
#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor::db {

namespace {

// Formats v with std::to_string and widens each char to char16_t. The digits and the minus sign
// are ASCII, so the widened text matches exactly; for example, -42 becomes u"-42".
std::u16string num(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Removes ASCII spaces and ideographic spaces (U+3000) from both ends only; inner spaces stay.
// Input made only of spaces gives an empty string, because the two indexes meet.
std::u16string trimmed(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\u3000')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\u3000')) --b;
    return s.substr(a, b - a);
}

// The comma-separated parts of an input, each trimmed.
std::vector<std::u16string> trimmedParts(const std::u16string& in) {
    // Always returns at least one part. Empty input gives one empty part, a trailing comma gives a
    // trailing empty part, and "a, ,b" gives {"a","","b"}.
    std::vector<std::u16string> p;
    size_t a = 0;
    for (;;) {
        size_t c = in.find(u',', a);
        p.push_back(trimmed(in.substr(a, c == std::u16string::npos ? std::u16string::npos : c - a)));
        if (c == std::u16string::npos) return p;
        a = c + 1;
    }
}

// "key name , foreign table , foreign field" on field f: the constraint
// clause, or false with the message of the first missing part.
bool foreignKeyClause(const std::vector<std::u16string>& p, const std::u16string& f, std::u16string& clause,
                      std::u16string& missing) {
    // The parts are checked in order, so `missing` names the first absent one. It is written only
    // on failure, and `clause` only on success. Short vectors are handled, so a caller may pass
    // fewer than three parts.
    if (p.size() < 1 || p[0].empty()) missing = u"外部キー名がない";
    else if (p.size() < 2 || p[1].empty()) missing = u"外部テーブル名がない";
    else if (p.size() < 3 || p[2].empty()) missing = u"外部列名がない";
    else {
        clause = u"CONSTRAINT " + quoteIdent(p[0]) + u" FOREIGN KEY (" + quoteIdent(f) + u") REFERENCES " +
                 quoteIdent(p[1]) + u" (" + quoteIdent(p[2]) + u")";
        return true;
    }
    return false;
}

// These are the captions whose Enter in the search box goes to DtBsVrRc rather than to a search or
// other action.
bool isChangeCaption(const std::u16string& c) {
    return c == u"レコード変更" || c == u"長テキスト変更" || c == u"行追加" || c == u"行削除" || c == u"列追加" ||
           c == u"列削除" || c == u"テーブル追加" || c == u"テーブル削除" || c == u"ビュー削除" || c == u"主キー設定" ||
           c == u"外部キー設定" || c == u"主キー解除" || c == u"外部キー解除" || c == u"CHECK解除" ||
           c == u"バイナリ変更";
}

}  // namespace

// kyDwn_ blocks a second Enter while one is still running. It is set before any work and cleared
// just before done().
void Database::searchEnter(const std::u16string* text) {
    if (kyDwn_ || !guard()) return;
    kyDwn_ = true;
    // Text given from Ctrl+U replaces the search box content, so the history and the actions below
    // see it.
    std::u16string t = text ? *text : CmbSrch;
    if (text) CmbSrch = t;
    // History is not kept for "N行追加", empty text or a single space. A duplicate is looked for only
    // among the first 10 entries, so an older copy can be added again at the front. The list is
    // capped at 150 by dropping the oldest entry.
    if (LDBSrch != u"N行追加" && !t.empty() && t != u" ") {
        bool seen = false;
        for (size_t i = 0; i < searchList.size() && i < 10; ++i)
            if (searchList[i] == t) seen = true;
        if (!seen) {
            searchList.insert(searchList.begin(), t);
            if (searchList.size() > 150) searchList.pop_back();
        }
    }
    // The search label's caption picks the action. Searches run in grid mode ("SrchG") or text
    // mode ("SrchT") depending on which view is shown.
    if (LDBSrch == u"文字検索" || LDBSrch == u"フィールド検索") {
        LDBSrchCptnCrnt = LDBSrch;
        DtBsOpnSw = gridVisible ? u"SrchG" : u"SrchT";
        DtBsOpnTr();
    } else if (LDBSrch == u"SQL") {
        LDBSrchCptnCrnt = LDBSrch;
        DtBsOpnSw = u"Exct";
        DtBsOpnTr();
    } else if (LDBSrch == u"ファイル作成") {
        createSqlite();
    } else if (LDBSrch == u"N行追加") {
        nRows();
    } else if (LDBSrch == u"MDBコピー" || LDBSrch == u"テキストコピー" || LDBSrch == u"Excelコピー") {
        tableCopy();
    } else if (isChangeCaption(LDBSrch)) {
        DtBsVrRc();
    }
    // Whichever branch ran, the calculation output is cleared and the field view text printed,
    // unless an abort code was set on the machine.
    if (m_.AbortCd == 0) {
        m_.cv.clear();
        if (!FldVwShw.empty()) printLines(FldVwShw);
    }
    kyDwn_ = false;
    done();
}

// Runs the single statement typed in the search box. It either executes a change or opens its rows
// as the shown record set.
void Database::SrcSetExct() {
    std::u16string sql = trimmed(CmbSrch);
    // The old record set is dropped first, so a rejected statement leaves no stale rows marked
    // open.
    rs.clear();
    rsOpen = false;
    if (multipleStatements(sql)) {
        report(u"ErMsg", 3, u"SQL文は1つだけ", u"SrcSetExct");
        return;
    }
    if (!ensureSource()) return;
    std::u16string err;
    // The source is asked whether the statement returns rows. A non-empty err means the source
    // rejected it, and nothing runs.
    bool rows = src_->returnsRows(sql, err);
    if (!err.empty()) {
        platformError(err, 3, u"SrcSetExct");
        return;
    }
    // A statement without rows needs the change setting on. A destructive one is confirmed with No
    // preselected, and a No only sets the message.
    if (!rows) {
        if (!set.change) {
            report(u"ErMsg", 3, u"データ変更に設定", u"SrcSetExct");
            return;
        }
        if (destructiveSql(sql)) {
            bool yes = askUser(sql + u"\r\n\r\nデータが削除されます。実行しますか", true, true);
            if (!yes) {
                LMssg2 = u"実行しない";
                return;
            }
        }
        // lastSql keeps the statement even if exec then fails.
        Statement st{sql, {}, false};
        lastSql = st;
        if (!src_->exec({st}, err)) {
            platformError(err, 3, u"SrcSetExct");
            return;
        }
        LMssg3 = u" SQL文を実行";
        // The table list is reread because the statement may have added or removed tables. Focus
        // then goes to the table box (1).
        TblVw();
        setFocus(1);
        return;
    }
    // The text view starts at the first record of the new result.
    RcrdCnt = 1;
    if (!TblVw()) return;
    if (!openRecords({sql, {}, false})) return;
    // The caption is extended with the record count; 12 records add "12R  ".
    LMssg1Cptn += num(RcrdSum) + u"R  ";
    LMssg1 = LMssg1Cptn;
    // State 4 passes checkChange's "more than 2" test. With DtBsOpnSw still "Exct", changes other
    // than a view drop are refused there.
    DtBsFlOpnSw = 4;
    if (RcrdSum == 0) {
        LMssg2 = u"レコードがない";
        return;
    }
    // In text view, the first record's value of the field named FldName goes to the text box. If
    // no field has that name, fi stays 0 and field 0 is used; among equal names, the last one
    // wins.
    if (!gridVisible && !rs.fields.empty()) {
        int fi = 0;
        for (size_t i = 0; i < rs.fields.size(); ++i)
            if (rs.fields[i].name == FldName) fi = static_cast<int>(i);
        m_.tb.DTxt32Rc(cellText(rs.at(0, static_cast<size_t>(fi))));
    }
}

// ---- preparing a change ---------------------------------------------------------

bool Database::checkChange(const std::u16string& caption) {
    // The checks run in a fixed order: file open, open mode, view table, change setting, state
    // above 2, open record set, non-zero records. The first failure is the one reported.
    if (DtBsFlOpnSw == 0) {
        report(u"FlNOpn", 0, {}, u"DtBsVrErExm");
        return false;
    }
    // A result of typed SQL can only be followed by a view drop; every other change is refused.
    if (DtBsOpnSw == u"Exct") {
        if (caption != u"ビュー削除") {
            report(u"ErMsg", -3, u"SELECT の結果からの 変更はできない", u"DtBsVrErExm");
            return false;
        }
    } else if (DtBsOpnSw != u"SlctG" && DtBsOpnSw != u"SrchG" && DtBsOpnSw != u"SlctT" && DtBsOpnSw != u"SrchT") {
        CmbSrch.clear();
        report(u"DBTr", 2, {}, u"DtBsVrErExm");
        return false;
    }
    // A view in the table list can only be dropped.
    for (const auto& t : tables)
        if (t.name == TblName && t.type == u"VIEW" && caption != u"ビュー削除") {
            report(u"ErMsg", -3, u"VIEW の変更はできない", u"DtBsVrErExm");
            return false;
        }
    showSettingsLine();
    if (!set.change) {
        report(u"ErMsg", -3, u"データ変更に設定", u"DtBsVrErExm");
        return false;
    }
    // States 1 and 2 fail here, so any change needs a state of 3 or more.
    if (DtBsFlOpnSw <= 2) {
        report(u"DBNOpn", -1, {}, u"DtBsVrErExm");
        return false;
    }
    // Record-level captions need an open record set with at least one record. Row add needs only
    // the open set.
    bool rec = caption == u"レコード変更" || caption == u"長テキスト変更" || caption == u"行削除";
    if ((rec || caption == u"行追加") && !rsOpen) {
        report(u"DBNOpn", -1, {}, u"DtBsVrErExm");
        return false;
    }
    if (rec && RcrdSum == 0) {
        report(u"NRcrd", -2, {}, u"DtBsVrErExm");
        return false;
    }
    return true;
}

// First step of a change. It stores the caption, validates, picks the field, fills the search box
// with starting text and a prompt in LMssg2, then focuses the search box (3), where Enter runs
// DtBsVrRc through searchEnter.
void Database::prepare(const std::u16string& caption) {
    if (!guard()) return;
    LDBSrch = caption;
    if (!checkChange(caption)) {
        done();
        return;
    }
    bool rec = caption == u"レコード変更" || caption == u"長テキスト変更" || caption == u"行削除";
    // Captions that act on a whole table, a key, or a "field , row , memory" text need no field
    // chosen here.
    bool needsField = caption != u"行削除" && caption != u"バイナリ変更" && caption != u"テーブル追加" &&
                      caption != u"テーブル削除" && caption != u"ビュー削除" && caption != u"主キー解除" &&
                      caption != u"外部キー解除" && caption != u"CHECK解除";
    // In grid view, record captions need the grid focused. A focused grid column with a field
    // supplies the field; otherwise the field box must name one that is not "*".
    if (gridVisible) {
        if (rec && !gridFocused) {
            report(u"GrdSelNSlct", 0, {}, u"DtBsVrExm");
            done();
            return;
        }
        if (gridFocused && gridField(gridCol)) {
            ChngFldNm = gridField(gridCol)->name;
            ChngFldTyp = gridField(gridCol)->type;
        } else if (needsField) {
            if (CmbFldVw.empty() || CmbFldVw == u"*") {
                report(u"FldNSlct", -2, {}, u"DtBsVrExm");
                done();
                return;
            }
            ChngFldNm = CmbFldVw;
            ChngFldTyp = FldTyp;
        }
    } else if (needsField) {
        if (CmbFldVw.empty() || CmbFldVw == u"*") {
            report(u"FldNSlct", -2, {}, u"DtBsVrExm");
            done();
            return;
        }
        ChngFldNm = CmbFldVw;
        ChngFldTyp = FldTyp;
    }
    std::u16string cur;
    if (rec && caption != u"行削除") {
        // The record is the grid cursor's row, mapped through any grid sort, or else the text
        // view's current record RcrdCnt (1-based).
        size_t r = gridVisible ? recOf(gridRow) : static_cast<size_t>(RcrdCnt - 1);
        // If two fields share the name, the last one's text is used.
        for (size_t i = 0; i < rs.fields.size(); ++i)
            if (rs.fields[i].name == ChngFldNm) cur = cellText(rs.at(r, i));
    }
    const std::u16string head = u"[ " + ChngFldNm + u" ]　　";
    if (caption == u"レコード変更") {
        if (isBinaryType(ChngFldTyp)) {
            report(u"ErMsg", 3, u"バイナリ型は バイナリデータの変更 で変更", u"DtBsVrExm");
            done();
            return;
        }
        // Long text starts empty when its length doubled exceeds 253: 127 characters give 254 and
        // an empty box, 126 give 252 and keep the value.
        CmbSrch = isLongText(ChngFldTyp) && cur.size() * 2 > 253 ? u"" : cur;
        LMssg2 = head + u"データを変更";
    } else if (caption == u"長テキスト変更") {
        CmbSrch.clear();
        // Long text is edited in the data text box rather than in the search box; its current
        // value goes to TxtM[0] and is shown there.
        m_.tb.TxtM[0] = cur;
        m_.tb.DTxt32Rc(cur);
        m_.ui.showDataText();
        LMssg2 = u"TxtBx のデータに変更";
    } else if (caption == u"行追加") {
        // Row add accepts numeric types, text types and type 6; any other field type is refused.
        if (!isNumericType(ChngFldTyp) && ChngFldTyp != 6 && !isTextType(ChngFldTyp)) {
            report(u"ErMsg", 2, u"数値型 , テキスト型 でない", u"DtBsVrExm");
            done();
            return;
        }
        LMssg2 = head + u"数値 or 文字";
    } else if (caption == u"行削除") {
        CmbSrch.clear();
        // The prompt spans from the smaller of selR1 and the cursor row to the larger of selR2 and
        // the cursor row. Selection 3–5 with the cursor on 7 gives rows 3 to 7, the same range
        // DtBsVrRc deletes.
        if (gridVisible)
            LMssg2 = u" " + num(std::min(selR1, gridRow)) + u"行目から " + num(std::max(selR2, gridRow)) +
                     u"行目　　Enterキー";
        else LMssg2 = u" " + num(RcrdCnt) + u"行目";
    } else if (caption == u"バイナリ変更") {
        LMssg2 = u"フィールド名 , 行(主キー列での位置) , 0～3(BnryM)";
    } else if (caption == u"列削除") {
        CmbSrch = ChngFldNm;
        LMssg2 = u"Enterキー";
    } else if (caption == u"列追加") {
        LMssg2 = u"フィールド名 , データ型";
    } else if (caption == u"テーブル追加") {
        LMssg2 = u"テーブル名 （列名１ データ型 ， 列名２ データ型）";
    } else if (caption == u"主キー設定" || caption == u"外部キー設定") {
        // If a key of that kind already exists, the prompt is replaced and the box cleared. An
        // Enter then stops at DtBsVrRc's empty-text check.
        std::u16string have = caption == u"主キー設定" ? keys.PKyName : keys.FKyName;
        // The primary-key prompt drops the last two characters of head, its trailing ideographic
        // spaces.
        LMssg2 = caption == u"主キー設定" ? head.substr(0, head.size() - 2) + u"  主キー名"
                                          : u"[" + ChngFldNm + u"]  キー名 , 外部テーブル名 , 外部フィールド名";
        if (!have.empty() && have != u" ") {
            LMssg2 = u"既に キーが設定されている";
            CmbSrch.clear();
        }
    } else if (caption == u"主キー解除" || caption == u"外部キー解除" || caption == u"CHECK解除") {
        // The constraint to remove is prefilled from the keys read for the table. Empty or " "
        // means none is set, and "NoName" is refused because it cannot be named in a drop.
        std::u16string name = caption == u"主キー解除"     ? keys.PKyName
                              : caption == u"外部キー解除" ? keys.FKyName
                                                           : keys.ChckName;
        if (name.empty() || name == u" ") {
            report(u"ErMsg", 3, u"キー が設定されていない", u"TblCnstrntOff");
            done();
            return;
        }
        if (name == u"NoName") {
            report(u"ErMsg", 3, u"キー名がない", u"TblCnstrntOff");
            done();
            return;
        }
        CmbSrch = name;
    } else if (caption == u"テーブル削除" || caption == u"ビュー削除") {
        // The selected table's type in the table list must match the caption; a name missing from
        // the list gives an empty type and is refused.
        std::u16string want = caption == u"テーブル削除" ? u"TABLE" : u"VIEW";
        std::u16string type;
        for (const auto& t : tables)
            if (t.name == TblName) type = t.type;
        if (type != want) {
            report(u"ErMsg", 1, (want == u"VIEW" ? u"ビューではない  (" : u"テーブルではない  (") + type + u")",
                   u"DtBsVrErExm");
            done();
            return;
        }
        CmbSrch = TblName;
    }
    // The caption is set again after the checks, so the label holds it when focus reaches the
    // search box.
    LDBSrch = caption;
    setFocus(3);
    done();
}

// ---- carrying a change out ---------------------------------------------------------

bool Database::valueFor(int type, const std::u16string& text, Value& v, int focus) {
    // Text for a numeric field is read as a number. Integer types are rounded with nearbyint under
    // the current rounding mode, so 2.5 gives 2 in the default mode. Type 4 is stored as float,
    // other numeric types as double, and everything else as text unchanged.
    if (isNumericType(type)) {
        double d = 0;
        std::u16string err;
        if (!readNumber(text, d, err)) {
            report(u"NTr", focus, err, u"CmNTr");
            return false;
        }
        if (isIntegerType(type)) v = Value::ofInt(static_cast<long long>(std::nearbyint(d)));
        else if (type == 4) v = Value::ofReal(static_cast<float>(d));
        else v = Value::ofReal(d);
    } else {
        v = Value::ofText(text);
    }
    return true;
}

// An empty list succeeds without touching the source. All statements go to the source in one exec
// call, and lastSql holds the last one even when exec fails.
bool Database::runChange(std::vector<Statement> sts, const char16_t* proc) {
    std::u16string err;
    if (sts.empty()) return true;
    lastSql = sts.back();
    if (!src_->exec(sts, err)) {
        platformError(err, 1, proc);
        return false;
    }
    return true;
}

// Reopens the table in the "Slct" mode of the current view; text view goes back to record 1. The
// old grid position is kept but clamped: row 10 with 7 rows left becomes 7, and an empty grid
// gives 1.
void Database::rebuildView() {
    int row = gridRow, col = gridCol;
    DtBsOpnSw = gridVisible ? u"SlctG" : u"SlctT";
    if (!gridVisible) RcrdCnt = 1;
    DtBsOpnTr();
    gridRow = std::clamp(row, 1, std::max(1, gridRows()));
    gridCol = std::clamp(col, 1, std::max(1, gridCols()));
}

// Carries out the change prepared by prepare, using the caption in LDBSrch and the text in
// CmbSrch. On success it clears the box, shows the result in LMssg3 and restores the caption;
// early returns skip that tail, so the text stays for correction.
void Database::DtBsVrRc() {
    std::u16string cap = LDBSrch;
    if (!changeableKind(DBFlTyp) || !src_ || !src_->writable()) {
        report(u"ErMsg", 3, u"データの変更ができないファイル\r\nSQLiteファイルに保存 (&L) で変更できるファイルに保存",
               u"DtBsVrRc");
        return;
    }
    std::u16string in = CmbSrch;
    std::u16string result = LMssg3;
    std::u16string T = quoteIdent(TblName);
    // Structural changes need text that is neither empty nor only spaces. Record changes may take
    // empty text.
    bool structural = cap != u"レコード変更" && cap != u"長テキスト変更" && cap != u"行追加" && cap != u"行削除" &&
                      cap != u"バイナリ変更";
    if (structural) {
        if (in.empty()) {
            LMssg2 = u"文字列がない";
            return;
        }
        if (trimmed(in).empty()) {
            LMssg2 = u"文字列がない (空白)";
            return;
        }
    }
    // Changes made by row use keyExpr's key column. needKey also requires the record set to hold
    // keys for its records.
    std::u16string key = keyExpr();
    auto needKey = [&]() {
        if (key.empty() || !rs.keyed()) {
            report(u"ErMsg", 3, u"キーのないレコードは変更できない", u"DtBsVrRc");
            return false;
        }
        return true;
    };
    auto fieldIndex = [&](const std::u16string& n) {
        for (size_t i = 0; i < rs.fields.size(); ++i)
            if (rs.fields[i].name == n) return static_cast<int>(i);
        return -1;
    };
    if (cap == u"レコード変更" || cap == u"長テキスト変更") {
        if (!needKey()) return;
        size_t r = gridVisible ? recOf(gridRow) : static_cast<size_t>(RcrdCnt - 1);
        int fi = fieldIndex(ChngFldNm);
        if (fi < 0) {
            report(u"FldNSlct", -2, {}, u"DtBsVrRc");
            return;
        }
        Value v;
        // The new value is the machine's joined text, which is also kept in TFXAll.
        if (cap == u"長テキスト変更") {
            m_.tb.TFXAll = m_.joinedText();
            v = Value::ofText(m_.tb.TFXAll);
        } else {
            // Empty long text is written only after the user confirms with OK.
            if (isLongText(ChngFldTyp) && in.empty()) {
                bool ok = askUser(u"文字列がない", false, false);
                if (!ok) return;
            }
            if (!valueFor(ChngFldTyp, in, v, 3)) return;
        }
        // The row is found by its key value rather than its position. After success the cached
        // record is updated in place instead of being reread.
        if (!runChange({{u"UPDATE " + T + u" SET " + quoteIdent(ChngFldNm) + u" = ? WHERE " + key + u" = ?",
                         {v, rs.key(r)},
                         false}},
                       u"DtBsVrRc"))
            return;
        rs.set(r, static_cast<size_t>(fi), v);
        if (!gridVisible) showTextValue();
    } else if (cap == u"行追加") {
        // While a primary key is set, rows can be added only through the key column PKyFld.
        if (!keys.PKyName.empty() && keys.PKyName != u" " && ChngFldNm != keys.PKyFld) {
            report(u"ErMsg", 0, u"主キー列以外の行追加は主キーの解除が必要", u"DtBsVrRc");
            return;
        }
        Value v;
        if (!valueFor(ChngFldTyp, in, v, 4)) return;
        // Only the chosen column gets a value; the other columns take what the table gives them.
        // The cursor then goes to the grid's last row.
        if (!runChange({{u"INSERT INTO " + T + u" (" + quoteIdent(ChngFldNm) + u") VALUES (?)", {v}, false}},
                       u"DtBsVrRc"))
            return;
        rebuildView();
        gridRow = std::max(1, gridRows());
    } else if (cap == u"バイナリ変更") {
        // field , row (position among all records) , binary memory 0 to 3
        std::vector<std::u16string> p = trimmedParts(in);
        // Padding to three parts lets the empty checks below report the first part that is
        // missing.
        p.resize(std::max<size_t>(p.size(), 3));
        if (p[0].empty()) {
            LMssg2 = u"列名がない";
            return;
        }
        if (p[1].empty()) {
            LMssg2 = u"行がない";
            return;
        }
        if (p[2].empty()) {
            LMssg2 = u"メモリNo.がない";
            return;
        }
        double rowD = 0, memD = 0;
        std::u16string e;
        if (!readNumber(p[1], rowD, e) || !readNumber(p[2], memD, e)) {
            report(u"NTr", 3, e, u"CmNTr");
            return;
        }
        // The memory number must be a whole number from 0 to 3. 2.5 truncates to 2, differs from
        // 2.5, and is refused.
        const int n = static_cast<int>(memD);
        if (memD != n || n < 0 || n > 3) {
            LMssg2 = u"BnryM0～3";
            return;
        }
        std::string bytes;
        std::u16string bname;
        if (!show_ || !show_->getBinary(n, bytes, bname)) {
            LMssg2 = u"BnryM" + num(n) + u" にデータがない";
            return;
        }
        if (key.empty()) {
            report(u"ErMsg", 3, u"行を特定できない ( 主キーのないテーブル )", u"DtBsVrRc");
            return;
        }
        // The fields from an empty read; the record's key by its position
        // (the table is not read whole).
        ResultSet head, at;
        std::u16string err;
        if (!src_->query({u"SELECT " + key + u", * FROM " + T + u" WHERE 1 = 0", {}, true}, head, err)) {
            platformError(err, 3, u"DtBsVrRc");
            return;
        }
        int fi = -1;
        for (size_t i = 0; i < head.fields.size(); ++i)
            if (head.fields[i].name == p[0]) fi = static_cast<int>(i);
        if (fi < 0 || !isBinaryType(head.fields[static_cast<size_t>(fi)].type)) {
            report(u"ErMsg", 3, u"フィールドが バイナリ型でない", u"DtBsVrRc");
            return;
        }
        // The row number is truncated, so 3.7 gives 3. OFFSET row-1 then takes the third record in
        // the order the source reads the table.
        const long long row = static_cast<long long>(rowD);
        if (row < 1) {
            report(u"ErMsg", 3, u"実在しない行", u"DtBsVrRc");
            return;
        }
        if (!src_->query({u"SELECT " + key + u" FROM " + T + u" LIMIT 1 OFFSET ?", {Value::ofInt(row - 1)}, false}, at,
                         err)) {
            platformError(err, 3, u"DtBsVrRc");
            return;
        }
        if (at.rows.empty() || at.rows[0].empty()) {
            // A missing first row means the table has no records; any other missing row is past
            // the end.
            if (row == 1) report(u"NRcrd", -2, {}, u"DtBsVrRc");
            else report(u"ErMsg", 3, u"実在しない行", u"DtBsVrRc");
            return;
        }
        if (!runChange({{u"UPDATE " + T + u" SET " + quoteIdent(p[0]) + u" = ? WHERE " + key + u" = ?",
                         {Value::ofBlob(bytes), at.rows[0][0]},
                         false}},
                       u"DtBsVrRc"))
            return;
        // The field box is set to the changed field for the reopened view.
        CmbFldVw = p[0];
        result = u" " + num(row) + u"行目(全行での位置) のデータを BnryM" + num(n) + u" に変更";
        rebuildView();
        setFocus(gridVisible ? 2 : 5);
    } else if (cap == u"行削除") {
        if (!needKey()) return;
        std::vector<Statement> sts;
        int first, last;
        if (gridVisible) {
            first = std::min(selR1, gridRow);
            last = std::max(selR2, gridRow);
        } else {
            first = last = static_cast<int>(RcrdCnt);
        }
        // Each DELETE names its record by the key already held in rs, so rows deleted earlier do
        // not shift the later ones.
        for (int r = last; r >= first; --r) {
            size_t ri = gridVisible ? recOf(r) : static_cast<size_t>(r - 1);
            sts.push_back({u"DELETE FROM " + T + u" WHERE " + key + u" = ?", {rs.key(ri)}, false});
        }
        if (!runChange(sts, u"DtBsVrRc")) return;
        result = gridVisible ? u" " + num(first) + u"行目から " + num(last) + u"行目を削除"
                             : u" " + num(first) + u"行目を削除";
        rebuildView();
        // The cursor goes to the row above the first deleted one, but never below row 1.
        gridRow = std::max(first - 1, 1);
    } else if (cap == u"列追加") {
        if (TblName.empty()) {
            LMssg2 = u"テーブル名を選択";
            return;
        }
        // The input is "name , type". The type is cut at its first space, so "age , INTEGER NOT
        // NULL" adds an INTEGER column.
        size_t c = in.find(u',');
        if (c == std::u16string::npos) {
            LMssg2 = u"コンマ(,) がない";
            return;
        }
        std::u16string name = trimmed(in.substr(0, c)), type = trimmed(in.substr(c + 1));
        size_t b = type.find(u' ');
        if (b != std::u16string::npos) type.resize(b);
        if (name.empty()) {
            LMssg2 = u"列名がない";
            return;
        }
        if (type.empty()) {
            LMssg2 = u"データ型がない";
            return;
        }
        if (!validColumnType(type)) {
            report(u"ErMsg", 3, u"データ型が不正", u"DtBsVrRc");
            return;
        }
        if (!runChange({{u"ALTER TABLE " + T + u" ADD COLUMN " + quoteIdent(name) + u" " + type, {}, false}},
                       u"DtBsVrRc"))
            return;
        result = u" フィールド " + name + u" を追加";
        CmbFldVw = u"*";
        rebuildView();
    } else if (cap == u"列削除") {
        std::u16string name = trimmed(in);
        // The name must be an item of the field box and not "*".
        if (std::find(fieldItems.begin(), fieldItems.end(), name) == fieldItems.end() || name == u"*") {
            report(u"ErMsg", 3, u"列名が正しくない", u"DtBsVrRc");
            return;
        }
        std::vector<Statement> sts;
        // When this is the table's only field and the table has records, the rows are deleted
        // before the column is dropped, in the same exec call.
        if (FldSum == 1 && AllFldRcrdSm > 0) sts.push_back({u"DELETE FROM " + T, {}, false});
        sts.push_back({u"ALTER TABLE " + T + u" DROP COLUMN " + quoteIdent(name), {}, false});
        if (!runChange(sts, u"DtBsVrRc")) return;
        result = u" " + name + u" を削除";
        CmbFldVw = u"*";
        rebuildView();
        gridCol = std::max(gridCol - 1, 1);
    } else if (cap == u"テーブル追加") {
        std::u16string name;
        // validTableDefinition yields the new table's name, which then selects it in the table
        // box. The whole trimmed input follows CREATE TABLE.
        if (!validTableDefinition(in, name)) {
            report(u"ErMsg", 3, u"テーブル定義が不正", u"DtBsVrRc");
            return;
        }
        if (!runChange({{u"CREATE TABLE " + trimmed(in), {}, false}}, u"DtBsVrRc")) return;
        result = u" テーブル " + trimmed(in) + u" を追加";
        CmbTblVw = name;
        rebuildView();
    } else if (cap == u"テーブル削除" || cap == u"ビュー削除") {
        std::u16string name = trimmed(in);
        std::u16string want = cap == u"テーブル削除" ? u"TABLE" : u"VIEW";
        bool found = false;
        // The typed name must appear in the table list with the caption's type.
        for (const auto& t : tables)
            if (t.name == name && t.type == want) found = true;
        if (!found) {
            report(u"ErMsg", 1, (want == u"VIEW" ? u"ビューではない  (" : u"テーブルではない  (") + name + u")",
                   u"DtBsVrRc");
            return;
        }
        std::vector<Statement> sts;
        if (want == u"TABLE") {
            // A table's rows are deleted before the table is dropped, in one exec call.
            sts.push_back({u"DELETE FROM " + quoteIdent(name), {}, false});
            sts.push_back({u"DROP TABLE " + quoteIdent(name), {}, false});
        } else {
            sts.push_back({u"DROP VIEW " + quoteIdent(name), {}, false});
        }
        if (!runChange(sts, u"DtBsVrRc")) return;
        result = u" " + name + u" を削除";
        CmbTblVw.clear();
        rebuildView();
    } else if (cap == u"主キー設定" || cap == u"外部キー設定" || cap == u"主キー解除" || cap == u"外部キー解除" ||
               cap == u"CHECK解除") {
        // Keys change only on the PostgreSQL, ODBC and SQLite kinds. SQLite takes its own path,
        // which finishes the change itself and returns.
        if (DBFlTyp != KPg && DBFlTyp != KOdbc && DBFlTyp != KSqlite) {
            report(u"ErMsg", 3, u"このファイルではキーを変更できない ( テーブルの追加 で定義 )", u"DtBsVrRc");
            return;
        }
        if (DBFlTyp == KSqlite) {
            sqliteKeys(cap, in, result);
            return;
        }
        Statement st;
        if (cap == u"主キー設定") {
            st.text = u"ALTER TABLE " + T + u" ADD CONSTRAINT " + quoteIdent(trimmed(in)) + u" PRIMARY KEY (" +
                      quoteIdent(ChngFldNm) + u")";
            result = u" " + ChngFldNm + u" に主キーを設定";
        } else if (cap == u"外部キー設定") {
            std::u16string clause;
            // The message for a missing part is written straight to LMssg2.
            if (!foreignKeyClause(trimmedParts(in), ChngFldNm, clause, LMssg2)) return;
            st.text = u"ALTER TABLE " + T + u" ADD " + clause;
            result = u" " + ChngFldNm + u" に外部キーを設定";
        } else {
            // All three removals drop a constraint by the name typed, which prepare prefilled.
            if (trimmed(in).empty()) {
                LMssg2 = u"制約名がない";
                return;
            }
            st.text = u"ALTER TABLE " + T + u" DROP CONSTRAINT " + quoteIdent(trimmed(in));
            result = u" キーを解除";
        }
        if (!runChange({st}, u"DtBsVrRc")) return;
        rebuildView();
    }
    CmbSrch.clear();
    LMssg3 = result;
    restoreCaption();
}

// SQLite has no ALTER TABLE for constraints: the table is made again from
// its own CREATE TABLE statement with the constraint added or taken out.
void Database::sqliteKeys(const std::u16string& cap, const std::u16string& in, std::u16string& result) {
    ResultSet r;
    std::u16string err;
    // Fails when the query fails, no row comes back, or the stored definition is not text. The
    // source's error is shown if there is one.
    if (!src_->query(
            {u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {Value::ofText(TblName)}, false}, r,
            err) ||
        r.rows.empty() || r.rows[0].empty() || r.rows[0][0].kind != Value::Text) {
        report(u"ErMsg", 3, err.empty() ? u"テーブル定義が読めない" : err, u"TblCnstrntSet");
        return;
    }
    const std::u16string sql = r.rows[0][0].s;
    std::u16string out;
    if (cap == u"主キー設定" || cap == u"外部キー設定") {
        // p[0] always exists because trimmedParts returns at least one part.
        std::vector<std::u16string> p = trimmedParts(in);
        std::u16string clause;
        if (cap == u"主キー設定") {
            if (p[0].empty()) {
                LMssg2 = u"主キー名がない";
                return;
            }
            clause = u"CONSTRAINT " + quoteIdent(p[0]) + u" PRIMARY KEY (" + quoteIdent(ChngFldNm) + u")";
            result = u" " + ChngFldNm + u" に主キーを設定";
        } else {
            if (!foreignKeyClause(p, ChngFldNm, clause, LMssg2)) return;
            result = u" " + ChngFldNm + u" に外部キーを設定";
        }
        // The new definition is built in out from the stored CREATE TABLE and the clause; an
        // unreadable definition stops here without any change.
        if (!sqliteAddConstraint(sql, clause, out)) {
            report(u"ErMsg", 3, u"テーブル定義が読めない", u"TblCnstrntSet");
            return;
        }
    } else {
        std::u16string name = trimmed(in);
        if (name.empty()) {
            LMssg2 = u"制約名がない";
            return;
        }
        if (!sqliteDropConstraint(sql, name, out)) {
            report(u"ErMsg", 3, u"キー名が正しくない", u"TblCnstrntOff");
            return;
        }
        result = u" キーを解除";
    }
    // lastSql holds the rebuilt definition, even if the rebuild fails.
    lastSql = {out, {}, false};
    // The table is rebuilt under its name from out. The view is then reopened, and the same tail
    // as DtBsVrRc runs.
    if (!src_->rebuildTable(TblName, out, err)) {
        platformError(err, 3, cap == u"主キー設定" || cap == u"外部キー設定" ? u"TblCnstrntSet" : u"TblCnstrntOff");
        return;
    }
    rebuildView();
    CmbSrch.clear();
    LMssg3 = result;
    restoreCaption();
}

}  // namespace miqor::db
