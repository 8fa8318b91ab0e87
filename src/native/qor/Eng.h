// Internal state of one call of SbDl: the shared arrays, the registers
// loaded from them and the cursor. Everything is written back to the arrays
// before the call returns; nothing survives the call.
#pragma once

#include <cstdint>

#include "Ext.h"
#include "SbDl.h"

namespace qor {

// Byte offsets in MemF.
inline constexpr int kFX = 0;
inline constexpr int kFY = 10;
inline constexpr int kFSum = 20;
inline constexpr int kFBrcBase = 490;  // level k: X at 490 + 20k, sum at 500 + 20k

// IntReg cells kept by the engine between calls.
inline constexpr int kIntBrcSlot = 5;
inline constexpr int kIntNegLit = 6;
inline constexpr int kIntOps = 10;
inline constexpr int kIntBrcPtr = 50;  // 200 + 4 * level; saved operators at 50 + level

// Characters read so far by the current command, reported in ChrReg 5 to 7.
struct Rd {
  int c[3] = {0, 0, 0};
  int n = 0;
  void add(int b) {
    if (n < 3) c[n++] = b;
  }
};

inline bool isDigit(int b) { return static_cast<unsigned>(b - '0') < 10u; }

struct Mach {
  int32_t* IntReg;
  int32_t* StsReg;
  int32_t* CallStck;
  int32_t* ChrReg;
  int32_t* LblTbl;
  int32_t* MemM;
  uint8_t* MemF;
  uint8_t* MemXE;
  double* MemN;
  double* GrfReg;
  double* OpReg;
  uint8_t* Pg;

  LD X = 0, Y = 0, S = 0;  // X, Y (left operand of * and /), sum register
  int32_t ix = 0;          // IntX
  int32_t start = 0;       // first byte of the region
  int32_t end = -1;        // last byte of the region
  int32_t pos = -1;        // offset of the last byte consumed
  int32_t ops = 0;         // pending operators: low byte * or /, next byte + or -
  int32_t level = 0;       // bracket level 0..50
  bool neg = false;        // the previous command was a negative literal
  int32_t steps = 0;       // steps since the last step-period return
  int32_t period = 1;
  int cmd = 0;             // byte of the current command

  // Byte at offset i of the region, 0 outside it.
  int at(int32_t i) const {
    return i >= 0 && i <= end ? Pg[i] : 0;
  }

  int32_t run();
  int32_t finish(int32_t code);

  // Error: code and the characters involved into ChrReg; returns code 900.
  int fail(int code, int bad = 0, const Rd& rd = Rd()) {
    ChrReg[kChrErrCode] = code;
    ChrReg[kChrErrPos] = pos + 1;
    ChrReg[kChrErrPos2] = 0;
    ChrReg[kChrErrC3] = cmd;
    ChrReg[kChrErrC4] = bad;
    ChrReg[kChrErrC5] = rd.c[0];
    ChrReg[kChrErrC6] = rd.c[1];
    ChrReg[kChrErrC7] = rd.c[2];
    return kRetError;
  }

  void push() { Y = X; }
  void roundIx() {
    if (X >= -2147483648.0L && X <= 2147483647.0L)
      ix = static_cast<int32_t>(lrintExt(X));
  }

  // Digits after the cursor as an index (saturating above 10^8).
  int32_t digits() {
    int32_t n = 0;
    int b;
    while (isDigit(b = at(pos + 1))) {
      ++pos;
      if (n < 100000000) n = n * 10 + (b - '0');
    }
    return n;
  }

  LD memX(int32_t k) const { return ldLoad(MemXE + 10 * k); }
  void setMemX(int32_t k, LD v) { ldStore(MemXE + 10 * k, v); }

  int32_t callDepth() const {
    int32_t d = CallStck[0] / 4;
    return d < 0 || d > kMaxCallDepth ? 0 : d;
  }

  int ref(Rd& rd, int good, int limit, int limErr, int32_t& k);
  int fullStart();
  int scanLabels();
  int skipExit(int ex, Rd& rd);

  // Command groups kept out of the hot loop.
  int loop();
  int condZ();
  int condz();
  int memCmd();
  int graph();
  int progWrite();
  int dataRead();
  int vec();
  int func();
  int hyper();
  int power();
  int roundDigits(bool half);
  int decompose();
};

// Memory kinds: limit and range error.
inline int memLimit(int kind) {
  return kind == 'M' ? kMaxMemM : kind == 'N' ? kMaxMemN : kMaxMemX;
}
inline int memErr(int kind) { return kind == 'M' ? 71 : kind == 'N' ? 72 : 73; }

}  // namespace qor
