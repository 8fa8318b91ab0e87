// Runs program texts on a machine with a plain surface and a headless
// canvas, and keeps what was printed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Machine.h"
#include "memory/Codec.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"

namespace miqor::test {

struct TestRun {
    PlainSurface ui;
    HeadlessCanvas cv;
    std::vector<PrintRecord> log;
    std::unique_ptr<Machine> m;

    TestRun() {
        cv.printLog = &log;
        m = std::make_unique<Machine>(ui, cv);
    }
    // Runs a program (UTF-8, LF line ends become CR LF) like F11, releasing
    // halts at once. Returns the machine.
    Machine& run(const std::string& program, int32_t caret = 0) {
        ui.setMainText(lfToCrLf(u16(program)));
        ui.setCaret(caret);
        log.clear();
        m->err.reportPrints.clear();
        m->StartVB();
        for (int i = 0; i < 100000 && m->PgON != Pg::Idle && m->HLTON != Hlt::None && m->AbortCd == 0; ++i)
            m->StartVB();
        return *m;
    }
    bool failed() const { return m->AbortCd == kAbortReported; }
    std::string report() const { return u8(m->err.lastReport); }
    std::string errMsgLine() const {  // first line of the report without its blank
        std::string r = report();
        auto e = r.find("\r\n");
        r = r.substr(0, e);
        return r.empty() ? r : r.substr(1);
    }
    std::string caption(LblId id) const { return u8(ui.caption(id)); }
    std::vector<std::string> prints() const {
        std::vector<std::string> out;
        for (auto& r : log) out.push_back(u8(r.text));
        return out;
    }
};

}  // namespace miqor::test
