/*
 * Trims blanks and quotes from a program specification, then peels an optional trailing layout
 * mark "n#" and native mark "*" off its end, leaving the path.
 */
#include "settings/ProgSpec.h"

namespace miqor {

namespace {
bool trimmable(char16_t c) { return c == u' ' || c == u'"' || c == u'\''; }

void trimEnd(std::u16string& s) {
    while (!s.empty() && trimmable(s.back())) s.pop_back();
}
}  // namespace

std::u16string trimSpecText(const std::u16string& text) {
    size_t b = 0;
    while (b < text.size() && trimmable(text[b])) ++b;
    std::u16string s = text.substr(b);
    trimEnd(s);
    return s;
}

ProgSpec readProgSpec(const std::u16string& text) {
    ProgSpec r;
    std::u16string s = trimSpecText(text);
    bool layoutTaken = false;
    for (;;) {
        // Each mark is taken at most once, and the loop retries so either order works. For
        // example, "a.exe 3#*" loses "*" and then "3#", giving native true, layout 3 and the path
        // "a.exe".
        if (!layoutTaken && !s.empty() && s.back() == u'#') {
            s.pop_back();
            int n = 0;
            if (!s.empty()) {
                char16_t d = s.back();
                // Any other character before "#" is still dropped and gives layout 0; a lone "#"
                // leaves nothing to drop.
                if (d >= u'0' && d <= u'5') n = d - u'0';
                s.pop_back();
            }
            r.layout = n;
            layoutTaken = true;
            trimEnd(s);
            continue;
        }
        if (!r.native && !s.empty() && s.back() == u'*') {
            s.pop_back();
            r.native = true;
            trimEnd(s);
            continue;
        }
        break;
    }
    r.path = s;
    return r;
}

}  // namespace miqor
