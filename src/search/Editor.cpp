/*
 * Drives the main text box's cursor and its editing commands. It shows the caret's position on
 * label L1 and opens number prompts whose answers come back through prompt() under the same mode
 * name. It keeps ten position records for each kind (characters J, lines G, byte columns R),
 * re-read from and written back to the settings around each use. It also compares the text line by
 * line with the data text box, breaks lines at a fixed width, moves CSV columns and keeps a single
 * undo snapshot of whole-text changes. key(), clickLabel() and control() route keys, status-label
 * clicks and "%" words to these, and hand unclaimed keys and labels to Search.
 */
#include "search/Editor.h"

#include <cmath>
#include <cstdio>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/Prompt.h"
#include "memory/EditText.h"
#include "search/MainText.h"
#include "search/Search.h"
#include "settings/Settings.h"

namespace miqor {

namespace {
// Integers are shown through the same number formatting as doubles.
std::u16string num(int64_t v) { return numText16(static_cast<double>(v)); }

// |value| rounded to a whole number, halves to even, kept in range.
int64_t absRounded(double v) {
    if (!std::isfinite(v)) return 0x7FFFFFFF;
    v = std::nearbyint(std::fabs(v));
    return v > 2147483647.0 ? 2147483647 : static_cast<int64_t>(v);
}

// Only the first number found in the text counts; a text with no number gives 0.
int64_t promptValue(const std::u16string& text) {
    auto v = promptNumbers(text);
    return v.empty() ? 0 : absRounded(v[0]);
}
}  // namespace

// Any kind other than 'G' or 'R' is named as characters, matching the 'J' fallback used for CrsMv.
std::u16string Editor::kindName(char16_t kind) { return kind == u'G' ? u"行数" : kind == u'R' ? u"列数" : u"字数"; }

// A false result means the command must not run; callers then skip menuOpEnd, which is paired only
// with a successful guard.
bool Editor::guard(Machine& m, bool idleOnly) { return m.menuOpBegin(idleOnly); }

// ---------------------------------------------------------------------------
// Cursor display.

void Editor::CrsrPtShw(Machine& m) {
    const std::u16string page = m.ui.mainText();
    const std::u16string_view front = m.tb.TFXFront;
    // The caret may lie beyond the page text, so it is clamped before the text is cut at it.
    size_t c = static_cast<size_t>(m.ui.caret());
    if (c > page.size()) c = page.size();
    CrsrPtLine =
        maintext::pageFirstLine(m) + static_cast<int64_t>(countLineEnds(std::u16string_view(page).substr(0, c)));
    size_t ls = lineStartOf(page, c);
    int64_t col = byteColumn(page, ls, c);
    // When the caret is on the page's first line and the text before the page does not end in CR
    // or CRLF, the line began on the earlier page, so that part's columns, less one, are added.
    if (ls == 0 && !front.empty()) {  // the line began on the page before
        size_t fs = lineStartOf(front, front.size());
        if (!(front.back() == u'\r' ||
              (front.back() == u'\n' && front.size() >= 2 && front[front.size() - 2] == u'\r')))
            col += byteColumn(front, fs, front.size()) - 1;
    }
    CrsrPLnBytN = col;
    // Without a valid page number (TFXPage below 1) the position shows as page 1 of 1.
    int64_t pageNo = m.tb.TFXPage >= 1 ? m.tb.TFXPage : 1;
    int64_t pageN = m.tb.TFXPage >= 1 ? m.tb.TFXPageN : 1;
    cursorText = num(static_cast<int64_t>(front.size() + c) + 1) + u"[字]  " + num(CrsrPtLine) + u"[行]  " + num(col) +
                 u"[列]  " + num(pageNo) + u"/" + num(pageN) + u"[P]";
    if (m.tb.TFXChng) cursorText += u"  変更あり";
    // The text is always rebuilt, but L1 shows it only while cursor display is switched on.
    if (lbl1Cursor) m.ui.setCaption(LblId::L1, cursorText);
}

// n is a 1-based character number; anything below 1 goes to the start of the text.
void Editor::CrMvJ(Machine& m, int64_t n) {
    if (n < 1) n = 1;
    maintext::moveTo(m, n - 1);
}

// The line number is resolved against the whole text, not the shown page.
void Editor::CrMvG(Machine& m, int64_t n) {
    maintext::moveTo(m, static_cast<int64_t>(lineStartPos(maintext::whole(m), n)));
}

void Editor::CrMvP(Machine& m, int64_t n) { maintext::showPage(m, n); }

// The column is taken within the line that holds the caret, so recalling a column record never
// changes the line.
void Editor::toByteColumn(Machine& m, int64_t col) {
    const std::u16string& all = maintext::whole(m);
    size_t p = static_cast<size_t>(maintext::caret(m));
    maintext::moveTo(m, static_cast<int64_t>(posOfByteColumn(all, lineStartOf(all, p), col)));
}

// ---------------------------------------------------------------------------
// Prompts.

namespace {
const char16_t* kMsgJ = u"カーソル移動[字数]  ⇒  1～X, Enterキー";
const char16_t* kMsgG = u"カーソル移動[行数]  ⇒  1～X, Enterキー";
const char16_t* kMsgP = u"カーソル移動[ページ]  ⇒  1～X, Enterキー";
const char16_t* kMsgCRLF = u"一定文字数毎に改行  ⇒  1～X, Enterキー";
const char16_t* kMsgCsv = u"元の列順 , 先の列順　Enterキー ( OFF ⇒ Escキー )";
const char16_t* kMsgRc = u"カーソル位置記録(M0～9) ( = Alt+0～9 )     字数移動 Ctrl+0～9  モード切替 Alt+C";
}  // namespace

// Records the mode both here and in TInputSw and puts the hint on L2; the prompt box itself
// appears only when openPrompt is set.
static void open(Editor& e, Machine& m, const char16_t* mode, const std::u16string& text, const char16_t* msg) {
    e.promptMode = mode;
    m.tb.TInputSw = mode;
    m.ui.setCaption(LblId::L2, msg);
    if (e.openPrompt) e.openPrompt(mode, text, msg);
}

// The prompt starts at the caret's 1-based character number.
void Editor::InptCrMvJ(Machine& m) { open(*this, m, u"CrMvJ", num(maintext::caret(m) + 1), kMsgJ); }
void Editor::InptCrMvL(Machine& m) {
    // The position is refreshed first so the offered line number is current.
    CrsrPtShw(m);  // the line of the caret as it stands
    open(*this, m, u"CrMvG", num(CrsrPtLine), kMsgG);
}
void Editor::InptCrMvPage(Machine& m) { open(*this, m, u"CrMvP", num(m.tb.TFXPage >= 1 ? m.tb.TFXPage : 1), kMsgP); }
void Editor::InptCRLFPt(Machine& m) { open(*this, m, u"CRLFPt", u"", kMsgCRLF); }
void Editor::CVSFldMv(Machine& m) { open(*this, m, u"CVSFldMv", u"", kMsgCsv); }
void Editor::CrsrPtRcPrompt(Machine& m) { open(*this, m, u"CrsrPtRc", u"1", kMsgRc); }

// Returns false only for modes it does not own, so the caller can try others. An empty answer or a
// refused guard still counts as handled.
bool Editor::prompt(Machine& m, const std::u16string& mode, const std::u16string& text) {
    if (mode != u"CrMvJ" && mode != u"CrMvG" && mode != u"CrMvP" && mode != u"CRLFPt" && mode != u"CVSFldMv" &&
        mode != u"CrsrPtRc")
        return false;
    // An empty answer does nothing, except in the CSV mode, where CsvMove then reports the missing
    // comma.
    if (text.empty() && mode != u"CVSFldMv") return true;
    if (!guard(m)) return true;
    int64_t n = promptValue(text);
    if (mode == u"CrMvJ") {
        CrMvJ(m, n);
        m.ui.setCaption(LblId::L3, u"[字数]  " + num(n));
    } else if (mode == u"CrMvG") {
        CrMvG(m, n);
        m.ui.setCaption(LblId::L3, u"[行数]  " + num(n));
    } else if (mode == u"CrMvP") {
        CrMvP(m, n);
    } else if (mode == u"CRLFPt") {
        CRLFPt(m, n);
    } else if (mode == u"CVSFldMv") {
        CsvMove(m, text);
    } else {
        // The record number is the rounded absolute value; any answer above 9, for example 12,
        // records into M1.
        recordPos(m, n <= 9 ? static_cast<int>(n) : 1);
    }
    m.menuOpEnd();
    return true;
}

// ---------------------------------------------------------------------------
// Position records.

int64_t Editor::currentValue(Machine& m, char16_t kind) {
    CrsrPtShw(m);
    if (kind == u'G') return CrsrPtLine;
    if (kind == u'R') return CrsrPLnBytN;
    return maintext::caret(m) + 1;
}

// The Settings pointer is cached for json(). A CrsMv setting other than G or R falls back to J,
// and the stored presets are rounded to whole numbers.
void Editor::pullSettings(Machine& m) {
    Settings* s = m.subs.find<Settings>();
    settings_ = s;
    if (!s) return;
    const std::u16string k = s->text(u"CrsMv");
    CrsMv = k == u"G" || k == u"R" ? k[0] : u'J';
    for (int i = 0; i < 10; ++i) {
        const auto at = static_cast<size_t>(i);
        CrsJ[at] = std::llround(s->crsPreset(u'J', i));
        CrsG[at] = std::llround(s->crsPreset(u'G', i));
        CrsR[at] = std::llround(s->crsPreset(u'R', i));
    }
}

void Editor::pushKind(Machine& m) {
    if (Settings* s = m.subs.find<Settings>()) s->setText(u"CrsMv", std::u16string(1, CrsMv));
}

// The kind label is refreshed only when it already shows a caption, so a hidden label stays blank.
void Editor::reloadSettings(Machine& m) {
    pullSettings(m);
    if (!m.ui.caption(LblId::LCrMv).empty()) m.ui.setCaption(LblId::LCrMv, kindName(CrsMv));
}

void Editor::settingChanged(Machine& m, const std::u16string& key) {
    // Any key beginning with "Crs" reloads, which covers CrsMv and the preset keys.
    if (key == u"CrsMv" || key.rfind(u"Crs", 0) == 0) reloadSettings(m);
}

// Numbers outside 0..9 are ignored. The current value of the current kind is stored in both the
// table and the settings, and L2 confirms it.
void Editor::recordPos(Machine& m, int n) {
    if (n < 0 || n > 9) return;
    pullSettings(m);
    int64_t v = currentValue(m, CrsMv);
    auto& table = CrsMv == u'G' ? CrsG : CrsMv == u'R' ? CrsR : CrsJ;
    table[static_cast<size_t>(n)] = v;
    if (Settings* s = m.subs.find<Settings>()) s->setCrsPreset(CrsMv, n, static_cast<double>(v));
    m.ui.setCaption(LblId::L2, kindName(CrsMv) + u"  M" + num(n) + u" = " + num(v));
}

// The kind in force when recalling decides how the value is used, whatever kind was in force when
// it was recorded.
void Editor::recallPos(Machine& m, int n) {
    if (n < 0 || n > 9) return;
    pullSettings(m);
    auto i = static_cast<size_t>(n);
    int64_t v;
    if (CrsMv == u'G') {
        v = CrsG[i];
        CrMvG(m, v);
    } else if (CrsMv == u'R') {
        v = CrsR[i];
        toByteColumn(m, v);
    } else {
        v = CrsJ[i];
        CrMvJ(m, v);
    }
    m.ui.setCaption(LblId::L2, kindName(CrsMv) + u"  " + num(v) + u" ( M" + num(n) + u" )");
}

// Cycles J to G to R and back to J, and saves the new kind in the settings.
void Editor::nextKind(Machine& m) {
    pullSettings(m);
    CrsMv = CrsMv == u'J' ? u'G' : CrsMv == u'G' ? u'R' : u'J';
    pushKind(m);
    m.ui.setCaption(LblId::LCrMv, kindName(CrsMv));
}

void Editor::toExchangePos(Machine& m) { maintext::moveTo(m, m.tb.CrsrTBxDTBx2); }

// L5 shows the overwrite mark while overwrite is on and is blank otherwise.
void Editor::toggleInsert(Machine& m) {
    InsrtKy = InsrtKy ? 0 : 1;
    m.ui.setCaption(LblId::L5, InsrtKy ? u"上書" : u"");
}

// With the input method, any character from 32 up counts as typed. Otherwise only 32..126 and
// 128..254 count.
bool Editor::overwrites(Machine& m, char16_t c, bool inputMethod) const {
    if (!InsrtKy) return false;
    bool charKey = inputMethod ? c >= 32 : ((c >= 32 && c <= 126) || (c >= 128 && c <= 254));
    if (!charKey) return false;
    // At a line end the character is inserted: the line break stays.
    std::u16string page = m.ui.mainText();
    size_t p = static_cast<size_t>(m.ui.caret());
    return p < page.size() && page[p] != u'\r' && page[p] != u'\n';
}

// ---------------------------------------------------------------------------
// Line comparison with the data text.

static void compareFrom(Editor& e, Machine& m, size_t from, bool first, size_t& cmpLine, bool& found) {
    if (m.PgON != Pg::Idle) {
        m.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        return;
    }
    const std::u16string a = maintext::whole(m);
    const std::u16string b = m.tb.dataTextAll();
    if (a.empty()) {
        m.Err(ek::ErMsg, u"テキストボックスにデータがない", u"CmprsnTr");
        return;
    }
    if (b.empty()) {
        m.Err(ek::ErMsg, u"データテキストボックスにデータがない", u"CmprsnTr");
        return;
    }
    auto la = splitLines(a), lb = splitLines(b);
    size_t n = std::max(la.size(), lb.size());
    // Only a fresh comparison clears the graph area; continuing appends below the earlier output.
    if (first) m.ga.PctrBClr();
    size_t d = firstDifference(la, lb, from);
    if (d == 0) {
        m.printText(found ? u"比較終了 [" + num(static_cast<int64_t>(n)) + u"行]"
                          : u"比較終了 " + num(static_cast<int64_t>(n)) + u"行まで同じ");
        e.CmprsnSw = 0;
        cmpLine = 0;
        found = false;
        return;
    }
    if (!found) m.printText(u"データテキストボックス");
    found = true;
    e.CmprsnSw = 1;
    cmpLine = d;
    m.printText(num(static_cast<int64_t>(d)) + u"行");
    m.printText(compareShowLine(lb, d));
    // The caret is moved to the differing line in the main text.
    e.CrMvG(m, static_cast<int64_t>(d));
}

void Editor::CmprsnTr(Machine& m) {
    cmpLine_ = 0;
    cmpFound_ = false;
    compareFrom(*this, m, 1, true, cmpLine_, cmpFound_);
}

void Editor::CmprsnNext(Machine& m) {
    bool first = CmprsnSw == 0;
    if (first) {
        cmpLine_ = 0;
        cmpFound_ = false;
    }
    compareFrom(*this, m, cmpLine_ + 1, first, cmpLine_, cmpFound_);
}

// ---------------------------------------------------------------------------
// Fixed-width lines and the CSV column move.

void Editor::CRLFPt(Machine& m, int64_t n) {
    std::u16string t = maintext::whole(m);
    // The text is changed on a copy and written back only when breakLines reports a change; n
    // below 1 does nothing.
    if (n < 1 || !breakLines(t, static_cast<size_t>(n))) return;
    maintext::replaceWhole(m, std::move(t), 0);
}

// Needs two whole numbers from 1 up to below 1e9, separated by a comma, with no minus sign
// anywhere. For example "3,1" moves column 3 to position 1.
void Editor::CsvMove(Machine& m, const std::u16string& entry) {
    size_t comma = entry.find(u',');
    if (comma == std::u16string::npos) {
        m.ui.setCaption(LblId::L2, u",がない");
        return;
    }
    auto v = promptNumbers(entry);
    auto whole = [](double x) { return std::isfinite(x) && x >= 1 && x == std::floor(x) && x < 1e9; };
    // promptNumbers gives absolute values: a minus sign is checked here.
    bool neg = entry.find(u'-') != std::u16string::npos;
    if (v.size() < 2 || neg || !whole(v[0]) || !whole(v[1])) {
        m.ui.setCaption(LblId::L2, u"0＜列順位 ");
        return;
    }
    size_t a = static_cast<size_t>(v[0]), b = static_cast<size_t>(v[1]);
    std::u16string t = maintext::whole(m);
    CsvMoveResult r = moveCsvColumn(t, a, b);
    switch (r.kind) {
        // When both column numbers are equal the text is left as it is, without a message.
        case CsvMoveResult::Same: return;
        case CsvMoveResult::SourceMissing:
        case CsvMoveResult::TargetMissing:
            // On a line that lacks the column, the caret goes to that line's start and L2 names
            // the line.
            maintext::moveTo(m, static_cast<int64_t>(r.lineStart));
            m.ui.setCaption(LblId::L2,
                            std::u16string(r.kind == CsvMoveResult::SourceMissing ? u"移動元が列数を超えている  "
                                                                                  : u"移動先が列数を超えている  ") +
                                num(static_cast<int64_t>(r.line)) + u"行");
            return;
        case CsvMoveResult::Done:
            maintext::replaceWhole(m, std::move(t), 0);
            m.ui.setCaption(LblId::L2, u"列移動終了");
            return;
    }
}

// ---------------------------------------------------------------------------
// Undo of whole-text changes.

void Editor::keepUndo(Machine& m, const std::u16string& before) {
    // Only one snapshot is kept; each call replaces the previous one, and it holds the caret and
    // change flag as they are now.
    undo_ = Snapshot{before, maintext::caret(m), m.tb.TFXChng};
}

bool Editor::undo(Machine& m) {
    // The snapshot is used once and then dropped, so a second undo has nothing to restore.
    if (!undo_) return false;
    Snapshot s = std::move(*undo_);
    undo_.reset();
    m.tb.TFXAll = std::move(s.all);
    // replacing is raised while the text is reloaded, so mainTextShown does not treat the restored
    // text as a new one.
    replacing = true;
    m.tb.Txt32K01Rc();
    replacing = false;
    // The change flag is put back after the reload, and the caret last, once the restored text is
    // in place.
    m.tb.TFXChng = s.chng;
    maintext::moveTo(m, s.caret);
    return true;
}

// ---------------------------------------------------------------------------
// Keys of the main text box.

bool Editor::wantsKey(const KeyChord& k) {
    // Digits count only with exactly one of Ctrl and Alt and without Shift. The table lists the
    // other chords that key() handles itself or passes on to Search.
    if (k.key.size() == 1 && k.key[0] >= u'0' && k.key[0] <= u'9' && !k.shift && (k.ctrl != k.alt)) return true;
    static const struct {
        const char16_t* key;
        bool shift, ctrl, alt;
    } keys[] = {{u"J", 0, 0, 1}, {u"L", 0, 0, 1}, {u"A", 0, 0, 1}, {u"C", 0, 0, 1},  {u"N", 0, 0, 1}, {u"K", 0, 0, 1},
                {u"Y", 0, 0, 1}, {u"A", 0, 1, 0}, {u"L", 0, 1, 0}, {u"Z", 0, 1, 0},  {u"K", 0, 1, 0}, {u"E", 0, 1, 0},
                {u"B", 0, 1, 0}, {u"R", 0, 1, 0}, {u"O", 0, 1, 0}, {u"F3", 0, 1, 0}, {u"F3", 1, 0, 0}};
    for (auto& e : keys)
        if (k.is(e.key, e.shift, e.ctrl, e.alt)) return true;
    return false;
}

bool Editor::key(Machine& m, const KeyChord& k) {
    Search* s = m.subs.find<Search>();
    // Alt with a digit records the position into that slot; Ctrl with a digit recalls it.
    if (k.key.size() == 1 && k.key[0] >= u'0' && k.key[0] <= u'9' && !k.shift && k.ctrl != k.alt) {
        int n = k.key[0] - u'0';
        if (!guard(m)) return true;
        if (k.alt) recordPos(m, n);
        else recallPos(m, n);
        m.menuOpEnd();
        return true;
    }
    if (k.is(u"Insert")) {
        toggleInsert(m);
        return true;
    }
    if (k.is(u"J", 0, 0, 1)) {
        InptCrMvJ(m);
        return true;
    }
    if (k.is(u"L", 0, 0, 1)) {
        InptCrMvL(m);
        return true;
    }
    if (k.is(u"A", 0, 0, 1)) {
        InptCrMvPage(m);
        return true;
    }
    if (k.is(u"C", 0, 0, 1)) {
        nextKind(m);
        return true;
    }
    if (k.is(u"A", 0, 1, 0)) {
        if (guard(m)) {
            toExchangePos(m);
            m.menuOpEnd();
        }
        return true;
    }
    // Comparing needs the idle-only guard; Alt+N continues the comparison and Ctrl+L starts it
    // afresh.
    if (k.is(u"L", 0, 1, 0) || k.is(u"N", 0, 0, 1)) {
        if (guard(m, true)) {
            if (k.alt) CmprsnNext(m);
            else CmprsnTr(m);
            m.menuOpEnd();
        }
        return true;
    }
    if (k.is(u"Z", 0, 1, 0)) {
        // Without a snapshot the key is left unhandled so the text box runs its own undo.
        if (!undo_) return false;  // the box's own undo
        if (guard(m)) {
            undo(m);
            m.menuOpEnd();
        }
        return true;
    }
    // Keys not handled here go to Search when it exists.
    return s ? s->tfxKey(m, k) : false;
}

// ---------------------------------------------------------------------------
// Status label clicks.

void Editor::clickLabel(Machine& m, LblId id, const KeyChord& k, bool right) {
    // On L1, Shift opens the record prompt, Ctrl clears the change mark, Alt shows the caption in
    // a message box, and a plain click toggles cursor display. Switching it off restores keptLbl1.
    Search* s = m.subs.find<Search>();
    switch (id) {
        case LblId::L1:
            if (k.shift && k.ctrl) return;  // the size prompt of the window layouts
            if (k.shift) {
                CrsrPtRcPrompt(m);
                return;
            }
            if (k.ctrl) {
                m.tb.TFXChng = false;
                CrsrPtShw(m);
                return;
            }
            if (k.alt) {
                std::u16string t = m.ui.caption(LblId::L1);
                if (messageBox) messageBox(t.empty() ? u"メッセージ欄 (中左)" : t, u" ");
                return;
            }
            lbl1Cursor = !lbl1Cursor;
            if (lbl1Cursor) CrsrPtShw(m);
            else m.ui.setCaption(LblId::L1, keptLbl1);
            return;
        case LblId::L2: {
            if (k.alt && !k.ctrl && !k.shift) {
                // Cycles the serial line's state, the text's name with its
                // look, and the message the label had.
                if (lbl2Cycle_ == 0) keptLbl2_ = m.ui.caption(LblId::L2);
                lbl2Cycle_ = lbl2Cycle_ % 3 + 1;
                std::u16string t;
                if (lbl2Cycle_ == 1) {
                    t = serialState ? serialState() : std::u16string();
                } else if (lbl2Cycle_ == 2) {
                    char b[16];
                    // Only the colour's low 24 bits are shown, in hexadecimal.
                    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(m.cfg.TFClr & 0xFFFFFFu));
                    t = m.tb.TxtBxName + u"  TFnSz=" + numText16(m.cfg.TFnSz) + u"  TFClr=" + u16(b);
                } else {
                    t = keptLbl2_;
                    lbl2Cycle_ = 0;
                }
                m.ui.setCaption(LblId::L2, t);
                return;
            }
            std::u16string t = m.ui.caption(LblId::L2);
            if (messageBox) messageBox(t.empty() ? u"メッセージ欄 (中右)" : t, u" ");
            return;
        }
        case LblId::L5: toggleInsert(m); return;
        case LblId::LCrMv:
            // The first click only shows Search's labels when they are hidden; later clicks change
            // the kind.
            if (s && !s->labelsShown) {
                s->showLabels(m);
                return;
            }
            nextKind(m);
            return;
        default:
            if (s) s->clickLabel(m, id, right);
            return;
    }
}

// ---------------------------------------------------------------------------
// "%" words: CP, CJ, CG move to page, character, line |X|; CJn, CGn to the
// records; TC clears the text box.

bool Editor::control(Machine& m, const std::u16string& w) {
    if (w == u"CP" || w == u"CJ" || w == u"CG") {
        int64_t n = absRounded(m.X());
        if (w == u"CP") CrMvP(m, n);
        else if (w == u"CJ") CrMvJ(m, n);
        else CrMvG(m, n);
        return true;
    }
    if (w.size() == 3 && (w[0] == u'C') && (w[1] == u'J' || w[1] == u'G') && w[2] >= u'0' && w[2] <= u'9') {
        auto i = static_cast<size_t>(w[2] - u'0');
        pullSettings(m);
        if (w[1] == u'J') CrMvJ(m, CrsJ[i]);
        else CrMvG(m, CrsG[i]);
        return true;
    }
    if (w == u"TC") {
        // Clearing is refused while a program runs, and only a message is shown.
        if (m.PgON != Pg::Idle) m.ui.setCaption(LblId::L2, u"プログラム処理中は無効");
        else m.tb.TxtBxClrTr();
        return true;
    }
    return false;
}

void Editor::mainTextShown(Machine& m, bool newText) {
    // A shown page forgets CrsrTxtStLnN, and a new text drops the undo snapshot unless undo()
    // itself is reloading.
    CrsrTxtStLnN = -1;
    if (newText && !replacing) undo_.reset();
    (void)m;
}

// Reports the values the settings hold when pullSettings has found a Settings; otherwise it
// reports the cached tables. kind is always J, G or R, so the narrowing to char keeps it.
void Editor::json(std::string& out) const {
    auto arr = [](const std::array<int64_t, 10>& a) {
        std::string s = "[";
        for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + std::to_string(a[i]);
        return s + "]";
    };
    // What the settings hold now ("#" changes included).
    char16_t kind = CrsMv;
    std::array<int64_t, 10> j = CrsJ, g = CrsG, r = CrsR;
    if (settings_) {
        const std::u16string k = settings_->text(u"CrsMv");
        kind = k == u"G" || k == u"R" ? k[0] : u'J';
        for (int i = 0; i < 10; ++i) {
            const auto at = static_cast<size_t>(i);
            j[at] = std::llround(settings_->crsPreset(u'J', i));
            g[at] = std::llround(settings_->crsPreset(u'G', i));
            r[at] = std::llround(settings_->crsPreset(u'R', i));
        }
    }
    out += ",\"CrsMv\":\"";
    out += static_cast<char>(kind);
    out += "\",\"CrsJ\":" + arr(j) + ",\"CrsG\":" + arr(g) + ",\"CrsR\":" + arr(r);
}

}  // namespace miqor
