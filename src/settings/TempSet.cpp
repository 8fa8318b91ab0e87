// "#": the temporary settings of a run (SetTmp for the numeric names,
// SetTmpCh for the text names). They change the current copies only.
#include <cmath>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "graphics/Color.h"
#include "native/qor/SbDl.h"
#include "settings/Settings.h"

namespace miqor {

namespace {
Long clampL(Long v, Long lo, Long hi) { return v < lo ? lo : (v > hi ? hi : v); }
// The lowest 32-bit value becomes INT32_MAX instead of being negated; for example, -5 becomes 5.
Long absL(Long v) { return v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v; }
}  // namespace

// Only this settings object's machine is served. A true result means the name was claimed, even
// when an error was reported.
bool Settings::tempSetting(Machine& m, const std::u16string& name, const std::u16string& value) {
    (void)value;
    if (&m != &m_) return false;
    if (tempNumber(name)) return true;
    // While AbortCd is set, a name that is not numeric is claimed without reading a text value.
    if (m_.AbortCd) return true;
    return tempText(name);
}

// The integer form comes from IntTmp and the real form from X. Each branch checks or clamps the
// value, stores it and usually shows "name = value" in L2. The result is false only for unknown
// names.
bool Settings::tempNumber(const std::u16string& n) {
    Machine& m = m_;
    const Long I = m.IntTmp;
    const double X = m.X();
    auto L2 = [&](const std::u16string& s) { m.ui.setCaption(LblId::L2, s); };
    auto err = [&](const std::u16string& s) { m.Err(ek::ErMsg, s, u"SetTmp"); };
    // The absolute value must fit in 24 bits (at most 16777215). A larger value reports an error
    // and leaves dst as it was; -255 becomes 255.
    auto color = [&](Color& dst, const char16_t* key) -> bool {
        Long c = absL(I);
        if (c > 16777215) {
            err(u"16M色(0～FFFF) ");
            return false;
        }
        dst = static_cast<Color>(c);
        L2(std::u16string(key) + u" = " + colorHex(dst));
        return true;
    };
    // Negative values are made positive and 1112 or more becomes 0; -3 gives 3 and 2000 gives 0.
    auto style = [&](Long v) {
        v = absL(v);
        return v >= 1112 ? 0 : v;
    };
    if (n == u"PgStP") {
        m.cfg.PgStP = I != 0 ? 1 : 0;
        m.ui.setCaption(LblId::PgMssg, m.cfg.PgStP ? u"CrsSt" : u"");
    } else if (n == u"OtCnt") {
        // Clamped to 1 to 100000 and also copied into the integer register at qor::kIntPeriod.
        m.cfg.OtCnt = clampL(I, 1, 100000);
        m.IntReg[qor::kIntPeriod] = m.cfg.OtCnt;
        L2(u"OtCnt = " + longText16(m.cfg.OtCnt));
    } else if (n == u"TxtEx") {
        // The limit is set first, then the joined text is rebuilt and Txt32K01Rc runs under the
        // new limit.
        m.cfg.TxtEx = clampL(I, 1000, 30000);
        m.tb.TFXAll = m.joinedText();
        m.tb.Txt32K01Rc();
        L2(u"TxtEx = " + longText16(m.cfg.TxtEx));
    } else if (n == u"ScrGX" || n == u"ScrGY") {
        // Clamped to 0.1 to 10; 25 becomes 10.
        double v = X < 0.1 ? 0.1 : (X > 10 ? 10 : X);
        (n == u"ScrGX" ? m.ga.ScrGX : m.ga.ScrGY) = v;
        L2(n + u" = " + numText16(v));
    } else if (n == u"TFClr" || n == u"TBClr") {
        // On failure the error is already reported, so the name is claimed and no redraw is done.
        if (!color(n == u"TFClr" ? m.cfg.TFClr : m.cfg.TBClr, n == u"TFClr" ? u"TFClr" : u"TBClr")) return true;
        m.ui.textLookChanged();
    } else if (n == u"TFnSz") {
        m.cfg.TFnSz = X;
        m.ui.textLookChanged();
        L2(u"TFnSz = " + numText16(X));
    } else if (n == u"TFnOt") {
        m.cfg.TFnOt = style(I);
        m.ui.textLookChanged();
        L2(u"TFnOt = " + longText16(m.cfg.TFnOt));
    } else if (n == u"PFClr") {
        // The colour is worked on a copy, so a rejected value changes neither PFClr nor the canvas
        // colour.
        Color c = m.ga.PFClr;
        if (!color(c, u"PFClr")) return true;
        m.ga.PFClr = c;
        m.cv.foreColor = c;
    } else if (n == u"PBClr") {
        Color c = m.ga.PBClr;
        if (!color(c, u"PBClr")) return true;
        m.ga.setPctrBackColor(c);
        L2(u"PBClr = " + colorHex(c));
    } else if (n == u"PLClr") {
        if (!color(m.ga.PLClr, u"PLClr")) return true;
    } else if (n == u"PXYSz" || n == u"PGrSz") {
        Long v = clampL(I, 1, 1000);
        (n == u"PXYSz" ? m.ga.PXYSz : m.ga.PGrSz) = v;
        L2(n + u" = " + longText16(v));
    } else if (n == u"PFnSz") {
        m.ga.PFnSz = X;
        m.ga.applyPctrFont();
        L2(u"PFnSz = " + numText16(X));
    } else if (n == u"PFnOt") {
        m.ga.PFnOt = style(I);
        m.ga.applyPctrFont();
        L2(u"PFnOt = " + longText16(m.ga.PFnOt));
    } else if (n == u"PrFSE") {
        Long k = clampL(I, 1, 50000);
        // k + 1 cells are made. Cell 0 takes the current text font, and the lines run from MemM[0]
        // (at least 1) to k; I = 0 gives k = 1 and two cells.
        m.ga.PrFntTbl.cells.assign(static_cast<size_t>(k) + 1, LineFont{});
        m.ga.PrFntTbl.cells[0] = LineFont{m.cfg.TFnNm, m.cfg.TFClr, m.cfg.TFnSz, m.cfg.TFnOt};
        Long first = m.MemM[0] < 1 ? 1 : m.MemM[0];
        m.ga.PrFntTbl.firstLine = first;
        m.ga.PrFntTbl.lastLine = k;
        printFontsOn = true;
    } else if (n == u"PrFnt") {
        if (!m.ga.PrFntTbl.made()) m.ga.PrFntTbl.cells.assign(1, LineFont{});
        Long k = clampL(I, 0, static_cast<Long>(m.ga.PrFntTbl.cells.size()) - 1);
        m.ga.PrFntTbl.cells[static_cast<size_t>(k)] = LineFont{m.cfg.TFnNm, m.cfg.TFClr, m.cfg.TFnSz, m.cfg.TFnOt};
        L2(u"フォントを設定");
    } else if (n == u"TmDfT" || n == u"TdDfT" || n == u"TwDfT") {
        // Stored through setNum, where Timers::interval reads it as the tick period in ms, between
        // 10 and 65530.
        Long v = clampL(absL(I), 10, 65530);
        setNum(n, v);
        L2(n + u" = " + longText16(v));
    } else if (n == u"XYPtM" || n == u"XYPtC") {
        // Values above 15 are refused and values below 1 become 1.
        if (I > 15) {
            err(u"位置表示の桁は15まで");
            return true;
        }
        Long v = I < 1 ? 1 : I;
        (n == u"XYPtM" ? m.ga.XYPtM : m.ga.XYPtC) = static_cast<int16_t>(v);
        L2(n + u" = " + longText16(v));
    } else if (n == u"HltCr") {
        m.cfg.HltCr = I != 0 ? 1 : 0;
        L2(m.cfg.HltCr ? u"HltCr = HLT位置" : u"HltCr = 制御しない");
    } else if (n == u"EndCr") {
        // 0 and 1 are kept; any other value, negatives included, becomes 2.
        m.cfg.EndCr = I == 0 ? 0 : (I == 1 ? 1 : 2);
        L2(m.cfg.EndCr == 0 ? u"EndCr = 制御しない" : (m.cfg.EndCr == 1 ? u"EndCr = スタート位置" : u"EndCr=終了位置"));
    } else if (n == u"ClcRc") {
        m.cfg.ClcRc = I != 0 ? 1 : 0;
        L2(m.cfg.ClcRc ? u"ClcRc=1" : u"ClcRc=0");
    } else if (n == u"PctrR") {
        m.ga.PctrR = I != 0 ? 1 : 0;
        m.cv.autoRedraw = m.ga.PctrR != 0;
        L2(m.ga.PctrR ? u"PctrR=1" : u"PctrR=0");
    } else if (n.size() == 5 && n.compare(0, 3, u"Crs") == 0 && (n[3] == u'J' || n[3] == u'G' || n[3] == u'R') &&
               n[4] >= u'0' && n[4] <= u'9') {
        setCrsPreset(n[3], n[4] - u'0', I);
    } else {
        // Returning false lets tempSetting try the text names.
        return false;
    }
    return true;
}

// The value after a text name: "J" and a J memory number, "[" text "]",
// or ";" and the rest of the line. PgPt ends on the last character read.
bool Settings::readTempText(const std::u16string& name, std::u16string& value) {
    Machine& m = m_;
    m.next();
    while (m.PgCh == u' ') m.next();
    const char16_t c = m.PgCh;
    if (c == u'J') {
        double n = 0;
        Long digits = 0;
        // Each digit is read by peeking ahead, so PgPt stays on the last digit. A double holds the
        // number so a long digit run cannot overflow before the 22000 check.
        while (m.at(m.PgPt + 1) >= u'0' && m.at(m.PgPt + 1) <= u'9') {
            m.next();
            n = n * 10 + (m.PgCh - u'0');
            ++digits;
        }
        if (digits == 0 || n > 22000) {
            m.Err(ek::JEr, u"#", u"SetTmpCh");
            return false;
        }
        value = m.MemJ[static_cast<size_t>(n)];
        if (value.empty()) {
            m.Err(ek::ErMsg, u"#   J" + numText16(n) + u" に文字列がない", u"SetTmpCh");
            return false;
        }
        return true;
    }
    if (c == u'[') {
        // Positions are 1-based, so substr uses p - 1. Blanks after '[' are skipped except for
        // SndKy: "[ abc]" gives "abc", or " abc" for SndKy.
        Long p = m.PgPt + 1;
        if (name != u"SndKy")
            while (m.at(p) == u' ') ++p;
        Long e = p;
        while (e <= m.PgLen && m.at(e) != u']') ++e;
        value = m.PgTxt.substr(static_cast<size_t>(p - 1), static_cast<size_t>(e - p));
        m.PgPt = e > m.PgLen ? m.PgLen : e;
        m.PgCh = m.at(m.PgPt);
        return true;
    }
    if (c == u';') {
        Long p = m.PgPt + 1;
        Long e = p;
        while (e <= m.PgLen && m.at(e) != u'\r' && m.at(e) != u'\n') ++e;
        value = m.PgTxt.substr(static_cast<size_t>(p - 1), static_cast<size_t>(e - p));
        // PgPt ends on the last character of the value, or on the ';' itself when the line is
        // empty after it.
        m.PgPt = e - 1;
        m.PgCh = m.at(m.PgPt);
        return true;
    }
    m.Err(ek::ErMsg, u"#_", u"SetTmpCh");
    return false;
}

bool Settings::tempText(const std::u16string& n) {
    static const char16_t* const names[] = {u"TxFDr", u"DtBDr", u"PrgDr", u"DtFDr", u"TmpDr", u"SndKy", u"TFnNm",
                                            u"PFnNm", u"CmSet", u"CmCnt", u"CmTxE", u"CmHOf", u"ATMCM", u"ATMDM",
                                            u"MDtRc", u"DBSet", u"CrsMv", u"CmcBT", u"ExctF"};
    // An unknown name returns false before anything is read from the program.
    bool known = false;
    for (const char16_t* k : names) known = known || n == k;
    if (!known) return false;
    Machine& m = m_;
    const Long I = m.IntTmp;
    std::u16string v;
    // On a read failure the error is already reported, so the name is still claimed.
    if (!readTempText(n, v)) return true;
    auto L2 = [&](const std::u16string& s) { m.ui.setCaption(LblId::L2, s); };
    if (n == u"ExctF") {
        if (I < 0 || I > 1000) {
            m.Err(ek::AEr, u"#", u"SetTmpCh");
            return true;
        }
        m.MemA[static_cast<size_t>(I)] = v;
        L2(u"ExctF" + longText16(I) + u"=" + v);
        return true;
    }
    // An empty CmTxE value keeps the old one.
    if (n == u"CmTxE" && v.empty()) return true;
    if (n == u"CrsMv") {
        // Any value other than G or R becomes J.
        v = (v == u"G" || v == u"R") ? v : u"J";
        setText(n, v);
        L2(v == u"G" ? u"CrsMv = 行数(テキストの最前を基準)"
                     : (v == u"R" ? u"CrsMv = 列数(行の最前を基準)" : u"CrsMv = 字数(テキストの最前を基準)"));
        subsChanged(n);
        return true;
    }
    if (n == u"MDtRc") {
        // The new value is tried by MDtRcTr; if that fails, the old value is put back.
        std::u16string old = m.cfg.MDtRc;
        m.cfg.MDtRc = v;
        if (!m.MDtRcTr()) {
            m.cfg.MDtRc = old;
            return true;
        }
        L2(u"MDtRc = " + v);
        return true;
    }
    if (n == u"CmcBT") {
        setText(n, v);
        if (CmmcBTTB()) L2(u"CmcBT = ");
        subsChanged(n);
        return true;
    }
    // When a tempDirCheck callback is set and rejects the folder, nothing is stored.
    if (n == u"TmpDr" && tempDirCheck && !tempDirCheck(v)) return true;
    setText(n, v);
    if (n == u"TFnNm") m.ui.textLookChanged();
    if (n == u"PFnNm") m.ga.applyPctrFont();
    L2(n + u" = " + v);
    subsChanged(n);
    return true;
}

// Passes the changed key to every subsystem through the machine's list.
void Settings::subsChanged(const std::u16string& key) { m_.subs.settingChanged(m_, key); }

}  // namespace miqor
