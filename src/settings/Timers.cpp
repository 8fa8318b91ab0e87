/*
 * Implements the "T" command (countdown, weekly and date timers), the "$" command (a part of the
 * local date and time into X), and the handling of timer ticks, all through a WindowTimers port.
 * The constructor points the port's tick at onTick and registers the object with the machine's
 * subsystem list; the destructor undoes both. TimerTr parses a command and arms slot 2
 * (countdown), 3 (weekly) or 4 (date). onTick checks the deadline or the local clock, switches the
 * due timer off and hands its stored command to TmrTr. keyHalt and resumeFromKeyHalt pause slot 2
 * and restart it with the time it had left.
 */
#include "settings/Timers.h"

#include <cmath>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "settings/Settings.h"

namespace miqor {

namespace {
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Index 0 means every day; 1 to 7 run Sunday to Saturday, matching LocalTime::weekday (tm_wday +
// 1).
const char16_t* const kWeekday[] = {u"毎日 ",   u"日曜日 ", u"月曜日 ", u"火曜日 ",
                                    u"水曜日 ", u"木曜日 ", u"金曜日 ", u"土曜日 "};
}  // namespace

Timers::Timers(Machine& m, WindowTimers& port, Settings* settings) : m_(m), port_(port), settings_(settings) {
    // The lambda captures this, so the destructor clears tick before the object goes away.
    port_.tick = [this](int n) { onTick(n); };
    m_.subs.add(this);
}

Timers::~Timers() {
    port_.tick = nullptr;
    m_.subs.remove(this);
}

// Tick periods come from the settings by name; with no Settings the given default is used, such as
// 100 ms for TmDfT.
int Timers::interval(const char16_t* key, int def) const {
    return settings_ ? static_cast<int>(settings_->num(key)) : def;
}

// Only 'T' and '$' are claimed; any other letter returns false so another subsystem can take it.
bool Timers::command(Machine& m, char16_t letter) {
    if (&m != &m_) return false;
    if (letter == u'T') TimerTr();
    else if (letter == u'$') DateTr();
    else return false;
    return true;
}

void Timers::runStarted(Machine& m) {
    (void)m;
    // Clearing TmrErr at the start of a run lets T commands arm timers again after an earlier
    // timer error.
    TmrErr = 0;
}

void Timers::errorReported(Machine& m) {
    (void)m;
    // Disables all six slots and resets the countdown state, so no timer survives an error.
    for (int n = 1; n <= 6; ++n) port_.disable(n);
    Tmr2Sw = 0;
    tmPaused_ = false;
    PgStCnT2 = PgStCnT3 = PgStCnT4 = -1;
    T2Mssg.clear();
    T3Mssg.clear();
    T4Mssg.clear();
}

void Timers::shutdown(Machine& m) {
    (void)m;
    for (int n = 1; n <= 6; ++n) port_.disable(n);
}

// ---------------------------------------------------------------------------
// "$" and a letter: a part of the local date and time into X.
void Timers::DateTr() {
    Machine& m = m_;
    // The letter after '$' picks the field; 'W' gives 1 to 7 with Sunday as 1.
    char16_t c = m.next();
    LocalTime t = localTime(port_.now());
    Long v;
    switch (c) {
        case u's': v = t.second; break;
        case u'm': v = t.minute; break;
        case u'h': v = t.hour; break;
        case u'W': v = t.weekday; break;
        case u'D': v = t.day; break;
        case u'M': v = t.month; break;
        case u'Y': v = t.year; break;
        default: m.Err(ek::ErMsg, u"$_", u"DateTr"); return;
    }
    // The old X moves to Y. For example, with X = 5, "$h" at 14:xx leaves Y = 5 and X = 14.
    m.IntX() = v;
    m.Y() = m.X();
    m.X() = v;
}

// ---------------------------------------------------------------------------
void Timers::timerErr(const std::u16string& msg, const char16_t* kind) {
    // Setting TmrErr makes later T commands parse quietly without arming anything. PgPt moves back
    // to the T so the error points at it.
    TmrErr = 1;
    m_.PgPt = TmrChN;
    m_.Err(kind ? kind : ek::ErMsg, msg, u"TimerTr");
}

// "T": Tm ("T*," or "T%name"), Tw ("TW d hh:mm %name"), Td ("TD mm/dd hh:mm %name").
void Timers::TimerTr() {
    Machine& m = m_;
    const Long tPos = m.PgPt;
    const bool quiet = TmrErr == 1;  // after a timer error the commands only pass
    // Runs for every T form, Tw and Td included. The countdown is |X| seconds and the deadline is
    // now + seconds × 1000 + 10 ms; X = -3 gives a deadline of now + 3010.
    if (!quiet) {
        m.PgON = Pg::Timer;
        tmSeconds = std::fabs(m.X());
        tmDeadline = port_.now() + tmSeconds * 1000.0 + 10.0;
        TmrChN = tPos;
    }
    auto err = [&](const std::u16string& msg, const char16_t* kind = nullptr) {
        if (!quiet) timerErr(msg, kind);
    };
    auto skipBlanks = [&] {
        while (m.at(m.PgPt + 1) == u' ') ++m.PgPt;
    };
    // A number up to a stop character (or the first non-digit when stop is 0).
    auto readNum = [&](char16_t stop, int& out) {
        skipBlanks();
        long v = 0;
        int digits = 0;
        // At most 9 digits are read, so the value fits in an int. The result is false when there
        // is no digit, or when a stop character is given and does not follow.
        while (isDigit(m.at(m.PgPt + 1)) && digits < 9) {
            ++m.PgPt;
            v = v * 10 + (m.at(m.PgPt) - u'0');
            ++digits;
        }
        if (stop) {
            if (m.at(m.PgPt + 1) != stop) return false;
            ++m.PgPt;
        }
        out = static_cast<int>(v);
        return digits > 0;
    };
    const char16_t form = m.at(tPos + 1);
    int kind;  // 2 Tm, 3 Tw, 4 Td
    int wd = 0, mon = 0, day = 0, hh = 0, mm = 0;
    // Lower-case w and d are accepted too. Only the upper-case forms set Tmrw0 or Tmrd0, which
    // lets the tick fire at any minute at or after the set time rather than only during that exact
    // minute.
    if (form == u'W' || form == u'w' || form == u'D' || form == u'd') {
        const bool week = form == u'W' || form == u'w';
        kind = week ? 3 : 4;
        m.PgPt = tPos + 1;
        if (week) {
            skipBlanks();
            char16_t d = m.at(m.PgPt + 1);
            // A single digit 0 to 7; 0 means every day.
            if (d < u'0' || d > u'7') return err(u"曜日 0 ～ 7");
            ++m.PgPt;
            wd = d - u'0';
        } else {
            // The day is only checked against 1 to 31, whatever the month.
            if (!readNum(u'/', mon) || mon < 1 || mon > 12) return err(u"月 1 ～ 12");
            if (!readNum(0, day) || day < 1 || day > 31) return err(u"日 1 ～ 31");
        }
        // The hour must be followed by ':' and the minute is read up to the first non-digit.
        if (!readNum(u':', hh) || hh > 23) return err(u"時 0 ～ 23");
        if (!readNum(0, mm) || mm > 59) return err(u"分 0 ～ 59");
        if (!quiet) {
            if (week) {
                TwChN = tPos;
                Tmrw0 = form == u'W';
            } else {
                TdChN = tPos;
                Tmrd0 = form == u'D';
            }
        }
        skipBlanks();
    } else {
        kind = 2;
        if (!quiet) TmChN = tPos;
    }
    const char16_t c = m.at(m.PgPt + 1);
    // The next character must be '*' or '%'. For Tm, PgPt goes back to the T so the error points
    // at the command.
    if (c != u'*' && c != u'%') {
        m.PgPt = kind == 2 ? tPos : m.PgPt;
        return err(kind == 2 ? u"T_" : u"Td(w)_ _  %_");
    }
    ++m.PgPt;
    std::u16string cmd;
    long restart = -1;
    if (c == u'%') {
        // The name ends at a space, comma, CR, LF or the end of the program, and PgPt is left on
        // its last character.
        Long e = m.PgPt + 1;
        while (e <= m.PgLen && m.at(e) != u' ' && m.at(e) != u',' && m.at(e) != u'\r' && m.at(e) != u'\n') ++e;
        std::u16string name = m.PgTxt.substr(static_cast<size_t>(m.PgPt), static_cast<size_t>(e - m.PgPt - 1));
        m.PgPt = e - 1;
        cmd = u"%" + name;
        // "%G" followed by digits names a restart label up to 10000 that must exist in LblTbl.
        // "%G12" gives restart 12; a non-digit after G gives label 0.
        if (!name.empty() && name[0] == u'G') {
            double n = 0;
            for (size_t i = 1; i < name.size() && isDigit(name[i]); ++i) n = n * 10 + (name[i] - u'0');
            if (n > 10000) return err(u"G", ek::LEr);
            if (m.LblTbl[static_cast<size_t>(n)] == 0) return err(u"ジャンプ先( :L_ )がない");
            restart = static_cast<long>(n);
        }
        if (name == u"V0" || name == u"CP" || name == u"CJ" || name == u"CG" || name.compare(0, 3, u"CRT") == 0)
            return err(cmd + u" タイマーのときは無効");
    } else {
        cmd = u"*";
        if (kind == 2) {
            // A Tm with '*' must be followed by a comma.
            if (m.at(m.PgPt + 1) != u',') return err(u"T*_  (,が必要)");
        }
    }
    // A quiet pass ends here: the syntax has been checked but nothing is armed.
    if (quiet) return;
    auto hm = [&](int h, int mi) { return longText16(h) + u"時 " + longText16(mi) + u"分 に " + cmd + u" が ON"; };
    if (kind == 2) {
        // Tmr2Sw is 1 for a '%' countdown and 2 for '*'; onTick uses it to decide whether a
        // running program holds the timer.
        Tmr2Sw = c == u'%' ? 1 : 2;
        if (tmSeconds > 2147483) return timerErr(u"0 ≦ ⊿T ≦ 2147483 [Sec]");
        PgStCnT2 = restart;
        T2Mssg.clear();
        // Only countdowns of at least 5 seconds get a message, so shorter ones leave L2 empty.
        if (tmSeconds >= 5)
            T2Mssg = c == u'*' ? u"プログラムを " + numText16(m.X()) + u"秒間 一時停止"
                               : numText16(tmSeconds) + u"秒後に " + cmd + u" が ON";
        T2TmrOnNm = cmd;
        m.ui.setCaption(LblId::L10, u"Tm");
        m.ui.setCaption(LblId::L2, T2Mssg);
        Tmr2DfShw = 1;
        tmPaused_ = false;
        // onTick compares the deadline with the clock, so the TmDfT period only sets how often the
        // check and the remaining-time display run.
        port_.enable(2, interval(u"TmDfT", 100));
    } else if (kind == 3) {
        T3I1 = wd;
        T3I2 = hh;
        T3I3 = mm;
        PgStCnT3 = restart;
        T3TmrOnNm = cmd;
        port_.enable(3, interval(u"TwDfT", 1000));
        m.ui.setCaption(LblId::L11, std::u16string(u"T") + form);
        m.ui.setCaption(LblId::L4, u"Alt + Shift + Z  ⇒  All Timer OFF");
        T3Mssg = kWeekday[wd] + hm(hh, mm);
        m.ui.setCaption(LblId::L2, T3Mssg);
    } else {
        T4I1 = mon;
        T4I2 = day;
        T4I3 = hh;
        T4I4 = mm;
        PgStCnT4 = restart;
        T4TmrOnNm = cmd;
        port_.enable(4, interval(u"TdDfT", 1000));
        m.ui.setCaption(LblId::L12, std::u16string(u"T") + form);
        m.ui.setCaption(LblId::L4, u"Alt + Shift + Z  ⇒  All Timer OFF");
        T4Mssg = longText16(mon) + u"月 " + longText16(day) + u"日 " + hm(hh, mm);
        m.ui.setCaption(LblId::L2, T4Mssg);
    }
}

// ---------------------------------------------------------------------------
bool Timers::programRunning() const { return m_.PgON != Pg::Idle; }

void Timers::onTick(int n) {
    Machine& m = m_;
    if (n == 2) {
        const double left = tmDeadline - port_.now();
        // Shows the whole seconds left; for example, 4300 ms left shows "4[Sec]".
        if (Tmr2DfShw == 1 && !T2Mssg.empty())
            m.ui.setCaption(LblId::L2,
                            T2Mssg + u"   " + numText16(std::floor(std::max(0.0, left) / 1000.0)) + u"[Sec]");
        const bool halted = m.HLTON != Hlt::None;
        // A '%' countdown seen during a code halt moves to state 11, so the running-program check
        // below no longer holds it.
        if (Tmr2Sw == 1 && halted && codeHalt(m.HLTON)) Tmr2Sw = 11;
        // While a program runs, a '%' countdown waits while PgON is still Timer, and state 0 never
        // fires; '*' countdowns (state 2) go on.
        if (programRunning() && (Tmr2Sw == 0 || (Tmr2Sw == 1 && m.PgON == Pg::Timer))) return;
        if (miqor::keyHalt(m.HLTON)) return;
        if (left > 0) return;
        // PgStCnT2 and the command are copied before Tmr2OFF, because Tmr2OFF resets PgStCnT2 to
        // -1.
        m.PgStCntrl = PgStCnT2;
        std::u16string cmd = T2TmrOnNm;
        Tmr2OFF();
        // Errors in TmrTr point at this timer's T command.
        TmrChN = TmChN;
        TmrTr(cmd);
        return;
    }
    if (n == 5) {
        // Slot 5 shows the window again once the V0 deadline passes, then switches itself off.
        if (port_.now() < v0Deadline) return;
        port_.disable(5);
        m.ui.showMainWindow();
        return;
    }
    if (n == 3 || n == 4) {
        if (TmrErr == 1) return;
        LocalTime t = localTime(port_.now());
        const bool week = n == 3;
        // A weekday setting of 0 matches every day.
        if (week ? (T3I1 != 0 && t.weekday != T3I1) : (t.month != T4I1 || t.day != T4I2)) return;
        const int h = week ? T3I2 : T4I3, mi = week ? T3I3 : T4I4;
        const bool atOrAfter = week ? Tmrw0 == 1 : Tmrd0 == 1;
        const int nowMin = t.hour * 60 + t.minute, setMin = h * 60 + mi;
        // In at-or-after mode, a time of 08:30 fires at 09:10 the same day; otherwise it fires
        // only during 08:30.
        if (atOrAfter ? nowMin < setMin : nowMin != setMin) return;
        // A program still in its Timer state holds weekly and date timers unless it is
        // code-halted.
        if (m.PgON == Pg::Timer && !codeHalt(m.HLTON)) return;
        m.PgStCntrl = week ? PgStCnT3 : PgStCnT4;
        std::u16string cmd = week ? T3TmrOnNm : T4TmrOnNm;
        // The timer is switched off before its command runs, so it fires once.
        if (week) Tmr3OFF();
        else Tmr4OFF();
        TmrChN = week ? TwChN : TdChN;
        TmrTr(cmd);
    }
}

// Returns the time in ms of the next possible firing, the V0 deadline for slot 5, or 0 when the
// timer may fire now or no bound is known.
double Timers::idleUntil(int n) const {
    if (n == 5) return v0Deadline;
    if ((n != 3 && n != 4) || TmrErr == 1) return 0;
    const double now = port_.now();
    LocalTime t = localTime(now);
    const bool week = n == 3;
    const int h = week ? T3I2 : T4I3, mi = week ? T3I3 : T4I4;
    auto dayMatches = [&](const LocalTime& d) {
        return week ? (T3I1 == 0 || d.weekday == T3I1) : (d.month == T4I1 && d.day == T4I2);
    };
    // Look day by day (at most a leap year ahead) for the first day that
    // matches and still has its minute to come.
    for (int k = 0; k <= 366 * 4; ++k) {
        // Adding k to the day relies on mktime normalising it; for example, day 30 of a 31-day
        // month plus 5 becomes day 4 of the next month.
        double dayStart = fromLocal(t.year, t.month, t.day + k, 0, 0);
        if (!std::isfinite(dayStart)) return 0;
        LocalTime d = localTime(dayStart);
        if (!dayMatches(d)) continue;
        double at = fromLocal(d.year, d.month, d.day, h, mi);
        if (!std::isfinite(at)) return 0;
        if (k == 0) {
            const bool atOrAfter = week ? Tmrw0 == 1 : Tmrd0 == 1;
            // Today counts as due within the set minute, or at any later time in at-or-after mode.
            // A minute already passed without at-or-after moves the search to the next matching
            // day.
            if (now >= at && (atOrAfter || now < at + 60000.0)) return 0;  // due now
            if (now > at) continue;
        }
        return at;
    }
    return 0;
}

// Carries out a timer's command.
void Timers::TmrTr(const std::u16string& cmd) {
    Machine& m = m_;
    // A command that does not start with '*' or '%' sets TmrErr, which stops weekly and date
    // ticks.
    if (cmd.empty() || (cmd[0] != u'*' && cmd[0] != u'%')) {
        TmrErr = 1;
        m.Err(ek::ErMsg, u"_  T_", u"TmrTr");
        return;
    }
    if (cmd[0] == u'%') {
        if (cmd.size() > 1 && cmd[1] == u'G') {
            // A new run at the restart label with the engine of the last run.
            if (m.CallName == Eng::DLL && m.subs.startNative(m)) {
            } else {
                m.Busy = 1;
                m.ClcStVBTr();
                m.Busy = 0;
            }
            return;
        }
        std::u16string word = cmd.substr(1);
        // Other words go to the subsystems. An unknown word is reported at the timer's T command
        // unless the run is already aborting.
        if (!m.subs.control(m, word)) {
            if (m.AbortCd == 0) {
                m.PgPt = TmrChN;
                m.Err(ek::ErMsg, cmd + u"_", u"TmrTr");
            }
        }
        if (m.AbortCd) return;
    }
    // After yielding, a running program that is code-halted is released from the halt.
    m.yield();
    if (m.PgON != Pg::Idle && codeHalt(m.HLTON)) m.HltOfTr();
}

// ---------------------------------------------------------------------------
void Timers::Tmr2OFF() {
    Machine& m = m_;
    port_.disable(2);
    tmPaused_ = false;
    PgStCnT2 = -1;
    T2Mssg.clear();
    m.ui.setCaption(LblId::L10, u"");
    // "Tm OFF" is shown only for countdowns of 5 seconds or more, matching the rule for the
    // countdown message.
    if (tmSeconds >= 5) {
        m.ui.setCaption(LblId::L2, u"Tm OFF");
        m.ui.setCaption(LblId::L4, u"");
    }
    Tmr2Sw = 0;
    // A program waiting in Timer goes back to On, and one that ended while timed goes to Idle.
    if (m.PgON == Pg::Timer) m.PgON = Pg::On;
    else if (m.PgON == Pg::TimerEnded) m.PgON = Pg::Idle;
}

void Timers::Tmr3OFF() {
    Machine& m = m_;
    port_.disable(3);
    PgStCnT3 = -1;
    T3Mssg.clear();
    m.ui.setCaption(LblId::L11, u"");
    m.ui.setCaption(LblId::L2, u"WeekTimer OFF");
    m.ui.setCaption(LblId::L4, u"");
    // The same PgON transition as in Tmr2OFF.
    if (m.PgON == Pg::Timer) m.PgON = Pg::On;
    else if (m.PgON == Pg::TimerEnded) m.PgON = Pg::Idle;
}

void Timers::Tmr4OFF() {
    Machine& m = m_;
    port_.disable(4);
    PgStCnT4 = -1;
    T4Mssg.clear();
    m.ui.setCaption(LblId::L12, u"");
    m.ui.setCaption(LblId::L2, u"DateTimer OFF");
    m.ui.setCaption(LblId::L4, u"");
    // The same PgON transition as in Tmr2OFF.
    if (m.PgON == Pg::Timer) m.PgON = Pg::On;
    else if (m.PgON == Pg::TimerEnded) m.PgON = Pg::Idle;
}

// Also disables slots 1 and 5 and shows the window, ending any V0 hide.
void Timers::allOff() {
    Tmr2OFF();
    Tmr3OFF();
    Tmr4OFF();
    port_.disable(1);
    port_.disable(5);
    m_.ui.showMainWindow();
    m_.ui.setCaption(LblId::L2, u"All Timer OFF");
}

void Timers::labelClick(int label, bool ctrl) {
    Machine& m = m_;
    if (label == 10) {
        // Lbl10 reacts while slot 2 is enabled or paused by a key halt. Ctrl switches it off; a
        // plain click toggles the remaining-time display.
        if (!port_.isEnabled(2) && !tmPaused_) return;
        if (ctrl) {
            Tmr2OFF();
        } else {
            Tmr2DfShw = Tmr2DfShw ? 0 : 1;
            if (!Tmr2DfShw) m.ui.setCaption(LblId::L2, u"");
        }
    } else if (label == 11 || label == 12) {
        const int n = label == 11 ? 3 : 4;
        if (!port_.isEnabled(n)) return;
        if (ctrl) {
            if (n == 3) Tmr3OFF();
            else Tmr4OFF();
        } else {
            // A plain click shows the timer's message again.
            m.ui.setCaption(LblId::L2, n == 3 ? T3Mssg : T4Mssg);
        }
    }
}

const char16_t* Timers::toolTip(int label) {
    switch (label) {
        case 10: return u" Ctrl + 左クリック  ⇒  Tm  OFF ";
        case 11: return u" Ctrl + 左クリック  ⇒  Tw  OFF ";
        case 12: return u" Ctrl + 左クリック  ⇒  Td  OFF ";
        default: return u"";
    }
}

void Timers::keyHalt() {
    if (!port_.isEnabled(2)) return;
    // Keeps the ms left; resumeFromKeyHalt adds them to the new now. 7000 ms left gives a deadline
    // 7 s after the release.
    TmrScHltTm = tmDeadline - port_.now();
    m_.ui.setCaption(LblId::L10, u"HLT");
    port_.disable(2);
    tmPaused_ = true;
}

bool Timers::resumeFromKeyHalt() {
    if (!tmPaused_) return false;
    tmPaused_ = false;
    m_.ui.setCaption(LblId::L10, u"Tm");
    tmDeadline = TmrScHltTm + port_.now();
    // Clears the halt itself and returns true, so the caller's release does nothing more.
    m_.HLTON = m_.HltOff;
    port_.enable(2, interval(u"TmDfT", 100));
    m_.ui.setBusyPointer(false);
    return true;
}

bool Timers::control(Machine& m, const std::u16string& word) {
    if (&m != &m_) return false;
    if (word == u"TdOF") Tmr4OFF();
    else if (word == u"TwOF") Tmr3OFF();
    else if (word == u"V0") {
        double x = m.X();
        // X is clamped to 0.1 to 10000 s; slot 5 checks the deadline every 100 ms. hideWindow is
        // optional.
        if (!(x >= 0.1)) x = 0.1;  // NaN too
        if (x > 10000) x = 10000;
        v0Deadline = port_.now() + x * 1000.0;
        port_.enable(5, 100);
        if (hideWindow) hideWindow();
    } else if (word == u"V1") {
        port_.disable(5);
        m.ui.showMainWindow();
    } else return false;
    return true;
}

void Timers::json(std::string& out) const {
    // Each field starts with a comma, so the caller must already have opened the object and
    // written a field. Tm counts as on while paused.
    out += ",\"Lbl10\":" + jsonStr(u8(m_.ui.caption(LblId::L10)));
    out += ",\"Lbl11\":" + jsonStr(u8(m_.ui.caption(LblId::L11)));
    out += ",\"Lbl12\":" + jsonStr(u8(m_.ui.caption(LblId::L12)));
    out += std::string(",\"timers\":{\"Tm\":") + (port_.isEnabled(2) || tmPaused_ ? "true" : "false") +
           ",\"Tw\":" + (port_.isEnabled(3) ? "true" : "false") + ",\"Td\":" + (port_.isEnabled(4) ? "true" : "false") +
           "}";
    out += ",\"clock\":" + jsonStr(localStamp(port_.now()));
}

}  // namespace miqor
