// Files named in the grid: opening one with Ctrl+click, and the repeat show
// that shows the files of a column row by row, pass after pass.
#include <cmath>

#include "database/Database.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "settings/ProgSpec.h"

namespace miqor::db {

namespace {

// Digits and the minus sign are ASCII, so widening each byte to char16_t gives the same text; for
// example, -12 becomes u"-12".
std::u16string num(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

constexpr const char16_t* kNotHandled = u"処理できないファイルタイプ";

}  // namespace

// Reads the cell at the current gridRow/gridCol and parses it with readProgSpec. Only on success
// does it fill `path` and `runNative`. It returns false with no path when no recordset is open
// (reported) or the cell names no file. The repeat show moves gridRow/gridCol before each call.
bool Database::DBDtFlShw(std::u16string& path, bool& runNative) {
    showSettingsLine();
    if (!rsOpen) {
        report(u"DBNOpn", -1, {}, u"DBDtFlShw");
        return false;
    }
    std::u16string v = cell(gridRow, gridCol);
    ProgSpec ps = readProgSpec(v);
    if (ps.path.empty()) {
        LMssg2 = u"ファイル名がない";
        return false;
    }
    // A negative layout keeps the show's current layout.
    if (ps.layout >= 0 && show_) show_->layout(ps.layout);
    path = ps.path;
    runNative = ps.native;
    return true;
}

// Texts and pictures, and sounds inside the program; `wait` plays a sound
// to its end.
bool Database::DBDFMCIShw(const std::u16string& path, bool runNative, bool wait) {
    std::u16string err;
    // Each kind that succeeds returns true at once; every break falls through to the shared
    // failure tail below.
    switch (showKindOf(path)) {
        case ShowKind::Text:
            // Text, Ini and Picture hide the database window before showing, while Sound leaves it
            // up.
            FDtBsVsbl = false;
            if (win_) win_->showWindow(false);
            if (!show_ || !show_->openText(path, runNative, err)) break;
            if (!runNative) m_.ui.setCaption(LblId::L2, u"");
            return true;
        case ShowKind::Ini:
            FDtBsVsbl = false;
            if (win_) win_->showWindow(false);
            m_.ui.setCaption(LblId::L2, u"");
            return true;
        case ShowKind::Picture:
            FDtBsVsbl = false;
            if (win_) win_->showWindow(false);
            if (!show_ || !show_->showPicture(path, err)) break;
            return true;
        case ShowKind::Sound:
            m_.ui.setCaption(LblId::L4, path + u"  再生");
            if (!show_ || !show_->playSound(path, wait, err)) break;
            return true;
        default: err = kNotHandled; break;
    }
    // Setting AbortCd to 1 also makes a later Resume of the repeat show return without doing
    // anything. When the port gave no message, the not-handled text is used instead.
    m_.AbortCd = 1;
    if (err.empty()) err = kNotHandled;
    m_.ui.setCaption(LblId::L2, err);
    LMssg2 = err;
    return false;
}

// The external route: sounds and videos through the media program MdPyP.
bool Database::showExternal(const std::u16string& path, bool runNative) {
    // Only Sound and Video go to the player. Other fails here, and the remaining kinds (text, ini,
    // picture) are shown in-program without waiting.
    ShowKind k = showKindOf(path);
    if (k != ShowKind::Sound && k != ShowKind::Video) {
        if (k == ShowKind::Other) {
            m_.AbortCd = 1;
            m_.ui.setCaption(LblId::L2, kNotHandled);
            LMssg2 = kNotHandled;
            return false;
        }
        return DBDFMCIShw(path, runNative, false);
    }
    std::u16string err;
    // RtPid stays -1 without a show port. The repeat loop in mode E polls this id until the player
    // exits.
    RtPid = show_ ? show_->startPlayer(playerCommand(MdPyP, path), err) : -1;
    if (RtPid < 0) {
        m_.AbortCd = 1;
        if (err.empty()) err = u"メディアプレーヤーを起動できない";
        m_.ui.setCaption(LblId::L2, err);
        LMssg2 = err;
        return false;
    }
    m_.ui.setCaption(LblId::L4, path + u"  再生");
    return true;
}

// Shows the selected cell's file once. AbortCd and the message are reset first, and done() runs
// whether or not the show worked.
void Database::DBDtFlShwOt() {
    if (!guard()) return;
    LMssg2.clear();
    m_.AbortCd = 0;
    std::u16string path;
    bool run = false;
    if (DBDtFlShw(path, run)) showExternal(path, run);
    done();
}

void Database::DBDFCntnShw() {
    if (!gridVisible) {
        LMssg2 = u"表が表示されていない";
        shown();
        return;
    }
    // The previous input is kept only when it was entered for this mode (12) and is not empty;
    // otherwise the field starts as "3,3,3,t". The field order follows the prompt below.
    if (TInputDBSw != 12 || TInputDtBs.empty()) TInputDtBs = u"3,3,3,t";
    LMssg2 = u"[ 終了行,　回数,　Tm(秒), モード(t,e,T,E) ] ＋ Enterキー";
    m_.AbortCd = 0;
    // TInputDBSw is set to 12 before the selection check, so repeatKey and the loop treat input as
    // repeat input even when no cell is selected.
    TInputDBSw = 12;
    if (!RtCellSel) {
        LMssg2 = u"セルが選択されていない";
        shown();
        return;
    }
    // The selected cell fixes the column that supplies the files and the row each pass restarts
    // from.
    RtStrtCol = gridCol;
    RtStrtRow = gridRow;
    RtCount = 0;
    inputVisible = true;
    setFocus(6);
    shown();
}

// Waits `ms` on the port's clock in steps; false when the cancel flag ended it.
bool Database::rtWait(int ms, int step) {
    // Without a show port it does not wait at all. Otherwise it polls CnclSw every `step` ms; for
    // example, 3000 ms with step 100 means about 30 sleeps. The flag is checked once more after
    // the time runs out.
    if (!show_) return !m_.CnclSw;
    const double t0 = show_->nowMs();
    while (show_->nowMs() - t0 < ms) {
        if (m_.CnclSw) return false;
        show_->sleepMs(step);
    }
    return !m_.CnclSw;
}

void Database::rtStopped() {
    m_.ui.setCaption(LblId::L4, rtPath);
    // Only in-program sounds (modes t and e) are stopped here; a player started in modes T and E
    // is left alone.
    if ((RtMode == u"t" || RtMode == u"e") && showKindOf(rtPath) == ShowKind::Sound) {
        if (show_) show_->stopSound(rtPath);
        m_.ui.setCaption(LblId::L4, rtPath + u"  停止");
    }
    rtEnd();
    // The end key's caption means the window closes, and the caption is written again afterwards.
    if (m_.ui.caption(LblId::L2) == u"往復処理の終了") {
        closeWindow();
        m_.ui.setCaption(LblId::L2, u"往復処理の終了");
    }
}

void Database::rtEnd() {
    // Clearing RtCellSel means a new show needs a fresh cell selection before DBDFCntnShw accepts
    // it.
    RtCellSel = false;
    rtRunning = false;
    shown();
}

bool Database::repeatKey(RtKey k) {
    // Keys count only in repeat-input mode. Resume restarts only a paused show, and every other
    // key raises CnclSw.
    if (TInputDBSw != 12) return false;
    if (k == RtKey::Resume) {
        if (!rtRunning) DBFPyrCntnShw(RtOp::Resume);
        return true;
    }
    m_.CnclSw = true;
    const char16_t* text = k == RtKey::Pause    ? u"往復処理の一時停止"
                           : k == RtKey::Cancel ? u"往復処理の中止"
                                                : u"往復処理の終了";
    m_.ui.setCaption(LblId::L2, text);
    if (k == RtKey::Cancel) inputVisible = false;
    // A running show sees the flag at its next step; a paused one stops here.
    if (!rtRunning) DBFPyrCntnShw(RtOp::Stop);
    shown();
    return true;
}

void Database::DBFPyrCntnShw(RtOp op) {
    // Stop finishes a paused show. Start parses TInputDtBs; a parse error only shows the message.
    // Resume continues from the kept rtRow and RtCount, unless a failed show left AbortCd set.
    if (op == RtOp::Stop) {
        rtStopped();
        return;
    }
    if (op == RtOp::Start) {
        RepeatInput in;
        std::u16string err;
        if (!parseRepeatInput(TInputDtBs, in, err)) {
            m_.ui.setCaption(LblId::L2, err);
            return;
        }
        // lastRow takes the grid's row count, keepEnd keeps the previous RtEndRow, and otherwise
        // the typed row is used.
        if (in.lastRow) RtEndRow = gridRows();
        else if (!in.keepEnd) RtEndRow = in.endRow;
        RtPasses = in.passes;
        // RtTm is in milliseconds; the caption divides by 1000, so 3000 shows as 3.
        RtTm = in.ms;
        RtMode = std::u16string(1, in.mode);
        if (show_) show_->showMainWindow();
        RtCount = 0;
        m_.AbortCd = 0;
        m_.CnclSw = false;
        m_.ui.setCaption(LblId::L3, u"");
        m_.ui.setCaption(LblId::L4, u"");
        rtRow = RtStrtRow;
        rtShown.clear();
    } else {
        if (m_.AbortCd != 0) return;
        m_.CnclSw = false;
    }
    rtRunning = true;
    const bool external = RtMode == u"T" || RtMode == u"E";
    for (;;) {
        // Yielding lets key handlers set CnclSw or change TInputDBSw before each file.
        m_.yield();
        if (m_.CnclSw) return rtStopped();
        // A change of input mode made elsewhere ends the show without the stop handling.
        if (TInputDBSw != 12) return rtEnd();
        m_.ui.setCaption(LblId::L3,
                         u"Tm = " + numText16(RtTm / 1000.0) + u" 秒" + u"　設定回数[" + num(RtPasses) + u"]");
        // The file of the current row in the start column.
        gridRow = rtRow;
        gridCol = RtStrtCol;
        bool run = false;
        rtPath.clear();
        bool ok = DBDtFlShw(rtPath, run);
        if (ok) {
            rtShown.push_back({rtRow, rtPath});
            if (RtMode == u"t") ok = DBDFMCIShw(rtPath, run, false);
            else if (RtMode == u"e") ok = DBDFMCIShw(rtPath, run, true);
            else ok = showExternal(rtPath, run);
        }
        // A failed read or show ends the show and leaves repeat-input mode.
        if (!ok) {
            TInputDBSw = 0;
            inputVisible = false;
            return rtEnd();
        }
        bool waited;
        // Modes t and T wait a fixed RtTm, and t then stops its in-program sound. Mode e already
        // played to the end inside DBDFMCIShw. Mode E polls the player every 50 ms until it exits;
        // both then wait RtTm.
        if (RtMode == u"t" || RtMode == u"T") {
            waited = rtWait(RtTm, 100);
            if (waited && RtMode == u"t" && showKindOf(rtPath) == ShowKind::Sound) {
                if (show_) show_->stopSound(rtPath);
                m_.ui.setCaption(LblId::L4, rtPath + u"  停止");
            }
        } else {
            waited = !m_.CnclSw;
            if (waited && external && RtPid >= 0 && show_) {
                m_.ui.setCaption(LblId::L4, rtPath + u"  再生");
                while (show_->running(RtPid)) {
                    if (m_.CnclSw) break;
                    show_->sleepMs(50);
                }
                waited = !m_.CnclSw;
            }
            waited = waited && rtWait(RtTm, 50);
        }
        if (!waited) return rtStopped();
        m_.yield();
        const std::u16string count = num(RtCount + 1);
        m_.ui.setCaption(LblId::L2, count + u"回　" + num(rtRow) + u"行　" + rtPath);
        bool passEnds = true;
        // With start row 2, end row 4 and 10 grid rows, rows 2, 3 and 4 are shown and the pass
        // ends at 4. An end row of 20 ends the pass at row 10. A start row past the end row shows
        // one row per pass.
        if (rtRow >= gridRows()) {
            m_.ui.setCaption(LblId::L1, count + u"回　最後行[" + num(rtRow) + u"]  " + rtPath);
        } else if (rtRow < RtEndRow) {
            ++rtRow;
            passEnds = false;
        } else {
            m_.ui.setCaption(LblId::L1, count + u"回　終了行[" + num(rtRow) + u"]  " + rtPath);
        }
        if (!passEnds) continue;
        ++RtCount;
        rtRow = RtStrtRow;
        // With RtPasses 3, after the third pass RtCount is 3, the test fails and the show ends,
        // showing the count.
        if (RtCount < RtPasses) {
            if (m_.CnclSw) return rtStopped();
            continue;
        }
        m_.ui.setCaption(LblId::L4, u"往復回数[" + num(RtCount) + u"]");
        return rtEnd();
    }
}

}  // namespace miqor::db
