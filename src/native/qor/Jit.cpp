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
#include <cmath>
#include <cstring>
#include <new>

#include "Eng.h"
#include "XMath.h"

#if defined(__x86_64__) && __has_include(<xbyak/xbyak.h>) && !defined(QOR_NO_JIT)
#define QOR_JIT 1
#define XBYAK_NO_EXCEPTION
#include <xbyak/xbyak.h>
#endif

namespace qor::jit {

#ifndef QOR_JIT

bool available() { return false; }
Trace* compile(const Env&, int32_t) { return nullptr; }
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
  static constexpr int kMaxNodes = 512;
  static constexpr int kMaxExits = 1024;
  static constexpr int kMaxSites = 32;
  Gen(size_t size) : CodeGenerator(size, DontSetProtectRWE) {}

  const Ins* code = nullptr;
  int32_t ncode = 0, start = 0, lim = -1;
  const int32_t* lbl = nullptr;
  const void* form = nullptr;
  int32_t (*lookup)(const void*, int32_t) = nullptr;
  LD* pool = nullptr;
  int npool = kConsts;
  int32_t cur = 0;  // the instruction being compiled
  int ngS = kUnknown;
  int opS = kUnknown;
  bool ok = true;
  bool fallInto = false;
  int32_t nodes[kMaxNodes];
  int preds[kMaxNodes];
  bool emitted[kMaxNodes] = {};
  Label nodeL[kMaxNodes];
  int nn = 0;
  int32_t exitIdx[kMaxExits];
  Label exitL[kMaxExits];
  int nexits = 0;
  struct Site {
    int32_t end, idx;
  } sites[kMaxSites];
  int nsites = 0;

  int32_t at(int32_t c) const { return lookup(form, c); }

  // fld / fstp of an 80-bit value at [base + disp].
  void m80(int ext, const Reg64& base, int32_t disp) {
    if (base.getIdx() >= 8) db(0x41);
    db(0xDB);
    db(0x80 | (ext << 3) | (base.getIdx() & 7));
    if ((base.getIdx() & 7) == 4) db(0x24);  // rsp: a SIB byte without index
    dd(static_cast<uint32_t>(disp));
  }
  void ld80(const Reg64& b, int32_t d) { m80(5, b, d); }
  void st80(const Reg64& b, int32_t d) { m80(7, b, d); }

  int constant(LD v) {
    pool[npool] = v;
    return npool++;
  }

  Label& exitAt(int) { return exitTo(cur); }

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
  bool emit(const Ins& d) {
    const int p = 0;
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
        if (ngS == kUnknown) return false;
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
      case qdec::kAddSub:
      case qdec::kMulDiv: {
        if (opS == kUnknown) {  // pending operators most often none
          cmp(dword[rbx + offsetof(Ctx, op)], 0);
          jne(exitAt(p), T_NEAR);
          opS = 0;
        }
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
      case qdec::kSin: {
        // A function of the library: the x87 stack empty at the call, the
        // argument in memory on the stack, the result in st0.
        setNg(0);
        st80(rsp, 0);
        st80(rbx, offsetof(Ctx, y));
        st80(rbx, offsetof(Ctx, s));
        mov(dword[rbx + offsetof(Ctx, st)], r8d);
        LD (*fn)(LD) = d.c == 's' ? sinRad : d.c == 'c' ? cosRad : tanl;
        mov(rax, reinterpret_cast<size_t>(fn));
        call(rax);
        st80(rbx, offsetof(Ctx, x));
        ld80(rbx, offsetof(Ctx, s));
        ld80(rbx, offsetof(Ctx, y));
        ld80(rbx, offsetof(Ctx, x));
        mov(r8d, dword[rbx + offsetof(Ctx, st)]);
        mov(r9d, dword[rbx + offsetof(Ctx, per)]);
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

  // One node: the step check, the instruction and the way on. False where
  // the instruction is not compiled (the node then leaves before it).
  bool emitNode(int v) {
    const int32_t i = nodes[v];
    const Ins& d = code[i];
    cur = i;
    if (!supported(d)) return false;
    const bool step = isStep(d.op);
    cmp(r8d, r9d);  // the step period falls here
    jge(exitTo(i), T_NEAR);
    switch (d.op) {
      case qdec::kLoopNI:
      case qdec::kLoopMI: {
        Label done;
        if (d.op == qdec::kLoopNI) {
          const auto cell = qword[r12 + 8 * d.k];
          fst(qword[rbx + offsetof(Ctx, tmp)]);
          movsd(xmm0, qword[rbx + offsetof(Ctx, tmp)]);
          subsd(xmm0, cell);
        } else {
          fld(st0);
          fisub(dword[r13 + 4 * d.k]);
          fstp(qword[rbx + offsetof(Ctx, tmp)]);
          movsd(xmm0, qword[rbx + offsetof(Ctx, tmp)]);
        }
        andpd(xmm0, ptr[r15 + 16 * kCAbs]);
        movsd(xmm1, qword[r15 + 16 * kCDblMin]);
        ucomisd(xmm1, xmm0);
        jna(done, T_NEAR);
        leaveBy(d);  // the counter reached the bound
        L(done);
        setNg(0);
        if (d.op == qdec::kLoopNI) {
          const auto cell = qword[r12 + 8 * d.k];
          movsd(xmm0, cell);
          addsd(xmm0, qword[r15 + 16 * kCOne]);
          movsd(cell, xmm0);
        } else {
          add(dword[r13 + 4 * d.k], 1);
        }
        inc(r8d);
        edge(v, d.nx);
        return true;
      }
      case qdec::kCondZ:
      case qdec::kCondz:
      case qdec::kCondzInd: {
        if (d.op == qdec::kCondZ) {
          fst(qword[rbx + offsetof(Ctx, tmp)]);
        } else if (d.op == qdec::kCondz) {
          diff({d.kind, false, d.k});
        } else {
          indirect(d.via, d.k, memLimit(d.kind), 0);
          diff({d.kind, true, 0});
        }
        classify();
        test(eax, holdsMask(d.mod));
        Label holds;
        jnz(holds, T_NEAR);
        leaveBy(d);
        L(holds);
        setNg(0);
        inc(r8d);
        edge(v, d.nx);
        return true;
      }
      case qdec::kJmp:
      case qdec::kCall: {
        const int32_t t = lbl[d.k];
        const int32_t e = t > start && t <= lim ? at(t) : -1;
        if (e < 0) return false;
        labelGuard(d.k, t, 0);
        if (d.op == qdec::kCall) {
          depth();
          cmp(eax, kMaxCallDepth);
          jae(exitTo(i), T_NEAR);
        }
        stopGuard(0);
        setNg(0);
        if (d.op == qdec::kCall) {
          inc(eax);
          mov(dword[rbp + rax * 4], d.end);
          shl(eax, 2);
          mov(dword[rbp], eax);
        }
        inc(r8d);
        edge(v, e);
        return true;
      }
      case qdec::kRet: {
        depth();
        cmp(eax, 1);
        jl(exitTo(i), T_NEAR);
        mov(rcx, qword[rbx + offsetof(Ctx, sts)]);
        cmp(eax, dword[rcx + 4 * kStsSegCalls]);
        jl(exitTo(i), T_NEAR);
        stopGuard(0);
        mov(ecx, dword[rbp + rax * 4]);
        dec(eax);
        shl(eax, 2);
        for (int r = 0; r < nsites; ++r) {
          Label no;
          cmp(ecx, sites[r].end);
          jne(no, T_NEAR);
          mov(dword[rbp], eax);
          mov(dword[rbx + offsetof(Ctx, ng)], 0);
          inc(r8d);
          edge(-1, sites[r].idx);
          L(no);
        }
        jmp(exitTo(i), T_NEAR);  // a return to elsewhere
        return true;
      }
      default:
        if (!emit(d)) return false;
        if (step) inc(r8d);
        edge(v, d.nx);
        return true;
    }
  }

  // A loop or condition that leaves by its exit: to the instruction after
  // it, or (no exit known) before it, where the decoded loop reports.
  void leaveBy(const Ins& d) {
    if (d.exitAt < 0) {
      jmp(exitTo(cur), T_NEAR);
      return;
    }
    const int32_t e = at(d.exitAt);
    if (e < 0) {
      jmp(exitTo(cur), T_NEAR);
      return;
    }
    mov(dword[rbx + offsetof(Ctx, ng)], 0);
    inc(r8d);
    edge(-1, e);
  }

  // On to instruction k after node v: falls into it where it comes next,
  // jumps to it where it is compiled, leaves for it otherwise. Known
  // registers stay known only where k is reached from v alone.
  void edge(int v, int32_t k) {
    const int w = k >= 0 ? nodeOf(k) : -1;
    if (w < 0) {
      jmp(exitTo(k >= 0 ? k : cur), T_NEAR);
      return;
    }
    if (v >= 0 && w == v + 1 && preds[w] == 1 && !emitted[w]) {
      fallInto = true;
      return;  // emitted next
    }
    jmp(nodeL[w], T_NEAR);
  }

  Label& exitTo(int32_t k) {
    for (int e = 0; e < nexits; ++e)
      if (exitIdx[e] == k) return exitL[e];
    if (nexits == kMaxExits) {
      ok = false;
      return exitL[0];
    }
    exitIdx[nexits] = k;
    return exitL[nexits++];
  }

  int nodeOf(int32_t k) const {
    for (int v = 0; v < nn; ++v)
      if (nodes[v] == k) return v;
    return -1;
  }

  static bool isStep(int op) { return op != qdec::kFrac && op != qdec::kDot && op != qdec::kExp; }

  static bool supported(const Ins& d) {
    switch (d.op) {
      case qdec::kNop: case qdec::kDot: case qdec::kLit: case qdec::kLitNeg: case qdec::kLitLoop:
      case qdec::kLitCond: case qdec::kFrac: case qdec::kRclN: case qdec::kRclM: case qdec::kRclX:
      case qdec::kStoN: case qdec::kStoM: case qdec::kStoX: case qdec::kAddN: case qdec::kAddM:
      case qdec::kIncM: case qdec::kDecM: case qdec::kLoopNI: case qdec::kLoopMI: case qdec::kCondZ:
      case qdec::kCondz: case qdec::kJmp: case qdec::kCall: case qdec::kRet: case qdec::kAddSub:
      case qdec::kMulDiv: case qdec::kAbs: case qdec::kNeg: case qdec::kSqr: case qdec::kInv:
      case qdec::kSqrt: case qdec::kSin: return true;
      case qdec::kMem: return d.mod != 'C';
      case qdec::kMemInd: return d.mod != 'C' && d.via == 'M';
      case qdec::kRclInd:
      case qdec::kStoInd:
      case qdec::kCondzInd: return d.via == 'M';
      default: return false;
    }
  }

  // The places control goes to after d within the region: a jump's or a
  // call's label, a condition's or a loop head's two ways, or the next
  // instruction. Returns are left to the caller (their places are the
  // call sites).
  template <class F>
  void eachSuccessor(const Ins& d, F f) {
    switch (d.op) {
      case qdec::kJmp:
      case qdec::kCall: {
        const int32_t t = lbl[d.k];
        if (t > start && t <= lim) f(at(t));
        break;
      }
      case qdec::kRet: break;
      case qdec::kLoopNI:
      case qdec::kLoopMI:
      case qdec::kCondZ:
      case qdec::kCondz:
      case qdec::kCondzInd:
        f(d.nx);
        if (d.exitAt >= 0) f(at(d.exitAt));
        break;
      default: f(d.nx); break;
    }
  }

  // The instructions reachable from the entry (up to kMaxNodes), with the
  // places calls among them return to.
  void collect(int32_t entry) {
    auto add = [this](int32_t k) {
      if (k < 0 || k >= ncode || nodeOf(k) >= 0 || nn == kMaxNodes) return;
      nodes[nn++] = k;
    };
    add(entry);
    for (int v = 0; v < nn; ++v) {
      const Ins& d = code[nodes[v]];
      if (!supported(d)) continue;
      eachSuccessor(d, add);
      if (d.op == qdec::kCall && nsites < kMaxSites) {
        const int32_t r = d.end;
        const int32_t e = at(r < start - 1 ? start - 1 : r > lim ? lim : r);
        bool known = false;
        for (int q = 0; q < nsites; ++q) known |= sites[q].end == r;
        if (e >= 0 && !known) {
          sites[nsites++] = {r, e};
          add(e);
        }
      }
    }
  }

  void storeRegs() {
    st80(rbx, offsetof(Ctx, x));
    st80(rbx, offsetof(Ctx, y));
    st80(rbx, offsetof(Ctx, s));
  }

  bool build(int32_t entry) {
    collect(entry);
    // Predecessors within the region, the entry counting one from outside;
    // nodes are emitted in their order, which follows fall-through first.
    for (int v = 0; v < nn; ++v) preds[v] = v == 0 ? 1 : 0;
    for (int v = 0; v < nn; ++v) {
      const Ins& d = code[nodes[v]];
      if (!supported(d)) continue;
      auto count = [this](int32_t k) {
        const int w = k >= 0 ? nodeOf(k) : -1;
        if (w >= 0) ++preds[w];
      };
      eachSuccessor(d, count);
      if (d.op == qdec::kRet)
        for (int q = 0; q < nsites; ++q) count(sites[q].idx);
    }
    Label leave;
    push(rbx);
    push(rbp);
    push(r12);
    push(r13);
    push(r14);
    push(r15);
    sub(rsp, 24);  // the stack aligned for calls, an argument slot at rsp
    mov(rbx, rdi);
    mov(r12, qword[rbx + offsetof(Ctx, memN)]);
    mov(r13, qword[rbx + offsetof(Ctx, memM)]);
    mov(r14, qword[rbx + offsetof(Ctx, memX)]);
    mov(rbp, qword[rbx + offsetof(Ctx, calls)]);
    mov(r8d, dword[rbx + offsetof(Ctx, st)]);
    mov(r9d, dword[rbx + offsetof(Ctx, per)]);
    mov(r15, reinterpret_cast<size_t>(pool));
    ld80(rbx, offsetof(Ctx, s));
    ld80(rbx, offsetof(Ctx, y));
    ld80(rbx, offsetof(Ctx, x));
    fallInto = false;
    for (int v = 0; v < nn && ok; ++v) {
      if (!fallInto) {
        ngS = kUnknown;
        opS = kUnknown;
      }
      fallInto = false;
      L(nodeL[v]);
      emitted[v] = true;
      if (!emitNode(v)) {
        fallInto = false;
        jmp(exitTo(nodes[v]), T_NEAR);
      }
    }
    for (int e = 0; e < nexits; ++e) {
      L(exitL[e]);
      storeRegs();
      mov(dword[rbx + offsetof(Ctx, st)], r8d);
      mov(eax, exitIdx[e]);
      jmp(leave, T_NEAR);
    }
    L(leave);
    add(rsp, 24);
    pop(r15);
    pop(r14);
    pop(r13);
    pop(r12);
    pop(rbp);
    pop(rbx);
    ret();
    return ok;
  }
};

}  // namespace

struct Trace {
  Gen* gen;
  LD* pool;
  Fn fn;
};

bool available() { return true; }

Trace* compile(const Env& env, int32_t entry) {
  LD* pool = static_cast<LD*>(std::malloc(sizeof(LD) * (kConsts + Gen::kMaxNodes)));
  Gen* g = new (std::nothrow) Gen(8192 + 320 * static_cast<size_t>(Gen::kMaxNodes));
  Trace* t = static_cast<Trace*>(std::malloc(sizeof(Trace)));
  bool ok = pool && g && t && GetError() == 0 && g->getCode();
  if (ok) {
    pool[kCMin] = LDBL_MIN;
    pool[kCHi] = 2147483647.0L;
    pool[kCLo] = -2147483648.0L;
    const uint64_t abs[2] = {0x7FFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull};
    std::memcpy(&pool[kCAbs], abs, sizeof abs);
    const double dmin = DBL_MIN, one = 1.0;
    std::memcpy(&pool[kCDblMin], &dmin, sizeof dmin);
    std::memcpy(&pool[kCOne], &one, sizeof one);
    g->code = env.code;
    g->ncode = env.ncode;
    g->start = env.start;
    g->lim = env.lim;
    g->lbl = env.lbl;
    g->form = env.form;
    g->lookup = env.at;
    g->pool = pool;
    ok = g->build(entry) && GetError() == 0 && g->setProtectModeRE(false);
  }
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
