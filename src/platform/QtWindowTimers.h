// The six window timers of the calculation window on the toolkit's timers
// (user-interface thread) and the system clock.
#pragma once
#include <QObject>
#include <QTimer>
#include <array>

#include "settings/WindowTimers.h"

namespace miqor {

class QtWindowTimers : public QObject, public WindowTimers {
public:
    explicit QtWindowTimers(QObject* parent = nullptr);
    double now() const override;
    void enable(int n, int intervalMs) override;
    void disable(int n) override;
    bool isEnabled(int n) const override;

private:
    std::array<QTimer*, 7> t_{};
};

}  // namespace miqor
