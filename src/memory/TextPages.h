// Paging of long texts. The main text box shows one page of the whole text
// at a time; the data text box shows only its first page and keeps the rest
// as a hidden tail. The functions here only find the boundaries; the caller
// cuts the strings. Positions are character indexes (UTF-16 units, CR LF
// counted as two), 0-based unless named otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace miqor {

// How far back from a nominal boundary a line end is looked for.
constexpr std::size_t kPageBreakSearch = 200;

// One page of a text: characters [start, end) are shown.
struct PageCut {
    std::size_t start = 0, end = 0;
    int32_t page = -1;  // -1 empty text, 0 not paged, else the page number shown
    int32_t pageN = 1;  // number of pages (at least 1)
    int32_t sft = 0;    // start lies this far before its nominal position
    int32_t cut = 0;    // end lies this far before its nominal position
};

// Number of pages of a text of length len with page size P (at least 1).
int32_t pageCount(std::size_t len, int32_t P);

// Page c of the text (c is clamped to 1..pageN). Page 1 of a text of at
// most P characters is the whole text, not paged. A page never ends
// between a CR and its LF, nor inside a surrogate pair.
PageCut pageAt(std::u16string_view all, int32_t P, int32_t c);

// The page that holds the 1-based absolute position p of the text (the page
// after it when p lies in the part cut off the end of its nominal page).
int32_t pageOfPos(std::u16string_view all, int32_t P, std::size_t p);

// The data text box shows characters [0, n) of its text and keeps the rest
// as its hidden tail; a tail cut at a line end starts with that line's CR.
std::size_t dataBoxLen(std::u16string_view all, int32_t P);

}  // namespace miqor
