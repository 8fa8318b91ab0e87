/*
 * Runs the find-and-replace window over the whole main text. open() seeds the find box from the
 * selection or the word at the caret, prepare() turns the find box into the characters to look for
 * (plain, or hex codes when SrchSw is 2), and ChTrFnd, RplcTr, RplcAllTr and ChNmbrSrch then find,
 * replace one match, replace all and count inside the region set by ChNZPM, the base ChNCrPt and
 * the limit SrRrArLmtChN. These positions are 1-based and are turned into maintext's 0-based ones
 * at each call. FndCnt counts successive finds; changing the find text, region, case, base or
 * limit resets it, so the next find starts again from the region's start. The key handlers run
 * through reported(), so running out of memory becomes an error report.
 */
#include "search/Search.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/EditText.h"
#include "search/Editor.h"
#include "search/MainText.h"
#include "search/TextSearch.h"

namespace miqor {

namespace {
std::u16string num(int64_t v) { return numText16(static_cast<double>(v)); }
// The sign of ChNZPM picks the name: below zero the part up to the base, above zero the part from
// the base, zero the whole text.
const char16_t* regionName(int zpm) { return zpm < 0 ? u"前領域" : zpm > 0 ? u"後領域" : u"全領域"; }

// Runs an operation inside the menu operation guard.
template <class F> void guarded(Machine& m, F f) {
    // When the machine refuses the guard, f is skipped without any message.
    if (!m.menuOpBegin()) return;
    f();
    m.menuOpEnd();
}

// Runs an operation; running out of memory (a whole text too large to copy
// or to replace in) goes to the error report under the operation's name
// instead of ending the program.
template <class F> void reported(Machine& m, const char16_t* proc, F f) {
    // Only these two exceptions are caught; any other exception passes on to the caller.
    try {
        f();
    } catch (const std::bad_alloc&) {
        m.PlatErr(7, u"メモリが不足しています。", proc);
    } catch (const std::length_error&) { m.PlatErr(7, u"メモリが不足しています。", proc); }
}

// The word at a position for the find box.
std::u16string wordAt(std::u16string_view all, size_t p) {
    // The stop set covers these ASCII signs, the ideographic space and full stop, tab, the
    // line-end codes, and the range 32–64 (space, digits and most ASCII punctuation).
    auto special = [](char16_t c) {
        return c == u'[' || c == u']' || c == u'{' || c == u'}' || c == u'\\' || c == u'^' || c == u'_' || c == u'`' ||
               c == u'~' || c == u'|';
    };
    auto stop = [&](char16_t c) {
        return special(c) || c == u'\u3000' || c == u'。' || c == u'\t' || c == u'\n' || c == u'\r' ||
               (c >= 32 && c <= 64);
    };
    // At most 100 characters are scanned from p. Example: "abc def" with p = 0 stops at the space
    // and gives "abc".
    size_t e = p;
    while (e < all.size() && e - p < 100 && !stop(all[e])) ++e;
    // The end goes through notInPair, as caret positions do in maintext.
    if (e > p) return std::u16string(all.substr(p, notInPair(all, e) - p));
    // When p itself is a stop character, a special sign or an ASCII character 33–64 is taken on
    // its own (a caret on "(" gives "("); a space, a line end or the text's end gives an empty
    // word.
    if (p < all.size() && (special(all[p]) || (all[p] >= 33 && all[p] <= 64))) return std::u16string(1, all[p]);
    return {};
}
}  // namespace

// ---------------------------------------------------------------------------
// The window.

void Search::open(Machine& m, bool replaceMode) {
    // Replace mode is refused while a program runs; the window's state and captions other than L2
    // stay as they were.
    if (replaceMode && m.PgON != Pg::Idle) {
        m.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        return;
    }
    RplcON = replaceMode ? 1 : 0;
    caption = replaceMode ? u"置換え" : u"検索";
    m.ui.setCaption(LblId::L2, replaceMode ? u"置換えモード ⇒ Ctrl + R" : u"F3 ⇒ 検索 ( 計算ウィンドウ )");
    std::u16string sel = maintext::selectedText(m);
    if (!sel.empty()) {
        // A selection longer than 126 characters is cut to its first 125; one of exactly 126 is
        // kept whole.
        setFind(sel.size() > 126 ? sel.substr(0, 125) : sel);
    } else {
        const std::u16string& all = maintext::whole(m);
        setFind(wordAt(all, static_cast<size_t>(maintext::caret(m))));
    }
    visible = true;
    showLabels(m);
    notify();
}

void Search::hide(Machine& m) {
    (void)m;
    visible = false;
    // Without a window callback only the visible flag changes.
    if (hideWindow) hideWindow();
    notify();
}

void Search::activated(Machine& m) {
    // Rejoining the whole text here keeps the cache fresh for the next search. Labels are not
    // refreshed while jumping is set.
    reported(m, u"FSrch_Activate", [&] {
        maintext::whole(m);
        if (!jumping) refreshLabels(m);
    });
}

void Search::setFind(const std::u16string& t) {
    // Setting the same text keeps FndCnt, so finds with an unchanged text go on from the last
    // match.
    if (t == find) return;
    find = t;
    FndCnt = 0;
    LMssg.clear();
}

void Search::setReplace(const std::u16string& t) {
    if (t == replace) return;
    replace = t;
    LMssg.clear();
}

void Search::message(Machine& m, const std::u16string& t) {
    m.ui.setCaption(LblId::L2, t);
    LMssg = t;
}

// ---------------------------------------------------------------------------
// Finding.

bool Search::prepare(Machine& m) {
    (void)m;
    // In code search the find box holds hex codes; when they don't parse, nothing is searched and
    // FndChLn is 0.
    if (SrchSw == 2) {
        auto codes = hexCodes(find);
        if (!codes) {
            FndChr.clear();
            FndChShw = find;
            FndChLn = 0;
            LMssg = find + u"   コードでない";
            return false;
        }
        FndChr = *codes;
        std::u16string dec;
        // Lists the codes in decimal, comma-separated, e.g. two codes 0x41 and 0x42 give "65,66".
        for (char16_t c : FndChr) dec += (dec.empty() ? u"" : u",") + num(c);
        FndChShw = u"  " + hexDigitsUsed(find) + u" (" + dec + u")  " + visibleForm(FndChr);
    } else {
        FndChr = find;
        FndChShw = visibleForm(FndChr);
    }
    // The length counts UTF-16 units and is also the length selected on a match.
    FndChLn = static_cast<int64_t>(FndChr.size());
    LMssg = FndChShw;
    return true;
}

void Search::FndChPg(Machine& m, bool fromStart) {
    reported(m, u"FndChPg", [&] {
        // The find text enters the history before any check, so it is kept even when the text is
        // empty or the codes are invalid.
        addHistory(findList, find);
        const std::u16string& all = maintext::whole(m);
        if (all.empty()) {
            LMssg = u"テキストボックスに文字がない";
            notify();
            return;
        }
        if (!prepare(m)) {
            NoFnd = 1;
            notify();
            return;
        }
        // fromStart drops the count, so the search begins at the region's start instead of after
        // the last match.
        if (fromStart) FndCnt = 0;
        ChTrFnd(m);
        notify();
    });
}

void Search::ChTrFnd(Machine& m) {
    const std::u16string& all = maintext::whole(m);
    const int64_t c0 = maintext::caret(m);
    const int64_t L = static_cast<int64_t>(all.size());
    const bool ci = StrCmpSw == 1;
    // The limit never falls below the base, so the rear region holds at least the base position.
    const int64_t limit = std::max(SrRrArLmtChN, ChNCrPt);
    // Only a match's start is checked against the region, so a match may run past the base or the
    // limit. Example: base 10 in the front region accepts a match starting at 10 and rejects one
    // starting at 11.
    auto inRegion = [&](int64_t p1) {
        if (ChNZPM < 0) return p1 <= ChNCrPt;
        if (ChNZPM > 0) return p1 >= ChNCrPt && p1 <= limit;
        return true;
    };
    // Returns a 1-based start or 0; a first match outside the region counts as none, since any
    // later one would lie further out.
    auto search = [&](int64_t start1) -> int64_t {
        if (start1 < 1) start1 = 1;
        if (start1 > L) return 0;
        size_t at = findText(all, FndChr, static_cast<size_t>(start1 - 1), ci);
        if (at == std::u16string::npos) return 0;
        int64_t p1 = static_cast<int64_t>(at) + 1;
        return inRegion(p1) ? p1 : 0;
    };
    const int64_t regionStart = ChNZPM > 0 ? ChNCrPt : 1;
    // BackFChN keeps the previous match for toPrevMatch. The caret moves to the 0-based p1 - 1 and
    // selects FndChLn characters. Caption L4 is set only for a match that is not found by wrapping
    // around.
    auto match = [&](int64_t p1, bool wrapped) {
        if (!wrapped) m.ui.setCaption(LblId::L4, num(FndChLn) + u"[字] " + FndChShw);
        BackFChN = FndSrch;
        FndSrch = p1;
        FChN = p1 + 1;
        ++FndCnt;
        NoFnd = 0;
        maintext::moveTo(m, p1 - 1, FndChLn);
        message(m, num(p1) + u"    " + num(FndCnt) + u" 個検索" + (p1 == ChNCrPt ? u"    基準位置" : u""));
    };
    // Continues one past the last match, so overlapping matches are found too: a match at 5 makes
    // the next search start at 6.
    int64_t p1 = search(FndCnt > 0 ? FndSrch + 1 : regionStart);
    if (p1) {
        match(p1, false);
        return;
    }
    // After at least one match, reaching the end posts the total, puts the caret back where it was
    // on entry and starts counting again from the region's start, so a wrapped match counts as 1.
    if (FndCnt > 0) {
        SrchRslt = num(FndSrch) + u"    合計 " + num(FndCnt) + u" 個検索   [" + num(FndChLn) + u"] " + FndChShw;
        m.ui.setCaption(LblId::L3, SrchRslt);
        m.ui.setCaption(LblId::L4, SrchRslt);
        LMssg = SrchRslt;
        maintext::moveTo(m, c0);
        FndCnt = 0;
        p1 = search(regionStart);
        if (p1) {
            match(p1, true);
            return;
        }
    }
    // Reached with no match anywhere in the region, or when the region held none even after
    // wrapping.
    NoFnd = 1;
    message(m, ChNZPM == 0  ? u"ない   最前から最後まで検索"
               : ChNZPM > 0 ? u"ない   基準位置から最後まで検索"
                            : u"ない   最前から基準位置まで検索");
    // L3 keeps the last replace result only while the find text is still the one last replaced.
    m.ui.setCaption(LblId::L3, find == FndTxtCh && !FndTxtCh.empty() ? RplcRslt : u"");
}

bool Search::findOnce(Machine& m, const std::u16string& what) {
    std::u16string keep = find;
    int64_t keepCnt = FndCnt;
    find = what;
    FndCnt = 0;
    FndChPg(m);
    find = keep;
    // When what differs from the box text, the box's count is restored if nothing was found and
    // dropped otherwise, because the caret has moved to another text's match; with the same text,
    // the count from this run stays.
    if (keep != what) FndCnt = NoFnd ? keepCnt : 0;
    return NoFnd == 0;
}

// ---------------------------------------------------------------------------
// Replacing and counting.

void Search::region(int64_t L, int64_t& from, int64_t& to) const {
    // The region is 0-based and half-open. Example: length 100, base 10 and limit 50 give [0, 10)
    // for the front region and [9, 50) for the rear, i.e. positions 10–50.
    from = 0;
    to = L;
    if (ChNZPM < 0) {
        to = std::min(ChNCrPt, L);
    } else if (ChNZPM > 0) {
        from = std::min(ChNCrPt - 1, L);
        to = std::min(std::max(SrRrArLmtChN, ChNCrPt), L);
    }
    // Clamps keep from at or above 0 and the range non-negative when the base lies past the text's
    // end.
    if (from < 0) from = 0;
    if (to < from) to = from;
}

void Search::RplcTr(Machine& m) {
    reported(m, u"RplcTr", [&] {
        // An empty needle is never replaced, so an empty find text does nothing here.
        if (!prepare(m) || FndChr.empty()) {
            notify();
            return;
        }
        const std::u16string& all = maintext::whole(m);
        const int64_t p0 = maintext::caret(m);
        int64_t sel = maintext::selectionLength(m);
        // The selection is used when there is one; otherwise FndChLn characters from the caret are
        // compared, fewer near the end.
        std::u16string under =
            sel > 0 ? maintext::selectedText(m)
                    : all.substr(static_cast<size_t>(std::min<int64_t>(p0, static_cast<int64_t>(all.size()))),
                                 static_cast<size_t>(FndChLn));
        // With StrCmpSw 1 both sides go through foldCase, so case differences still count as
        // equal.
        bool equal = StrCmpSw == 1 ? foldCase(under) == foldCase(FndChr) : under == FndChr;
        if (!equal) {
            notify();
            return;
        }
        // RplcCnt keeps counting while the find and replace texts are the same as in the last
        // replacement.
        if (find != FndTxtCh || replace != RplcTxtCh) RplcCnt = 0;
        FndTxtCh = find;
        RplcTxtCh = replace;
        // under.size() characters are replaced, which follows the selection's length when there is
        // one.
        maintext::replaceAt(m, p0, static_cast<int64_t>(under.size()), replace);
        ++RplcCnt;
        RplcRslt = num(FndSrch) + u"    " + num(RplcCnt) + u" 個置換え  " + FndChShw;
        m.ui.setCaption(LblId::L3, RplcRslt);
        addHistory(replaceList, replace);
        // The next search starts after the new text, never inside it.
        if (FndCnt > 0) FndSrch = p0 + static_cast<int64_t>(replace.size());
        notify();
    });
}

void Search::RplcAllTr(Machine& m, char16_t how) {
    reported(m, u"RplcAllTr", [&] {
        // Runs only in replace mode and while no other replace all is marked busy.
        if (!RplcON || m.Busy) return;
        std::u16string needle, repl;
        // 'E' puts the replace text before every CR and 'S' after every LF; any other value
        // replaces the find text. Example: "a\r\nb" with ";" and 'E' becomes "a;\r\nb", and with
        // "> " and 'S' becomes "a\r\n> b".
        if (how == u'E') {
            needle = u"\r";
            repl = replace + u"\r";
        } else if (how == u'S') {
            needle = u"\n";
            repl = u"\n" + replace;
        } else {
            if (!prepare(m)) {
                notify();
                return;
            }
            needle = FndChr;
            repl = replace;
        }
        const std::u16string& all = maintext::whole(m);
        int64_t from, to;
        region(static_cast<int64_t>(all.size()), from, to);
        const bool ci = StrCmpSw == 1;
        // The work is done on a copy, so when nothing matches the shown text and undo are left
        // untouched.
        std::u16string t = all;
        size_t n = replaceText(t, static_cast<size_t>(from), static_cast<size_t>(to), needle, repl, ci);
        FndCnt = 0;
        if (n == 0) {
            LMssg = visibleForm(needle) + u"　　0 個";
            notify();
            return;
        }
        // The destructor clears Busy when the scope ends, also when replaceWhole throws and
        // reported() catches it.
        struct BusyMark {
            Machine& m;
            ~BusyMark() { m.Busy = 0; }
        } busy{m};
        m.Busy = 1;
        // The caret goes to the base (0-based ChNCrPt - 1).
        maintext::replaceWhole(m, std::move(t), ChNCrPt - 1);
        addHistory(replaceList, replace);
        LMssg = num(static_cast<int64_t>(n)) + u" 個 置換え　　" + (how == u'A' ? FndChShw : visibleForm(needle));
        notify();
    });
}

void Search::ChNmbrSrch(Machine& m) {
    reported(m, u"ChNmbrSrch", [&] {
        if (m.Busy) return;
        const std::u16string& all = maintext::whole(m);
        const int64_t L = static_cast<int64_t>(all.size());
        if (!prepare(m)) {
            notify();
            return;
        }
        int64_t from, to;
        region(L, from, to);
        size_t n = countText(std::u16string_view(all).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)),
                             FndChr, StrCmpSw == 1);
        // The caption shows the region's 1-based bounds; the rear region ends at the limit or at
        // the base, whichever is greater.
        regionText = ChNZPM == 0  ? u"全領域 ( 1～" + num(L) + u" )"
                     : ChNZPM < 0 ? u"前領域 ( 1～" + num(ChNCrPt) + u" )"
                                  : u"後領域 ( " + num(ChNCrPt) + u"～" + num(std::max(SrRrArLmtChN, ChNCrPt)) + u" )";
        LMssg = FndChShw + u"　　" + num(static_cast<int64_t>(n)) + u" 個";
        m.ui.setCaption(LblId::L2, regionText);
        FndCnt = 0;
        notify();
    });
}

// ---------------------------------------------------------------------------
// Region, case, modes and positions.

void Search::setRegion(Machine& m, int zpm) {
    // Any value is normalized to -1, 0 or 1.
    ChNZPM = zpm < 0 ? -1 : zpm > 0 ? 1 : 0;
    FndCnt = 0;
    refreshLabels(m);
    notify();
}

// Cycles whole → front → rear → whole.
void Search::nextRegion(Machine& m) { setRegion(m, ChNZPM == 0 ? -1 : ChNZPM < 0 ? 1 : 0); }

void Search::setCase(Machine& m, int sw) {
    StrCmpSw = sw ? 1 : 0;
    FndCnt = 0;
    refreshLabels(m);
    notify();
}

void Search::toggleReplaceMode(Machine& m) {
    RplcON = RplcON ? 0 : 1;
    refreshLabels(m);
    notify();
}

// Opens the other mode; open() may still refuse replace mode while a program runs.
void Search::switchMode(Machine& m) { open(m, RplcON == 0); }

void Search::toggleCodeSearch(Machine& m) {
    // Values other than 2 switch to 2, so code search is reached from any plain mode.
    SrchSw = SrchSw == 2 ? 1 : 2;
    caption = SrchSw == 2 ? u"コード検索" : (RplcON ? u"置換え" : u"検索");
    FndCnt = 0;
    (void)m;
    notify();
}

void Search::setBase(Machine& m, bool reset) {
    if (reset) {
        ChNCrPt = 1;
    } else {
        int64_t L = maintext::length(m);
        // Base is the caret's 1-based position clamped to [1, length]. Example: caret 4 gives 5,
        // and an empty text gives 1.
        ChNCrPt = std::max<int64_t>(1, std::min(maintext::caret(m) + 1, L));
    }
    FndCnt = 0;
    RplcCnt = 0;
    refreshLabels(m);
    notify();
}

void Search::fixLimit(Machine& m, bool fix) {
    int64_t L = maintext::length(m);
    if (fix) {
        SrRrArLmtChN = std::max<int64_t>(1, std::min(maintext::caret(m) + 1, L));
        SrRrArLmtSw = 1;
    } else {
        SrRrArLmtSw = 0;
        // Unfixing lets the limit follow the text length, as mainTextShown also does.
        SrRrArLmtChN = std::max<int64_t>(1, L);
    }
    FndCnt = 0;
    refreshLabels(m);
    notify();
}

void Search::toBase(Machine& m) {
    FndCnt = 0;
    RplcCnt = 0;
    // Counts are dropped so the next find starts from the region's start.
    maintext::moveTo(m, ChNCrPt - 1);
}

void Search::toLimit(Machine& m) { maintext::moveTo(m, SrRrArLmtChN - 1); }

void Search::toPrevMatch(Machine& m) {
    // BackFChN 0 means no earlier match, and then the caret stays.
    if (BackFChN > 0) maintext::moveTo(m, BackFChN - 1, FndChLn);
}

void Search::showLabels(Machine& m) {
    labelsShown = true;
    refreshLabels(m);
}

void Search::refreshLabels(Machine& m) {
    // The labels are written only after they were shown once, by showLabels or a key that sets
    // labelsShown.
    if (!labelsShown) return;
    m.ui.setCaption(LblId::L6, num(ChNCrPt));
    m.ui.setCaption(LblId::L7, regionName(ChNZPM));
    m.ui.setCaption(LblId::L8, StrCmpSw ? u"同字" : u"別字");
    m.ui.setCaption(LblId::L9, RplcON ? u"置換え" : u"");
    m.ui.setCaption(LblId::LSrRrArLmt, num(SrRrArLmtChN));
    if (Editor* e = m.subs.find<Editor>()) m.ui.setCaption(LblId::LCrMv, Editor::kindName(e->CrsMv));
}

std::u16string Search::lbl6Hover() const {
    // Nothing is shown on hover before a find text exists or was prepared.
    if (find.empty() && FndChr.empty()) return {};
    return u" 検索(" + num(FndChLn) + u"[字]) " + FndChShw;
}

// ---------------------------------------------------------------------------
// Keys.

bool Search::listKey(const KeyChord& k, bool inReplace) {
    // The list keys act on the list that belongs to the focused box.
    auto& list = inReplace ? replaceList : findList;
    std::u16string& box = inReplace ? replace : find;
    // Ctrl+Enter empties the box and its count.
    if (k.is(u"Enter", 0, 1, 0)) {
        box.clear();
        FndCnt = 0;
        LMssg.clear();
        return true;
    }
    if (k.is(u"Up") || k.is(u"Down")) {
        FndCnt = 0;
        return false;  // the box moves through its list
    }
    if (k.is(u"Delete", 1, 0, 0)) {
        // Shift+Delete drops the entry equal to the box text; the message is shown even when there
        // was none.
        auto it = std::find(list.begin(), list.end(), box);
        if (it != list.end()) list.erase(it);
        LMssg = box + u" を リストから削除";
        return true;
    }
    // Shift+F5 adds clipboard lines, skipping empty ones and any once the list holds kHistoryMax;
    // added counts only how much the list grew.
    if (k.is(u"F5", 1, 0, 0)) {
        std::u16string clip = fromClipboard ? fromClipboard() : std::u16string();
        size_t added = 0;
        for (auto line : splitLines(clip)) {
            if (line.empty() || list.size() >= kHistoryMax) continue;
            size_t before = list.size();
            addHistory(list, std::u16string(line));
            added += list.size() - before;
        }
        LMssg = num(static_cast<int64_t>(added)) + u" 項目を記録    ( 項目数≦150 )";
        return true;
    }
    if (k.is(u"F6", 1, 0, 0)) {
        std::u16string all;
        // Shift+F6 copies each entry followed by CR+LF.
        for (auto& e : list) all += e + u"\r\n";
        if (toClipboard) toClipboard(all);
        LMssg = inReplace ? u"置換えリストをクリップボードにコピー" : u"検索リストをクリップボードにコピー";
        return true;
    }
    if (k.is(u"F9", 1, 0, 0)) {
        list.clear();
        LMssg = inReplace ? u"置換えリストを削除" : u"検索リストを削除";
        return true;
    }
    return false;
}

bool Search::key(Machine& m, const KeyChord& k, bool inReplace) {
    // used starts as true, so a key whose handler ran out of memory counts as used.
    bool used = true;
    reported(m, u"FSrch_KeyDown", [&] { used = keyDown(m, k, inReplace); });
    return used;
}

bool Search::keyDown(Machine& m, const KeyChord& k, bool inReplace) {
    if (listKey(k, inReplace)) {
        notify();
        return true;
    }
    // In replace mode Enter in the find box moves to the replace box; in the replace box or in
    // find mode it searches.
    if (k.is(u"Enter")) {
        if (!inReplace && RplcON) {
            if (focusReplaceBox) focusReplaceBox();
            LMsg2 = u" Enter ⇒ 検索Box⇔置換Box";
        } else {
            guarded(m, [&] { FndChPg(m); });
        }
        notify();
        return true;
    }
    if (k.is(u"F2") || k.is(u"Esc")) {
        hide(m);
        return true;
    }
    // Named actions go to the window's callback; the key counts as used even without one.
    auto main = [&](const char16_t* name) {
        if (mainAction) mainAction(name);
        return true;
    };
    if (k.is(u"F9", 0, 1, 0)) {
        hide(m);
        return main(u"SzIcn");
    }
    if (k.is(u"F1") || k.is(u"F1", 1, 0, 0)) return main(u"HlpHtml");
    if (k.is(u"I", 0, 1, 0)) return main(u"INIF");
    if (k.is(u"N", 0, 1, 0)) return main(u"INIFNew");
    if (k.is(u"F3")) {
        guarded(m, [&] { FndChPg(m); });
        return true;
    }
    if (k.is(u"F5")) {
        guarded(m, [&] { ChNmbrSrch(m); });
        return true;
    }
    if (k.is(u"F3", 1, 0, 0)) {
        setCase(m, StrCmpSw ? 0 : 1);
        return true;
    }
    if (k.is(u"F3", 0, 1, 0)) {
        nextRegion(m);
        return true;
    }
    if (k.is(u"R", 0, 1, 0)) {
        toggleReplaceMode(m);
        return true;
    }
    if (k.is(u"S", 0, 1, 0)) {
        switchMode(m);
        return true;
    }
    // Ctrl+U finds the clipboard text once without changing the find box, and hides the window
    // whether or not it was found.
    if (k.is(u"U", 0, 1, 0)) {
        std::u16string clip = fromClipboard ? fromClipboard() : std::u16string();
        guarded(m, [&] { findOnce(m, clip); });
        hide(m);
        return true;
    }
    if (k.is(u"End", 0, 1, 1)) {
        m.stopKey();
        return true;
    }
    struct Add {
        const char16_t* key;
        const char16_t* text;
        const char16_t* msg;
        bool replaceAll;  // sets the text instead of appending
    };
    // Alt+letter builds the find text: the first four append a code, the others set it, except F,
    // which puts CR+LF in front. Example: with "ab", Alt+R gives "ab\r\n", Alt+F "\r\nab", Alt+K
    // "\r\n".
    static const Add adds[] = {
        {u"C", u"\r", u"復帰コード(CR) を追加", false},
        {u"L", u"\n", u"改行コード(LF) を追加", false},
        {u"R", u"\r\n", u"改行(CR+LF) を追加", false},
        {u"T", u"\t", u"タブ(Tb) を追加", false},
        {u"K", u"\r\n", u"改行(CR+LF)", true},
        {u"F", u"\r\n", u"改行(CR+LF)＋文字列", true},
        {u"V", u"\r\r", u"CR＋CR", true},
        {u"W", u"\n\n", u"LF＋LF", true},
    };
    for (auto& a : adds) {
        if (!k.is(a.key, 0, 0, 1)) continue;
        if (!a.replaceAll) setFind(find + a.text);
        else if (std::u16string(a.key) == u"F") setFind(a.text + find);
        else setFind(a.text);
        LMssg = a.msg;
        notify();
        return true;
    }
    // The swap goes through the setters, so the count and message are reset when the texts differ.
    if (k.is(u"X", 0, 0, 1)) {
        std::u16string f = find, r = replace;
        setFind(r);
        setReplace(f);
        notify();
        return true;
    }
    // The guard is only tested and released at once, because RplcAllTr marks itself busy for its
    // work.
    if (k.shift && k.alt && !k.ctrl && (k.key == u"A" || k.key == u"E" || k.key == u"S")) {
        if (!m.menuOpBegin()) return true;
        m.menuOpEnd();  // replace all keeps its own busy mark
        RplcAllTr(m, k.key[0]);
        return true;
    }
    return false;
}

bool Search::tfxKey(Machine& m, const KeyChord& k) {
    // Ctrl+O restarts from the region's start (fromStart is k.ctrl); F3 also hides a visible
    // window after a successful find.
    if (k.is(u"F3") || k.is(u"O", 0, 1, 0)) {
        guarded(m, [&] { FndChPg(m, k.ctrl); });
        if (NoFnd == 0 && visible && k.is(u"F3")) hide(m);
        return true;
    }
    if (k.is(u"F4")) {
        // F4 replaces only in replace mode while no program runs, but the key is always used.
        if (RplcON && m.PgON == Pg::Idle) guarded(m, [&] { RplcTr(m); });
        return true;
    }
    if (k.is(u"F", 0, 1, 0)) {
        open(m, false);
        return true;
    }
    // The keys that change the search state show its labels too.
    if (k.is(u"K", 0, 0, 1) || k.is(u"Y", 0, 0, 1) || (k.key == u"F3" && (k.ctrl || k.shift)) || k.is(u"R", 0, 1, 0))
        labelsShown = true;
    if (k.is(u"H", 0, 1, 0)) {
        open(m, true);
        return true;
    }
    if (k.is(u"K", 0, 0, 1)) {
        setBase(m, false);
        return true;
    }
    if (k.is(u"Y", 0, 0, 1)) {
        fixLimit(m, true);
        return true;
    }
    if (k.is(u"F3", 0, 1, 0)) {
        nextRegion(m);
        return true;
    }
    if (k.is(u"F3", 1, 0, 0)) {
        setCase(m, StrCmpSw ? 0 : 1);
        return true;
    }
    if (k.is(u"R", 0, 1, 0)) {
        toggleReplaceMode(m);
        return true;
    }
    if (k.is(u"K", 0, 1, 0)) {
        toBase(m);
        return true;
    }
    if (k.is(u"E", 0, 1, 0)) {
        toLimit(m);
        return true;
    }
    if (k.is(u"B", 0, 1, 0)) {
        toPrevMatch(m);
        return true;
    }
    return false;
}

// A click while the labels are hidden only shows them.
void Search::clickLabel(Machine& m, LblId id, bool right) {
    if (!labelsShown) {
        showLabels(m);
        return;
    }
    switch (id) {
        // On L6 a left click sets the base at the caret and a right click resets it to 1; on the
        // limit label a left click fixes it at the caret and a right click frees it.
        case LblId::L6: setBase(m, right); break;
        case LblId::LSrRrArLmt: fixLimit(m, !right); break;
        case LblId::L7:
            if (!right) nextRegion(m);
            break;
        case LblId::L8:
            if (!right) setCase(m, StrCmpSw ? 0 : 1);
            break;
        case LblId::L9:
            if (!right) toggleReplaceMode(m);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------

void Search::mainTextShown(Machine& m, bool newText) {
    Editor* e = m.subs.find<Editor>();
    // A rebuild from maintext::replaceWhole keeps the counters and positions, since only the
    // text's content changed.
    const bool replaced = e && e->replacing;
    // An unfixed limit follows the whole text's length, at least 1.
    if (!SrRrArLmtSw) SrRrArLmtChN = std::max<int64_t>(1, m.tb.TFXAllLen);
    if (newText && !replaced) {
        FndCnt = RplcCnt = FndSrch = BackFChN = 0;
        FChN = 1;
        // A new empty text hides and clears every search label and the editor's kind label.
        if (m.tb.TFXAllLen == 0 && m.ui.mainText().empty()) {
            labelsShown = false;
            for (LblId id : {LblId::L6, LblId::L7, LblId::L8, LblId::L9, LblId::LSrRrArLmt, LblId::LCrMv})
                m.ui.setCaption(id, u"");
            return;
        }
    }
    if (labelsShown) m.ui.setCaption(LblId::LSrRrArLmt, num(SrRrArLmtChN));
}

void Search::json(std::string& o) const {
    // Each text is converted to UTF-8 and written as a JSON string; the object is appended as a
    // "search" member after a leading comma.
    auto s = [](const std::u16string& t) { return jsonStr(u8(t)); };
    auto list = [&](const std::vector<std::u16string>& l) {
        std::string r = "[";
        for (size_t i = 0; i < l.size(); ++i) r += (i ? "," : "") + s(l[i]);
        return r + "]";
    };
    auto n = [](int64_t v) { return std::to_string(v); };
    o += ",\"search\":{\"visible\":" + std::string(visible ? "true" : "false") + ",\"caption\":" + s(caption) +
         ",\"LMssg\":" + s(LMssg) + ",\"find\":" + s(find) + ",\"replace\":" + s(replace) +
         ",\"find_list\":" + list(findList) + ",\"replace_list\":" + list(replaceList) + ",\"ChNCrPt\":" + n(ChNCrPt) +
         ",\"SrRrArLmtChN\":" + n(SrRrArLmtChN) + ",\"SrRrArLmtSw\":" + n(SrRrArLmtSw) + ",\"ChNZPM\":" + n(ChNZPM) +
         ",\"StrCmpSw\":" + n(StrCmpSw) + ",\"RplcON\":" + n(RplcON) + ",\"SrchSw\":" + n(SrchSw) +
         ",\"FndChr\":" + s(FndChr) + ",\"FndChShw\":" + s(FndChShw) + ",\"FndChLn\":" + n(FndChLn) +
         ",\"FndCnt\":" + n(FndCnt) + ",\"RplcCnt\":" + n(RplcCnt) + ",\"FndSrch\":" + n(FndSrch) +
         ",\"BackFChN\":" + n(BackFChN) + ",\"NoFnd\":" + n(NoFnd) + ",\"SrchRslt\":" + s(SrchRslt) +
         ",\"RplcRslt\":" + s(RplcRslt) + "}";
}

}  // namespace miqor
