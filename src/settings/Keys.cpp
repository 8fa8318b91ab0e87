/*
 * Holds the table of every QOR.INI key and the range rules that are applied to numbers read from
 * the file. The table is built on the first call of iniKeys and kept for the program's life.
 * keyIndex builds its name-to-index map from that same table on its own first call, and findKey
 * goes through keyIndex, so every lookup refers to one vector. Each numeric key carries one of the
 * small clamp functions defined here, or clampScrMd or clampShare, which are also used outside the
 * table. normalizeText applies the two text rules by key name.
 */
#include "settings/Keys.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace miqor {

namespace {
// std::nearbyint rounds in the current rounding mode. In the default mode halves go to the even
// neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
double whole(double v) { return std::nearbyint(v); }
double between(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

double cTxtEx(double v) { return between(whole(v), 1000, 30000); }
double cTbStp(double v) { return between(whole(v), 1, 1000); }
double cOtCnt(double v) { return between(whole(v), 1, 100000); }
// The sign is dropped before clamping, so -20000 is read as 20000 and -5 as 10. cTimer, by
// contrast, turns any negative value into 10.
double cTimerAbs(double v) { return between(std::fabs(whole(v)), 10, 65530); }
double cTimer(double v) { return between(whole(v), 10, 65530); }
double cScrG(double v) { return between(std::fabs(v), 0.1, 10); }
double cInt(double v) { return whole(v); }
// An out-of-range state is not pulled to the nearer end as the clamps do: 7 and -1 both become 0.
double cWndSt(double v) {
    double w = whole(v);
    return (w < 0 || w > 5) ? 0 : w;
}
double cWndXY(double v) { return between(v, 0.25, 5); }
double cSmlSz(double v) { return between(std::fabs(v), 0.2, 0.99); }
double cTPSA(double v) { return between(v, -15, 15); }
// Style codes larger than 1111 in size are dropped to 0, while negatives within range are kept:
// -1111 stays, 1112 becomes 0.
double cStyle(double v) {
    double w = whole(v);
    return std::fabs(w) > 1111 ? 0 : w;
}
double cLine(double v) { return between(whole(v), 1, 1000); }
double cPrOfs(double v) { return between(whole(v), -25, 25); }
// Only the lower end is enforced, with no upper bound: -3 becomes 0 here and -10 in cPrEDf.
double cPrSDf(double v) { return std::max(0.0, whole(v)); }
double cPrEDf(double v) { return std::max(-10.0, whole(v)); }
// Only 1 and 2 survive, and anything else, such as 0 or 3, falls back to 1. c12Else2 falls back to
// 2 instead.
double c12Else1(double v) {
    double w = whole(v);
    return (w == 1 || w == 2) ? w : 1;
}
double c12Else2(double v) {
    double w = whole(v);
    return (w == 1 || w == 2) ? w : 2;
}
double c0to2(double v) { return between(whole(v), 0, 2); }
// Only zero is replaced, with 200, and every other whole value, negative ones too, is kept.
// cZero100 does the same with 100.
double cZero200(double v) {
    double w = whole(v);
    return w == 0 ? 200 : w;
}
double cZero100(double v) {
    double w = whole(v);
    return w == 0 ? 100 : w;
}

using G = IniGroup;
using K = KeyKind;

// The position of an entry in this vector is the index used by IniValues::key and by keyIndex, so
// inserting a key shifts every later index.
std::vector<KeyDef> buildKeys() {
    // num and real build the same Number entry and differ only in the default rule. num rounds to
    // a whole number through cInt, while real has no rule (nullptr), as used for TFnSz and PFnSz.
    auto num = [](const char16_t* n, G g, double d, double (*c)(double) = cInt) {
        return KeyDef{n, g, K::Number, d, u"", c, false};
    };
    auto real = [](const char16_t* n, G g, double d, double (*c)(double) = nullptr) {
        return KeyDef{n, g, K::Number, d, u"", c, false};
    };
    auto text = [](const char16_t* n, G g, const char16_t* d) { return KeyDef{n, g, K::Text, 0, d, nullptr, false}; };
    // Paths always go to [Main] and colours always to [Window]. A colour keeps its default in
    // defNum and leaves the text default empty.
    auto path = [](const char16_t* n, const char16_t* d) { return KeyDef{n, G::Main, K::Path, 0, d, nullptr, false}; };
    auto color = [](const char16_t* n, double d) { return KeyDef{n, G::Window, K::Color, d, u"", nullptr, false}; };
    // SndKy is written out in full because it is the one entry with emptyAllowed set, so an empty
    // value read for it replaces the default.
    std::vector<KeyDef> k = {
        // Folders: empty means the home folder (TmpDr: a private folder found
        // automatically); the start-up fills them in.
        path(u"TxFDr", u""),
        path(u"PrgDr", u""),
        path(u"DtFDr", u""),
        path(u"DtBDr", u""),
        path(u"TmpDr", u""),
        path(u"HlpBP", u"sensible-browser 2#"),
        path(u"MdPyP", u"xdg-open"),
        path(u"EdtrP", u"xdg-open 2#"),
        path(u"INIEP", u"xdg-open 2#"),
        text(u"DBSet", G::Main, u"1,0,C,0,1,500,;,|,~"),
        text(u"MDtRc", G::Main, u"MN,0,80,D,RS,L,0,Z"),
        text(u"CmSet", G::Main, u"3,32500,32500,2,19200,N,8,1"),
        text(u"CmCnt", G::Main, u"d,1000,0,0,T,BF,100,N,E"),
        text(u"CmTxE", G::Main, u"*TxtEnd*"),
        text(u"CmHOf", G::Main, u"*HLTOff*"),
        text(u"CmcBT", G::Main, kDefaultCipherKey),
        text(u"ATMCM", G::Main, u"+++"),
        text(u"ATMDM", G::Main, u"ATO0"),
        num(u"TxtEx", G::Main, 20100, cTxtEx),
        num(u"INIEd", G::Main, 1),
        num(u"TbStp", G::Main, 32, cTbStp),
        num(u"OtCnt", G::Main, 500, cOtCnt),
        num(u"PgStP", G::Main, 0),
        num(u"HltCr", G::Main, 1),
        num(u"EndCr", G::Main, 2),
        text(u"CrsMv", G::Main, u"J"),
        num(u"ClcRc", G::Main, 0),
        KeyDef{u"SndKy", G::Main, K::Text, 0, u"", nullptr, true},
        num(u"TmDfT", G::Main, 100, cTimerAbs),
        num(u"TdDfT", G::Main, 1000, cTimer),
        num(u"TwDfT", G::Main, 1000, cTimer),
        num(u"PctrR", G::Main, 1),
        real(u"ScrGX", G::Main, 1, cScrG),
        real(u"ScrGY", G::Main, 1, cScrG),
        num(u"XYPtM", G::Main, 3),
        num(u"XYPtC", G::Main, 2),

        num(u"WndSt", G::Window, 0, cWndSt),
        real(u"WndXY", G::Window, 0.75, cWndXY),
        real(u"ScrMd", G::Window, 0.55, clampScrMd),
        real(u"SmlSz", G::Window, 0.4, cSmlSz),
        real(u"TPSzS", G::Window, 0.4, clampShare),
        real(u"TPSz0", G::Window, 0.4, clampShare),
        real(u"TPSzL", G::Window, 0.4, clampShare),
        real(u"TPSzP", G::Window, 0.15, clampShare),
        real(u"TPSzT", G::Window, 0.85, clampShare),
        real(u"TPVSA", G::Window, 4, cTPSA),
        real(u"TPMSA", G::Window, 3.7, cTPSA),
        text(u"TFnNm", G::Window, u"ＭＳ 明朝"),
        real(u"TFnSz", G::Window, 12),
        num(u"TFnOt", G::Window, 0, cStyle),
        color(u"TFClr", 0xFF0000),
        color(u"TBClr", 0xFFFFFF),
        text(u"PFnNm", G::Window, u"ＭＳ 明朝"),
        real(u"PFnSz", G::Window, 12),
        num(u"PFnOt", G::Window, 0, cStyle),
        color(u"PFClr", 0xFF0000),
        color(u"PBClr", 0x808080),
        color(u"PLClr", 0xD0D0D0),
        num(u"PXYSz", G::Window, 1, cLine),
        num(u"PGrSz", G::Window, 1, cLine),

        num(u"PrUSp", G::Printer, 15),
        num(u"PrDSp", G::Printer, 20),
        num(u"PrRSp", G::Printer, 15),
        num(u"PrLSp", G::Printer, 15),
        num(u"PrUDf", G::Printer, 0, cPrOfs),
        num(u"PrLDf", G::Printer, 0, cPrOfs),
        num(u"PrSDf", G::Printer, 10, cPrSDf),
        num(u"PrEDf", G::Printer, 10, cPrEDf),
        num(u"PrnDv", G::Printer, 1, c12Else1),
        num(u"PrLNo", G::Printer, 0),
        text(u"PrEPg", G::Printer, u"E"),
        num(u"PrPDf", G::Printer, 1, c12Else1),
        num(u"PrBth", G::Printer, 0, c0to2),
        num(u"PrDrc", G::Printer, 1, c12Else1),
        num(u"PrClM", G::Printer, 2, c12Else2),
        num(u"PrPcP", G::Printer, 1, c0to2),
        num(u"PrPUL", G::Printer, 2),
        num(u"PrPUC", G::Printer, 1),
        num(u"PrPUR", G::Printer, 3),
        num(u"PrPDL", G::Printer, 0),
        num(u"PrPDC", G::Printer, 2),
        num(u"PrPDR", G::Printer, 0),
        num(u"PrSUH", G::Printer, 200, cZero200),
        num(u"PrSUW", G::Printer, 100, cZero100),
        num(u"PrSCH", G::Printer, 300, cZero200),
        num(u"PrSCW", G::Printer, 150, cZero100),
    };
    return k;
}
}  // namespace

// Example: 7.1 gives a whole part of 7, capped to 5, and a fraction of about 0.1, which the clamp
// raises to 0.2, so the result is 5.2. A value of 3 gives 3.2, since a zero fraction also rises to
// 0.2.
double clampScrMd(double v) {
    v = std::fabs(v);
    double ip = std::floor(v);
    double fr = v - ip;
    if (ip > 5) ip = 5;
    // Two decimals are what the prompt and the file carry; round away the
    // binary noise of the subtraction before clamping.
    fr = std::round(fr * 1e9) / 1e9;
    fr = between(fr, 0.2, 0.99);
    return ip + fr;
}

// The sign is dropped, so -0.3 is read as 0.3, and 1.2 becomes 0.95.
double clampShare(double v) { return between(std::fabs(v), 0.05, 0.95); }

const std::vector<KeyDef>& iniKeys() {
    // As a function-local static, the table is built once on the first call, even when threads
    // race, and the returned reference stays valid.
    static const std::vector<KeyDef> keys = buildKeys();
    return keys;
}

int keyIndex(const std::u16string& name) {
    // emplace keeps the first index if a name ever appeared twice. Lookup is by exact,
    // case-sensitive name, so "txfdr" gives -1.
    static const std::unordered_map<std::u16string, int> index = [] {
        std::unordered_map<std::u16string, int> m;
        const auto& k = iniKeys();
        for (size_t i = 0; i < k.size(); ++i) m.emplace(k[i].name, static_cast<int>(i));
        return m;
    }();
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

const KeyDef* findKey(const std::u16string& name) {
    int i = keyIndex(name);
    // The pointer refers into the static table, so it stays valid for the program's life.
    return i < 0 ? nullptr : &iniKeys()[static_cast<size_t>(i)];
}

std::u16string normalizeText(const KeyDef& k, const std::u16string& v) {
    std::u16string n = k.name;
    // The comparison is exact, so lower-case "g" or "r", an empty value or any longer text becomes
    // "J".
    if (n == u"CrsMv") return (v == u"G" || v == u"R") ? v : u"J";
    // Any other value, including text longer than one letter, is kept as written.
    if (n == u"PrEPg") return (v.empty() || v == u"0") ? u"E" : v;
    return v;
}

}  // namespace miqor
