// The serial line as the communication subsystem sees it: one port at a
// time, opened by number (COM1 = 1), with buffer sizes, handshaking, line
// settings, the modem lines, byte counts and the event codes that the
// reports use. The Qt/termios implementation lives in platform/, a scripted
// fake in tests/support/.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace miqor {

// Event codes of the port (the low ones are ignored by the reports).
namespace cev {
constexpr int Send = 1, Receive = 2, CTS = 3, DSR = 4, CD = 5, Ring = 6, Eof = 7;
constexpr int Break = 1001, Frame = 1004, Overrun = 1006, RxOver = 1008, RxParity = 1009, TxFull = 1010, DCB = 1011;
}  // namespace cev

// "19200,N,8,1" after checking.
struct LineSettings {
    long speed = 19200;
    char parity = 'N';    // N E O M S
    int dataBits = 8;     // 5 to 8
    int stopHalves = 2;   // 2 = 1 stop bit, 3 = 1.5, 4 = 2
    std::u16string text;  // as written, for the summary
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens port COMn. On failure `error` holds the whole message text.
    // `device` is the device the name led to (for messages and JSON).
    virtual bool open(int portNo, std::u16string& device, std::u16string& error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void setBufferSizes(int inSize, int outSize) = 0;
    // Applies handshaking (0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both) and the
    // line settings to the open port. A device that cannot take a value but
    // goes on (a pseudo-terminal) lists it in `refused` (as written, blank
    // separated); a real device refusing a value returns false.
    virtual bool configure(int handshaking, const LineSettings& line, std::u16string& refused) = 0;

    virtual void setDTR(bool on) = 0;
    virtual void setRTS(bool on) = 0;
    virtual bool dtr() const = 0;
    virtual bool rts() const = 0;
    virtual bool dsr() const = 0;
    virtual bool cts() const = 0;
    virtual bool cd() const = 0;

    virtual size_t inCount() = 0;       // bytes waiting to be read
    virtual size_t outCount() = 0;      // bytes waiting to be sent
    virtual std::string readAll() = 0;  // what waits (a bounded amount per call)
    virtual void write(const std::string& bytes) = 0;
    virtual void discardOutput() = 0;
    // Waits (serving the user interface) until the written bytes have left
    // our buffers, and with `driver` the driver's queue too, at most `ms`.
    // True when they have.
    virtual bool drain(int ms, bool driver = true) = 0;
    virtual void setThresholds(int rx, int tx) {
        (void)rx;
        (void)tx;
    }

    // Error events (1001 and up) and modem-line changes (3, 4, 5) found by
    // the port; a lost device calls onLost with the system's reason.
    std::function<void(int code)> onEvent;
    std::function<void(const std::u16string& why)> onLost;
};

}  // namespace miqor
