// Runs program texts with the native engine on a plain surface and a
// headless canvas, with the library of this build.
#pragma once
#include <memory>
#include <string>

#include "memory/Codec.h"
#include "native/host/NativeHost.h"
#include "support/TestRun.h"

namespace miqor::test {

inline std::unique_ptr<NativeLib> buildLib() {
    return std::make_unique<NativeLib>(NativeLib::Places{{QOR_LIB_DIR}, false});
}

struct DllRun : TestRun {
    std::unique_ptr<NativeHost> host;

    explicit DllRun(std::unique_ptr<NativeLib> lib = buildLib()) {
        host = std::make_unique<NativeHost>(*m, std::move(lib));
    }
    void setText(const std::string& program, int32_t caret = 0) {
        ui.setMainText(lfToCrLf(u16(program)));
        ui.setCaret(caret);
        log.clear();
        m->err.reportPrints.clear();
    }
    // F12 once (a halted run stays halted).
    Machine& start(const std::string& program, int32_t caret = 0) {
        setText(program, caret);
        host->StartDll();
        return *m;
    }
    // F12, then F12 again while the run is halted.
    Machine& dll(const std::string& program, int32_t caret = 0) {
        start(program, caret);
        releaseAll();
        return *m;
    }
    void releaseAll() {
        for (int i = 0; i < 100000 && m->PgON != Pg::Idle && m->HLTON != Hlt::None && m->AbortCd == 0; ++i)
            host->StartDll();
    }
    std::string ext() const { return host->extXText(); }
};

}  // namespace miqor::test
