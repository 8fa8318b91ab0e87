// Text forms of numbers used by the output commands and the recording
// commands: hexadecimal, binary, degrees, times and the extended display.
#pragma once
#include <cstdint>
#include <string>

namespace miqor {

// Upper-case hexadecimal; negative values as 32-bit two's complement.
std::u16string hexText(int32_t v);
// The hexadecimal text with each digit written as four binary digits.
std::u16string binText(int32_t v);
// Degrees (time = false) or hours (time = true) as degrees or hours,
// minutes and seconds with eight decimals. |v| > 1E+50 gives the bare
// units and sets outOfRange.
std::u16string degreeText(double v, bool time, bool& outOfRange);
// The extended display of a native result: mantissa parts a (leading nine
// digits) and b (next nine digits), exponent e.
std::u16string extText(int32_t a, int32_t b, int32_t e);

}  // namespace miqor
