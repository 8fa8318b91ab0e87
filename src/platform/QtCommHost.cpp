/*
 * Runs the serial subsystem's two timers and its clock on Qt, and answers its file dialogs from a
 * queue. Timer 1 repeats at its interval and timer 2 fires once; each timeout calls the hook that
 * attach installs. pause waits for a given time while still serving the event loop, so the window
 * keeps responding during it.
 */
#include "platform/QtCommHost.h"

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "comm/Comm.h"
#include "comm/WorkFolder.h"

namespace miqor {

QtCommHost::QtCommHost() {
    clock_.start();
    // The lambdas read tick1 and tick2 at each timeout rather than capturing them, so hooks set
    // after construction by attach take effect without reconnecting.
    connect(&t1_, &QTimer::timeout, this, [this] {
        if (tick1) tick1();
    });
    connect(&t2_, &QTimer::timeout, this, [this] {
        if (tick2) tick2();
    });
}

void QtCommHost::setTimer1(bool on, int ms) {
    if (!on) {
        t1_.stop();
        return;
    }
    t1_.start(ms);
}

void QtCommHost::setTimer2(bool on, int ms) {
    if (!on) {
        t2_.stop();
        return;
    }
    // Timer 2 is one-shot: each setTimer2(true, ms) arms a single timeout, and a repeated call
    // before it fires restarts the wait from zero.
    t2_.setSingleShot(true);
    t2_.start(ms);
}

void QtCommHost::pause(int ms) {
    QElapsedTimer t;
    t.start();
    // Serves events for at most the remaining time, then sleeps at most 2 ms, so a 10 ms pause
    // returns to the event loop about every 2 ms; without an application object it only sleeps.
    while (t.elapsed() < ms) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(ms - t.elapsed()));
        qint64 left = ms - t.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(left < 2 ? left : 2));
    }
}

// Filter and folder are ignored: each call takes the front answer, and an empty queue reads as a
// cancelled dialog.
std::optional<std::string> QtCommHost::openFile(const std::u16string&, const std::string&) {
    if (answers.empty()) return std::nullopt;
    std::string a = answers.front();
    answers.pop_front();
    return a;
}

std::string QtCommHost::workFolder() { return commWorkFolder(folderSetting); }

}  // namespace miqor

namespace miqor {
void QtCommHost::attach(Comm* c) {
    // The hooks keep the raw pointer, so c must stay alive while either timer can still fire.
    tick1 = [c] { c->Timer1Tick(); };
    tick2 = [c] { c->Timer2Tick(); };
}
}  // namespace miqor
