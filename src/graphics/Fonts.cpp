/*
 * Turns the decimal style code into four style flags and back, renames Japanese system font names
 * to the Noto CJK families, copies a font onto a canvas, and looks up per-line fonts with slot 0
 * as the fallback.
 */
#include "graphics/Fonts.h"

#include <cstdlib>

namespace miqor {

FontStyle styleFromCode(long code) {
    // Only the lowest four digits count: 12345 gives bold (thousands digit 2), italic, underline
    // and strikeout, and 1010 gives bold and underline.
    unsigned long c = static_cast<unsigned long>(code < 0 ? -code : code);
    FontStyle s;
    s.strikeout = c % 10 != 0;
    s.underline = (c / 10) % 10 != 0;
    s.italic = (c / 100) % 10 != 0;
    s.bold = (c / 1000) % 10 != 0;
    return s;
}

long styleCode(const FontStyle& s) {
    // Only digits 0 and 1 come out, so 2020 read and written back becomes 1010.
    return (s.bold ? 1000 : 0) + (s.italic ? 100 : 0) + (s.underline ? 10 : 0) + (s.strikeout ? 1 : 0);
}

std::u16string substituteFontName(const std::u16string& name) {
    // Half- and full-width spellings of the Japanese system fonts.
    auto has = [&](const char16_t* w) { return name.find(w) != std::u16string::npos; };
    // A family marker must be present first. Without one, even a name containing "Gothic" is
    // returned unchanged.
    bool japanese = has(u"ＭＳ") || has(u"MS ") || has(u"MS　") || has(u"ＭＳ　") || has(u"HG") || has(u"ＨＧ") ||
                    has(u"游") || has(u"メイリオ") || has(u"Meiryo") || has(u"Yu ");
    if (!japanese) return name;
    // Mincho is tested before Gothic, so a name with both becomes the serif family.
    if (has(u"明朝") || has(u"Mincho") || has(u"MINCHO")) return u"Noto Serif CJK JP";
    if (has(u"ゴシック") || has(u"Gothic") || has(u"GOTHIC") || has(u"メイリオ") || has(u"Meiryo"))
        return u"Noto Sans CJK JP";
    return name;
}

void applyFont(Canvas& cv, const std::u16string& name, double size, long code) {
    // The name and size are stored as given, without substituteFontName or checks. The headless
    // metrics fall back to the default size when the size is not positive or not finite.
    FontStyle s = styleFromCode(code);
    cv.fontName = name;
    cv.fontSize = size;
    cv.fontBold = s.bold;
    cv.fontItalic = s.italic;
    cv.fontUnderline = s.underline;
    cv.fontStrikeout = s.strikeout;
}

const LineFont* LineFontTable::fontOfLine(long n) const {
    if (n < 0 || static_cast<size_t>(n) >= cells.size()) return nullptr;
    const LineFont& f = cells[static_cast<size_t>(n)];
    // A slot with colour 0 falls back to slot 0. A negative n or one past the table gives nullptr.
    return f.color != 0 ? &f : &cells[0];
}

}  // namespace miqor
