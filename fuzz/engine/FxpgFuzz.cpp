// libFuzzer target of the built-in step loop: arbitrary program bytes (read
// as UTF-16 code units, two bytes each, so that every character can occur),
// run like F11 with a step limit; halts are released a few times.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Machine.h"
#include "engine/PlainSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace miqor;
    static PlainSurface ui;
    static HeadlessCanvas cv;
    static Machine* m = [] {
        auto* mm = new Machine(ui, cv);
        return mm;
    }();
    std::u16string text;
    // The first byte chooses the form: plain bytes (ASCII-like programs) or
    // UTF-16 units.
    if (size > 0 && (data[0] & 1)) {
        for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    } else {
        for (size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
    }
    ui.setMainText(text);
    ui.setCaret(0);
    ui.setDataText(u"");
    m->tb.DtTxtRear.clear();
    m->stepLimit = 20000;
    m->Busy = 0;
    if (m->PgON != Pg::Idle) m->PgOfTr();
    m->StartVB();
    for (int i = 0; i < 4 && m->PgON != Pg::Idle && m->HLTON != Hlt::None && m->AbortCd == 0; ++i) m->StartVB();
    if (m->PgON != Pg::Idle) {
        m->Busy = 0;
        m->PgOfTr();
    }
    return 0;
}
