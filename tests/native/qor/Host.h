// A minimal program side for calling SbDl in tests: owns the shared arrays
// and the program bytes, and serves return codes the way a trivial host
// would (continue after shows, prints, plots, hand-backs and step periods).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "SbDl.h"
#include "SbDlArrays.h"

namespace qortest {

using LD = long double;

inline LD ldGet(const uint8_t* p) {
    LD v = 0;
    std::memcpy(&v, p, 10);
    return v;
}
inline void ldPut(uint8_t* p, LD v) { std::memcpy(p, &v, 10); }

struct Host : qor::SbDlArrays {
    std::vector<int> codes;       // every return code of the last run
    std::vector<double> printed;  // OpReg X at codes 6, 7, 8
    std::vector<int> handed;      // StsReg 170 at code 9

    Host() { IntReg[qor::kIntPeriod] = 500; }

    // Serves codes until the run ends (90, 91, 99, 501, 900) or maxCalls.
    int serve(int code, int maxCalls = 100000) {
        for (int n = 0; n < maxCalls; ++n) {
            codes.push_back(code);
            switch (code) {
                case qor::kRetShow:
                case qor::kRetPrint:
                case qor::kRetData: printed.push_back(OpReg[qor::kOpX]); break;
                case qor::kRetHandBack: handed.push_back(StsReg[qor::kStsCmd]); break;
                case qor::kRetStopped:
                case qor::kRetEnd:
                case qor::kRetRegionEnd:
                case qor::kRetHalt:
                case qor::kRetError: return code;
                default: break;
            }
            code = call(qor::kModeKeep);
        }
        return code;
    }

    // Starts text at the top (mode 10) and serves it to its end.
    int run(std::string_view text, int maxCalls = 100000) {
        load(text);
        codes.clear();
        printed.clear();
        handed.clear();
        StsReg[qor::kStsPos] = 0;
        return serve(call(qor::kModeStartTop), maxCalls);
    }

    LD X() const { return ldGet(MemF.data()); }
    LD Y() const { return ldGet(MemF.data() + 10); }
    void setX(LD v) { ldPut(MemF.data(), v); }
    LD memX(int n) const { return ldGet(MemXE.data() + 10 * n); }
    void setMemX(int n, LD v) { ldPut(MemXE.data() + 10 * n, v); }
    int32_t intX() const { return IntReg[qor::kIntX]; }
    int32_t pos() const { return StsReg[qor::kStsPos]; }
    int32_t err() const { return ChrReg[qor::kChrErrCode]; }
    int32_t errPos() const { return ChrReg[qor::kChrErrPos]; }
};

}  // namespace qortest
