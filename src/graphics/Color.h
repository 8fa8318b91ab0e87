// Colour values (24 bits, red in the low byte), the 16-colour palette and
// the reader of colour texts in the settings file.
#pragma once
#include <optional>
#include <string>

#include "graphics/Canvas.h"

namespace miqor {

// Entry 0..15 of the 16-colour palette.
Color paletteColor(int i);

// The colour as shown and stored: hexadecimal digits without prefix and
// without leading zeros ("FF0000", "FF", "0").
std::u16string colorHex(Color c);

// Whole number of a colour operand: |v| rounded to 3 decimals and
// truncated. NaN stays NaN so that range tests fail.
double colorOperand(double v);

// Colour of a drawing register: rounded to a whole number and cut to 24
// bits; NaN and values outside the 32-bit range give 0.
Color registerColor(double v);

struct ColorRead {
    std::optional<Color> value;  // set when the text is a colour
    std::u16string message;      // empty when the text is a colour
};

// ClrSetVSE16M: "&", "H", blanks and line feeds are dropped; the rest up
// to a carriage return must be hexadecimal digits and at most FFFFFF.
ColorRead readColorSetting(const std::u16string& text);

}  // namespace miqor
