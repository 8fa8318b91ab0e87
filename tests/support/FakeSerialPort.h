// A scripted serial port and window host for the communication tests: what
// is written is kept, what the far end sends is queued by the test, modem
// lines are set by hand, and time is a manual clock that pauses advance.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "comm/CommHost.h"
#include "comm/SerialPort.h"

namespace miqor::test {

// Writes are recorded and arrivals are replayed from a queue filled by arrive; the modem input
// lines are plain fields that a test sets.
class FakeSerialPort : public SerialPort {
public:
    bool open(int portNo, std::u16string& device, std::u16string& error) override {
        // Only the last decimal digit of portNo goes into the names, so port 12 gives
        // "/dev/fake2". The device is filled in even when failOpen makes open fail.
        device = u"/dev/fake" + std::u16string(1, static_cast<char16_t>(u'0' + portNo % 10));
        if (failOpen) {
            error = u"COM" + std::u16string(1, static_cast<char16_t>(u'0' + portNo % 10)) + u" (" + device +
                    u") を開けない : No such file or directory";
            return false;
        }
        opened = portNo;
        isOpen_ = true;
        ++opens;
        return true;
    }
    // Closing drops DTR and RTS, so a test can see the lines go low after close.
    void close() override {
        isOpen_ = false;
        dtr_ = rts_ = false;
        ++closes;
    }
    bool isOpen() const override { return isOpen_; }
    void setBufferSizes(int in, int out) override { inSize = in, outSize = out; }
    // Handshake and settings are always recorded. With pty set, a parity other than N and data
    // bits other than 8 are appended to refused; parity E with 7 bits gives "E 7". The return
    // value depends only on refuse, not on what was refused.
    bool configure(int hs, const LineSettings& ls, std::u16string& refused) override {
        handshake = hs;
        line = ls;
        if (pty && (ls.parity != 'N' || ls.dataBits != 8)) {
            if (ls.parity != 'N') refused += std::u16string(1, static_cast<char16_t>(ls.parity));
            if (ls.dataBits != 8)
                refused +=
                    (refused.empty() ? u"" : u" ") + std::u16string(1, static_cast<char16_t>(u'0' + ls.dataBits));
        }
        return !refuse;
    }
    void setDTR(bool on) override { dtr_ = on; }
    void setRTS(bool on) override { rts_ = on; }
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    bool dsr() const override { return dsrOn; }
    bool cts() const override { return ctsOn; }
    // Carrier detect always reads as on.
    bool cd() const override { return true; }
    // Reports only the size of the next queued arrival, matching readAll, which returns one
    // arrival per call; with "ab" and "c" queued it gives 2, readAll returns "ab", and then it
    // gives 1.
    size_t inCount() override { return incoming.empty() ? 0 : incoming.front().size(); }
    // queued is set only by the test and cleared by discardOutput or drain.
    size_t outCount() override { return queued; }
    // One scripted read at a time, as separate arrivals.
    std::string readAll() override {
        if (incoming.empty()) return {};
        std::string s = incoming.front();
        incoming.pop_front();
        return s;
    }
    // written joins all bytes, writes keeps each call apart, and onWrite lets a test answer, e.g.
    // through arrive, at the moment of a write.
    void write(const std::string& b) override {
        written += b;
        writes.push_back(b);
        if (onWrite) onWrite(b);
    }
    void discardOutput() override {
        queued = 0;
        ++discards;
    }
    // Ignores both arguments and always succeeds.
    bool drain(int, bool) override {
        queued = 0;
        return true;
    }

    void arrive(const std::string& s) { incoming.push_back(s); }

    bool isOpen_ = false, dtr_ = false, rts_ = false;
    bool dsrOn = true, ctsOn = true, failOpen = false, refuse = false, pty = false;
    int opened = 0, opens = 0, closes = 0, discards = 0, inSize = 0, outSize = 0, handshake = -1;
    size_t queued = 0;
    LineSettings line;
    std::string written;
    std::vector<std::string> writes;
    std::deque<std::string> incoming;
    std::function<void(const std::string&)> onWrite;
};

// Timer switches are only recorded and never fire; time moves only through pause.
class FakeCommHost : public CommHost {
public:
    explicit FakeCommHost(std::string folder) : folder_(std::move(folder)) {}
    void setTimer1(bool on, int ms) override { t1 = on, t1ms = ms; }
    void setTimer2(bool on, int ms) override { t2 = on, t2ms = ms; }
    double now() const override { return clock; }
    // After the clock moves, onPause runs, so a test can queue arrivals or change modem lines at a
    // chosen point in a wait.
    void pause(int ms) override {
        clock += ms;
        pauses.push_back(ms);
        if (onPause) onPause(ms);
    }
    // Answers are taken in order, and none left gives nullopt. The folder argument is ignored, and
    // every filter asked for is logged.
    std::optional<std::string> openFile(const std::u16string& filter, const std::string& folder) override {
        filters.push_back(filter);
        (void)folder;
        if (answers.empty()) return std::nullopt;
        std::string a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::string workFolder() override { return folder_; }
    // Reading a number never set returns false and leaves bytes and name untouched.
    bool binaryMemory(int n, std::string& bytes, std::u16string& name) override {
        auto it = bin.find(n);
        if (it == bin.end()) return false;
        bytes = it->second.first;
        name = it->second.second;
        return true;
    }
    bool setBinaryMemory(int n, const std::string& bytes, const std::u16string& name) override {
        bin[n] = {bytes, name};
        return true;
    }
    void showPicture(const std::string& p) override { pictures.push_back(p); }
    void playMedia(const std::string& p) override { media.push_back(p); }

    bool t1 = false, t2 = false;
    int t1ms = 0, t2ms = 0;
    // The manual clock starts at 1000 and grows only by the amounts passed to pause.
    double clock = 1000;
    std::vector<int> pauses;
    std::vector<std::string> answers, pictures, media;
    std::vector<std::u16string> filters;
    std::map<int, std::pair<std::string, std::u16string>> bin;
    std::function<void(int)> onPause;

private:
    std::string folder_;
};

}  // namespace miqor::test
