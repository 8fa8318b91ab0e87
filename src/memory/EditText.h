// Pure text functions of the editor: lines and byte columns of a position,
// the start of a line, fixed-width line breaking, the CSV column move and
// the line comparison of two texts. A line ends at a CR, with an optional
// LF after it belonging to the same line end. Positions are 0-based
// indexes into UTF-16 texts; lines and columns are 1-based.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miqor {

// Bytes of one character in CP932: 1 (ASCII, half-width katakana), 2
// (double-byte), or 1 for a unit without a CP932 form.
int cp932Width(char16_t c);

// Number of line ends (CRs) in s.
std::size_t countLineEnds(std::u16string_view s);
// Index where the line holding position p starts: after the last CR (and
// its LF) before p, 0 when there is none.
std::size_t lineStartOf(std::u16string_view s, std::size_t p);
// Index just after the line end of the line starting at `start` (the
// text's size for the last line), and the index of that line end.
std::size_t lineEndOf(std::u16string_view s, std::size_t start);
// Byte column of p within its line (1-based).
int64_t byteColumn(std::u16string_view s, std::size_t lineStart, std::size_t p);
// The position in the line starting at lineStart where byte column col
// begins: the first character whose byte count reaches the column, never
// beyond the line end, before a double-byte character that the column
// falls into. A column below 1 counts as 1.
std::size_t posOfByteColumn(std::u16string_view s, std::size_t lineStart, int64_t col);
// Start of line n (1-based): after the (n-1)-th line end; the end of the
// text when the text has fewer lines. Below 1 counts as 1.
std::size_t lineStartPos(std::u16string_view s, int64_t n);

// A caret position never splits a surrogate pair: moved before the pair.
std::size_t notInPair(std::u16string_view s, std::size_t p);

// Every CR and LF removed, then pieces of n characters joined by CR LF
// (a piece never splits a surrogate pair: it ends before the pair).
// Returns false (text unchanged) when n < 1 or n exceeds the text length.
bool breakLines(std::u16string& text, std::size_t n);

// The CSV column move: field a of every line goes to position b (1-based),
// the other fields keep their order. All lines are checked first; on a
// failure nothing changes.
struct CsvMoveResult {
    enum Kind { Done, Same, SourceMissing, TargetMissing } kind = Done;
    std::size_t line = 0;       // 1-based line that failed
    std::size_t lineStart = 0;  // its start index
    std::size_t rows = 0;       // rows moved
};
CsvMoveResult moveCsvColumn(std::u16string& text, std::size_t a, std::size_t b);
// Fields of one CSV line (a quoted field is one field even with commas).
std::vector<std::u16string_view> csvFields(std::u16string_view line);

// The lines of a text (CR with optional LF ends a line; an empty text is
// no lines; a final line end leaves an empty last line).
std::vector<std::u16string_view> splitLines(std::u16string_view s);
// First differing line at or after line `from` (1-based) of two line
// lists, comparing line counts too; 0 when none differs.
std::size_t firstDifference(const std::vector<std::u16string_view>& a, const std::vector<std::u16string_view>& b,
                            std::size_t from);
// How the comparison shows a line of the data text: "文字なし" for an empty
// or missing line, "タブ" for a lone tab, "空白" for one to three blanks.
std::u16string compareShowLine(const std::vector<std::u16string_view>& lines, std::size_t line);

}  // namespace miqor
