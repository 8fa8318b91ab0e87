// Copies between the grid, the clipboard, text memory 1 and CSV files; the
// CSV column operations; numbered rows, counting and joining; sorts and
// column widths; SQLite files.
#include <algorithm>
#include <cmath>

#include "database/Csv.h"
#include "database/Database.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/Codec.h"
#include "memory/FileIO.h"

namespace miqor::db {

namespace {

// Each character of the decimal text is widened one to one, which works because std::to_string
// yields only ASCII digits and a minus sign; for example -42 becomes u"-42".
std::u16string num(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Only ASCII spaces and U+3000 ideographic spaces are stripped, and only at the two ends, so inner
// spaces stay; a string of nothing but spaces comes back empty.
std::u16string trimmed(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\u3000')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\u3000')) --b;
    return s.substr(a, b - a);
}

// After each replacement the search resumes past the inserted text, so a replacement that itself
// contains the pattern is not rescanned; for example "\r\n\r\n" with CRLF replaced by CR gives
// "\r\r".
std::u16string replaceAll(std::u16string s, const std::u16string& a, const std::u16string& b) {
    for (size_t p = s.find(a); p != std::u16string::npos; p = s.find(a, p + b.size())) s.replace(p, a.size(), b);
    return s;
}

// The result always has at least one element: an empty string gives {""}, and a trailing separator
// adds a trailing empty part, so "a\tb\t" gives {"a","b",""}.
std::vector<std::u16string> split(const std::u16string& s, char16_t sep) {
    std::vector<std::u16string> out;
    size_t a = 0;
    for (;;) {
        size_t p = s.find(sep, a);
        out.push_back(s.substr(a, p == std::u16string::npos ? std::u16string::npos : p - a));
        if (p == std::u16string::npos) return out;
        a = p + 1;
    }
}

// After trimming, only an optional sign followed by ASCII digits is accepted, and on false v is
// left untouched; " -12 " gives -12, while "1.0", "+" and "" are rejected.
bool readLong(const std::u16string& t, long long& v) {
    std::u16string s = trimmed(t);
    // The 15-character limit keeps every accepted text below 10^15, well inside long long, so
    // std::stoll below cannot throw for text that passes the digit check.
    if (s.empty() || s.size() > 15) return false;
    size_t p = s[0] == u'-' || s[0] == u'+' ? 1 : 0;
    if (p == s.size()) return false;
    for (size_t i = p; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    v = std::stoll(u8(s));
    return true;
}

}  // namespace

// The selection corners may be stored in either order, so min and max normalise them. Rows and
// columns are 1-based and are clipped at the grid's end. Cells are joined with tabs and rows with
// a bare CR; for example, a selection from (2,3) back to (1,1) gives "a\tb\tc\rd\te\tf".
std::u16string Database::selectionText() const {
    std::u16string t;
    int r1 = std::min(selR1, selR2), r2 = std::max(selR1, selR2);
    int c1 = std::min(selC1, selC2), c2 = std::max(selC1, selC2);
    for (int r = r1; r <= r2 && r <= gridRows(); ++r) {
        if (r > r1) t += u'\r';
        for (int c = c1; c <= c2 && c <= gridCols(); ++c) {
            if (c > c1) t += u'\t';
            t += cell(r, c);
        }
    }
    return t;
}

// copyTreat 0 returns the text as it is, and 2 ignores it and rebuilds the same rectangle as CSV.
// Any other value inserts an LF after each CR that lacks one, so "a\rb\r\nc" becomes
// "a\r\nb\r\nc".
std::u16string Database::treat(std::u16string t) const {
    if (set.copyTreat == 0) return t;
    if (set.copyTreat == 2) {
        // RFC 4180 quoting from the cells themselves.
        std::u16string o;
        int r1 = std::min(selR1, selR2), r2 = std::max(selR1, selR2);
        int c1 = std::min(selC1, selC2), c2 = std::max(selC1, selC2);
        for (int r = r1; r <= r2 && r <= gridRows(); ++r) {
            if (r > r1) o += u"\r\n";
            for (int c = c1; c <= c2 && c <= gridCols(); ++c) {
                if (c > c1) o += u',';
                o += csvField(cell(r, c));
            }
        }
        return o;
    }
    std::u16string o;
    for (size_t i = 0; i < t.size(); ++i) {
        o += t[i];
        if (t[i] == u'\r' && (i + 1 >= t.size() || t[i + 1] != u'\n')) o += u'\n';
    }
    return o;
}

// target 0 sends the text to the clipboard, 1 replaces text memory 1 and its name, and any other
// value appends to memory 1 after a CRLF. While the machine is busy it returns without a message
// and without calling shown().
void Database::copyOut(int target) {
    if (m_.Busy) return;
    if (!gridVisible) {
        LMssg2 = u"表が表示されていない";
        shown();
        return;
    }
    std::u16string t = treat(selectionText());
    if (target == 0) {
        m_.ui.setClipboardText(t);
        LMssg2 = u"表のデータをクリップボードにコピー" + std::u16string(t.empty() ? u" ( データはない )" : u"");
    } else if (target == 1) {
        m_.tb.TxtM[1] = t;
        m_.tb.TxtMName[1] = u"M1DB.TXT";
        LMssg2 =
            u"表のデータを TxtM1 にコピー  ( M1DB.TXT )" + std::u16string(t.empty() ? u"   ( データはない )" : u"");
    } else {
        m_.tb.TxtM[1] += u"\r\n" + t;
        LMssg2 = u"TxtM1 に表のデータを追記";
    }
    shown();
}

// The pasted block is placed with its top-left at the selection's top-left corner, and cells that
// fall past the grid's last row or column are dropped. Every cell is converted into the change
// list before any is applied, so a bad number in a numeric column aborts with the in-memory record
// set untouched.
void Database::pasteIn(bool fromClipboard) {
    if (!guard()) return;
    if (!checkChange(u"表にコピー")) {
        done();
        return;
    }
    // Pasting is allowed only while the view is in one of the two search modes compared here.
    if (DtBsOpnSw != u"SlctG" && DtBsOpnSw != u"SrchG") {
        report(u"NTr", 0, u"表にコピーできるのは ～検索 のとき", u"CpyGrdDB");
        done();
        return;
    }
    std::u16string t = fromClipboard ? m_.ui.clipboardText() : m_.tb.TxtM[1];
    std::u16string msg = fromClipboard ? u"クリップボードから 表にコピー" : u"TxtM1から 表にコピー";
    if (t.empty()) {
        LMssg2 = msg + u"  ( データはない )";
        done();
        return;
    }
    // CRLF is folded to CR first, so both Windows-style and grid-style text split the same way;
    // dropping one trailing CR keeps a final line break from adding an empty row.
    t = replaceAll(t, u"\r\n", u"\r");
    if (!t.empty() && t.back() == u'\r') t.pop_back();
    auto lines = split(t, u'\r');
    int r0 = std::min(selR1, selR2), c0 = std::min(selC1, selC2);
    // One pending edit holds the record index handed to rs.set, the field index from shownCols and
    // the converted value.
    struct Change {
        size_t row;
        int field;
        Value v;
    };
    std::vector<Change> changes;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto cells = split(lines[i], u'\t');
        int r = r0 + static_cast<int>(i);
        if (r > gridRows()) break;
        for (size_t j = 0; j < cells.size(); ++j) {
            int c = c0 + static_cast<int>(j);
            if (c > gridCols()) break;
            size_t row = recOf(r);
            // shownCols maps a 1-based grid column to its field index in rs.fields.
            int fi = shownCols[static_cast<size_t>(c - 1)];
            Value v = Value::ofText(cells[j]);
            const FieldInfo& f = rs.fields[static_cast<size_t>(fi)];
            // In a numeric field the text must parse through readNumber. Integer types are rounded
            // with std::nearbyint, which under the default rounding mode rounds halves to even, so
            // "2.5" stores 2 and "3.5" stores 4. An empty cell becomes null in any field, and text
            // fields keep the text as it is.
            if (isNumericType(f.type) && !cells[j].empty()) {
                double d;
                std::u16string e;
                if (!readNumber(cells[j], d, e)) {
                    report(u"NTr", 4, e, u"CpyGrdDB");
                    done();
                    return;
                }
                v = isIntegerType(f.type) ? Value::ofInt(static_cast<long long>(std::nearbyint(d))) : Value::ofReal(d);
            } else if (cells[j].empty()) {
                v = Value::null();
            }
            changes.push_back({row, fi, v});
        }
    }
    // The edits go into the in-memory record set first; writing to the file is a separate,
    // optional step.
    for (const auto& c : changes) rs.set(c.row, static_cast<size_t>(c.field), c.v);
    // The file is written only for a kind that changeableKind accepts and a writable source; with
    // confirmPaste set, a "no" answer keeps only the in-memory edits.
    bool write = changeableKind(DBFlTyp) && src_ && src_->writable();
    if (write && set.confirmPaste) {
        bool ok = askUser(u"ファイルにも記録", false, false);
        write = ok;
    }
    if (write) {
        std::u16string key = keyExpr();
        if (key.empty() || !rs.keyed()) {
            report(u"ErMsg", 3, u"キーのないレコードは変更できない", u"CpyGrdDB");
            done();
            return;
        }
        std::vector<Statement> sts;
        // Each changed cell gets its own UPDATE, bound to the new value and then to that record's
        // key, and runChange takes the whole batch.
        for (const auto& c : changes)
            sts.push_back({u"UPDATE " + quoteIdent(TblName) + u" SET " +
                               quoteIdent(rs.fields[static_cast<size_t>(c.field)].name) + u" = ? WHERE " + key +
                               u" = ?",
                           {c.v, rs.key(c.row)},
                           false});
        if (!runChange(sts, u"CpyGrdDB")) {
            done();
            return;
        }
        msg += u"  ( ファイルにも記録 )";
    } else if (!fromClipboard && !changeableKind(DBFlTyp)) {
        msg = u"TxtM1 から 表にコピー";
    }
    // The cursor moves to the top-left cell of the pasted block.
    gridRow = r0;
    gridCol = c0;
    LMssg2 = msg;
    done();
}

// The selection is clipped to the grid before anything is written. A header line of field names
// comes first, then one line per row, with CRLF between lines and none after the last. Each line
// is encoded to CP932 as it is built, and a character that cannot be encoded aborts before the
// file is touched.
void Database::saveCsv(const std::u16string* path) {
    if (m_.Busy) return;
    if (!gridVisible) {
        LMssg2 = u"表が表示されていない";
        shown();
        return;
    }
    // Only the far corner is clipped, so a selection lying wholly below the last row gives r1 > r2
    // and is reported as having no data.
    int r1 = std::min(selR1, selR2), r2 = std::min(std::max(selR1, selR2), gridRows());
    int c1 = std::min(selC1, selC2), c2 = std::min(std::max(selC1, selC2), gridCols());
    if (gridRows() == 0 || r1 > r2 || c1 > c2) {
        LMssg2 = u"データがない";
        shown();
        return;
    }
    std::u16string p;
    // The comma expression copies the given path and yields true; without a path the save dialog
    // decides, and a missing window counts as a cancel.
    bool chosen = path ? (p = *path, true) : (win_ && win_->saveFile(lastFolder, p));
    if (!chosen) {
        LMssg2.clear();
        // A cancel clears the message and leaves kErrCancel in AbortCd for the caller.
        m_.AbortCd = kErrCancel;
        shown();
        return;
    }
    // A path that does not start with '/' is taken as relative to DtBDr, which gets a slash added
    // when it lacks one.
    if (!p.empty() && p.front() != u'/' && !DtBDr.empty()) p = (DtBDr.back() == u'/' ? DtBDr : DtBDr + u"/") + p;
    // Streamed into one byte buffer, row by row.
    std::string out;
    auto put = [&](const std::u16string& s) {
        auto e = encodeCp932(s);
        if (!e) return false;
        out += *e;
        return true;
    };
    std::u16string line;
    for (int c = c1; c <= c2; ++c) line += (c > c1 ? u"," : u"") + csvField(gridField(c)->name);
    if (!put(line + u"\r\n")) {
        report(u"ErMsg", -4, u"CP932 で書けない文字がある", u"CSVSv");
        shown();
        return;
    }
    for (int r = r1; r <= r2; ++r) {
        line.clear();
        for (int c = c1; c <= c2; ++c) {
            if (c > c1) line += u',';
            line += csvField(cell(r, c));
        }
        if (r < r2) line += u"\r\n";
        if (!put(line)) {
            report(u"ErMsg", -4, u"CP932 で書けない文字がある", u"CSVSv");
            shown();
            return;
        }
    }
    // replaceFile receives the whole encoded buffer at once, and lastFolder is updated only after
    // it succeeds.
    FileResult fr = replaceFile(u8(p), out);
    if (!fr) {
        report(u"ErMsg", -4, u"ファイルに書けない\r\n" + u16(fr.message), u"CSVSv");
        shown();
        return;
    }
    lastFolder = folderOf(p);
    LMssg2 = u"表の選択データを " + p + u" に保存";
    shown();
}

// ---- CSV columns --------------------------------------------------------------------

void Database::csvColumns(int op) {
    if (!gridVisible) {
        LMssg2 = u"表が表示されていない";
        shown();
        return;
    }
    if (!textKind(DBFlTyp)) {
        LMssg2 = u"*.CSV, *.TXTでない";
        shown();
        return;
    }
    // op 1 and 2 add a column at the front or the back, and 3 and 4 remove the first or last
    // column. For removal, the input box is filled in advance with that column's current name.
    TInputDBSw = op;
    inputVisible = true;
    TInputDtBs.clear();
    if (op == 3 && !rs.fields.empty()) TInputDtBs = rs.fields.front().name;
    if (op == 4 && !rs.fields.empty()) TInputDtBs = rs.fields.back().name;
    LMssg2 = op <= 2 ? u"列名＋Enterキー" : u"削除する列名＋Enterキー";
    setFocus(6);
    shown();
}

// op comes from TInputDBSw, which inputEnter passes on only for values 1 to 4, so ops[op - 1]
// stays in range. When a step fails the input box stays open, so the entry can be corrected and
// Enter pressed again.
void Database::csvColumnsEnter() {
    int op = TInputDBSw;
    std::string bytes;
    FileResult fr = readWholeFile(u8(DtSrcName), bytes);
    if (!fr) {
        report(u"ErMsg", -4, u"ファイルが見つからない", u"CSVCol");
        return;
    }
    std::u16string msg;
    CsvColOp ops[] = {CsvColOp::AddFirst, CsvColOp::AddLast, CsvColOp::RemoveFirst, CsvColOp::RemoveLast};
    // csvColumnOp rewrites bytes in place and, on refusal, fills msg with the reason shown to the
    // user.
    if (!csvColumnOp(bytes, ops[op - 1], trimmed(TInputDtBs), msg)) {
        LMssg2 = msg;
        LMssg2Clr = 0x00FFFF;
        return;
    }
    fr = replaceFile(u8(DtSrcName), bytes);
    if (!fr) {
        report(u"ErMsg", -4, u"ファイルに書けない\r\n" + u16(fr.message), u"CSVCol");
        return;
    }
    inputVisible = false;
    TInputDBSw = 0;
    // The table name is copied into CmbTblVw after the disconnect, so rebuildView reopens the same
    // table with its new column layout.
    DBCnctOFF();
    CmbTblVw = TblName;
    rebuildView();
    LMssg2 = std::u16string(op == 1 || op == 3 ? u"最前" : u"最後") +
             (op <= 2 ? u"に列を追加して " : u"列を削除して ") + DtSrcName + u" に上書完了";
    setFocus(2);
}

// ---- numbered rows, counting, joining ---------------------------------------------------

void Database::nRows() {
    // CmbSrch holds "X, N", and N rows are inserted into field ChngFldNm with the values X to
    // X+N-1; "5,3" inserts 5, 6 and 7. The checks run in this order: comma, X present, N present,
    // both integers, N between 1 and 1000000, a suitable field type, then a writable file.
    std::u16string in = CmbSrch;
    // Only the first comma splits, so any further comma ends up in the N part and fails readLong.
    size_t c = in.find(u',');
    if (c == std::u16string::npos) {
        LMssg2 = u"コンマ(,) がない";
        return;
    }
    long long x, n;
    if (trimmed(in.substr(0, c)).empty()) {
        LMssg2 = u"X がない";
        return;
    }
    if (trimmed(in.substr(c + 1)).empty()) {
        LMssg2 = u"N がない";
        return;
    }
    if (!readLong(in.substr(0, c), x) || !readLong(in.substr(c + 1), n)) {
        report(u"NTr", 3, u"数字でない", u"NRowAdd");
        return;
    }
    if (n <= 0) {
        LMssg2 = u"0 < N";
        return;
    }
    if (n > 1000000) {
        LMssg2 = u"N ≦ 1000000";
        return;
    }
    if (!(isNumericType(ChngFldTyp) || isTextType(ChngFldTyp)) || isLongText(ChngFldTyp)) {
        report(u"NTr", 3, u"データ型 [整数(2B,4B), 実数(8B), テキスト(1～255B)]", u"NRowAdd");
        return;
    }
    if (!changeableKind(DBFlTyp) || !src_ || !src_->writable()) {
        report(u"ErMsg", 3, u"データの変更ができないファイル", u"NRowAdd");
        return;
    }
    std::vector<Statement> sts;
    std::u16string text = u"INSERT INTO " + quoteIdent(TblName) + u" (" + quoteIdent(ChngFldNm) + u") VALUES (?)";
    // Both numbers are below 10^15 and N is at most 1000000, so x + n cannot overflow.
    for (long long v = x; v < x + n; ++v)
        sts.push_back({text, {isTextType(ChngFldTyp) ? Value::ofText(num(v)) : Value::ofInt(v)}, false});
    if (!runChange(std::move(sts), u"NRowAdd")) return;
    CmbFldVw = ChngFldNm;
    RcrdCnt = 1;
    rebuildView();
    CmbSrch.clear();
    LMssg2 = ChngFldNm + u"フィールドに " + num(n) + u"行追加";
    restoreCaption();
}

// Mode 14 joins columns and mode 15 counts equal values; both take their parameters from the input
// box when Enter is pressed.
void Database::countOrJoin(bool join) {
    if (!gridVisible) {
        LMssg2 = u"表が表示されていない";
        shown();
        return;
    }
    TInputDBSw = join ? 14 : 15;
    inputVisible = true;
    LMssg2 = join ? u"開始行, 終了行, 列No1, 列No2, 列No3…, 記録列 ＋ Enterキー"
                  : u"開始行, 終了行, 列No, 記録列 ＋ Enterキー";
    setFocus(6);
    shown();
}

// The input is "start, end, column..., target". start and end are 1-based record numbers: E means
// RcrdSum, and a negative end counts back from it. Columns are 1-based field numbers, and the last
// one receives the result. With RcrdSum 10, "2, -1, 3, 5" covers records 2 to 9, reads field index
// 2 and writes field index 4.
void Database::countOrJoinEnter() {
    bool join = TInputDBSw == 14;
    auto p = split(TInputDtBs, u',');
    if (p.size() < 2) {
        LMssg2 = u", がない";
        return;
    }
    if (p.size() < (join ? 4u : 4u)) {
        LMssg2 = p.size() < 3 || trimmed(p[2]).empty() ? u", の前に文字がない" : u"文字がない";
        return;
    }
    // Every part except the last must be non-empty; the last part is checked separately so it gets
    // its own message.
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (trimmed(p[i]).empty()) {
            LMssg2 = u", の前に文字がない";
            return;
        }
    if (trimmed(p.back()).empty()) {
        LMssg2 = u"文字がない";
        return;
    }
    // At most 1003 parts are used, which is the two range parts plus 1001 column numbers.
    if (p.size() > 1003) p.resize(1003);
    long long start, end;
    std::u16string e = trimmed(p[1]);
    if (!readLong(p[0], start)) {
        report(u"NTr", -4, u"数字でない", u"ColCnt");
        return;
    }
    if (e == u"E" || e == u"e") end = RcrdSum;
    else if (!readLong(e, end)) {
        report(u"NTr", -4, u"数字でない", u"ColCnt");
        return;
    } else if (e[0] == u'-') end = RcrdSum + end;
    // After clamping, a start that lies above the end builds no statements at all.
    start = std::max(1LL, start);
    end = std::min(end, RcrdSum);
    std::vector<int> cols;
    for (size_t i = 2; i < p.size(); ++i) {
        long long c;
        if (!readLong(p[i], c) || c < 1 || c > static_cast<long long>(rs.fields.size())) {
            report(u"NTr", -4, u"列No. が不正", u"ColCnt");
            return;
        }
        cols.push_back(static_cast<int>(c - 1));
    }
    if (!changeableKind(DBFlTyp) || !src_ || !src_->writable()) {
        report(u"ErMsg", 3, u"データの変更ができないファイル", u"ColCnt");
        return;
    }
    std::u16string key = keyExpr();
    if (key.empty() || !rs.keyed()) {
        report(u"ErMsg", 3, u"キーのないレコードは変更できない", u"ColCnt");
        return;
    }
    int target = cols.back();
    cols.pop_back();
    std::u16string upd = u"UPDATE " + quoteIdent(TblName) + u" SET " +
                         quoteIdent(rs.fields[static_cast<size_t>(target)].name) + u" = ? WHERE " + key + u" = ?";
    std::vector<Statement> sts;
    // The cancel flag is reset so that an earlier cancel does not stop this run.
    m_.CnclSw = false;
    if (!join) {
        std::vector<std::u16string> vals;
        // Count mode reads only the first listed column; countEqual's result lines up with vals,
        // so entry r - start belongs to record r.
        for (long long r = start; r <= end; ++r)
            vals.push_back(cellText(rs.at(static_cast<size_t>(r - 1), static_cast<size_t>(cols[0]))));
        auto counts = countEqual(vals);
        for (long long r = start; r <= end; ++r) {
            sts.push_back({upd, {Value::ofInt(counts[static_cast<size_t>(r - start)])}, false});
            sts.back().params.push_back(rs.key(static_cast<size_t>(r - 1)));
        }
    } else {
        // Join mode passes the texts of all listed columns, in the order given, to joinRow and
        // writes the result as text.
        for (long long r = start; r <= end; ++r) {
            std::vector<std::u16string> src;
            std::vector<Value> row = rs.row(static_cast<size_t>(r - 1));
            for (int c : cols) src.push_back(cellText(row[static_cast<size_t>(c)]));
            sts.push_back({upd, {Value::ofText(joinRow(src)), rs.key(static_cast<size_t>(r - 1))}, false});
            // At every record number divisible by 1024 the machine yields so a cancel can be seen;
            // returning here writes nothing, because the statements run only after the loop.
            if ((r & 1023) == 0) {
                m_.yield();
                if (m_.CnclSw) {
                    LMssg2 = u"中止";
                    return;
                }
            }
        }
    }
    if (!runChange(std::move(sts), join ? u"ColJoin" : u"ColCnt")) return;
    inputVisible = false;
    TInputDBSw = 0;
    rebuildView();
    LMssg2 = join ? u"列データを繋げて記録" : u"同一データの数を記録";
}

// ---- sorts and widths ---------------------------------------------------------------------

void Database::sortRecords(int how) {
    // Sorting needs the client setting and an open record set. how 0 restores the source order, 1
    // sorts ascending and 2 descending, on the field under the grid cursor; that is field 0 when
    // the cursor is outside the columns, and FldCnt when the grid is hidden.
    if (!set.client) {
        LMssg2 = u"クライアント に設定";
        shown();
        return;
    }
    if (!rsOpen) {
        report(u"DBNOpn", -1, {}, u"DBSrt");
        shown();
        return;
    }
    int fi = gridVisible ? (gridCol >= 1 && gridCol <= gridCols() ? shownCols[static_cast<size_t>(gridCol - 1)] : 0)
                         : FldCnt;
    // A paged record set is reordered by the source with the ORDER BY text built here, and how 0
    // passes an empty text. The local order is then cleared, because rows arrive already sorted.
    if (rs.paged()) {
        // The source sorts: the keys are read again in the new order.
        std::u16string by;
        if (how != 0 && fi >= 0 && static_cast<size_t>(fi) < rs.fields.size())
            by = quoteIdent(rs.fields[static_cast<size_t>(fi)].name) + (how == 2 ? u" DESC" : u"");
        std::u16string err;
        if (!rs.reorder(by, err)) {
            platformError(err, 4, u"DBSrt");
            shown();
            return;
        }
        order.clear();
    } else {
        // Otherwise a permutation of record indices is sorted. Nulls come first, any text value
        // makes both sides compare as text, and two numbers compare by value, so Int 10 sorts
        // after Real 9.5.
        std::vector<size_t> idx(rs.size());
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
        if (how != 0) {
            auto less = [&](size_t a, size_t b) {
                const Value x = rs.at(a, static_cast<size_t>(fi));
                const Value y = rs.at(b, static_cast<size_t>(fi));
                if (x.isNull() != y.isNull()) return x.isNull();
                if (x.kind == Value::Text || y.kind == Value::Text) return cellText(x) < cellText(y);
                double dx = x.kind == Value::Int ? static_cast<double>(x.i) : x.d;
                double dy = y.kind == Value::Int ? static_cast<double>(y.i) : y.d;
                return dx < dy;
            };
            // The sort is stable, so ties keep record order; descending swaps the arguments, which
            // moves nulls last while ties still keep their order.
            std::stable_sort(idx.begin(), idx.end(),
                             [&](size_t a, size_t b) { return how == 1 ? less(a, b) : less(b, a); });
            order = idx;
        } else {
            order.clear();
        }
    }
    // gridSorted false marks the row order as a record sort rather than a grid-only sort.
    gridSorted = false;
    gridRow = 1;
    RcrdCnt = 1;
    shown();
}

namespace {

// The grid's generic order: two numbers by value, else the texts.
int genericCompare(const std::u16string& x, const std::u16string& y) {
    // A text counts as a number only if every character is a digit, sign, dot or e/E and
    // readNumber accepts it, so "10" sorts after "9", but "1,000" or " 5" fall back to plain text
    // order.
    double a = 0, b = 0;
    std::u16string e;
    auto isNum = [&](const std::u16string& t, double& v) {
        if (t.empty()) return false;
        for (char16_t c : t)
            if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
                return false;
        return readNumber(t, v, e);
    };
    // The numeric order applies only when both sides are numbers; "10" against "9a" compares as
    // text and comes first, because '1' is less than '9'.
    if (isNum(x, a) && isNum(y, b)) return a < b ? -1 : b < a ? 1 : 0;
    return x < y ? -1 : y < x ? 1 : 0;
}

}  // namespace

// The selected columns become the sort keys from left to right. columnTexts returns texts indexed
// by record and then by selected column. The sort is applied to the current order, so an earlier
// sort breaks ties, and an empty order is first filled with identity indices.
void Database::sortGrid(bool desc) {
    if (!gridVisible) {
        LMssg2 = u"表が表示されていない";
        shown();
        return;
    }
    int c1 = std::min(selC1, selC2), c2 = std::min(std::max(selC1, selC2), gridCols());
    std::vector<int> fis;
    for (int c = c1; c <= c2; ++c) fis.push_back(shownCols[static_cast<size_t>(c - 1)]);
    std::vector<std::vector<std::u16string>> texts;
    std::u16string err;
    if (!rs.columnTexts(fis, texts, err)) {
        platformError(err, 4, u"GrdSrt");
        shown();
        return;
    }
    if (order.empty()) {
        order.resize(rs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    }
    // order holds record indices, which is why a and b index texts directly.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t c = 0; c < fis.size(); ++c) {
            int k = genericCompare(texts[a][c], texts[b][c]);
            if (k != 0) return desc ? k > 0 : k < 0;
        }
        return false;
    });
    gridSorted = true;
    gridRow = 1;
    LMssg2 = u"行の位置はデータベースと一致していない";
    shown();
}

// factor parses the number, rounds its absolute value to four decimals and clamps it to 0.1–10000.
// It then multiplies by set.colWidth and clamps the result to 10–100000. With colWidth 80, "1.5"
// gives 120, "-2" gives 160, and unparsable text stays 0, which becomes 0.1 and then 10.
void Database::widthsEnter(const std::u16string& text) {
    auto factor = [&](const std::u16string& s) {
        double f = 0;
        std::u16string e;
        readNumber(s, f, e);
        f = std::round(std::fabs(f) * 10000) / 10000;
        f = std::clamp(f, 0.1, 10000.0);
        return static_cast<int>(std::clamp(std::round(set.colWidth * f), 10.0, 100000.0));
    };
    // Without a slash only the cursor's column changes. "1/2/0.5" sets columns 1 to 3 in turn,
    // stopping at FldSmBnry or at the size of widths.
    if (text.find(u'/') == std::u16string::npos) {
        if (gridCol >= 1 && gridCol <= gridCols()) widths[static_cast<size_t>(gridCol - 1)] = factor(text);
    } else {
        auto list = split(text, u'/');
        for (size_t i = 0; i < list.size() && static_cast<int>(i) < FldSmBnry && i < widths.size(); ++i)
            widths[i] = factor(list[i]);
    }
}

// ---- SQLite files --------------------------------------------------------------------------

void Database::createSqlite() {
    // A relative name is joined to DtBDr, or used as it is when DtBDr is empty, and only a path
    // whose kind is KSqlite is accepted.
    std::u16string t = trimmed(CmbSrch);
    if (t.empty()) {
        LMssg2 = u"文字列 ( ファイル名 ) がない";
        return;
    }
    if (t.front() != u'/') t = (DtBDr.empty() || DtBDr.back() == u'/' ? DtBDr : DtBDr + u"/") + t;
    if (kindOfPath(t) != KSqlite) {
        LMssg2 = u"*.sqlite でない";
        return;
    }
    std::u16string err;
    if (!factory_.createSqlite(t, err)) {
        report(u"ErMsg", -3, err, u"DBFlCreateMDB");
        return;
    }
    LMssg3 = t + u" を作成";
    CmbSrch.clear();
    restoreCaption();
}

// An open file is needed (DtBsFlOpnSw at least 1). The current source is written to a new SQLite
// file, which is then opened in its place. The path is chosen and made absolute the same way as in
// saveCsv.
void Database::saveAsSqlite(const std::u16string* path) {
    if (!guard()) return;
    if (DtBsFlOpnSw < 1) {
        report(u"FlNOpn", 0, {}, u"DBSvSQLite");
        done();
        return;
    }
    std::u16string p;
    bool chosen = path ? (p = *path, true) : (win_ && win_->saveFile(lastFolder, p));
    if (!chosen) {
        m_.AbortCd = kErrCancel;
        done();
        return;
    }
    if (!p.empty() && p.front() != u'/' && !DtBDr.empty()) p = (DtBDr.back() == u'/' ? DtBDr : DtBDr + u"/") + p;
    if (kindOfPath(p) != KSqlite) {
        LMssg2 = u"*.sqlite でない";
        done();
        return;
    }
    if (!ensureSource()) {
        done();
        return;
    }
    std::u16string err;
    if (!factory_.saveAsSqlite(*src_, p, err)) {
        report(u"ErMsg", -3, err, u"DBSvSQLite");
        done();
        return;
    }
    // The table choice in CmbTblVw is saved across the reopen and put back afterwards.
    std::u16string keep = CmbTblVw;
    m_.Busy = 0;
    DtFlOpnTr(&p);
    CmbTblVw = keep;
    LMssg3 = p + u" に保存";
    done();
}

// ---- table copies ---------------------------------------------------------------------------

// "destination, new table, source[, source table or sheet]": the source
// table read through its own reader, written into the SQLite destination
// as a new table in one transaction.
void Database::tableCopy() {
    // The caption set by the copy menu selects the mode: text copy, Excel copy, or otherwise a
    // database copy. Text copy needs three comma-separated parts and the others need four.
    const std::u16string cap = LDBSrch;
    const bool text = cap == u"テキストコピー", excel = cap == u"Excelコピー";
    std::vector<std::u16string> p;
    {
        std::u16string in = CmbSrch;
        size_t a = 0;
        for (;;) {
            size_t c = in.find(u',', a);
            std::u16string part = trimmed(in.substr(a, c == std::u16string::npos ? std::u16string::npos : c - a));
            if (c == std::u16string::npos) {
                // Only the last part is cut at its first space, so "a.sqlite, T2, b.xls, Sheet1 x"
                // uses Sheet1 as the sheet.
                size_t b = part.find(u' ');
                if (b != std::u16string::npos) part.resize(b);
            }
            p.push_back(part);
            if (c == std::u16string::npos) break;
            a = c + 1;
        }
    }
    const size_t need = text ? 3 : 4;
    if (p.size() < need) {
        LMssg2 = u"コンマ(,) がない";
        return;
    }
    if (p[0].empty()) {
        LMssg2 = u"コピー先のパスがない";
        return;
    }
    if (p[1].empty()) {
        LMssg2 = u"新テーブル名がない";
        return;
    }
    if (p[2].empty()) {
        LMssg2 = text ? u"テキストファイル名がない" : excel ? u"Excelファイルのパスがない" : u"コピー元のパスがない";
        return;
    }
    if (!text && p[3].empty()) {
        LMssg2 = excel ? u"Sheet名がない" : u"コピー元のテーブル名がない";
        return;
    }
    auto full = [&](std::u16string x) {
        if (!x.empty() && x.front() != u'/' && !DtBDr.empty()) x = (DtBDr.back() == u'/' ? DtBDr : DtBDr + u"/") + x;
        return x;
    };
    const std::u16string dest = full(p[0]), from = full(p[2]);
    if (kindOfPath(dest) != KSqlite) {
        LMssg2 = u"*.sqlite でない";
        return;
    }
    OpenRequest rs1;
    rs1.path = from;
    rs1.kind = kindOfPath(from);
    // Text copy needs a text kind, Excel copy needs KXls, and a database copy needs KMdb or
    // KSqlite.
    if (text ? !textKind(rs1.kind) : excel ? rs1.kind != KXls : (rs1.kind != KMdb && rs1.kind != KSqlite)) {
        report(u"ErMsg", 3, u"処理できないファイル", u"TblCopy");
        return;
    }
    // A text source uses its file name as the table, and an Excel sheet is addressed by its name
    // with a dollar sign appended.
    std::u16string table = text ? fileNameOf(from) : excel ? p[3] + u"$" : p[3];
    std::u16string err;
    auto source = factory_.open(rs1, err);
    if (!source) {
        platformError(err, 3, u"TblCopy");
        return;
    }
    OpenRequest rq2;
    rq2.kind = KSqlite;
    rq2.path = dest;
    auto to = factory_.open(rq2, err);
    if (!to) {
        platformError(err, 3, u"TblCopy");
        return;
    }
    ResultSet all;
    if (!source->query({u"SELECT * FROM " + quoteIdent(table), {}, false}, all, err)) {
        platformError(err, 3, u"TblCopy");
        return;
    }
    std::u16string cols, marks;
    for (size_t i = 0; i < all.fields.size(); ++i) {
        const auto& f = all.fields[i];
        // Field types are mapped to column types: integer and logical become INTEGER, other
        // numeric types become DOUBLE, binary becomes BLOB, and everything else becomes TEXT.
        std::u16string decl = isIntegerType(f.type) || isLogicalType(f.type) ? u"INTEGER"
                              : isNumericType(f.type)                        ? u"DOUBLE"
                              : isBinaryType(f.type)                         ? u"BLOB"
                                                                             : u"TEXT";
        cols += (i ? u", " : u"") + quoteIdent(f.name) + u" " + decl;
        marks += i ? u", ?" : u"?";
    }
    std::vector<Statement> sts;
    sts.push_back({u"CREATE TABLE " + quoteIdent(p[1]) + u" (" + cols + u")", {}, false});
    // Each row's values are moved into their INSERT, which leaves all.rows emptied; the CREATE and
    // all the INSERTs go to exec in one call.
    for (auto& row : all.rows)
        sts.push_back({u"INSERT INTO " + quoteIdent(p[1]) + u" VALUES (" + marks + u")", std::move(row), false});
    if (!to->exec(sts, err)) {
        platformError(err, 3, u"TblCopy");
        return;
    }
    // Both connections are released before the view is refreshed; it is refreshed only when the
    // open file is the destination.
    to.reset();
    source.reset();
    if (DtBsFlOpnSw >= 1 && DtSrcName == dest) TblVw();
    LMssg2 = u"テーブル( " + p[1] + u" ) をコピー";
    CmbSrch.clear();
    setFocus(3);
    restoreCaption();
}

}  // namespace miqor::db
