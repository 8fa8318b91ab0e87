// Machine code for hot loops (see Jit.h).
//
// Register use of the compiled code: rbx the context, r12 the N memories,
// r13 the M memories, r14 the X memories, r15 the constants, rbp the call
// stack. Between instructions the x87 stack holds exactly X, Y and the sum
// register (st0, st1, st2); a side exit stores them back. IntX, the pending
// operators and the flag of a negative literal live in the context and are
// written where they change, so they are current at every exit.
#include "Jit.h"

#include <cfloat>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Eng.h"

#if defined(__x86_64__) && __has_include(<xbyak/xbyak.h>) && !defined(QOR_NO_JIT)
#define QOR_JIT 1
#define XBYAK_NO_EXCEPTION
#include <xbyak/xbyak.h>
#endif

namespace qor::jit {

#ifndef QOR_JIT

bool available() { return false; }
Trace* compile(const qdec::Ins*, const Step*, int, int32_t, int32_t) { return nullptr; }
Fn entry(const Trace*) { return nullptr; }
void release(Trace*) {}

#else

namespace {

using namespace Xbyak;
using namespace Xbyak::util;
using qdec::Ins;

// Constant slots (16 bytes each) before the literals.
enum : int { kCMin, kCHi, kCLo, kCAbs, kCDblMin, kCOne, kConsts };

constexpr int kUnknown = -1;

struct Gen : CodeGenerator {
  Gen(size_t size) : CodeGenerator(size, DontSetProtectRWE) {}

  const Ins* code = nullptr;
  const Step* path = nullptr;
  int n = 0;
  int steps = 0;       // steps of one pass
  int* pre = nullptr;  // steps before each element within the pass
  LD* pool = nullptr;
  int npool = kConsts;
  Label* exits = nullptr;
  bool* used = nullptr;
  int ngS = 0;
  int opS = kUnknown;
  bool ok = true;

  // fld / fstp of an 80-bit value at [base + disp] (base not rsp or r12).
  void m80(int ext, const Reg64& base, int32_t disp) {
    if (base.getIdx() >= 8) db(0x41);
    db(0xDB);
    db(0x80 | (ext << 3) | (base.getIdx() & 7));
    dd(static_cast<uint32_t>(disp));
  }
  void ld80(const Reg64& b, int32_t d) { m80(5, b, d); }
  void st80(const Reg64& b, int32_t d) { m80(7, b, d); }

  int constant(LD v) {
    pool[npool] = v;
    return npool++;
  }

  Label& exitAt(int p) {
    used[p] = true;
    return exits[p];
  }

  void setNg(int v) {
    if (ngS != v) mov(dword[rbx + offsetof(Ctx, ng)], v);
    ngS = v;
  }
  void setOp(int v) {
    if (opS != v) mov(dword[rbx + offsetof(Ctx, op)], v);
    opS = v;
  }

  // X flushed to +0 when it is zero, -0 or below the normal range.
  void flush() {
    Label keep;
    fld(st0);
    fabs();
    ld80(r15, 16 * kCMin);
    fcomip(st0, st1);
    fstp(st0);
    jbe(keep);
    fstp(st0);
    fldz();
    L(keep);
  }

  // Y = X and the x87 stack ready for a new X on top.
  void pushX() { fstp(st1); }

  // A memory cell: fixed index k, or the index in rax.
  struct Cell {
    int kind;
    bool ind;
    int32_t k;
  };
  Address cellN(const Cell& c) { return c.ind ? qword[r12 + rax * 8] : qword[r12 + 8 * c.k]; }
  Address cellM(const Cell& c) { return c.ind ? dword[r13 + rax * 4] : dword[r13 + 4 * c.k]; }
  void cellX(int ext, const Cell& c) {
    if (c.ind) {
      lea(rcx, ptr[rax + rax * 4]);
      lea(rcx, ptr[r14 + rcx * 2]);
      m80(ext, rcx, 0);
    } else {
      m80(ext, r14, 10 * c.k);
    }
  }

  // The index from M memory cell k (limit inclusive) into rax; other ways
  // of indexing are not compiled.
  bool indirect(int via, int32_t k, int32_t limit, int p) {
    if (via != 'M') return false;
    mov(eax, dword[r13 + 4 * k]);
    cmp(eax, limit);
    ja(exitAt(p), T_NEAR);
    return true;
  }

  // The call depth as callDepth() finds it, into eax.
  void depth() {
    Label ok;
    mov(eax, dword[rbp]);
    sar(eax, 2);
    cmp(eax, kMaxCallDepth);
    jbe(ok);
    xor_(eax, eax);
    L(ok);
  }
  void stopGuard(int p) {
    mov(rcx, qword[rbx + offsetof(Ctx, stop)]);
    cmp(dword[rcx], 0);
    jne(exitAt(p), T_NEAR);
  }
  void labelGuard(int32_t k, int32_t t, int p) {
    mov(rcx, qword[rbx + offsetof(Ctx, lbl)]);
    cmp(dword[rcx + 4 * k], t);
    jne(exitAt(p), T_NEAR);
  }

  // compareLd's outcome for the difference in ctx.tmp as a bit in eax:
  // 1 equal, 2 greater, 4 less, 8 unordered.
  void classify() {
    Label done;
    movsd(xmm0, qword[rbx + offsetof(Ctx, tmp)]);
    movapd(xmm1, xmm0);
    andpd(xmm1, ptr[r15 + 16 * kCAbs]);
    movsd(xmm2, qword[r15 + 16 * kCDblMin]);
    mov(eax, 1);
    ucomisd(xmm2, xmm1);
    ja(done);
    mov(eax, 8);
    ucomisd(xmm0, xmm0);
    jp(done);
    mov(eax, 2);
    xorpd(xmm2, xmm2);
    ucomisd(xmm0, xmm2);
    ja(done);
    mov(eax, 4);
    L(done);
  }
  static int holdsMask(int cmp) {
    switch (cmp) {
      case kEq: return 1;
      case kLt: return 2;
      case kGt: return 4;
      case kLe: return 3;
      default: return 5;
    }
  }
  // X - the cell, rounded to a double, into ctx.tmp (loopCompare).
  void diff(const Cell& c) {
    const auto tmp = qword[rbx + offsetof(Ctx, tmp)];
    if (c.kind == 'M') {
      fld(st0);
      fisub(cellM(c));
      fstp(tmp);
    } else if (c.kind == 'N') {
      fst(tmp);
      fld(tmp);
      fsub(cellN(c));
      fstp(tmp);
    } else {
      cellX(5, c);   // [v, x, ...]
      fsubr(st0, st1);  // x - v
      fstp(tmp);
    }
  }
  // A zero X leaves before element p (a division by zero).
  void zeroGuard(int p) {
    Label nz;
    fldz();
    fucomip(st0, st1);
    jp(nz);
    je(exitAt(p), T_NEAR);
    L(nz);
  }
  // IntX = X rounded where X lies within the 32-bit range.
  void intX() {
    Label skip;
    ld80(r15, 16 * kCHi);
    fcomip(st0, st1);
    jb(skip);  // X above the range or unordered
    ld80(r15, 16 * kCLo);
    fcomip(st0, st1);
    ja(skip);
    fld(st0);
    fistp(dword[rbx + offsetof(Ctx, ix)]);
    L(skip);
  }

  // Memory command c (M N X m n x) with modifier mod on cell cl (memOp).
  bool memOp(int c, int mod, const Cell& cl) {
    const int kind = c & ~0x20;
    const bool upper = c == kind;
    switch (mod) {
      case 0:
        if (upper) {
          pushX();
          if (kind == 'M') {
            mov(ecx, cellM(cl));
            mov(dword[rbx + offsetof(Ctx, ix)], ecx);
            fild(cellM(cl));
          } else if (kind == 'N') {
            fld(cellN(cl));
          } else {
            cellX(5, cl);
          }
        } else if (kind == 'M') {
          mov(ecx, dword[rbx + offsetof(Ctx, ix)]);
          mov(cellM(cl), ecx);
        } else if (kind == 'N') {
          fst(cellN(cl));
        } else {
          fld(st0);
          cellX(7, cl);
        }
        return true;
      case 'i':
      case 'd':
        if (kind == 'M') {
          mov(ecx, dword[rbx + offsetof(Ctx, ix)]);
          if (mod == 'i') add(cellM(cl), ecx);
          else sub(cellM(cl), ecx);
        } else if (kind == 'N') {
          fld(cellN(cl));
          if (mod == 'i') fadd(st0, st1);
          else fsub(st0, st1);
          fstp(cellN(cl));
        } else {
          cellX(5, cl);
          if (mod == 'i') fadd(st0, st1);
          else fsub(st0, st1);
          cellX(7, cl);
        }
        return true;
      case 'I':
      case 'D':
        if (upper) fst(st1);
        if (kind == 'M') {
          if (mod == 'I') add(cellM(cl), 1);
          else sub(cellM(cl), 1);
        } else if (kind == 'N') {
          movsd(xmm0, cellN(cl));
          if (mod == 'I') addsd(xmm0, qword[r15 + 16 * kCOne]);
          else subsd(xmm0, qword[r15 + 16 * kCOne]);
          movsd(cellN(cl), xmm0);
        } else {
          fld1();
          cellX(5, cl);  // [v, 1, x, ...]
          if (mod == 'I') fadd(st0, st1);
          else fsub(st0, st1);
          cellX(7, cl);
          fstp(st0);
        }
        return true;
      default: return false;
    }
  }

  // One element of the path; false where it is not compiled.
  bool emit(int p) {
    const Ins& d = code[path[p].idx];
    const Cell direct{d.kind, false, d.k};
    switch (d.op) {
      case qdec::kNop: setNg(0); return true;
      case qdec::kDot: return true;
      case qdec::kLit:
      case qdec::kLitNeg:
      case qdec::kLitLoop:
      case qdec::kLitCond: {
        setNg(d.op == qdec::kLitNeg ? 1 : 0);
        pushX();
        LD v = d.v;
        const LD zero = 0;
        if (std::memcmp(&v, &zero, 10) == 0) fldz();
        else if (v == 1) fld1();
        else ld80(r15, 16 * constant(v));
        if (d.setIx) mov(dword[rbx + offsetof(Ctx, ix)], d.ixv);
        return true;
      }
      case qdec::kFrac: {
        if (p == 0) return false;
        ld80(r15, 16 * constant(d.v));
        if (ngS) fsubr(st0, st1);
        else fadd(st0, st1);
        fstp(st1);
        flush();
        return true;
      }
      case qdec::kRclN: {
        setNg(0);
        pushX();
        Label z, done;
        mov(rcx, qword[r12 + 8 * d.k]);
        add(rcx, rcx);
        jz(z);
        fld(qword[r12 + 8 * d.k]);
        jmp(done);
        L(z);
        fldz();
        L(done);
        return true;
      }
      case qdec::kRclM: setNg(0); return memOp('M', 0, {'M', false, d.k});
      case qdec::kRclX:
        setNg(0);
        memOp('X', 0, {'X', false, d.k});
        flush();
        return true;
      case qdec::kStoN: setNg(0); return memOp('n', 0, {'N', false, d.k});
      case qdec::kStoM: setNg(0); return memOp('m', 0, {'M', false, d.k});
      case qdec::kStoX: setNg(0); return memOp('x', 0, {'X', false, d.k});
      case qdec::kAddN: setNg(0); return memOp('n', 'i', {'N', false, d.k});
      case qdec::kAddM: setNg(0); return memOp('m', 'i', {'M', false, d.k});
      case qdec::kIncM: setNg(0); return memOp('m', 'I', {'M', false, d.k});
      case qdec::kDecM: setNg(0); return memOp('m', 'D', {'M', false, d.k});
      case qdec::kMem:
      case qdec::kMemInd: {
        Cell cl{d.c & ~0x20, false, d.k};
        if (d.mod == 'C') return false;
        if (d.op == qdec::kMemInd) {
          if (!indirect(d.via, d.k, memLimit(cl.kind), p)) return false;
          cl.ind = true;
        }
        setNg(0);
        memOp(d.c, d.mod, cl);
        flush();
        return true;
      }
      case qdec::kRclInd:
      case qdec::kStoInd: {
        const Cell cl{d.c & ~0x20, true, 0};
        if (!indirect(d.via, d.k, memLimit(cl.kind), p)) return false;
        setNg(0);
        memOp(d.c, 0, cl);
        if (d.op == qdec::kRclInd && cl.kind != 'M') flush();
        return true;
      }
      case qdec::kLoopNI: {
        const auto cell = qword[r12 + 8 * d.k];
        fst(qword[rbx + offsetof(Ctx, tmp)]);
        movsd(xmm0, qword[rbx + offsetof(Ctx, tmp)]);
        subsd(xmm0, cell);
        andpd(xmm0, ptr[r15 + 16 * kCAbs]);
        movsd(xmm1, qword[r15 + 16 * kCDblMin]);
        ucomisd(xmm1, xmm0);
        ja(exitAt(p), T_NEAR);  // the counter reached the bound
        setNg(0);
        movsd(xmm0, cell);
        addsd(xmm0, qword[r15 + 16 * kCOne]);
        movsd(cell, xmm0);
        return true;
      }
      case qdec::kLoopMI: {
        fld(st0);
        fisub(dword[r13 + 4 * d.k]);
        fstp(qword[rbx + offsetof(Ctx, tmp)]);
        movsd(xmm0, qword[rbx + offsetof(Ctx, tmp)]);
        andpd(xmm0, ptr[r15 + 16 * kCAbs]);
        movsd(xmm1, qword[r15 + 16 * kCDblMin]);
        ucomisd(xmm1, xmm0);
        ja(exitAt(p), T_NEAR);
        setNg(0);
        add(dword[r13 + 4 * d.k], 1);
        return true;
      }
      case qdec::kCondZ:
      case qdec::kCondz:
      case qdec::kCondzInd: {
        if (d.op == qdec::kCondZ) {
          fst(qword[rbx + offsetof(Ctx, tmp)]);
        } else if (d.op == qdec::kCondz) {
          diff(direct);
        } else {
          if (!indirect(d.via, d.k, memLimit(d.kind), p)) return false;
          diff({d.kind, true, 0});
        }
        classify();
        test(eax, holdsMask(d.mod));
        if (path[p].dir) jnz(exitAt(p), T_NEAR);
        else jz(exitAt(p), T_NEAR);
        setNg(0);
        return true;
      }
      case qdec::kJmp:
        labelGuard(d.k, path[p].expect, p);
        stopGuard(p);
        setNg(0);
        return true;
      case qdec::kCall:
        labelGuard(d.k, path[p].expect, p);
        depth();
        cmp(eax, kMaxCallDepth);
        jae(exitAt(p), T_NEAR);
        stopGuard(p);
        setNg(0);
        inc(eax);
        mov(dword[rbp + rax * 4], d.end);
        shl(eax, 2);
        mov(dword[rbp], eax);
        return true;
      case qdec::kRet:
        depth();
        cmp(eax, 1);
        jl(exitAt(p), T_NEAR);
        mov(rcx, qword[rbx + offsetof(Ctx, sts)]);
        cmp(eax, dword[rcx + 4 * kStsSegCalls]);
        jl(exitAt(p), T_NEAR);
        stopGuard(p);
        cmp(dword[rbp + rax * 4], path[p].expect);
        jne(exitAt(p), T_NEAR);
        setNg(0);
        dec(eax);
        shl(eax, 2);
        mov(dword[rbp], eax);
        return true;
      case qdec::kAddSub:
      case qdec::kMulDiv: {
        if (opS == kUnknown) return false;
        const int md = opS & 0xFF, as = (opS >> 8) & 0xFF;
        if (md == '/') zeroGuard(p);
        setNg(0);
        if (md == '*') fmul(st0, st1);
        else if (md == '/') fdivr(st0, st1);
        if (d.op == qdec::kMulDiv) {
          setOp((opS & 0xFF00) | d.c);
          flush();
          return true;
        }
        if (as == '+') fadd(st0, st2);
        else if (as == '-') fsubr(st0, st2);
        if (d.c == '=') {
          setOp(0);
          intX();
        } else {
          fst(st2);
          setOp(d.c << 8);
        }
        flush();
        return true;
      }
      case qdec::kAbs: setNg(0); fabs(); return true;
      case qdec::kNeg:
        setNg(0);
        fchs();
        flush();
        return true;
      case qdec::kSqr:
        setNg(0);
        fmul(st0, st0);
        flush();
        return true;
      case qdec::kInv:
        zeroGuard(p);
        setNg(0);
        fld1();
        fdiv(st0, st1);
        fstp(st1);
        flush();
        return true;
      case qdec::kSqrt: {
        fldz();
        fcomip(st0, st1);
        ja(exitAt(p), T_NEAR);  // X below 0
        setNg(0);
        fsqrt();
        flush();
        return true;
      }
      default: return false;
    }
  }

  void storeRegs() {
    st80(rbx, offsetof(Ctx, x));
    st80(rbx, offsetof(Ctx, y));
    st80(rbx, offsetof(Ctx, s));
  }

  bool build(int opTop) {
    Label top, leave, entryExit;
    push(rbx);
    push(rbp);
    push(r12);
    push(r13);
    push(r14);
    push(r15);
    mov(rbx, rdi);
    mov(r12, qword[rbx + offsetof(Ctx, memN)]);
    mov(r13, qword[rbx + offsetof(Ctx, memM)]);
    mov(r14, qword[rbx + offsetof(Ctx, memX)]);
    mov(rbp, qword[rbx + offsetof(Ctx, calls)]);
    mov(r15, reinterpret_cast<size_t>(pool));
    ld80(rbx, offsetof(Ctx, s));
    ld80(rbx, offsetof(Ctx, y));
    ld80(rbx, offsetof(Ctx, x));
    if (opTop != kUnknown) {
      cmp(dword[rbx + offsetof(Ctx, op)], opTop);
      jne(entryExit, T_NEAR);
    }
    L(top);
    mov(eax, dword[rbx + offsetof(Ctx, st)]);
    add(eax, steps);
    cmp(eax, dword[rbx + offsetof(Ctx, per)]);
    jg(entryExit, T_NEAR);
    mov(dword[rbx + offsetof(Ctx, st)], eax);
    ngS = 0;  // the closing jump leaves the flag clear
    opS = opTop;
    for (int p = 0; p < n; ++p)
      if (!emit(p)) return false;
    if (ngS != 0 || opS != opTop) return false;
    jmp(top, T_NEAR);

    L(entryExit);
    storeRegs();
    mov(eax, path[0].idx);
    jmp(leave, T_NEAR);
    for (int p = 0; p < n; ++p) {
      if (!used[p]) continue;
      L(exits[p]);
      storeRegs();
      sub(dword[rbx + offsetof(Ctx, st)], steps - pre[p]);
      mov(eax, path[p].idx);
      jmp(leave, T_NEAR);
    }
    L(leave);
    pop(r15);
    pop(r14);
    pop(r13);
    pop(r12);
    pop(rbp);
    pop(rbx);
    ret();
    return true;
  }
};

bool isStep(int op) { return op != qdec::kFrac && op != qdec::kDot && op != qdec::kExp; }

// The pending operators at the top of a pass where some element needs them
// known: the value a pass leaves, when a pass from it leaves it again.
bool opAtTop(const Ins* code, const Step* path, int n, int& top) {
  auto run = [&](int from, bool& dep) {
    int cur = from;
    for (int p = 0; p < n; ++p) {
      const Ins& d = code[path[p].idx];
      if (d.op == qdec::kAddSub) {
        if (cur == kUnknown) dep = true;
        cur = d.c == '=' ? 0 : d.c << 8;
      } else if (d.op == qdec::kMulDiv) {
        if (cur == kUnknown) dep = true;
        else cur = (cur & 0xFF00) | d.c;
      }
    }
    return cur;
  };
  bool dep = false;
  const int end = run(kUnknown, dep);
  if (!dep) {
    top = kUnknown;
    return true;
  }
  if (end == kUnknown) return false;
  bool dep2 = false;
  if (run(end, dep2) != end || dep2) return false;
  top = end;
  return true;
}

}  // namespace

struct Trace {
  Gen* gen;
  LD* pool;
  Fn fn;
};

bool available() { return true; }

Trace* compile(const Ins* code, const Step* path, int n, int32_t, int32_t) {
  int opTop;
  if (n < 1 || !opAtTop(code, path, n, opTop)) return nullptr;
  int* pre = static_cast<int*>(std::malloc(sizeof(int) * n));
  bool* used = static_cast<bool*>(std::calloc(n, sizeof(bool)));
  LD* pool = static_cast<LD*>(std::malloc(sizeof(LD) * (kConsts + n)));
  Label* exits = new (std::nothrow) Label[n];
  Gen* g = new (std::nothrow) Gen(4096 + 384 * static_cast<size_t>(n));
  Trace* t = static_cast<Trace*>(std::malloc(sizeof(Trace)));
  bool ok = pre && used && pool && exits && g && t && GetError() == 0 && g->getCode();
  if (ok) {
    int s = 0;
    for (int p = 0; p < n; ++p) {
      pre[p] = s;
      if (isStep(code[path[p].idx].op)) ++s;
    }
    pool[kCMin] = LDBL_MIN;
    pool[kCHi] = 2147483647.0L;
    pool[kCLo] = -2147483648.0L;
    const uint64_t abs[2] = {0x7FFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull};
    std::memcpy(&pool[kCAbs], abs, sizeof abs);
    const double dmin = DBL_MIN, one = 1.0;
    std::memcpy(&pool[kCDblMin], &dmin, sizeof dmin);
    std::memcpy(&pool[kCOne], &one, sizeof one);
    g->code = code;
    g->path = path;
    g->n = n;
    g->steps = s;
    g->pre = pre;
    g->pool = pool;
    g->exits = exits;
    g->used = used;
    ok = g->build(opTop) && GetError() == 0 && g->setProtectModeRE(false);
  }
  std::free(pre);
  std::free(used);
  delete[] exits;
  if (!ok) {
    delete g;
    std::free(pool);
    std::free(t);
    ClearError();
    return nullptr;
  }
  t->gen = g;
  t->pool = pool;
  t->fn = g->getCode<Fn>();
  return t;
}

Fn entry(const Trace* t) { return t->fn; }

void release(Trace* t) {
  if (!t) return;
  delete t->gen;
  std::free(t->pool);
  std::free(t);
}

#endif

}  // namespace qor::jit
