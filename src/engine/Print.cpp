// The print command "P": text at a row and column, a J memory at a graph
// point, and the memory dump "P*" with its record text ClcDt.
#include <cmath>
#include <cstring>

#include "engine/DumpFormat.h"
#include "engine/Formats.h"
#include "engine/Machine.h"
#include "engine/Words.h"
#include "engine/NumText.h"
#include "graphics/GraphGeom.h"

namespace miqor {

namespace {
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Keeps only the low 24 bits of the value as a colour. A value outside the Long range gives 0,
// which is black.
Color colorOf(double v) { return inLongRange(v) ? static_cast<Color>(toLong(v)) & 0xFFFFFFu : 0; }

// Rounded index, or a value far out of every range.
long long indexOf(double v) {
    // Non-finite values and values beyond ±1e12 map to ±2^40, so every later range check rejects
    // them. NaN maps to +2^40.
    if (!std::isfinite(v)) return v < 0 ? -(1LL << 40) : (1LL << 40);
    if (v > 1e12) return 1LL << 40;
    if (v < -1e12) return -(1LL << 40);
    // nearbyint rounds in the current rounding mode; in the default mode halves go to even, so 2.5
    // gives 2.
    return static_cast<long long>(std::nearbyint(v));
}

// Ten bytes of an extended real, highest first, as 20 hexadecimal digits.
std::u16string tenBytesHex(const Long* base, size_t entry) {
    // Treats the array as raw bytes with 10 bytes per entry. Entry 3 starts at byte 30, and byte 9
    // of the entry is printed first.
    const auto* b = reinterpret_cast<const unsigned char*>(base) + entry * 10;
    static const char16_t* hex = u"0123456789ABCDEF";
    std::u16string r;
    for (int k = 9; k >= 0; --k) {
        r += hex[b[k] >> 4];
        r += hex[b[k] & 0xF];
    }
    return r;
}

// Fills the string from the right, one hex digit per four bits. Bits beyond `digits` are dropped:
// hex2(0x41, 4) gives "0041", and hex2(0x1FF, 2) gives "FF".
std::u16string hex2(unsigned v, int digits) {
    static const char16_t* hex = u"0123456789ABCDEF";
    std::u16string r(static_cast<size_t>(digits), u'0');
    for (int k = digits - 1; k >= 0; --k, v >>= 4) r[static_cast<size_t>(k)] = hex[v & 0xF];
    return r;
}
}  // namespace

// A number read for a command may be followed by the end command.
bool Machine::endAfterNumber() {
    // EEnd is 1 when NmbrTr stopped on an "E" after the number. In that case the end command runs
    // here, from the current position.
    if (EEnd != 1) return false;
    EndPt = PgPt;
    PgEndTr();
    return true;
}

// ---------------------------------------------------------------------------
void Machine::PrntTr() {
    // The character after "P" chooses the row source: a literal number, the absolute value of an M
    // or N cell, or "J" for a graph-point print.
    const char16_t c = at(PgPt + 1);
    if (isDigit(c)) {
        NmbrTr(1, 2);
        if (AbortCd) return;
        PrntRow = NmbrReg;
        if (endAfterNumber()) return;
    } else if (c == u'M' || c == u'N') {
        // "PM" or "PN" must be followed by a digit before any number is read.
        if (!isDigit(at(PgPt + 2))) {
            ++PgPt;
            Err(ek::ErMsg, u"P_ _", u"PrntTr");
            return;
        }
        ++PgPt;
        NmbrTr(1, 3);
        if (AbortCd) return;
        double n = NmbrReg;
        if (c == u'M') {
            if (!(n <= 20050)) {
                Err(ek::MEr, u"P", u"PrntTr");
                return;
            }
            // The row is the absolute value of the cell, so a negative cell still gives a usable
            // row.
            PrntRow = std::fabs(static_cast<double>(MemM[static_cast<size_t>(n)]));
        } else {
            if (!(n <= 2050)) {
                Err(ek::NEr, u"P", u"PrntTr");
                return;
            }
            PrntRow = std::fabs(MemN[static_cast<size_t>(n)]);
        }
        if (endAfterNumber()) return;
    } else if (c == u'J') {
        ++PgPt;
        PrntJ();
        return;
    } else {
        ++PgPt;
        Err(ek::ErMsg, u"P_", u"PrntTr");
        return;
    }
    // With a row set, ";" prints the rest of the line, "J" prints a J memory and "*" dumps memory.
    // Any other character leaves only PrntRow changed.
    const char16_t t = at(PgPt + 1);
    if (t == u';' || t == u'J') {
        ++PgPt;
        PgCh = t;
        PrntChShw();
    } else if (t == u'*') {
        ++PgPt;
        PgCh = t;
        PrntMDt();
    }
}

void Machine::PrntChShw() {
    const double col = X(), row = PrntRow;
    // The column comes from X and the row from PrntRow. Both must lie in 0..99.
    if (!(col >= 0 && col <= 99)) {
        Err(ek::ErMsg, u"範囲外  [列]P[行]  0 ≦ 列 ≦ 99", u"PrntChShw");
        return;
    }
    if (!(row >= 0 && row <= 99)) {
        Err(ek::ErMsg, u"範囲外  [列]P[行]  0 ≦ 行 ≦ 99", u"PrntChShw");
        return;
    }
    cv.setPrintScale();
    // Each column is 40 units and each row 20 units: column 3, row 5 starts at (120, 100).
    cv.currentX = 40 * col;
    cv.currentY = 20 * row;
    cv.foreColor = colorOf(GrfReg[qor::kGrfColour]);
    if (PgCh == u';') {
        // The rest of the line, up to a CR followed by an LF.
        Word w = ChrTrL(*this, 1, 0, u"E");
        if (!w.ok) return;
        if (!w.text.empty()) cv.print(w.text);
    } else {
        NmbrTr(1, 3);
        if (AbortCd) return;
        // The J index must not exceed 22000, the last J cell.
        if (!(NmbrReg <= 22000)) {
            Err(ek::JEr, u"P", u"PrntChShw");
            return;
        }
        cv.print(MemJ[static_cast<size_t>(NmbrReg)]);
        // The print position is reset before the end command runs, because the reset at the end of
        // this method is skipped on that path.
        if (EEnd == 1) {  // the index was followed by the end command
            PrntPt = 0;
            cv.currentX = cv.currentY = 0;
            EndPt = PgPt;
            PgEndTr();
            return;
        }
    }
    // After every print the position returns to the top-left corner, and the column counter goes
    // back to 0.
    PrntPt = 0;
    cv.currentX = 0;
    cv.currentY = 0;
}

void Machine::PrntJ() {
    // The graph scale of the 2-D graphs from cells 4 and 5: centred, y up.
    if (!(GrfReg[4] * GrfReg[5] != 0) || !std::isfinite(GrfReg[4] * GrfReg[5])) GrfReg[4] = GrfReg[5] = 1;
    // The visible extent is four times each cell's magnitude: for example, cell 4 = 2.5 gives a
    // width of 10.
    ScaleRect r = graphScale(4 * std::fabs(GrfReg[4]), 4 * std::fabs(GrfReg[5]), cv.pixelWidth(), cv.pixelHeight(),
                             ga.ScrGX, ga.ScrGY);
    if (!std::isfinite(r.width) || !std::isfinite(r.height)) {
        PlatErr(kErrOverflow, u"オーバーフローしました。", u"PrntJ");
        return;
    }
    cv.setScaleRect(r.left, r.top, r.width, r.height);
    cv.currentX = GrfReg[1];
    // Y is negated so that larger values of graph cell 2 appear higher on the canvas.
    cv.currentY = -GrfReg[2];
    cv.foreColor = colorOf(GrfReg[qor::kGrfColour]);
    const double x = X();
    if (!(x >= 0 && x <= 22000)) {
        Err(ek::JEr, u"PJ", u"PrntJ");
        return;
    }
    cv.print(MemJ[static_cast<size_t>(toLong(x))]);
    PrntPt = 0;
    cv.currentX = 0;
    cv.currentY = 0;
}

// ---------------------------------------------------------------------------
bool Machine::MDtRcTr() {
    DumpFormatError e;
    // Checks that the dump format setting parses. On failure its message is reported and the dump
    // does not start.
    if (parseDumpFormat(cfg.MDtRc, e)) return true;
    Err(ek::ErMsgNPg, e.message(), u"MDtRcTr");
    return false;
}

namespace {
struct Source {
    char16_t letter;
    long last;     // last index (-1: from the program length)
    int width;     // 0: the line length
    int16_t step;  // column step
};
// One entry per dump letter. A last of -1 is replaced by the program length: PgLen for "t" and
// PgLen + 100 for "T" and "G".
constexpr Source kSources[] = {
    {u'N', 2050, 40, 2},  {u'x', 1050, 40, 2},  {u'X', 1050, 40, 2}, {u'F', 2000, 40, 2}, {u'M', 24000, 20, 1},
    {u'L', 10000, 20, 1}, {u'l', 10000, 20, 1}, {u'C', 100, 20, 1},  {u'c', 100, 20, 1},  {u'D', 200, 20, 1},
    {u'E', 200, 20, 1},   {u'I', 200, 20, 1},   {u'J', 22000, 0, 4}, {u'A', 1000, 0, 4},  {u't', -1, 10, 1},
    {u'T', -1, 10, 1},    {u'G', -1, 10, 1},
};
}  // namespace

void Machine::PrntMDt() {
    // Seconds since the program started, taken before any output. They are written as the last
    // record line.
    DfTmClc = (ui.msClock() - TClc_PgSt) / 1000.0;
    if (!MDtRcTr()) return;
    DumpFormatError fe;
    // The dereference relies on MDtRcTr having just parsed the same setting successfully.
    const DumpFormat fmt = *parseDumpFormat(cfg.MDtRc, fe);
    const char16_t letter = next();

    // "P*S" prints PgLen characters of the program text only when X lies within it. X is the
    // 1-based start and the row is the length; substr cuts the length at the end of the text.
    if (letter == u'S') {
        long long x = indexOf(X()), n = indexOf(PrntRow);
        PrntPtX = 4;
        if (x < 1 || n < 1) {
            Err(ek::ErMsg, u"_P*S  範囲外", u"PrntMDt");
            return;
        }
        if (n > PgLen) {
            Err(ek::ErMsg, u"P_*S  範囲外", u"PrntMDt");
            return;
        }
        std::u16string s = x <= PgLen ? PgTxt.substr(static_cast<size_t>(x - 1), static_cast<size_t>(n)) : u"";
        cv.print(s);
        return;
    }
    const Source* src = nullptr;
    for (const Source& s : kSources)
        if (s.letter == letter) src = &s;
    if (!src) {
        Err(ek::ErMsg, u"P_ _ _", u"PrntMDt");
        return;
    }
    const bool textSrc = letter == u't' || letter == u'T' || letter == u'G';
    const long last = src->last >= 0 ? src->last : (letter == u't' ? PgLen : PgLen + 100);
    const std::u16string L(1, letter);
    const std::u16string shown = letter == u'l' ? u"L" : L;

    // Value width and column step.
    int width = fmt.width;
    int16_t step = src->step;
    // A width of 0 in the format means automatic: degree and time formats use 40 with step 2, and
    // other formats use the source's width or else the line length.
    if (width == 0) {
        if (fmt.degrees() || fmt.times()) {
            width = 40;
            step = 2;
        } else {
            width = src->width ? src->width : fmt.lineLen;
        }
    }

    // Range checks.
    const long long first = indexOf(X()), count = indexOf(PrntRow);
    const char16_t* rangeKind = nullptr;
    switch (letter) {
        case u'L':
        case u'l': rangeKind = ek::LEr; break;
        case u'N': rangeKind = ek::NEr; break;
        case u'x': rangeKind = ek::XEr; break;
        case u'J': rangeKind = ek::JEr; break;
        default: break;
    }
    auto rangeErr = [&](const std::u16string& msg) {
        if (rangeKind) Err(rangeKind, msg, u"PrntMDt");
        else Err(ek::ErMsg, msg + L + u"  範囲外", u"PrntMDt");
    };
    PrntPtX = 4;
    // Checks run in this order: start ≥ 0 (≥ 1 for "t", which is 1-based), count ≥ 1, start ≤
    // last, and then the end.
    if (first < 0) {
        Err(ek::ErMsg, u"X P*" + L + u"  0 ≦ X", u"PrntMDt");
        return;
    }
    if (letter == u't' && first < 1) {
        Err(ek::ErMsg, u"_P*t  範囲外", u"PrntMDt");
        return;
    }
    if (count < 1) {
        Err(ek::ErMsg, u"PX*" + L + u"  1 ≦ X", u"PrntMDt");
        return;
    }
    if (first > last) {
        rangeErr(u"_P *");
        return;
    }
    // The last cell shown must not be past the end. For N (last 2050), start 2000 with count 51
    // passes, but count 52 fails. Text sources also limit the count to last.
    if (count > (textSrc ? last : last + 1) || first + count > last + 1) {
        rangeErr(u"P_*");
        return;
    }

    // A destination of "0" only prints. Any other destination also builds record text in ClcDt.
    const bool record = fmt.dest != u"0";
    DumpBuilder builder(fmt, width, ClcDt);
    if (record) builder.begin();
    PrntPtX = step;
    // These sources print hex or text. Numeric sources are formatted as numbers below.
    const bool numeric = !(letter == u'J' || letter == u'A' || letter == u'X' || letter == u'F' || textSrc);
    for (long long i = first; i < first + count; ++i) {
        yield();
        // The host gets control before each line. Stopping, timer end or abort ends the dump
        // early, with no record sent.
        if (PgON == Pg::Idle || PgON == Pg::TimerEnded || AbortCd) {
            PrntPtX = 4;
            return;
        }
        // PrntC moves to the next column when the column is full, using the step chosen above.
        PrntC();
        const size_t k = static_cast<size_t>(i);
        std::u16string v;
        bool isNum = numeric;
        double num = 0;
        switch (letter) {
            case u'N': num = MemN[k]; break;
            case u'x': num = MemX[k]; break;
            case u'X': v = tenBytesHex(MemXE, k); break;
            case u'F': v = tenBytesHex(MemF, k); break;
            case u'M': num = MemM[k]; break;
            // A nonzero entry is shown one higher than stored. A zero stays 0.
            case u'L': num = DllLblTbl[k] ? DllLblTbl[k] + 1.0 : 0.0; break;
            case u'l': num = LblTbl[k]; break;
            case u'C': num = DllCallStck[k]; break;
            case u'c': num = CallStck[k]; break;
            case u'D': num = StsReg[k]; break;
            case u'E': num = ChrReg[k]; break;
            case u'I': num = IntReg[k]; break;
            case u'J': v = MemJ[k]; break;
            case u'A': v = MemA[k]; break;
            // The 1-based program character at position i, as four hex digits.
            case u't': v = hex2(at(static_cast<Long>(i)), 4); break;
            case u'T': v = hex2(k < PgByt.size() ? PgByt[k] : 0, 2); break;
            case u'G': v = hex2(k < GrfPgByt.size() ? GrfPgByt[k] : 0, 2); break;
            default: break;
        }
        if (isNum) {
            if (fmt.degrees() || fmt.times()) {
                bool out = false;
                v = degreeText(num, fmt.times(), out);
                // A value out of range for the degree or time text is reported on the caption, and
                // the dump goes on.
                if (out) ui.setCaption(LblId::L2, u"範囲外  |x| ≦ 10^50");
            } else {
                v = numText16(num);
            }
        }
        const std::u16string idx = numText16(static_cast<double>(i));
        std::u16string line;
        // Label styles: "0" gives the value only, "N" the index and value, "MN" the letter, index
        // and value, and anything else gives letter, index, "=" and value.
        if (fmt.label == u"0") line = u" " + v;
        else if (fmt.label == u"N") line = u" " + idx + u" " + v;
        else if (fmt.label == u"MN") line = u" " + shown + idx + u" " + v;
        else line = u" " + shown + idx + u"=" + v;
        cv.print(line);
        const bool signedNumber = letter == u'N' || letter == u'M' || letter == u'x';
        // Only N, M and x values are passed to the record as signed numbers.
        if (record) builder.add(shown, static_cast<long>(i), v, signedNumber && isNum);
    }
    PrntPtX = 4;
    if (!record) return;
    builder.finish();
    // The elapsed-time line is appended after the records, and the whole text then goes to the
    // format's destination.
    addLine(ClcDt, numText16(DfTmClc) + u"[Sec]");
    subs.sendCalcData(*this, fmt.dest);
}

}  // namespace miqor
