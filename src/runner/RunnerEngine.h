// What the runner needs beyond the machine: the engines and the settings.
#pragma once
#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/Json.h"
#include "engine/NumText.h"

#include "engine/Machine.h"
#include "native/host/NativeHost.h"
#include "settings/Settings.h"
#include "settings/Layout.h"
#include "settings/Timers.h"

namespace miqor {

class RunnerEngine {
public:
    // Without --ini the settings are the table's defaults: the runner never
    // reads the user's own QOR.INI.
    // The timers run on a simulated clock that starts at the real time
    // unless setClock() names another.
    explicit RunnerEngine(Machine& m)
        : m_(m), host_(m), settings_(m, "", homeDir()), clock_(realNowMs()), timers_(m, clock_, &settings_) {
        clock_.idleUntil = [this](int n) { return timers_.idleUntil(n); };
    }
    void setClock(double ms) { clock_.set(ms); }
    bool timerHolds() const { return clock_.isEnabled(2); }

    // After a run, and at a halt that Timer2 holds, the timers go on: the
    // clock jumps from tick to tick for at most waitMs. Other halts are
    // released at once; a run still paused at the end is stopped as the
    // stop key does.
    void settle(bool dll, double waitMs) {
        const double limit = clock_.now() + waitMs;
        for (;;) {
            while (m_.PgON != Pg::Idle && m_.HLTON != Hlt::None && m_.AbortCd == 0 && !clock_.isEnabled(2)) start(dll);
            if (!clock_.isEnabled(2) && !clock_.isEnabled(3) && !clock_.isEnabled(4)) break;
            if (!clock_.advance(limit)) break;
        }
        if (m_.PgON != Pg::Idle && m_.HLTON != Hlt::None) m_.stopKey();
    }

    // Loads a settings file as the start-up does; false (with a message)
    // when it is missing, unreadable or neither UTF-8 nor CP932. A report
    // about its lines is given and kept for "ini_error"; loading goes on.
    bool loadIni(const std::string& path, std::string& err) {
        settings_.setIniPath(path);
        settings_.INILoad();
        switch (settings_.lastLoadFail()) {
            case Settings::LoadFail::Missing: err = "settings file not found: " + path; return false;
            case Settings::LoadFail::Unreadable: err = "cannot read settings file " + path; return false;
            case Settings::LoadFail::Encoding: err = path + " is neither UTF-8 nor CP932 text"; return false;
            default: break;
        }
        if (const Settings::Report* r = settings_.loadReport()) err = u8(r->text);
        return true;
    }
    // --set KEY=VALUE: one line of the settings file, read after --ini.
    bool setKey(const std::string& line, std::string& err) {
        std::u16string e = settings_.setLine(u16(line));
        if (e.empty()) return true;
        err = u8(e);
        return false;
    }
    // The window layout WndSt on a screen of scrW x scrH twips, as the
    // start-up applies it; the "layout" JSON object.
    std::string layoutJson(double scrW, double scrH, double frame) {
        Settings& s = settings_;
        LayoutIn in;
        in.scrW = scrW;
        in.scrH = scrH;
        in.frameH = frame;
        in.ScrMd = s.num(u"ScrMd");
        in.SmlSz = s.num(u"SmlSz");
        in.WndXY = s.num(u"WndXY");
        in.TPSzS = s.num(u"TPSzS");
        in.TPSz0 = s.num(u"TPSz0");
        in.TPSzL = s.num(u"TPSzL");
        in.TPSzP = s.num(u"TPSzP");
        in.TPSzT = s.num(u"TPSzT");
        in.TPVSA = s.num(u"TPVSA");
        in.TPMSA = s.num(u"TPMSA");
        const int st = static_cast<int>(s.num(u"WndSt"));
        LayoutOut o = FrmSz(in, st, 0);
        auto rect = [](const Rect& r) {
            return "{\"left\":" + jsonNum(r.left) + ",\"top\":" + jsonNum(r.top) + ",\"width\":" + jsonNum(r.width) +
                   ",\"height\":" + jsonNum(r.height) + "}";
        };
        return "{\"WndSt\":" + std::to_string(o.WndSt) + ",\"LblH\":" + jsonNum(o.units.LblH) +
               ",\"LblW\":" + jsonNum(o.units.LblW) + ",\"font\":" + jsonNum(o.units.font) +
               ",\"window\":" + rect(o.window) + ",\"TFX\":" + rect(o.TFX) + ",\"BxPctrF\":" + rect(o.BxPctrF) +
               ",\"Lbl1\":" + rect(o.Lbl1) + ",\"Lbl2\":" + rect(o.Lbl2) + ",\"Lbl3\":" + rect(o.Lbl3) +
               ",\"Lbl4\":" + rect(o.Lbl4) + "}";
    }
    bool saveIni() { return settings_.SetRc(false); }
    Settings& settings() { return settings_; }
    // Loads the native engine; false with a message when it is missing.
    bool hasDll(std::string& err) { return host_.available(err); }
    void start(bool dll) {
        if (dll) host_.StartDll();
        else m_.StartVB();
    }
    // The native engine's extended X, 21 significant digits.
    std::string extX() const { return host_.extXText(); }

private:
    static double realNowMs() {
        return static_cast<double>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }
    static std::u16string homeDir() {
        const char* h = std::getenv("HOME");
        return u16(h ? h : "/");
    }
    Machine& m_;
    NativeHost host_;
    Settings settings_;
    SimTimers clock_;
    Timers timers_;
};

}  // namespace miqor
