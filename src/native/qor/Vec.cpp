// Multi-word integer arithmetic on M memories (eight decimal digits a
// word) and the clearing and copying of memory ranges.
#include <cstdint>
#include <cstring>

#include "Eng.h"

namespace qor {

namespace {

// One word holds eight decimal digits; a number of len words has its least significant word at the
// index k named by a parameter and its higher words at k-1, k-2, down to k-len+1.
constexpr int64_t kBase = 100000000;
constexpr int kMaxWords = 1500;
constexpr int kDivWork = 22000;  // last word of the dividend's work copy
// Last word of the divisor's work copy; both work copies lie above kMaxMemM, where no checked
// operand reaches, and do not overlap each other.
constexpr int kDivisorWork = 24000;

// M memories used as parameters.
enum : int {
  // Receives the final carry of '+' (0 or 1) or borrow of '-' (0 or -1).
  kPCarry = 0,
  kPAddA = 41,
  kPAddB = 42,
  kPAddR = 43,
  kPSubA = 45,
  kPSubB = 46,
  kPSubR = 47,
  kPLen = 50,
  kPMulA = 51,
  kPMulB = 52,
  kPMulR = 53,
  // Index of the most significant multiplier word used; the words from it up to M52 take part.
  kPMulTop = 54,
  kPDivA = 55,
  kPDivB = 56,
  kPDivQ = 57,
  kPCpyFrom = 71,
  kPCpyTo = 72,
  kPCpyDst = 73,
  kPClrFrom = 75,
  kPClrTo = 76,
  kPNCpyFrom = 81,
  kPNCpyTo = 82,
  kPNCpyDst = 83,
  kPNClrFrom = 85,
  kPNClrTo = 86,
};

// Working dividend w and divisor v of the long division: words 0 to len-1,
// word 0 the most significant and not limited to eight digits.
int cmpWords(const int32_t* w, const int32_t* v, int len) {
  // Word 0 first decides; this holds because words 1 to len-1 stay below kBase.
  for (int i = 0; i < len; ++i) {
    if (w[i] != v[i]) return w[i] < v[i] ? -1 : 1;
  }
  return 0;
}

// Called only when w > v; word 0 takes the last borrow in unsigned arithmetic because it may
// exceed eight digits.
void subWords(int32_t* w, const int32_t* v, int len) {
  int64_t borrow = 0;
  for (int i = len - 1; i > 0; --i) {
    int64_t s = static_cast<int64_t>(w[i]) - v[i] - borrow;
    borrow = 0;
    if (s < 0) {
      s += kBase;
      borrow = 1;
    }
    w[i] = static_cast<int32_t>(s);
  }
  w[0] = static_cast<int32_t>(static_cast<uint32_t>(w[0]) - static_cast<uint32_t>(v[0]) -
                              static_cast<uint32_t>(borrow));
}

// Each word's top digit moves up into the next more significant word, e.g. 12345678 becomes
// 23456780 and passes 1 up.
void mul10Words(int32_t* w, int len) {
  int64_t carry = 0;
  for (int i = len - 1; i > 0; --i) {
    int64_t x = w[i];
    int64_t top = x / (kBase / 10);
    w[i] = static_cast<int32_t>((x - top * (kBase / 10)) * 10 + carry);
    carry = top;
  }
  w[0] = static_cast<int32_t>(static_cast<uint32_t>(w[0]) * 10u + static_cast<uint32_t>(carry));
}

}  // namespace

// Consumes the letter after the current position if it is a vector command and runs it on the
// memories named by its parameter memories; returns 0 on success or the result of fail on a range
// error.
int Mach::vec() {
  const int l = at(pos + 1);
  switch (l) {
    case '+':
    case '-':
    case '*':
    case '/':
    case 'Z':
    case 'C':
    case 'z':
    case 'c': ++pos; break;
    default:  // no vector command: the built-in interpreter reports it
      StsReg[kStsCmd] = 'V';
      StsReg[kStsLetter] = 0;
      return kRetHandBack;
  }
  int32_t* M = MemM;

  // Index of a number's last word, with M50 words.
  auto number = [&](int32_t k) -> int {
    // A number passes only if k lies within M and its len words, down to k-len+1, stay above the
    // parameter memories 0 to 100.
    if (k < 0) return fail(79, l);
    if (k > kMaxMemM) return fail(71, l);
    int32_t len = M[kPLen];
    if (len < 1 || len > kMaxWords) return fail(80, l);
    if (k - len < 100) return fail(81, l);
    return 0;
  };
  auto index = [&](int32_t k, int limit, int err) -> int {
    if (k < 0) return fail(79, l);
    if (k > limit) return fail(err, l);
    return 0;
  };

  int rc;
  switch (l) {
    case '+':
    case '-': {
      const int pa = l == '+' ? kPAddA : kPSubA;
      const int32_t a = M[pa], b = M[pa + 1], r = M[pa + 2];
      if ((rc = number(a)) || (rc = number(b)) || (rc = number(r))) return rc;
      const int32_t len = M[kPLen];
      int64_t c = 0;
      // Runs from the least significant word up so each carry reaches the next word; for '-' with
      // a < b the result wraps, e.g. len 1, 3 - 5 gives 99999998 with M0 = -1.
      for (int32_t j = 0; j < len; ++j) {
        int64_t s;
        if (l == '+') {
          s = c + M[a - j] + M[b - j];
          if (s >= kBase) {
            c = s / kBase;
            s %= kBase;
          } else {
            c = 0;
          }
        } else {
          s = c + M[a - j] - M[b - j];
          if (s < 0) {
            s += kBase;
            c = -1;
          } else {
            c = 0;
          }
        }
        M[r - j] = static_cast<int32_t>(s);
      }
      M[kPCarry] = static_cast<int32_t>(c);
      return 0;
    }
    case '*': {
      const int32_t a = M[kPMulA], b = M[kPMulB], r = M[kPMulR], top = M[kPMulTop];
      if ((rc = number(a)) || (rc = number(b)) || (rc = number(r))) return rc;
      const int32_t len = M[kPLen];
      // rows counts the multiplier words from M52 up to top; the product has len + rows words.
      if (top < b - len || top > b) return fail(82, l);
      const int32_t rows = b - top + 1;
      const int32_t words = len + rows;
      // The whole product must stay above the parameter memories.
      if (r - words < 100) return fail(81, l);
      // Each partial product below 10^16 adds its low word to acc[i], which is normalised, and its
      // high word plus carry to acc[i+1], which a later step normalises; the top word needs none
      // because the product fits in words words.
      uint64_t acc[2 * kMaxWords + 2];
      std::memset(acc, 0, sizeof(uint64_t) * static_cast<size_t>(words + 1));
      const uint64_t base = kBase;
      for (int32_t row = 0; row < rows; ++row) {
        const int64_t bw = M[b - row];
        for (int32_t p = 0; p < len; ++p) {
          const int64_t prod = static_cast<int64_t>(M[a - p]) * bw;
          const int32_t i = row + p;
          acc[i] += static_cast<uint64_t>(prod % kBase);
          const uint64_t carry = acc[i] / base;
          acc[i] %= base;
          acc[i + 1] += static_cast<uint64_t>(prod / kBase) + carry;
        }
      }
      for (int32_t i = 0; i < words; ++i) M[r - i] = static_cast<int32_t>(acc[i]);
      return 0;
    }
    case '/': {
      const int32_t q = M[kPDivQ];
      if ((rc = number(q))) return rc;
      const int32_t len = M[kPLen];
      // The quotient is cleared before a and b are checked, so a failure there still leaves it
      // zero.
      std::memset(M + (q - len + 1), 0, sizeof(int32_t) * static_cast<size_t>(len));
      const int32_t a = M[kPDivA], b = M[kPDivB];
      if ((rc = number(a)) || (rc = number(b))) return rc;
      int32_t* w = M + (kDivWork - len + 1);
      int32_t* v = M + (kDivisorWork - len + 1);
      std::memmove(w, M + (a - len + 1), sizeof(int32_t) * static_cast<size_t>(len));
      std::memmove(v, M + (b - len + 1), sizeof(int32_t) * static_cast<size_t>(len));

      int32_t z = 0;  // leading zero words of the divisor
      while (z < len && v[z] == 0) ++z;
      if (z == len) return fail(0, l);
      // Moving the divisor up z words multiplies it by kBase^z, making word 0 non-zero.
      if (z > 0) {
        std::memmove(v, v + z, sizeof(int32_t) * static_cast<size_t>(len - z));
        std::memset(v + (len - z), 0, sizeof(int32_t) * static_cast<size_t>(z));
      }
      int s = 0;
      // At most 8 multiplications by 10 bring word 0 above 10000000; a word 0 of 1 becomes
      // 100000000.
      while (v[0] <= 10000000 && s < 8) {
        mul10Words(v, len);
        ++s;
      }
      int32_t* quo = M + (q - len + 1);
      // Digits start z words above the lowest quotient word with weight 10^s; each pass counts how
      // often v fits in w, adds count times weight, then scales w by 10 rather than shifting v.
      // E.g. len 1, 7 / 2: v is 20000000 at weight 10^7, counts stay 0 until w is 70000000 at
      // weight 1, giving 3.
      int32_t qp = len - 1 - z;
      int64_t weight = 1;
      for (int i = 0; i < s; ++i) weight *= 10;
      for (;;) {
        int64_t cnt = 0;
        bool done = false;
        for (;;) {
          int c = cmpWords(w, v, len);
          if (c < 0) break;
          ++cnt;
          if (c == 0) {
            done = true;
            break;
          }
          subWords(w, v, len);
          if (cnt >= 10) break;  // only operands outside the word range get here
        }
        quo[qp] = static_cast<int32_t>(quo[qp] + cnt * weight);
        if (done) break;
        mul10Words(w, len);
        if (weight == 1) {
          if (qp == len - 1) break;
          ++qp;
          weight = 10000000;
        } else {
          weight /= 10;
        }
      }
      return 0;
    }
    case 'Z':
    case 'z': {
      const bool isM = l == 'Z';
      const int pf = isM ? kPClrFrom : kPNClrFrom;
      const int limit = isM ? kMaxMemM : kMaxMemN, err = isM ? 71 : 72;
      const int32_t f = M[pf], t = M[pf + 1];
      if ((rc = index(f, limit, err)) || (rc = index(t, limit, err))) return rc;
      // Clears f to t inclusive; with t below f only f is cleared.
      for (int32_t i = f; i <= (t < f ? f : t); ++i) {
        if (isM) M[i] = 0;
        else MemN[i] = 0;
      }
      return 0;
    }
    default: {  // 'C', 'c'
      const bool isM = l == 'C';
      const int pf = isM ? kPCpyFrom : kPNCpyFrom;
      const int limit = isM ? kMaxMemM : kMaxMemN, err = isM ? 71 : 72;
      const int32_t f = M[pf], t = M[pf + 1], d = M[pf + 2];
      if ((rc = index(f, limit, err)) || (rc = index(t, limit, err)) || (rc = index(d, limit, err)))
        return rc;
      const int32_t n = t < f ? 1 : t - f + 1;
      if (d + n - 1 > limit) return fail(err, l);
      // With d just above f the ranges overlap, so d = f + 1 fills the range with the word at f.
      for (int32_t i = 0; i < n; ++i) {  // from the lowest up
        if (isM) M[d + i] = M[f + i];
        else MemN[d + i] = MemN[f + i];
      }
      return 0;
    }
  }
}

}  // namespace qor
