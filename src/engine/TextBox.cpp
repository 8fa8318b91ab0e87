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

// TFXAll from the pages around the box and the box's page, built in place:
// a long text is held once more, not three times over.
void Machine::reassembleText() {
    std::u16string& all = tb.TFXAll;
    all.clear();
    all.shrink_to_fit();
    all.reserve(std::max<size_t>(static_cast<size_t>(tb.TFXAllLen > 0 ? tb.TFXAllLen : 0),
                                 tb.TFXFront.size() + tb.TFXRear.size()) + 4096);
    all += tb.TFXFront;
    ui.appendMainText(all);
    all += tb.TFXRear;
}

Long Machine::absCaret() const { return static_cast<Long>(tb.TFXFront.size()) + ui.caret(); }

// Shows a page of TFXAll. When TFXAll was just reassembled from the box and
// the boundaries did not move, the box keeps its text (and its undo history).
static void applyPage(Machine& m, const PageCut& pc, bool reassembled, bool newText = false) {
    std::u16string_view all = m.tb.TFXAll;
    const bool same = reassembled && pc.start == m.tb.TFXFront.size() &&
                      all.size() - pc.end == m.tb.TFXRear.size();
    m.tb.TFXPage = pc.page;
    m.tb.TFXPageN = pc.pageN;
    m.tb.TFXPageSft = pc.sft;
    m.tb.TFXPageCut = pc.cut;
    m.tb.TFXAllLen = static_cast<Long>(all.size());
    if (!same) {
        // The old pages go before the new ones are cut from the joined text.
        std::u16string().swap(m.tb.TFXFront);
        std::u16string().swap(m.tb.TFXRear);
        m.tb.TFXFront.assign(all.substr(0, pc.start));
        m.tb.TFXRear.assign(all.substr(pc.end));
        m.ui.takeMainText(std::u16string(all.substr(pc.start, pc.end - pc.start)));
    }
    m.subs.mainTextShown(m, newText);
}

void Machine::Txt32K01Rc() {
    try {
        applyPage(*this, pageAt(tb.TFXAll, cfg.TxtEx, 1), false, true);
    } catch (const std::bad_alloc&) {
        Err(ek::ErMsg, u"  (TxtEx を少なくする)", u"Txt32K01Rc");
    }
}

void Machine::Txt32KRc(int mode) {
    bool chg = tb.TFXChng;
    try {
        if (mode != 1) reassembleText();
        Long c = tb.TFXPage < 1 ? 1 : tb.TFXPage;
        applyPage(*this, pageAt(tb.TFXAll, cfg.TxtEx, c), mode != 1);
    } catch (const std::bad_alloc&) {
        Err(ek::ErMsg, u"  (TxtEx を少なくする)", u"Txt32K01Rc");
    }
    tb.TFXChng = chg;
}

bool Machine::Txt32KRcCrsr() {
    Long c = absCaret();
    Txt32KRc(0);
    if (AbortCd == kAbortReported) return false;
    setAbsCaret(c);
    return true;
}

void Machine::setAbsCaret(Long p0) {
    if (p0 < 0) p0 = 0;
    Long front = static_cast<Long>(tb.TFXFront.size());
    size_t shown = ui.mainTextSize();
    if (tb.TFXPage >= 1 && (p0 < front || static_cast<size_t>(p0 - front) > shown)) {
        bool chg = tb.TFXChng;
        reassembleText();
        Long c = pageOfPos(tb.TFXAll, cfg.TxtEx, static_cast<size_t>(p0) + 1);
        applyPage(*this, pageAt(tb.TFXAll, cfg.TxtEx, c < 1 ? 1 : c), true);
        tb.TFXChng = chg;
        front = static_cast<Long>(tb.TFXFront.size());
    }
    Long off = p0 - front;
    ui.setCaret(off < 0 ? 0 : off);
}

void Machine::pageKey(int key, bool caretToEnd) {
    const bool paged = tb.TFXPage >= 1;
    if (!paged) {
        if (!caretToEnd) ui.setCaret(0);
        return;
    }
    switch (key) {
        case 0:
            if (tb.TFXPage <= 1) {
                if (!caretToEnd) {
                    ui.setCaret(0);
                    return;
                }
            }
            tb.TFXPage -= 1;
            break;
        case 1: tb.TFXPage += 1; break;
        case 2: tb.TFXPage = 1; break;
        default: tb.TFXPage = tb.TFXPageN; break;
    }
    if (tb.TFXPage < 1) tb.TFXPage = 1;
    reassembleText();
    bool chg = tb.TFXChng;
    applyPage(*this, pageAt(tb.TFXAll, cfg.TxtEx, tb.TFXPage), true);
    tb.TFXChng = chg;
    ui.setCaret(caretToEnd ? static_cast<int32_t>(ui.mainTextSize()) : 0);
}

// ---------------------------------------------------------------------------
// The data text box.

std::u16string Machine::dataTextAll() const { return ui.dataText() + tb.DtTxtRear; }

// Appends a text at the end of the data text without joining the box and
// its tail again: a program that shows values in a loop stays linear.
void Machine::appendDataText(const std::u16string& t) {
    if (!tb.DtTxtRear.empty()) {
        tb.DtTxtRear += t;
        return;
    }
    size_t box = ui.dataTextSize();
    if (box + t.size() <= static_cast<size_t>(cfg.TxtEx < 0 ? 0 : cfg.TxtEx)) {
        ui.appendDataText(t);
        return;
    }
    DTxt32Rc(ui.dataText() + t);  // the box fills up: split once
}

void Machine::DTxt32Rc(std::u16string all) {
    size_t n = dataBoxLen(all, cfg.TxtEx);
    tb.DtTxtRear.assign(all, n, std::u16string::npos);
    all.resize(n);
    ui.setDataText(all);
}

// ---------------------------------------------------------------------------
// Menu operation guard.

void Machine::StrtINI() {
    if (PgON == Pg::Idle && AbortCd == kErrCancel) AbortCd = 0;
    CnclSw = false;
}

bool Machine::menuOpBegin(bool idleOnly) {
    if (PgON != Pg::Idle) {
        bool codeHalt = HLTON == Hlt::VBCode || HLTON == Hlt::DllCode;
        if (idleOnly || !codeHalt) {
            ui.setCaption(LblId::L2, u"プログラムの終了が必要");
            ui.setCaption(LblId::L4, u"プログラムの終了が必要");
            return false;
        }
    }
    if (Busy) return false;
    StrtINI();
    Busy = 1;
    return true;
}

void Machine::menuOpEnd() { Busy = 0; }

// ---------------------------------------------------------------------------
// Text memories.

void Machine::MRcTxt(int n) {
    if (n < 1 || n > 3) return;
    if (!Txt32KRcCrsr()) return;
    auto i = static_cast<size_t>(n);
    tb.TxtM[i] = tb.TFXAll;
    tb.TxtMName[i] = tb.TxtBxName.empty() ? u"Tmp" + nText(n) + u".TXT" : tb.TxtBxName;
    ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u" = " + tb.TxtMName[i]);
}

void Machine::MShwTxt(int n) {
    if (n < 0 || n > 3) return;
    if (PgON != Pg::Idle) {
        ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    auto i = static_cast<size_t>(n);
    tb.TFXAll = tb.TxtM[i];
    Txt32K01Rc();
    if (AbortCd == kAbortReported) return;
    tb.TxtBxName = tb.TxtMName[i];
    ui.setCaret(0);
    tb.TFXChng = false;
    ui.focusMainText();
    ui.setCaption(LblId::L2, tb.TxtMName[i] + u"  ( TxtM" + nText(n) + u" )");
}

void Machine::MShwDTxt(int n) {
    if (n < 0 || n > 3) return;
    auto i = static_cast<size_t>(n);
    tb.DtTxtBxName = tb.TxtMName[i];
    DTxt32Rc(tb.TxtM[i]);
    ui.showDataText();
    ui.setCaption(LblId::L4, tb.TxtMName[i] + u" (DtTxtBx)");
    ui.setCaption(LblId::L2, u"[TxtM" + nText(n) + u"]  DtTxtBx にコピー");
}

void Machine::MAddDtTxt(int n) {
    if (n < 1 || n > 3) return;
    tb.TxtM[static_cast<size_t>(n)] += dataTextAll();
    ui.setCaption(LblId::L2, u"[DtTxtBx]  TxtM" + nText(n) + u" に追記");
}

void Machine::MCpyDtTxt(int n) {
    if (n < 1 || n > 3) return;
    tb.TxtM[static_cast<size_t>(n)] = dataTextAll();
    tb.TxtMName[static_cast<size_t>(n)] = u"DtTxtBxCpy.TXT";
    ui.setCaption(LblId::L2, u"[DtTxtBx]  TxtM" + nText(n) + u" にコピー");
}

void Machine::MAddClpb(int n) {
    if (n < 1 || n > 3) return;
    tb.TxtM[static_cast<size_t>(n)] += ui.clipboardText();
    ui.setCaption(LblId::L2, u"[クリップボード]  TxtM" + nText(n) + u" に追記");
}

void Machine::MCpyClpb(int n) {
    if (n < 1 || n > 3) return;
    tb.TxtM[static_cast<size_t>(n)] = ui.clipboardText();
    tb.TxtMName[static_cast<size_t>(n)] = u"ClpbrdCpy.TXT";
    ui.setCaption(LblId::L2, u"[クリップボード]  TxtM" + nText(n) + u" にコピー");
}

void Machine::ClpbCpyM(int n) {
    if (n < 0 || n > 3) return;
    ui.setClipboardText(tb.TxtM[static_cast<size_t>(n)]);
    ui.setCaption(LblId::L2, u"[TxtM" + nText(n) + u"]  クリップボードにコピー");
}

void Machine::TxtM0Cpy(int n) {
    if (n < 1 || n > 3) return;
    if (tb.TxtM[0].empty()) {
        ui.setCaption(LblId::L2, u"TxtM0 にデータがない");
        return;
    }
    tb.TxtM[static_cast<size_t>(n)] = tb.TxtM[0];
    tb.TxtMName[static_cast<size_t>(n)] = tb.TxtMName[0];
    ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u" = TxtM0");
}

void Machine::TxtMClr(int n) {
    if (n < 1 || n > 3) return;
    tb.TxtM[static_cast<size_t>(n)].clear();
    tb.TxtMName[static_cast<size_t>(n)].clear();
    ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u"をクリアー");
}

void Machine::TxtMINI() {
    for (auto& t : tb.TxtM) t.clear();
    for (auto& t : tb.TxtMName) t.clear();
    ui.setCaption(LblId::L2, u"テキストメモリ(TxtM0～3)を消去");
}

namespace {
// Reports a failed file operation; false always.
bool fileError(Machine& m, const FileResult& r, const char16_t* proc) {
    switch (r.err) {
        case FileErr::NotFound:
        case FileErr::Access:
            m.Err(ek::ErMsg, u"ファイルが見つからない", proc);
            break;
        case FileErr::NotText:
            m.PlatErr(62, u"標準のテキストファイルでない", proc);
            break;
        case FileErr::Unencodable:
            m.Err(ek::ErMsg, u"Shift_JIS(CP932)で保存できない文字がある", proc);
            break;
        case FileErr::TooLarge:  // reported as memory running out (error 7)
            m.PlatErr(7, u"メモリが不足しています (ファイルが " + numText16(static_cast<double>(kMaxLoadBytes)) +
                             u" バイトを超える)", proc);
            break;
        case FileErr::NoMemory:
            m.PlatErr(7, u"メモリが不足しています", proc);
            break;
        default:
            m.PlatErr(57, u16(r.message), proc);
            break;
    }
    return false;
}
}  // namespace

bool Machine::TxtFMOpnTr(int n, const std::u16string& path) {
    if (n < 0 || n > 3) return false;
    if (path.empty()) {
        Err(ek::ErMsg, u"ファイル名がない", u"TxtFlOpnMCmDlg");
        return false;
    }
    auto i = static_cast<size_t>(n);
    ui.setBusyPointer(true);
    std::uintmax_t size = 0;
    FileResult r = loadTextMemory(tb.TxtM[i], tb.TxtMName[i], u8(path), path, &size);
    ui.setBusyPointer(PgON != Pg::Idle);
    if (!r) return fileError(*this, r, u"TxtFMOpn");
    ui.setCaption(LblId::L2, numText16(static_cast<double>(size)) + u"[B]");
    ui.setCaption(LblId::L4, path + u" (TxtM" + nText(n) + u")");
    return true;
}

bool Machine::TxtFMSvTr(int n, const std::u16string& path) {
    if (n < 0 || n > 3) return false;
    auto i = static_cast<size_t>(n);
    if (tb.TxtM[i].empty()) {
        ui.setCaption(LblId::L2, u"TxtM" + nText(n) + u" に文字がない");
        return false;
    }
    if (path.empty()) {
        Err(ek::ErMsg, u"ファイル名がない", u"TxtSvMCmDlg");
        return false;
    }
    FileResult r = saveCp932Text(u8(path), tb.TxtM[i]);
    if (!r) return fileError(*this, r, u"TxtFMSv");
    tb.TxtMName[i] = path;
    ui.setCaption(LblId::L2, u"[TxtM" + nText(n) + u"] " + path + u" に保存");
    return true;
}

// ---------------------------------------------------------------------------
// Moving texts between the boxes and the clipboard.

void Machine::TxBxRcClpBData() {
    tb.TxtBxName = u"Clpbrd.TXT";
    tb.TFXAll = ui.clipboardText();
    Txt32KRc(1);
    if (AbortCd == kAbortReported) return;
    tb.TFXChng = false;
    ui.setCaption(LblId::L2, u"クリップボードから TxBx にコピー");
}

void Machine::TxBxAllPgClpBRc() {
    if (!Txt32KRcCrsr()) return;
    ui.setClipboardText(tb.TFXAll);
    ui.setCaption(LblId::L2, u"TxBx からクリップボードにコピー");
}

void Machine::DtTxtClpb(bool append) {
    if (append) {
        DTxt32Rc(dataTextAll() + ui.clipboardText());
        ui.setCaption(LblId::L2, u"[クリップボード]  DtTxtBx に追記");
    } else {
        tb.DtTxtBxName = u"Clpbrd.TXT";
        DTxt32Rc(ui.clipboardText());
        ui.setCaption(LblId::L2, u"[クリップボード]  DtTxtBx にコピー");
    }
}

void Machine::ClpbCpyDtTxt() {
    ui.setClipboardText(dataTextAll());
    ui.setCaption(LblId::L2, u"[DtTxtBx]  クリップボードにコピー");
}

void Machine::DtTxtExchngTxt() {
    if (PgON != Pg::Idle) {
        ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    Long caretBefore = absCaret();
    std::u16string mainAll = tb.TFXFront + ui.mainText() + tb.TFXRear;
    std::u16string dataAll = dataTextAll();
    tb.TFXFront.clear();
    tb.TFXRear.clear();
    tb.DtTxtRear.clear();
    DTxt32Rc(std::move(mainAll));
    tb.TFXAll = std::move(dataAll);
    Txt32K01Rc();
    if (AbortCd == kAbortReported) return;
    std::swap(tb.TxtBxName, tb.DtTxtBxName);
    tb.CrsrTBxDTBx2 = tb.CrsrTBxDTBx1;
    tb.CrsrTBxDTBx1 = caretBefore;
    ui.setCaret(0);
    tb.TFXChng = false;
    ui.setCaption(LblId::L2, tb.TxtBxName);
    ui.setCaption(LblId::L4, tb.DtTxtBxName);
}

void Machine::TxtBxClrTr() {
    if (PgON != Pg::Idle) {
        ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    tb.TFXAll.clear();
    tb.TFXFront.clear();
    tb.TFXRear.clear();
    ui.setMainText(u"");
    tb.TFXPage = -1;
    tb.TFXPageN = 1;
    tb.TFXAllLen = tb.TFXPageSft = tb.TFXPageCut = 0;
    tb.TFXChng = false;
    tb.TxtBxName.clear();
    for (LblId id : {LblId::L1, LblId::L2, LblId::L3}) ui.setCaption(id, u"");
    subs.mainTextShown(*this, true);
}

void Machine::DtTxtClr() {
    tb.DtTxtRear.clear();
    tb.DtTxtBxName.clear();
    ui.setDataText(u"");
    if (!ui.dataTextVisible()) ui.setCaption(LblId::L2, u"DtTxtBx クリア");
}

}  // namespace miqor
