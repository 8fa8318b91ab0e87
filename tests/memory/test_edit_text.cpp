// Lines, byte columns, fixed-width lines, the CSV move and the comparison.
#include <gtest/gtest.h>

#include "engine/NumText.h"
#include "memory/EditText.h"

using namespace miqor;

TEST(EditText, LineAndByteColumnOfPosition) {
    struct Case {
        std::u16string text;
        size_t p;
        size_t line, col;
    } cases[] = {
        {u"aあb", 2, 1, 4},                               // before 'b': a (1) + あ (2)
        {u"ab\r\ncd", 4, 2, 1},                           // CR LF ends a line
        {u"ab\r\ncd", 5, 2, 2},    {u"ab\rcd", 3, 2, 1},  // a bare CR ends a line
        {u"ab\ncd", 3, 1, 4},                             // a bare LF does not
        {u"ｱｲ漢x", 3, 1, 5},                              // half-width katakana is one byte
        {u"\U0001F600x", 2, 1, 3},                        // no CP932 form: one byte per unit
        {u"a\r\n\r\nb", 5, 3, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(u8(c.text) + " @" + std::to_string(c.p));
        EXPECT_EQ(countLineEnds(std::u16string_view(c.text).substr(0, c.p)) + 1, c.line);
        EXPECT_EQ(byteColumn(c.text, lineStartOf(c.text, c.p), c.p), static_cast<int64_t>(c.col));
    }
}

TEST(EditText, PositionOfByteColumnAndLine) {
    std::u16string t = u"xx\r\naあb\r\nlast";
    size_t l2 = lineStartPos(t, 2);
    EXPECT_EQ(l2, 4u);
    EXPECT_EQ(lineStartPos(t, 1), 0u);
    EXPECT_EQ(lineStartPos(t, 0), 0u);
    EXPECT_EQ(lineStartPos(t, 3), 9u);
    EXPECT_EQ(lineStartPos(t, 99), t.size());  // beyond the last line: the end
    EXPECT_EQ(posOfByteColumn(t, l2, 1), 4u);
    EXPECT_EQ(posOfByteColumn(t, l2, 0), 4u);  // below 1 counts as 1
    EXPECT_EQ(posOfByteColumn(t, l2, 2), 5u);
    EXPECT_EQ(posOfByteColumn(t, l2, 3), 5u);  // inside あ: before it
    EXPECT_EQ(posOfByteColumn(t, l2, 4), 6u);
    EXPECT_EQ(posOfByteColumn(t, l2, 50), 7u);  // not beyond the line end
}

TEST(EditText, BreakLines) {
    std::u16string t = u"abc\r\ndef";
    ASSERT_TRUE(breakLines(t, 4));
    EXPECT_EQ(t, u"abcd\r\nef");
    t = u"abc";
    EXPECT_FALSE(breakLines(t, 4));  // longer than the text: unchanged
    EXPECT_FALSE(breakLines(t, 0));
    EXPECT_EQ(t, u"abc");
    t = u"a\U0001F600b";
    ASSERT_TRUE(breakLines(t, 2));  // never splits a surrogate pair
    EXPECT_EQ(t, u"a\r\n\U0001F600\r\nb");
    t = u"\U0001F600\U0001F600";
    ASSERT_TRUE(breakLines(t, 1));
    EXPECT_EQ(t, u"\U0001F600\r\n\U0001F600");
    t = u"ab\rcd\nef\r\n";
    ASSERT_TRUE(breakLines(t, 2));  // pieces end exactly at the end: no break after the last
    EXPECT_EQ(t, u"ab\r\ncd\r\nef");
    t = u"\r\n\r\n";
    ASSERT_TRUE(breakLines(t, 1));
    EXPECT_EQ(t, u"");
}

TEST(EditText, CsvMove) {
    struct Case {
        std::u16string text;
        size_t a, b;
        CsvMoveResult::Kind kind;
        std::u16string result;
        size_t line;
    } cases[] = {
        {u"a,b,c", 1, 3, CsvMoveResult::Done, u"b,c,a", 0},
        {u"a,b,c\r\n1,2,3\r\n", 3, 1, CsvMoveResult::Done, u"c,a,b\r\n3,1,2\r\n", 0},  // final break: no row
        {u"\"x,y\",b\r\n1,2", 1, 2, CsvMoveResult::Done, u"b,\"x,y\"\r\n2,1", 0},
        {u"a,b,c\r\n1,2", 3, 1, CsvMoveResult::SourceMissing, u"a,b,c\r\n1,2", 2},
        {u"a,b,c\r\n1,2", 1, 3, CsvMoveResult::TargetMissing, u"a,b,c\r\n1,2", 2},
        {u"a\r\n1,2", 3, 4, CsvMoveResult::SourceMissing, u"a\r\n1,2", 1},  // source checked first
        {u"a,b", 2, 2, CsvMoveResult::Same, u"a,b", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(u8(c.text));
        std::u16string t = c.text;
        CsvMoveResult r = moveCsvColumn(t, c.a, c.b);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(t, c.result);
        EXPECT_EQ(r.line, c.line);
    }
    std::u16string t = u"a,b,c\r\n1,2";
    EXPECT_EQ(moveCsvColumn(t, 3, 1).lineStart, 7u);
}

TEST(EditText, Comparison) {
    auto a = splitLines(u"x\r\ny\r\nz"), same = splitLines(u"x\r\ny\r\nz");
    EXPECT_EQ(firstDifference(a, same, 1), 0u);
    auto b = splitLines(u"x\r\nY\r\nz");
    EXPECT_EQ(firstDifference(a, b, 1), 2u);
    EXPECT_EQ(firstDifference(a, b, 3), 0u);
    // An extra final line "E" is still a difference (line counts compared).
    auto extra = splitLines(u"x\r\ny\r\nz\r\nE");
    EXPECT_EQ(firstDifference(extra, a, 1), 4u);
    EXPECT_EQ(compareShowLine(a, 4), u"文字なし");
    auto shown = splitLines(u"\r\n\t\r\n  \r\nq");
    EXPECT_EQ(compareShowLine(shown, 1), u"文字なし");
    EXPECT_EQ(compareShowLine(shown, 2), u"タブ");
    EXPECT_EQ(compareShowLine(shown, 3), u"空白");
    EXPECT_EQ(compareShowLine(shown, 4), u"q");
    EXPECT_EQ(splitLines(u"a\r\n").size(), 2u);
    EXPECT_TRUE(splitLines(u"").empty());
}
