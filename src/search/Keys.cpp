/*
 * Turns the written form of a key chord into a KeyChord: each part before a "+" must be a modifier
 * word that sets its flag, and the rest is the key, upper-cased when it is a single character.
 */
#include "search/Keys.h"

namespace miqor {

namespace {
std::u16string upper(std::u16string s) {
    for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}
}  // namespace

bool parseKeyChord(const std::u16string& text, KeyChord& out) {
    out = KeyChord{};
    std::size_t i = 0;
    for (;;) {
        std::size_t plus = text.find(u'+', i);
        // A trailing "+" alone is the key "+".
        if (plus == std::u16string::npos || plus + 1 == text.size()) {
            std::u16string k = text.substr(i);
            if (k.empty()) return false;
            // Longer key names such as "Enter" keep their case as written; a single letter "a"
            // becomes "A".
            if (k.size() == 1) k = upper(k);
            out.key = k;
            return true;
        }
        std::u16string mod = upper(text.substr(i, plus - i));
        if (mod == u"SHIFT") out.shift = true;
        else if (mod == u"CTRL" || mod == u"CONTROL") out.ctrl = true;
        else if (mod == u"ALT") out.alt = true;
        else return false;
        i = plus + 1;
    }
}

}  // namespace miqor
