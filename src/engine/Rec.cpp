// The recording commands: "j" puts a text into the J memory whose number
// is in X, "J" shows, queries, converts and splits it, "U" reads numbers
// written after a label into memories.
#include <cmath>
#include <cstdlib>

#include "engine/Formats.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/RecText.h"
#include "engine/Words.h"

namespace miqor {

namespace {

std::u16string num(Long n) { return longText16(n); }

// A value-giving command: old X into Y, the result into X and IntX. In a
// native run the engine pushes Y itself when told a value came back.
void give(Machine& m, double v) {
    // In a native run (DLLSt 1) the old X is not copied into Y here; StsReg[150] is set to 2
    // instead. IntX changes only when v passes inLongRange, so an out-of-range result leaves IntX
    // holding its earlier value.
    if (m.DLLSt == 1) m.StsReg[150] = 2;
    else m.Y() = m.X();
    m.X() = v;
    if (inLongRange(v)) m.IntX() = toLong(v);
}

// Shared state of one j or J command: the machine, the procedure name that every error report
// carries, and the command letter those reports show. JSplit replaces proc, so later reports
// through the same Rec name the split procedure.
struct Rec {
    Machine& m;
    const char16_t* proc;
    char16_t cmd;  // 'j' or 'J'

    // x: the J memory numbered by X.
    bool jx(Long& x) {
        double v = m.X();
        // The range test runs on the double first, so NaN and far-off values are reported before
        // toLong is called. The second test checks the converted number for edge inputs such as
        // -0.5 or 22000.5.
        if (!(v >= -0.5 && v <= 22000.5)) {
            m.Err(ek::JEr, std::u16string(1, cmd), proc);
            return false;
        }
        x = toLong(v);
        if (x < 0 || x > 22000) {
            m.Err(ek::JEr, std::u16string(1, cmd), proc);
            return false;
        }
        return true;
    }

    // A parameter at PgPt + 1: digits, or "N" and digits naming an N
    // memory. False with no report when it does not start so (the caller
    // names the parameter); bad is set after a report.
    bool param(double& v, bool& bad) {
        bad = false;
        Long p = m.PgPt + 1;
        // When 'N' is not followed by a digit, false is returned and PgPt is left where it was, so
        // the 'N' is not consumed.
        bool viaN = m.at(p) == u'N';
        if (viaN) ++p;
        if (!(m.at(p) >= u'0' && m.at(p) <= u'9')) return false;
        double n = 0;
        while (m.at(p) >= u'0' && m.at(p) <= u'9') {
            n = n * 10 + (m.at(p) - u'0');
            ++p;
        }
        // PgPt ends on the last digit read, so the caller's next look at PgPt + 1 sees the
        // character after the number.
        m.PgPt = p - 1;
        if (viaN) {
            // Only an N memory number is bounded here. A plain number stays unbounded until the
            // caller's own range check.
            if (n > 2050) {
                m.Err(ek::NEr, std::u16string(1, cmd), proc);
                bad = true;
                return false;
            }
            n = m.MemN[static_cast<size_t>(n)];
            // Example: N12 with MemN[12] = 3.6 gives v = 4. A non-finite value, or one beyond
            // ±2147483647, gives -1, which every range check below rejects.
            if (!std::isfinite(n) || std::fabs(n) > 2147483647.0) n = -1;
            else n = std::nearbyint(n);
        }
        v = n;
        return true;
    }
    // A parameter that must be there: reports msg when it is not.
    bool need(double& v, const std::u16string& msg) {
        bool bad = false;
        if (param(v, bad)) return true;
        // When param has already reported (bad), no second report is made.
        if (!bad) m.Err(ek::ErMsg, msg, proc);
        return false;
    }
    // A J memory number parameter.
    bool jParam(Long& a, const std::u16string& msg) {
        double v = 0;
        if (!need(v, msg)) return false;
        // v is already a whole number here, either from plain digits or from nearbyint, so the
        // cast below loses nothing. A -1 from a bad N memory fails this test.
        if (!(v >= 0 && v <= 22000)) {
            m.Err(ek::JEr, std::u16string(1, cmd), proc);
            return false;
        }
        a = static_cast<Long>(v);
        return true;
    }
    bool indexIn(double v, double hi, const char16_t* kind, Long& out) {
        // The bound is inclusive and v is truncated. The callers pass 20050 for M, 2050 for N and
        // 22000 for J; NaN fails the test.
        if (!(v >= 0 && v <= hi)) {
            m.Err(kind, std::u16string(1, cmd), proc);
            return false;
        }
        out = static_cast<Long>(v);
        return true;
    }
    // A "," before the next parameter.
    bool comma() {
        if (m.at(m.PgPt + 1) != u',') return false;
        ++m.PgPt;
        return true;
    }
    // "+" after a text form: append.
    bool plus() {
        if (m.at(m.PgPt + 1) != u'+') return false;
        ++m.PgPt;
        return true;
    }
    std::u16string& J(Long i) { return m.MemJ[static_cast<size_t>(i)]; }
    // J10..J22000 keep at most TxtEx characters of a copied text.
    void limit(Long x) {
        // A TxtEx of 0 or less means no limit, and J0..J9 are never cut.
        if (x >= 10 && m.cfg.TxtEx > 0 && J(x).size() > static_cast<size_t>(m.cfg.TxtEx))
            J(x).resize(static_cast<size_t>(m.cfg.TxtEx));
    }
    void set(Long x, std::u16string t, bool append, bool limited) {
        if (append) J(x) += t;
        else J(x) = std::move(t);
        // Callers pass limited for texts taken from other memories or bulk sources: j=, jD, jCb,
        // j# and j&.
        if (limited) limit(x);
    }
    // This only sets a caption on L2 and is not an Err, so on its own it does not stop the
    // command.
    void noData(const std::u16string& what) { m.ui.setCaption(LblId::L2, what + u"にデータがない"); }
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---------------------------------------------------------------------------
// j

static void jRcTr(Machine& m) {
    Rec r{m, u"jRcTr", u'j'};
    Long x = 0;
    if (!r.jx(x)) return;
    const char16_t c = m.at(m.PgPt + 1);
    // The sub-command letter is consumed before the switch, so each case's parameter readers start
    // at the character after it.
    ++m.PgPt;  // on the sub-command letter
    double v = 0;
    Long a = 0;
    switch (c) {
        case u'M': {
            if (!r.need(v, u"jM_") || !r.indexIn(v, 20050, ek::MEr, a)) return;
            // Example: jM5 with X = 3 puts the decimal text of MemM[5] into J3.
            r.set(x, num(m.MemM[a]), false, false);
            return;
        }
        case u'N': {
            if (!r.need(v, u"jN_") || !r.indexIn(v, 2050, ek::NEr, a)) return;
            r.set(x, numText16(m.MemN[a]), false, false);
            return;
        }
        case u'=': {
            if (!r.jParam(a, u"j=_")) return;
            // When a equals x the text is already in place, so it is only cut to TxtEx.
            if (a != x) r.set(x, r.J(a), false, true);
            else r.limit(x);
            return;
        }
        case u'+': {
            Long p[4] = {0, 0, 0, 0};
            int n = 0;
            static const char16_t* msgs[] = {u"j+_ ", u"j+__ ", u"j+___ ", u"j+___ "};
            // Reading stops after the fourth number even when a comma follows, and that comma is
            // left unread. Fewer than two numbers reports the second parameter as missing.
            for (;;) {
                if (!r.jParam(p[n], msgs[n])) return;
                ++n;
                if (n == 4 || !r.comma()) break;
            }
            if (n < 2) {
                m.Err(ek::ErMsg, msgs[1], r.proc);
                return;
            }
            if (p[0] == x) {
                // Appending to itself grows the memory in place.
                for (int i = 1; i < n; ++i) {
                    if (p[i] == x) {
                        std::u16string copy = r.J(x);
                        r.J(x) += copy;
                    } else {
                        r.J(x) += r.J(p[i]);
                    }
                }
            } else {
                // The join is built in a temporary so that x, appearing among the later
                // parameters, still supplies its old text. Example: X = 3 with j+1,3 gives J1
                // followed by the old J3.
                std::u16string t = r.J(p[0]);
                for (int i = 1; i < n; ++i) t += r.J(p[i]);
                r.J(x) = std::move(t);
            }
            r.limit(x);
            return;
        }
        case u';': {
            // The text read from the program replaces J[x] and is not cut to TxtEx.
            Word w = ChrTrL(m, 1, 0, u"E");
            if (!w.ok) return;
            r.set(x, std::move(w.text), false, false);
            return;
        }
        case u'[': {
            Word w = ChrTr1(m, 1, 0, u']', u"N", u"E");
            if (!w.ok) return;
            // plus() runs after the bracketed text is read, so a '+' right after ']' makes this
            // append.
            r.set(x, std::move(w.text), r.plus(), false);
            return;
        }
        // ']', L, R, T and S each put one fixed piece of text; a following '+' appends it instead
        // of replacing.
        case u']': r.set(x, u"]", r.plus(), false); return;
        case u'D': {
            std::u16string t = m.tb.dataTextAll();
            r.set(x, std::move(t), r.plus(), true);
            return;
        }
        case u'C':
            // Only "Cb" is accepted; it takes the clipboard text.
            if (m.at(m.PgPt + 1) != u'b') {
                m.Err(ek::ErMsg, u"jC_ ", r.proc);
                return;
            }
            ++m.PgPt;
            r.set(x, m.ui.clipboardText(), r.plus(), true);
            return;
        case u'L': r.set(x, u"\n", r.plus(), false); return;
        case u'R':
            // "RL" gives CR LF; a bare R gives CR only.
            if (m.at(m.PgPt + 1) == u'L') {
                ++m.PgPt;
                r.set(x, u"\r\n", r.plus(), false);
            } else {
                r.set(x, u"\r", r.plus(), false);
            }
            return;
        case u'T': r.set(x, u"\t", r.plus(), false); return;
        case u'S': {
            // SJ gives a full-width space and Sc a semicolon. Any other next character gives a
            // half-width space and is left unread.
            const char16_t d = m.at(m.PgPt + 1);
            std::u16string t = u" ";
            if (d == u'J') t = u"　";
            else if (d == u'c') t = u";";
            if (d == u'J' || d == u'c') ++m.PgPt;
            r.set(x, t, r.plus(), false);
            return;
        }
        case u'Z': r.J(x).clear(); return;
        case u'A':
        case u'a':
        case u'U':
        case u'u':
        case u'B':
        case u'W':
        case u'K':
        case u'H':
        case u'O':
        case u'J':
        case u'j': {
            // src refers to J[a]. The converted text is built in full before it is assigned, so a
            // may equal x. Only the hex conversions stop on an empty source; the others write the
            // empty result. No TxtEx cut is made.
            if (!r.jParam(a, u"j" + std::u16string(1, c) + u"_")) return;
            const std::u16string& src = r.J(a);
            const bool hex = c == u'A' || c == u'a' || c == u'U' || c == u'u';
            if (hex && src.empty()) {
                r.noData(u"J" + num(a));
                return;
            }
            std::u16string t;
            switch (c) {
                case u'A': t = hexOfCp932(src); break;
                case u'a': t = cp932OfHex(src); break;
                case u'U': t = hexOfUtf16(src); break;
                case u'u': t = utf16OfHex(src); break;
                case u'B': t = toHalfWidth(src); break;
                case u'W': t = toFullWidth(src); break;
                case u'K': t = toKatakana(src); break;
                case u'H': t = toHiragana(src); break;
                case u'O': t = toProper(src); break;
                case u'J': t = toUpper(src); break;
                default: t = toLower(src); break;
            }
            r.J(x) = std::move(t);
            return;
        }
        case u'b':
        case u'd':
        case u't':
        case u'h': {
            if (!r.need(v, u"j" + std::u16string(1, c) + u"_") || !r.indexIn(v, 2050, ek::NEr, a)) return;
            const double n = m.MemN[a];
            // d and t write degreeText of the N memory, with t selecting its second form. b and h
            // write binary or hex text; the range test uses the rounded value, but toLong receives
            // n itself.
            if (c == u'd' || c == u't') {
                bool out = false;
                r.J(x) = degreeText(n, c == u't', out);
                return;
            }
            if (!inLongRange(std::nearbyint(n))) {
                m.Err(ek::TmpMEr, u"j" + std::u16string(1, c), r.proc);
                return;
            }
            r.J(x) = c == u'b' ? binText(toLong(n)) : hexText(toLong(n));
            return;
        }
        case u'#':
        case u'&': {
            const char16_t d = m.at(m.PgPt + 1);
            // j# and j& read TxtM0..TxtM3. An empty TxtM only sets a caption and the write still
            // happens, so j# clears J[x] and j& leaves it as it was, apart from the TxtEx cut.
            if (!(d >= u'0' && d <= u'3')) {
                m.Err(ek::ErMsg, u"j" + std::u16string(1, c) + u"_", r.proc);
                return;
            }
            ++m.PgPt;
            const int n = d - u'0';
            const std::u16string& t = m.tb.TxtM[static_cast<size_t>(n)];
            if (t.empty()) r.noData(u"TxtM" + num(n));
            r.set(x, t, c == u'&', true);
            return;
        }
        default: m.Err(ek::ErMsg, u"j_ ", r.proc); return;
    }
}

// ---------------------------------------------------------------------------
// J

namespace {

// CmNTr: a number at the start of a text.
bool CmNTr(Machine& m, const std::u16string& t, double& v, const char16_t* proc) {
    // An optional sign or point is read, then any run of digits and points, then an optional
    // exponent that starts only with upper-case 'E'. Anything after the number is ignored, and a
    // lone sign or point is rejected. Example: "  -12.5E+3xyz" passes "-12.5E+3" to strtod, giving
    // -12500.
    size_t i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    auto fail = [&](const std::u16string& msg) {
        m.Err(ek::ErMsg, msg, proc);
        return false;
    };
    if (i >= t.size()) return fail(u"文字がない");
    const size_t start = i;
    char16_t c = t[i];
    if (!(isDigit(c) || c == u'+' || c == u'-' || c == u'.'))
        return fail(u"数字でない [" + std::u16string(1, c) + u"]");
    ++i;
    while (i < t.size() && (isDigit(t[i]) || t[i] == u'.')) ++i;
    if (i - start == 1 && !isDigit(c)) return fail(u"+ - .");
    if (i < t.size() && t[i] == u'E') {
        if (i + 1 < t.size() && isDigit(t[i + 1])) {
            i += 2;
        } else if (i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-')) {
            if (!(i + 2 < t.size() && isDigit(t[i + 2]))) return fail(u"E+_,  E-_");
            i += 3;
        } else {
            return fail(u"E_,  E_");
        }
        while (i < t.size() && isDigit(t[i])) ++i;
    }
    std::string s;
    // Every unit in this range is an ASCII digit, sign, point or 'E', so narrowing to char keeps
    // it exact. strtod stops at a second point, so "1.2.3" gives 1.2.
    for (size_t k = start; k < i; ++k) s += static_cast<char>(t[k]);
    v = std::strtod(s.c_str(), nullptr);
    // strtod returns ±HUGE_VAL when the magnitude is too large, which isfinite catches.
    if (!std::isfinite(v)) {
        m.PlatErr(kErrOverflow, u"オーバーフローしました。", proc);
        return false;
    }
    return true;
}

// Case-insensitive compare of ASCII and full-width letters.
std::u16string fold(const std::u16string& s) { return toLower(s); }

size_t countOf(const std::u16string& h, const std::u16string& n) {
    if (n.empty()) return 0;
    size_t c = 0;
    // Matches do not overlap: "aaaa" searched for "aa" counts 2. An empty needle counts 0.
    for (size_t p = h.find(n); p != std::u16string::npos; p = h.find(n, p + n.size())) ++c;
    return c;
}

std::u16string replaceAll(const std::u16string& src, const std::u16string& what, const std::u16string& with, bool ci) {
    if (what.empty()) return src;
    // Matches are found in the folded copy, but text is copied out of src. The positions line up
    // because toLower maps each unit to exactly one unit.
    const std::u16string hay = ci ? fold(src) : src;
    const std::u16string needle = ci ? fold(what) : what;
    std::u16string o;
    size_t a = 0;
    for (size_t p = hay.find(needle); p != std::u16string::npos; p = hay.find(needle, a)) {
        o.append(src, a, p - a);
        o += with;
        a = p + needle.size();
    }
    o.append(src, a, std::u16string::npos);
    return o;
}

}  // namespace

// JJ and Ju: the fields of J[x] from field n on into memories a..b.
static void JSplit(Machine& m, Rec& r, Long x, bool numbers) {
    const char16_t* proc = numbers ? u"JURc" : u"JJRc";
    r.proc = proc;
    const std::u16string head = numbers ? u"Ju" : u"JJ";
    const std::u16string U = numbers ? u"JU" : u"JJ";
    const char16_t d = m.at(m.PgPt + 1);
    ++m.PgPt;
    char16_t kind = 0;
    // d picks the separator: c or C a comma, s or S a space, L a CR. Upper-case C and S, and every
    // Ju, drop CR and LF at the start of each field; L removes every CR and LF inside a field.
    bool okD = numbers ? (d == u'C' || d == u'S') : (d == u'c' || d == u'C' || d == u's' || d == u'S' || d == u'L');
    if (!okD) {
        m.Err(ek::ErMsg, U + u"_  (" + std::u16string(1, d) + u")", proc);
        return;
    }
    if (numbers) {
        kind = m.at(m.PgPt + 1);
        ++m.PgPt;
        if (kind != u'M' && kind != u'N') {
            m.Err(ek::ErMsg, u"J" + std::u16string(1, d) + u"_  (" + std::u16string(1, kind) + u")", proc);
            return;
        }
    }
    const std::u16string pre = numbers ? u"Ju" : u"JJ" + std::u16string(1, d);
    double n = 0, a = 0, b = 0;
    if (!r.need(n, pre + u"_")) return;
    if (!r.comma() || !r.need(a, pre + u"__")) {
        // This report is made only while AbortCd is 0, so a missing comma gets a report of its
        // own.
        if (m.AbortCd == 0) m.Err(ek::ErMsg, pre + u"__", proc);
        return;
    }
    if (!r.comma() || !r.need(b, pre + u"___")) {
        if (m.AbortCd == 0) m.Err(ek::ErMsg, pre + u"___", proc);
        return;
    }
    // Ju writes into M or N memories, bounded at 20050 or 2050; JJ writes into J memories, bounded
    // at 22000.
    const double hi = !numbers ? 22000 : kind == u'M' ? 20050 : 2050;
    const char16_t* rk = !numbers ? ek::JEr : kind == u'M' ? ek::MEr : ek::NEr;
    Long ia = 0, ib = 0;
    if (!r.indexIn(a, hi, rk, ia) || !r.indexIn(b, hi, rk, ib)) return;
    if (ib < ia) {
        m.Err(ek::ErMsg, U + u"  スタートメモリ ＞ 終了メモリ", proc);
        return;
    }
    const std::u16string text = r.J(x);  // x may be among the targets
    const char16_t delim = (d == u'c' || d == u'C') ? u',' : (d == u's' || d == u'S') ? u' ' : u'\r';
    const bool skipBreaks = d == u'C' || d == u'S' || numbers;
    // X becomes 0 first, with the old X going to Y. When all of a..b get filled, X stays 0 even if
    // the text ended on the last field.
    give(m, 0);
    size_t pos = 0;
    Long field = 1;
    Long target = ia;
    // Fields are counted from 1, and an n below 1 starts at the first field.
    const Long first = n < 1 ? 1 : static_cast<Long>(std::fmin(n, 2147483647.0));
    // An empty text writes nothing and leaves target at ia, so X becomes ia - 1. Example: "a,b,c"
    // with d = c, n = 2 and memories 10..20 puts "b" in J10 and "c" in J11, then sets X to 11.
    bool ended = text.empty();
    while (!ended && target <= ib) {
        size_t e = text.find(delim, pos);
        if (e == std::u16string::npos) {
            e = text.size();
            ended = true;
        }
        if (field >= first) {
            std::u16string f = text.substr(pos, e - pos);
            if (d == u'L') {
                std::u16string g;
                for (char16_t ch : f)
                    if (ch != u'\r' && ch != u'\n') g += ch;
                f.swap(g);
            } else if (skipBreaks) {
                size_t k = 0;
                while (k < f.size() && (f[k] == u'\r' || f[k] == u'\n')) ++k;
                f.erase(0, k);
            }
            if (numbers) {
                double v = 0;
                // An empty field is not parsed and writes 0.
                if (!f.empty() && !CmNTr(m, f, v, proc)) return;
                if (kind == u'M') {
                    if (!inLongRange(v)) {
                        m.Err(ek::TmpMEr, u"Ju", proc);
                        return;
                    }
                    m.MemM[target] = toLong(v);
                } else {
                    m.MemN[target] = v;
                }
            } else {
                r.J(target) = std::move(f);
            }
            ++target;
        }
        ++field;
        pos = e + 1;
    }
    if (target <= ib) {  // the text ended first: the last memory written
        m.X() = static_cast<double>(target - 1);
        m.IntX() = target - 1;
    }
}

static void JShwTr(Machine& m) {
    Rec r{m, u"JShwTr", u'J'};
    Long x = 0;
    if (!r.jx(x)) return;
    const char16_t c = m.at(m.PgPt + 1);
    ++m.PgPt;
    std::u16string& jx = r.J(x);
    const std::u16string jn = u"J" + num(x);
    // soft only puts a caption and lets the command go on with the empty text. hard and needJ
    // report an error and stop it.
    auto soft = [&] {
        if (jx.empty()) r.noData(jn);
    };
    auto hard = [&] {
        if (!jx.empty()) return true;
        m.Err(ek::ErMsg, jn + u"にデータがない", r.proc);
        return false;
    };
    auto needJ = [&](Long a) {
        if (!r.J(a).empty()) return true;
        m.Err(ek::ErMsg, u"J" + num(a) + u"にデータがない", r.proc);
        return false;
    };
    auto name = [&](int k) { return u"J" + std::u16string(1, c) + std::u16string(static_cast<size_t>(k), u'_'); };
    Long a = 0, b = 0, cc = 0;
    double v = 0;
    switch (c) {
        case u'\'': m.cv.print(jx); return;
        case u'"': m.tb.appendDataText(jx); return;
        case u'`': m.ui.setCaption(LblId::L2, jx); return;
        case u'D':
            soft();
            // The data text box is named J<x>.TXT, for example J7.TXT.
            m.tb.DtTxtBxName = jn + u".TXT";
            m.tb.DTxt32Rc(jx);
            m.ui.showDataText();
            return;
        case u'C':
            // Cb copies J[x] to the clipboard. A bare C gives its length in UTF-16 units.
            if (m.at(m.PgPt + 1) == u'b') {
                ++m.PgPt;
                m.ui.setClipboardText(jx);
                return;
            }
            soft();
            give(m, static_cast<double>(jx.size()));
            return;
        case u'B':
            soft();
            give(m, static_cast<double>(cp932Length(jx)));
            return;
        case u'A': {
            if (!hard()) return;
            // An ASCII unit gives its own code; any other gives its lowest CP932 code, or 0x3F
            // when there is none.
            unsigned code = jx[0] < 0x80 ? jx[0] : cp932Code(jx[0]);
            give(m, code ? code : 0x3F);
            return;
        }
        case u'U':
            if (!hard()) return;
            give(m, jx[0]);
            return;
        case u'L':
            soft();
            // Only CR LF pairs are counted, so "a\r\nb" gives 1.
            give(m, static_cast<double>(countOf(jx, u"\r\n")));
            return;
        case u'E':
        case u'e': {
            soft();
            if (!r.jParam(a, name(1))) return;
            // The result is 0 when equal and 1 when not; E compares case-folded copies. An empty
            // J[x] only sets a caption.
            bool eq = c == u'E' ? fold(jx) == fold(r.J(a)) : jx == r.J(a);
            give(m, eq ? 0 : 1);
            return;
        }
        case u'F':
        case u'f':
        case u'P':
        case u'p': {
            if (!r.jParam(a, name(1))) return;
            if (!hard() || !needJ(a)) return;
            // F and P ignore case. F counts non-overlapping matches; P gives the 1-based position
            // of the first match, or 0. Example: "abcabc" searched for "bc" gives 2 for both.
            const bool ci = c == u'F' || c == u'P';
            const std::u16string h = ci ? fold(jx) : jx, n = ci ? fold(r.J(a)) : r.J(a);
            if (c == u'F' || c == u'f') give(m, static_cast<double>(countOf(h, n)));
            else {
                size_t p = h.find(n);
                give(m, p == std::u16string::npos ? 0 : static_cast<double>(p + 1));
            }
            return;
        }
        case u'R':
        case u'r': {
            if (!r.jParam(a, name(1))) return;
            if (!r.comma() || !r.jParam(b, name(2))) {
                if (m.AbortCd == 0) m.Err(ek::ErMsg, name(2), r.proc);
                return;
            }
            if (!r.comma() || !r.jParam(cc, name(3))) {
                if (m.AbortCd == 0) m.Err(ek::ErMsg, name(3), r.proc);
                return;
            }
            if (!needJ(a) || !needJ(b)) return;
            // J[x] gets J[a] with every J[b] replaced by J[cc]; R ignores case. J[cc] may be
            // empty, which deletes the matches, and x may equal a.
            jx = replaceAll(r.J(a), r.J(b), r.J(cc), c == u'R');
            return;
        }
        case u'S': {
            if (!r.jParam(a, name(1))) return;
            // sc stays -1 when no third parameter follows, which means "to the end".
            double sb = 0, sc = -1;
            if (!r.comma() || !r.need(sb, name(2))) {
                if (m.AbortCd == 0) m.Err(ek::ErMsg, name(2), r.proc);
                return;
            }
            if (r.comma() && !r.need(sc, name(3))) return;
            if (!needJ(a)) return;
            const std::u16string& src = r.J(a);
            if (sb < 1) sb = 1;
            if (sb > static_cast<double>(src.size())) {
                m.Err(ek::ErMsg, u"JS  スタート位置が不正", r.proc);
                return;
            }
            const size_t from = static_cast<size_t>(sb) - 1;
            size_t len = std::u16string::npos;
            // A length below 1, or one that runs past the end, takes the rest of the text.
            // Example: J[a] = "abcdef" with start 3 and length 2 gives "cd"; with length 10 it
            // gives "cdef".
            if (sc >= 1 && from + static_cast<size_t>(sc) <= src.size()) len = static_cast<size_t>(sc);
            std::u16string t = src.substr(from, len);
            jx = std::move(t);
            return;
        }
        case u'M':
        case u'N': {
            if (!r.need(v, name(1))) return;
            if (!r.indexIn(v, c == u'M' ? 20050 : 2050, c == u'M' ? ek::MEr : ek::NEr, a)) return;
            if (!hard()) return;
            double n = 0;
            // The number is read from the start of J[x] and stored in M or N memory a. An M value
            // outside inLongRange is an error.
            if (!CmNTr(m, jx, n, u"CmNTr")) return;
            if (c == u'M') {
                if (!inLongRange(n)) {
                    m.Err(ek::TmpMEr, u"JM", r.proc);
                    return;
                }
                m.MemM[a] = toLong(n);
            } else {
                m.MemN[a] = n;
            }
            return;
        }
        case u'#':
        case u'&': {
            const char16_t d = m.at(m.PgPt + 1);
            // Unlike j#, only TxtM1..TxtM3 are allowed. # replaces the text and names it, for
            // example M2MJ.TXT; & appends.
            if (!(d >= u'1' && d <= u'3')) {
                m.Err(ek::ErMsg, u"J" + std::u16string(1, c) + u"_", r.proc);
                return;
            }
            ++m.PgPt;
            soft();
            const size_t n = static_cast<size_t>(d - u'0');
            if (c == u'#') {
                m.tb.TxtM[n] = jx;
                m.tb.TxtMName[n] = u"M" + num(static_cast<Long>(n)) + u"MJ.TXT";
            } else {
                m.tb.TxtM[n] += jx;
            }
            return;
        }
        case u'J':
            if (!hard()) return;
            JSplit(m, r, x, false);
            return;
        case u'u':
            if (!hard()) return;
            JSplit(m, r, x, true);
            return;
        default: m.Err(ek::ErMsg, u"J_ ", r.proc); return;
    }
}

// ---------------------------------------------------------------------------
// U

static void URc(Machine& m) {
    const char16_t* proc = u"URc";
    double lbl = m.X();
    if (!(lbl >= -0.5 && lbl <= 10000.5)) {
        m.Err(ek::LEr, u"U", proc);
        return;
    }
    // X names a label. Its table entry must lie strictly inside the program text, between 1 and
    // PgLen, or the command stops.
    const Long lp = m.LblTbl[static_cast<size_t>(toLong(lbl))];
    if (lp <= 1 || lp >= m.PgLen) {
        m.Err(ek::ErMsg, u"U  Lbl", proc);
        return;
    }
    m.NmbrTr(1, 1);
    if (m.AbortCd) return;
    double a = m.NmbrReg;
    const char16_t c = m.at(m.PgPt + 1);
    ++m.PgPt;
    // A lower-case m, n or x is shifted to upper case by subtracting 32 and marks the range as N
    // memory numbers. Example: a = 3 and b = 5 use the values of N3 and N5 as the range.
    const char16_t k = (c == u'm' || c == u'n' || c == u'x') ? static_cast<char16_t>(c - 32) : c;
    if (k != u'M' && k != u'N' && k != u'X') {
        m.Err(ek::ErMsg, u"U__", proc);
        return;
    }
    m.NmbrTr(1, 1);
    if (m.AbortCd) return;
    double b = m.NmbrReg;
    if (c != k) {  // the range comes from N memories
        if (!(a <= 2050) || !(b <= 2050)) {
            m.Err(ek::NEr, u"U", proc);
            return;
        }
        a = m.MemN[static_cast<size_t>(a)];
        b = m.MemN[static_cast<size_t>(b)];
    }
    const double hi = k == u'M' ? 20050 : k == u'N' ? 2050 : 1050;
    const char16_t* rk = k == u'M' ? ek::MEr : k == u'N' ? ek::NEr : ek::XEr;
    // The bounds allow half a unit on each side for rounding by toLong: M 0..20050, N 0..2050, X
    // 0..1050.
    if (!(a >= -0.5 && a <= hi + 0.5) || !(b >= -0.5 && b <= hi + 0.5)) {
        m.Err(rk, u"U", proc);
        return;
    }
    const Long ia = toLong(a), ib = toLong(b);
    const Long saved = m.PgPt;
    // The numbers are read from the program text after the label. PgPt is restored afterwards, so
    // the command itself continues where it was.
    m.PgPt = lp + 1;  // just after the label's digits
    for (Long i = ia; i <= ib; ++i) {
        m.NTrInt();
        if (m.AbortCd) return;
        if (m.NTrIntEnd) {
            m.PgPt = saved;
            m.Err(ek::ErMsg, u"U  テキストの最後を超えている", proc);
            return;
        }
        const double v = m.NmbrReg;
        // Unlike JM and Ju, an M value out of range is clamped to the 32-bit limits instead of
        // reported.
        if (k == u'M') m.MemM[i] = inLongRange(v) ? toLong(v) : (v > 0 ? 2147483647 : (-2147483647 - 1));
        else if (k == u'N') m.MemN[i] = v;
        else m.MemX[static_cast<size_t>(i)] = v;
    }
    m.PgPt = saved;
}

void Machine::RecTr() {
    // subs.command gets the first chance at each command character. Of the rest, only j and J are
    // handled by name; every other character goes to URc.
    if (subs.command(*this, PgCh)) return;
    switch (PgCh) {
        case u'j': jRcTr(*this); break;
        case u'J': JShwTr(*this); break;
        default: URc(*this); break;
    }
}

}  // namespace miqor
