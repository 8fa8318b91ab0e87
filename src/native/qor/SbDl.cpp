// The entry point SbDl: entry modes, label scan, the step loop and the
// commands executed in it directly.
#include <fpu_control.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cfloat>
#include <cstring>

#include "Decode.h"
#include "Eng.h"
#include "XMath.h"

namespace qor {

namespace {

// Runs the engine in the default floating-point environment (round to
// nearest, 64-bit significand, exceptions masked) and gives the caller its
// own environment back. Reading the two control words is cheap; the full
// save and restore is done only when the caller's differ from the default.
class FpEnv {
 public:
  FpEnv() {
    fpu_control_t cw;
    _FPU_GETCW(cw);
    const unsigned csr = _mm_getcsr();
    changed_ = (cw & 0x0F3F) != 0x033F || (csr & 0xFFC0) != 0x1F80;
    if (changed_) {
      fegetenv(&saved_);
      fesetenv(FE_DFL_ENV);
    }
  }
  ~FpEnv() {
    if (changed_) fesetenv(&saved_);
  }
  FpEnv(const FpEnv&) = delete;
  FpEnv& operator=(const FpEnv&) = delete;

 private:
  fenv_t saved_;
  bool changed_;
};

// Converts an extended register to the double copy in OpReg.
double toDouble(LD v, double prev, int& note) {
  int ef = ldExpField(v);
  if (ef == 0) return 0.0;
  if (ef >= 17407) {  // |v| >= 2^1024, infinity, not-a-number
    note = kNoteTooLarge;
    return prev;
  }
  if (ef < 15361) {  // 0 < |v| < 2^-1022
    note = kNoteTooSmall;
    return 0.0;
  }
  double d = static_cast<double>(v);
  if (std::isinf(d) || d != d) {
    note = kNoteTooLarge;
    return prev;
  }
  return d;
}

}  // namespace

int32_t Mach::finish(int32_t code) {
  if (code != kRetPlot2D && code != kRetPlot3D) {
    int note = 0, unused = 0;
    if (ldExpField(X) == 0) X = 0;
    OpReg[kOpX] = toDouble(X, OpReg[kOpX], note);
    OpReg[kOpY] = toDouble(Y, OpReg[kOpY], unused);
    ChrReg[kChrRangeNote] = note;
  }
  ldStore(MemF + kFX, X);
  ldStore(MemF + kFY, Y);
  ldStore(MemF + kFSum, S);
  IntReg[kIntX] = ix;
  IntReg[kIntSteps] = steps;
  IntReg[kIntOps] = ops;
  IntReg[kIntNegLit] = neg ? 1 : 0;
  IntReg[kIntBrcPtr] = 200 + 4 * level;
  IntReg[kIntBrcSlot] = kFBrcBase + 20 * level;
  StsReg[kStsPos] = pos;
  return code;
}

int Mach::fullStart() {
  X = static_cast<LD>(OpReg[kOpX]);
  for (int i = 0; i <= 16; ++i) StsReg[i] = i;
  StsReg[17] = -1;
  StsReg[18] = 180;
  StsReg[19] = 11356;
  for (int i = 0; i <= 7; ++i) StsReg[20 + i] = 1 << (4 * i);
  StsReg[30] = 0x37F;
  StsReg[31] = 0x77F;
  StsReg[32] = 0xB7F;
  StsReg[33] = 0xF7F;
  StsReg[34] = 0x27F;
  StsReg[35] = 17407;
  StsReg[36] = 15361;
  StsReg[37] = 2147483647;
  StsReg[38] = -2147483647 - 1;
  int32_t p10 = 1;
  for (int i = 0; i <= 9; ++i) {
    StsReg[50 + i] = p10;
    if (i < 9) p10 *= 10;
  }
  StsReg[70] = kMaxLabel;
  StsReg[71] = kMaxMemX;
  StsReg[72] = kMaxMemN;
  StsReg[73] = kMaxMemM;
  StsReg[74] = 24000;
  ChrReg[kChrErrCode] = -1;
  return 0;
}

int Mach::scanLabels() {
  std::memset(LblTbl, 0, sizeof(int32_t) * (kMaxLabel + 1));
  for (int32_t i = start; i <= end; ++i) {
    int b = Pg[i];
    if (b == ';') {
      while (i <= end && Pg[i] != '\r') ++i;
    } else if (b == ':') {
      int n = at(i + 1);
      if (n == ':') break;
      if (n != 'L') {
        ++i;  // the byte after ":" is no command
        continue;
      }
      i += 1;
      int32_t num = 0;
      bool any = false;
      while (isDigit(at(i + 1))) {
        ++i;
        any = true;
        if (num <= kMaxLabel) num = num * 10 + (Pg[i] - '0');
      }
      if (!any || num > kMaxLabel) {
        pos = any ? i : i + 1;
        cmd = ':';
        Rd rd;
        rd.add('L');
        return fail(70, at(pos), rd);
      }
      LblTbl[num] = i;
    }
  }
  return 0;
}

// A memory or label reference after the cursor: digits, or X, N or M and
// digits (the content of that memory, rounded). `good` counts the
// characters of the command before the reference (the error code of a
// wrong character).
int Mach::ref(Rd& rd, int good, int limit, int limErr, int32_t& k) {
  int b = at(pos + 1);
  if (isDigit(b)) {
    rd.add(b);
    k = digits();
    return k > limit ? fail(limErr, 0, rd) : 0;
  }
  ++pos;
  rd.add(b);
  if (b != 'X' && b != 'N' && b != 'M') return fail(good, b, rd);
  int d = at(pos + 1);
  if (!isDigit(d)) {
    ++pos;
    return fail(good + 1, d, rd);
  }
  int32_t n = digits();
  if (n > memLimit(b)) return fail(memErr(b), 0, rd);
  if (b == 'M') {
    int32_t v = MemM[n];
    if (v < 0 || v > limit) return fail(limErr, 0, rd);
    k = v;
    return 0;
  }
  LD v = b == 'N' ? static_cast<LD>(MemN[n]) : memX(n);
  LD r = rintEven(v);
  if (!(r >= 0 && r <= limit)) return fail(limErr, 0, rd);
  k = static_cast<int32_t>(lrintExt(r));
  return 0;
}

// Leaves a loop or condition through its exit byte (at the cursor).
int Mach::skipExit(int ex, Rd& rd) {
  if (ex == '_') {
    for (int32_t i = pos + 1; i <= end; ++i) {
      if (Pg[i] == '_') {
        pos = i;
        return 0;
      }
    }
    return fail(19, ex, rd);
  }
  pos += 10 * (ex - '0');
  if (pos > end) pos = end;  // skipped past the region: the next step ends the run
  return 0;
}

// G and C: jump or call to a label (at the cursor: the command byte).
int Mach::jump() {
  Rd rd;
  int32_t k;
  int rc = ref(rd, 1, kMaxLabel, cmd == 'G' ? 74 : 75, k);
  if (rc) return rc;
  if (cmd == 'C') {
    int32_t depth = callDepth();
    if (depth >= kMaxCallDepth) return fail(9);
    ++depth;
    CallStck[depth] = pos;
    CallStck[0] = 4 * depth;
  }
  int32_t p = LblTbl[k];
  if (p <= start || p > end) {
    rc = fail(7);
    ChrReg[kChrErrPos2] = pos + 1;
    return rc;
  }
  pos = p;
  return 0;
}

// R: return from a call.
int Mach::ret() {
  int32_t depth = callDepth();
  if (depth < 1) {
    int rc = fail(8);
    ChrReg[kChrErrPos2] = pos + 1;
    return rc;
  }
  int32_t r = CallStck[depth];
  CallStck[0] = 4 * (depth - 1);
  if (depth < StsReg[kStsSegCalls]) {
    // The call was made before the graph segment: the return leaves the
    // segment and goes on in the program after the call.
    StsReg[kStsSegCalls] = -1;
    pos = r;
    return kRetSegEnd;
  }
  pos = r < start - 1 ? start - 1 : r > end ? end : r;
  return 0;
}

// Commands kept out of the step loop, and the general forms (references
// through memories, errors) of those it runs directly. The cursor is on the
// command byte b.
int Mach::cold(int b) {
  switch (b) {
    case 'G':
    case 'C': return jump();
    case 'R': return ret();
    case 'M':
    case 'N':
    case 'X':
    case 'm':
    case 'n':
    case 'x': return memCmd();
    case 'L': return loop();
    case 'Z': return condZ();
    case 'z': return condz();
    case 'u': return progWrite();
    case 'U': return dataRead();
    case 'g': return graph();
    case 'V': return vec();
    case 'h': return hyper();
    case '^': return power();
    case 'Q':
    case 'q': return roundDigits(b == 'q');
    case '>': return decompose();
    default: return func();
  }
}

namespace {

// Reads the decimal digits after offset q (inclusive end lim) into k,
// saturating above 10^8 like Mach::digits; q ends on the last digit.
inline int32_t scanIndex(const uint8_t* pg, int32_t lim, int32_t& q) {
  int32_t k = 0;
  while (q + 1 <= lim && isDigit(pg[q + 1])) {
    ++q;
    if (k < 100000000) k = k * 10 + (pg[q] - '0');
  }
  return k;
}

// Decimal integer literal starting with the digit at offset q; q ends on
// the last digit. Up to 19 digits are exact in 64 bits, as they are in the
// extended format, so the value equals the digit-by-digit extended sum.
// more: digits followed the first 19 (v is then summed digit by digit).
inline LD scanLiteral(const uint8_t* pg, int32_t lim, int32_t& q, uint64_t& u, bool& more) {
  int n = 1;
  u = static_cast<uint64_t>(pg[q] - '0');
  while (q + 1 <= lim && isDigit(pg[q + 1]) && n < 19) {
    ++q;
    ++n;
    u = u * 10 + static_cast<uint64_t>(pg[q] - '0');
  }
  LD v = static_cast<LD>(u);
  more = q + 1 <= lim && isDigit(pg[q + 1]);
  while (q + 1 <= lim && isDigit(pg[q + 1])) {
    ++q;
    v = v * 10 + (pg[q] - '0');
  }
  return v;
}

}  // namespace

int32_t Mach::run() {
  const int mode = StsReg[kStsMode];
  StsReg[kStsMode] = 0;

  start = StsReg[kStsRgnStart];
  if (start < 0) start = 0;
  end = StsReg[kStsRgnEnd];
  if (end < start - 1) end = start - 1;

  X = ldLoad(MemF + kFX);
  Y = ldLoad(MemF + kFY);
  S = ldLoad(MemF + kFSum);
  ix = IntReg[kIntX];
  ops = IntReg[kIntOps];
  neg = IntReg[kIntNegLit] != 0;
  level = (IntReg[kIntBrcPtr] - 200) / 4;
  if (level < 0 || level > kMaxBracket) level = 0;
  steps = IntReg[kIntSteps];
  if (steps < 0) steps = 0;
  period = IntReg[kIntPeriod];
  if (period < 1) period = 1;

  pos = StsReg[kStsPos];
  if (pos < start - 1) pos = start - 1;
  if (pos > end) pos = end;

  if (mode >= kModeStartTop) {
    fullStart();
    CallStck[0] = 0;
  }
  if (mode == kModeGrfStart) StsReg[kStsSegCalls] = callDepth() + 1;
  else if (mode == kModeGrfEnd || mode >= kModeStartTop) StsReg[kStsSegCalls] = 0;
  if (mode >= kModeGrfStart) {
    int rc = scanLabels();
    if (rc) return finish(rc);
  }
  switch (mode) {
    case kModeClearOps:
      ops = 0;
      neg = false;
      break;
    case kModeNewX:
      Y = X;
      X = static_cast<LD>(OpReg[kOpX]);
      break;
    case kModeGrfStart:
    case kModeStartTop: pos = start - 1; [[fallthrough]];
    case kModeGrfEnd:
      ops = 0;
      neg = false;
      level = 0;
      break;
    default:
      if (mode > kModeStartTop) {
        ops = 0;
        neg = false;
        level = 0;
      }
      break;
  }
#ifdef QOR_CHARACTER_LOOP
  return steps_();  // the reference engine of the differential fuzzer
#else
  return exec();
#endif
}

// The step loop. The registers and the cursor live in locals here; the
// members are brought up to date before a command kept out of the loop runs
// (and read back after it) and before every return. The cursor p is never
// below start - 1 >= -1, so p + 1 is never a negative offset; every read of
// the program is checked against lim, the region's last byte.
int32_t Mach::steps_() {
  const uint8_t* const pg = Pg;
  const int32_t lim = end;
  const int32_t per = period;
  int32_t* const stop = StsReg + kStsStop;
  LD x = X, y = Y, s = S;
  int32_t p = pos, ixl = ix, st = steps, op = ops, lvl = level;
  bool ng = neg;
  auto at = [pg, lim](int32_t i) -> int { return i <= lim ? pg[i] : 0; };

#define QOR_OUT() \
  do {            \
    X = x;        \
    Y = y;        \
    S = s;        \
    ix = ixl;     \
    pos = p;      \
    ops = op;     \
    level = lvl;  \
    neg = ng;     \
    steps = st;   \
  } while (0)
#define QOR_IN() \
  do {           \
    x = X;       \
    y = Y;       \
    s = S;       \
    ixl = ix;    \
    p = pos;     \
  } while (0)
#define QOR_RETURN(code) \
  do {                   \
    QOR_OUT();           \
    return finish(code); \
  } while (0)
#define QOR_FAIL(code)         \
  do {                         \
    QOR_OUT();                 \
    return finish(fail(code)); \
  } while (0)

  for (;;) {
    if (fabsl(x) < LDBL_MIN) x = 0;  // zero, denormal or -0
  keepX:                             // commands that leave X as it is come back here
    if (one) {                       // one command for the decoded loop
      if (oneDone) {
        QOR_OUT();
        return kStepDone;
      }
      oneDone = true;
    }
    if (st >= per) {
      OpReg[kOpStepsHi] += st;
      st = 0;
      QOR_RETURN(kRetPeriod);
    }
    ++st;
    if (__atomic_load_n(stop, __ATOMIC_RELAXED) != 0) QOR_RETURN(kRetStopped);

    int b;
    for (;;) {
      if (p >= lim) {
        --st;
        p = lim;
        QOR_RETURN(kRetRegionEnd);
      }
      b = pg[++p];
      if (b != ' ' && b != '\r' && b != '\n') break;
    }
    cmd = b;
    const bool negPrev = ng;
    ng = false;

    switch (b) {
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        y = x;
        uint64_t u;
        bool more;
        x = scanLiteral(pg, lim, p, u, more);
        if (!more) {
          if (u <= 2147483647u) ixl = static_cast<int32_t>(u);
        } else if (x <= 2147483647.0L) {
          ixl = static_cast<int32_t>(lrintExt(x));
        }
        continue;
      }
      case 'N':
      case 'M':
      case 'X':
      case 'n':
      case 'm':
      case 'x': {
        int mod = at(p + 1);
        int32_t q = p;
        if (isMemMod(mod)) ++q;
        else mod = 0;
        if (!isDigit(at(q + 1))) break;  // reference through a memory, or an error
        const int32_t k = scanIndex(pg, lim, q);
        if (k > memLimit(b & ~0x20)) break;
        p = q;
        if (mod == 0) {  // the common forms first
          if (b == 'N') {
            y = x;
            x = static_cast<LD>(MemN[k]);
            continue;
          }
          if (b == 'M') {
            y = x;
            ixl = MemM[k];
            x = ixl;
            continue;
          }
        } else if (mod == 'i') {
          if (b == 'n') {
            MemN[k] = static_cast<double>(static_cast<LD>(MemN[k]) + x);
            goto keepX;
          }
          if (b == 'm') {
            MemM[k] =
                static_cast<int32_t>(static_cast<uint32_t>(MemM[k]) + static_cast<uint32_t>(ixl));
            goto keepX;
          }
        }
        memOp(*this, x, y, ixl, b, mod, k);
        if (mod == 0 ? b < 'a' : mod == 'C') continue;  // X changed
        goto keepX;
      }
      case 'L': {
        const int kind = at(p + 1);
        if (kind != 'X' && kind != 'N' && kind != 'M') break;
        int32_t q = p + 1;
        if (!isDigit(at(q + 1))) break;
        const int32_t k = scanIndex(pg, lim, q);
        if (k > memLimit(kind)) break;
        const int sp = at(q + 1);
        if (sp != 'I' && sp != 'D' && sp != '*') break;
        const int ex = at(q + 2);
        if (!validExit(ex)) break;
        q += 2;
        if (loopCompare(*this, x, kind, k) != 0) {
          loopStep(*this, kind, sp, k);
          p = q;  // the body follows the exit byte
        } else if (ex == '_') {
          int32_t i = q + 1;
          while (i <= lim && pg[i] != '_') ++i;
          if (i > lim) break;  // no exit: reported by the general form
          p = i;
        } else {
          p = q + 10 * (ex - '0');
          if (p > lim) p = lim;  // skipped past the region: the next step ends the run
        }
        goto keepX;
      }
      case 'G':
      case 'C': {
        if (!isDigit(at(p + 1))) break;
        int32_t q = p;
        const int32_t k = scanIndex(pg, lim, q);
        if (k > kMaxLabel) break;
        const int32_t t = LblTbl[k];
        if (t <= start || t > lim) break;
        if (b == 'C') {
          int32_t depth = callDepth();
          if (depth >= kMaxCallDepth) break;
          ++depth;
          CallStck[depth] = q;
          CallStck[0] = 4 * depth;
        }
        p = t;
        goto keepX;
      }
      case 'R': {
        const int32_t depth = callDepth();
        if (depth < 1 || depth < StsReg[kStsSegCalls]) break;
        const int32_t r = CallStck[depth];
        CallStck[0] = 4 * (depth - 1);
        p = r < start - 1 ? start - 1 : r > lim ? lim : r;
        goto keepX;
      }
      case '_': goto keepX;
      case '-': {
        if (isDigit(at(p + 1))) {
          y = x;
          ++p;
          uint64_t u;
          bool more;
          const LD v = scanLiteral(pg, lim, p, u, more);
          x = -v;
          if (!more) {
            if (u <= 2147483648u) ixl = static_cast<int32_t>(-static_cast<int64_t>(u));
          } else if (x >= -2147483648.0L) {
            ixl = static_cast<int32_t>(lrintExt(x));
          }
          ng = true;
          continue;
        }
        [[fallthrough]];
      }
      case '+':
      case '=': {
        const int md = op & 0xFF;
        if (md == '*') {
          x = y * x;
        } else if (md == '/') {
          if (x == 0) QOR_FAIL(0);
          x = y / x;
        }
        const int as = (op >> 8) & 0xFF;
        if (as == '+') x = s + x;
        else if (as == '-') x = s - x;
        if (b == '=') {
          op = 0;
          if (x >= -2147483648.0L && x <= 2147483647.0L) ixl = static_cast<int32_t>(lrintExt(x));
        } else {
          s = x;
          op = b << 8;
        }
        continue;
      }
      case '*':
      case '/': {
        const int md = op & 0xFF;
        if (md == '*') {
          x = y * x;
        } else if (md == '/') {
          if (x == 0) QOR_FAIL(0);
          x = y / x;
        }
        op = (op & 0xFF00) | b;
        continue;
      }
      case '(':
      case '[': {
        if (lvl >= kMaxBracket) QOR_FAIL(21);
        ++lvl;
        IntReg[kIntBrcPtr + lvl] = op;
        ldStore(MemF + kFBrcBase + 20 * lvl, x);
        ldStore(MemF + kFBrcBase + 20 * lvl + 10, s);
        op = 0;
        continue;
      }
      case ')':
      case ']': {
        if (lvl <= 0) QOR_FAIL(22);
        const int md = op & 0xFF;
        if (md == '*') {
          x = y * x;
        } else if (md == '/') {
          if (x == 0) QOR_FAIL(0);
          x = y / x;
        }
        const int as = (op >> 8) & 0xFF;
        if (as == '+') x = s + x;
        else if (as == '-') x = s - x;
        op = IntReg[kIntBrcPtr + lvl];
        y = ldLoad(MemF + kFBrcBase + 20 * lvl);
        s = ldLoad(MemF + kFBrcBase + 20 * lvl + 10);
        --lvl;
        continue;
      }
      case '.': {  // fraction of a literal; not a step of its own
        --st;
        ng = negPrev;
        if (!isDigit(at(p + 1))) continue;
        LD v = 0;
        int32_t n = 0;
        int sig = 0, d;
        while (isDigit(d = at(p + 1))) {
          ++p;
          qdec::fracDigit(v, n, sig, d);
        }
        // Up to 19 digits and 10^27 are exact: one division rounds once.
        const LD f = n <= 19 ? v / pow10Exact(n) : n > qdec::kFracZeroDigits ? 0 : mulPow10(v, -n);
        x = negPrev ? x - f : x + f;
        continue;
      }
      case 'E': {
        const int d = at(p + 1);
        if (d != '+' && d != '-' && !isDigit(d)) QOR_RETURN(kRetEnd);
        --st;
        ng = negPrev;
        bool minus = false;
        if (!isDigit(d)) {
          ++p;
          minus = d == '-';
          if (!isDigit(at(p + 1))) {
            ++p;
            QOR_OUT();
            Rd rd;
            rd.add(d);
            return finish(fail(1, at(p), rd));
          }
        }
        const int32_t n = scanIndex(pg, lim, p);
        if (n > 4932) QOR_FAIL(100);
        x = mulPow10(x, minus ? -n : n);
        if (x >= -2147483648.0L && x <= 2147483647.0L) ixl = static_cast<int32_t>(lrintExt(x));
        continue;
      }
      case 'h': {
        int d = at(p + 1);
        if (!isDigit(d) && !(d >= 'A' && d <= 'F')) break;  // hyperbolic functions
        y = x;
        LD v = 0;
        for (;;) {
          d = at(p + 1);
          const int h = isDigit(d) ? d - '0' : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
          if (h < 0) break;
          ++p;
          v = v * 16 + h;
        }
        x = v;
        if (x >= -2147483648.0L && x <= 2147483647.0L) ixl = static_cast<int32_t>(lrintExt(x));
        continue;
      }
      case 'b': {
        y = x;
        LD v = 0;
        int d;
        while ((d = at(p + 1)) == '0' || d == '1') {
          ++p;
          v = v * 2 + (d - '0');
        }
        x = v;
        if (x >= -2147483648.0L && x <= 2147483647.0L) ixl = static_cast<int32_t>(lrintExt(x));
        continue;
      }
      case ';': {  // comment up to the line end: a CR and the LF after it
        const uint8_t* c = pg + p + 1;
        const uint8_t* const e = pg + lim + 1;
        c = static_cast<const uint8_t*>(std::memchr(c, '\r', static_cast<size_t>(e - c)));
        if (!c) {
          p = lim;
          QOR_RETURN(kRetRegionEnd);
        }
        if (c + 1 < e && c[1] == '\n') ++c;
        p = static_cast<int32_t>(c - pg);
        goto keepX;
      }
      case ':': {
        if (at(p + 1) == 'L') {
          ++p;
          if (!isDigit(at(p + 1))) {
            ++p;
            QOR_OUT();
            Rd rd;
            rd.add('L');
            return finish(fail(1, at(p), rd));
          }
          while (isDigit(at(p + 1))) ++p;
        } else {
          ++p;
        }
        goto keepX;
      }
      case '|': x = fabsl(x); continue;
      case '~': x = -x; continue;
      case 'D': x = x * x; continue;
      case 'd':
        if (x == 0) QOR_FAIL(0);
        x = 1 / x;
        continue;
      case 'Z':
      case 'z':
      case 'u':
      case 'U':
      case 'g':
      case 'V':
      case '^':
      case 'Q':
      case 'q':
      case '>':
      case 'r':
      case 'p':
      case 'e':
      case 'I':
      case 'F':
      case 's':
      case 'c':
      case 't':
      case 'a':
      case 'l':
      case '!':
      case 'B':
      case 'A': break;
      case '`': QOR_RETURN(kRetShow);
      case '\'': QOR_RETURN(kRetPrint);
      case '"': QOR_RETURN(kRetData);
      case '$':
        StsReg[kStsCmd] = '$';
        StsReg[kStsLetter] = at(++p);
        QOR_RETURN(kRetDate);
      case ',': QOR_RETURN(kRetHalt);
      case 'J':
      case 'j':
      case 'T':
      case '#':
      case '%':
      case '&':
        StsReg[kStsCmd] = b;
        StsReg[kStsLetter] = 0;
        QOR_RETURN(kRetHandBack);
      case '@':
      case 'P': {
        const int l = at(++p);
        StsReg[kStsCmd] = b;
        StsReg[kStsLetter] = l;
        if (b == '@' && l == 'D') {
          StsReg[kStsVer1] = kVersion1;
          StsReg[kStsVer2] = kVersion2;
        }
        QOR_RETURN(kRetHandBack);
      }
      default: --st; QOR_FAIL(1000);
    }

    // The command's general form, with the cursor on the command byte.
    QOR_OUT();
    const int rc = cold(b);
    if (rc) return finish(rc);
    QOR_IN();
  }
#undef QOR_OUT
#undef QOR_IN
#undef QOR_RETURN
#undef QOR_FAIL
}

}  // namespace qor

extern "C" QOR_EXPORT int32_t SbDl(int32_t, int32_t* IntReg, int32_t* StsReg, int32_t* DllCallStck,
                                   int32_t* ChrReg, int32_t* DllLblTbl, int32_t* MemM,
                                   uint8_t* MemF, uint8_t* MemXE, double* MemN, double* GrfReg,
                                   double* OpReg, uint8_t* PgByt) {
  qor::FpEnv env;
  qor::Mach m{IntReg, StsReg, DllCallStck, ChrReg, DllLblTbl, MemM,
              MemF,   MemXE,  MemN,        GrfReg, OpReg,     PgByt};
  return m.run();
}
