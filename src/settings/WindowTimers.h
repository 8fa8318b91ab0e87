// The six window timers of the calculation window and the clock they run
// on, as one port. The window implements it with timers of the toolkit on
// the user-interface thread; tests and the runner use SimTimers, a clock
// that stands still while a program computes and jumps to the next tick.
#pragma once
#include <array>
#include <functional>
#include <string>

namespace miqor {

class WindowTimers {
public:
    virtual ~WindowTimers() = default;
    // Milliseconds since the epoch.
    virtual double now() const = 0;
    // Starts (or restarts) timer n (1..6) with its interval.
    virtual void enable(int n, int intervalMs) = 0;
    virtual void disable(int n) = 0;
    virtual bool isEnabled(int n) const = 0;
    // Set by the owner of the timers: called at every tick of timer n.
    std::function<void(int n)> tick;
};

// Local date and time (follows TZ).
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    int weekday = 0;  // 1 Sunday .. 7 Saturday
};
LocalTime localTime(double msSinceEpoch);
// The milliseconds since the epoch of a local time (seconds and below zero
// when not given); NaN when it does not exist.
double fromLocal(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0);
// "YYYY-MM-DDTHH:MM:SS.mmm" in local time.
std::string localStamp(double msSinceEpoch);
// Reads "YYYY-MM-DDTHH:MM:SS[.mmm]" (local) or "@SECONDS[.mmm]"; false when neither.
bool readStamp(const std::string& text, double& ms);

// Simulated timers: a timer enabled at t with interval i ticks at t+i,
// t+2i, ...; ticks due together run in the order 2, 3, 4, 1, 5, 6.
class SimTimers : public WindowTimers {
public:
    explicit SimTimers(double startMs) : now_(startMs) {}
    double now() const override { return now_; }
    void enable(int n, int intervalMs) override;
    void disable(int n) override;
    bool isEnabled(int n) const override;
    // Jumps to the next tick at or before limitMs and runs every tick due
    // then. False when no timer is due by the limit (the clock then stands
    // at the limit when moveToLimit).
    bool advance(double limitMs, bool moveToLimit = true);
    // A timer's owner may say that ticks before a time would change
    // nothing; the next tick is then the first one at or after it.
    std::function<double(int n)> idleUntil;
    void set(double ms) { now_ = ms; }

private:
    struct T {
        bool on = false;
        double interval = 0, due = 0;
    };
    std::array<T, 7> t_{};
    double now_;
};

}  // namespace miqor
