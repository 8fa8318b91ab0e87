// "#": temporary settings of a run.
#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/TestRun.h"

using namespace miqor;

namespace {
// Each test gets a fresh TestRun and a Settings tied to its machine; the INI path points into a
// folder that does not exist, and the third argument is the value TxFDr falls back to on a program
// reset.
struct Tmp : ::testing::Test {
    test::TestRun run;
    Settings s{*run.m, "/nonexistent/QOR.INI", u"/home/u"};
};
}  // namespace

// Each case sets one run setting as "value#Name" and checks the label 2 caption; out-of-range
// numbers are clamped, e.g. 500000 for OtCnt is shown as 100000, -5 for TmDfT as 10 and 20 for
// ScrGX as 10.
TEST_F(Tmp, NumericNamesClampAndSay) {
    struct Case {
        const char* prog;
        const char* lbl2;
    } cases[] = {
        {"0#OtCnt", "OtCnt = 1"},       {"500000#OtCnt", "OtCnt = 100000"}, {"-255#TFClr", "TFClr = FF"},
        {"0#XYPtM", "XYPtM = 1"},       {"0#EndCr", "EndCr = 制御しない"},  {"7#EndCr", "EndCr=終了位置"},
        {"1#HltCr", "HltCr = HLT位置"}, {"-5#TmDfT", "TmDfT = 10"},         {"20#ScrGX", "ScrGX = 10"},
        {"1#ClcRc", "ClcRc=1"},
    };
    for (const Case& c : cases) {
        std::string p = std::string(c.prog) + "E";
        run.run(p);
        EXPECT_FALSE(run.failed()) << c.prog << " " << run.report();
        EXPECT_EQ(run.caption(LblId::L2), c.lbl2) << c.prog;
    }
    // After the loop the last values stay in force: TmDfT 10 (clamped from -5) in Settings and
    // OtCnt 100000 (clamped from 500000) in the machine's cfg.
    EXPECT_EQ(s.num(u"TmDfT"), 10);
    EXPECT_EQ(run.m->cfg.OtCnt, 100000);
}

// Each bad setting must fail the run, and only the first line of the error message is compared; an
// unknown name and a name followed by "?" give the same message.
TEST_F(Tmp, Errors) {
    struct Case {
        const char* prog;
        const char* msg;
    } cases[] = {
        {"16777216#TFClr", "16M色(0～FFFF) "},
        {"16#XYPtM", "位置表示の桁は15まで"},
        {"1#Abcde", "#_"},
        {"1#TxFDr?", "#_"},
        {"1#TxFDrJ5", "#   J5 に文字列がない"},
    };
    for (const Case& c : cases) {
        run.run(c.prog);
        EXPECT_TRUE(run.failed()) << c.prog;
        EXPECT_EQ(run.errMsgLine(), c.msg) << c.prog;
    }
    run.run("1#ExctF;x");
    // Only this second ExctF run, with 1001, is checked; the result of the run with 1 is not
    // tested.
    run.run("1001#ExctF;x");
    EXPECT_TRUE(run.failed());
}

// Text values come after ";" up to CRLF, inside brackets, or from a memory cell named with J.
// SndKy keeps the spaces inside its brackets, while TxFDr loses its leading one.
TEST_F(Tmp, TextValuesAndTheReset) {
    run.run("1#CrsMv;Q\r\nE");
    EXPECT_EQ(run.caption(LblId::L2), "CrsMv = 字数(テキストの最前を基準)");
    EXPECT_EQ(s.text(u"CrsMv"), u"J");
    run.run("1#SndKy[ ab ]E");
    EXPECT_EQ(s.text(u"SndKy"), u" ab ");
    run.run("1#TxFDr[ /data]E");
    EXPECT_EQ(s.text(u"TxFDr"), u"/data");
    EXPECT_EQ(run.caption(LblId::L2), "TxFDr = /data");
    run.m->MemJ[3] = u"9,1000,0,0,T,BF,100,N,E";
    run.run("1#CmCntJ3E");
    EXPECT_EQ(s.text(u"CmCnt"), u"9,1000,0,0,T,BF,100,N,E");
    run.run("4#ExctF;%CR\r\nE");
    EXPECT_EQ(run.m->MemA[4], u"%CR");
    // The program reset brings back the initial copies of the run settings.
    run.run("0#EndCr 9#OtCnt E");
    EXPECT_EQ(run.m->cfg.OtCnt, 9);
    // PgINI restores OtCnt 500, EndCr 2 and the TxFDr fallback, but leaves CmCnt as J3 set it.
    run.m->PgINI();
    EXPECT_EQ(run.m->cfg.OtCnt, 500);
    EXPECT_EQ(run.m->cfg.EndCr, 2);
    EXPECT_EQ(s.text(u"TxFDr"), u"/home/u");
    EXPECT_EQ(s.text(u"CmCnt"), u"9,1000,0,0,T,BF,100,N,E");  // the line settings reset elsewhere
}

// The CmcBT key must have ten digits; an accepted key is readable through cipherTable, the caption
// shows nothing after "=", and nine digits fail and leave kDefaultCipherKey in place.
TEST_F(Tmp, CipherKeyIsCheckedAndNeverShown) {
    run.run("1#CmcBT;0123456789\r\nE");
    EXPECT_EQ(run.caption(LblId::L2), "CmcBT = ");
    EXPECT_EQ(s.cipherTable(), u"0123456789");
    run.run("1#CmcBT;012345678\r\nE");
    EXPECT_TRUE(run.failed());
    EXPECT_EQ(run.errMsgLine(), "数字が少ない");
    EXPECT_EQ(s.text(u"CmcBT"), kDefaultCipherKey);
}
