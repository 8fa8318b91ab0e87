/*
 * Checks parseRepeatInput, which reads end row, passes, seconds and mode from one comma-separated
 * line into RepeatInput, and the helpers that pick how a file is shown and build an external
 * player's argument list.
 */
#include <gtest/gtest.h>

#include "database/RepeatShow.h"
#include "engine/NumText.h"

using namespace miqor;
using namespace miqor::db;

// Missing or empty fields default to 1 pass, 3 seconds and mode t; an end row of 0 sets lastRow
// and an empty one keepEnd, both leaving 1; seconds become milliseconds, so -0.0005 gives 1 after
// the absolute value and rounding.
TEST(RepeatShow, InputLine) {
    struct Case {
        const char16_t* text;
        int endRow;
        bool keepEnd, lastRow;
        int passes, ms;
        char16_t mode;
    } cases[] = {
        {u"3,3,3,t", 3, false, false, 3, 3000, u't'},
        {u"0,2,1.5,T", 1, false, true, 2, 1500, u'T'},
        {u"5,1,,e", 5, false, false, 1, 3000, u'e'},
        {u" -4 , -2 , -0.0005 , E", 4, false, false, 2, 1, u'E'},  // absolute values, ms rounded
        {u",,,", 1, true, false, 1, 3000, u't'},
        {u"7,2", 7, false, false, 2, 3000, u't'},
        {u"12", 1, false, false, 1, 3000, u't'},  // no comma: the defaults
    };
    for (const auto& c : cases) {
        RepeatInput in;
        std::u16string err;
        ASSERT_TRUE(parseRepeatInput(c.text, in, err)) << u8(c.text);
        EXPECT_EQ(in.endRow, c.endRow) << u8(c.text);
        EXPECT_EQ(in.keepEnd, c.keepEnd) << u8(c.text);
        EXPECT_EQ(in.lastRow, c.lastRow) << u8(c.text);
        EXPECT_EQ(in.passes, c.passes) << u8(c.text);
        EXPECT_EQ(in.ms, c.ms) << u8(c.text);
        EXPECT_EQ(in.mode, c.mode) << u8(c.text);
    }
    RepeatInput in;
    std::u16string err;
    // Only a single letter t, e, T or E passes as the mode.
    EXPECT_FALSE(parseRepeatInput(u"3,3,3,x", in, err));
    EXPECT_EQ(err, u"t or e or T or E を選択");
    EXPECT_FALSE(parseRepeatInput(u"3,3,3,tt", in, err));
}

TEST(RepeatShow, KindsAndThePlayersCommandLine) {
    EXPECT_EQ(showKindOf(u"/d/a.TXT"), ShowKind::Text);
    EXPECT_EQ(showKindOf(u"/d/QOR.INI"), ShowKind::Ini);
    EXPECT_EQ(showKindOf(u"/d/p.jpg"), ShowKind::Picture);
    EXPECT_EQ(showKindOf(u"/d/s.Wav"), ShowKind::Sound);
    EXPECT_EQ(showKindOf(u"/d/v.mp4"), ShowKind::Video);
    EXPECT_EQ(showKindOf(u"/d/x.doc"), ShowKind::Other);
    // The path stays one argument, blanks and semicolons included; MdPyP
    // is read once, never by a shell.
    auto a = playerCommand(u"\"/opt/my player/play\" --fs", u"/d/a b;rm x.wav");
    // The quoted player path loses its quotes and stays one argument despite its blank.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], u"/opt/my player/play");
    EXPECT_EQ(a[1], u"--fs");
    EXPECT_EQ(a[2], u"/d/a b;rm x.wav");
}
