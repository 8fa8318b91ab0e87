// The built-in CP932 table against the system's converter, code by code in
// both directions: the same characters, the same refusals, and the NEC and
// IBM rows that repeat a character saved in the converter's one form.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "engine/RecText.h"
#include "memory/Codec.h"
#include "memory/EditText.h"

using namespace miqor;

namespace {

// The whole input through iconv; nothing on any refusal or substitution.
std::optional<std::string> viaIconv(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 8, '\0');
    char* ip = const_cast<char*>(in.data());
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    if (iconv(cd, &ip, &il, &op, &ol) != 0 || il != 0) return std::nullopt;
    out.resize(out.size() - ol);
    return out;
}

std::string le(const std::u16string& s) {
    std::string b;
    for (char16_t c : s) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

struct Converters : ::testing::Test {
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-16LE");
    void SetUp() override {
        ASSERT_NE(dec, reinterpret_cast<iconv_t>(-1));
        ASSERT_NE(enc, reinterpret_cast<iconv_t>(-1));
    }
    ~Converters() override {
        iconv_close(dec);
        iconv_close(enc);
    }
};

}  // namespace

TEST_F(Converters, EveryOneAndTwoByteCodeDecodesAsTheConverterDoes) {
    int chars = 0;
    auto check = [&](const std::string& bytes) {
        const auto want = viaIconv(dec, bytes);
        const auto got = decodeCp932(bytes);
        ASSERT_EQ(got.has_value(), want.has_value())
            << std::hex << bytes.size() << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[0])) << ' '
            << static_cast<unsigned>(static_cast<unsigned char>(bytes.back()));
        if (want) {
            ASSERT_EQ(le(*got), *want);
            ++chars;
        }
    };
    for (unsigned b = 0; b < 0x100; ++b) check(std::string(1, static_cast<char>(b)));
    for (unsigned lead = 0x80; lead < 0x100; ++lead)
        for (unsigned t = 0; t < 0x100; ++t) check({static_cast<char>(lead), static_cast<char>(t)});
    EXPECT_GT(chars, 9000);
    // Inside a text: a cut pair at the end, and a pair broken by a line end.
    EXPECT_EQ(decodeCp932("a\x82\xA0z"), u"aあz");
    EXPECT_EQ(decodeCp932("a\x82"), std::nullopt);
    EXPECT_EQ(decodeCp932("\x82\r\n"), std::nullopt);
    EXPECT_EQ(decodeCp932(""), u"");
}

TEST_F(Converters, EveryUnitEncodesAsTheConverterDoes) {
    for (unsigned u = 0; u < 0x10000; ++u) {
        const std::u16string s(1, static_cast<char16_t>(u));
        const auto want = viaIconv(enc, le(s));
        const auto got = encodeCp932(s);
        ASSERT_EQ(got, want) << std::hex << u;
        const long code = cp932SavedCode(static_cast<char16_t>(u));
        ASSERT_EQ(code >= 0, want.has_value()) << std::hex << u;
    }
    EXPECT_EQ(encodeCp932(u"x\U0001F600"), std::nullopt);  // no CP932 form beyond the BMP
    EXPECT_EQ(encodeCp932(u"a\xD800"), std::nullopt);      // a lone surrogate
}

TEST(Cp932, RepeatedCharactersReadFromEitherRowAndSaveInOneForm) {
    struct Case {
        const char* read;
        char16_t unit;
        const char* saved;
        unsigned lowest;
    } cases[] = {
        {"\x87\x90", u'≒', "\x81\xE0", 0x81E0},  // NEC row 13 repeats the JIS symbol
        {"\x87\x54", u'Ⅰ', "\x87\x54", 0x8754},  // NEC row 13 against IBM FA4A: NEC kept
        {"\xFA\x4A", u'Ⅰ', "\x87\x54", 0x8754},
        {"\xEE\xEF", u'ⅰ', "\xFA\x40", 0xEEEF},  // NEC-selected IBM against IBM: IBM kept
        {"\xED\x40", u'\u7E8A', "\xFA\x5C", 0xED40},
        {"\xEE\xF9", u'￢', "\x81\xCA", 0x81CA},  // three codes of one sign
        {"\xFA\x54", u'￢', "\x81\xCA", 0x81CA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(decodeCp932(c.read), std::u16string(1, c.unit));
        EXPECT_EQ(encodeCp932(std::u16string(1, c.unit)), std::string(c.saved));
        // The calculation language's codes take the first code of a character.
        EXPECT_EQ(cp932Code(c.unit), c.lowest);
        EXPECT_EQ(cp932Char(c.lowest), c.unit);
        EXPECT_EQ(cp932Width(c.unit), 2);
    }
    EXPECT_EQ(cp932Char(0x80), 0);
    EXPECT_EQ(cp932Char(0x817F), 0);
    EXPECT_EQ(cp932Char(0xA1), u'｡');
    EXPECT_EQ(cp932Width(u'｡'), 1);
    EXPECT_EQ(cp932Width(u'\xD83D'), 1);  // no CP932 form: one column
}
