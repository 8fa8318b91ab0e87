// The serial line of miqor-run lives in a module of its own
// (libmiqor-serial.so beside the runner), loaded when a port is first
// opened: a plain run starts without Qt. The runner's subsystem talks to
// stand-ins that load the module on demand and then pass every call on.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "comm/CommHost.h"
#include "comm/SerialPort.h"
#include "Module.h"

namespace miqor {

// What the module gives: the port, the two timers and the event pump.
class SerialModuleApi {
public:
    virtual ~SerialModuleApi() = default;
    virtual SerialPort& port() = 0;
    virtual void setTimer(int which, bool on, int ms) = 0;
    virtual void pause(int ms) = 0;
    virtual void processEvents(int ms) = 0;
};

extern "C" {
// Starts a Qt core application when there is none; ticks(1 or 2) runs at
// each timer tick.
typedef SerialModuleApi* (*SerialOpenFn)(int* argc, char** argv, std::function<void(int)>* ticks);
}

class LazySerial : public SerialPort, public CommHost {
public:
    LazySerial(int& argc, char** argv) : argc_(argc), argv_(argv) {}
    ~LazySerial() override;

    std::function<void(int)> ticks;   // Timer1 / Timer2
    std::deque<std::string> answers;  // open-file dialogs
    bool loaded() const { return api_ != nullptr; }
    void processEvents(int ms);

    // SerialPort
    bool open(int portNo, std::u16string& device, std::u16string& error) override;
    void close() override;
    bool isOpen() const override;
    void setBufferSizes(int in, int out) override;
    bool configure(int hs, const LineSettings& line, std::u16string& refused) override;
    void setDTR(bool on) override;
    void setRTS(bool on) override;
    bool dtr() const override;
    bool rts() const override;
    bool dsr() const override;
    bool cts() const override;
    bool cd() const override;
    size_t inCount() override;
    size_t outCount() override;
    std::string readAll() override;
    void write(const std::string& bytes) override;
    void discardOutput() override;
    bool drain(int ms, bool driver = true) override;
    void setThresholds(int rx, int tx) override;

    // CommHost
    void setTimer1(bool on, int ms) override;
    void setTimer2(bool on, int ms) override;
    double now() const override;
    void pause(int ms) override;
    std::optional<std::string> openFile(const std::u16string& filter, const std::string& folder) override;
    std::string workFolder() override;

private:
    bool load(std::string& err);
    int& argc_;
    char** argv_;
    Module lib_;
    SerialModuleApi* api_ = nullptr;
    int inSize_ = 32500, outSize_ = 32500;
};

}  // namespace miqor
