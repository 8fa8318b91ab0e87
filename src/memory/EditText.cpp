/*
 * Maps UTF-16 positions to lines and CP932 byte columns and back, breaks texts into fixed-width
 * lines in place, moves CSV columns and compares line lists. Lines are found with lineEndOf, which
 * stops at a CR, and lineBreakLen, which sizes the line end at that CR as 1 or 2, so a lone LF is
 * ordinary content everywhere. Only breakLines and moveCsvColumn change the text they get; the
 * others return indexes, views or new strings.
 */
#include "memory/EditText.h"

#include <algorithm>
#include <cstring>

#include "memory/Codec.h"

namespace miqor {

namespace {
inline bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of the line end at index i, counting a LF right after the CR, so that the next line
// starts after both.
std::size_t lineBreakLen(std::u16string_view s, std::size_t i) {
    // s[i] == CR
    return i + 1 < s.size() && s[i + 1] == u'\n' ? 2 : 1;
}
}  // namespace

// A unit that has a single-byte code is one column, even where a
// two-byte code reads as it too.
int cp932Width(char16_t c) { return cp932LowestCode(c) > 0xFF ? 2 : 1; }

std::size_t countLineEnds(std::u16string_view s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), u'\r'));
}

// Walks back from p to the nearest line end; an LF ends a line only when a CR comes right before
// it, so a lone LF stays inside the line.
std::size_t lineStartOf(std::u16string_view s, std::size_t p) {
    if (p > s.size()) p = s.size();
    std::size_t i = p;
    while (i > 0) {
        char16_t c = s[i - 1];
        if (c == u'\r') return i;
        if (c == u'\n' && i >= 2 && s[i - 2] == u'\r') return i;
        --i;
    }
    return 0;
}

std::size_t lineEndOf(std::u16string_view s, std::size_t start) {
    for (std::size_t i = start; i < s.size(); ++i)
        if (s[i] == u'\r') return i;
    return s.size();
}

// Adds each unit's CP932 width to 1: for "aあb" and p = 2 the column is 1 + 1 + 2 = 4.
int64_t byteColumn(std::u16string_view s, std::size_t lineStart, std::size_t p) {
    int64_t col = 1;
    if (p > s.size()) p = s.size();
    for (std::size_t i = lineStart; i < p; ++i) col += cp932Width(s[i]);
    return col;
}

// For "aあb" and col 3, 'a' brings c to 2, then 2 + 2 passes 3, so the loop stops and returns 1,
// the index before あ.
std::size_t posOfByteColumn(std::u16string_view s, std::size_t lineStart, int64_t col) {
    if (col < 1) col = 1;
    std::size_t end = lineEndOf(s, lineStart);
    int64_t c = 1;
    std::size_t i = lineStart;
    while (i < end && c < col) {
        int w = cp932Width(s[i]);
        if (c + w > col) break;  // the column lies inside this character
        c += w;
        ++i;
    }
    return notInPair(s, i);
}

// Counts CRs from the start; for n = 3 it returns the index just after the second CR and any LF
// that follows it.
std::size_t lineStartPos(std::u16string_view s, int64_t n) {
    if (n <= 1) return 0;
    int64_t line = 1;
    const char16_t* d = s.data();
    const std::size_t len = s.size();
    for (std::size_t i = 0; i < len; ++i) {
        if (d[i] != u'\r') continue;
        if (++line == n) return i + lineBreakLen(s, i);
    }
    return len;
}

std::size_t notInPair(std::u16string_view s, std::size_t p) {
    if (p > 0 && p < s.size() && isHigh(s[p - 1]) && isLow(s[p])) return p - 1;
    return p;
}

// The bound n > text.size() is checked against the length before line breaks are removed.
bool breakLines(std::u16string& text, std::size_t n) {
    if (n < 1 || n > text.size()) return false;
    // Line breaks out, in place.
    std::size_t len = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != u'\r' && text[i] != u'\n') text[len++] = text[i];
    text.resize(len);
    // Where each piece ends: never inside a surrogate pair.
    std::vector<std::size_t> ends;
    ends.reserve(len / n + 1);
    for (std::size_t i = 0; i < len;) {
        std::size_t cut = notInPair(text, std::min(len, i + n));
        // This only happens for n = 1, where the cut before a pair falls back to the piece's own
        // start and would never advance.
        if (cut == i) cut = std::min(len, i + 2);  // a piece of one unit holds the whole pair
        ends.push_back(cut);
        i = cut;
    }
    if (ends.empty()) return true;
    // The pieces move right from the last one, CR LF between them: no
    // second copy of a text of several megabytes.
    const std::size_t total = len + 2 * (ends.size() - 1);
    // For a 7-unit text and n = 3, the ends are 3, 6 and 7, so total = 7 + 2 × 2 = 11:
    // "abc\r\ndef\r\ng". Each piece moves right by two units per break before it, so copying the
    // last piece first never overwrites a piece not yet moved.
    text.resize(total);
    char16_t* d = text.data();
    std::size_t w = total;
    for (std::size_t k = ends.size(); k-- > 0;) {
        const std::size_t start = k ? ends[k - 1] : 0;
        const std::size_t count = ends[k] - start;
        w -= count;
        std::memmove(d + w, d + start, count * sizeof(char16_t));
        if (k) {
            d[--w] = u'\n';
            d[--w] = u'\r';
        }
    }
    return true;
}

// Fields are views that keep their quotes and doubled quotes; after a closing quote, anything up
// to the next comma stays in the same field, an unclosed quote runs to the end of the line, and an
// empty line or a final comma gives an empty field.
std::vector<std::u16string_view> csvFields(std::u16string_view line) {
    std::vector<std::u16string_view> f;
    std::size_t i = 0;
    for (;;) {
        std::size_t start = i;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        }
        while (i < line.size() && line[i] != u',') ++i;
        f.push_back(line.substr(start, i - start));
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return f;
}

namespace {
struct Row {
    std::size_t start, end, next;  // content [start, end), line end [end, next)
};
// Content and line end of each row are kept apart so that moveCsvColumn can copy every row's own
// line end unchanged; an empty text has no rows.
std::vector<Row> csvRows(std::u16string_view s) {
    std::vector<Row> rows;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t e = lineEndOf(s, i);
        std::size_t next = e < s.size() ? e + lineBreakLen(s, e) : e;
        rows.push_back({i, e, next});
        i = next;
    }
    return rows;
}
}  // namespace

CsvMoveResult moveCsvColumn(std::u16string& text, std::size_t a, std::size_t b) {
    CsvMoveResult r;
    if (a == b) {
        r.kind = CsvMoveResult::Same;
        return r;
    }
    // The field views point into text, so text is replaced only once out is complete.
    std::u16string_view s = text;
    std::vector<Row> rows = csvRows(s);
    // Check every line first: the move is all or nothing.
    std::vector<std::vector<std::u16string_view>> fields;
    fields.reserve(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        fields.push_back(csvFields(s.substr(rows[k].start, rows[k].end - rows[k].start)));
        std::size_t n = fields.back().size();
        if (n < a || n < b) {
            // When a line lacks both fields, SourceMissing is reported.
            r.kind = n < a ? CsvMoveResult::SourceMissing : CsvMoveResult::TargetMissing;
            r.line = k + 1;
            r.lineStart = rows[k].start;
            return r;
        }
    }
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        auto& f = fields[k];
        // Erase first, then insert at b - 1: fields x,y,z with a = 1 and b = 3 become y,z,x. Every
        // line has at least max(a, b) fields, so b - 1 is within range after the erase.
        std::u16string_view moved = f[a - 1];
        f.erase(f.begin() + static_cast<std::ptrdiff_t>(a - 1));
        f.insert(f.begin() + static_cast<std::ptrdiff_t>(b - 1), moved);
        for (std::size_t j = 0; j < f.size(); ++j) {
            if (j) out += u',';
            out.append(f[j]);
        }
        out.append(s.substr(rows[k].end, rows[k].next - rows[k].end));
    }
    r.rows = rows.size();
    text = std::move(out);
    return r;
}

std::vector<std::u16string_view> splitLines(std::u16string_view s) {
    std::vector<std::u16string_view> lines;
    if (s.empty()) return lines;
    std::size_t i = 0;
    for (;;) {
        std::size_t e = lineEndOf(s, i);
        lines.push_back(s.substr(i, e - i));
        if (e >= s.size()) break;
        i = e + lineBreakLen(s, e);
        // A text ending in a line end gets an empty last line: "a\r\n" gives "a" and "".
        if (i >= s.size()) {
            lines.push_back(s.substr(s.size()));
            break;
        }
    }
    return lines;
}

// A line that is present in one list but missing from the other counts as different: for identical
// first two lines and lists of 2 and 3 lines, the result is 3.
std::size_t firstDifference(const std::vector<std::u16string_view>& a, const std::vector<std::u16string_view>& b,
                            std::size_t from) {
    if (from < 1) from = 1;
    std::size_t n = std::max(a.size(), b.size());
    for (std::size_t k = from - 1; k < n; ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k]) return k + 1;
    return 0;
}

std::u16string compareShowLine(const std::vector<std::u16string_view>& lines, std::size_t line) {
    if (line < 1 || line > lines.size()) return u"文字なし";
    std::u16string_view l = lines[line - 1];
    if (l.empty()) return u"文字なし";
    if (l == u"\t") return u"タブ";
    // The blank test runs only on a non-empty line, since an empty line returned earlier.
    if (l.size() <= 3 && l.find_first_not_of(u' ') == std::u16string_view::npos) return u"空白";
    return std::u16string(l);
}

}  // namespace miqor
