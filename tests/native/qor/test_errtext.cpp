// Messages and report text built from the engine's error information.
#include <gtest/gtest.h>

#include <string>

#include "ErrText.h"
#include "Host.h"

using namespace qortest;

namespace {

// Runs prog on a fresh Host and requires it to stop with an error. The message is built from the
// character registers. The optional position is read first, through errDllPos with the graph flag
// off and an offset of 0.
std::string messageOf(const char* prog, int32_t* pos = nullptr) {
    Host h;
    EXPECT_EQ(h.run(prog), qor::kRetError) << prog;
    if (pos) *pos = qor::errDllPos(h.ChrReg.data(), false, 0);
    return qor::errDllMessage(h.ChrReg.data());
}

struct MsgCase {
    const char* prog;
    const char* msg;
};

class Messages : public ::testing::TestWithParam<MsgCase> {};

// The whole message text is compared, so the spacing, the trailing _ and the bracketed hex code
// all have to match exactly.
TEST_P(Messages, FromTheEngine) { EXPECT_EQ(messageOf(GetParam().prog), GetParam().msg) << GetParam().prog; }

INSTANTIATE_TEST_SUITE_P(
    ErrText, Messages,
    ::testing::Values(MsgCase{"gQ", "g_   Q [51]"}, MsgCase{"gRq", "gR_   q [71]"}, MsgCase{"NiXa", "NiX_   a [61]"},
                      MsgCase{"LN5Q_", "LN5Q_   Q [51]"}, MsgCase{"0LN5I_", "LN5I  文字列の最後を示す _ がない"},
                      MsgCase{"1 Z=_", "Z=__  文字列の最後を示す _ がない"}, MsgCase{"\t", "\t [09]   コードでない"},
                      MsgCase{"Y", "Y [59]   コードでない"}, MsgCase{"G5", "ジャンプ先( :L_ )がない"},
                      MsgCase{"C5", "コール先( :L_ )がない"}, MsgCase{"R", "Return先がない"}, MsgCase{"1/0=", "÷0"},
                      MsgCase{"1~!", "X!   X<0"}, MsgCase{"1~r", " √[-]"}, MsgCase{"0la", "log[0]"},
                      MsgCase{")", "[ or (  がない"}, MsgCase{"1Bf", "範囲外   x Bf  |x| ≦ 0.5"},
                      MsgCase{"N2051", "範囲外   NX  0 ≦ X ≦ 2050"}, MsgCase{"V+", "V+  0 < M50 ≦ 1500"},
                      MsgCase{"1U 1Q1 :L1", "U  [M,m,N,n]"}));

TEST(ErrText, ServiceMessagesAndUnknownCodes) {
    // A hand-built record: element 0 picks the message form, and elements 3 and 4 supply the
    // characters that the message quotes.
    int32_t c[8] = {200, 5, 0, 0, 0, 0, 0, 0};
    // With code 200, the text passed in is returned unchanged.
    EXPECT_EQ(qor::errDllMessage(c, "gE がない"), "gE がない");
    c[0] = 999;
    c[3] = 'x';
    // An unlisted code such as 999 still yields the character in element 3 followed by _.
    EXPECT_EQ(qor::errDllMessage(c), "x_");
    c[0] = 1;
    c[3] = 'a';
    c[4] = 0xB1;  // half-width katakana A in the Japanese code page
    EXPECT_EQ(qor::errDllMessage(c), "a_   ｱ [B1]");
}

TEST(ErrText, ReportAndPositions) {
    int32_t pos = 0;
    std::string msg = messageOf("gQ", &pos);
    // The report has the heading and message, then CRLF, then ErPt= with the position and the
    // [DLL] tag; the empty second argument adds nothing.
    EXPECT_EQ(qor::errDllReport(msg, "", pos), "エラー    g_   Q [51]\r\nErPt=2  [DLL]");
    messageOf(" G12", &pos);
    EXPECT_EQ(pos, 4);  // the jump's last digit
    int32_t c[8] = {1, 3, 0, 'g', 'Q', 0, 0, 0};
    // Here 13 equals the offset 10 plus the 3 held in element 1.
    EXPECT_EQ(qor::errDllPos(c, true, 10), 13);  // inside a graph segment
}

}  // namespace
