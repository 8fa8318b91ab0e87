// The step loop over the decoded program. Commands are decoded lazily, at
// the cursor execution arrives at, into instructions that run here with the
// registers in locals; everything the decoder leaves to the character loop
// (errors, returns to the host, the end of the region) runs there for one
// command, so codes, positions and counters stay exactly the character
// loop's.
//
// The decoded form outlives the call: a few forms per process, each keyed
// by the region's bounds and the host's number for the program bytes (or,
// where the host gives none, a copy of the bytes), so a program served every
// few hundred steps is decoded once. "u;" writes program bytes during a call
// and starts the forms of those bytes afresh. A form stays small beside its
// program: the map from cursors to instructions is kept in pages made where
// commands are decoded, and past a number of instructions the form starts
// afresh (a long program that runs straight through keeps only the part it
// runs in). The forms are freed when the library is unloaded.
#include <cfloat>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "Decode.h"
#include "Eng.h"
#include "Jit.h"
#include "XMath.h"

namespace qor {

namespace {

using qdec::Ins;

constexpr int kPageBits = 12;
// Compiled loops per form, and the passes a backward jump makes before its
// loop is compiled.
constexpr int kTraces = 64;
#ifndef QOR_JIT_HOT
constexpr int32_t kHot = 64;
#else
constexpr int32_t kHot = QOR_JIT_HOT;  // the fuzz targets compile at once
#endif
constexpr int32_t kPageMask = (1 << kPageBits) - 1;

struct Form {
  uint8_t* copy = nullptr;  // the region's bytes the form was decoded from (host number 0 only)
  Ins* code = nullptr;      // up to cap instructions
  int32_t** pages =
      nullptr;  // cursor c - start + 1 -> instruction index, -1 none; null: none in the page
  int32_t npages = 0;
  int32_t start = 0, end = -1, cap = 0, n = 0;
  uint32_t resets = 0;  // counts the fresh starts
  uint64_t used = 0;
  const uint8_t* pg = nullptr;  // the buffer and the host's number for its bytes
  int32_t gen = 0;
  jit::Trace* traces[kTraces] = {};  // compiled code, named by the jumps and calls to it
  int32_t traceAt[kTraces] = {};     // the instruction each starts at
  int32_t idle[kTraces] = {};        // calls that left before the first step
  int32_t ntraces = 0;

  int32_t entry(int32_t i) const {  // i = c - start + 1
    const int32_t* p = pages[i >> kPageBits];
    return p ? p[i & kPageMask] : -1;
  }
  void setEntry(int32_t i, int32_t e) {
    int32_t*& p = pages[i >> kPageBits];
    if (!p) {
      p = static_cast<int32_t*>(std::malloc(sizeof(int32_t) << kPageBits));
      if (!p) return;  // not kept: decoded again when met again
      std::memset(p, 0xFF, sizeof(int32_t) << kPageBits);
    }
    p[i & kPageMask] = e;
  }
};

constexpr int kForms = 4;
// One engine runs at a time; a second caller (another thread) meanwhile
// runs the character loop.
Form forms[kForms];
uint64_t useClock = 0;
std::atomic<bool> formsBusy{false};

void dropTraces(Form& f) {
  for (int32_t i = 0; i < f.ntraces; ++i) {
    jit::release(f.traces[i]);
    f.idle[i] = 0;
  }
  f.ntraces = 0;
}

void reset(Form& f) {
  f.n = 0;
  ++f.resets;
  dropTraces(f);
  for (int32_t i = 0; i < f.npages; ++i) {
    std::free(f.pages[i]);
    f.pages[i] = nullptr;
  }
}

void release(Form& f) {
  if (f.pages) reset(f);
  dropTraces(f);
  std::free(f.copy);
  std::free(f.code);
  std::free(f.pages);
  f = Form();
}

// The form of region [start, end] of pg: an existing one with the same
// bytes, or the least recently used one made afresh. Null when memory runs
// out (the character loop then runs the call).
Form* formFor(const uint8_t* pg, int32_t start, int32_t end, int32_t gen) {
  const size_t len = static_cast<size_t>(end - start + 1);
  for (Form& f : forms) {
    if (f.code && f.start == start && f.end == end &&
        ((gen != 0 && f.gen == gen && f.pg == pg) ||
         (f.copy && std::memcmp(f.copy, pg + start, len) == 0))) {
      f.used = ++useClock;
      f.pg = pg;
      f.gen = gen;
      return &f;
    }
  }
  Form* f = &forms[0];
  for (Form& g : forms)
    if (g.used < f->used) f = &g;
  release(*f);
  // Cursors start - 1 .. end + 1; instructions at most one per cursor, and
  // at most a small part of the program's size: 16384 instructions (1 MiB)
  // hold any loop, and a long program one for every 1024 of its bytes.
  const int64_t cursors = static_cast<int64_t>(len) + 2;
  const int64_t cap =
      std::min<int64_t>(cursors + 1, std::max<int64_t>(int64_t{1} << 14, cursors / 1024));
  f->npages = static_cast<int32_t>((cursors >> kPageBits) + 1);
  f->code = static_cast<Ins*>(std::malloc(sizeof(Ins) * static_cast<size_t>(cap)));
  f->pages = static_cast<int32_t**>(std::calloc(static_cast<size_t>(f->npages), sizeof(int32_t*)));
  if (gen == 0) f->copy = static_cast<uint8_t*>(std::malloc(len + 1));
  if (!f->code || !f->pages || (gen == 0 && !f->copy)) {
    release(*f);
    return nullptr;
  }
  f->cap = static_cast<int32_t>(cap);
  f->pg = pg;
  f->gen = gen;
  f->start = start;
  f->end = end;
  if (f->copy) std::memcpy(f->copy, pg + start, len);
  f->used = ++useClock;
  return f;
}

// Decodes from cursor c on until a transfer, a cursor decoded before or the
// form's size; returns the index of the instruction at c. A full form starts
// afresh first (f.resets tells the caller).
[[gnu::noinline]] int32_t decodeRun(Form& f, const uint8_t* pg, int32_t c) {
  if (f.n >= f.cap) reset(f);
  const int32_t first = f.n;
  for (;;) {
    const int32_t i = f.n++;
    Ins& d = f.code[i];
    qdec::decodeAt(pg, f.start, f.end, c, d);
    d.pad = 0;  // jumps: passes counted, then the compiled loop; conditions: exits taken
    f.setEntry(c - f.start + 1, i);
    if (f.n == f.cap) {
      // The last place: the character loop runs this command, and the
      // form starts afresh at the next.
      d.op = qdec::kSlow;
      break;
    }
    if (d.op == qdec::kFrac) {  // the fraction's value, rounded once as the character loop does
      const int n = d.k;
      d.v = n <= 19 ? d.v / pow10Exact(n) : mulPow10(d.v, -n);
    }
    // A loop head with a literal bound: the pair runs as one instruction
    // where the step period does not fall between them.
    if ((d.op == qdec::kLoopNI || d.op == qdec::kLoopMI) && i > first &&
        f.code[i - 1].op == qdec::kLit && f.code[i - 1].nx == i)
      f.code[i - 1].op = qdec::kLitLoop;
    // The same for a compare of a memory cell with a literal.
    if ((d.op == qdec::kCondz || d.op == qdec::kCondzInd) && i > first &&
        f.code[i - 1].op == qdec::kLit && f.code[i - 1].nx == i)
      f.code[i - 1].op = qdec::kLitCond;
    if (!qdec::fallsThrough(d)) break;
    c = d.end;
    const int32_t e = f.entry(c - f.start + 1);
    if (e >= 0) {
      d.nx = e;
      break;
    }
    d.nx = f.n;
  }
  return first;
}

int32_t entryAt(const void* form, int32_t c) {
  const Form& f = *static_cast<const Form*>(form);
  return c < f.start - 1 || c > f.end + 1 ? -1 : f.entry(c - f.start + 1);
}

// Compiles the code reachable from instruction e for the jump or call
// `anchor` where it can (one code per start, shared by the anchors that
// reach it): the anchor then names the code, or never asks again.
void compileAt(Form& f, Ins& anchor, int32_t e, const int32_t* lbl) {
  if (const char* off = std::getenv("QOR_NO_JIT"); off && *off) {  // switched off (tests and debugging): ask again later
    anchor.pad = 0;
    return;
  }
  anchor.pad = -1;
  for (int32_t i = 0; i < f.ntraces; ++i) {
    if (f.traceAt[i] == e && f.idle[i] <= kHot) {
      anchor.pad = -2 - i;
      return;
    }
  }
  if (f.ntraces == kTraces || !jit::available()) return;
  const jit::Env env{f.code, f.n, f.start, f.end, lbl, &f, entryAt};
  jit::Trace* t = jit::compile(env, e);
  if (!t) return;
  f.traces[f.ntraces] = t;
  f.traceAt[f.ntraces] = e;
  anchor.pad = -2 - f.ntraces++;
}

inline bool inInt(LD x) { return x >= -2147483648.0L && x <= 2147483647.0L; }

// Register copies as plain 16-byte moves: the registers live in memory
// across the handlers, and the x87 load and store of a copy cost more.
[[gnu::always_inline]] inline void mov(LD& d, const LD& s) { std::memcpy(&d, &s, sizeof(LD)); }

}  // namespace

void formsWritten(const uint8_t* pg) {
  for (Form& f : forms) {
    if (f.code && f.pg == pg) {
      reset(f);
      if (f.copy) std::memcpy(f.copy, pg + f.start, static_cast<size_t>(f.end - f.start + 1));
    }
  }
}

int32_t Mach::exec() {
  if (__atomic_load_n(StsReg + kStsStop, __ATOMIC_RELAXED) != 0 ||
      formsBusy.exchange(true, std::memory_order_acquire))
    return steps_();
  Form* f = formFor(Pg, start, end, StsReg[kStsPgGen]);
  const int32_t rc = f ? execForm(f) : steps_();
  formsBusy.store(false, std::memory_order_release);
  return rc;
}

int32_t Mach::execForm(void* form) {
  Form* const f = static_cast<Form*>(form);
  const uint8_t* const pg = Pg;
  const int32_t lim = end;
  const int32_t base = start - 1;  // ent index of cursor c: c - base
  const int32_t per = period;
  int32_t* const stop = StsReg + kStsStop;
  Ins* const code = f->code;
  LD x = X, y = Y, s = S;
  int32_t ixl = ix, st = steps, op = ops, lvl = level;
  bool ng = neg;
  Ins* in;
  double lx;  // X rounded to a double for a loop head on an N memory
  jit::Ctx jc;  // the registers while a compiled loop runs
  jc.per = per;
  jc.memN = MemN;
  jc.memM = MemM;
  jc.memX = MemXE;
  jc.lbl = LblTbl;
  jc.stop = stop;
  jc.calls = CallStck;
  jc.sts = StsReg;

  // Instruction at cursor c.
#define QOR_AT(c)                                       \
  do {                                                  \
    const int32_t c_ = (c);                             \
    const int32_t e_ = f->entry(c_ - base);             \
    in = code + (e_ >= 0 ? e_ : decodeRun(*f, pg, c_)); \
  } while (0)
#define QOR_OUT(p) \
  do {             \
    X = x;         \
    Y = y;         \
    S = s;         \
    ix = ixl;      \
    pos = (p);     \
    ops = op;      \
    level = lvl;   \
    neg = ng;      \
    steps = st;    \
  } while (0)
#define QOR_FLUSH() \
  if (fabsl(x) < LDBL_MIN) x = 0
  // Period check and count of a command; ops that find they cannot run
  // take the count back and go to the character loop.
#define QOR_STEP()              \
  do {                          \
    if (st >= per) goto period; \
    ++st;                       \
  } while (0)
#define QOR_BAIL() \
  do {             \
    --st;          \
    goto slow;     \
  } while (0)
#define QOR_NEXT()      \
  do {                  \
    in = code + in->nx; \
    QOR_DISPATCH();     \
  } while (0)
#define QOR_TO(cursor, cache)                                     \
  do {                                                            \
    const int32_t t_ = (cursor);                                  \
    if (in->cache != t_) {                                        \
      int32_t e_ = f->entry(t_ - base);                           \
      if (e_ < 0) {                                               \
        const uint32_t r_ = f->resets;                            \
        e_ = decodeRun(*f, pg, t_);                               \
        if (r_ != f->resets) { /* in is gone with the old form */ \
          in = code + e_;                                         \
          QOR_DISPATCH();                                         \
        }                                                         \
      }                                                           \
      in->jx = e_;                                                \
      in->cache = t_;                                             \
    }                                                             \
    in = code + in->jx;                                           \
    QOR_DISPATCH();                                               \
  } while (0)

  // The compiled code named by the jump or call `in`, from its target on.
#define QOR_COMPILED()                                                        \
  do {                                                                        \
    const int32_t t_ = -2 - in->pad;                                          \
    jc.x = x;                                                                 \
    jc.y = y;                                                                 \
    jc.s = s;                                                                 \
    jc.ix = ixl;                                                              \
    jc.st = st;                                                               \
    jc.op = op;                                                               \
    jc.ng = 0;                                                                \
    Ins* const from_ = in;                                                    \
    in = code + jit::entry(f->traces[t_])(&jc);                               \
    if (jc.st == st && st < per && ++f->idle[t_] > kHot) from_->pad = -1;     \
    x = jc.x;                                                                 \
    y = jc.y;                                                                 \
    s = jc.s;                                                                 \
    ixl = jc.ix;                                                              \
    st = jc.st;                                                               \
    op = jc.op;                                                               \
    ng = jc.ng != 0;                                                          \
    QOR_DISPATCH();                                                           \
  } while (0)

  // The formatter would join the #endif below to the macro before it.
  // clang-format off
#if defined(__GNUC__)
#define QOR_DISPATCH() goto* labels[in->op]
#define QOR_OP(o) L_##o:
  static const void* const labels[qdec::kOpCount] = {
      &&L_kSlow,   &&L_kCold,    &&L_kNop,   &&L_kLit,     &&L_kLitNeg,    &&L_kFrac,   &&L_kDot,
      &&L_kExp,    &&L_kRclN,    &&L_kRclM,  &&L_kRclX,    &&L_kStoN,      &&L_kStoM,   &&L_kStoX,
      &&L_kAddN,   &&L_kAddM,    &&L_kMem,   &&L_kMemInd,  &&L_kLoop,      &&L_kLoopInd, &&L_kCondZ,
      &&L_kCondz,  &&L_kCondzInd, &&L_kJmp,  &&L_kCall,    &&L_kJmpInd,    &&L_kCallInd, &&L_kRet,
      &&L_kAddSub, &&L_kMulDiv,  &&L_kOpen,  &&L_kClose,   &&L_kAbs,       &&L_kNeg,    &&L_kSqr,
      &&L_kInv,    &&L_kLoopNI,  &&L_kLoopMI, &&L_kRclInd,  &&L_kStoInd,    &&L_kIncM,   &&L_kDecM,
      &&L_kSqrt,   &&L_kSin,     &&L_kLitLoop, &&L_kLitCond};
#else
#define QOR_DISPATCH() goto dispatch
#define QOR_OP(o) \
  case qdec::o:   \
  L_##o:
#endif
  // clang-format on

  QOR_FLUSH();  // as the character loop does at every command
  QOR_AT(pos);
#if defined(__GNUC__)
  QOR_DISPATCH();
#else
dispatch:
  switch (in->op) {
#endif

  QOR_OP(kLit) {
    QOR_STEP();
    ng = false;
    mov(y, x);
    mov(x, in->v);
    if (in->setIx) ixl = in->ixv;
    QOR_NEXT();
  }
  QOR_OP(kLitNeg) {
    QOR_STEP();
    ng = true;
    mov(y, x);
    mov(x, in->v);
    if (in->setIx) ixl = in->ixv;
    QOR_NEXT();
  }
  QOR_OP(kRclN) {
    QOR_STEP();
    ng = false;
    mov(y, x);
    const double d = MemN[in->k];
    x = d == 0 ? 0 : static_cast<LD>(d);  // never below the extended range; -0 becomes 0
    QOR_NEXT();
  }
  QOR_OP(kRclM) {
    QOR_STEP();
    ng = false;
    mov(y, x);
    ixl = MemM[in->k];
    x = ixl;
    QOR_NEXT();
  }
  QOR_OP(kRclX) {
    QOR_STEP();
    ng = false;
    mov(y, x);
    x = memX(in->k);
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kStoN) {
    QOR_STEP();
    ng = false;
    MemN[in->k] = static_cast<double>(x);
    QOR_NEXT();
  }
  QOR_OP(kStoM) {
    QOR_STEP();
    ng = false;
    MemM[in->k] = ixl;
    QOR_NEXT();
  }
  QOR_OP(kStoX) {
    QOR_STEP();
    ng = false;
    setMemX(in->k, x);
    QOR_NEXT();
  }
  QOR_OP(kAddN) {
    QOR_STEP();
    ng = false;
    MemN[in->k] = static_cast<double>(static_cast<LD>(MemN[in->k]) + x);
    QOR_NEXT();
  }
  QOR_OP(kAddM) {
    QOR_STEP();
    ng = false;
    MemM[in->k] =
        static_cast<int32_t>(static_cast<uint32_t>(MemM[in->k]) + static_cast<uint32_t>(ixl));
    QOR_NEXT();
  }
  QOR_OP(kMem) {
    QOR_STEP();
    ng = false;
    memOp(*this, x, y, ixl, in->c, in->mod, in->k);
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kMemInd) {
    QOR_STEP();
    int32_t k;
    if (!indirect(in->via, in->k, memLimit(in->c & ~0x20), k)) QOR_BAIL();
    ng = false;
    memOp(*this, x, y, ixl, in->c, in->mod, k);
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kLoop) {
    QOR_STEP();
    if (loopCompare(*this, x, in->kind, in->k) != 0) {
      ng = false;
      loopStep(*this, in->kind, in->mod, in->k);
      QOR_NEXT();
    }
    if (in->exitAt < 0) QOR_BAIL();
    ng = false;
    QOR_TO(in->exitAt, jt);
  }
  QOR_OP(kLitLoop) {
    if (st + 1 >= per) goto L_kLit;  // a period return between the two
    st += 2;
    ng = false;
    mov(y, x);
    mov(x, in->v);
    if (in->setIx) ixl = in->ixv;
    lx = static_cast<double>(in->v);
    in = code + in->nx;
    if (in->op == qdec::kLoopNI) goto loopNI;
    goto loopMI;
  }
  QOR_OP(kLitCond) {
    if (st + 1 >= per) goto L_kLit;  // a period return between the two
    st += 2;
    ng = false;
    mov(y, x);
    mov(x, in->v);
    if (in->setIx) ixl = in->ixv;
    in = code + in->nx;
    if (in->op == qdec::kCondz) goto condz;
    goto condzInd;
  }
  QOR_OP(kLoopNI) {
    QOR_STEP();
    lx = static_cast<double>(x);
  loopNI:
    double& c = MemN[in->k];
    // compareLd(lx, c) != 0 for two doubles: their difference in double
    // rounds to zero or below the normal range exactly when the extended
    // one does, and keeps its sign.
    if (!(std::fabs(lx - c) < DBL_MIN)) {
      ng = false;
      c += 1.0;
      QOR_NEXT();
    }
    if (in->exitAt < 0) QOR_BAIL();
    ng = false;
    QOR_TO(in->exitAt, jt);
  }
  QOR_OP(kLoopMI) {
    QOR_STEP();
  loopMI:
    int32_t& c = MemM[in->k];
    if (compareLd(x, c) != 0) {
      ng = false;
      c = static_cast<int32_t>(static_cast<uint32_t>(c) + 1u);
      QOR_NEXT();
    }
    if (in->exitAt < 0) QOR_BAIL();
    ng = false;
    QOR_TO(in->exitAt, jt);
  }
  QOR_OP(kRclInd) {  // N M X through memory
    QOR_STEP();
    int32_t k;
    if (!indirect(in->via, in->k, memLimit(in->c), k)) QOR_BAIL();
    ng = false;
    mov(y, x);
    if (in->c == 'M') {
      ixl = MemM[k];
      x = ixl;
    } else {
      x = in->c == 'N' ? static_cast<LD>(MemN[k]) : memX(k);
      QOR_FLUSH();
    }
    QOR_NEXT();
  }
  QOR_OP(kStoInd) {  // n m x through memory
    QOR_STEP();
    int32_t k;
    if (!indirect(in->via, in->k, memLimit(in->c & ~0x20), k)) QOR_BAIL();
    ng = false;
    if (in->c == 'm') MemM[k] = ixl;
    else if (in->c == 'n') MemN[k] = static_cast<double>(x);
    else setMemX(k, x);
    QOR_NEXT();
  }
  QOR_OP(kIncM) {
    QOR_STEP();
    ng = false;
    MemM[in->k] = static_cast<int32_t>(static_cast<uint32_t>(MemM[in->k]) + 1u);
    QOR_NEXT();
  }
  QOR_OP(kDecM) {
    QOR_STEP();
    ng = false;
    MemM[in->k] = static_cast<int32_t>(static_cast<uint32_t>(MemM[in->k]) - 1u);
    QOR_NEXT();
  }
  QOR_OP(kSqrt) {
    QOR_STEP();
    if (x < 0) QOR_BAIL();
    ng = false;
    x = sqrtl(x);
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kSin) {
    QOR_STEP();
    ng = false;
    x = in->c == 's' ? sinRad(x) : in->c == 'c' ? cosRad(x) : tanl(x);
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kLoopInd) {
    QOR_STEP();
    int32_t k;
    if (!indirect(in->via, in->k, memLimit(in->kind), k)) QOR_BAIL();
    if (loopCompare(*this, x, in->kind, k) != 0) {
      ng = false;
      loopStep(*this, in->kind, in->mod, k);
      QOR_NEXT();
    }
    if (in->exitAt < 0) QOR_BAIL();
    ng = false;
    QOR_TO(in->exitAt, jt);
  }
  QOR_OP(kCondZ) {
    QOR_STEP();
    if (holds(in->mod, compareLd(x, 0))) {
      ng = false;
      QOR_NEXT();
    }
    if (in->exitAt < 0) QOR_BAIL();
    ng = false;
    QOR_TO(in->exitAt, jt);
  }
  QOR_OP(kCondz) {
    QOR_STEP();
  condz:
    if (holds(in->mod, loopCompare(*this, x, in->kind, in->k))) {
      ng = false;
      QOR_NEXT();
    }
    if (in->exitAt < 0) QOR_BAIL();
    ng = false;
    QOR_TO(in->exitAt, jt);
  }
  QOR_OP(kCondzInd) {
    QOR_STEP();
  condzInd:
    int32_t k;
    if (!indirect(in->via, in->k, memLimit(in->kind), k)) QOR_BAIL();
    if (holds(in->mod, loopCompare(*this, x, in->kind, k))) {
      ng = false;
      QOR_NEXT();
    }
    if (in->exitAt < 0) QOR_BAIL();
    ng = false;
    QOR_TO(in->exitAt, jt);
  }
  QOR_OP(kJmp) {
    QOR_STEP();
    const int32_t t = LblTbl[in->k];
    if (t <= start || t > lim || __atomic_load_n(stop, __ATOMIC_RELAXED) != 0) QOR_BAIL();
    ng = false;
    if (t <= in->src) {  // a backward jump: a loop, compiled once it is hot
      if (in->pad >= 0 && ++in->pad >= kHot) {
        const int32_t e = f->entry(t - base);
        if (e >= 0) compileAt(*f, *in, e, LblTbl);
        else in->pad = 0;
      }
      if (in->pad < -1) QOR_COMPILED();
    }
    QOR_TO(t, jt);
  }
  QOR_OP(kCall) {
    QOR_STEP();
    const int32_t t = LblTbl[in->k];
    int32_t depth = callDepth();
    if (t <= start || t > lim || depth >= kMaxCallDepth ||
        __atomic_load_n(stop, __ATOMIC_RELAXED) != 0)
      QOR_BAIL();
    ng = false;
    ++depth;
    CallStck[depth] = in->end;
    CallStck[0] = 4 * depth;
    if (in->pad >= 0 && ++in->pad >= kHot) {  // a routine called often
      const int32_t e = f->entry(t - base);
      if (e >= 0) compileAt(*f, *in, e, LblTbl);
      else in->pad = 0;
    }
    if (in->pad < -1) QOR_COMPILED();
    QOR_TO(t, jt);
  }
  QOR_OP(kJmpInd) {
    QOR_STEP();
    int32_t k;
    if (!indirect(in->via, in->k, kMaxLabel, k)) QOR_BAIL();
    const int32_t t = LblTbl[k];
    if (t <= start || t > lim || __atomic_load_n(stop, __ATOMIC_RELAXED) != 0) QOR_BAIL();
    ng = false;
    QOR_AT(t);
    QOR_DISPATCH();
  }
  QOR_OP(kCallInd) {
    QOR_STEP();
    int32_t k;
    if (!indirect(in->via, in->k, kMaxLabel, k)) QOR_BAIL();
    const int32_t t = LblTbl[k];
    int32_t depth = callDepth();
    if (t <= start || t > lim || depth >= kMaxCallDepth ||
        __atomic_load_n(stop, __ATOMIC_RELAXED) != 0)
      QOR_BAIL();
    ng = false;
    ++depth;
    CallStck[depth] = in->end;
    CallStck[0] = 4 * depth;
    QOR_AT(t);
    QOR_DISPATCH();
  }
  QOR_OP(kRet) {
    QOR_STEP();
    const int32_t depth = callDepth();
    if (depth < 1 || depth < StsReg[kStsSegCalls] || __atomic_load_n(stop, __ATOMIC_RELAXED) != 0)
      QOR_BAIL();
    ng = false;
    const int32_t r = CallStck[depth];
    CallStck[0] = 4 * (depth - 1);
    QOR_AT(r < start - 1 ? start - 1 : r > lim ? lim : r);
    QOR_DISPATCH();
  }
  QOR_OP(kNop) {
    QOR_STEP();
    ng = false;
    QOR_NEXT();
  }
  QOR_OP(kFrac) {  // not a step of its own; the sign comes from the literal before
    if (st >= per) goto period;
    x = ng ? x - in->v : x + in->v;
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kDot) {
    if (st >= per) goto period;
    QOR_NEXT();
  }
  QOR_OP(kExp) {
    if (st >= per) goto period;
    x = mulPow10(x, in->k);
    if (inInt(x)) ixl = static_cast<int32_t>(lrintExt(x));
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kAddSub) {
    QOR_STEP();
    const int md = op & 0xFF;
    if (md == '/' && x == 0) QOR_BAIL();
    ng = false;
    if (md == '*') x = y * x;
    else if (md == '/') x = y / x;
    const int as = (op >> 8) & 0xFF;
    if (as == '+') x = s + x;
    else if (as == '-') x = s - x;
    if (in->c == '=') {
      op = 0;
      if (inInt(x)) ixl = static_cast<int32_t>(lrintExt(x));
    } else {
      s = x;
      op = in->c << 8;
    }
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kMulDiv) {
    QOR_STEP();
    const int md = op & 0xFF;
    if (md == '/' && x == 0) QOR_BAIL();
    ng = false;
    if (md == '*') x = y * x;
    else if (md == '/') x = y / x;
    op = (op & 0xFF00) | in->c;
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kOpen) {
    QOR_STEP();
    if (lvl >= kMaxBracket) QOR_BAIL();
    ng = false;
    ++lvl;
    IntReg[kIntBrcPtr + lvl] = op;
    ldStore(MemF + kFBrcBase + 20 * lvl, x);
    ldStore(MemF + kFBrcBase + 20 * lvl + 10, s);
    op = 0;
    QOR_NEXT();
  }
  QOR_OP(kClose) {
    QOR_STEP();
    const int md = op & 0xFF;
    if (lvl <= 0 || (md == '/' && x == 0)) QOR_BAIL();
    ng = false;
    if (md == '*') x = y * x;
    else if (md == '/') x = y / x;
    const int as = (op >> 8) & 0xFF;
    if (as == '+') x = s + x;
    else if (as == '-') x = s - x;
    op = IntReg[kIntBrcPtr + lvl];
    y = ldLoad(MemF + kFBrcBase + 20 * lvl);
    s = ldLoad(MemF + kFBrcBase + 20 * lvl + 10);
    --lvl;
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kAbs) {
    QOR_STEP();
    ng = false;
    x = fabsl(x);
    QOR_NEXT();
  }
  QOR_OP(kNeg) {
    QOR_STEP();
    ng = false;
    x = -x;
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kSqr) {
    QOR_STEP();
    ng = false;
    x = x * x;
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kInv) {
    QOR_STEP();
    if (x == 0) QOR_BAIL();
    ng = false;
    x = 1 / x;
    QOR_FLUSH();
    QOR_NEXT();
  }
  QOR_OP(kCold) {  // the general handler, as the character loop calls it
    QOR_STEP();
    ng = false;
    QOR_OUT(in->src);
    cmd = in->c;
    const int rc = cold(in->c);
    if (rc) return finish(rc);
    x = X;
    y = Y;
    s = S;
    ixl = ix;
    QOR_FLUSH();
    // "u" wrote program bytes: the form started afresh (formsWritten).
    QOR_AT(pos);
    QOR_DISPATCH();
  }
  QOR_OP(kSlow) {
  slow:
    QOR_OUT(in->at);
    one = true;
    oneDone = false;
    const int32_t rc = steps_();
    one = false;
    if (rc != kStepDone) return rc;
    x = X;
    y = Y;
    s = S;
    ixl = ix;
    op = ops;
    lvl = level;
    ng = neg;
    st = steps;
    QOR_AT(pos);
    QOR_DISPATCH();
  }
#if !defined(__GNUC__)
}
#endif

period : OpReg[kOpStepsHi] += st;
st = 0;
QOR_OUT(in->at);
return finish(kRetPeriod);

#undef QOR_AT
#undef QOR_OUT
#undef QOR_FLUSH
#undef QOR_STEP
#undef QOR_BAIL
#undef QOR_NEXT
#undef QOR_TO
#undef QOR_COMPILED
#undef QOR_DISPATCH
#undef QOR_OP
}

// The forms go with the library.
[[gnu::destructor]] static void releaseForms() {
  for (Form& f : forms) release(f);
}

}  // namespace qor
