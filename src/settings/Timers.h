// "T" (the countdown, weekly and date timers of the calculation window),
// "$" (date and time into X) and the ticks of Timer2..Timer4.
#pragma once
#include <functional>
#include <string>

#include "engine/Subsystem.h"
#include "settings/WindowTimers.h"

namespace miqor {

class Machine;
class Settings;

class Timers : public Subsystem {
public:
    Timers(Machine& m, WindowTimers& port, Settings* settings);
    ~Timers() override;

    WindowTimers& port() { return port_; }

    // The ticks (the port calls them through tick()).
    void onTick(int n);
    // Switching off (Ctrl + click on the labels, Alt+Shift+Z, %TdOF ...).
    void Tmr2OFF();
    void Tmr3OFF();
    void Tmr4OFF();
    void allOff();  // Alt+Shift+Z
    // "%V0": the window hides for X seconds (0.1 to 10000), Timer5 shows it
    // again; "%V1" shows it at once. The window sets how it hides.
    std::function<void()> hideWindow;
    bool windowHidden() const { return port_.isEnabled(5); }
    // Left clicks on Lbl10..Lbl12 (only while their timer is enabled).
    void labelClick(int label, bool ctrl);
    static const char16_t* toolTip(int label);

    bool armed(int n) const { return port_.isEnabled(n); }
    // While a key halt has paused Timer2 ("HLT" in Lbl10).
    bool tmPaused() const { return tmPaused_; }
    // A key halt: Timer2 stops and keeps its remaining time.
    void keyHalt();
    // Release of a key halt that paused Timer2: the timer resumes the
    // program. True when it did (the release does nothing more).
    bool resumeFromKeyHalt();

    // Subsystem
    bool command(Machine& m, char16_t letter) override;
    bool control(Machine& m, const std::u16string& word) override;
    void runStarted(Machine& m) override;
    void errorReported(Machine& m) override;
    void shutdown(Machine& m) override;
    bool timerHolds(const Machine& m) const override { return &m == &m_ && port_.isEnabled(2); }
    void halting(Machine& m) override {
        if (&m == &m_) keyHalt();
    }
    bool releasing(Machine& m) override { return &m == &m_ && resumeFromKeyHalt(); }
    void json(std::string& out) const override;

    // The first time a tick of timer n (3, 4) could fire; earlier ticks
    // change nothing. For the simulated clock.
    double idleUntil(int n) const;

    // State (the names of the window's members).
    int Tmr2Sw = 0;
    int Tmr2DfShw = 0;
    int TmrErr = 0;
    int Tmrw0 = 0, Tmrd0 = 0;
    int T3I1 = 0, T3I2 = 0, T3I3 = 0;
    int T4I1 = 0, T4I2 = 0, T4I3 = 0, T4I4 = 0;
    std::u16string T2TmrOnNm, T3TmrOnNm, T4TmrOnNm;
    std::u16string T2Mssg, T3Mssg, T4Mssg;
    long PgStCnT2 = -1, PgStCnT3 = -1, PgStCnT4 = -1;
    long TmChN = 0, TwChN = 0, TdChN = 0, TmrChN = 0;
    double tmDeadline = 0, tmSeconds = 0, TmrScHltTm = 0;
    double v0Deadline = 0;  // when Timer5 shows the window again

private:
    void TimerTr();
    void DateTr();
    void TmrTr(const std::u16string& cmd);
    void timerErr(const std::u16string& msg, const char16_t* kind = nullptr);
    int interval(const char16_t* key, int def) const;
    bool programRunning() const;

    Machine& m_;
    WindowTimers& port_;
    Settings* settings_;
    bool tmPaused_ = false;
};

}  // namespace miqor
