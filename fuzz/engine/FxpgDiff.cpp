// Differential libFuzzer target of the built-in step loop: the same program
// on two machines, one running the decoded program and one reading every
// command from the text, must leave the same registers, memories, call
// stack, cursor, counters and error report, bit for bit. The program bytes
// are read as in the plain target (plain bytes or UTF-16 units).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Decoded.h"
#include "engine/Machine.h"
#include "engine/PlainSurface.h"

namespace {

using namespace miqor;

// The clock stands still: the two runs halt for different real times, and
// commands that read a halt's length or the run time must see the same.
struct StillSurface : PlainSurface {
    double msClock() const override { return 0; }
};

struct Side {
    StillSurface ui;
    HeadlessCanvas cv;
    Machine m{ui, cv};
};

void run(Side& s, const std::u16string& text, bool decoded) {
    setDecodedRuns(decoded);
    s.ui.setMainText(text);
    s.ui.setCaret(0);
    s.ui.setDataText(u"");
    s.m.tb.DtTxtRear.clear();
    s.m.stepLimit = 20000;
    s.m.Busy = 0;
    s.m.StartVB();
    for (int i = 0; i < 4 && s.m.PgON != Pg::Idle && s.m.HLTON != Hlt::None && s.m.AbortCd == 0; ++i) s.m.StartVB();
    if (s.m.PgON != Pg::Idle) {
        s.m.Busy = 0;
        s.m.PgOfTr();
    }
}

void same(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "decoded and character runs differ: %s\n", what);
        std::abort();
    }
}

template <typename T> bool bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Side* dec = new Side;
    static Side* ref = new Side;
    std::u16string text;
    if (size > 0 && (data[0] & 1)) {
        for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    } else {
        for (size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
    }
    run(*ref, text, false);
    run(*dec, text, true);
    const Machine& a = dec->m;
    const Machine& b = ref->m;
    same(bits(a.OpReg[qor::kOpX], b.OpReg[qor::kOpX]) && bits(a.OpReg[qor::kOpY], b.OpReg[qor::kOpY]) &&
             bits(a.OpReg[qor::kOpAdd], b.OpReg[qor::kOpAdd]),
         "X, Y, the sum");
    same(a.IntReg[qor::kIntX] == b.IntReg[qor::kIntX], "IntX");
    same(bits(a.NmbrReg, b.NmbrReg), "NmbrReg");
    same(a.Ch4XD == b.Ch4XD && a.Ch4PM == b.Ch4PM, "pending operators");
    same(std::memcmp(a.MemN, b.MemN, sizeof(double) * kMemNN) == 0, "N memories");
    same(std::memcmp(a.MemM, b.MemM, sizeof(Long) * kMemMN) == 0, "M memories");
    same(a.MemX == b.MemX, "X memories");
    same(a.CallN == b.CallN && a.CallStck == b.CallStck, "call stack");
    same(a.PgPt == b.PgPt && a.EndPt == b.EndPt, "cursor");
    same(a.FXPGC0 == b.FXPGC0 && a.FXPGC1 == b.FXPGC1 && a.FXPGC2 == b.FXPGC2, "step counters");
    same(a.AbortCd == b.AbortCd && a.PgOFF == b.PgOFF, "end of the run");
    same(a.err.lastReport == b.err.lastReport && a.err.lastReportPos == b.err.lastReportPos &&
             a.err.lastReportProc == b.err.lastReportProc,
         "error report");
    return 0;
}
