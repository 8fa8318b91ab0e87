/*
 * Opens port COMn on Linux by resolving it through a port folder to a character device, then
 * drives it with QSerialPort plus raw termios and ioctl calls on its descriptor. A 50 ms poll
 * timer, started by open and stopped by close, compares the driver's error counters, the receive
 * backlog and the modem lines with their last seen values and reports each change through onEvent.
 * A resource error closes the port and calls onLost. Reading is capped per call; writing goes
 * straight to the descriptor while QSerialPort has nothing queued. configure reads the termios
 * settings back to find what the driver refused.
 */
#include "platform/QtSerialPort.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "engine/NumText.h"

namespace miqor {

namespace {
// The read-ahead bound, 4 MiB: QSerialPort's read buffer is at least this large, and a backlog
// above half of it makes readAll take up to this whole amount at once.
constexpr qint64 kReadAhead = 4 << 20;
// At most this much per read, so that one poll never holds the user
// interface for long (a 10 ms poll still takes tens of MB/s).
constexpr qint64 kPerRead = 512 << 10;
}  // namespace

// $MIQOR_PORTS is used whenever it is set and non-empty; the config folder is used only when its
// COMn entry exists (lstat, so a dangling link still counts); otherwise COMn maps to
// /dev/ttyS<n-1>, e.g. COM3 gives /dev/ttyS2.
PortEntry resolveComPort(int n) {
    PortEntry e;
    std::string name = "COM" + std::to_string(n);
    const char* ports = std::getenv("MIQOR_PORTS");
    std::string dir;
    if (ports && *ports) {
        dir = ports;
    } else {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        // XDG_CONFIG_HOME comes first, then $HOME/.config; with neither set, base stays empty and
        // the folder is skipped.
        std::string base = (xdg && *xdg) ? std::string(xdg) : (home ? std::string(home) + "/.config" : "");
        if (!base.empty()) {
            std::string d = base + "/miqor/ports";
            struct stat st {};
            if (::lstat((d + "/" + name).c_str(), &st) == 0) dir = d;
        }
    }
    if (dir.empty()) {
        // Here entry and device are the same path; error stays empty only for an existing
        // character device.
        e.entry = e.device = "/dev/ttyS" + std::to_string(n - 1);
        struct stat st {};
        if (::stat(e.device.c_str(), &st) != 0) e.error = std::strerror(errno);
        else if (!S_ISCHR(st.st_mode)) e.error = "not a character device";
        return e;
    }
    e.entry = dir + "/" + name;
    struct stat ls {};
    // Inside a chosen folder a missing entry is an error, with no fallback to /dev/ttyS.
    if (::lstat(e.entry.c_str(), &ls) != 0) {
        e.device = e.entry;
        e.error = std::strerror(errno);
        return e;
    }
    // Plain files and devices placed directly in the folder are refused; only symbolic links are
    // followed.
    if (!S_ISLNK(ls.st_mode)) {
        e.device = e.entry;
        e.error = "not a symbolic link to a device";
        return e;
    }
    // realpath resolves the whole chain of links; the buffer it allocates is freed after the path
    // is copied into device.
    char* real = ::realpath(e.entry.c_str(), nullptr);
    if (!real) {
        e.device = e.entry;
        e.error = std::strerror(errno);
        return e;
    }
    // device holds the resolved target, so the final stat checks the device itself and not the
    // link.
    e.device = real;
    std::free(real);
    struct stat st {};
    if (::stat(e.device.c_str(), &st) != 0) e.error = std::strerror(errno);
    else if (!S_ISCHR(st.st_mode)) e.error = "not a character device";
    return e;
}

QtSerialPort::QtSerialPort() {
    // The timer runs only between open and close, checking counters, backlog and lines every 50
    // ms.
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, [this] { pollEvents(); });
    connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Only a resource error on an open port counts as losing the line; other errors are left
        // to the calls that produced them.
        if (e != QSerialPort::ResourceError || !port_.isOpen()) return;
        std::u16string why = port_.errorString().toStdU16String();
        // The close and onLost run from the event loop after QSerialPort's signal has returned;
        // the second isOpen check skips them if the port was closed in between.
        QTimer::singleShot(0, this, [this, why] {
            if (!port_.isOpen()) return;
            close();
            if (onLost) onLost(why);
        });
    });
}

QtSerialPort::~QtSerialPort() {
    if (port_.isOpen()) port_.close();
}

bool QtSerialPort::open(int n, std::u16string& device, std::u16string& error) {
    // beforeOpen runs at most once per object, even when that first open fails.
    if (!appMade_) {
        appMade_ = true;
        if (beforeOpen) beforeOpen();
    }
    PortEntry e = resolveComPort(n);
    device = u16(e.device);
    // Every error message starts with the port number and the resolved device path.
    std::u16string head = u"COM" + u16(std::to_string(n)) + u" (" + device + u") を開けない : ";
    if (!e.error.empty()) {
        error = head + u16(e.error);
        return false;
    }
    port_.setPortName(QString::fromStdString(e.device));
    if (!port_.open(QIODevice::ReadWrite)) {
        std::u16string why = port_.errorString().toStdU16String();
        // For permission errors the group that owns the device is added to the message when it can
        // be found.
        if (port_.error() == QSerialPort::PermissionError) {
            struct stat st {};
            if (::stat(e.device.c_str(), &st) == 0) {
                struct group* g = ::getgrgid(st.st_gid);
                if (g) why += u" (グループ " + u16(g->gr_name) + u")";
            }
        }
        error = head + why;
        return false;
    }
    struct stat st {};
    // pty_ marks the device as a pseudo-terminal when its major number lies in 136..143 or its
    // path is under /dev/pts/; configure accepts refused settings only in that case.
    pty_ = ::stat(e.device.c_str(), &st) == 0 &&
           ((major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143) || e.device.rfind("/dev/pts/", 0) == 0);
    int bits = 0;
    // A device without modem-line support fails TIOCMGET; noLines_ then makes lines() return -1
    // and the DTR and RTS setters only store the value.
    noLines_ = ::ioctl(port_.handle(), TIOCMGET, &bits) != 0;
    // The baseline for change detection in pollEvents; -1 there disables line events for this
    // opening.
    lastLines_ = lines();
    serial_icounter_struct ic{};
    // Counters are kept only when TIOCGICOUNT works, and they start from the driver's present
    // values so errors from before the opening are not reported.
    haveCounts_ = ::ioctl(port_.handle(), TIOCGICOUNT, &ic) == 0;
    if (haveCounts_) {
        counts_[0] = ic.brk, counts_[1] = ic.frame, counts_[2] = ic.overrun, counts_[3] = ic.buf_overrun,
        counts_[4] = ic.parity;
    }
    // The event loop keeps reading the device between polls, up to a bound:
    // the far end is held back only when that much waits unread, so a fast
    // line is not throttled to one driver buffer per poll.
    port_.setReadBufferSize(std::max<qint64>(inSize_, kReadAhead));
    // The lines count as off after opening; the setters track later changes.
    dtr_ = rts_ = false;
    // Clears the overflow flag so a backlog in this opening is reported afresh.
    overfull_ = false;
    poll_.start();
    return true;
}

void QtSerialPort::close() {
    // Polling stops first so no event is raised for a port being closed; pending output is
    // discarded rather than sent.
    poll_.stop();
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Output);
        port_.close();
    }
    dtr_ = rts_ = false;
}

// Sets the speed through QSerialPort, then frame size, parity, stop bits and handshakes directly
// in termios. hs 1 turns on XON/XOFF, 2 turns on RTS/CTS, 3 turns on both, and any other value
// neither.
bool QtSerialPort::configure(int hs, const LineSettings& ls, std::u16string& refused) {
    if (!port_.isOpen()) return false;
    // A speed QSerialPort refuses fails at once, leaving refused unchanged.
    if (!port_.setBaudRate(static_cast<qint32>(ls.speed))) return false;
    int fd = port_.handle();
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    // Clearing every affected bit first keeps earlier settings from lingering when, for example,
    // parity goes from odd to none.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // Any data bit count other than 5, 6 or 7 gives 8.
    t.c_cflag |= static_cast<tcflag_t>(ls.dataBits == 5 ? CS5 : ls.dataBits == 6 ? CS6 : ls.dataBits == 7 ? CS7 : CS8);
    switch (ls.parity) {
        case 'E': t.c_cflag |= PARENB; break;
        case 'O': t.c_cflag |= PARENB | PARODD; break;
        // CMSPAR fixes the parity bit: with PARODD it is mark, without it space. Any letter
        // besides E, O, M and S leaves parity off.
        case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 'S': t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    // stopHalves counts half bits: 3 (1.5) and 4 (2) both set CSTOPB, and 2 or less gives one stop
    // bit.
    if (ls.stopHalves >= 3) t.c_cflag |= CSTOPB;
    if (hs == 2 || hs == 3) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (hs == 1 || hs == 3) t.c_iflag |= IXON | IXOFF;
    // tcsetattr's result does not tell which parts took effect, so the settings are read back and
    // compared field by field.
    bool setOk = ::tcsetattr(fd, TCSANOW, &t) == 0;
    termios back{};
    ::tcgetattr(fd, &back);
    std::u16string bad;
    auto add = [&](const std::u16string& s) { bad += (bad.empty() ? u"" : u" ") + s; };
    const tcflag_t parMask = PARENB | PARODD | CMSPAR;
    // Each differing field adds its requested value to the list, in the order parity, data bits,
    // stop bits.
    if ((back.c_cflag & parMask) != (t.c_cflag & parMask)) add(std::u16string(1, static_cast<char16_t>(ls.parity)));
    if ((back.c_cflag & CSIZE) != (t.c_cflag & CSIZE)) add(u16(std::to_string(ls.dataBits)));
    if ((back.c_cflag & CSTOPB) != (t.c_cflag & CSTOPB))
        add(ls.stopHalves == 3 ? u"1.5" : ls.stopHalves == 4 ? u"2" : u"1");
    // When nothing differs but tcsetattr failed, the speed is named as the refused setting.
    if (!setOk && bad.empty()) bad = u16(std::to_string(ls.speed));
    if (bad.empty()) return true;
    // On a real device any refusal fails configure. A pseudo-terminal succeeds and reports the
    // list in refused, e.g. "M 7" when mark parity and 7 data bits did not take.
    if (!pty_) return false;
    refused = bad;
    return true;
}

// -1 when the port is closed, has no modem lines, or the ioctl fails at this moment.
int QtSerialPort::lines() const {
    if (!port_.isOpen() || noLines_) return -1;
    int bits = 0;
    if (::ioctl(port_.handle(), TIOCMGET, &bits) != 0) return -1;
    return bits;
}

void QtSerialPort::setDTR(bool on) {
    // The wanted state is stored even when closed or without lines, so dtr() reports it.
    dtr_ = on;
    if (!port_.isOpen() || noLines_) return;
    int b = TIOCM_DTR;
    ::ioctl(port_.handle(), on ? TIOCMBIS : TIOCMBIC, &b);
}

void QtSerialPort::setRTS(bool on) {
    rts_ = on;
    if (!port_.isOpen() || noLines_) return;
    int b = TIOCM_RTS;
    ::ioctl(port_.handle(), on ? TIOCMBIS : TIOCMBIC, &b);
}

// With no line bits available (-1), DSR, CTS and CD each read as the port's open state.
bool QtSerialPort::dsr() const {
    int l = lines();
    return l < 0 ? port_.isOpen() : (l & TIOCM_DSR) != 0;
}
bool QtSerialPort::cts() const {
    int l = lines();
    return l < 0 ? port_.isOpen() : (l & TIOCM_CTS) != 0;
}
bool QtSerialPort::cd() const {
    int l = lines();
    return l < 0 ? port_.isOpen() : (l & TIOCM_CD) != 0;
}

size_t QtSerialPort::inCount() {
    if (!port_.isOpen()) return 0;
    int n = 0;
    // FIONREAD shows bytes the driver holds that QSerialPort has not yet fetched;
    // waitForReadyRead(0) pulls them in so bytesAvailable includes them.
    if (::ioctl(port_.handle(), FIONREAD, &n) == 0 && n > 0) port_.waitForReadyRead(0);
    return static_cast<size_t>(port_.bytesAvailable());
}

// Only QSerialPort's own queue is counted, not the driver's output queue.
size_t QtSerialPort::outCount() { return port_.isOpen() ? static_cast<size_t>(port_.bytesToWrite()) : 0; }

std::string QtSerialPort::readAll() {
    if (!port_.isOpen()) return {};
    // What waits, up to kPerRead per call; what stays in the driver holds
    // the far end back (the read-ahead is part of the receive buffer).
    // A poll that has fallen behind (a slow poll on a fast line) takes all
    // the read-ahead at once.
    const qint64 cap = port_.bytesAvailable() > kReadAhead / 2 ? kReadAhead : kPerRead;
    std::string out = port_.read(cap).toStdString();
    int n = 0;
    // Tops up from the driver while it still holds bytes and the cap is not reached; an empty read
    // ends the loop.
    while (out.size() < static_cast<size_t>(cap) && ::ioctl(port_.handle(), FIONREAD, &n) == 0 && n > 0) {
        port_.waitForReadyRead(0);
        QByteArray b = port_.read(cap - static_cast<qint64>(out.size()));
        if (b.isEmpty()) break;
        out.append(b.constData(), static_cast<size_t>(b.size()));
    }
    return out;
}

void QtSerialPort::write(const std::string& bytes) {
    if (!port_.isOpen()) return;
    // What the driver takes now goes at once; only the rest waits in
    // QSerialPort's queue for the event loop (the descriptor is non-blocking).
    size_t off = 0;
    // Direct writes happen only while QSerialPort's queue is empty, so new bytes never overtake
    // bytes still queued.
    if (port_.bytesToWrite() == 0) {
        while (off < bytes.size()) {
            // EINTR retries; any other failure or a zero result stops the loop and leaves the rest
            // to QSerialPort's queue.
            ssize_t n = ::write(port_.handle(), bytes.data() + off, bytes.size() - off);
            if (n > 0) off += static_cast<size_t>(n);
            else if (n < 0 && errno == EINTR) continue;
            else break;
        }
    }
    if (off < bytes.size()) port_.write(bytes.data() + off, static_cast<qint64>(bytes.size() - off));
}

void QtSerialPort::discardOutput() {
    if (port_.isOpen()) port_.clear(QSerialPort::Output);
}

// Waits up to ms in total, first for QSerialPort's queue, then, when driver is true, for the
// driver's output queue (TIOCOUTQ), serving events throughout. The result is true when the port is
// open and QSerialPort's queue is empty; the driver's queue does not count toward it.
bool QtSerialPort::drain(int ms, bool driver) {
    QElapsedTimer t;
    t.start();
    while (port_.isOpen() && port_.bytesToWrite() > 0 && t.elapsed() < ms) {
        port_.waitForBytesWritten(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Then the driver's own queue.
    int q = 0;
    while (driver && port_.isOpen() && ::ioctl(port_.handle(), TIOCOUTQ, &q) == 0 && q > 0 && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(500);
    }
    return port_.isOpen() && port_.bytesToWrite() == 0;
}

void QtSerialPort::pollEvents() {
    // Nothing is checked without an onEvent hook, and baselines are not updated then either.
    if (!port_.isOpen() || !onEvent) return;
    if (haveCounts_) {
        serial_icounter_struct ic{};
        if (::ioctl(port_.handle(), TIOCGICOUNT, &ic) == 0) {
            // Each counter that moved reports its event once, however much it grew, and its new
            // value becomes the baseline.
            int now[5] = {ic.brk, ic.frame, ic.overrun, ic.buf_overrun, ic.parity};
            const int codes[5] = {cev::Break, cev::Frame, cev::Overrun, cev::RxOver, cev::RxParity};
            for (int i = 0; i < 5; ++i) {
                if (now[i] != counts_[i]) {
                    counts_[i] = now[i];
                    onEvent(codes[i]);
                    // An event handler may close the port; the check then stops at once rather
                    // than going on with the closed port.
                    if (!port_.isOpen()) return;
                }
            }
        }
    }
    // More waits unread than the receive buffer holds (our read-ahead is
    // part of it): the poll does not keep up with the line.
    int queued = 0;
    if (::ioctl(port_.handle(), FIONREAD, &queued) != 0) queued = 0;
    // The backlog is QSerialPort's buffer plus the driver's queue, compared with the larger of the
    // input size and the read-ahead: with the default 32500 against 4 MiB the bound is 4 MiB.
    bool over = port_.bytesAvailable() + queued > std::max<qint64>(inSize_, kReadAhead);
    // overfull_ makes RxOver fire once per spell of excess; it re-arms once the backlog falls to
    // the bound or below.
    if (over && !overfull_) {
        overfull_ = true;
        onEvent(cev::RxOver);
        if (!port_.isOpen()) return;
    } else if (!over) {
        overfull_ = false;
    }
    int l = lines();
    // Needs a valid baseline on both sides; CTS, DSR and CD each give their own event, in that
    // order. Changes in other bits update the baseline without an event.
    if (l >= 0 && lastLines_ >= 0 && l != lastLines_) {
        int changed = l ^ lastLines_;
        lastLines_ = l;
        if (changed & TIOCM_CTS) onEvent(cev::CTS);
        if (changed & TIOCM_DSR) onEvent(cev::DSR);
        if (changed & TIOCM_CD) onEvent(cev::CD);
    }
}

}  // namespace miqor
