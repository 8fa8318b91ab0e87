// Colour values, the palette, the colour reader and the font styles.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Color.h"
#include "graphics/Fonts.h"

using namespace miqor;

TEST(Colours, PaletteAndHexText) {
    // Colours store red in the low byte and blue in the high byte.
    EXPECT_EQ(paletteColor(12), 0x0000FFu);  // pure red: red in the low byte
    EXPECT_EQ(paletteColor(14), 0x00FFFFu);  // yellow
    EXPECT_EQ(paletteColor(9), 0xFF0000u);   // blue
    EXPECT_EQ(paletteColor(7), 0xC0C0C0u);
    EXPECT_EQ(paletteColor(0), 0u);
    EXPECT_EQ(paletteColor(15), 0xFFFFFFu);
    // The hex text has no leading zeros, and zero is "0".
    EXPECT_EQ(colorHex(0xFF0000), u"FF0000");
    EXPECT_EQ(colorHex(0xFF), u"FF");
    EXPECT_EQ(colorHex(0), u"0");
}

TEST(Colours, OperandsAndRegisters) {
    EXPECT_EQ(colorOperand(255.9996), 256);  // rounded to 3 decimals first
    EXPECT_EQ(colorOperand(255.9994), 255);
    // The sign is dropped, and the fraction goes after rounding to 3 decimals.
    EXPECT_EQ(colorOperand(-12.7), 12);
    EXPECT_TRUE(std::isnan(colorOperand(std::nan(""))));
    EXPECT_EQ(registerColor(0xFF00), 0xFF00u);
    EXPECT_EQ(registerColor(254.5), 254u);  // halves to even
    // A value too big for a colour gives 0, while -1 gives white.
    EXPECT_EQ(registerColor(1e300), 0u);
    EXPECT_EQ(registerColor(std::nan("")), 0u);
    EXPECT_EQ(registerColor(-1), 0xFFFFFFu);
}

TEST(Colours, SettingReader) {
    struct Case {
        const char16_t* text;
        long value;  // -1: refused
        const char16_t* message;
    } cases[] = {
        {u"&H00ff00", 0xFF00, u""},
        {u"12 34 56", 0x123456, u""},
        {u"FFFF", 0xFFFF, u""},
        {u"00FFFF", 0xFFFF, u""},
        {u"ff\r\nZZ", 0xFF, u""},  // read up to the carriage return
        {u"", 0, u""},
        {u"GG", -1, u"カラーの設定文字が &, H, 0～9, A～F 以外　[GG]"},
        {u"1000000", -1, u"16M色(0～FFFF)　[1000000]"},
    };
    // Accepted text leaves the message empty and rejected text leaves the value empty. The
    // value_or fallback is a number that no case expects.
    for (const Case& c : cases) {
        ColorRead r = readColorSetting(c.text);
        EXPECT_EQ(r.message, c.message);
        if (c.value < 0) EXPECT_FALSE(r.value.has_value());
        else EXPECT_EQ(r.value.value_or(0xDEADBEEF), static_cast<Color>(c.value));
    }
}

TEST(Fonts, StyleCodes) {
    // The decimal digits, from thousands down to ones, stand for bold, italic, underline and
    // strikeout, as styleCode({true,false,true,false}) == 1010 confirms.
    FontStyle s = styleFromCode(1010);
    EXPECT_TRUE(s.bold && s.underline && !s.italic && !s.strikeout);
    EXPECT_EQ(styleCode({true, false, true, false}), 1010);
    // The sign of the code is ignored.
    EXPECT_EQ(styleCode(styleFromCode(-1111)), 1111);
    EXPECT_EQ(styleCode(styleFromCode(2905)), 1101);  // each digit: on when not 0
    EXPECT_EQ(styleCode(styleFromCode(0)), 0);
}

TEST(Fonts, JapaneseNamesBecomeInstalledFamilies) {
    EXPECT_EQ(substituteFontName(u"ＭＳ 明朝"), u"Noto Serif CJK JP");
    EXPECT_EQ(substituteFontName(u"ＭＳ Ｐ明朝"), u"Noto Serif CJK JP");
    EXPECT_EQ(substituteFontName(u"ＭＳ ゴシック"), u"Noto Sans CJK JP");
    EXPECT_EQ(substituteFontName(u"MS UI Gothic"), u"Noto Sans CJK JP");
    // A name with no substitute passes through unchanged.
    EXPECT_EQ(substituteFontName(u"DejaVu Sans"), u"DejaVu Sans");
}

TEST(Fonts, LineFontTable) {
    LineFontTable t;
    // A new table reports that it is not made yet.
    EXPECT_FALSE(t.made());
    t.cells.resize(4);
    t.cells[0] = {u"Zero", 0x10, 12, 0};
    t.cells[2] = {u"Two", 0xFF, 20, 1000};
    // A line number picks its own slot directly.
    EXPECT_EQ(t.fontOfLine(2)->name, u"Two");
    EXPECT_EQ(t.fontOfLine(3)->name, u"Zero");  // an empty slot takes slot 0
    EXPECT_EQ(t.fontOfLine(4), nullptr);        // no slot: ignored
    // Negative lines get no font, just as lines past the last slot do.
    EXPECT_EQ(t.fontOfLine(-1), nullptr);
}
