// The serial line on Linux: QSerialPort for opening, reading and writing,
// termios and the modem-line ioctls on its handle for what QSerialPort does
// not say (1.5 stop bits, both handshakes at once, what a pseudo-terminal
// refused, the error counters; a driver buffer overflow is event 1008). Port COMn is the entry "COMn" of the port
// folder: $MIQOR_PORTS when set, else $XDG_CONFIG_HOME/miqor/ports, else
// /dev/ttyS<n-1>. An entry must be a symbolic link to a character device.
#pragma once
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <functional>
#include <string>

#include "comm/SerialPort.h"

namespace miqor {

// The device that COMn names, or the reason why none ("" device).
struct PortEntry {
    std::string device;  // resolved character device
    std::string entry;   // what was looked at
    std::string error;   // empty when usable
};
PortEntry resolveComPort(int n);

class QtSerialPort : public QObject, public SerialPort {
    Q_OBJECT
public:
    QtSerialPort();
    ~QtSerialPort() override;

    // Called once before the first opening (the runner makes its Qt
    // application there).
    std::function<void()> beforeOpen;

    bool open(int portNo, std::u16string& device, std::u16string& error) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    void setBufferSizes(int in, int out) override { inSize_ = in, outSize_ = out; }
    bool configure(int handshaking, const LineSettings& line, std::u16string& refused) override;
    void setDTR(bool on) override;
    void setRTS(bool on) override;
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    bool dsr() const override;
    bool cts() const override;
    bool cd() const override;
    size_t inCount() override;
    size_t outCount() override;
    std::string readAll() override;
    void write(const std::string& bytes) override;
    void discardOutput() override;
    bool drain(int ms, bool driver = true) override;

    bool isPty() const { return pty_; }

private:
    void pollEvents();
    int lines() const;  // TIOCM bits, -1 without modem lines

    QSerialPort port_;
    QTimer poll_;
    int inSize_ = 32500, outSize_ = 32500;
    bool dtr_ = false, rts_ = false, pty_ = false, noLines_ = false;
    int lastLines_ = -1;
    int counts_[5] = {0, 0, 0, 0, 0};  // brk, frame, overrun, buf_overrun, parity
    bool haveCounts_ = false;
    bool appMade_ = false;
    bool overfull_ = false;  // 1008 reported for the present excess
};

}  // namespace miqor
