// What the runner needs beyond the machine: the engines and the settings.
#pragma once
#include <string>

#include "engine/Machine.h"
#include "native/host/NativeHost.h"

namespace miqor {

class RunnerEngine {
public:
    explicit RunnerEngine(Machine& m) : m_(m), host_(m) {}

    bool loadIni(const std::string& path, std::string& err) {
        (void)path;
        err = "settings files are not supported yet";
        return false;
    }
    // Loads the native engine; false with a message when it is missing.
    bool hasDll(std::string& err) { return host_.available(err); }
    void start(bool dll) {
        if (dll) host_.StartDll();
        else m_.StartVB();
    }
    // The native engine's extended X, 21 significant digits.
    std::string extX() const { return host_.extXText(); }

private:
    Machine& m_;
    NativeHost host_;
};

}  // namespace miqor
