// "$" and "T" on the simulated clock, TZ pinned to POSIX rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "memory/Codec.h"
#include "settings/Settings.h"
#include "settings/Timers.h"
#include "support/TestRun.h"

using namespace miqor;

namespace {

struct PinTZ {
    PinTZ() {
        ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        ::tzset();
    }
};

// Records the "%" words that timers run.
struct Words : Subsystem {
    std::vector<std::u16string> seen;
    bool control(Machine&, const std::u16string& w) override {
        seen.push_back(w);
        return true;
    }
};

struct TimerRun : ::testing::Test {
    PinTZ tz;
    test::TestRun run;
    Settings s{*run.m, "", u"/home/u"};
    SimTimers clock{0};
    Timers t{*run.m, clock, &s};
    Words words;
    TimerRun() {
        clock.idleUntil = [this](int n) { return t.idleUntil(n); };
        run.m->subs.add(&words);
    }
    ~TimerRun() override { run.m->subs.remove(&words); }
    void at(const char* stamp) {
        ASSERT_TRUE(readStamp(stamp, *&ms_)) << stamp;
        clock.set(ms_);
    }
    // Runs like the runner: timers go on for at most waitSec.
    Machine& go(const std::string& prog, double waitSec = 600) {
        Machine& m = *run.m;
        std::u16string txt = lfToCrLf(u16(prog));
        run.ui.setMainText(txt);
        run.ui.setCaret(0);
        run.log.clear();
        m.StartVB();
        const double limit = clock.now() + waitSec * 1000;
        for (;;) {
            while (m.PgON != Pg::Idle && m.HLTON != Hlt::None && m.AbortCd == 0 && !clock.isEnabled(2)) m.StartVB();
            if (!clock.isEnabled(2) && !clock.isEnabled(3) && !clock.isEnabled(4)) break;
            if (!clock.advance(limit)) break;
        }
        return m;
    }
    std::string stamp() const { return localStamp(clock.now()); }
    double ms_ = 0;
};

}  // namespace

TEST_F(TimerRun, DateLetters) {
    at("2026-03-08T01:59:50.250");  // a Sunday
    go("$Y' $M' $D' $h' $m' $s' $W'");
    EXPECT_EQ(run.prints(), (std::vector<std::string>{" 2026 ", " 3 ", " 8 ", " 1 ", " 59 ", " 50 ", " 1 ", " 1 "}));
    go("$x");
    EXPECT_EQ(run.errMsgLine(), "$_");
}

TEST_F(TimerRun, PauseTimer) {
    at("2026-01-01T00:00:00");
    Machine& m = go("3T*, 7'");
    EXPECT_FALSE(run.failed()) << run.report();
    EXPECT_EQ(run.prints().front(), " 7 ");
    EXPECT_EQ(stamp(), "2026-01-01T00:00:03.100");  // 3 s + 10 ms, at the next 100 ms tick
    EXPECT_EQ(run.caption(LblId::L10), "");
    EXPECT_EQ(m.PgON, Pg::Idle);
    // Five seconds and more say so, and the countdown shows.
    run.ui.setMainText(u"10T*, 7'");
    m.StartVB();
    EXPECT_EQ(run.caption(LblId::L2), "プログラムを 10秒間 一時停止");
    EXPECT_EQ(run.caption(LblId::L10), "Tm");
    EXPECT_EQ(m.HLTON, Hlt::VBCode);
    clock.advance(clock.now() + 5000, false);
    EXPECT_EQ(run.caption(LblId::L2), "プログラムを 10秒間 一時停止   9[Sec]");
    // Esc pauses the countdown; F11 lets it go on with the time that was left.
    m.haltKey();
    EXPECT_EQ(run.caption(LblId::L10), "HLT");
    EXPECT_EQ(run.caption(LblId::L2), "Tm 再開 ⇒ F11, F12");
    EXPECT_FALSE(clock.isEnabled(2));
    clock.set(clock.now() + 60000);  // the pause does not count
    m.StartVB();
    EXPECT_EQ(run.caption(LblId::L10), "Tm");
    EXPECT_EQ(m.HLTON, Hlt::VBCode);
    const double resumed = clock.now();
    while (clock.advance(clock.now() + 20000, false)) {}
    EXPECT_NEAR(clock.now() - resumed, 9910, 150);  // 10.01 s less the one tick before Esc
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(run.caption(LblId::L10), "");
    EXPECT_EQ(run.prints().back(), " 7 ");
}

TEST_F(TimerRun, CommandTimerWaitsForTheEnd) {
    at("2026-01-01T00:00:00");
    Machine& m = go("1T%CR 2'", 0);
    EXPECT_EQ(m.PgON, Pg::TimerEnded);  // ended with a timer armed
    EXPECT_TRUE(words.seen.empty());
    go("1T%CR 2'");
    EXPECT_EQ(words.seen, std::vector<std::u16string>{u"CR"});
    EXPECT_EQ(m.PgON, Pg::Idle);
    // "%G" restarts at the label.
    words.seen.clear();
    go("2T%G5 1' E\n:L5 5'");
    EXPECT_EQ(run.prints(), (std::vector<std::string>{" 1 ", " 5 ", " 5 "}));
}

TEST_F(TimerRun, WeeklyAndDateTimersAcrossTheDstChange) {
    at("2026-03-08T01:59:00");  // clocks go from 02:00 EST to 03:00 EDT
    go("TW0 03:30 %CR", 86400);
    EXPECT_EQ(stamp(), "2026-03-08T03:30:00.000");
    EXPECT_EQ(words.seen.size(), 1u);
    EXPECT_EQ(run.caption(LblId::L2), "WeekTimer OFF");
    // "w": only in its minute. Started after it, it waits for the next day.
    at("2026-03-09T08:31:00");
    go("Tw0 08:30 %CR", 86400 * 2);
    EXPECT_EQ(stamp(), "2026-03-10T08:30:00.000");
    // "W" fires at the first tick after its time.
    at("2026-03-09T08:31:00");
    go("TW0 08:30 %CR");
    EXPECT_EQ(stamp(), "2026-03-09T08:31:01.000");
    // A date timer 300 days ahead.
    at("2026-03-08T01:59:00");
    go("TD12/25 08:00 %CR", 400 * 86400.0);
    EXPECT_EQ(stamp(), "2026-12-25T08:00:00.000");
    EXPECT_EQ(words.seen.size(), 4u);
    // A weekday that is not today: Tuesday is 4.
    at("2026-03-08T12:00:00");
    go("TW4 09:05 %CR", 7 * 86400.0);
    EXPECT_EQ(stamp(), "2026-03-11T09:05:00.000");
}

TEST_F(TimerRun, ArmingTextsAndSwitchingOff) {
    at("2026-01-01T00:00:00");
    Machine& m = go("TW2 07:15 %CR", 0);
    EXPECT_EQ(run.caption(LblId::L2), "月曜日 7時 15分 に %CR が ON");
    EXPECT_EQ(run.caption(LblId::L11), "TW");
    EXPECT_EQ(run.caption(LblId::L4), "Alt + Shift + Z  ⇒  All Timer OFF");
    // While a timer is armed the run counts as going on: F11 refuses.
    go("1'", 0);
    EXPECT_EQ(run.caption(LblId::L2), "プログラム実行中");
    t.allOff();
    go("TW2 07:15 %CR Td12/3 4:05 *", 0);
    EXPECT_EQ(run.caption(LblId::L2), "12月 3日 4時 5分 に * が ON");
    EXPECT_EQ(run.caption(LblId::L12), "Td");
    t.labelClick(11, false);
    EXPECT_EQ(run.caption(LblId::L2), "月曜日 7時 15分 に %CR が ON");
    t.labelClick(12, true);
    EXPECT_FALSE(clock.isEnabled(4));
    EXPECT_EQ(run.caption(LblId::L2), "DateTimer OFF");
    t.allOff();
    EXPECT_FALSE(clock.isEnabled(3));
    EXPECT_EQ(run.caption(LblId::L2), "All Timer OFF");
    EXPECT_EQ(m.PgON, Pg::Idle);
}

TEST_F(TimerRun, Errors) {
    struct Case {
        const char* prog;
        const char* msg;
    } cases[] = {
        {"TW8 07:15 %CR", "曜日 0 ～ 7"},
        {"TW1 24:00 %CR", "時 0 ～ 23"},
        {"TW1 07:60 %CR", "分 0 ～ 59"},
        {"TD13/1 07:00 %CR", "月 1 ～ 12"},
        {"TD12/32 07:00 %CR", "日 1 ～ 31"},
        {"TW1 07:00 CR", "Td(w)_ _  %_"},
        {"1TX", "T_"},
        {"1T*2", "T*_  (,が必要)"},
        {"1T%V0", "%V0 タイマーのときは無効"},
        {"1T%CRT1", "%CRT1 タイマーのときは無効"},
        {"1T%G7", "ジャンプ先( :L_ )がない"},
        {"3000000T*,", "0 ≦ ⊿T ≦ 2147483 [Sec]"},
    };
    for (const Case& c : cases) {
        at("2026-01-01T00:00:00");
        go(c.prog, 0);
        EXPECT_TRUE(run.failed()) << c.prog;
        EXPECT_EQ(run.errMsgLine(), c.msg) << c.prog;
        EXPECT_EQ(run.m->err.lastReportProc, u"TimerTr") << c.prog;
        EXPECT_EQ(run.m->err.lastReportPos, static_cast<Long>(std::string(c.prog).find('T') + 1)) << c.prog;
        EXPECT_FALSE(clock.isEnabled(2) || clock.isEnabled(3) || clock.isEnabled(4)) << c.prog;
    }
}

// "%V0" hides the window for X seconds (0.1 to 10000) and Timer5 shows it
// again; "%V1" shows it at once.
TEST_F(TimerRun, HiddenWindowComesBack) {
    at("2026-01-01T00:00:00");
    int hidden = 0;
    t.hideWindow = [&] { ++hidden; };
    go("5%V0 1'", 0);
    EXPECT_FALSE(run.failed()) << run.report();
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(t.windowHidden());
    const double t0 = clock.now();
    clock.advance(t0 + 4900);
    EXPECT_TRUE(t.windowHidden());
    clock.advance(t0 + 5100);
    EXPECT_FALSE(t.windowHidden());
    for (auto [prog, seconds] : {std::pair{"0%V0 ", 0.1}, {"1000000000%V0 ", 10000.0}}) {
        go(prog, 0);
        EXPECT_DOUBLE_EQ(t.v0Deadline - clock.now(), seconds * 1000) << prog;
    }
    go("%V1 ", 0);
    EXPECT_FALSE(t.windowHidden());
}

// "%S0".."%S5" without a window: the layout number changes (parking keeps it).
TEST_F(TimerRun, LayoutWords) {
    go("%S3 ");
    EXPECT_EQ(s.num(u"WndSt"), 3);
    go("%S1 ");
    EXPECT_EQ(s.num(u"WndSt"), 3);
    go("%S6 ");
    EXPECT_EQ(words.seen.back(), u"S6");  // not a layout word
    // "@W" pushes the layout number.
    Machine& m = go("7 %S5 @W");
    EXPECT_EQ(m.X(), 5);
    EXPECT_EQ(m.Y(), 7);
}
