/*
 * Checks the stand-alone helpers that the search window and editor build on, each called directly
 * on plain strings with no machine. They cover finding and counting with optional case folding,
 * replacing within a range, and reading hex code entries. They also cover turning blanks and
 * control characters into visible labels, keeping the find history, and parsing key chords.
 */
#include <gtest/gtest.h>

#include "engine/NumText.h"
#include "search/Keys.h"
#include "search/TextSearch.h"

using namespace miqor;

// first is the index of the first match from 0, or npos for none. Counts do not overlap, so aa in
// aaaa counts 2. With case folding, full-width and Greek letters also match their other case.
TEST(TextSearch, FindCountReplaceTable) {
    struct Case {
        std::u16string hay, needle;
        bool ci;
        size_t first, count;
    } cases[] = {
        {u"abcabc", u"b", false, 1, 2},
        {u"Aa", u"a", false, 1, 1},
        {u"Aa", u"a", true, 0, 2},
        {u"ＡＢｃ", u"ａｂ", true, 0, 1},  // full-width Latin folds too
        {u"ΣΑσα", u"σα", true, 0, 2},
        {u"aaaa", u"aa", false, 0, 2},                  // non-overlapping count
        {u"abc", u"", false, std::u16string::npos, 0},  // empty search matches nothing
        {u"", u"a", false, std::u16string::npos, 0},
        {u"ab", u"abc", false, std::u16string::npos, 0},
        {u"x\r\ny", u"\r\n", false, 1, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(u8(c.hay) + " / " + u8(c.needle));
        EXPECT_EQ(findText(c.hay, c.needle, 0, c.ci), c.first);
        EXPECT_EQ(countText(c.hay, c.needle, c.ci), c.count);
    }
    // Searching from index 2 skips the b at 1.
    EXPECT_EQ(findText(u"abcabc", u"b", 2, false), 4u);
}

// replaceText changes only matches inside [from, to) and returns how many it changed. 0..3 reaches
// only the first b, and 3..6 reaches only the second abc.
TEST(TextSearch, ReplaceByRange) {
    std::u16string t = u"abcabc";
    EXPECT_EQ(replaceText(t, 0, 3, u"b", u"X", false), 1u);  // front region with base 3
    EXPECT_EQ(t, u"aXcabc");
    t = u"abcabc";
    EXPECT_EQ(replaceText(t, 3, 6, u"abc", u"", false), 1u);  // rear: 1..3 unchanged
    EXPECT_EQ(t, u"abc");
    t = u"aAa";
    EXPECT_EQ(replaceText(t, 0, t.size(), u"A", u"bb", true), 3u);
    EXPECT_EQ(t, u"bbbbbb");
    t = u"abc";
    EXPECT_EQ(replaceText(t, 0, 3, u"", u"x", false), 0u);  // empty search: no endless loop
    EXPECT_EQ(t, u"abc");
    t = u"l1\r\nl2\r\n";
    EXPECT_EQ(replaceText(t, 0, t.size(), u"\r", u";\r", false), 2u);
    EXPECT_EQ(t, u"l1;\r\nl2;\r\n");
}

// Codes are read four hex digits at a time, and a shorter group left after full ones is dropped,
// as 00410 and hexDigitsUsed show. 41 on its own is one code. Zero codes give no character, and
// any non-hex character, a space included, fails.
TEST(TextSearch, HexCodes) {
    struct Case {
        std::u16string entry;
        bool ok;
        std::u16string chars;
    } cases[] = {
        {u"41", true, u"A"},      {u"0041", true, u"A"},  {u"004100420", true, u"AB"},
        {u"00410", true, u"A"},   {u"3042", true, u"あ"}, {u"0", true, u""},
        {u"00000000", true, u""}, {u"4G", false, u""},    {u"41 42", false, u""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(u8(c.entry));
        auto r = hexCodes(c.entry);
        ASSERT_EQ(r.has_value(), c.ok);
        if (c.ok) { EXPECT_EQ(*r, c.chars); }
    }
    EXPECT_EQ(hexDigitsUsed(u"004100420"), u"00410042");
}

TEST(TextSearch, VisibleForm) {
    EXPECT_EQ(visibleForm(u" "), u"Sp(空白)");
    EXPECT_EQ(visibleForm(u"\r\n"), u"CRLF(改行)");
    EXPECT_EQ(visibleForm(u"\u3000"), u"SJ(空白日本字)");
    EXPECT_EQ(visibleForm(u"a b&\t\r\n"), u"a[Sp]b[＆][Tb][CR][LF]");
}

// The list holds at most 150 entries, newest first. An entry already among the top ten is not
// added again, while one further down is added again at the top. Empty text is ignored, and long
// text is cut to 125.
TEST(TextSearch, History) {
    std::vector<std::u16string> l;
    for (int i = 0; i < 151; ++i) addHistory(l, u16(std::to_string(i)));
    ASSERT_EQ(l.size(), 150u);
    EXPECT_EQ(l.front(), u"150");
    EXPECT_EQ(l.back(), u"1");  // the oldest dropped
    addHistory(l, u"145");      // among the first ten: not added
    EXPECT_EQ(l.front(), u"150");
    addHistory(l, u"100");  // further down: added again at the top
    EXPECT_EQ(l.front(), u"100");
    addHistory(l, u"");
    EXPECT_EQ(l.front(), u"100");
    addHistory(l, std::u16string(127, u'x'));
    EXPECT_EQ(l.front().size(), 125u);
}

// is() takes the key, then Shift, Ctrl and Alt. Modifier names ignore case, and a letter key
// matches in upper case.
TEST(Keys, ParseChords) {
    KeyChord k;
    ASSERT_TRUE(parseKeyChord(u"Shift+Alt+a", k));
    EXPECT_TRUE(k.is(u"A", true, false, true));
    ASSERT_TRUE(parseKeyChord(u"ctrl+F3", k));
    EXPECT_TRUE(k.is(u"F3", false, true, false));
    EXPECT_FALSE(parseKeyChord(u"Hyper+A", k));
    EXPECT_FALSE(parseKeyChord(u"", k));
}
