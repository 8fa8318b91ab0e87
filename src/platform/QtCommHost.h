// The window side of the serial line on Qt: the poll and release timers,
// pauses that keep serving events, the work folder, and hooks for the
// neighbours of received data. The window overrides the file dialog; the
// runner answers it from its list.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

#include "comm/CommHost.h"

namespace miqor {

class Comm;

class QtCommHost : public QObject, public CommHost {
    Q_OBJECT
public:
    QtCommHost();
    void attach(Comm* c);  // the timers tick the subsystem
    std::function<void()> tick1, tick2;

    void setTimer1(bool on, int ms) override;
    void setTimer2(bool on, int ms) override;
    double now() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    void pause(int ms) override;
    std::optional<std::string> openFile(const std::u16string& filter, const std::string& folder) override;
    std::string workFolder() override;

    // Dialog answers for headless runs; none left = cancelled.
    std::deque<std::string> answers;

    bool timer1Active() const { return t1_.isActive(); }
    bool timer2Active() const { return t2_.isActive(); }

private:
    QTimer t1_, t2_;
    QElapsedTimer clock_;
};

}  // namespace miqor
