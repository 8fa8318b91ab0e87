/*
 * Builds and reads the framing that travels on the serial line. The sender makes a header from a
 * kind and a size, a trailer with a name and byte count, and control frames that end in the
 * end-of-data byte. The receiver finds the header, turns its size code back into a readable size,
 * takes the name and count from the trailer, and narrows a received name to one that can be
 * stored. Cp932Stream holds a lead byte that ends one read in pending_ until the next feed or
 * finish, and hands only complete bytes to the lenient decoder.
 */
#include "comm/Transfer.h"

#include <algorithm>

#include "memory/Codec.h"

namespace miqor {

// The size code is the digit count minus one. For n = 32500, d = "32500", e = 4 and the code is
// '4', so kind "BF" gives "|BF|_34_": eight characters whenever the kind has two. Zero gives "00",
// and seventeen or more digits give 'G'.
std::string transferHeader(const std::string& kind, uint64_t n) {
    std::string d = std::to_string(n);
    size_t e = d.size() - 1;
    char code;
    if (e <= 9) code = static_cast<char>('0' + e);
    else if (e <= 15) code = static_cast<char>('A' + (e - 10));
    else code = 'G';
    return "|" + kind + "|_" + d[0] + code + "_";
}

std::string fileTrailer(const std::string& name, uint64_t bytes) {
    return "\r\n|" + (name.empty() ? std::string(" ") : name) + "|_" + std::to_string(bytes) + "B";
}

// With abortFrame, one extra end-of-data byte comes before the CR LF. The text is appended as
// given, with no conversion.
std::string controlFrame(const std::string& text, bool abortFrame) {
    std::string f;
    if (abortFrame) f += kEod;
    f += "\r\n" + text + "\r\n";
    f += kEod;
    return f;
}

bool isBinaryKind(const std::u16string& k) {
    static const char16_t* ks[] = {u"BF", u"PF", u"SF", u"VF", u"QF", u"BM", u"PM", u"SM", u"VM", u"QM"};
    for (auto* x : ks)
        if (k == x) return true;
    return false;
}
bool isFileKind(const std::u16string& k) { return k == u"TF" || isBinaryKind(k); }
bool isCipherKind(const std::u16string& k) { return k == u"QF" || k == u"QM"; }

namespace {
char16_t up(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
// Case-insensitive for ASCII letters only, searching from index from. An empty needle matches at
// from while from is within the text.
size_t findNoCase(const std::u16string& h, const std::u16string& n, size_t from = 0) {
    if (n.empty()) return from <= h.size() ? from : std::u16string::npos;
    for (size_t i = from; i + n.size() <= h.size(); ++i) {
        size_t k = 0;
        while (k < n.size() && up(h[i + k]) == up(n[k])) ++k;
        if (k == n.size()) return i;
    }
    return std::u16string::npos;
}
}  // namespace

std::u16string recogniseHeader(const std::u16string& text, size_t& p) {
    p = 0;
    size_t i = findNoCase(text, u"|_");
    if (i == std::u16string::npos) return u"T";
    // pos is the 1-based position of the '|' in "|_". At least three characters must come before
    // it, and the character at 1-based pos+4 must be '_'. For "|BF|_34_", i = 3 and pos = 4,
    // text[7] is '_', and kind = text.substr(1, 2) = "BF". The leading bar itself is not checked.
    size_t pos = i + 1;  // 1-based
    if (pos < 4 || text.size() < pos + 4 || text[pos + 4 - 1] != u'_') return u"T";
    std::u16string kind = text.substr(pos - 3, 2);
    p = pos;
    if (isFileKind(kind) || kind == u"TM") return kind;
    // An unknown kind resets p, so callers see no header at all.
    p = 0;
    return u"T";
}

// Reads the first digit at index 5 and the size code at index 6, so the header must start the
// text. For "|BF|_34_", code '4' selects "0K", which gives "3" + "0K" = "30K" and the text "BF
// 30K[B](K=1000, M=1000K)".
std::u16string headerSizeText(const std::u16string& kind, const std::u16string& header) {
    static const char16_t* suffix[] = {u"",    u"0", u"00", u"K",   u"0K", u"00K", u"M",   u"0M",
                                       u"00M", u"G", u"0G", u"00G", u"T",  u"0T",  u"00T", u"P"};
    std::u16string size;
    if (header.size() >= 7) {
        char16_t d = header[5], c = header[6];
        int ci = -1;
        if (c >= u'0' && c <= u'9') ci = c - u'0';
        else if (c >= u'A' && c <= u'F') ci = c - u'A' + 10;
        if (c == u'G') size = u"10^16≦";
        else if (ci >= 0) size = std::u16string(1, d) + suffix[ci];
        else size = u"不明";
    } else {
        size = u"不明";
    }
    return kind + u"  " + size + (kind == u"TM" ? u"[字]" : u"[B]") + u"(K=1000, M=1000K)";
}

std::u16string trailerName(const std::u16string& tr) {
    size_t a = tr.find(u'|');
    if (a == std::u16string::npos) return {};
    size_t b = tr.find(u"|_", a + 1);
    if (b == std::u16string::npos) return {};
    return tr.substr(a + 1, b - a - 1);
}

// The count starts after the first '_' anywhere in the trailer and ends at the first B or b. A
// missing B, no digits, any non-digit between them, or a running value above 10^18 before another
// digit all give -1.
long long trailerBytes(const std::u16string& tr) {
    size_t a = tr.find(u'_');
    if (a == std::u16string::npos) return -1;
    size_t b = a + 1;
    while (b < tr.size() && tr[b] != u'B' && tr[b] != u'b') ++b;
    if (b >= tr.size() || b == a + 1) return -1;
    long long v = 0;
    for (size_t i = a + 1; i < b; ++i) {
        if (tr[i] < u'0' || tr[i] > u'9') return -1;
        if (v > 1'000'000'000'000'000LL) return -1;
        v = v * 10 + (tr[i] - u'0');
    }
    return v;
}

// The blank checks run twice: once on the name as given, and again after the directory part (up to
// the last / or \) and control characters are dropped, since dropping them can leave a blank or
// dotted name. The work-file comparison upper-cases ASCII only, so "rcvtmp.txt" is refused too.
std::u16string safeReceivedName(const std::u16string& name) {
    static const char16_t* blanks[] = {u" ", u"  ", u".", u" .", u". ", u" . ", u".."};
    for (auto* b : blanks)
        if (name == b) return {};
    size_t cut = name.find_last_of(u"/\\");
    std::u16string base = cut == std::u16string::npos ? name : name.substr(cut + 1);
    std::u16string r;
    for (char16_t c : base)
        if (c >= 0x20 && c != 0x7F) r += c;
    if (r.empty() || r == u"." || r == u".." || r.size() > 100) return {};
    for (auto* b : blanks)
        if (r == b) return {};
    // Names of the work files kept in the folder.
    static const char16_t* work[] = {u"RCVTMP.TXT", u"BTXTTMP.TXT", u"CMSNDTMP.BNR", u"CMSNDTMPQ.TXT",
                                     u"QTTMP.TXT",  u"MMDTTMP.TXT", u"TMP.TXT",      u"QOR.INI"};
    std::u16string u;
    for (char16_t c : r) u += up(c);
    for (auto* w : work)
        if (u == w) return {};
    return r;
}

namespace {
bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
}  // namespace

std::u16string decodeCp932Lenient(const std::string& bytes) {
    if (auto d = decodeCp932(bytes)) return *d;
    std::u16string out;
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // A lead byte with a byte after it is tried as a pair. If the pair fails, only the lead is
        // tried and the next byte starts the next step. Whatever still fails becomes U+FFFD, so
        // decoding never stops early.
        size_t n = (isLead(b) && i + 1 < bytes.size()) ? 2 : 1;
        auto d = decodeCp932(bytes.substr(i, n));
        if (!d && n == 2) {
            n = 1;
            d = decodeCp932(bytes.substr(i, 1));
        }
        out += d ? *d : std::u16string(1, u'\uFFFD');
        i += n;
    }
    return out;
}

// The scan steps over pairs from the start of the joined bytes, so end marks where the last whole
// character ends. Only a lead byte in the final position is kept in pending_: feeding a lone lead
// byte returns nothing, and the next feed's first byte completes the pair.
std::u16string Cp932Stream::feed(const std::string& bytes) {
    std::string b = pending_ + bytes;
    pending_.clear();
    // Find where the last complete character ends.
    size_t i = 0, end = 0;
    while (i < b.size()) {
        if (isLead(static_cast<unsigned char>(b[i]))) {
            if (i + 1 >= b.size()) break;
            i += 2;
        } else {
            i += 1;
        }
        end = i;
    }
    pending_ = b.substr(end);
    b.resize(end);
    return decodeCp932Lenient(b);
}

// Decodes a lead byte left over from the last feed and empties pending_. With nothing pending it
// returns an empty text.
std::u16string Cp932Stream::finish() {
    std::string p;
    p.swap(pending_);
    return p.empty() ? std::u16string() : decodeCp932Lenient(p);
}

}  // namespace miqor
