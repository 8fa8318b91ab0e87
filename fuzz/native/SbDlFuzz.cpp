// libFuzzer target for SbDl: arbitrary program bytes run under a trivial
// host that serves every return code, including graph segments, hand-backs
// and halts, for a bounded number of calls. Every call must return.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SbDl.h"
#include "SbDlArrays.h"

namespace {

using Arrays = qor::SbDlArrays;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int period = 1 + data[0] * 8;
    const int flags = data[1];
    const double x0[] = {0.001, 0, -1, 1e300, 5e-324, 2147483648.0, 0.5, 7};
    data += 3;
    size -= 3;
    if (size > 4096) size = 4096;

    Arrays a;
    // Program bytes: the text and the zero tail, sized exactly so that any
    // read past them is caught.
    std::vector<uint8_t> pg(data, data + size);
    pg.resize(size + qor::kPgTail + 1, 0);
    std::vector<uint8_t> seg;
    const int32_t pgLen = static_cast<int32_t>(size);
    a.IntReg[qor::kIntPeriod] = period;
    a.OpReg[qor::kOpX] = x0[flags & 7];
    a.StsReg[qor::kStsRgnStart] = 0;
    a.StsReg[qor::kStsRgnEnd] = pgLen - 1;
    a.StsReg[qor::kStsPos] = (flags & 8) && pgLen > 1 ? data[0] % pgLen - 1 : 0;
    int mode = (flags & 8) ? qor::kModeStartAt : qor::kModeStartTop;

    bool inSeg = false;
    int32_t grfSt = 0, grfEnd = 0;
    for (int calls = 0; calls < 200; ++calls) {
        std::vector<uint8_t>& cur = inSeg ? seg : pg;
        const int code = a.call(mode, &cur);
        const int32_t end = a.StsReg[qor::kStsRgnEnd];
        const int32_t pos = a.StsReg[qor::kStsPos];
        // A return from a graph segment to a call made before it leaves the
        // segment with the cursor in the program, as the host takes it.
        const bool leftSeg = code == qor::kRetSegEnd && inSeg && a.StsReg[qor::kStsSegCalls] == -1;
        check(pos >= -1 && pos <= (leftSeg ? pgLen : end + 1));
        check(a.StsReg[qor::kStsMode] == 0);
        check(a.IntReg[qor::kIntSteps] >= 0 && a.IntReg[qor::kIntSteps] <= period);
        mode = qor::kModeKeep;
        switch (code) {
            case qor::kRetStopped:
            case qor::kRetEnd:
            case qor::kRetRegionEnd:
            case qor::kRetError:
                if (code == qor::kRetError) check(a.ChrReg[qor::kChrErrCode] >= 0);
                return 0;
            case qor::kRetHandBack:
                if (flags & 16) {
                    a.OpReg[qor::kOpX] = x0[(calls + flags) & 7];
                    mode = qor::kModeNewX;
                }
                break;
            case qor::kRetDate:
                a.OpReg[qor::kOpX] = calls;
                mode = qor::kModeNewX;
                break;
            case qor::kRetHalt:
                if (flags & 32) a.StsReg[qor::kStsStop] = 9;
                mode = qor::kModeHaltRelease;
                break;
            case qor::kRetSeg2D:
            case qor::kRetSeg2DAxes:
            case qor::kRetSeg3D:
            case qor::kRetSeg3DAxes: {
                if (inSeg) break;  // the program refuses this; carry on
                grfSt = pos + 1;   // 1-based position of the opening command's last character
                int32_t g = -1;
                for (int32_t i = grfSt; i + 1 < pgLen; ++i) {
                    if ((pg[i] | 0x20) == 'g' && (pg[i + 1] | 0x20) == 'e') {
                        g = i;
                        break;
                    }
                }
                if (g < 0) return 0;  // "gE がない"
                grfEnd = g + 2;
                seg.assign(pg.begin() + grfSt, pg.begin() + g + 2);
                seg.resize(seg.size() + qor::kPgTail + 1, 0);
                a.StsReg[qor::kStsRgnEnd] = g + 1 - grfSt;
                a.StsReg[qor::kStsPos] = grfSt;
                inSeg = true;
                mode = qor::kModeGrfStart;
                break;
            }
            case qor::kRetSegEnd:
                if (!inSeg) return 0;  // "gS がない"
                inSeg = false;
                a.StsReg[qor::kStsRgnEnd] = pgLen - 1;
                if (!leftSeg) a.StsReg[qor::kStsPos] = grfEnd - 1;
                a.StsReg[qor::kStsSegCalls] = 0;
                mode = qor::kModeGrfEnd;
                break;
            default: break;
        }
    }
    return 0;
}
