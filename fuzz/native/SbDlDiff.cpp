// Differential libFuzzer target: the same program bytes run through SbDl of
// this tree and through SbDl_ref, the engine of a reference commit that
// diff.sh builds beside it (symbols renamed). Both are served alike for a
// bounded number of calls; after every call the return codes, all eleven
// arrays and the program bytes must be equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SbDl.h"
#include "SbDlArrays.h"

// The reference engine's entry point, called by callRef with a leading 0, the eleven arrays in the
// order IntReg, StsReg, CallStck, ChrReg, LblTbl, MemM, MemF, MemXE, MemN, GrfReg, OpReg, and the
// program bytes last.
extern "C" int32_t SbDl_ref(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, uint8_t*, uint8_t*,
                            double*, double*, double*, uint8_t*);

namespace {

using Arrays = qor::SbDlArrays;

// Serves the reference side the way a.call is used for this tree's side: the mode goes into the
// mode cell of StsReg just before the call.
int callRef(Arrays& a, int mode, std::vector<uint8_t>& pg) {
    a.StsReg[qor::kStsMode] = mode;
    return SbDl_ref(0, a.IntReg.data(), a.StsReg.data(), a.CallStck.data(), a.ChrReg.data(), a.LblTbl.data(),
                    a.MemM.data(), a.MemF.data(), a.MemXE.data(), a.MemN.data(), a.GrfReg.data(), a.OpReg.data(),
                    pg.data());
}

// Compares raw bytes rather than values, so -0.0 against 0.0 or two different NaN payloads count
// as differences. On a mismatch it prints the first differing cell it finds and aborts, so
// libFuzzer keeps the input.
template <typename T> void same(const std::vector<T>& a, const std::vector<T>& b, const char* what, int call) {
    if (a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0)) return;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) {
            std::fprintf(stderr, "call %d: %s differs first at cell %zu\n", call, what, i);
            break;
        }
    }
    std::abort();
}

void sameAll(const Arrays& a, const Arrays& b, int call) {
    same(a.IntReg, b.IntReg, "IntReg", call);
    same(a.StsReg, b.StsReg, "StsReg", call);
    same(a.CallStck, b.CallStck, "CallStck", call);
    same(a.ChrReg, b.ChrReg, "ChrReg", call);
    same(a.LblTbl, b.LblTbl, "LblTbl", call);
    same(a.MemM, b.MemM, "MemM", call);
    same(a.MemF, b.MemF, "MemF", call);
    same(a.MemXE, b.MemXE, "MemXE", call);
    same(a.MemN, b.MemN, "MemN", call);
    same(a.GrfReg, b.GrfReg, "GrfReg", call);
    same(a.OpReg, b.OpReg, "OpReg", call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Small periods as often as large ones: the period return lands on
    // every kind of command.
    const int period = (data[0] & 0x80) ? 1 + (data[0] & 0x7F) : 1 + data[0] * 64;
    const int flags = data[1];
    const double x0[] = {0.001, 0, -1, 1e300, 5e-324, 2147483648.0, 0.5, 7};
    const uint8_t seed = data[2];
    data += 3;
    size -= 3;
    // The program text is capped at 4096 bytes, which also bounds the segment search below.
    if (size > 4096) size = 4096;

    Arrays a, b;
    std::vector<uint8_t> pgA(data, data + size), pgB;
    // Both sides get identical copies of the text followed by kPgTail + 1 zero bytes.
    pgA.resize(size + qor::kPgTail + 1, 0);
    pgB = pgA;
    const int32_t pgLen = static_cast<int32_t>(size);
    for (Arrays* m : {&a, &b}) {
        m->IntReg[qor::kIntPeriod] = period;
        m->OpReg[qor::kOpX] = x0[flags & 7];
        m->StsReg[qor::kStsRgnStart] = 0;
        m->StsReg[qor::kStsRgnEnd] = pgLen - 1;
        // With flag 8 the start cell is seed % pgLen - 1, so from -1 to pgLen - 2. For example,
        // seed 10 with pgLen 4 gives 1.
        m->StsReg[qor::kStsPos] = (flags & 8) && pgLen > 1 ? seed % pgLen - 1 : 0;
        for (int i = 0; i < 40; ++i) {  // a few memories that index others
            // The values run from -5 to 54, so some index out of range on either side. MemN 40 to
            // 79 get -0.0 or subnormals, which only the byte comparison tells apart.
            m->MemM[i] = (seed * 37 + i * 11) % 60 - 5;
            m->MemN[i] = ((seed + i) % 13) * 0.5 - 1;
            m->MemN[i + 40] = i % 3 == 0 ? -0.0 : 1e-310 * i;
        }
    }
    int mode = (flags & 8) ? qor::kModeStartAt : qor::kModeStartTop;

    bool inSeg = false;
    std::vector<uint8_t> segA, segB;
    int32_t grfSt = 0, grfEnd = 0;
    // A bounded number of steps in all: endless loops are valid programs.
    const int maxCalls = period >= 1000 ? 1 + 300000 / period : 300;
    for (int calls = 0; calls < maxCalls; ++calls) {
        // Each side runs on its own byte copies, so any write into the program or the segment
        // shows up in the comparisons after the call.
        const int codeA = a.call(mode, inSeg ? &segA : &pgA);
        const int codeB = callRef(b, mode, inSeg ? segB : pgB);
        if (codeA != codeB) {
            std::fprintf(stderr, "call %d: return code %d, reference %d\n", calls, codeA, codeB);
            std::abort();
        }
        sameAll(a, b, calls);
        same(pgA, pgB, "program bytes", calls);
        same(segA, segB, "segment bytes", calls);
        // The cursor is read after the call and before any host change; a segment opening uses it
        // as its start.
        const int32_t pos = a.StsReg[qor::kStsPos];
        // Every case not setting a mode continues with kModeKeep.
        mode = qor::kModeKeep;
        switch (codeA) {
            case qor::kRetStopped:
            case qor::kRetEnd:
            case qor::kRetRegionEnd:
            case qor::kRetError: return 0;
            case qor::kRetPeriod:
                // Flag 64 presses the stop key on both sides once, at call 3, if that call
                // yielded.
                if ((flags & 64) && calls == 3) {  // a stop key during a yield
                    a.StsReg[qor::kStsStop] = b.StsReg[qor::kStsStop] = 9;
                }
                break;
            case qor::kRetHandBack:
                if (flags & 16) {
                    a.OpReg[qor::kOpX] = b.OpReg[qor::kOpX] = x0[(calls + flags) & 7];
                    mode = qor::kModeNewX;
                }
                break;
            case qor::kRetDate:
                a.OpReg[qor::kOpX] = b.OpReg[qor::kOpX] = calls;
                mode = qor::kModeNewX;
                break;
            case qor::kRetHalt:
                if (flags & 32) a.StsReg[qor::kStsStop] = b.StsReg[qor::kStsStop] = 9;
                mode = qor::kModeHaltRelease;
                break;
            case qor::kRetSeg2D:
            case qor::kRetSeg2DAxes:
            case qor::kRetSeg3D:
            case qor::kRetSeg3DAxes: {
                // An opening inside a segment is left to the engines: no new segment is cut.
                if (inSeg) break;
                grfSt = pos + 1;
                int32_t g = -1;
                // Finds the first "gE" in either case after the opening (| 0x20 lowers both
                // letters). No match ends the run.
                for (int32_t i = grfSt; i + 1 < pgLen; ++i) {
                    if ((pgA[i] | 0x20) == 'g' && (pgA[i + 1] | 0x20) == 'e') {
                        g = i;
                        break;
                    }
                }
                if (g < 0) return 0;
                grfEnd = g + 2;
                // The segment runs from grfSt through the 'e' and gets its own zero tail; the
                // cursor and region are set relative to it.
                segA.assign(pgA.begin() + grfSt, pgA.begin() + g + 2);
                segA.resize(segA.size() + qor::kPgTail + 1, 0);
                segB = segA;
                for (Arrays* m : {&a, &b}) {
                    m->StsReg[qor::kStsRgnEnd] = g + 1 - grfSt;
                    m->StsReg[qor::kStsPos] = grfSt;
                }
                inSeg = true;
                mode = qor::kModeGrfStart;
                break;
            }
            case qor::kRetSegEnd:
                if (!inSeg) return 0;
                inSeg = false;
                for (Arrays* m : {&a, &b}) {
                    // A return to a call made before the segment left it with the
                    // cursor in the program, as the host takes it.
                    m->StsReg[qor::kStsRgnEnd] = pgLen - 1;
                    // SegCalls -1 means the return already put the cursor in the program.
                    // Otherwise the cursor goes to grfEnd - 1, the index of the closing 'e'.
                    if (m->StsReg[qor::kStsSegCalls] != -1) m->StsReg[qor::kStsPos] = grfEnd - 1;
                    m->StsReg[qor::kStsSegCalls] = 0;
                }
                mode = qor::kModeGrfEnd;
                break;
            default: break;
        }
    }
    // Reaching the call limit is a pass, since endless loops are valid programs.
    return 0;
}
