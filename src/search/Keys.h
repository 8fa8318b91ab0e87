// A key with its modifiers, written as in menus and in miqor-run's steps:
// "F3", "Shift+Alt+A", "Ctrl+3", "Alt+J". The window builds the same form
// from its key events, so one table of keys serves both.
#pragma once
#include <string>

namespace miqor {

struct KeyChord {
    bool shift = false, ctrl = false, alt = false;
    std::u16string key;  // "A".."Z", "0".."9", "F1".."F12", "Enter", "Up", "Delete", ...
    bool is(const char16_t* k, bool s = false, bool c = false, bool a = false) const {
        return key == k && shift == s && ctrl == c && alt == a;
    }
    bool plain() const { return !shift && !ctrl && !alt; }
};

// Parses "Shift+Ctrl+Alt+KEY" (modifiers in any order, case ignored for
// them); false when the text names no key.
bool parseKeyChord(const std::u16string& text, KeyChord& out);

}  // namespace miqor
