/*
 * Picks the search or help word at a caret: the selection if there is one, else a single symbol
 * character, else the run up to a delimiter, capped at 100 characters.
 */
#include "memory/WordAt.h"

namespace miqor {

namespace {
bool isSymbol(char16_t c) {
    switch (c) {
        case u'[':
        case u']':
        case u'{':
        case u'}':
        case u'\\':
        case u'^':
        case u'_':
        case u'`':
        case u'~':
        case u'|': return true;
        // The range 33 to 64 includes the digits, so a number at the caret yields only its first
        // digit.
        default: return c >= 33 && c <= 64;
    }
}
bool isDelimiter(char16_t c) {
    return isSymbol(c) || c == u' ' || c == u'\u3000' || c == u'。' || c == u'\t' || c == u'\n' || c == u'\r';
}
}  // namespace

std::u16string wordAtCaret(const std::u16string& text, size_t caret, size_t selLen) {
    // Clamping keeps substr from throwing when the caret lies past the end.
    if (caret > text.size()) caret = text.size();
    if (selLen > 0) return text.substr(caret, selLen);
    if (caret >= text.size()) return {};
    char16_t c = text[caret];
    if (isSymbol(c)) return std::u16string(1, c);
    size_t end = caret;
    while (end < text.size() && end - caret < 100 && !isDelimiter(text[end])) ++end;
    return text.substr(caret, end - caret);
}

}  // namespace miqor
