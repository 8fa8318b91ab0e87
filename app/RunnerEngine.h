// What the runner needs beyond the machine: the engines and the settings.
#pragma once
#include <string>

#include "engine/Machine.h"

namespace miqor {

class RunnerEngine {
public:
    explicit RunnerEngine(Machine& m) : m_(m) {}

    bool loadIni(const std::string& path, std::string& err) {
        (void)path;
        err = "settings files are not supported yet";
        return false;
    }
    bool hasDll(std::string& err) {
        err = "the native engine is not available in this build";
        return false;
    }
    void start(bool dll) {
        (void)dll;
        m_.StartVB();
    }
    std::string extX() const { return ""; }

private:
    Machine& m_;
};

}  // namespace miqor
