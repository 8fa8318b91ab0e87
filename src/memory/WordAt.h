// The word at the caret of a text box, as the search window takes its
// first find text and the help lookup takes its word.
#pragma once
#include <cstddef>
#include <string>

namespace miqor {

// The selection when selLen > 0. Otherwise the text from the caret (0-based)
// up to the first delimiter, at most 100 characters; when the character at
// the caret is itself a symbol ("[", "]", "{", "}", "\", "^", "_", the
// backquote, "~", "|", or a code from 33 to 64), that one character; a
// blank, tab, line end, full-width blank or "。" at the caret gives "".
std::u16string wordAtCaret(const std::u16string& text, size_t caret, size_t selLen);

}  // namespace miqor
