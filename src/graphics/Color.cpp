/*
 * Converts between a 24-bit colour number (red in the low byte) and its forms: a palette entry,
 * hex text without leading zeros, a truncated operand, a register value and the settings text,
 * which is filtered, read as hex and range-checked.
 */
#include "graphics/Color.h"

#include <cmath>

namespace miqor {

Color paletteColor(int i) {
    // red, green, blue
    static constexpr unsigned char rgb[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                                 {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                                 {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    // An index outside 0..15 gives 0.
    if (i < 0 || i > 15) return 0;
    return static_cast<Color>(rgb[i][0]) | static_cast<Color>(rgb[i][1]) << 8 | static_cast<Color>(rgb[i][2]) << 16;
}

std::u16string colorHex(Color c) {
    static const char16_t* hex = u"0123456789ABCDEF";
    std::u16string s;
    // Digits are prepended from the lowest nibble. The do-while makes 0 give "0", and 0xFF gives
    // "FF".
    do {
        s.insert(s.begin(), hex[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    return s;
}

double colorOperand(double v) {
    if (std::isnan(v)) return v;
    double a = std::fabs(v);
    // Rounding to 3 decimals first makes 2.9996 truncate to 3, not 2.
    if (a < 1e12) a = std::nearbyint(a * 1000.0) / 1000.0;
    return std::trunc(a);
}

Color registerColor(double v) {
    // Written as a negated range so that NaN also returns 0.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    // Going through int32_t lets negatives wrap before the mask: -1 gives 0xFFFFFF.
    return static_cast<Color>(static_cast<int32_t>(std::nearbyint(v))) & 0xFFFFFFu;
}

ColorRead readColorSetting(const std::u16string& text) {
    std::u16string s;
    for (char16_t c : text)
        if (c != u'&' && c != u'H' && c != u'h' && c != u' ' && c != u'\n') s += c;
    ColorRead r;
    double v = 0;
    for (char16_t c : s) {
        // Characters after a carriage return are ignored, even invalid ones.
        if (c == u'\r') break;
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else {
            r.message = u"カラーの設定文字が &, H, 0～9, A～F 以外　[" + text + u"]";
            return r;
        }
        v = v * 16 + d;
    }
    // Empty or all-filtered text reaches here with v = 0 and reads as colour 0.
    v = colorOperand(v);
    if (v > 0xFFFFFF) {
        r.message = u"16M色(0～FFFF)　[" + text + u"]";
        return r;
    }
    r.value = static_cast<Color>(v);
    return r;
}

}  // namespace miqor
