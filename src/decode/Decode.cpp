/*
 * Decodes one command of a program, held as bytes or as UTF-16 text, into an Ins record that an
 * engine can run without rereading the text. decodeText skips blanks after cursor c, switches on
 * the command character, and fills in op, end and the operands. Reader supplies bounded lookahead,
 * and literal, decodeMem and comparison each move a shared cursor by reference so that it ends on
 * the last character consumed. Any return before op is set leaves the kSlow from the reset at the
 * start. The two decodeAt overloads run the same template.
 */
#include "Decode.h"

namespace qdec {

namespace {

// A byte below '0' wraps to a large unsigned value, so this one comparison checks both bounds.
inline bool isDigit(int b) { return static_cast<unsigned>(b - '0') < 10u; }
inline bool isMemKind(int b) { return b == 'X' || b == 'N' || b == 'M'; }
inline bool validExit(int ex) { return ex == '_' || (ex >= '1' && ex <= '9'); }
// Only M and N have their own limits; every other kind, X included, gets kMaxMemX.
inline int32_t memLimit(int kind) { return kind == 'M' ? kMaxMemM : kind == 'N' ? kMaxMemN : kMaxMemX; }

// A program character as the decoder sees it: text beyond ASCII reads as
// 0x80, which no command, digit or separator is.
inline int norm(uint8_t b) { return b; }
inline int norm(char16_t c) { return c < 0x80 ? c : 0x80; }

template <typename Ch> struct Reader {
    const Ch* pg;
    int32_t start, lim;
    // An offset outside [0, lim] reads as 0, which is neither a digit nor a command, so every
    // lookahead loop stops at the end of the region. Code that reads pg[q] directly does so only
    // after at(q) has accepted q.
    int at(int32_t i) const { return i >= 0 && i <= lim ? norm(pg[i]) : 0; }

    // Digits after q as an index, saturating above 10^8; q ends on the last.
    int32_t index(int32_t& q) const {
        int32_t k = 0;
        while (isDigit(at(q + 1))) {
            ++q;
            // Digits are still consumed once k reaches 10^8, but k stops growing. For example
            // "123456789012" gives 123456789, which is above every limit, so ref rejects it.
            if (k < 100000000) k = k * 10 + (pg[q] - '0');
        }
        return k;
    }

    // A reference after q: digits (direct, up to `limit`) or X, N, M and
    // digits (through that memory). False where the engine reports an error.
    bool ref(int32_t& q, int32_t limit, Ins& d) const {
        const int b = at(q + 1);
        if (isDigit(b)) {
            d.k = index(q);
            d.via = 0;
            return d.k <= limit;
        }
        // The indirect form needs a kind letter and then a digit; a lone "X" is rejected.
        if (!isMemKind(b) || !isDigit(at(q + 2))) return false;
        ++q;
        d.k = index(q);
        d.via = static_cast<uint8_t>(b);
        // The index of the cell that holds the index is checked against its own memory's limit;
        // `limit` applies only to direct references.
        return d.k <= memLimit(b);
    }

    // The cursor after leaving through exit byte ex at offset q.
    int32_t exitCursor(int32_t q, int ex) const {
        // A "_" exit goes to the next "_" in the region, or -1 if there is none.
        if (ex == '_') {
            for (int32_t i = q + 1; i <= lim; ++i)
                if (pg[i] == '_') return i;
            return -1;
        }
        // Digit exit n skips 10*n characters, clamped to lim. For example q = 5 with exit '3'
        // gives 35.
        const int32_t p = q + 10 * (ex - '0');
        return p > lim ? lim : p;
    }
};

// Decimal literal from the digit at q (the character loop's rounding: up to
// 19 digits exact in 64 bits, further digits summed in the extended format).
template <typename Ch> LD literal(const Reader<Ch>& r, int32_t& q, uint64_t& u, bool& more) {
    // Nineteen decimal digits always fit in uint64_t, so u is exact. When a 20th digit follows,
    // `more` is set and v carries on in long double, while u keeps only the first 19.
    int n = 1;
    u = static_cast<uint64_t>(r.pg[q] - '0');
    while (isDigit(r.at(q + 1)) && n < 19) {
        ++q;
        ++n;
        u = u * 10 + static_cast<uint64_t>(r.pg[q] - '0');
    }
    LD v = static_cast<LD>(u);
    more = isDigit(r.at(q + 1));
    while (isDigit(r.at(q + 1))) {
        ++q;
        v = v * 10 + (r.pg[q] - '0');
    }
    return v;
}

inline bool inInt(LD x) { return x >= -2147483648.0L && x <= 2147483647.0L; }

void setIxFrom(Ins& d, LD x) {
    if (inInt(x)) {
        d.setIx = 1;
        // Only called after inInt, so the conversion cannot overflow; a fractional value rounds in
        // the current rounding mode.
        d.ixv = static_cast<int32_t>(__builtin_lrintl(x));
    }
}

template <typename Ch> void decodeMem(const Reader<Ch>& r, int b, int32_t p, Ins& d) {
    int mod = r.at(p + 1);
    int32_t q = p;
    // The modifier letter is consumed; otherwise mod is 0 and q stays on the command.
    if (mod == 'i' || mod == 'd' || mod == 'I' || mod == 'D' || mod == 'C') ++q;
    else mod = 0;
    // Clearing bit 0x20 maps the store letters n, m and x to their upper-case kinds for the limit.
    // If ref fails, op stays kSlow.
    if (!r.ref(q, memLimit(b & ~0x20), d)) return;
    d.mod = static_cast<uint8_t>(mod);
    d.end = q;
    if (d.via) {
        // Through memory, any modifier gives kMemInd. Otherwise a lower-case letter (bit 0x20)
        // stores and an upper-case one recalls.
        d.op = mod != 0 ? kMemInd : (b & 0x20) ? kStoInd : kRclInd;
        return;
    }
    d.op = kMem;
    // Only these direct forms get their own ops; any other combination stays kMem, with mod kept
    // for the engine.
    if (mod == 0) {
        switch (b) {
            case 'N': d.op = kRclN; break;
            case 'M': d.op = kRclM; break;
            case 'X': d.op = kRclX; break;
            case 'n': d.op = kStoN; break;
            case 'm': d.op = kStoM; break;
            case 'x': d.op = kStoX; break;
            default: break;
        }
    } else if (mod == 'i' && (b == 'n' || b == 'm')) {
        d.op = b == 'n' ? kAddN : kAddM;
    } else if (b == 'm' && (mod == 'I' || mod == 'D')) {
        d.op = mod == 'I' ? kIncM : kDecM;
    }
}

// Comparison after q (Z, z); false on a wrong character.
template <typename Ch> bool comparison(const Reader<Ch>& r, int32_t& q, Ins& d) {
    // "<=" and ">=" take two characters; q ends on the last one.
    const int c1 = r.at(q + 1);
    if (c1 == '=') {
        d.mod = kEq;
    } else if (c1 == '<' || c1 == '>') {
        d.mod = c1 == '<' ? kLt : kGt;
        if (r.at(q + 2) == '=') {
            ++q;
            d.mod = c1 == '<' ? kLe : kGe;
        }
    } else {
        return false;
    }
    ++q;
    return true;
}

template <typename Ch> void decodeText(const Ch* pg, int32_t start, int32_t lim, int32_t c, Ins& d) {
    // Resetting d restores every default, including op = kSlow and end = -1.
    d = Ins();
    d.at = c;
    const Reader<Ch> r{pg, start, lim};
    int32_t p = c;
    int b;
    for (;;) {
        // Nothing is left after the cursor, so d stays kSlow.
        if (p >= lim) return;  // region end: kSlow
        b = norm(pg[++p]);
        if (b != ' ' && b != '\r' && b != '\n') break;
    }
    d.src = p;
    d.c = static_cast<uint8_t>(b);
    switch (b) {
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': {
            uint64_t u;
            bool more;
            d.v = literal(r, p, u, more);
            if (!more) {
                // Without extra digits u is exact, and IntX is set only if u fits in int32_t.
                if (u <= 2147483647u) {
                    d.setIx = 1;
                    d.ixv = static_cast<int32_t>(u);
                }
            } else {
                // Twenty or more digits fit in an int only when leading zeros keep the value
                // small, as in "000000000000000000007".
                setIxFrom(d, d.v);
            }
            d.op = kLit;
            d.end = p;
            return;
        }
        case '-':
            if (isDigit(r.at(p + 1))) {
                ++p;
                uint64_t u;
                bool more;
                const LD v = literal(r, p, u, more);
                d.v = v == 0 ? 0 : -v;  // -0 leaves the step as 0
                if (!more) {
                    // 2147483648 is accepted here because its negation, -2^31, fits in int32_t.
                    if (u <= 2147483648u) {
                        d.setIx = 1;
                        d.ixv = static_cast<int32_t>(-static_cast<int64_t>(u));
                    }
                } else {
                    setIxFrom(d, -v);
                }
                d.op = kLitNeg;
                d.end = p;
                return;
            }
            // A "-" with no digit after it is the subtraction operator and is handled like "+".
            [[fallthrough]];
        case '+':
        case '=':
            d.op = kAddSub;
            d.end = p;
            return;
        case '*':
        case '/':
            d.op = kMulDiv;
            d.end = p;
            return;
        case '(':
        case '[':
            d.op = kOpen;
            d.end = p;
            return;
        case ')':
        case ']':
            d.op = kClose;
            d.end = p;
            return;
        case '|':
            d.op = kAbs;
            d.end = p;
            return;
        case '~':
            d.op = kNeg;
            d.end = p;
            return;
        case 'D':
            d.op = kSqr;
            d.end = p;
            return;
        case 'd':
            d.op = kInv;
            d.end = p;
            return;
        case '_':
            d.op = kNop;
            d.end = p;
            return;
        case 'R':
            d.op = kRet;
            d.end = p;
            return;
        case 'N':
        case 'M':
        case 'X':
        case 'n':
        case 'm':
        case 'x': decodeMem(r, b, p, d); return;
        case 'L': {
            const int kind = r.at(p + 1);
            if (!isMemKind(kind)) return;
            int32_t q = p + 1;
            // With q on the kind letter, a digit after it is a direct counter and another kind
            // letter makes it indirect.
            if (!r.ref(q, memLimit(kind), d)) return;
            const int st = r.at(q + 1);
            if (st != 'I' && st != 'D' && st != '*') return;
            const int ex = r.at(q + 2);
            if (!validExit(ex)) return;
            q += 2;
            d.kind = static_cast<uint8_t>(kind);
            d.mod = static_cast<uint8_t>(st);
            d.exitAt = r.exitCursor(q, ex);
            d.end = q;
            d.op = d.via ? kLoopInd : kLoop;
            // Direct loops that count up on N or M get their specialised ops; X loops and the D
            // and * steps stay kLoop.
            if (d.op == kLoop && st == 'I' && kind != 'X') d.op = kind == 'N' ? kLoopNI : kLoopMI;
            return;
        }
        case 'Z': {
            int32_t q = p;
            if (!comparison(r, q, d)) return;
            const int ex = r.at(q + 1);
            if (!validExit(ex)) return;
            ++q;
            d.exitAt = r.exitCursor(q, ex);
            d.end = q;
            d.op = kCondZ;
            return;
        }
        case 'z': {
            const int kind = r.at(p + 1);
            if (!isMemKind(kind)) return;
            int32_t q = p + 1;
            if (!r.ref(q, memLimit(kind), d)) return;
            if (!comparison(r, q, d)) return;
            const int ex = r.at(q + 1);
            if (!validExit(ex)) return;
            ++q;
            d.kind = static_cast<uint8_t>(kind);
            d.exitAt = r.exitCursor(q, ex);
            d.end = q;
            d.op = d.via ? kCondzInd : kCondz;
            return;
        }
        case 'G':
        case 'C': {
            int32_t q = p;
            // Direct labels are limited by kMaxLabel; an indirect reference is limited by its
            // memory.
            if (!r.ref(q, kMaxLabel, d)) return;
            d.end = q;
            d.op = d.via ? (b == 'G' ? kJmpInd : kCallInd) : (b == 'G' ? kJmp : kCall);
            return;
        }
        case '.': {
            if (!isDigit(r.at(p + 1))) {
                d.op = kDot;
                d.end = p;
                return;
            }
            LD v = 0;
            int32_t n = 0;
            int sig = 0, dg;
            while (isDigit(dg = r.at(p + 1))) {
                ++p;
                // n counts leading zeros and up to 40 significant digits, so only a long run of
                // zeros can push it past kMaxFracDigits.
                fracDigit(v, n, sig, dg);
            }
            if (n > kMaxFracDigits) return;
            d.v = v;
            d.k = n;
            d.op = kFrac;
            d.end = p;
            return;
        }
        case 'E': {
            const int dg = r.at(p + 1);
            if (dg != '+' && dg != '-' && !isDigit(dg)) return;  // the end of the program
            bool minus = false;
            // The sign is consumed, and a sign with no digit after it is left to the character
            // loop.
            if (!isDigit(dg)) {
                ++p;
                minus = dg == '-';
                if (!isDigit(r.at(p + 1))) return;
            }
            // Because index saturates, a huge exponent is above kMaxFracDigits and goes to kSlow.
            const int32_t n = r.index(p);
            if (n > kMaxFracDigits) return;
            d.k = minus ? -n : n;
            d.op = kExp;
            d.end = p;
            return;
        }
        case 'h': {
            int dg = r.at(p + 1);
            // Only upper-case A-F count as hex digits. Without any, the command is kCold and end
            // stays -1.
            if (!isDigit(dg) && !(dg >= 'A' && dg <= 'F')) {
                d.op = kCold;  // hyperbolic functions
                return;
            }
            LD v = 0;
            for (;;) {
                dg = r.at(p + 1);
                const int h = isDigit(dg) ? dg - '0' : (dg >= 'A' && dg <= 'F') ? dg - 'A' + 10 : -1;
                if (h < 0) break;
                ++p;
                v = v * 16 + h;
            }
            d.v = v;
            setIxFrom(d, v);
            d.op = kLit;
            d.end = p;
            return;
        }
        case 'b': {
            LD v = 0;
            int dg;
            // With no binary digits, "b" reads as the literal 0 and ends on the "b" itself.
            while ((dg = r.at(p + 1)) == '0' || dg == '1') {
                ++p;
                v = v * 2 + (dg - '0');
            }
            d.v = v;
            setIxFrom(d, v);
            d.op = kLit;
            d.end = p;
            return;
        }
        case ';': {  // up to the line end (CR, and the LF after it); without one the region ends here
            for (int32_t i = p + 1; i <= lim; ++i) {
                if (pg[i] == '\r') {
                    d.op = kNop;
                    // end lands on the LF when one follows the CR directly, and on the CR
                    // otherwise.
                    d.end = i < lim && pg[i + 1] == '\n' ? i + 1 : i;
                    return;
                }
            }
            return;
        }
        case ':':
            // ":L" must be followed by digits and consumes all of them; any other ":" consumes
            // exactly one following character.
            if (r.at(p + 1) == 'L') {
                ++p;
                if (!isDigit(r.at(p + 1))) return;
                while (isDigit(r.at(p + 1))) ++p;
            } else {
                ++p;
            }
            d.op = kNop;
            d.end = p;
            return;
        case 'r':
            d.op = kSqrt;
            d.end = p;
            return;
        case 's':
        case 'c':
        case 't':
            // A "d" after s, c or t selects degrees, which is left to the general handler with end
            // still -1.
            if (r.at(p + 1) == 'd') {
                d.op = kCold;  // degrees
                return;
            }
            d.op = kSin;
            d.end = p;
            return;
        case 'u':
        case 'U':
        case 'g':
        case 'V':
        case '^':
        case 'Q':
        case 'q':
        case '>':
        case 'p':
        case 'e':
        case 'I':
        case 'F':
        case 'a':
        case 'l':
        case '!':
        case 'B':
        case 'A': d.op = kCold; return;
        default: return;  // returns to the host, errors: the character loop
    }
}

}  // namespace

// The byte form of the program; bytes are used as they are, with no 0x80 folding.
void decodeAt(const uint8_t* pg, int32_t start, int32_t lim, int32_t c, Ins& out) {
    decodeText(pg, start, lim, c, out);
}

void decodeAt(const char16_t* pg, int32_t start, int32_t lim, int32_t c, Ins& out) {
    decodeText(pg, start, lim, c, out);
}

}  // namespace qdec
