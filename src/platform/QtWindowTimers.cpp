/*
 * Six precise Qt timers, numbered 1 to 6, each reporting its number through tick on every timeout.
 * Slot 0 of the array stays null, and every call checks the number so values outside 1..6 are
 * ignored.
 */
#include "platform/QtWindowTimers.h"

#include <QDateTime>

namespace miqor {

QtWindowTimers::QtWindowTimers(QObject* parent) : QObject(parent) {
    for (int n = 1; n <= 6; ++n) {
        auto* t = new QTimer(this);
        t->setTimerType(Qt::PreciseTimer);
        connect(t, &QTimer::timeout, this, [this, n] {
            if (tick) tick(n);
        });
        t_[static_cast<size_t>(n)] = t;
    }
}

// Wall-clock milliseconds since the Unix epoch, so a change of the system clock moves it.
double QtWindowTimers::now() const { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()); }

void QtWindowTimers::enable(int n, int intervalMs) {
    if (n < 1 || n > 6) return;
    // Intervals below 1 ms become 1 ms, and starting a running timer restarts its interval from
    // zero.
    t_[static_cast<size_t>(n)]->start(intervalMs < 1 ? 1 : intervalMs);
}

void QtWindowTimers::disable(int n) {
    if (n >= 1 && n <= 6) t_[static_cast<size_t>(n)]->stop();
}

bool QtWindowTimers::isEnabled(int n) const { return n >= 1 && n <= 6 && t_[static_cast<size_t>(n)]->isActive(); }

}  // namespace miqor
