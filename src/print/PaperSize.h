// Paper sizes by driver paper-size code, and the two lists the print
// window steps through.
#pragma once
#include <string>

namespace miqor {

struct PaperSize {
    std::u16string name;
    double width = 0, height = 0;  // millimetres
};

// The user-defined and custom sizes come from the settings.
struct UserPaper {
    double PrSUW = 100, PrSUH = 200, PrSCW = 100, PrSCH = 200;
};

// The name and size of a code; the first matching row counts, an unknown
// code is "不明" with the user-defined size.
PaperSize paperSize(int code, const UserPaper& u);

// The code of a size (portrait, within half a millimetre), first match;
// 0 when none.
int paperCode(double width, double height);

// Standard sizes A4, A5, A6, B4, B5 and the defined, card and envelope
// sizes: the next or previous code; a code outside the list goes to the
// list's first code (9 or 256).
int stepStandardSize(int code, bool forward);
int stepOtherSize(int code, bool forward);

}  // namespace miqor
