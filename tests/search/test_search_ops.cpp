// Find, count and replace over the paged main text.
#include "Fixture.h"

using namespace miqor;
using namespace miqor::test;

using SearchOps = EditFixture;

// Matches of "b" in "abcabc" are at 1-based 2 and 5. The third find wraps to 2 and restarts the
// pass: FndCnt and L2 count it as 1. SrchRslt, also shown in L3, still reports the finished pass,
// whose last match was at 5 with 2 found.
TEST_F(SearchOps, FindWalksAndWrapsAround) {
    show(u"abcabc");
    s.setFind(u"b");
    std::vector<int64_t> at;
    for (int i = 0; i < 3; ++i) {
        s.FndChPg(m);
        at.push_back(caret() + 1);
    }
    EXPECT_EQ(at, (std::vector<int64_t>{2, 5, 2}));
    EXPECT_EQ(u8(s.SrchRslt), "5    合計 2 個検索   [1] b");
    EXPECT_EQ(lbl(LblId::L3), u8(s.SrchRslt));
    EXPECT_EQ(s.FndCnt, 1);
    EXPECT_EQ(m.ui.selectionLength(), 1);
    EXPECT_EQ(lbl(LblId::L2), "2    1 個検索");
}

// zpm picks the region: 0 is the whole text, −1 the front from 1 to base, and 1 the rear from base
// to the end, or to the fixed limit when SrRrArLmtSw is 1. With base 3 only the b at 2 lies in
// front, and with base 4 only the b at 5 lies behind, so the finds repeat one match.
TEST_F(SearchOps, RegionsLimitFindCountAndReplaceAll) {
    struct Case {
        int zpm;
        int64_t base, limit;
        std::vector<int64_t> finds;
        size_t count;
        std::u16string after;
    } cases[] = {
        {0, 1, 0, {2, 5, 2}, 2, u"aXcaXc"},
        {-1, 3, 0, {2, 2}, 1, u"aXcabc"},  // front: 1..base
        {1, 4, 0, {5, 5}, 1, u"abcaXc"},   // rear: base..end
        {1, 2, 4, {2, 2}, 1, u"aXcabc"},   // rear with a fixed limit
    };
    for (auto& c : cases) {
        // The traces read 1, −97, 104 and 102, one per case.
        SCOPED_TRACE(c.zpm * 100 + c.base);
        show(u"abcabc");
        s.RplcON = 1;
        s.setFind(u"b");
        s.setReplace(u"X");
        s.ChNCrPt = c.base;
        if (c.limit) {
            s.SrRrArLmtChN = c.limit;
            s.SrRrArLmtSw = 1;
        } else {
            s.SrRrArLmtSw = 0;
            // Without a fixed limit, the rear region ends at the text's length, 6.
            s.SrRrArLmtChN = 6;
        }
        s.setRegion(m, c.zpm);
        std::vector<int64_t> at;
        for (size_t i = 0; i < c.finds.size(); ++i) {
            s.FndChPg(m);
            at.push_back(caret() + 1);
        }
        EXPECT_EQ(at, c.finds);
        s.ChNmbrSrch(m);
        EXPECT_EQ(u8(s.LMssg), "b　　" + std::to_string(c.count) + " 個");
        s.RplcAllTr(m);
        EXPECT_EQ(all(), c.after);
        EXPECT_TRUE(m.tb.TFXChng);
        EXPECT_EQ(caret() + 1, c.base);  // caret at the base position
    }
}

// An empty find text matches nothing. Finds therefore keep NoFnd at 1, and replace all leaves both
// the text and the changed flag untouched.
TEST_F(SearchOps, NoMatchAndEmptySearch) {
    show(u"abc");
    s.setFind(u"z");
    s.FndChPg(m);
    EXPECT_EQ(s.NoFnd, 1);
    EXPECT_EQ(lbl(LblId::L2), "ない   最前から最後まで検索");
    s.setFind(u"");
    s.FndChPg(m);
    EXPECT_EQ(s.NoFnd, 1);
    s.RplcON = 1;
    s.RplcAllTr(m);
    EXPECT_EQ(all(), u"abc");
    EXPECT_FALSE(m.tb.TFXChng);
    show(u"");
    s.setFind(u"a");
    s.FndChPg(m);
    EXPECT_EQ(u8(s.LMssg), "テキストボックスに文字がない");
}

// With SrchSw = 2 the find text is read as hex codes. "004100420" reads as 0041 and 0042 with the
// last digit unused, so AB is found at 1-based 3 with length 2. Text that is not hex is reported
// and counts as no match.
TEST_F(SearchOps, CodeSearch) {
    show(u"xxABx");
    s.SrchSw = 2;
    s.setFind(u"004100420");
    s.FndChPg(m);
    EXPECT_EQ(caret() + 1, 3);
    EXPECT_EQ(s.FndChLn, 2);  // length of the characters, not of the entry
    EXPECT_EQ(u8(s.FndChShw), "  00410042 (65,66)  AB");
    s.RplcON = 1;
    s.setReplace(u"-");
    s.RplcTr(m);  // replace at the cursor matches the two characters
    EXPECT_EQ(all(), u"xx-x");
    s.setFind(u"zz");
    s.FndChPg(m);
    EXPECT_EQ(u8(s.LMssg), "zz   コードでない");
    EXPECT_EQ(s.NoFnd, 1);
}

// By default case is kept, so only the lower a counts. setCase 1 folds A in as well, giving 2.
TEST_F(SearchOps, CaseRules) {
    show(u"Aa");
    s.setFind(u"a");
    s.ChNmbrSrch(m);
    EXPECT_EQ(u8(s.LMssg), "a　　1 個");
    s.setCase(m, 1);
    s.ChNmbrSrch(m);
    EXPECT_EQ(u8(s.LMssg), "a　　2 個");
}

TEST_F(SearchOps, FindAcrossPages) {
    // Three pages of 1000; matches on each page.
    std::u16string t;
    // Each line is 7 characters, so 250 lines make 1750, which fills two pages of 1000. line9 ends
    // every tenth line, 25 times in all. All 25 finds move forward without wrapping, and some land
    // on page 2.
    for (int i = 0; i < 250; ++i) t += u"line" + u16(std::to_string(i % 10)) + u"\r\n";  // 7 chars each
    show(t, 1000);
    ASSERT_EQ(m.tb.TFXPageN, 2);
    s.setFind(u"line9");
    int64_t last = 0;
    int pageSeen2 = 0;
    for (int i = 0; i < 25; ++i) {
        s.FndChPg(m);
        EXPECT_GT(caret(), last);
        last = caret();
        EXPECT_EQ(all().substr(static_cast<size_t>(caret()), 5), u"line9");
        if (m.tb.TFXPage == 2) ++pageSeen2;
    }
    EXPECT_GT(pageSeen2, 0);
    EXPECT_TRUE(lbl(LblId::L1).find("/2[P]") != std::string::npos);
}

// When a is replaced by aa, the next find starts after the inserted text, at caret 3, not at the
// second a of aa. After two replacements, L3 gives the 1-based position 4 and the count, and the
// history starts with aa. With q, RplcTr at caret 0 sees no match under the cursor.
TEST_F(SearchOps, ReplaceAtCursorAndCounts) {
    show(u"a a a");
    s.RplcON = 1;
    s.setFind(u"a");
    s.setReplace(u"aa");
    s.FndChPg(m);
    s.RplcTr(m);
    EXPECT_EQ(all(), u"aa a a");
    EXPECT_EQ(s.RplcCnt, 1);
    s.FndChPg(m);  // continues after the new text
    EXPECT_EQ(caret(), 3);
    s.RplcTr(m);
    EXPECT_EQ(s.RplcCnt, 2);
    EXPECT_EQ(lbl(LblId::L3), "4    2 個置換え  a");
    EXPECT_EQ(s.replaceList.front(), u"aa");
    m.ui.setCaret(0);
    s.setFind(u"q");
    s.RplcTr(m);  // not under the cursor: nothing
    EXPECT_EQ(all(), u"aa aa a");
}

// E inserts the replacement before each CRLF. S inserts it after each CRLF, so the first line gets
// none and the empty line after the last CRLF gets one.
TEST_F(SearchOps, LineEndsAndStartsAndUndo) {
    show(u"l1\r\nl2\r\n");
    s.RplcON = 1;
    s.setReplace(u";");
    s.RplcAllTr(m, u'E');
    EXPECT_EQ(all(), u"l1;\r\nl2;\r\n");
    EXPECT_TRUE(ed.undo(m));
    EXPECT_EQ(all(), u"l1\r\nl2\r\n");
    EXPECT_FALSE(m.tb.TFXChng);
    s.RplcAllTr(m, u'S');
    EXPECT_EQ(all(), u"l1\r\n;l2\r\n;");
}

// 400 lines of four are 1600 characters on two pages. Replace all works across both pages and then
// shows page 1. One Ctrl+Z restores every page and caret 1234. A second Ctrl+Z finds no editor
// step and returns false.
TEST_F(SearchOps, UndoRestoresAllPagesAndCaret) {
    std::u16string t;
    for (int i = 0; i < 400; ++i) t += u"ab\r\n";
    show(t, 1000);
    s.RplcON = 1;
    s.setFind(u"b");
    s.setReplace(u"XYZ");
    maintext::moveTo(m, 1234);
    s.RplcAllTr(m);
    EXPECT_EQ(countText(all(), u"XYZ", false), 400u);
    EXPECT_EQ(m.tb.TFXPage, 1);
    KeyChord z;
    parseKeyChord(u"Ctrl+Z", z);
    EXPECT_TRUE(ed.key(m, z));
    EXPECT_EQ(all(), t);
    EXPECT_EQ(caret(), 1234);
    EXPECT_FALSE(ed.key(m, z));  // nothing left: the box's own undo
}

// open takes the word at the caret, stopping at the comma. Alt+C appends CR, Alt+K sets CRLF, and
// Alt+X swaps find and replace. In the text box, Alt+K sets the base to the caret's 1-based
// position, 5, and a click on L6 resets it to 1.
TEST_F(SearchOps, WindowKeysAndLabels) {
    show(u"word, next");
    s.open(m, false);
    EXPECT_EQ(s.find, u"word");
    EXPECT_EQ(lbl(LblId::L7), "全領域");
    s.key(m, key(u"Alt+C"));
    EXPECT_EQ(s.find, u"word\r");
    s.key(m, key(u"Alt+K"));
    EXPECT_EQ(s.find, u"\r\n");
    s.setReplace(u"r");
    s.key(m, key(u"Alt+X"));
    EXPECT_EQ(s.find, u"r");
    EXPECT_EQ(s.replace, u"\r\n");
    s.key(m, key(u"Ctrl+F3"));
    EXPECT_EQ(lbl(LblId::L7), "前領域");
    s.key(m, key(u"Shift+F3"));
    EXPECT_EQ(lbl(LblId::L8), "同字");
    maintext::moveTo(m, 4);
    s.tfxKey(m, key(u"Alt+K"));
    EXPECT_EQ(s.ChNCrPt, 5);
    EXPECT_EQ(lbl(LblId::L6), "5");
    s.clickLabel(m, LblId::L6, true);
    EXPECT_EQ(s.ChNCrPt, 1);
    m.ui.setCaret(4);
    s.open(m, false);
    EXPECT_EQ(s.find, u",");  // a sign at the cursor is the find text
    s.key(m, key(u"F2"));
    EXPECT_FALSE(s.visible);
}

// show clears the counts and, while the limit is not fixed, sets the rear limit to the new length.
// fixLimit at caret 3 fixes the limit at 4, and a shorter text does not change it.
TEST_F(SearchOps, NewTextResetsCountsAndRearLimitFollowsLength) {
    show(u"abcabc");
    EXPECT_EQ(s.SrRrArLmtChN, 6);
    s.setFind(u"b");
    s.FndChPg(m);
    show(u"bbbbbbbbbb");
    EXPECT_EQ(s.FndCnt, 0);
    EXPECT_EQ(s.SrRrArLmtChN, 10);
    m.ui.setCaret(3);
    s.fixLimit(m, true);
    show(u"b");
    EXPECT_EQ(s.SrRrArLmtChN, 4);  // fixed
}
