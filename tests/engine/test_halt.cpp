// Halts and their release: positions, edits during a halt, the halt key
// and the stop keys.
#include <gtest/gtest.h>

#include "support/TestRun.h"

using namespace miqor;
using miqor::test::TestRun;

namespace {
// Starts a program like F11 without releasing halts.
Machine& start(TestRun& t, const std::u16string& text, int32_t caret = 0) {
    t.ui.setMainText(text);
    t.ui.setCaret(caret);
    t.log.clear();
    t.m->StartVB();
    return *t.m;
}
std::u16string repeat(const std::u16string& s, int n) {
    std::u16string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}
}  // namespace

TEST(Halt, CodeHaltAndResumeAfterIt) {
    TestRun t;
    Machine& m = start(t, u"5,7");
    EXPECT_EQ(m.HLTON, Hlt::VBCode);
    EXPECT_EQ(m.PgON, Pg::On);
    EXPECT_EQ(m.PgPtINI, 2);
    EXPECT_EQ(t.caption(LblId::L2), "5  5  再開 ⇒ F11, F12");
    EXPECT_EQ(t.caption(LblId::L3).rfind("HLT 2  ", 0), 0u);
    EXPECT_EQ(m.StsReg[190], 82);
    std::string l3AtRelease;
    t.ui.onYield = [&] {
        if (l3AtRelease.empty()) l3AtRelease = t.caption(LblId::L3);
    };
    m.StartVB();
    EXPECT_EQ(l3AtRelease.rfind("HLT OFF (VB)", 0), 0u) << l3AtRelease;
    EXPECT_EQ(m.X(), 7);
    EXPECT_EQ(m.Y(), 5);
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(t.caption(LblId::L3).rfind("PgEnd (VB)", 0), 0u);
}

TEST(Halt, EditsDuringAHaltAreRunFromTheSavedPosition) {
    struct Case {
        const char16_t *text, *edited;
        double x;
        int halts;
    } cases[] = {
        {u"5,7+1=", u"5,9+1=", 10, 1},     // a change after the halt position is run
        {u"5,7", u"55,7", 7, 2},           // an insertion before it shifts: the "," runs again
        {u"5,7:E 99", u"5,8:E 99", 8, 1},  // the program still ends at ":E"
    };
    for (auto& c : cases) {
        TestRun t;
        Machine& m = start(t, c.text);
        t.ui.setMainText(c.edited);
        m.textChanged = true;  // the window sets this on every edit
        int halts = 1;
        m.StartVB();
        while (m.PgON != Pg::Idle && m.HLTON != Hlt::None && halts < 5) {
            ++halts;
            m.StartVB();
        }
        EXPECT_EQ(m.X(), c.x) << u8(c.edited);
        EXPECT_EQ(halts, c.halts) << u8(c.edited);
    }
}

TEST(Halt, EditOnALaterPageOfAPagedText) {
    TestRun t;
    t.m->cfg.TxtEx = 1000;
    // 1500 characters of comment lines, then the program.
    std::u16string text;
    for (int i = 0; i < 100; ++i) text += u";comment.....\r\n";
    size_t haltAt = text.size() + 2;  // 1-based position of the ","
    text += u"5,7";
    Machine& m = start(t, text);
    ASSERT_EQ(m.HLTON, Hlt::VBCode);
    EXPECT_EQ(static_cast<size_t>(m.PgPtINI), haltAt);
    // Show the last page, change its last character, resume.
    m.tb.pageKey(3, false);
    std::u16string page = t.ui.main;
    ASSERT_EQ(page.back(), u'7');
    page.back() = u'4';
    t.ui.setMainText(page);
    m.textChanged = true;
    m.StartVB();
    EXPECT_EQ(m.X(), 4);
    EXPECT_FALSE(t.failed()) << t.report();
}

TEST(Halt, HaltKeyDuringALongRunAndResume) {
    // 30000 steps: the halt key is pressed at the first yield.
    std::u16string prog = repeat(u"1+", 30000) + u"0=";
    TestRun t;
    bool pressed = false;
    t.ui.onYield = [&] {
        if (!pressed && t.m->PgON == Pg::On) {
            pressed = true;
            t.m->haltKey();
        }
    };
    Machine& m = start(t, prog);
    ASSERT_EQ(m.HLTON, Hlt::FrmKey);
    EXPECT_GT(m.PgPtINI, 1);
    EXPECT_LT(m.PgPtINI, static_cast<Long>(prog.size()));
    EXPECT_TRUE(m.CnclSw);
    // Esc again while halted changes nothing; the second start resumes.
    m.StartVB();
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(m.X(), 30000);
    // A halt by "," is not turned into a key halt.
    start(t, u"1,2");
    m.haltKey();
    EXPECT_EQ(m.HLTON, Hlt::VBCode);
    EXPECT_FALSE(m.CnclSw);
}

TEST(Halt, StopKeys) {
    std::u16string prog = repeat(u"1+", 30000) + u"0=";
    {
        TestRun t;
        bool once = false;
        t.ui.onYield = [&] {
            if (!once) {
                once = true;
                t.m->stopKey();
            }
        };
        Machine& m = start(t, prog);
        EXPECT_EQ(m.PgON, Pg::Idle);
        EXPECT_EQ(t.caption(LblId::L2), "Program Off");
        EXPECT_EQ(t.caption(LblId::L3).rfind("PgOFF (VB)", 0), 0u);
        EXPECT_FALSE(t.failed());
    }
    {
        TestRun t;
        bool once = false;
        t.ui.onYield = [&] {
            if (!once) {
                once = true;
                t.m->forcedStopKey();
            }
        };
        Machine& m = start(t, prog);
        EXPECT_EQ(m.PgON, Pg::Idle);
        EXPECT_TRUE(t.failed());
        EXPECT_EQ(t.report(), "MIQOR.EXEの処理中止");
    }
    {
        TestRun t;
        t.m->resetRunClock();
        EXPECT_EQ(t.caption(LblId::L3), "0[Sec]");
    }
}

TEST(Halt, CaretGoesToTheHaltPositionOnItsPage) {
    TestRun t;
    t.m->cfg.TxtEx = 1000;
    t.m->cfg.HltCr = 1;
    std::u16string text;
    for (int i = 0; i < 150; ++i) text += u";comment.....\r\n";
    text += u"5,7";
    Machine& m = start(t, text);
    ASSERT_EQ(m.HLTON, Hlt::VBCode);
    EXPECT_GT(m.tb.TFXPage, 1);
    EXPECT_EQ(m.tb.absCaret(), m.PgPtINI - 1);
    EXPECT_EQ(t.ui.main[static_cast<size_t>(t.ui.caretPos)], u',');
}
