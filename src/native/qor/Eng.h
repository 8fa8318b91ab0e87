// Internal state of one call of SbDl: the shared arrays, the registers
// loaded from them and the cursor. Everything is written back to the arrays
// before the call returns; nothing survives the call.
#pragma once

#include <cmath>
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
  int cmd = 0;       // byte of the current command
  bool one = false;  // the character loop runs one command only
  bool oneDone = false;

  // Byte at offset i of the region, 0 outside it.
  int at(int32_t i) const { return i >= 0 && i <= end ? Pg[i] : 0; }

  int32_t run();
  int32_t steps_();
  int32_t exec();  // the decoded program (Exec.cpp)
  int32_t execForm(void* form);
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
    if (X >= -2147483648.0L && X <= 2147483647.0L) ix = static_cast<int32_t>(lrintExt(X));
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

  // Index k from memory `via` (M N X) cell n (n within its limit), as ref()
  // finds it; false where ref() reports an error.
  bool indirect(int via, int32_t n, int32_t limit, int32_t& k) const {
    if (via == 'M') {
      const int32_t v = MemM[n];
      if (v < 0 || v > limit) return false;
      k = v;
      return true;
    }
    const LD r = rintEven(via == 'N' ? static_cast<LD>(MemN[n]) : memX(n));
    if (!(r >= 0 && r <= limit)) return false;
    k = static_cast<int32_t>(lrintExt(r));
    return true;
  }

  int ref(Rd& rd, int good, int limit, int limErr, int32_t& k);
  int jump();
  int ret();
  int cold(int b);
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

// The program bytes at pg were written during a call ("u"): their decoded
// forms start afresh (Exec.cpp).
void formsWritten(const uint8_t* pg);

// steps_() in one-command mode: the command ran and left no return code.
inline constexpr int32_t kStepDone = -1;

// Comparisons of Z and z: whether comparison op holds for compareLd's c.
enum Cmp { kEq, kLt, kGt, kLe, kGe };
inline bool holds(int op, int c) {
  switch (op) {
    case kEq: return c == 0;
    case kLt: return c == 1;
    case kGt: return c == -1;
    case kLe: return c == 1 || c == 0;
    default: return c == -1 || c == 0;
  }
}

// Memory kinds: limit and range error.
inline int memLimit(int kind) { return kind == 'M' ? kMaxMemM : kind == 'N' ? kMaxMemN : kMaxMemX; }
inline int memErr(int kind) { return kind == 'M' ? 71 : kind == 'N' ? 72 : 73; }

inline bool validExit(int ex) { return ex == '_' || (ex >= '1' && ex <= '9'); }
inline bool isMemMod(int b) { return b == 'i' || b == 'd' || b == 'I' || b == 'D' || b == 'C'; }

// X compared with v through the difference rounded to a double:
// 0 equal, 1 v < X, -1 v > X, 2 unordered.
[[gnu::always_inline]] inline int compareLd(LD x, LD v) {
  double d = static_cast<double>(x - v);
  if (std::fabs(d) < 2.2250738585072014e-308) return 0;
  return d > 0 ? 1 : d < 0 ? -1 : 2;
}

// Memory command c (M N X m n x) with modifier mod (0 or i d I D C) on the
// valid index k; x, y and ix are the registers X, Y and IntX.
[[gnu::always_inline]] inline void memOp(Mach& m, LD& x, LD& y, int32_t& ix, int c, int mod,
                                         int32_t k) {
  const int kind = c & ~0x20;
  const bool upper = c == kind;
  auto u32 = [](int32_t v) { return static_cast<uint32_t>(v); };
  switch (mod) {
    case 0:
      if (upper) {
        y = x;
        if (kind == 'M') {
          ix = m.MemM[k];
          x = ix;
        } else {
          x = kind == 'N' ? static_cast<LD>(m.MemN[k]) : m.memX(k);
        }
      } else if (kind == 'M') {
        m.MemM[k] = ix;
      } else if (kind == 'N') {
        m.MemN[k] = static_cast<double>(x);
      } else {
        m.setMemX(k, x);
      }
      break;
    case 'i':
    case 'd':
      if (kind == 'M') {
        m.MemM[k] =
            static_cast<int32_t>(mod == 'i' ? u32(m.MemM[k]) + u32(ix) : u32(m.MemM[k]) - u32(ix));
      } else if (kind == 'N') {
        LD v = static_cast<LD>(m.MemN[k]);
        m.MemN[k] = static_cast<double>(mod == 'i' ? v + x : v - x);
      } else {
        m.setMemX(k, mod == 'i' ? m.memX(k) + x : m.memX(k) - x);
      }
      break;
    case 'I':
    case 'D':
      if (upper) y = x;
      if (kind == 'M') {
        m.MemM[k] = static_cast<int32_t>(mod == 'I' ? u32(m.MemM[k]) + 1u : u32(m.MemM[k]) - 1u);
      } else if (kind == 'N') {
        m.MemN[k] += mod == 'I' ? 1.0 : -1.0;
      } else {
        m.setMemX(k, m.memX(k) + (mod == 'I' ? 1 : -1));
      }
      break;
    default:  // 'C'
      if (upper) {
        y = x;
      } else if (kind == 'M') {
        int32_t t = m.MemM[k];
        m.MemM[k] = ix;
        ix = t;
        y = x;
        x = ix;
      } else if (kind == 'N') {
        y = x;
        x = static_cast<LD>(m.MemN[k]);
        m.MemN[k] = static_cast<double>(y);
      } else {
        y = x;
        x = m.memX(k);
        m.setMemX(k, y);
      }
      break;
  }
}

// Loop head on memory kind (M N X) cell k: X compared with the counter.
[[gnu::always_inline]] inline int loopCompare(const Mach& m, LD x, int kind, int32_t k) {
  if (kind == 'M') return compareLd(x, m.MemM[k]);
  if (kind == 'N') return compareLd(static_cast<double>(x), m.MemN[k]);
  return compareLd(x, m.memX(k));
}
// Loop head: the counter's step (st: I, D or *).
[[gnu::always_inline]] inline void loopStep(Mach& m, int kind, int st, int32_t k) {
  if (kind == 'M') {
    uint32_t d = st == 'I' ? 1u : st == 'D' ? ~0u : static_cast<uint32_t>(m.MemM[0]);
    m.MemM[k] = static_cast<int32_t>(static_cast<uint32_t>(m.MemM[k]) + d);
  } else if (kind == 'N') {
    m.MemN[k] += st == 'I' ? 1.0 : st == 'D' ? -1.0 : m.MemN[0];
  } else {
    m.setMemX(k, m.memX(k) + (st == 'I' ? 1 : st == 'D' ? -1 : m.memX(0)));
  }
}

}  // namespace qor
