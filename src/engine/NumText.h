// The one text form of numbers: labels, graph area, data text, clipboard
// and files all use it.
#pragma once
#include <cstdint>
#include <string>

namespace miqor {

// Shortest form at 15 significant digits; fixed notation from 0.0001 up to
// below 1E+15, exponent form ("1E+15", "1.5E-05") outside.
std::string numText(double v);
std::u16string numText16(double v);
// The same form for an extended value, whose exponent may lie beyond the
// double range ("1E+400").
std::string numTextExt(long double v);
// Elapsed seconds as the labels show them: two decimals ("0.05").
std::u16string secondsText(double s);
std::u16string longText16(int32_t v);

// ASCII/UTF-8 helpers used with number texts and messages.
std::u16string u16(const std::string& s);  // from UTF-8
std::string u8(const std::u16string& s);   // to UTF-8 (lone surrogates -> U+FFFD)

}  // namespace miqor
