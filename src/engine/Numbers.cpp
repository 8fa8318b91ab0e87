// Number literals and the number readers.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <cstdlib>
#include <locale.h>

#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor {

namespace {
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The decimal value of a number text, read from the left as far as it forms
// a number ("1.2.3" gives 1.2). Independent of the process locale; number
// texts hold only digits, signs, points and "E".
// Short decimal texts without an exponent: an integer of at most 15 digits
// divided by an exact power of ten is correctly rounded, like strtod.
bool fastDecimal(const char16_t* t, size_t n, double& out) {
    static constexpr double p10[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    bool neg = false;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
    uint64_t mant = 0;
    int digits = 0, frac = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        char16_t c = t[i];
        if (c >= u'0' && c <= u'9') {
            any = true;
            // Zeros before the first nonzero digit do not count toward the 15 digits, but after
            // the point they still shift the scale: 0.05 gives mant 5, frac 2, so 5/100.
            if (mant == 0 && c == u'0') {
                if (point) ++frac;
                continue;
            }
            // Trailing zeros do count, so 1000000000000000 (16 digits) already falls back to
            // strtod.
            if (++digits > 15) return false;
            mant = mant * 10 + static_cast<uint64_t>(c - u'0');
            if (point) ++frac;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;  // a second point or anything else ends the number
        }
    }
    // Texts with an exponent, with no digit at all (a lone sign or point) or with more than 15
    // fraction digits go to strtod instead.
    if (!any || frac > 15 || (i < n && t[i] == u'E')) return false;
    double v = static_cast<double>(mant) / p10[frac];
    out = neg ? -v : v;
    return true;
}

double valPrefix(const char16_t* t, size_t n) {
    double fast;
    if (fastDecimal(t, n, fast)) return fast;
    // The C locale is made once and kept, so '.' is the decimal point whatever the process locale
    // is.
    static locale_t cloc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char small[64];
    std::string big;
    char* a = small;
    if (n + 1 > sizeof small) {
        big.resize(n + 1);
        a = big.data();
    }
    // Non-ASCII characters become '?', where strtod_l stops reading.
    for (size_t i = 0; i < n; ++i) a[i] = t[i] < 0x80 ? static_cast<char>(t[i]) : '?';
    a[n] = 0;
    const char* b = a;
    while (*b == ' ') ++b;
    return strtod_l(b, nullptr, cloc);
}
double valPrefix(const std::u16string& t) { return valPrefix(t.data(), t.size()); }
}  // namespace

// With skipOne 1 the reader starts one character on and then skips blanks; on success PgPt is left
// on the last character of the number.
void Machine::NmbrTr(int skipOne, int mode) {
    if (skipOne == 1) ++PgPt;
    while (at(PgPt) == u' ') ++PgPt;
    char16_t c = at(PgPt);
    // Mode 2 also accepts a sign or a point as the first character, and an E there ends the run
    // instead of starting a number; other modes want a digit.
    if (mode == 2) {
        if (c == u'E') {
            EEnd = 1;
            return;
        }
        if (!(isDigit(c) || c == u'+' || c == u'-' || c == u'.')) {
            Err(ek::ErMsg, u"数字でない", u"NmbrTr");
            return;
        }
    } else if (!isDigit(c)) {
        Err(ek::ErMsg, u"数字でない", u"NmbrTr");
        return;
    }
    Long start = PgPt;
    Long p = PgPt + 1;
    bool endCmd = false;
    for (;;) {
        char16_t d = at(p);
        if (isDigit(d)) {
            ++p;
        } else if (d == u'.') {
            if (mode != 2) break;
            ++p;
        } else if (d == u'E') {
            char16_t e1 = at(p + 1);
            if (isDigit(e1)) {
                p += 2;
            } else if (e1 == u'+' || e1 == u'-') {
                if (!isDigit(at(p + 2))) {
                    PgPt = p + 1;
                    Err(ek::ErMsg, u"E+_,  E-_", u"NmbrTr");
                    return;
                }
                p += 3;
            } else {
                endCmd = true;
                break;
            }
        } else {
            break;
        }
    }
    const char16_t* text = PgTxt.data() + (start - 1);
    size_t len = static_cast<size_t>(p - start);
    PgPt = p - 1;
    if (len == 1 && (text[0] == u'+' || text[0] == u'-' || text[0] == u'.')) {
        Err(ek::ErMsg, u"", u"NmbrTr");
        return;
    }
    size_t ePos = 0;
    while (ePos < len && text[ePos] != u'E') ++ePos;
    // The exponent is tested as text before conversion: beyond ±308, or at 308 with a mantissa
    // above 1.79 or at -308 with one below 2.23, it is a range error. So 2E308 and 1E-308 are
    // refused while 1.5E308 passes.
    if (ePos < len && ePos + 1 < len) {
        double e = valPrefix(text + ePos + 1, len - ePos - 1);
        double m = std::fabs(valPrefix(text, ePos));
        if (e > 308 || e < -308 || (e == 308 && m > 1.79) || (e == -308 && m < 2.23)) {
            Err(ek::tmpMVBEr, u"E  ", u"NmbrTr");
            return;
        }
    }
    double v = valPrefix(text, len);
    // A value that still overflows, such as a very long digit string with no exponent, is a
    // platform overflow error.
    if (std::isinf(v)) {
        PlatErr(kErrOverflow, u"オーバーフローしました。", u"NmbrTr");
        return;
    }
    NmbrReg = v;
    // With a trailing command E, PgPt moves past that E and EEnd tells the caller to end the run.
    if (endCmd) {
        EEnd = 1;
        PgPt = p + 1;
    }
}

// The old X is pushed into Y before reading, even when the read then fails. IntX follows only when
// the value fits a Long and keeps its previous value otherwise.
void Machine::cmdLiteral() {
    Y() = X();
    NmbrTr(0, 2);
    if (AbortCd) return;
    X() = NmbrReg;
    if (inLongRange(NmbrReg)) IntX() = truncLong(NmbrReg);
    if (EEnd == 1) {
        EndPt = PgPt;
        PgEndTr();
    }
}

void Machine::cmdFraction() {
    Y() = X();
    // Without a digit after the point, only the push into Y happens.
    if (!isDigit(at(PgPt + 1))) return;
    NmbrTr(0, 2);
    if (AbortCd) return;
    double v = X() + NmbrReg;
    if (!checkFinite(v)) return;
    X() = v;
    if (inLongRange(NmbrReg)) IntX() = truncLong(NmbrReg);
    if (EEnd == 1) {
        EndPt = PgPt;
        PgEndTr();
    }
}

// Reads upper-case hex digits starting at PgPt itself and leaves PgPt on the last one; a
// lower-case letter ends the number.
void Machine::NTrH() {
    char16_t c = at(PgPt);
    if (!(isDigit(c) || (c >= u'A' && c <= u'F'))) {
        Err(ek::ErMsg, u"", u"NTrH");
        return;
    }
    double v = 0;
    for (;;) {
        c = at(PgPt);
        int d;
        if (isDigit(c)) d = c - u'0';
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else break;
        v = v * 16 + d;
        ++PgPt;
    }
    --PgPt;
    if (std::isinf(v)) {
        PlatErr(kErrOverflow, u"オーバーフローしました。", u"NTrH");
        return;
    }
    NmbrReg = v;
    // IntTmp holds the 32-bit pattern: values up to 2147483647 stay as they are, values up to 2^32
    // wrap to negative (FFFFFFFF gives -1), and larger ones take the current IntX.
    if (v <= 2147483647.0) IntTmp = static_cast<Long>(v);
    else if (v <= 4294967296.0) IntTmp = static_cast<Long>(static_cast<int64_t>(v - 4294967296.0));
    else IntTmp = IntX();
}

void Machine::cmdHex() {
    Y() = X();
    // Steps over the command character, so the digits start at PgPt.
    ++PgPt;
    NTrH();
    if (AbortCd) return;
    X() = NmbrReg;
    IntX() = IntTmp;
}

// Reads the 0 and 1 digits after PgPt and leaves PgPt on the last one; with none, X becomes 0.
// IntX wraps as in the hex reader but is left unchanged above 2^32.
void Machine::BinA() {
    double v = 0;
    while (at(PgPt + 1) == u'0' || at(PgPt + 1) == u'1') {
        v = v * 2 + (at(PgPt + 1) - u'0');
        ++PgPt;
    }
    if (std::isinf(v)) {
        PlatErr(kErrOverflow, u"オーバーフローしました。", u"BinA");
        return;
    }
    X() = v;
    if (v <= 2147483647.0) IntX() = static_cast<Long>(v);
    else if (v <= 4294967296.0) IntX() = static_cast<Long>(static_cast<int64_t>(v - 4294967296.0));
}

void Machine::cmdBin() {
    Y() = X();
    BinA();
}

// Moves forward to the next character that can start a number, skipping ';' comments up to the
// carriage return. Reaching the end sets NTrIntEnd instead of reading.
void Machine::NTrInt() {
    NTrIntEnd = false;
    for (;;) {
        char16_t c = at(PgPt);
        if (PgPt > PgLen || c == 0) {
            NTrIntEnd = true;
            return;
        }
        if (isDigit(c) || c == u'+' || c == u'-' || c == u'.') break;
        if (c == u';') {
            while (PgPt <= PgLen && at(PgPt) != u'\r') ++PgPt;
            continue;
        }
        ++PgPt;
    }
    Long start = PgPt;
    // Only digits follow the first character, so -12.5 reads as -12 and .5 as 0.5. PgPt stops on
    // the character after the number.
    ++PgPt;
    while (isDigit(at(PgPt))) ++PgPt;
    std::u16string text = PgTxt.substr(static_cast<size_t>(start - 1), static_cast<size_t>(PgPt - start));
    if (text == u"+" || text == u"-" || text == u".") {
        Err(ek::ErMsg, u"", u"NTrInt");
        return;
    }
    NmbrReg = valPrefix(text);
}

// Rounds to n significant digits, halves away from zero. The rounding works
// on the shortest decimal text that reads back as v, so that a value shows
// the digits the user sees (0.15 gives 0.2 at one digit) and no false half
// appears from scaling by a power of ten; tiny and huge values need no
// scaling at all.
double Machine::N45Tr(double v, int n) {
    if (v == 0) return 0;
    if (n >= 16) {
        Err(ek::ErMsg, u"15桁まで", u"N45Tr");
        return v;
    }
    if (!std::isfinite(v)) return v;
    static locale_t cloc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double a = std::fabs(v);
    char buf[48];
    // Finds the fewest digits whose text reads back as exactly the same value: for 0.15 that is
    // 1.5e-01, digits 15, exponent -1.
    for (int p = 0; p <= 16; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, a);
        if (strtod_l(buf, nullptr, cloc) == a) break;
    }
    // buf: d[.ddd]e±XX
    char* ep = std::strchr(buf, 'e');
    int exp10 = std::atoi(ep + 1);
    std::string digits;
    for (char* c = buf; c < ep; ++c)
        if (*c != '.') digits += *c;
    // At n 0 the value rounds at the next power of ten, so 0.7 gives 1 and 0.3 gives 0; a negative
    // n gives 0.
    if (n <= 0) {
        if (n < 0 || digits[0] < '5') return 0;
        digits = "1";
        exp10 += 1;
        n = 1;
    } else if (static_cast<size_t>(n) < digits.size()) {
        // Halves round away from zero on the decimal digits: 0.15 at n 1 keeps 1, sees 5 and gives
        // 0.2. A carry through nines adds a digit, so 9.96 at n 2 becomes 10.
        bool up = digits[static_cast<size_t>(n)] >= '5';
        digits.resize(static_cast<size_t>(n));
        if (up) {
            int i = n - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                exp10 += 1;
            }
        }
    }
    // When n is at least the digit count nothing is cut and the value is rebuilt unchanged; the
    // sign goes back on at the end.
    std::snprintf(buf, sizeof buf, "%c.%se%d", digits[0], digits.c_str() + 1, exp10);
    double r = strtod_l(buf, nullptr, cloc);
    return v < 0 ? -r : r;
}

}  // namespace miqor
