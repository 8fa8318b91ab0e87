// Fonts of the graph area: the style code, the names of fonts that are not
// installed here, and the per-line print fonts.
#pragma once
#include <string>
#include <vector>

#include "graphics/Canvas.h"

namespace miqor {

struct FontStyle {
    bool bold = false, italic = false, underline = false, strikeout = false;
};

// Style code 1000 x bold + 100 x italic + 10 x underline + strikeout, read
// digit by digit: a digit other than 0 turns its style on. Negative codes
// count by their absolute value.
FontStyle styleFromCode(long code);
long styleCode(const FontStyle& s);

// The installed family for a font name of the settings: the Japanese
// system fonts become the Noto CJK family of the same kind (Mincho: serif,
// Gothic: sans); other names are kept.
std::u16string substituteFontName(const std::u16string& name);

// Applies a font to a canvas.
void applyFont(Canvas& cv, const std::u16string& name, double size, long styleCode);

// Per-line print fonts: slot 0 is the font current when the table was
// made; a slot with colour 0 is empty.
struct LineFont {
    std::u16string name = u"0";
    Color color = 0;
    double size = 0;
    long style = 0;
};

struct LineFontTable {
    std::vector<LineFont> cells;  // empty until the table is made
    long firstLine = 1, lastLine = 0;
    bool made() const { return !cells.empty(); }
    // VrblFntL: the font of line n; nullptr when the table has no slot n.
    const LineFont* fontOfLine(long n) const;
};

}  // namespace miqor
