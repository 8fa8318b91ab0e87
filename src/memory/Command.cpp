/*
 * Splits a line into arguments in one pass, counting each run of quotes and settling that count at
 * the next non-quote character.
 */
#include "memory/Command.h"

namespace miqor {

std::vector<std::u16string> splitCommand(const std::u16string& line) {
    std::vector<std::u16string> args;
    std::u16string cur;
    int quotes = 0;
    bool inQuote = false;
    for (char16_t c : line) {
        if (c == u'"') {
            if (++quotes == 3) {  // the third quote in a row is a literal one
                quotes = 0;
                cur += c;
            }
            continue;
        }
        // A pending run of one quote toggles quoting and a run of two leaves it as it was, so a""b
        // gives ab; a run still pending at the line's end has no effect.
        if (quotes) {
            if (quotes == 1) inQuote = !inQuote;
            quotes = 0;
        }
        if (!inQuote && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f')) {
            if (!cur.empty()) args.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) args.push_back(cur);
    return args;
}

}  // namespace miqor
