/*
 * Converts between millisecond timestamps and local calendar fields, and writes and reads text
 * stamps in either "@seconds" or YYYY-MM-DDThh:mm:ss[.mmm] form. SimTimers is a simulated clock
 * with six timer slots. advance moves the clock to the earliest due slot and calls tick for each
 * slot due at that moment.
 */
#include "settings/WindowTimers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace miqor {

LocalTime localTime(double ms) {
    // floor keeps msec in 0 to 999 for negative times too. The weekday becomes 1 to 7 with Sunday
    // as 1.
    double secs = std::floor(ms / 1000.0);
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    r.msec = static_cast<int>(ms - secs * 1000.0);
    r.weekday = tm.tm_wday + 1;
    return r;
}

double fromLocal(int year, int month, int day, int hour, int minute, int second, int msec) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // tm_isdst = -1 lets mktime decide daylight saving; out-of-range fields are normalised. A
    // mktime failure gives NaN.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(t) * 1000.0 + msec;
}

std::string localStamp(double ms) {
    LocalTime l = localTime(ms);
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", l.year, l.month, l.day, l.hour, l.minute, l.second,
                  l.msec);
    return b;
}

bool readStamp(const std::string& s, double& ms) {
    // "@" followed by seconds, such as "@1.5", gives 1500 ms; trailing text or a non-finite value
    // is rejected.
    if (!s.empty() && s[0] == '@') {
        char* end = nullptr;
        double v = std::strtod(s.c_str() + 1, &end);
        if (s.size() == 1 || !end || *end || !std::isfinite(v)) return false;
        ms = std::round(v * 1000.0);
        return true;
    }
    int Y, M, D, h, m, sec, n = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &Y, &M, &D, &h, &m, &sec, &n) != 6) return false;
    int msec = 0;
    if (static_cast<size_t>(n) < s.size()) {
        if (s[static_cast<size_t>(n)] != '.') return false;
        std::string f = s.substr(static_cast<size_t>(n) + 1);
        if (f.empty() || f.size() > 3 || f.find_first_not_of("0123456789") != std::string::npos) return false;
        while (f.size() < 3) f += '0';
        msec = std::atoi(f.c_str());
    }
    // Seconds up to 60 are accepted.
    if (M < 1 || M > 12 || D < 1 || D > 31 || h > 23 || m > 59 || sec > 60) return false;
    ms = fromLocal(Y, M, D, h, m, sec, msec);
    return std::isfinite(ms);
}

void SimTimers::enable(int n, int intervalMs) {
    if (n < 1 || n > 6) return;
    // Only slots 1 to 6 count. The interval is at least 1 ms, and enabling again restarts the slot
    // from now.
    t_[static_cast<size_t>(n)] = {true, static_cast<double>(intervalMs < 1 ? 1 : intervalMs), now_ + intervalMs};
}

void SimTimers::disable(int n) {
    if (n >= 1 && n <= 6) t_[static_cast<size_t>(n)].on = false;
}

bool SimTimers::isEnabled(int n) const { return n >= 1 && n <= 6 && t_[static_cast<size_t>(n)].on; }

bool SimTimers::advance(double limit, bool moveToLimit) {
    static const int order[] = {2, 3, 4, 1, 5, 6};
    double next = std::numeric_limits<double>::infinity();
    for (int n : order) {
        T& t = t_[static_cast<size_t>(n)];
        if (!t.on) continue;
        if (idleUntil) {
            double idle = idleUntil(n);
            // Skips whole intervals before the idle time: due 1000, interval 1000 and idle 5500
            // give ceil(4.5) = 5, so due becomes 6000.
            if (idle > t.due) t.due += std::ceil((idle - t.due) / t.interval) * t.interval;
        }
        if (t.due < next) next = t.due;
    }
    // If nothing is due by the limit, the clock may move to the limit and false is returned.
    if (!(next <= limit)) {
        if (moveToLimit && limit > now_) now_ = limit;
        return false;
    }
    // The clock never moves backwards.
    if (next > now_) now_ = next;
    for (int n : order) {
        T& t = t_[static_cast<size_t>(n)];
        if (!t.on || t.due != next) continue;
        // Each slot due exactly at this time is rescheduled before its tick, in the order 2, 3, 4,
        // 1, 5, 6, so a tick that disables or re-enables a slot is not overwritten.
        t.due += t.interval;
        if (tick) tick(n);
    }
    return true;
}

}  // namespace miqor
