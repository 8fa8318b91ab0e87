// The eleven shared arrays and the program bytes, owned in one place, for
// harnesses that call SbDl directly (tests, benchmarks, the fuzzer). Not
// part of the library.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "SbDl.h"

namespace qor {

struct SbDlArrays {
  std::vector<int32_t> IntReg = std::vector<int32_t>(kIntRegCells);
  std::vector<int32_t> StsReg = std::vector<int32_t>(kStsRegCells);
  std::vector<int32_t> CallStck = std::vector<int32_t>(kCallStckCells);
  std::vector<int32_t> ChrReg = std::vector<int32_t>(kChrRegCells);
  std::vector<int32_t> LblTbl = std::vector<int32_t>(kLblTblCells);
  std::vector<int32_t> MemM = std::vector<int32_t>(kMemMCells);
  std::vector<uint8_t> MemF = std::vector<uint8_t>(kMemFBytes);
  std::vector<uint8_t> MemXE = std::vector<uint8_t>(kMemXEBytes);
  std::vector<double> MemN = std::vector<double>(kMemNCells);
  std::vector<double> GrfReg = std::vector<double>(kGrfRegCells);
  std::vector<double> OpReg = std::vector<double>(kOpRegCells);
  std::vector<uint8_t> Pg;

  // Copies a program text into the program bytes (low byte of each char)
  // and makes it the region to run.
  void load(std::string_view text) {
    Pg.assign(text.begin(), text.end());
    Pg.resize(text.size() + kPgTail + 1, 0);
    StsReg[kStsRgnStart] = 0;
    StsReg[kStsRgnEnd] = static_cast<int32_t>(text.size()) - 1;
  }

  // One call in the given entry mode over `pg` (the program bytes unless
  // another byte array is given, as for a graph segment).
  int call(int mode, std::vector<uint8_t>* pg = nullptr) {
    StsReg[kStsMode] = mode;
    return SbDl(0, IntReg.data(), StsReg.data(), CallStck.data(), ChrReg.data(), LblTbl.data(),
                MemM.data(), MemF.data(), MemXE.data(), MemN.data(), GrfReg.data(), OpReg.data(),
                (pg ? *pg : Pg).data());
  }
};

}  // namespace qor
