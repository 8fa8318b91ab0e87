/*
 * Parses what the user typed at a prompt: handlers are registered per mode name, and input text is
 * split into absolute numbers read in the C locale. promptNumbers always returns at least one
 * value, so promptMemoryNo can take front() without checking.
 */
#include "engine/Prompt.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace miqor {

bool PromptModes::apply(const std::u16string& mode, const std::u16string& text) const {
    auto it = modes_.find(mode);
    // An unknown mode and a mode whose handler is empty both return false without calling
    // anything.
    if (it == modes_.end() || !it->second) return false;
    it->second(text);
    return true;
}

namespace {
double leadingValue(const std::u16string& t) {
    // The "C" locale makes "." the decimal point whatever the process locale is.
    static locale_t cloc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string a;
    for (char16_t c : t) {
        // Only the leading run of number characters is kept, so "12ab" reads as 12. An empty run
        // gives 0.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'E' || c == u'e')) break;
        a += static_cast<char>(c);
    }
    double v = strtod_l(a.c_str(), nullptr, cloc);
    return std::isfinite(v) ? v : 0;
}
}  // namespace

std::vector<double> promptNumbers(const std::u16string& text) {
    std::vector<double> r;
    size_t p = 0;
    for (;;) {
        while (p < text.size() && (text[p] == u' ' || text[p] == u'\u3000')) ++p;
        size_t c = text.find(u',', p);
        std::u16string field;
        if (c == std::u16string::npos) {
            size_t e = p;
            while (e < text.size() && text[e] != u' ') ++e;
            field = text.substr(p, e - p);
        } else {
            field = text.substr(p, c - p);
        }
        r.push_back(std::fabs(leadingValue(field)));
        if (c == std::u16string::npos) break;
        p = c + 1;
    }
    return r;
}

int promptMemoryNo(const std::u16string& text) {
    double v = promptNumbers(text).front();
    // Values above 3 become 3; others round to the nearest integer, for example 2.7 to 3.
    if (v > 3) return 3;
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace miqor
