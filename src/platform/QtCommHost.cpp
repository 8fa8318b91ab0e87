#include "platform/QtCommHost.h"

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "comm/Comm.h"

namespace miqor {

QtCommHost::QtCommHost() {
    clock_.start();
    connect(&t1_, &QTimer::timeout, this, [this] {
        if (comm_) comm_->Timer1Tick();
    });
    connect(&t2_, &QTimer::timeout, this, [this] {
        if (comm_) comm_->Timer2Tick();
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
    t2_.setSingleShot(true);
    t2_.start(ms);
}

void QtCommHost::pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(ms - t.elapsed()));
        qint64 left = ms - t.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(left < 2 ? left : 2));
    }
}

std::optional<std::string> QtCommHost::openFile(const std::u16string&, const std::string&) {
    if (answers.empty()) return std::nullopt;
    std::string a = answers.front();
    answers.pop_front();
    return a;
}

std::string QtCommHost::workFolder() {
    std::string dir = folderSetting;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base = (xdg && *xdg) ? std::string(xdg) : std::string(home ? home : "/tmp") + "/.local/share";
        ::mkdir(base.c_str(), 0700);
        dir = base + "/miqor";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return dir;
}

}  // namespace miqor
