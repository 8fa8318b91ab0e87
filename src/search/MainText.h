// The paged main text as the editor and the search see it: the whole
// text, the absolute caret, moves by the page conversion, and whole-text
// changes that are one undo step. The one place here that reads the
// machine's paging state.
#pragma once
#include <cstdint>
#include <string>

namespace miqor {

class Machine;

namespace maintext {

// The whole text (front + shown page + rear). Joined again only when the
// shown page no longer matches the last join.
const std::u16string& whole(Machine& m);
int64_t length(Machine& m);
// 0-based absolute caret, and the selection of the box.
int64_t caret(Machine& m);
int64_t selectionLength(Machine& m);
std::u16string selectedText(Machine& m);
// Moves the caret to a 0-based absolute position, showing its page (never
// inside a surrogate pair), selects len characters and refreshes the
// cursor display.
void moveTo(Machine& m, int64_t p0, int64_t len = 0);
// Shows page n (clamped) with the caret at its start.
void showPage(Machine& m, int64_t n);
// Replaces the whole text as one undo step: marks it changed, shows
// page 1 and puts the caret at p0.
void replaceWhole(Machine& m, std::u16string text, int64_t p0);
// Replaces [p0, p0 + len) by text as an edit of the box when it lies on
// the shown page (else as a whole-text change); the caret stays at p0.
void replaceAt(Machine& m, int64_t p0, int64_t len, const std::u16string& text);
// Line number (1-based) of the first line of the shown page.
int64_t pageFirstLine(Machine& m);

}  // namespace maintext
}  // namespace miqor
