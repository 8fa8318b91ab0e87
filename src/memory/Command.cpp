#include "memory/Command.h"

namespace miqor {

std::vector<std::u16string> splitCommand(const std::u16string& line) {
    std::vector<std::u16string> args;
    std::u16string cur;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char16_t c = line[i];
        if (c == u'"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                cur += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            inArg = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArg) args.push_back(cur);
            cur.clear();
            inArg = false;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(cur);
    return args;
}

}  // namespace miqor
