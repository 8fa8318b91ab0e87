// Program specifications: a program or file name with an optional window
// layout ("n#") and native-run mark ("*") at its end, as the settings
// HlpBP, EdtrP, INIEP, file names given to %J commands and the command
// line's file argument carry them.
#pragma once
#include <string>

namespace miqor {

struct ProgSpec {
    std::u16string path;  // what remains after the marks were taken off
    int layout = -1;      // 0..5 from "n#" (another character before "#": 0); -1 none
    bool native = false;  // "*": run the loaded program with the native engine
};

// Blanks and quotes are trimmed at both ends; then "n#" and "*" are taken
// off the end, repeatedly and in either order ("3#*", "*3#"), trimming
// trailing blanks and quotes after each.
ProgSpec readProgSpec(const std::u16string& text);

// The trimming alone: leading and trailing blanks, double and single quotes.
std::u16string trimSpecText(const std::u16string& text);

}  // namespace miqor
