// libmiqor-serial.so: the Qt side of miqor-run's serial line.
#include <QCoreApplication>
#include <QThread>
#include <memory>

#include "SerialPlugin.h"
#include "platform/QtCommHost.h"
#include "platform/QtSerialPort.h"

namespace {

class Module : public miqor::SerialModuleApi {
public:
    Module(int* argc, char** argv, std::function<void(int)>* ticks) {
        // A QCoreApplication is created only when the host has none, and this object owns it so it
        // lives as long as the port and timers.
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(*argc, argv);
        // The lambdas hold the caller's pointer, not a copy, and test it at each tick, so ticks 1
        // and 2 reach whatever function is installed at that moment.
        host_.tick1 = [ticks] {
            if (*ticks) (*ticks)(1);
        };
        host_.tick2 = [ticks] {
            if (*ticks) (*ticks)(2);
        };
    }
    miqor::SerialPort& port() override { return port_; }
    void setTimer(int which, bool on, int ms) override {
        if (which == 1) host_.setTimer1(on, ms);
        else host_.setTimer2(on, ms);
    }
    void pause(int ms) override { host_.pause(ms); }
    void processEvents(int ms) override {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        // The 1 ms sleep keeps a caller polling in a loop from spinning when no events are
        // pending.
        QThread::msleep(1);
    }

private:
    std::unique_ptr<QCoreApplication> app_;
    miqor::QtSerialPort port_;
    miqor::QtCommHost host_;
};

}  // namespace

// C linkage and default visibility let the runner find this by name; the runner deletes the
// returned object.
extern "C" __attribute__((visibility("default"))) miqor::SerialModuleApi* miqorSerialOpen(
    int* argc, char** argv, std::function<void(int)>* ticks) {
    return new Module(argc, argv, ticks);
}
