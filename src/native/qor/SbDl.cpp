// The entry point SbDl: entry modes, label scan, the step loop and the
// commands executed in it directly.
#include <fpu_control.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cfloat>
#include <cstring>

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
    case kModeStartTop:
      pos = start - 1;
      [[fallthrough]];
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

  for (;;) {
    if (fabsl(X) < LDBL_MIN) X = 0;  // zero, denormal or -0
    if (steps >= period) {
      OpReg[kOpStepsHi] += steps;
      steps = 0;
      return finish(kRetPeriod);
    }
    ++steps;
    if (StsReg[kStsStop] != 0) return finish(kRetStopped);

    int b;
    for (;;) {
      if (pos >= end) {
        --steps;
        pos = end;
        return finish(kRetRegionEnd);
      }
      b = Pg[++pos];
      if (b != ' ' && b != '\r' && b != '\n') break;
    }
    cmd = b;
    const bool negPrev = neg;
    neg = false;
    int rc = 0;

    switch (b) {
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9': {
        push();
        LD v = b - '0';
        int d;
        while (isDigit(d = at(pos + 1))) {
          ++pos;
          v = v * 10 + (d - '0');
        }
        X = v;
        roundIx();
        break;
      }
      case '-': {
        if (isDigit(at(pos + 1))) {
          push();
          LD v = 0;
          int d;
          while (isDigit(d = at(pos + 1))) {
            ++pos;
            v = v * 10 + (d - '0');
          }
          X = -v;
          roundIx();
          neg = true;
          break;
        }
        [[fallthrough]];
      }
      case '+':
      case '=': {
        int md = ops & 0xFF;
        if (md == '*') {
          X = Y * X;
        } else if (md == '/') {
          if (X == 0) return finish(fail(0));
          X = Y / X;
        }
        int as = (ops >> 8) & 0xFF;
        if (as == '+') X = S + X;
        else if (as == '-') X = S - X;
        if (b == '=') {
          ops = 0;
          roundIx();
        } else {
          S = X;
          ops = b << 8;
        }
        break;
      }
      case '*':
      case '/': {
        int md = ops & 0xFF;
        if (md == '*') {
          X = Y * X;
        } else if (md == '/') {
          if (X == 0) return finish(fail(0));
          X = Y / X;
        }
        ops = (ops & 0xFF00) | b;
        break;
      }
      case '(':
      case '[': {
        if (level >= kMaxBracket) return finish(fail(21));
        ++level;
        IntReg[kIntBrcPtr + level] = ops;
        ldStore(MemF + kFBrcBase + 20 * level, X);
        ldStore(MemF + kFBrcBase + 20 * level + 10, S);
        ops = 0;
        break;
      }
      case ')':
      case ']': {
        if (level <= 0) return finish(fail(22));
        int md = ops & 0xFF;
        if (md == '*') {
          X = Y * X;
        } else if (md == '/') {
          if (X == 0) return finish(fail(0));
          X = Y / X;
        }
        int as = (ops >> 8) & 0xFF;
        if (as == '+') X = S + X;
        else if (as == '-') X = S - X;
        ops = IntReg[kIntBrcPtr + level];
        Y = ldLoad(MemF + kFBrcBase + 20 * level);
        S = ldLoad(MemF + kFBrcBase + 20 * level + 10);
        --level;
        break;
      }
      case '.': {  // fraction of a literal; not a step of its own
        --steps;
        neg = negPrev;
        if (!isDigit(at(pos + 1))) break;
        LD v = 0;
        int n = 0, d;
        while (isDigit(d = at(pos + 1))) {
          ++pos;
          v = v * 10 + (d - '0');
          if (n <= 5000) ++n;
        }
        if (n > 4932) return finish(fail(100));
        // Up to 19 digits and 10^27 are exact: one division rounds once.
        LD f = n <= 19 ? v / pow10Exact(n) : mulPow10(v, -n);
        X = negPrev ? X - f : X + f;
        break;
      }
      case 'E': {
        int d = at(pos + 1);
        if (d != '+' && d != '-' && !isDigit(d)) return finish(kRetEnd);
        --steps;
        neg = negPrev;
        bool ng = false;
        if (!isDigit(d)) {
          ++pos;
          ng = d == '-';
          if (!isDigit(at(pos + 1))) {
            ++pos;
            Rd rd;
            rd.add(d);
            return finish(fail(1, at(pos), rd));
          }
        }
        int32_t n = digits();
        if (n > 4932) return finish(fail(100));
        X = mulPow10(X, ng ? -n : n);
        roundIx();
        break;
      }
      case 'h': {
        int d = at(pos + 1);
        if (isDigit(d) || (d >= 'A' && d <= 'F')) {
          push();
          LD v = 0;
          for (;;) {
            d = at(pos + 1);
            int h = isDigit(d) ? d - '0' : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
            if (h < 0) break;
            ++pos;
            v = v * 16 + h;
          }
          X = v;
          roundIx();
          break;
        }
        rc = hyper();
        break;
      }
      case 'b': {
        push();
        LD v = 0;
        int d;
        while ((d = at(pos + 1)) == '0' || d == '1') {
          ++pos;
          v = v * 2 + (d - '0');
        }
        X = v;
        roundIx();
        break;
      }
      case '_':
        break;
      case ';': {  // comment up to CR LF
        const uint8_t* p = Pg + pos + 1;
        const uint8_t* lim = Pg + end + 1;
        for (;;) {
          p = static_cast<const uint8_t*>(std::memchr(p, '\r', lim - p));
          if (!p) {
            pos = end;
            return finish(kRetRegionEnd);
          }
          if (p + 1 < lim && p[1] == '\n') break;
          ++p;
        }
        pos = static_cast<int32_t>(p + 1 - Pg);
        break;
      }
      case ':': {
        if (at(pos + 1) == 'L') {
          ++pos;
          if (!isDigit(at(pos + 1))) {
            ++pos;
            Rd rd;
            rd.add('L');
            return finish(fail(1, at(pos), rd));
          }
          while (isDigit(at(pos + 1))) ++pos;
        } else {
          ++pos;
        }
        break;
      }
      case 'G':
      case 'C': {
        Rd rd;
        int32_t k;
        rc = ref(rd, 1, kMaxLabel, b == 'G' ? 74 : 75, k);
        if (rc) break;
        if (b == 'C') {
          int32_t depth = callDepth();
          if (depth >= kMaxCallDepth) {
            rc = fail(9);
            break;
          }
          ++depth;
          CallStck[depth] = pos;
          CallStck[0] = 4 * depth;
        }
        int32_t p = LblTbl[k];
        if (p <= start || p > end) {
          rc = fail(7);
          ChrReg[kChrErrPos2] = pos + 1;
          break;
        }
        pos = p;
        break;
      }
      case 'R': {
        int32_t depth = callDepth();
        if (depth < 1) {
          rc = fail(8);
          ChrReg[kChrErrPos2] = pos + 1;
          break;
        }
        int32_t r = CallStck[depth];
        CallStck[0] = 4 * (depth - 1);
        pos = r < start - 1 ? start - 1 : r > end ? end : r;
        break;
      }
      case 'M': case 'N': case 'X': case 'm': case 'n': case 'x':
        rc = memCmd();
        break;
      case 'L':
        rc = loop();
        break;
      case 'Z':
        rc = condZ();
        break;
      case 'z':
        rc = condz();
        break;
      case 'u':
        rc = progWrite();
        break;
      case 'U':
        rc = dataRead();
        break;
      case 'g':
        rc = graph();
        break;
      case 'V':
        rc = vec();
        break;
      case '|':
        X = fabsl(X);
        break;
      case '~':
        X = -X;
        break;
      case 'D':
        X = X * X;
        break;
      case 'd':
        if (X == 0) return finish(fail(0));
        X = 1 / X;
        break;
      case 'r': case 'p': case 'e': case 'I': case 'F': case 's': case 'c':
      case 't': case 'a': case 'l': case '!': case 'B': case 'A':
        rc = func();
        break;
      case '^':
        rc = power();
        break;
      case 'Q':
      case 'q':
        rc = roundDigits(b == 'q');
        break;
      case '>':
        rc = decompose();
        break;
      case '`':
        return finish(kRetShow);
      case '\'':
        return finish(kRetPrint);
      case '"':
        return finish(kRetData);
      case '$':
        StsReg[kStsCmd] = '$';
        StsReg[kStsLetter] = at(++pos);
        return finish(kRetDate);
      case ',':
        return finish(kRetHalt);
      case 'J': case 'j': case 'T': case '#': case '%': case '&':
        StsReg[kStsCmd] = b;
        StsReg[kStsLetter] = 0;
        return finish(kRetHandBack);
      case '@':
      case 'P': {
        int l = at(++pos);
        StsReg[kStsCmd] = b;
        StsReg[kStsLetter] = l;
        if (b == '@' && l == 'D') {
          StsReg[kStsVer1] = kVersion1;
          StsReg[kStsVer2] = kVersion2;
        }
        return finish(kRetHandBack);
      }
      default:
        --steps;
        return finish(fail(1000));
    }
    if (rc) return finish(rc);
  }
}

}  // namespace qor

extern "C" QOR_EXPORT int32_t SbDl(int32_t, int32_t* IntReg, int32_t* StsReg,
                                   int32_t* DllCallStck, int32_t* ChrReg,
                                   int32_t* DllLblTbl, int32_t* MemM,
                                   uint8_t* MemF, uint8_t* MemXE, double* MemN,
                                   double* GrfReg, double* OpReg,
                                   uint8_t* PgByt) {
  qor::FpEnv env;
  qor::Mach m{IntReg, StsReg, DllCallStck, ChrReg, DllLblTbl, MemM,
              MemF,   MemXE,  MemN,        GrfReg, OpReg,     PgByt};
  return m.run();
}
