/*
 * LazySerial stands between the runner and the serial module. Every port and timer call passes
 * through api_ once load has opened libmiqor-serial.so and called its miqorSerialOpen entry.
 * Before that, each call does nothing or returns false, zero or an empty string. In this file load
 * is called only from open, so configure, write and the rest reach a port only after open has run
 * once. Buffer sizes set early are kept and handed over at load, and the module's event and loss
 * callbacks are routed to this object's own handlers.
 */
#include <chrono>
#include <thread>

#include "SerialPlugin.h"
#include "comm/WorkFolder.h"
#include "engine/NumText.h"

namespace miqor {

// api_ came from the module's entry; it is deleted in the body, which runs before the member lib_
// is destroyed, so the module's code is still present while its object is torn down.
LazySerial::~LazySerial() { delete api_; }

bool LazySerial::load(std::string& err) {
    // A second call returns at once, so the library is opened and its entry called at most once
    // per object.
    if (api_) return true;
    if (!lib_.load("libmiqor-serial.so", "the serial line support", err)) return false;
    auto open = lib_.entry<SerialOpenFn>("miqorSerialOpen");
    // argc_ and ticks are passed by address, so a ticks function assigned after loading is still
    // the one the module calls; a missing entry or a null result both give the library's
    // notStarted message.
    if (!open || !(api_ = open(&argc_, argv_, &ticks))) {
        err = lib_.notStarted();
        return false;
    }
    SerialPort& p = api_->port();
    // The lambdas test onEvent and onLost at each call, so these handlers may be set or replaced
    // after load.
    p.onEvent = [this](int c) {
        if (onEvent) onEvent(c);
    };
    p.onLost = [this](const std::u16string& why) {
        if (onLost) onLost(why);
    };
    // Sizes chosen before loading (32500 each by default) reach the module's port here.
    p.setBufferSizes(inSize_, outSize_);
    return true;
}

void LazySerial::processEvents(int ms) {
    // Without the module it sleeps the full time, so a caller's polling loop still advances.
    if (api_) api_->processEvents(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool LazySerial::open(int n, std::u16string& device, std::u16string& error) {
    std::string e;
    if (!load(e)) {
        // Port 3 gives "COM3 を開けない : " followed by load's message, in the same form as the port's
        // own errors.
        error = u"COM" + u16(std::to_string(n)) + u" を開けない : " + u16(e);
        return false;
    }
    return api_->port().open(n, device, error);
}
void LazySerial::close() {
    if (api_) api_->port().close();
}
bool LazySerial::isOpen() const { return api_ && api_->port().isOpen(); }
void LazySerial::setBufferSizes(int in, int out) {
    // Recorded even before loading, so load can apply them later.
    inSize_ = in, outSize_ = out;
    if (api_) api_->port().setBufferSizes(in, out);
}
bool LazySerial::configure(int hs, const LineSettings& l, std::u16string& r) {
    // False before loading; only a loaded port can fill r with its reason for refusal.
    return api_ && api_->port().configure(hs, l, r);
}
void LazySerial::setDTR(bool on) {
    if (api_) api_->port().setDTR(on);
}
void LazySerial::setRTS(bool on) {
    if (api_) api_->port().setRTS(on);
}
bool LazySerial::dtr() const { return api_ && api_->port().dtr(); }
bool LazySerial::rts() const { return api_ && api_->port().rts(); }
bool LazySerial::dsr() const { return api_ && api_->port().dsr(); }
bool LazySerial::cts() const { return api_ && api_->port().cts(); }
bool LazySerial::cd() const { return api_ && api_->port().cd(); }
size_t LazySerial::inCount() { return api_ ? api_->port().inCount() : 0; }
size_t LazySerial::outCount() { return api_ ? api_->port().outCount() : 0; }
std::string LazySerial::readAll() { return api_ ? api_->port().readAll() : std::string(); }
void LazySerial::write(const std::string& b) {
    if (api_) api_->port().write(b);
}
void LazySerial::discardOutput() {
    if (api_) api_->port().discardOutput();
}
bool LazySerial::drain(int ms, bool driver) { return api_ && api_->port().drain(ms, driver); }
void LazySerial::setThresholds(int rx, int tx) {
    if (api_) api_->port().setThresholds(rx, tx);
}

void LazySerial::setTimer1(bool on, int ms) {
    if (api_) api_->setTimer(1, on, ms);
}
void LazySerial::setTimer2(bool on, int ms) {
    if (api_) api_->setTimer(2, on, ms);
}
// Milliseconds of the steady clock, needing no module; only differences between two calls carry
// meaning.
double LazySerial::now() const {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
void LazySerial::pause(int ms) {
    if (api_) api_->pause(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
// Filter and folder are ignored: each dialog takes the next queued answer (filled from
// --answer-open), and an empty queue means cancelled.
std::optional<std::string> LazySerial::openFile(const std::u16string&, const std::string&) {
    if (answers.empty()) return std::nullopt;
    std::string a = answers.front();
    answers.pop_front();
    return a;
}
std::string LazySerial::workFolder() { return commWorkFolder(folderSetting); }

}  // namespace miqor
