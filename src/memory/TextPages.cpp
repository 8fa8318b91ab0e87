#include "memory/TextPages.h"

namespace miqor {

namespace {
inline bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A cut at index pos must not split a surrogate pair.
std::size_t safeCut(std::u16string_view s, std::size_t pos) {
    if (pos > 0 && pos < s.size() && isHigh(s[pos - 1]) && isLow(s[pos])) return pos - 1;
    return pos;
}

// Looks for a CR at the 1-based window positions kHi, kHi-1, ..., kLo
// (window starting at index base). Returns the page length up to and
// including the line end (CR, or CR LF when an LF follows anywhere in the
// text), or 0 when the window holds no CR.
std::size_t findLineEnd(std::u16string_view all, std::size_t base, std::size_t kHi, std::size_t kLo) {
    if (kLo < 1) kLo = 1;
    for (std::size_t k = kHi; k >= kLo; --k) {
        std::size_t i = base + k - 1;
        if (i < all.size() && all[i] == u'\r') {
            if (i + 1 < all.size() && all[i + 1] == u'\n') return k + 1;
            return k;
        }
        if (k == kLo) break;
    }
    return 0;
}

std::size_t lowBound(std::size_t k) { return k > kPageBreakSearch ? k - kPageBreakSearch : 1; }
}  // namespace

int32_t pageCount(std::size_t len, int32_t P) {
    if (P <= 0 || len == 0) return 1;
    std::size_t n = (len + static_cast<std::size_t>(P) - 1) / static_cast<std::size_t>(P);
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

PageCut pageAt(std::u16string_view all, int32_t Pi, int32_t c) {
    PageCut r;
    const std::size_t L = all.size();
    if (Pi <= 0 || L <= static_cast<std::size_t>(Pi)) {
        r.page = L == 0 ? -1 : 0;
        r.end = L;
        return r;
    }
    const std::size_t P = static_cast<std::size_t>(Pi);
    r.pageN = pageCount(L, Pi);
    if (c < 1) c = 1;
    if (c > r.pageN) c = r.pageN;
    r.page = c;
    const std::size_t cc = static_cast<std::size_t>(c);
    // Start of the page.
    if (cc == 1) {
        r.start = 0;
    } else {
        std::size_t base = P * (cc - 2);
        std::size_t k = findLineEnd(all, base, P, lowBound(P));
        r.start = k ? base + k : safeCut(all, P * (cc - 1));
    }
    // End of the page.
    if (c == r.pageN) {
        r.end = L;
    } else {
        std::size_t nominal = P * cc;
        std::size_t lenR = nominal - r.start;
        std::size_t k = findLineEnd(all, r.start, lenR, lowBound(lenR));
        r.end = k ? r.start + k : safeCut(all, nominal);
    }
    r.sft = static_cast<int32_t>(static_cast<int64_t>(P * (cc - 1)) - static_cast<int64_t>(r.start));
    r.cut = c == r.pageN ? 0 : static_cast<int32_t>(static_cast<int64_t>(P * cc) - static_cast<int64_t>(r.end));
    return r;
}

int32_t pageOfPos(std::u16string_view all, int32_t P, std::size_t p) {
    if (P <= 0 || all.size() <= static_cast<std::size_t>(P)) return all.empty() ? -1 : 0;
    if (p < 1) p = 1;
    std::size_t c = (p + static_cast<std::size_t>(P) - 1) / static_cast<std::size_t>(P);
    int32_t n = pageCount(all.size(), P);
    if (c > static_cast<std::size_t>(n)) c = static_cast<std::size_t>(n);
    PageCut pc = pageAt(all, P, static_cast<int32_t>(c));
    if (pc.end < p && pc.page < n) return pc.page + 1;
    return pc.page;
}

std::size_t dataBoxLen(std::u16string_view all, int32_t Pi) {
    if (Pi <= 0 || all.size() <= static_cast<std::size_t>(Pi)) return all.size();
    const std::size_t P = static_cast<std::size_t>(Pi);
    for (std::size_t k = P; k >= lowBound(P); --k) {
        if (all[k - 1] == u'\r') return k - 1;
        if (k == 1) break;
    }
    return safeCut(all, P);
}

}  // namespace miqor
