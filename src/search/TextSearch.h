// Literal search and replace over a whole text, and the small helpers of
// the search window: code entries, the visible form of a search text and
// the history lists. Texts are UTF-16; positions are 0-based indexes
// unless named otherwise. Nothing here knows the window or the machine.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace miqor {

// Simple case folding, one UTF-16 unit to one (full-width Latin too).
char16_t foldCase(char16_t c);
std::u16string foldCase(std::u16string_view s);

// First occurrence of needle at or after from; npos when there is none or
// the needle is empty (an empty search matches nothing).
std::size_t findText(std::u16string_view hay, std::u16string_view needle, std::size_t from, bool ci);

// Non-overlapping occurrences of needle in hay (0 for an empty needle).
std::size_t countText(std::u16string_view hay, std::u16string_view needle, bool ci);

// Every non-overlapping occurrence of needle in [from, to) of text replaced
// by repl, in one pass; the rest unchanged. Returns the count.
std::size_t replaceText(std::u16string& text, std::size_t from, std::size_t to, std::u16string_view needle,
                        std::u16string_view repl, bool ci);

// A code-search entry read as hexadecimal UTF-16 codes: 1 to 3 digits are
// padded to 4, 5 to 7 cut to 4, more than 8 cut to 8; 4 digits give one
// character, 8 digits two. Nothing when the entry is not hexadecimal;
// an empty text when the code is 0.
std::optional<std::u16string> hexCodes(std::u16string_view entry);
// The hex digits actually used for an entry (after padding and cutting).
std::u16string hexDigitsUsed(std::u16string_view entry);

// The visible form of a search text for messages: "Sp(空白)", "CRLF(改行)",
// ... for the single special texts, else blanks, line ends, tabs and "&"
// written as [Sp], [SJ], [CR], [LF], [Tb], [＆].
std::u16string visibleForm(std::u16string_view s);

// Adds a text at the top of a history list: cut to 125 characters when
// longer than 126, not added when empty or equal to one of the first ten
// entries, the list kept at 150 entries.
constexpr std::size_t kHistoryMax = 150;
void addHistory(std::vector<std::u16string>& list, std::u16string text);

}  // namespace miqor
