// What the runner needs beyond the machine: the engines and the settings.
#pragma once
#include <cstdlib>
#include <string>

#include "engine/NumText.h"

#include "engine/Machine.h"
#include "native/host/NativeHost.h"
#include "settings/Settings.h"

namespace miqor {

class RunnerEngine {
public:
    // Without --ini the settings are the table's defaults: the runner never
    // reads the user's own QOR.INI.
    explicit RunnerEngine(Machine& m) : m_(m), host_(m), settings_(m, "", homeDir()) {}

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
    static std::u16string homeDir() {
        const char* h = std::getenv("HOME");
        return u16(h ? h : "/");
    }
    Machine& m_;
    NativeHost host_;
    Settings settings_;
};

}  // namespace miqor
