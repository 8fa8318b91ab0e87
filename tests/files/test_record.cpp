// The recording commands j, J and U.
#include <gtest/gtest.h>

#include "FilesRun.h"
#include "engine/RecText.h"

namespace miqor::test {

// Checks the text conversions of the recording engine, then the j, J and U commands run as
// one-line programs through FilesRun. Each program line is "record command", and most commands
// write MemJ text records. Others fill MemM integers or MemN reals, and the query forms leave
// their answer in X(). Failures are read back through errMsgLine() for the first message line, or
// through the L2 caption when a command only reports and goes on.
TEST(RecText, Conversions) {
    EXPECT_EQ(u8(hexOfCp932(u"A")), "41");
    EXPECT_EQ(u8(hexOfCp932(u"\t")), "09");
    EXPECT_EQ(u8(hexOfCp932(u"あ①")), "82A08740");
    // An odd count of digits leaves one digit over, and that digit becomes "?".
    EXPECT_EQ(u8(cp932OfHex(u"414")), "A?");
    EXPECT_EQ(u8(cp932OfHex(u"ZZ")), "?");
    // Lower-case hex digits are refused just like non-hex ones.
    EXPECT_EQ(u8(cp932OfHex(u"4a")), "?");
    EXPECT_EQ(u8(cp932OfHex(u"82A0")), "あ");
    // A lead byte followed by a bad pair gives one full-width question mark, and reading goes on
    // with "41".
    EXPECT_EQ(u8(cp932OfHex(u"82ZZ41")), "？A");
    EXPECT_EQ(u8(cp932OfHex(u"4182")), "A");  // a lead pair at the end ends it
    EXPECT_EQ(u8(hexOfUtf16(u"A")), "0041");
    EXPECT_EQ(u8(utf16OfHex(u"00410042")), "AB");
    // Each bad four-digit group becomes one "?", and the later groups still decode.
    EXPECT_EQ(u8(utf16OfHex(u"004X0042")), "?B");
    // A half-width kana and its voiced mark combine into one full-width kana, and toHalfWidth
    // splits them apart again.
    EXPECT_EQ(u8(toFullWidth(u"A1 ｶﾞﾊﾟ")), "Ａ１　ガパ");
    EXPECT_EQ(u8(toHalfWidth(u"Ａ１　ガパ")), "A1 ｶﾞﾊﾟ");
    EXPECT_EQ(u8(toKatakana(u"あいう")), "アイウ");
    EXPECT_EQ(u8(toHiragana(u"アイウ")), "あいう");
    EXPECT_EQ(u8(toProper(u"hello WORLD")), "Hello World");
    // The length is counted in CP932 bytes: 1 for "a" and 2 for "あ", so 3.
    EXPECT_EQ(cp932Length(u"aあ"), 3u);
}

TEST(Record, PutForms) {
    FilesRun r;
    r.ui.clipboard = u"cb";
    r.m->MemM[3] = -42;
    r.m->MemN[4] = 2.5;
    r.run(
        "1 jM3\n2 jN4\n3 j;line text\n4 j[a]\n4 j]+\n5 j+1,2,4\n6 jCb jRL+ jT+ jS+ jSJ+ jSc+\n"
        "7 j=5\n8 jA4\n9 ja8\n10 jZ\n11 jW1\n");
    ASSERT_FALSE(r.failed()) << r.report() << u8(r.m->MemJ[3]);
    // J reads a record as UTF-8, which keeps the expectations below short.
    auto J = [&](int i) { return u8(r.m->MemJ[static_cast<size_t>(i)]); };
    EXPECT_EQ(J(1), "-42");
    EXPECT_EQ(J(2), "2.5");
    EXPECT_EQ(J(3), "line text");
    EXPECT_EQ(J(4), "a]");
    // Record 5 joins records 1, 2 and 4 in order.
    EXPECT_EQ(J(5), "-422.5a]");
    EXPECT_EQ(J(6), "cb\r\n\t 　;");
    EXPECT_EQ(J(7), "-422.5a]");
    EXPECT_EQ(J(8), "615D");
    EXPECT_EQ(J(9), "a]");
    EXPECT_EQ(J(10), "");
    // jW1 is the full-width form of record 1's "-42".
    EXPECT_EQ(J(11), "－４２");
}

TEST(Record, LimitedCopies) {
    FilesRun r;
    r.m->MemJ[1] = std::u16string(30000, u'x');
    r.run("5 j=1\n50 j=1\n");
    EXPECT_EQ(r.m->MemJ[5].size(), 30000u);
    // The same 30000-character copy is cut to 20100 characters when it lands in record 50, while
    // record 5 keeps all of it.
    EXPECT_EQ(r.m->MemJ[50].size(), 20100u);
}

TEST(Record, ShowAndQueryForms) {
    FilesRun r;
    r.m->MemJ[1] = u"abcdef";
    r.m->MemJ[2] = u"ABC";
    r.m->MemJ[3] = u"abc";
    r.m->MemJ[4] = u"zz";
    r.m->MemJ[5] = u"cd";
    // x runs one line, checks that it did not fail and returns the query result X().
    auto x = [&](const std::string& prog) {
        r.run(prog + "\n");
        EXPECT_FALSE(r.failed()) << prog << r.report();
        return r.m->X();
    };
    // JE and Je give different results for "abc" against "ABC", so the two forms differ on letter
    // case.
    EXPECT_EQ(x("3 JE2"), 0);
    EXPECT_EQ(x("3 Je2"), 1);
    EXPECT_EQ(x("1 JP4"), 0);
    // The position is counted from 1 ("cd" starts at 3 in "abcdef"), and a text that is not found
    // gives 0.
    EXPECT_EQ(x("1 JP5"), 3);
    EXPECT_EQ(x("1 JC"), 6);
    EXPECT_EQ(x("2 JA"), 65);
    EXPECT_EQ(x("1 JF5"), 1);
    x("6 JS1,3");
    EXPECT_EQ(u8(r.m->MemJ[6]), "cdef");
    // The third operand is a length: two characters from position 2.
    x("6 JS1,2,2");
    EXPECT_EQ(u8(r.m->MemJ[6]), "bc");
    // Position 7 lies past the end of the six-character text, so JS reports an error.
    r.run("6 JS1,7\n");
    EXPECT_EQ(r.errMsgLine(), "JS  スタート位置が不正");
    // Every occurrence of record 5 ("cd") is replaced by record 4 ("zz"), and the result goes to
    // record 7.
    x("7 JR1,5,4");
    EXPECT_EQ(u8(r.m->MemJ[7]), "abzzef");
    x("1 J#2");
    EXPECT_EQ(u8(r.m->tb.TxtM[2]), "abcdef");
    // J#2 names text box 2 after itself as "M2MJ.TXT".
    EXPECT_EQ(u8(r.m->tb.TxtMName[2]), "M2MJ.TXT");
    r.run("9 JA\n");
    EXPECT_EQ(r.errMsgLine(), "J9にデータがない");
    // On the empty record JC only shows the message in L2, while JA above fails the program.
    r.run("9 JC\n");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.caption(LblId::L2), "J9にデータがない");
}

TEST(Record, NumberReading) {
    FilesRun r;
    struct {
        const char* text;
        const char* err;
        double n;
    } cases[] = {
        {"  12.5E+3x", nullptr, 12500}, {"-7", nullptr, -7}, {"", "J9にデータがない", 0},
        {"x1", "数字でない [x]", 0},    {"+", "+ - .", 0},   {"1E", "E_,  E_", 0},
        {"1E+", "E+_,  E-_", 0},
    };
    for (auto& c : cases) {
        r.m->MemJ[9] = u16(c.text);
        // Each text is put in record 9 and read into MemN[1].
        r.run("9 JN1\n");
        if (c.err) EXPECT_EQ(r.errMsgLine(), c.err) << c.text;
        else EXPECT_EQ(r.m->MemN[1], c.n) << c.text;
    }
}

TEST(Record, Splitting) {
    FilesRun r;
    r.m->MemJ[1] = u"a,,b,c";
    r.run("1 JJc1,10,12\n");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(u8(r.m->MemJ[10]), "a");
    EXPECT_EQ(u8(r.m->MemJ[11]), "");
    EXPECT_EQ(u8(r.m->MemJ[12]), "b");
    // Four fields go into three records here and X() is 0. In the later runs X() is the last
    // record written (11 and 21).
    EXPECT_EQ(r.m->X(), 0);
    r.m->MemJ[1] = u"a,b";
    r.run("1 JJc1,10,12\n");
    EXPECT_EQ(r.m->X(), 11);
    r.m->MemJ[1] = u"l1\r\nl2\r\nl3";
    // L splits at CRLF, and the 2 starts from the second line.
    r.run("1 JJL2,20,29\n");
    EXPECT_EQ(u8(r.m->MemJ[20]), "l2");
    EXPECT_EQ(u8(r.m->MemJ[21]), "l3");
    EXPECT_EQ(r.m->X(), 21);
    r.m->MemJ[1] = u"1,2.5,,\r\n-3";
    // Reading numbers treats commas and line breaks alike as field ends.
    r.run("1 JuCN1,5,8\n");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.m->MemN[5], 1);
    EXPECT_EQ(r.m->MemN[6], 2.5);
    EXPECT_EQ(r.m->MemN[7], 0);  // an empty field
    EXPECT_EQ(r.m->MemN[8], -3);
    struct {
        const char* prog;
        const char* msg;
    } errs[] = {
        {"1 JJc1,12,10", "JJ  スタートメモリ ＞ 終了メモリ"},
        {"1 JJx1,1,2", "JJ_  (x)"},
        {"1 JuCQ1,1,2", "JC_  (Q)"},
        {"1 JJcz", "JJc_"},
        {"1 JJc1,z", "JJc__"},
        {"1 JJc1,2,", "JJc___"},
    };
    for (auto& e : errs) {
        r.run(std::string(e.prog) + "\n");
        EXPECT_EQ(r.errMsgLine(), e.msg) << e.prog;
    }
}

TEST(Record, DataAfterALabel) {
    FilesRun r;
    // The numbers come from the text after label :L1, and reading skips the comment after ';' and
    // goes on to the next line.
    r.run("1 U1M3 E\n:L1 10 -20; a comment\n 30 40\n");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.m->MemM[1], 10);
    EXPECT_EQ(r.m->MemM[2], -20);
    EXPECT_EQ(r.m->MemM[3], 30);
    r.run("1 U1N9 E\n:L1 1 2\n");
    // Nine numbers are asked for but only two follow, so reading runs off the end of the text.
    EXPECT_EQ(r.errMsgLine(), "U  テキストの最後を超えている");
    r.run("1 U1Q3 E\n:L1 1\n");
    EXPECT_EQ(r.errMsgLine(), "U__");
    r.run("7 U1M3 E\n:L1 1\n");
    EXPECT_EQ(r.errMsgLine(), "U  Lbl");
}

}  // namespace miqor::test
