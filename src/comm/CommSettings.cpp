/*
 * Parses and checks the two communication settings texts, CmSet and CmCnt, and reads a number out
 * of a text with CmmcNTr. FieldSplitter walks a text one field at a time, each field ended by its
 * separator. readCmSet and readCmCnt pull their fields in a fixed order and check each one. Both
 * return a list of messages that is empty when the text is accepted. readCmSet writes each value
 * into its output as soon as that value passes, while readCmCnt assigns its whole result only
 * after all nine fields pass.
 */
#include "comm/CommSettings.h"

#include <cmath>
#include <cstdlib>

namespace miqor {

// Gives the separator a readable name for the "がない" message; blanks, tabs and '&' get words, and
// any other character names itself.
std::u16string separatorName(char16_t sep) {
    switch (sep) {
        case u' ': return u"空白";
        case u'　': return u"空白(日本字)";
        case u'\t': return u"タブ";
        case u'&': return u"＆";
        default: return std::u16string(1, sep);
    }
}

// pos_ is the 1-based position of the last separator taken, so reading starts one character after
// it and skips leading spaces (the field's end is not trimmed). A carriage return, or the end of
// the text, reached before the separator gives an error. With a comma separator, "12,34," gives
// "12" (pos_ 3), then "34" (pos_ 6).
std::optional<std::u16string> FieldSplitter::next(std::u16string& error) {
    size_t p = pos_ + 1;  // 1-based: one character on
    while (p <= t_.size() && t_[p - 1] == u' ') ++p;
    size_t start = p;
    for (size_t q = p; q <= t_.size(); ++q) {
        char16_t c = t_[q - 1];
        if (c == u'\r') break;
        if (c == sep_) {
            pos_ = q;
            return t_.substr(start - 1, q - start);
        }
    }
    error = separatorName(sep_) + u"がない";
    return std::nullopt;
}

// pos_ is the 1-based position of the last separator, so as a 0-based index it points just past
// it; the result is empty once the whole text is used.
std::u16string FieldSplitter::rest() const { return pos_ < t_.size() ? t_.substr(pos_) : std::u16string(); }

namespace {

// Only ASCII spaces and tabs are trimmed; an ideographic space stays.
std::u16string trim(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
    return s.substr(a, b - a);
}

// A whole decimal number (blanks around allowed); nothing when not one.
std::optional<double> number(const std::u16string& s) {
    std::u16string t = trim(s);
    if (t.empty() || t.size() > 40) return std::nullopt;
    std::string a;
    for (char16_t c : t) {
        if (c > 0x7F) return std::nullopt;
        a += static_cast<char>(c);
    }
    char* end = nullptr;
    double v = std::strtod(a.c_str(), &end);
    if (!end || *end || !std::isfinite(v)) return std::nullopt;
    if (a.find_first_of("xXpPnNiI") != std::string::npos) return std::nullopt;
    return v;
}

// The value must be whole and no larger than 2e9 in magnitude, so it fits a 32-bit long; "3.0"
// gives 3 and "3.5" gives nothing.
std::optional<long> integer(const std::u16string& s) {
    auto v = number(s);
    if (!v || *v != std::floor(*v) || std::fabs(*v) > 2e9) return std::nullopt;
    return static_cast<long>(*v);
}

std::u16string num16(long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

// Fields come in this order: port 1..16, input buffer 1024..32500, output buffer 512..32500, then
// handshake 0..3 and the rest as line settings. Mode 2 stops after the three sizes. Values are
// stored as they pass, so a later failure leaves earlier fields of out already changed. "CmSet
// の設定が正しくない" carries the 1-based number of the field that failed.
std::vector<std::u16string> readCmSet(const std::u16string& text, int mode, CmSetValues& out) {
    std::vector<std::u16string> errs;
    FieldSplitter sp(text);
    auto fail = [&](int n) {
        errs.push_back(u"CmSet の設定が正しくない " + num16(n));
        return errs;
    };
    auto field = [&](std::u16string& f) {
        std::u16string e;
        auto v = sp.next(e);
        if (!v) {
            errs.push_back(e);
            errs.push_back(u"CmSet の記述が正しくない");
            return false;
        }
        f = *v;
        return true;
    };
    std::u16string f;
    if (!field(f)) return errs;
    auto port = integer(f);
    if (!port || *port < 1 || *port > 16) return fail(1);
    out.port = static_cast<int>(*port);
    if (!field(f)) return errs;
    auto in = integer(f);
    if (!in || *in < 1024 || *in > 32500) return fail(2);
    out.inSize = static_cast<int>(*in);
    if (!field(f)) return errs;
    auto o = integer(f);
    if (!o || *o < 512 || *o > 32500) return fail(3);
    out.outSize = static_cast<int>(*o);
    if (mode == 2) return errs;
    if (!field(f)) return errs;
    auto h = integer(f);
    if (!h || *h < 0 || *h > 3) return fail(4);
    out.handshake = static_cast<int>(*h);
    out.line = sp.rest();
    LineSettings ls;
    // The parsed LineSettings is thrown away; this only checks the text, and out.line keeps the
    // raw text.
    if (!parseLineSettings(out.line, ls)) return fail(5);
    return errs;
}

// Expects exactly four comma-separated, trimmed fields: speed 50..4000000, one parity letter
// N/E/O/M/S in either case, data bits 5..8, and stop bits. Stop bits are stored in halves, so "1"
// gives 2, "2" gives 4, and "1.5" gives 3 only with 5 data bits. "9600,n,8,1" gives 9600, 'N', 8,
// 2. out is written only on success.
bool parseLineSettings(const std::u16string& text, LineSettings& out) {
    std::vector<std::u16string> f;
    size_t s = 0;
    for (;;) {
        size_t e = text.find(u',', s);
        f.push_back(trim(text.substr(s, e == std::u16string::npos ? std::u16string::npos : e - s)));
        if (e == std::u16string::npos) break;
        s = e + 1;
    }
    if (f.size() != 4) return false;
    auto sp = integer(f[0]);
    if (!sp || *sp < 50 || *sp > 4000000) return false;
    if (f[1].size() != 1) return false;
    char16_t p = f[1][0];
    if (p >= u'a' && p <= u'z') p = static_cast<char16_t>(p - 32);
    if (p != u'N' && p != u'E' && p != u'O' && p != u'M' && p != u'S') return false;
    auto db = integer(f[2]);
    if (!db || *db < 5 || *db > 8) return false;
    int halves;
    if (f[3] == u"1") halves = 2;
    else if (f[3] == u"2") halves = 4;
    else if (f[3] == u"1.5" && *db == 5) halves = 3;
    else return false;
    out.speed = *sp;
    out.parity = static_cast<char>(p);
    out.dataBits = static_cast<int>(*db);
    out.stopHalves = halves;
    out.text = text;
    return true;
}

std::u16string CmCntValues::joined() const {
    std::u16string s;
    // Rebuilds the nine fields with commas between them and none at the end.
    for (int i = 0; i < 9; ++i) s += (i ? u"," : u"") + fields[i];
    return s;
}

// Only these thirteen codes are accepted as the binary-send field (field ⑥ of CmCnt).
bool isBinarySendKind(const std::u16string& v) {
    static const char16_t* ok[] = {u"BF", u"PF", u"SF", u"VF", u"QF", u"P", u"p",
                                   u"B0", u"B1", u"B2", u"B3", u"QT", u"QD"};
    for (auto* k : ok)
        if (v == k) return true;
    return false;
}

std::vector<std::u16string> readCmCnt(const std::u16string& text, int outBufSize, CmCntValues& out) {
    std::vector<std::u16string> errs;
    // The added comma gives the ninth field a closing separator; any fields after the ninth are
    // ignored.
    std::u16string t = text + u",";
    FieldSplitter sp(t);
    CmCntValues v;
    for (int i = 0; i < 9; ++i) {
        std::u16string e;
        auto f = sp.next(e);
        if (!f) {
            errs.push_back(e);
            errs.push_back(u"CmCnt の記述が正しくない");
            return errs;
        }
        v.fields[i] = *f;
    }
    auto fail = [&](int n) {
        errs.push_back(u"CmCnt の設定が正しくない " + num16(n));
        return errs;
    };
    const auto& F = v.fields;
    {  // ①
        const std::u16string& a = F[0];
        bool ok = a == u"P" || a == u"p" || a == u"T" || a == u"t" || a == u"D" || a == u"d" || a == u"F" || a == u"f";
        if (a.size() == 2 && (a[0] == u'#' || a[0] == u'+') && a[1] >= u'0' && a[1] <= u'3') ok = true;
        if (a.size() >= 2 && (a[0] == u'J' || a[0] == u'j')) ok = true;
        if (!ok) return fail(1);
        v.rcvRc = a;
    }
    {  // ②
        // ② Fractional and negative values are allowed; the magnitude must be 10..65530 and is
        // then truncated, so "-12.7" gives 12.
        auto n = number(F[1]);
        if (!n || std::fabs(*n) < 10 || std::fabs(*n) > 65530) return fail(2);
        v.interval = static_cast<int>(std::fabs(*n));
    }
    {  // ③
        auto n = integer(F[2]);
        if (!n || (*n != 0 && *n != 1)) return fail(3);
        v.txEDetect = static_cast<int>(*n);
    }
    {  // ④
        auto n = number(F[3]);
        if (!n || *n < 0) return fail(4);
        // ④ Any non-negative number, rounded down.
        v.rTxtLim = std::floor(*n);
    }
    {  // ⑤
        // ⑤ Unlike ①, this field is case-sensitive; J takes any rest, and '#' may be followed by
        // 0..3.
        const std::u16string& a = F[4];
        bool ok = a == u"TF" || a == u"T" || a == u"D";
        if (a.size() == 2 && a[0] == u'#' && a[1] >= u'0' && a[1] <= u'3') ok = true;
        if (a.size() >= 2 && a[0] == u'J') ok = true;
        if (!ok) return fail(5);
        v.sndT = a;
    }
    if (!isBinarySendKind(F[5])) return fail(6);
    v.sndB = F[5];
    {  // ⑦
        auto n = integer(F[6]);
        if (!n || *n < 1) return fail(7);
        // ⑦ A piece size larger than the output buffer gets its own message rather than a numbered
        // one.
        if (*n > outBufSize) {
            errs.push_back(u"分けて送信する文字数が送信バッファーより多い");
            return errs;
        }
        v.sndChrNmb = static_cast<int>(*n);
    }
    if (F[7] != u"N" && F[7] != u"T") return fail(8);
    v.sndSt = F[7];
    if (F[8] != u"N" && F[8] != u"T" && F[8] != u"E" && F[8] != u"TE") return fail(9);
    v.sndEnd = F[8];
    out = v;
    return errs;
}

// pos is a 0-based index here, unlike FieldSplitter. After any spaces the number must start with a
// digit, sign or dot. Digits and dots are gathered, then an optional E with optional sign and
// digits; reading stops at the first other character and the rest is ignored. "J12abc" from
// position 1 gives 12. A lone sign or dot is refused, and so is an E that has no digits after it.
std::optional<double> CmmcNTr(const std::u16string& t, size_t pos, std::u16string& error) {
    size_t p = pos;
    while (p < t.size() && t[p] == u' ') ++p;
    if (p >= t.size()) {
        error = u"文字がない";
        return std::nullopt;
    }
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    char16_t c0 = t[p];
    if (!digit(c0) && c0 != u'+' && c0 != u'-' && c0 != u'.') {
        error = u"数字でない [" + std::u16string(1, c0) + u"]";
        return std::nullopt;
    }
    std::string a(1, static_cast<char>(c0));
    ++p;
    while (p < t.size() && (digit(t[p]) || t[p] == u'.')) a += static_cast<char>(t[p++]);
    if (p < t.size() && (t[p] == u'E' || t[p] == u'e')) {
        size_t q = p + 1;
        if (q < t.size() && digit(t[q])) {
            a += 'E';
        } else if (q < t.size() && (t[q] == u'+' || t[q] == u'-')) {
            if (q + 1 < t.size() && digit(t[q + 1])) {
                a += 'E';
                a += static_cast<char>(t[q]);
                ++q;
            } else {
                error = u"E+_,  E-_";
                return std::nullopt;
            }
        } else {
            error = u"E_,  E_";
            return std::nullopt;
        }
        while (q < t.size() && digit(t[q])) a += static_cast<char>(t[q++]);
    }
    if (a == "+" || a == "-" || a == ".") {
        error = u"+ - .";
        return std::nullopt;
    }
    char* end = nullptr;
    double v = std::strtod(a.c_str(), &end);
    // An overflowing value such as "1E999" is refused with the same message.
    if (!std::isfinite(v)) {
        error = u"+ - .";
        return std::nullopt;
    }
    return v;
}

}  // namespace miqor
