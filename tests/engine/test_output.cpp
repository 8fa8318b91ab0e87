// Show commands, the column print, "P" with rows and columns, the memory
// dump and its record text, and the show-as commands "@".
#include <gtest/gtest.h>

#include "engine/DumpFormat.h"
#include "engine/Formats.h"
#include "support/FakeSubsystem.h"
#include "support/TestRun.h"

using namespace miqor;
using miqor::test::TestRun;

namespace {
// Joins the visible data text with the hidden tail DtTxtRear and converts it to UTF-8, so a check
// sees the whole data text wherever the page limit split it.
std::string dataAll(TestRun& t) { return u8(t.ui.data + t.m->tb.DtTxtRear); }
}  // namespace

// Each show command is checked where its output lands: the backtick only in the L2 caption, the
// apostrophe as text drawn in the canvas log, and the double quote as a line appended to the data
// text.
TEST(Show, ThreePlaces) {
    TestRun t;
    t.run("5`");
    EXPECT_EQ(t.caption(LblId::L2), "5  5");
    t.run("2.5'");
    ASSERT_GE(t.log.size(), 1u);
    EXPECT_EQ(u8(t.log[0].text), " 2.5 ");
    EXPECT_EQ(t.caption(LblId::L2), "2");
    // Clearing the data box leaves only what the double quotes append. Each value gets a leading
    // CRLF, so "1" then "-2" give "\r\n1\r\n-2".
    t.ui.data.clear();
    t.run("1\"-2\"");
    EXPECT_EQ(dataAll(t), "\r\n1\r\n-2");
    EXPECT_EQ(t.caption(LblId::L2), "-2");
}

TEST(Show, ColumnsFillThenTheAreaClears) {
    TestRun t;
    // The expected rows per column come from the line height. For a height of 100: (2000 - 120) /
    // 100 = 18.8, truncated to 18, plus 1 gives 19 prints before the column steps over.
    const double line = t.cv.textHeight(u"A");
    const int perColumn = static_cast<int>((2000 - 1.2 * line) / line) + 1;
    std::string prog;
    // 2 * perColumn + 1 prints fill two columns and add one more. That last print shows whether
    // the area was cleared and restarted at the origin.
    for (int i = 0; i < 2 * perColumn + 1; ++i) prog += "1'";
    prog += "E";
    t.run(prog);
    ASSERT_EQ(t.log.size(), static_cast<size_t>(2 * perColumn + 1));
    EXPECT_EQ(t.log[perColumn - 1].x, 0);
    EXPECT_EQ(t.log[perColumn].x, 2000);  // "'" uses the column step 2
    EXPECT_EQ(t.log[perColumn].y, 0);
    EXPECT_EQ(t.log[2 * perColumn].x, 0);  // the area was cleared
    EXPECT_EQ(t.log[2 * perColumn].y, 0);
}

// TxtEx is lowered to 1000 while 500 lines of "\r\n123" make 3500 characters. The visible text
// must stay within the limit, the rest must go to DtTxtRear, and the joined text must keep every
// line in order.
TEST(Show, DataLinesBeyondThePageGoToTheHiddenTail) {
    TestRun t;
    t.m->cfg.TxtEx = 1000;
    std::string prog;
    for (int i = 0; i < 500; ++i) prog += "123\"";
    prog += "E";
    t.run(prog);
    std::string expect;
    for (int i = 0; i < 500; ++i) expect += "\r\n123";
    EXPECT_EQ(dataAll(t), expect);
    EXPECT_LE(t.ui.data.size(), 1000u);
    EXPECT_FALSE(t.m->tb.DtTxtRear.empty());
}

// The number before P is the column and the one after it the row. With the steps these cases show
// (40 per column, 20 per row), "10P5" draws at (400, 100) and "0P99" at (0, 1980). Both numbers
// must lie in 0 to 99.
TEST(Print, RowAndColumn) {
    struct Case {
        const char* prog;
        const char* err;
        double x, y;
        const char* text;
    } cases[] = {
        {"10P5;ABC\n", "", 400, 100, "ABC"},
        {"0P99;Z\n", "", 0, 1980, "Z"},
        {"100P5;ABC\n", "範囲外  [列]P[行]  0 ≦ 列 ≦ 99", 0, 0, nullptr},
        {"1P100;ABC\n", "範囲外  [列]P[行]  0 ≦ 行 ≦ 99", 0, 0, nullptr},
        {"1P5;ABC", "改行がない", 0, 0, nullptr},
        {"1P5;\n", "", 0, 0, nullptr},
        {"PQ", "P_", 0, 0, nullptr},
        {"PMX", "P_ _", 0, 0, nullptr},
        {"2P3J22001", "P  範囲外   JX  0 ≦ X ≦ 22000", 0, 0, nullptr},
        {"30000PJ", "PJ  範囲外   JX  0 ≦ X ≦ 22000", 0, 0, nullptr},
    };
    // Each case runs inside a lambda with its own TestRun, so a failing ASSERT_GE ends only that
    // case and not the whole test.
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            t.run(c.prog);
            // An empty expected message means the run must end without an error line.
            EXPECT_EQ(t.errMsgLine(), c.err) << c.prog;
            // text is nullptr for the error cases and for the empty line "1P5;\n". In those cases
            // only the message is checked.
            if (c.text) {
                ASSERT_GE(t.log.size(), 1u) << c.prog;
                EXPECT_EQ(t.log[0].x, c.x) << c.prog;
                EXPECT_EQ(t.log[0].y, c.y) << c.prog;
                EXPECT_EQ(u8(t.log[0].text), c.text) << c.prog;
            }
        }();
    // An empty text before the newline is not a failure. It leaves its message in the L4 caption
    // and draws nothing.
    TestRun t;
    t.run("1P5;\nE");
    EXPECT_EQ(t.caption(LblId::L4), "改行の前に文字がない");
    EXPECT_TRUE(t.log.empty());
    // "2P3J3" takes its text from MemJ[3] instead of a ";" line. Column 2 and row 3 trace to (80,
    // 60).
    t.m->MemJ[3] = u"jtext";
    t.run("2P3J3E");
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0].x, 80);
    EXPECT_EQ(t.log[0].y, 60);
    EXPECT_EQ(u8(t.log[0].text), "jtext");
    t.run("3PJE");  // at the graph point (GrfReg 1, -GrfReg 2) in the graph scale
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(u8(t.log[0].text), "jtext");
    EXPECT_EQ(t.cv.scaleLeft() < 0, true);
}

// "aPb*N" dumps b cells starting at Na, so "1P2*N" prints N1 and N2. In "2050P2*N" the second cell
// would be N2051, so the error marks the count after P.
TEST(Dump, GraphLinesAndRangeErrors) {
    TestRun t;
    t.m->MemN[1] = 1.5;
    t.m->MemN[2] = -2;
    t.run("1P2*NE");
    ASSERT_EQ(t.prints(), (std::vector<std::string>{" N1 1.5", " N2 -2"}));
    EXPECT_LT(t.log[1].x, 2000);
    // The S form gives a single print, "3*S", in place of one line per cell.
    t.run("3P3*SE");
    EXPECT_EQ(t.prints(), (std::vector<std::string>{"3*S"}));
    struct Case {
        const char* prog;
        const char* err;
    } cases[] = {
        {"-1P2*N", "X P*N  0 ≦ X"},
        {"1P0*N", "PX*N  1 ≦ X"},
        {"2051P1*N", "_P *  範囲外   NX  0 ≦ X ≦ 2050"},
        {"2050P2*N", "P_*  範囲外   NX  0 ≦ X ≦ 2050"},
        {"201P1*D", "_P *D  範囲外"},
        {"0P1*t", "_P*t  範囲外"},
        {"1P9*t", "P_*t  範囲外"},
        {"1P1*Q", "P_ _ _"},
        {"0P1*S", "_P*S  範囲外"},
    };
    // No fatal assertion runs in this loop, so it needs no lambda. A fresh TestRun keeps each
    // error apart.
    for (auto& c : cases) {
        TestRun r;
        r.run(c.prog);
        EXPECT_EQ(r.errMsgLine(), c.err) << c.prog;
    }
}

// s padded on the right with blanks to n characters.
static std::string F(const std::string& s, size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); }

// Each case sets the eight comma-separated fields of MDtRc, dumps N1 to N3, and compares ClcDt
// without its closing run time line.
TEST(Dump, RecordLayouts) {
    // N1 = 12, N2 = -345, N3 = 7; "1P3*N" dumps them. Each element is the
    // label and the value padded to the width; "L" joins elements with a
    // separator into lines of at most the line length.
    const std::string crlf = "\r\n";
    struct Case {
        const char* fmt;
        std::string clcDt;
    } cases[] = {
        // width 40 for N: label "   N1 ", value, blanks to 39, separator
        {"MN,0,80,D,RS,L,0,Z", F("   N1 12", 40) + F("   N2 -345", 40) + crlf + F("   N3 7", 40) + crlf},
        {"N,0,30,10,RS,L,0,Z", F("    1 12", 10) + "    2 -345 " + crlf + F("    3 7", 10) + crlf},
        {"MN=,0,80,12,LS,L,0,Z", "   N1 =  12    N2 = -345    N3 =   7 " + crlf},
        // leading zeros: the sign moves into the label
        {"MN,0,80,10,LZ,L,0,Z", "   N1 012    N2 -345    N3 007 " + crlf},
        // comma notations: header line, "," separators, the last one a blank
        {"N,C,80,10,RS,L,0,Z", "F1" + crlf + "    1 12 ,    2 -345,    3 7   " + crlf},
        {"N,CC,80,10,LS,L,0,Z", "F1" + crlf + "    1, 12,    2,-345,    3,  7 " + crlf},
        // digit groups joined without separators
        {"0,0,80,4,LZ,+,0,Z", "0012-3450007"},
        {"0,0,80,4,LZ,*,0,Z", "12-3450007"},
        {"0,0,80,4,LZ,#,3,Z", "12-" + crlf + "3450007"},
        {"0,0,10,4,LZ,+L,0,Z", "0012-34500" + crlf + "07"},
        {"0,0,10,4,LZ,*L,0,Z", "12-3450007"},  // 10 characters: not cut
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.fmt);
            TestRun t;
            t.m->MemN[1] = 12;
            t.m->MemN[2] = -345;
            t.m->MemN[3] = 7;
            // The eighth field of MDtRc is the destination. The fake subsystem must receive
            // exactly that field, "Z".
            t.m->cfg.MDtRc = u16(c.fmt);
            std::u16string sentTo;
            // The callback stores what is handed to the fake subsystem, so the check after the run
            // can see it.
            FakeSubsystem dest(*t.m);
            dest.sent = [&](const std::u16string& d) { sentTo = d; };
            t.run("1P3*NE");
            ASSERT_FALSE(t.failed()) << c.fmt << ": " << t.report();
            std::string got = u8(t.m->ClcDt);
            // The record ends with the run time line.
            auto timeLine = got.rfind("[Sec]\r\n");
            ASSERT_NE(timeLine, std::string::npos) << c.fmt;
            auto lineStart = got.rfind("\r\n", timeLine);
            got = got.substr(0, lineStart == std::string::npos ? 0 : lineStart + 2);
            std::string want = c.clcDt;
            // The record always ends its lines before the time line, so an expected text without a
            // final CRLF gets one. For example, "0012-3450007" becomes "0012-3450007\r\n".
            if (want.size() < 2 || want.substr(want.size() - 2) != crlf) want += crlf;
            EXPECT_EQ(got, want) << c.fmt;
            EXPECT_EQ(sentTo, u"Z") << c.fmt;
        }();
}

// 12.5 in the D notation gives 12 degrees 30 minutes.
TEST(Dump, DegreeNotationAndFormatErrors) {
    TestRun t;
    t.m->MemN[1] = 12.5;
    t.m->cfg.MDtRc = u"MN,D,80,D,RS,L,0,Z";
    t.run("1P1*NE");
    EXPECT_EQ(t.prints(), (std::vector<std::string>{" N1    12゜30′ 0.00000000″"}));
    // the three full-width marks count two columns: 3 blanks fewer
    EXPECT_EQ(u8(t.m->ClcDt.substr(0, 37)), "   N1    12゜30′ 0.00000000″" + std::string(10, ' '));
    // The number that ends each message is the position of the faulty field: 1 for "XX", 2 for
    // "Q", 3 for "x", 4 for "90", 8 for the last "Q". "MN,0,80" stops at the third field.
    struct Case {
        const char* fmt;
        const char* err;
    } cases[] = {
        {"MN,0,80", "MDtRc コンマ(,) がない 3"},
        {"XX,0,80,D,RS,L,0,Z", "MDtRc の設定が正しくない 1"},
        {"MN,Q,80,D,RS,L,0,Z", "MDtRc の設定が正しくない 2"},
        {"MN,0,x,D,RS,L,0,Z", "MDtRc の設定が正しくない 3"},
        {"MN,0,80,90,RS,L,0,Z", "MDtRc の設定が正しくない 4"},
        {"MN,0,80,D,RS,L,0,Q", "MDtRc の設定が正しくない 8"},
    };
    for (auto& c : cases) {
        TestRun r;
        r.m->cfg.MDtRc = u16(c.fmt);
        r.run("1P1*N");
        EXPECT_EQ(r.errMsgLine(), c.err) << c.fmt;
        // Format errors must not produce an ErPt entry in the report.
        EXPECT_EQ(r.report().find("ErPt"), std::string::npos) << c.fmt;
    }
    // parseDumpFormat can also be called directly, with e receiving any error. A line length of 5
    // comes back as 10.
    DumpFormatError e;
    auto f = parseDumpFormat(u"MN,0,5,D,RS,L,0,Z", e);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lineLen, 10);
}

// In these cases @A takes codes 20 to FF hex, so 177 gives a half-width letter. @U takes 0020 to
// FFFF. @h and @b show a negative number in 32-bit two's complement.
TEST(ShowAs, Letters) {
    struct Case {
        const char* prog;
        const char* printed;
    } cases[] = {
        {"65@A'", "A"},
        {"177@A'", "ｱ"},
        {"300@A'", "範囲外  20≦X≦FF [H]"},
        {"12354@U'", "あ"},
        {"10@U'", "範囲外  0020≦X≦FFFF [H]"},
        {"255@h'", "FF[H]"},
        {"-1@h'", "FFFFFFFF[H]"},
        {"5@b'", "0101[b]"},
        {"255@b'", "11111111[b]"},
        {"12.5@d'", "   12゜30′ 0.00000000″"},
        {"12.5@t'", "   12h 30m  0.00000000s"},
        {"-0.5@d'", "   -0゜30′ 0.00000000″"},
        {"1E60@d'", "゜′″"},
    };
    for (auto& c : cases) {
        TestRun t;
        // The appended E ends the run once the single print is made.
        t.run(std::string(c.prog) + "E");
        EXPECT_FALSE(t.failed()) << c.prog << ": " << t.report();
        EXPECT_EQ(t.prints(), (std::vector<std::string>{c.printed})) << c.prog;
    }
    struct Err {
        const char* prog;
        const char* err;
    } errs[] = {
        {"1@A", "@A_"},
        {"1@Ax", "@A_"},
        {"1@Q", "@_"},
        {"3E9@b'", "X @b  範囲外   -2147483648 ≦ X ≦ 2147483647"},
        {"3E9@h'", "X @h  範囲外   -2147483648 ≦ X ≦ 2147483647"},
    };
    // The number range in the @b and @h messages is the 32-bit signed range, which 3E9 exceeds.
    for (auto& c : errs) {
        TestRun t;
        t.run(c.prog);
        EXPECT_EQ(t.errMsgLine(), c.err) << c.prog;
    }
    // After "7@S", X is 0 and Y holds 7.
    TestRun t;
    Machine& m = t.run("7@SE");
    EXPECT_EQ(m.X(), 0);
    EXPECT_EQ(m.Y(), 7);
    t.ui.data = u"ab";
    t.run("65@A\"E");
    EXPECT_EQ(dataAll(t), "abA");
    // Integer registers 2, 3 and 4 are read together by "@`", and the caption shows them as the
    // single extended number -1.23456000000000789E-7.
    m.IntReg[2] = -123456000;
    m.IntReg[3] = 789;
    m.IntReg[4] = -7;
    t.run("@`E");
    EXPECT_EQ(t.caption(LblId::L2), "-1.23456000000000789E-7");
}

// 1.9999999999999 must carry to 2 degrees 0 minutes rather than leave a minute or second at 60.
// binText(-1) gives all 32 bits set.
TEST(Formats, DegreeCarryAndExtendedText) {
    bool out = false;
    EXPECT_EQ(u8(degreeText(1.9999999999999, false, out)), "    2゜ 0′ 0.00000000″");
    EXPECT_EQ(u8(degreeText(-0.99999999999999, false, out)), "   -1゜ 0′ 0.00000000″");
    EXPECT_EQ(u8(extText(123456000, 0, 2)), " 1.23456000000000000E2");
    EXPECT_EQ(u8(binText(-1)), std::string(32, '1'));
}

// The loop appends 30000 letters A and then one B. Exactly 30001 characters with the B last show
// that appends made after the page size was passed still join in order in DtTxtRear.
TEST(DataText, ShowAsAppendsStayInOrderPastThePageSize) {
    miqor::test::TestRun t;
    Machine& m = t.run("0n1 :L1 30000 LN1I_ 65@A\" G1 _ 66@A\"");
    ASSERT_FALSE(t.failed()) << t.report();
    std::u16string all = t.ui.dataText() + m.tb.DtTxtRear;
    EXPECT_EQ(all.size(), 30001u);
    EXPECT_EQ(all.back(), u'B');
    EXPECT_LE(t.ui.dataText().size(), static_cast<size_t>(m.cfg.TxtEx));
    EXPECT_FALSE(m.tb.DtTxtRear.empty());
}
