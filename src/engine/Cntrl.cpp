#include "engine/Cntrl.h"

#include <algorithm>

#include "engine/Machine.h"
#include "engine/Words.h"

namespace miqor {

namespace {

// The digit n at position i of the word when it lies in lo..hi, else -1.
int digitAt(const std::u16string& w, size_t i, int lo, int hi) {
    if (i >= w.size() || w[i] < u'0' || w[i] > u'9') return -1;
    int n = w[i] - u'0';
    return n >= lo && n <= hi ? n : -1;
}

// Words of the form prefix + digit + suffix with the digit in lo..hi.
int numbered(const std::u16string& w, std::u16string_view pre, std::u16string_view post, int lo, int hi) {
    if (w.size() != pre.size() + 1 + post.size()) return -1;
    if (w.compare(0, pre.size(), pre) != 0) return -1;
    if (w.compare(pre.size() + 1, post.size(), post) != 0) return -1;
    return digitAt(w, pre.size(), lo, hi);
}

// The rows that belong to the machine. False when the word is not one of them.
bool machineRow(Machine& m, const std::u16string& w) {
    auto lbl2 = [&](const std::u16string& s) { m.ui.setCaption(LblId::L2, s); };
    if (w == u"G") return true;
    if (w == u"JC") {
        m.MemJ.clearAll();
        lbl2(u"Jメモリを消去");
        return true;
    }
    if (w == u"MC") {
        std::fill(m.MemM, m.MemM + kMemMN, 0);
        lbl2(u"Mメモリを消去");
        return true;
    }
    if (w == u"NC") {
        std::fill(m.MemN, m.MemN + kMemNN, 0.0);
        lbl2(u"Nメモリを消去");
        return true;
    }
    if (w == u"XC") {
        std::fill(m.MemX.begin(), m.MemX.end(), 0.0);
        std::fill(m.MemXE, m.MemXE + kMemXEN, 0);
        lbl2(u"Xメモリを消去");
        return true;
    }
    if (w == u"MNXJC") {
        m.MmryINI();
        return true;
    }
    if (w == u"DCb") {
        m.tb.DtTxtClpb(false);
        return true;
    }
    if (w == u"dCb") {
        m.tb.DtTxtClpb(true);
        return true;
    }
    if (w == u"CbD") {
        m.tb.ClpbCpyDtTxt();
        return true;
    }
    if (int n = numbered(w, u"DM", u"", 0, 3); n >= 0) {
        m.tb.MShwDTxt(n);
        return true;
    }
    // Target first, as in "DCb": M1D copies the data box into TxtM1.
    if (int n = numbered(w, u"M", u"D", 1, 3); n >= 0) {
        m.tb.MCpyDtTxt(n);
        return true;
    }
    if (int n = numbered(w, u"m", u"D", 1, 3); n >= 0) {
        m.tb.MAddDtTxt(n);
        return true;
    }
    if (int n = numbered(w, u"M", u"C", 1, 3); n >= 0) {
        m.tb.MCpyClpb(n);
        return true;
    }
    if (int n = numbered(w, u"m", u"C", 1, 3); n >= 0) {
        m.tb.MAddClpb(n);
        return true;
    }
    if (int n = numbered(w, u"CM", u"", 0, 3); n >= 0) {
        m.tb.ClpbCpyM(n);
        return true;
    }
    if (int n = numbered(w, u"TM", u"C", 1, 3); n >= 0) {
        m.tb.TxtMClr(n);
        return true;
    }
    if (w == u"TMC") {
        m.tb.TxtMINI();
        return true;
    }
    if (w == u"D0") {
        m.ui.hideDataText();
        if (m.ui.mainTextVisible()) m.ui.focusMainText();
        return true;
    }
    if (w == u"D1") {
        m.ui.showDataText();
        return true;
    }
    if (w == u"DC") {
        m.tb.DtTxtClr();
        return true;
    }
    if (w == u"PC") {  // the pictures' subsystem also removes the picture
        if (!m.subs.control(m, w)) m.ga.PctrBClr();
        return true;
    }
    if (w == u"PI") {
        m.ga.PctrFntINI();
        m.ga.PctrBClr();
        return true;
    }
    if (w == u"TC") {
        if (m.PgON != Pg::Idle) {
            m.Err(ek::ErMsg, u"プログラム処理中は無効", u"CntrlTr");
            return true;
        }
        m.tb.TxtBxClrTr();
        return true;
    }
    return false;
}

}  // namespace

void CntrlWord(Machine& m, const std::u16string& w) {
    if (m.AbortCd == kErrCancel) {
        m.AbortCd = 0;
        m.CnclSw = false;
    }
    if (!machineRow(m, w) && !m.subs.control(m, w)) { m.Err(ek::ErMsg, u"%_", u"CntrlTr"); }
}

// "%" in the step loop: the word runs to a blank, a comma or a line end;
// the terminator is read next (a comma halts).
void Machine::CntrlTr() {
    Word w = ChrTr2(*this, 1, 0, u' ', u',', u"Sr", u"ED");
    if (!w.ok) return;
    PgPt -= 1;
    CntrlWord(*this, w.text);
}

}  // namespace miqor
