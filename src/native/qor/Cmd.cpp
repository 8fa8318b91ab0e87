// Memory commands, loops and conditions, graph registers, and the commands
// that write into and read from the program text (u; and U).
#include <cmath>
#include <cstring>

#include "Eng.h"

namespace qor {

namespace {

int compare(LD x, LD v) { return compareLd(x, v); }

}  // namespace

int Mach::memCmd() {
  // Clearing bit 0x20 folds m, n and x onto M, N and X. memOp still tells a recall (uppercase)
  // from a store (lowercase) by cmd.
  const int kind = cmd & ~0x20;  // M, N or X
  Rd rd;
  int mod = at(pos + 1);
  // A modifier is consumed only when it is one of i d I D C. Any other byte stays for ref to read
  // as the index, and mod = 0 selects memOp's plain recall or store.
  if (mod == 'i' || mod == 'd' || mod == 'I' || mod == 'D' || mod == 'C') {
    ++pos;
    rd.add(mod);
  } else {
    mod = 0;
  }
  int32_t k;
  int rc = ref(rd, mod ? 2 : 1, memLimit(kind), memErr(kind), k);
  // A nonzero code from ref ends the command at once, and memOp does not run.
  if (rc) return rc;

  memOp(*this, X, Y, ix, cmd, mod, k);
  return 0;
}

int Mach::loop() {
  Rd rd;
  // The syntax is a memory letter, its index, a step letter (I, D, or * to add cell 0 of the same
  // kind), then the exit byte.
  const int kind = at(++pos);
  rd.add(kind);
  if (kind != 'X' && kind != 'N' && kind != 'M') return fail(2, kind, rd);
  int32_t k;
  int rc = ref(rd, 2, memLimit(kind), memErr(kind), k);
  if (rc) return rc;
  const int st = at(++pos);
  rd.add(st);
  if (st != 'I' && st != 'D' && st != '*') return fail(4, st, rd);
  const int ex = at(++pos);
  // An exit byte of '0' reports code 1. Any other invalid exit byte reports code 4.
  if (!validExit(ex)) return fail(ex == '0' ? 1 : 4, ex, rd);

  // The loop leaves only when X equals the counter; an unordered compare counts as unequal.
  // Example: with M5 = 3, X = 5 and step I, the counter goes to 4 and the body runs; on the next
  // pass 5 equals X and skipExit takes the exit.
  if (loopCompare(*this, X, kind, k) == 0) return skipExit(ex, rd);
  loopStep(*this, kind, st, k);
  return 0;  // the body follows the exit byte
}

int Mach::condZ() {
  Rd rd;
  int c1 = at(++pos);
  rd.add(c1);
  int op;
  if (c1 == '=') {
    op = kEq;
  } else if (c1 == '<' || c1 == '>') {
    if (at(pos + 1) == '=') {
      ++pos;
      rd.add('=');
      op = c1 == '<' ? kLe : kGe;
    } else {
      op = c1 == '<' ? kLt : kGt;
    }
  } else {
    return fail(1, c1, rd);
  }
  const int ex = at(++pos);
  if (!validExit(ex)) return fail(1, ex, rd);
  // compareLd(X, 0) returns 1 when 0 < X, so the relation reads with 0 on the left: "<" holds for
  // positive X and ">" for negative X. A NaN X gives 2, which holds for no relation and always
  // takes the exit.
  if (holds(op, compare(X, 0))) return 0;
  return skipExit(ex, rd);
}

int Mach::condz() {
  Rd rd;
  const int kind = at(++pos);
  rd.add(kind);
  if (kind != 'X' && kind != 'N' && kind != 'M') return fail(1, kind, rd);
  int32_t k;
  int rc = ref(rd, 2, memLimit(kind), memErr(kind), k);
  if (rc) return rc;
  int c1 = at(++pos);
  int op;
  if (c1 == '=') {
    op = kEq;
  } else if (c1 == '<' || c1 == '>') {
    op = c1 == '<' ? kLt : kGt;
    if (at(pos + 1) == '=') {
      ++pos;
      op = c1 == '<' ? kLe : kGe;
    }
  } else {
    return fail(3, c1, rd);
  }
  // The relation is recorded only after it is checked. A bad relation is reported as code 3, with
  // the relation passed as the offending character.
  rd.add(c1);
  const int ex = at(++pos);
  if (!validExit(ex)) return fail(ex == '0' ? 1 : 4, ex, rd);
  // As in condZ, the memory sits on the left: "z M5<" holds when M5 < X.
  int c;
  if (kind == 'M') {
    c = compare(X, MemM[k]);
  } else if (kind == 'N') {
    // X is rounded to a double before the compare with an N cell. A difference below double
    // precision therefore counts as equal.
    c = compare(static_cast<double>(X), MemN[k]);
  } else {
    c = compare(X, memX(k));
  }
  if (holds(op, c)) return 0;
  return skipExit(ex, rd);
}

int Mach::graph() {
  const int l = at(++pos);
  Rd rd;
  rd.add(l);
  // Lowercase letters store X and uppercase ones recall into X after moving X to Y. C, P, p, J, E,
  // S and s return a code for the host to serve.
  switch (l) {
    case 'x': GrfReg[1] = static_cast<double>(X); return 0;
    case 'y': GrfReg[2] = static_cast<double>(X); return 0;
    case 'z': GrfReg[3] = static_cast<double>(X); return 0;
    case 'X':
      push();
      X = GrfReg[1];
      return 0;
    case 'Y':
      push();
      X = GrfReg[2];
      return 0;
    case 'Z':
      push();
      X = GrfReg[3];
      return 0;
    case 'c': GrfReg[kGrfColour] = static_cast<double>(X); return 0;
    case 'C': return kRetColour;
    case 'P': return kRetPlot2D;
    case 'p': return kRetPlot3D;
    case 'J': return kRetGrfText;
    case 'E': return kRetSegEnd;
    case 'S':
    case 's':
      // A trailing L is consumed and selects the variant with axes. The host then takes the
      // opening command as three characters long.
      if (at(pos + 1) == 'L') {
        ++pos;
        return l == 'S' ? kRetSeg2DAxes : kRetSeg3DAxes;
      }
      return l == 'S' ? kRetSeg2D : kRetSeg3D;
    case 'R':
    case 'L': {
      const int a = at(++pos);
      // The second letter x, y or z picks cells base, base + 1 or base + 2: Rx to Rz use 7 to 9
      // and Lx to Lz use 4 to 6. L stores |X|.
      const int base = l == 'R' ? 7 : 4;
      switch (a) {
        case 'x':
        case 'y':
        case 'z': {
          LD v = l == 'L' ? fabsl(X) : X;
          GrfReg[base + a - 'x'] = static_cast<double>(v);
          return 0;
        }
        case 'X':
        case 'Y':
        case 'Z':
          push();
          X = GrfReg[base + a - 'X'];
          return 0;
        case 'c':
        case 'C':
          if (l == 'L') {
            GrfReg[kGrfColour2] = static_cast<double>(X);
            return a == 'c' ? kRetColour2 : kRetColour2Pal;
          }
          // Rc and RC fall through to error 2, like any unknown second letter.
          break;
        default: break;
      }
      return fail(2, a, rd);
    }
    default: return fail(1, l, rd);
  }
}

// u; text: writes the rest of the line into the program after label X.
int Mach::progWrite() {
  const int sc = at(++pos);
  if (sc != ';') return fail(1, sc);
  // X is rounded half to even to a label number. A NaN fails the range test and reports 70.
  LD r = roundevenl(X);
  if (!(r >= 0 && r <= kMaxLabel)) return fail(70);
  const int32_t p = LblTbl[static_cast<int32_t>(r)];
  if (p <= start || p > end) return fail(13);
  const int32_t src = pos + 1;
  int32_t cr = src;
  while (cr <= end && Pg[cr] != '\r') ++cr;
  const int32_t len = cr - src;
  const int32_t dst = p + 2;
  // The copy lands from p + 2 on and is cut at the region's end. Example: "u;AB" with p = 10
  // writes bytes 12 and 13.
  int32_t room = end - dst + 1;
  if (room < 0) room = 0;
  const int32_t n = len < room ? len : room;
  if (n > 0) {
    // memmove is used because source and destination lie in the same buffer and may overlap.
    std::memmove(Pg + dst, Pg + src, static_cast<size_t>(n));
#ifndef QOR_CHARACTER_LOOP
    // Decoded forms of this buffer start afresh, so the step loop never runs instructions decoded
    // from the old bytes.
    formsWritten(Pg);  // the character loop alone keeps no decoded form
#endif
  }
  if (n < len) {
    // A cut copy leaves the cursor on the first byte that was not copied.
    pos = src + n;
    return fail(14);
  }
  if (cr > end) {
    pos = end;
  } else {
    pos = cr;
    if (at(cr + 1) == '\n') pos = cr + 1;
  }
  return 0;
}

namespace {

// Next integer after the cursor c (an optional "-" and digits); other bytes
// are skipped, ";" skips to the end of the line. Leaves c on the last digit.
bool nextInt(const Mach& m, int32_t& c, LD& v) {
  // Each integer is accumulated in a long double without a limit on its digits. Example: from a
  // cursor before " x-12;9" then CR and " 7", the first call returns -12 with c on the '2'. The
  // next call skips ";9" to the CR and returns 7.
  for (int32_t i = c + 1; i <= m.end; ++i) {
    int b = m.Pg[i];
    if (b == ';') {
      while (i <= m.end && m.Pg[i] != '\r') ++i;
      continue;
    }
    // A '-' counts as a sign only when a digit follows it directly.
    bool ng = b == '-' && isDigit(m.at(i + 1));
    if (!ng && !isDigit(b)) continue;
    if (ng) ++i;
    LD a = 0;
    while (i <= m.end && isDigit(m.Pg[i])) a = a * 10 + (m.Pg[i++] - '0');
    c = i - 1;
    v = ng ? -a : a;
    return true;
  }
  c = m.end;
  return false;
}

bool memIndex(LD v, int limit, int32_t& k) {
  // Rounds half to even. A NaN fails the negated range test.
  LD r = roundevenl(v);
  if (!(r >= 0 && r <= limit)) return false;
  k = static_cast<int32_t>(r);
  return true;
}

}  // namespace

// U: reads integers after label X into memories s to e.
int Mach::dataRead() {
  LD r = roundevenl(X);
  if (!(r >= 0 && r <= kMaxLabel)) return fail(70);
  const int32_t p = LblTbl[static_cast<int32_t>(r)];
  if (p <= start || p > end) return fail(16);

  LD sv, ev;
  int32_t c = pos;
  if (!nextInt(*this, c, sv)) {
    pos = c;
    return fail(18);
  }
  // The letter must follow the first number directly. Example: "3M7" fills M3 to M7.
  const int let = at(++c);
  pos = c;
  const int kind = let & ~0x20;
  if (kind != 'M' && kind != 'N' && kind != 'X') return fail(17, let);
  if (!nextInt(*this, c, ev)) {
    pos = c;
    return fail(18);
  }
  pos = c;

  const int limit = memLimit(kind);
  int32_t s, e;
  // With m, n or x, the two numbers name N cells, and the values held there become the bounds.
  if (let != kind) {  // m, n, x: the numbers come from N memories
    int32_t ns, ne;
    if (!memIndex(sv, kMaxMemN, ns) || !memIndex(ev, kMaxMemN, ne)) return fail(72);
    sv = MemN[ns];
    ev = MemN[ne];
  }
  if (!memIndex(sv, limit, s) || !memIndex(ev, limit, e)) return fail(memErr(kind));

  int32_t dp = p;
  // The data is read from the label's position on, one integer per cell. When s exceeds e, only
  // cell s is written.
  for (int32_t i = s;; ++i) {
    LD v;
    if (!nextInt(*this, dp, v)) return fail(18);
    if (kind == 'M') {
      // Out-of-range values report 76, with the cursor on the offending number.
      if (!(v >= -2147483648.0L && v <= 2147483647.0L)) {  // an M memory holds 32 bits
        pos = dp;
        return fail(76);
      }
      MemM[i] = static_cast<int32_t>(v);
    } else if (kind == 'N') {
      MemN[i] = static_cast<double>(v);
    } else {
      setMemX(i, v);
    }
    if (i >= e) break;
  }
  return 0;
}

}  // namespace qor
