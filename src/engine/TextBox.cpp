// The two text boxes of the window as the interpreter and the menus see
// them: the paged main text, the data text with its hidden tail, and the
// four text memories with their names.
#include <new>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/FileIO.h"
#include "memory/TextMemory.h"
#include "memory/TextPages.h"

namespace miqor {

namespace {
std::u16string nText(int n) { return longText16(n); }
}  // namespace

// ---------------------------------------------------------------------------
// Paging of the main text box.

// TFXAll from the pages around the box and the box's page. The pages are
// parts of the joined text they were cut from: where the box still shows
// that text's middle, it is the joined text again; where only the pages
// hold it, the box's page replaces its middle in place. A long text is held
// once, not once more for every reassembly.
void TextBoxes::reassembleText() {
    // Clearing first means every return path below leaves TFXAll holding either the shared buffer
    // or a fresh copy, never the previous text.
    TFXAll.clear();
    const std::u16string page = ui.mainText();
    const size_t f = TFXFront.size(), p = page.size(), r = TFXRear.size();
    const SharedString::Buffer b = TFXFront.empty() ? TFXRear.buffer() : TFXFront.buffer();
    // The buffer can be reused only when the pages still frame it: the front starts at offset 0,
    // the rear shares the same buffer and ends exactly at its end, and the buffer is long enough
    // for both. Example: buffer 100, front 30, rear 50 gives a middle of 20.
    const bool parts = b && (TFXFront.empty() || TFXFront.offset() == 0) &&
                       (TFXRear.empty() || TFXRear.buffer() == b) && b->size() >= f + r &&
                       (TFXRear.empty() || TFXRear.offset() + r == b->size());
    if (parts) {
        const size_t mid = b->size() - f - r;
        // The box still shows the middle unchanged, so the joined text is the buffer itself and
        // nothing is copied.
        if (mid == p && b->compare(f, p, page) == 0) {
            TFXAll.share(b);
            return;
        }
        // Counts the pages that share b. The local b adds one more, so when use_count equals
        // holders + 1, no other owner can see the in-place edit below.
        const long holders = (TFXFront.buffer() == b) + (TFXRear.buffer() == b);
        if (b.use_count() == holders + 1) {  // the pages and b: nothing else reads it
            // The middle is replaced in place, so its length may change. Both slices are then
            // re-cut: with f 30, mid 20 and a page of 25, the rear now starts at 55.
            b->replace(f, mid, page);
            TFXFront.assign(b, 0, f);
            TFXRear.assign(b, f + p, r);
            TFXAll.share(b);
            return;
        }
    }
    // This is the general path. It makes one exact-size copy of front + page + rear.
    std::u16string all;
    all.reserve(f + p + r);
    all.append(TFXFront.view()).append(page).append(TFXRear.view());
    TFXAll = std::move(all);
}

// Adds the length of the text before the page to the box's caret, which is 0-based.
Long TextBoxes::absCaret() const { return static_cast<Long>(TFXFront.size()) + ui.caret(); }

// Shows a page of TFXAll. When TFXAll was just reassembled from the box and
// the boundaries did not move, the box keeps its text (and its undo history).
static void applyPage(Machine& m, const PageCut& pc, bool reassembled, bool newText = false) {
    std::u16string_view all = m.tb.TFXAll;
    // The box keeps its text only when TFXAll came from the box and the new page has the same
    // front and rear lengths. Otherwise the page's text is handed to the box.
    const bool same = reassembled && pc.start == m.tb.TFXFront.size() && all.size() - pc.end == m.tb.TFXRear.size();
    m.tb.TFXPage = pc.page;
    m.tb.TFXPageN = pc.pageN;
    m.tb.TFXPageSft = pc.sft;
    m.tb.TFXPageCut = pc.cut;
    m.tb.TFXAllLen = static_cast<Long>(all.size());
    // The pages are parts of the joined text, not copies of it.
    const SharedString::Buffer& b = m.tb.TFXAll.buffer();
    // After this, the front and rear are views into TFXAll's buffer. This is what lets
    // reassembleText reuse that buffer later.
    m.tb.TFXFront.assign(b, 0, pc.start);
    m.tb.TFXRear.assign(b, pc.end, all.size() - pc.end);
    if (!same) m.ui.takeMainText(std::u16string(all.substr(pc.start, pc.end - pc.start)));
    // Subsystems hear of every page shown. newText is true only when a whole new text was loaded.
    m.subs.mainTextShown(m, newText);
}

void TextBoxes::Txt32K01Rc() {
    try {
        // Shows page 1 without reassembling first, so whatever is in the box is replaced. Running
        // out of memory becomes an error report suggesting a smaller TxtEx.
        applyPage(m_, pageAt(TFXAll, m_.cfg.TxtEx, 1), false, true);
    } catch (const std::bad_alloc&) { m_.Err(ek::ErMsg, u"  (TxtEx を少なくする)", u"Txt32K01Rc"); }
}

void TextBoxes::Txt32KRc(int mode) {
    bool chg = TFXChng;
    try {
        // Mode 1 means TFXAll already holds the new text, so the box must not be joined back in.
        // In that case the box text is always replaced.
        if (mode != 1) reassembleText();
        // An unpaged (-1) or zero page number shows page 1.
        Long c = TFXPage < 1 ? 1 : TFXPage;
        applyPage(m_, pageAt(TFXAll, m_.cfg.TxtEx, c), mode != 1);
    } catch (const std::bad_alloc&) { m_.Err(ek::ErMsg, u"  (TxtEx を少なくする)", u"Txt32K01Rc"); }
    // Restored so that re-paging alone never changes the flag that records user edits.
    TFXChng = chg;
}

bool TextBoxes::Txt32KRcCrsr() {
    // The absolute caret is taken before re-paging, because the page boundaries may move. It is
    // put back afterwards on whichever page now holds it.
    Long c = absCaret();
    Txt32KRc(0);
    // An error report during paging stops here and returns false to the caller.
    if (m_.AbortCd == kAbortReported) return false;
    setAbsCaret(c);
    return true;
}

void TextBoxes::setAbsCaret(Long p0) {
    if (p0 < 0) p0 = 0;
    Long front = static_cast<Long>(TFXFront.size());
    size_t shown = ui.mainTextSize();
    // Pages again only when the text is paged and the position lies outside the shown page. The
    // end of the page counts as inside. Example: front 1000 and 500 shown; p0 1600 is 600 past the
    // front, so it needs a new page.
    if (TFXPage >= 1 && (p0 < front || static_cast<size_t>(p0 - front) > shown)) {
        bool chg = TFXChng;
        reassembleText();
        // pageOfPos takes a 1-based position, hence the +1.
        Long c = pageOfPos(TFXAll, m_.cfg.TxtEx, static_cast<size_t>(p0) + 1);
        applyPage(m_, pageAt(TFXAll, m_.cfg.TxtEx, c < 1 ? 1 : c), true);
        TFXChng = chg;
        front = static_cast<Long>(TFXFront.size());
    }
    Long off = p0 - front;
    // The offset is clamped so that a position before the page puts the caret at 0.
    ui.setCaret(off < 0 ? 0 : off);
}

void TextBoxes::pageKey(int key, bool caretToEnd) {
    const bool paged = TFXPage >= 1;
    // Unpaged text only moves the caret to the start, and does nothing at all when the caller
    // wants it at the end.
    if (!paged) {
        if (!caretToEnd) ui.setCaret(0);
        return;
    }
    switch (key) {
        case 0:
            // On page 1, "previous" with caretToEnd drops to 0, is clamped back to 1 below, and
            // page 1 is shown again with the caret at its end.
            if (TFXPage <= 1) {
                if (!caretToEnd) {
                    ui.setCaret(0);
                    return;
                }
            }
            TFXPage -= 1;
            break;
        case 1: TFXPage += 1; break;
        case 2: TFXPage = 1; break;
        default: TFXPage = TFXPageN; break;
    }
    // Also guards against a page count of zero from the last-page key.
    if (TFXPage < 1) TFXPage = 1;
    reassembleText();
    bool chg = TFXChng;
    applyPage(m_, pageAt(TFXAll, m_.cfg.TxtEx, TFXPage), true);
    TFXChng = chg;
    ui.setCaret(caretToEnd ? static_cast<int32_t>(ui.mainTextSize()) : 0);
}

// ---------------------------------------------------------------------------
// The data text box.

std::u16string TextBoxes::dataTextAll() const { return ui.dataText() + DtTxtRear; }

// Appends a text at the end of the data text without joining the box and
// its tail again: a program that shows values in a loop stays linear.
void TextBoxes::appendDataText(const std::u16string& t) {
    // Once a hidden tail exists, every new text goes to the tail and the box is not touched again.
    // This keeps repeated appends linear.
    if (!DtTxtRear.empty()) {
        DtTxtRear += t;
        return;
    }
    size_t box = ui.dataTextSize();
    // The box may grow up to TxtEx characters; a negative TxtEx counts as 0. Example: TxtEx 1000,
    // box 990 and 20 new characters make 1010, so the text is split.
    if (box + t.size() <= static_cast<size_t>(m_.cfg.TxtEx < 0 ? 0 : m_.cfg.TxtEx)) {
        ui.appendDataText(t);
        return;
    }
    DTxt32Rc(ui.dataText() + t);  // the box fills up: split once
}

void TextBoxes::DTxt32Rc(std::u16string all) {
    // dataBoxLen chooses how much of the text the box shows. Everything after that goes to
    // DtTxtRear.
    size_t n = dataBoxLen(all, m_.cfg.TxtEx);
    DtTxtRear.assign(all, n, std::u16string::npos);
    all.resize(n);
    ui.setDataText(all);
}

// ---------------------------------------------------------------------------
// Menu operation guard.

void Machine::StrtINI() {
    // Clears a cancel code only while idle, so a running program still sees its cancel.
    if (PgON == Pg::Idle && AbortCd == kErrCancel) AbortCd = 0;
    CnclSw = false;
}

bool Machine::menuOpBegin(bool idleOnly) {
    if (PgON != Pg::Idle) {
        // While a program runs, a menu operation may go ahead only during a halt in code, and only
        // if the caller allows that.
        bool codeHalt = HLTON == Hlt::VBCode || HLTON == Hlt::DllCode;
        if (idleOnly || !codeHalt) {
            ui.setCaption(LblId::L2, u"プログラムの終了が必要");
            ui.setCaption(LblId::L4, u"プログラムの終了が必要");
            return false;
        }
    }
    // This is a re-entry guard. Each successful menuOpBegin must be paired with menuOpEnd, or
    // every later menu operation is refused.
    if (Busy) return false;
    StrtINI();
    Busy = 1;
    return true;
}

void Machine::menuOpEnd() { Busy = 0; }

// ---------------------------------------------------------------------------
// Text memories.

void TextBoxes::MRcTxt(int n) {
    // Memory 0 is left for error reports; only 1 to 3 take the main text.
    if (n < 1 || n > 3) return;
    // Reassembling first puts the user's edits into TFXAll before it is stored.
    if (!Txt32KRcCrsr()) return;
    auto i = static_cast<size_t>(n);
    TxtM[i] = TFXAll;
    // With no box name, memory n is named TmpN.TXT, e.g. Tmp2.TXT.
    TxtMName[i] = TxtBxName.empty() ? u"Tmp" + nText(n) + u".TXT" : TxtBxName;
    ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u" = " + TxtMName[i]);
}

void TextBoxes::MShwTxt(int n) {
    if (n < 0 || n > 3) return;
    if (m_.PgON != Pg::Idle) {
        ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    auto i = static_cast<size_t>(n);
    // Replacing TFXAll and showing page 1 skips reassembly, so unsaved edits in the box are
    // dropped.
    TFXAll = TxtM[i];
    Txt32K01Rc();
    if (m_.AbortCd == kAbortReported) return;
    TxtBxName = TxtMName[i];
    ui.setCaret(0);
    TFXChng = false;
    ui.focusMainText();
    ui.setCaption(LblId::L2, TxtMName[i] + u"  ( TxtM" + nText(n) + u" )");
}

void TextBoxes::MShwDTxt(int n) {
    if (n < 0 || n > 3) return;
    auto i = static_cast<size_t>(n);
    DtTxtBxName = TxtMName[i];
    // DTxt32Rc splits the memory's text, so a long text gets a hidden tail.
    DTxt32Rc(TxtM[i]);
    ui.showDataText();
    ui.setCaption(LblId::L4, TxtMName[i] + u" (DtTxtBx)");
    ui.setCaption(LblId::L2, u"[TxtM" + nText(n) + u"]  DtTxtBx にコピー");
}

void TextBoxes::MAddDtTxt(int n) {
    if (n < 1 || n > 3) return;
    // dataTextAll includes the hidden tail, so the whole data text is appended.
    TxtM[static_cast<size_t>(n)] += dataTextAll();
    ui.setCaption(LblId::L2, u"[DtTxtBx]  TxtM" + nText(n) + u" に追記");
}

void TextBoxes::MCpyDtTxt(int n) {
    if (n < 1 || n > 3) return;
    TxtM[static_cast<size_t>(n)] = dataTextAll();
    TxtMName[static_cast<size_t>(n)] = u"DtTxtBxCpy.TXT";
    ui.setCaption(LblId::L2, u"[DtTxtBx]  TxtM" + nText(n) + u" にコピー");
}

void TextBoxes::MAddClpb(int n) {
    if (n < 1 || n > 3) return;
    TxtM[static_cast<size_t>(n)] += ui.clipboardText();
    ui.setCaption(LblId::L2, u"[クリップボード]  TxtM" + nText(n) + u" に追記");
}

void TextBoxes::MCpyClpb(int n) {
    if (n < 1 || n > 3) return;
    TxtM[static_cast<size_t>(n)] = ui.clipboardText();
    TxtMName[static_cast<size_t>(n)] = u"ClpbrdCpy.TXT";
    ui.setCaption(LblId::L2, u"[クリップボード]  TxtM" + nText(n) + u" にコピー");
}

void TextBoxes::ClpbCpyM(int n) {
    if (n < 0 || n > 3) return;
    ui.setClipboardText(TxtM[static_cast<size_t>(n)]);
    ui.setCaption(LblId::L2, u"[TxtM" + nText(n) + u"]  クリップボードにコピー");
}

void TextBoxes::TxtM0Cpy(int n) {
    if (n < 1 || n > 3) return;
    // An empty memory 0 leaves memory n untouched and only reports that there is no data.
    if (TxtM[0].empty()) {
        ui.setCaption(LblId::L2, u"TxtM0 にデータがない");
        return;
    }
    TxtM[static_cast<size_t>(n)] = TxtM[0];
    TxtMName[static_cast<size_t>(n)] = TxtMName[0];
    ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u" = TxtM0");
}

void TextBoxes::TxtMClr(int n) {
    if (n < 1 || n > 3) return;
    TxtM[static_cast<size_t>(n)].clear();
    TxtMName[static_cast<size_t>(n)].clear();
    ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u"をクリアー");
}

void TextBoxes::TxtMINI() {
    // Also clears memory 0, along with the names.
    for (auto& t : TxtM) t.clear();
    for (auto& t : TxtMName) t.clear();
    ui.setCaption(LblId::L2, u"テキストメモリ(TxtM0～3)を消去");
}

namespace {
// Reports a failed file operation; false always.
bool fileError(Machine& m, const FileResult& r, const char16_t* proc) {
    // Maps each file error to a report. NotFound and Access share the same "file not found"
    // message.
    switch (r.err) {
        case FileErr::NotFound:
        case FileErr::Access: m.Err(ek::ErMsg, u"ファイルが見つからない", proc); break;
        case FileErr::NotText: m.PlatErr(62, u"標準のテキストファイルでない", proc); break;
        case FileErr::Unencodable: m.Err(ek::ErMsg, u"Shift_JIS(CP932)で保存できない文字がある", proc); break;
        case FileErr::TooLarge:  // reported as memory running out (error 7)
            m.PlatErr(7,
                      u"メモリが不足しています (ファイルが " + numText16(static_cast<double>(kMaxLoadBytes)) +
                          u" バイトを超える)",
                      proc);
            break;
        case FileErr::NoMemory: m.PlatErr(7, u"メモリが不足しています", proc); break;
        default: m.PlatErr(57, u16(r.message), proc); break;
    }
    return false;
}
}  // namespace

bool TextBoxes::TxtFMOpnTr(int n, const std::u16string& path) {
    if (n < 0 || n > 3) return false;
    if (path.empty()) {
        m_.Err(ek::ErMsg, u"ファイル名がない", u"TxtFlOpnMCmDlg");
        return false;
    }
    auto i = static_cast<size_t>(n);
    ui.setBusyPointer(true);
    // Filled in by loadTextMemory and shown as the byte count on success.
    std::uintmax_t size = 0;
    FileResult r = loadTextMemory(TxtM[i], TxtMName[i], u8(path), path, &size);
    // The busy pointer stays on if a program is running.
    ui.setBusyPointer(m_.PgON != Pg::Idle);
    if (!r) return fileError(m_, r, u"TxtFMOpn");
    ui.setCaption(LblId::L2, numText16(static_cast<double>(size)) + u"[B]");
    ui.setCaption(LblId::L4, path + u" (TxtM" + nText(n) + u")");
    return true;
}

bool TextBoxes::TxtFMSvTr(int n, const std::u16string& path) {
    if (n < 0 || n > 3) return false;
    auto i = static_cast<size_t>(n);
    // An empty memory is refused before the path is checked, and nothing is written.
    if (TxtM[i].empty()) {
        ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u" に文字がない");
        return false;
    }
    if (path.empty()) {
        m_.Err(ek::ErMsg, u"ファイル名がない", u"TxtSvMCmDlg");
        return false;
    }
    FileResult r = saveCp932Text(u8(path), TxtM[i]);
    if (!r) return fileError(m_, r, u"TxtFMSv");
    // The memory takes the file's name only after the save succeeded.
    TxtMName[i] = path;
    ui.setCaption(LblId::L2, u"[TxtM" + nText(n) + u"] " + path + u" に保存");
    return true;
}

// ---------------------------------------------------------------------------
// Moving texts between the boxes and the clipboard.

void TextBoxes::TxBxRcClpBData() {
    TxtBxName = u"Clpbrd.TXT";
    TFXAll = ui.clipboardText();
    // Mode 1: TFXAll already holds the clipboard text, so the box is not joined back in.
    Txt32KRc(1);
    if (m_.AbortCd == kAbortReported) return;
    TFXChng = false;
    ui.setCaption(LblId::L2, u"クリップボードから TxBx にコピー");
}

void TextBoxes::TxBxAllPgClpBRc() {
    if (!Txt32KRcCrsr()) return;
    ui.setClipboardText(TFXAll);
    ui.setCaption(LblId::L2, u"TxBx からクリップボードにコピー");
}

void TextBoxes::DtTxtClpb(bool append) {
    if (append) {
        // Joins box, tail and clipboard, then splits again at the box limit.
        DTxt32Rc(dataTextAll() + ui.clipboardText());
        ui.setCaption(LblId::L2, u"[クリップボード]  DtTxtBx に追記");
    } else {
        DtTxtBxName = u"Clpbrd.TXT";
        DTxt32Rc(ui.clipboardText());
        ui.setCaption(LblId::L2, u"[クリップボード]  DtTxtBx にコピー");
    }
}

void TextBoxes::ClpbCpyDtTxt() {
    ui.setClipboardText(dataTextAll());
    ui.setCaption(LblId::L2, u"[DtTxtBx]  クリップボードにコピー");
}

void TextBoxes::DtTxtExchngTxt() {
    if (m_.PgON != Pg::Idle) {
        ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    Long caretBefore = absCaret();
    // Built straight from the slices and the box, not through reassembleText, because the slices
    // are cleared next.
    std::u16string mainAll = TFXFront + ui.mainText() + TFXRear;
    std::u16string dataAll = dataTextAll();
    TFXFront.clear();
    TFXRear.clear();
    DtTxtRear.clear();
    DTxt32Rc(std::move(mainAll));
    TFXAll = std::move(dataAll);
    Txt32K01Rc();
    if (m_.AbortCd == kAbortReported) return;
    std::swap(TxtBxName, DtTxtBxName);
    // Shifts the caret history, so the two most recent main-box carets are kept across exchanges.
    CrsrTBxDTBx2 = CrsrTBxDTBx1;
    CrsrTBxDTBx1 = caretBefore;
    // The caret goes to the start of the new main text; the old caret is only recorded.
    ui.setCaret(0);
    TFXChng = false;
    ui.setCaption(LblId::L2, TxtBxName);
    ui.setCaption(LblId::L4, DtTxtBxName);
}

void TextBoxes::TxtBxClrTr() {
    if (m_.PgON != Pg::Idle) {
        ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    TFXAll.clear();
    TFXFront.clear();
    TFXRear.clear();
    ui.setMainText(u"");
    // -1 marks the text as unpaged, and page count 1 matches an empty text.
    TFXPage = -1;
    TFXPageN = 1;
    TFXAllLen = TFXPageSft = TFXPageCut = 0;
    TFXChng = false;
    TxtBxName.clear();
    for (LblId id : {LblId::L1, LblId::L2, LblId::L3}) ui.setCaption(id, u"");
    // Subsystems are told that a new, empty text is shown.
    m_.subs.mainTextShown(m_, true);
}

void TextBoxes::DtTxtClr() {
    DtTxtRear.clear();
    DtTxtBxName.clear();
    ui.setDataText(u"");
    // The caption reports the clear only when the data box is hidden, since otherwise the empty
    // box shows it.
    if (!ui.dataTextVisible()) ui.setCaption(LblId::L2, u"DtTxtBx クリア");
}

}  // namespace miqor
