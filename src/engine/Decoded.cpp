#include "engine/Decoded.h"

#include <cmath>

#include "Decode.h"
#include "engine/Machine.h"
#include "engine/Operand.h"

namespace miqor {

namespace {

uint64_t textGeneration = 1;
bool decodedOn = true;

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr char16_t kDone = u'T';  // a pending operation carried out, as the operator handlers mark it

// Digits of the operand that ends at position e.
int digitsBefore(const Machine& m, int32_t e) {
    int n = 0;
    while (isDigit(m.at(e - n))) ++n;
    return n;
}

// An operand the character handlers read with their plain digit reader:
// at most 18 digits and no fraction or exponent after them.
bool plainOperand(const Machine& m, int32_t e) {
    const int n = digitsBefore(m, e);
    const char16_t after = m.at(e + 1);
    return n >= 1 && n <= 18 && after != u'.' && after != u'E';
}

// Cell k of the bank of a loop head or compare from the value v read
// through memory; true where the command's handler reports an error.
inline bool indexThrough(const DecodedProgram::Ins* in, double v, int32_t& k) {
    Long j = 0;
    const op::Bank b = in->kind == 'N' ? op::kBankN : in->kind == 'X' ? op::kBankX : op::kBankM;
    if (op::roundIndex(v, op::kStorage[b], j) != op::Idx::Ok) return true;
    k = j;
    return false;
}

// A label number read through memory; true where the jump reports an error.
inline bool labelThrough(double v, int32_t& k) {
    Long j = 0;
    if (op::roundIndex(v, 10000, j) != op::Idx::Ok) return true;
    k = j;
    return false;
}

}  // namespace

void programTextChanged() { ++textGeneration; }
bool decodedRuns() { return decodedOn; }
void setDecodedRuns(bool on) { decodedOn = on; }

DecodedProgram::DecodedProgram(Machine& m) : m_(m) { reset(); }

DecodedProgram::~DecodedProgram() = default;

bool DecodedProgram::fresh() const { return text_ == m_.PgTxt.data() && len_ == m_.PgLen && gen_ == textGeneration; }

void DecodedProgram::reset() {
    text_ = m_.PgTxt.data();
    len_ = m_.PgLen < 0 ? 0 : m_.PgLen;
    gen_ = textGeneration;
    pages_.clear();
    pages_.resize((static_cast<size_t>(len_) >> kPageBits) + 1);
    code_.clear();
    ++epoch_;
    // The form stays small beside the text: past the cap it starts afresh
    // (a long program that runs straight through needs no form at all).
    // 16384 instructions hold any loop; a long program keeps one for every
    // 1024 of its characters.
    cap_ = std::max<size_t>(size_t{1} << 14, static_cast<size_t>(len_) / 1024);
    code_.reserve(cap_);  // instructions stay where they are while the form lives
}

int32_t DecodedProgram::decode(int32_t p) {
    if (p < 0 || p >= len_) return 0;
    if (code_.size() >= cap_) reset();
    std::unique_ptr<int32_t[]>& page = pages_[static_cast<uint32_t>(p) >> kPageBits];
    if (!page) {
        page.reset(new int32_t[kPageMask + 1]);
        std::fill(page.get(), page.get() + kPageMask + 1, 0);
    }
    int32_t& slot = page[static_cast<uint32_t>(p) & kPageMask];

    // The decoder reads offsets from 0: cursor p (1-based, the last
    // position consumed) is offset p - 1.
    qdec::Ins q;
    qdec::decodeAt(m_.PgTxt.data(), 0, len_ - 1, p - 1, q);
    if (q.src < 0) {  // only blanks up to the end of the text
        slot = -1;
        return 0;
    }
    Ins d;
    d.c = q.c;
    d.src = q.src + 1;
    d.end = q.end + 1;
    d.k = q.k;
    d.exitAt = q.exitAt < 0 ? -1 : q.exitAt + 1;
    const bool direct = q.via == 0;
    switch (q.op) {
        case qdec::kLit:
            if (isDigit(q.c) && plainOperand(m_, d.end)) {
                d.op = kLit;
                d.v = static_cast<double>(q.v);  // up to 18 digits: the same rounding as the text reader
            }
            break;
        case qdec::kRclN:
        case qdec::kRclM:
        case qdec::kRclX:
        case qdec::kStoN:
        case qdec::kStoM:
        case qdec::kStoX:
        case qdec::kAddN:
        case qdec::kAddM:
        case qdec::kIncM:
        case qdec::kDecM:
        case qdec::kMem:
        case qdec::kRclInd:
        case qdec::kStoInd:
        case qdec::kMemInd:
            if (!plainOperand(m_, d.end)) break;
            d.mod = q.mod;
            if (!direct) {
                d.op = kMemInd;
                d.kind = static_cast<uint8_t>(q.c & ~0x20);
                d.via = q.via;
                break;
            }
            {
                const int b = q.c & ~0x20;
                d.op = b == 'N' ? kMemN : b == 'X' ? kMemX : kMemM;
                switch (q.op) {
                    case qdec::kRclN: d.op = kRclN; break;
                    case qdec::kStoN: d.op = kStoN; break;
                    case qdec::kAddN: d.op = kAddN; break;
                    case qdec::kRclM: d.op = kRclM; break;
                    case qdec::kStoM: d.op = kStoM; break;
                    case qdec::kAddM: d.op = kAddM; break;
                    case qdec::kIncM: d.op = kIncM; break;
                    default: break;
                }
            }
            break;
        case qdec::kLoop:
        case qdec::kLoopNI:
        case qdec::kLoopMI:
        case qdec::kLoopInd:
            if (digitsBefore(m_, d.end - 2) <= 18) {
                d.mod = q.mod;
                if (!direct) {
                    d.op = kLoopInd;
                    d.kind = q.kind;
                    d.via = q.via;
                    break;
                }
                d.op = q.kind == 'N' ? kLoopN : q.kind == 'X' ? kLoopX : kLoopM;
                if (q.op == qdec::kLoopNI) d.op = kLoopNI;
                if (q.op == qdec::kLoopMI) d.op = kLoopMI;
            }
            break;
        case qdec::kCondZ:
            d.op = kCond;
            d.mod = q.mod;
            break;
        case qdec::kCondz:
        case qdec::kCondzInd: {
            // The cell's digits end before the comparison ("=", "<", ">", "<=", ">=").
            const int32_t cmpLen = q.mod == qdec::kLe || q.mod == qdec::kGe ? 2 : 1;
            if (digitsBefore(m_, d.end - 1 - cmpLen) <= 18) {
                d.op = direct ? kCond : kCondInd;
                d.kind = q.kind;
                d.via = q.via;
                d.mod = q.mod;
            }
            break;
        }
        case qdec::kJmp:
        case qdec::kCall:
            if (direct && plainOperand(m_, d.end)) d.op = q.op == qdec::kJmp ? kJmp : kCall;
            break;
        case qdec::kJmpInd:
        case qdec::kCallInd:
            if (plainOperand(m_, d.end)) {
                d.op = q.op == qdec::kJmpInd ? kJmpInd : kCallInd;
                d.via = q.via;
            }
            break;
        case qdec::kRet: d.op = kRet; break;
        case qdec::kAddSub:
        case qdec::kMulDiv: d.op = kArith; break;
        default: break;
    }
    if (d.op == kNone) {
        d.c = static_cast<uint8_t>(0);  // the handler reads the character itself
        d.end = d.src;
    }
    code_.push_back(d);
    slot = static_cast<int32_t>(code_.size());
    return slot;
}

// Runs up to n decoded commands from PgPt on, one step each, and stops
// before the first one the character handler must run; returns how many
// ran. Each handler does what the command's character handler does on its
// way without an error, and gives up before changing anything where the
// handler would report one. The registers live in locals meanwhile.
int32_t DecodedProgram::runBatch(int32_t n) {
    Machine& m = m_;
    double x = m.X(), y = m.Y();
    Long ix = m.IntX();
    double nmbr = m.NmbrReg;  // the handlers leave the last number read there
    int32_t p = m.PgPt;
    double* const memN = m.MemN;
    double* const memX = m.MemX.data();
    Long* const memM = m.MemM;
    const Long* const lbl = m.LblTbl.data();
    Ins* code = code_.data();
    int32_t left = n;
    Ins* in;
    int32_t kk;  // the cell or label a command works on
    double ref;  // a cell or label number read through memory

    static const void* const labels[kOpCount] = {
        &&L_kNone,   &&L_kLit,     &&L_kRclN,    &&L_kStoN,   &&L_kAddN,    &&L_kRclM,   &&L_kStoM,
        &&L_kAddM,   &&L_kIncM,    &&L_kMemN,    &&L_kMemX,   &&L_kMemM,    &&L_kLoopNI, &&L_kLoopMI,
        &&L_kLoopN,  &&L_kLoopX,   &&L_kLoopM,   &&L_kCond,   &&L_kJmp,     &&L_kCall,   &&L_kRet,
        &&L_kMemInd, &&L_kLoopInd, &&L_kCondInd, &&L_kJmpInd, &&L_kCallInd, &&L_kArith};

    // Goes on at cursor `to`; `cache` keeps the instruction found there.
#define DEC_GO(to, cache)                      \
    do {                                       \
        p = (to);                              \
        if (--left == 0) goto out;             \
        if (in->cache) {                       \
            in = code + in->cache - 1;         \
        } else {                               \
            const uint32_t ep_ = epoch_;       \
            const int32_t e_ = find(p);        \
            if (e_ == 0) goto out;             \
            code = code_.data();               \
            if (ep_ == epoch_) in->cache = e_; \
            in = code + e_ - 1;                \
        }                                      \
        goto* labels[in->op];                  \
    } while (0)
#define DEC_NEXT() DEC_GO(in->end, nx)
#define DEC_EXIT()                    \
    do {                              \
        if (in->exitAt < 0) goto out; \
        DEC_GO(in->exitAt, ex);       \
    } while (0)
    // A jump to a position known only now: the last one is kept.
#define DEC_JUMP(to)             \
    do {                         \
        const int32_t t_ = (to); \
        if (in->jt != t_) {      \
            in->jx = 0;          \
            in->jt = t_;         \
        }                        \
        DEC_GO(t_, jx);          \
    } while (0)

    // The value of cell k of memory `via`: the cell or label it names.
#define DEC_VIA() (ref = in->via == 'N' ? memN[in->k] : in->via == 'X' ? memX[in->k] : static_cast<double>(memM[in->k]))

    if (n <= 0) return 0;
    {
        const int32_t e = find(p);
        if (e == 0) return 0;
        code = code_.data();
        in = code + e - 1;
    }
    goto* labels[in->op];

L_kNone:
    goto out;
L_kLit : {
    const double v = in->v;
    y = x;
    x = v;
    nmbr = v;
    if (v <= 2147483647.0) ix = static_cast<Long>(v);
    DEC_NEXT();
}
L_kRclN:
    nmbr = in->k;
    y = x;
    x = memN[in->k];
    DEC_NEXT();
L_kStoN:
    nmbr = in->k;
    memN[in->k] = x;
    DEC_NEXT();
L_kAddN : {
    nmbr = in->k;
    const double v = memN[in->k] + x;
    if (!std::isfinite(v)) goto out;
    memN[in->k] = v;
    DEC_NEXT();
}
L_kRclM:
    nmbr = in->k;
    y = x;
    ix = memM[in->k];
    x = ix;
    DEC_NEXT();
L_kStoM:
    nmbr = in->k;
    memM[in->k] = ix;
    DEC_NEXT();
L_kAddM : {
    nmbr = in->k;
    const int64_t v = static_cast<int64_t>(memM[in->k]) + ix;
    if (v < INT32_MIN || v > INT32_MAX) goto out;
    memM[in->k] = static_cast<Long>(v);
    DEC_NEXT();
}
L_kIncM : {
    nmbr = in->k;
    Long& cell = memM[in->k];
    if (cell == INT32_MAX) goto out;
    ++cell;
    DEC_NEXT();
}
L_kMemInd : {
    // As the memory commands find the cell: the bank's limit against the
    // value as it is, then the value rounded, halves to even (a whole
    // number from an M memory: within 0 and the limit).
    {
        const int32_t limit = in->kind == 'N' ? 2050 : in->kind == 'X' ? 1050 : 20050;
        if (in->via == 'M') {
            kk = memM[in->k];
            if (static_cast<uint32_t>(kk) > static_cast<uint32_t>(limit)) goto out;
        } else {
            DEC_VIA();
            if (!(ref <= limit)) goto out;
            ref = ref < -1 ? -1 : op::roundEven(ref);
            if (ref < 0) goto out;
            kk = static_cast<int32_t>(ref);
        }
    }
    if (in->kind == 'M') goto memM;
    goto memNX;
}
L_kMemM:
    kk = in->k;
memM : {
    nmbr = in->k;
    const bool upper = in->c == 'M';
    const int mod = in->mod;
    Long& cell = memM[kk];
    int64_t v;
    switch (mod) {
        case 0:
            if (upper) {
                y = x;
                ix = cell;
                x = cell;
            } else {
                cell = ix;
            }
            DEC_NEXT();
        case 'C':
            if (!upper) {
                const Long old = cell;
                cell = ix;
                ix = old;
                y = x;
                x = old;
            } else {
                y = x;
            }
            DEC_NEXT();
        case 'i': v = static_cast<int64_t>(cell) + ix; break;
        case 'd': v = static_cast<int64_t>(cell) - ix; break;
        case 'I': v = static_cast<int64_t>(cell) + 1; break;
        default: v = static_cast<int64_t>(cell) - 1; break;  // 'D'
    }
    if (v < INT32_MIN || v > INT32_MAX) goto out;
    if (upper && mod != 'i' && mod != 'd') y = x;
    cell = static_cast<Long>(v);
    DEC_NEXT();
}
L_kMemN:
L_kMemX:
    kk = in->k;
memNX : {
    nmbr = in->k;
    const bool upper = in->c == 'N' || in->c == 'X';
    const int mod = in->mod;
    double& cell = (in->c & ~0x20) == 'N' ? memN[kk] : memX[kk];
    double v;
    switch (mod) {
        case 0:
            if (upper) {
                y = x;
                x = cell;
            } else {
                cell = x;
            }
            DEC_NEXT();
        case 'C':
            if (!upper) {
                const double old = cell;
                cell = x;
                y = x;
                x = old;
            } else {
                y = x;
            }
            DEC_NEXT();
        case 'i': v = cell + x; break;
        case 'd': v = cell - x; break;
        case 'I': v = cell + 1; break;
        default: v = cell - 1; break;  // 'D'
    }
    if (!std::isfinite(v)) goto out;
    if (upper && mod != 'i' && mod != 'd') y = x;
    cell = v;
    DEC_NEXT();
}
L_kLoopNI : {
    nmbr = in->k;
    double& cnt = memN[in->k];
    if (cnt == x) DEC_EXIT();
    const double v = cnt + 1.0;
    if (!std::isfinite(v)) goto out;
    cnt = v;
    DEC_NEXT();
}
L_kLoopMI : {
    nmbr = in->k;
    Long& cnt = memM[in->k];
    if (cnt == ix) DEC_EXIT();
    if (cnt == INT32_MAX) goto out;
    ++cnt;
    DEC_NEXT();
}
L_kLoopInd:
    // As the loop heads and compares find the cell: the value rounded,
    // halves to even, within the bank's storage.
    if (indexThrough(in, DEC_VIA(), kk)) goto out;
    if (in->kind == 'M') goto loopM;
    goto loopNX;
L_kLoopM:
    kk = in->k;
loopM : {
    nmbr = in->k;
    Long& cnt = memM[kk];
    if (cnt == ix) DEC_EXIT();
    const int64_t step = in->mod == 'I' ? 1 : in->mod == 'D' ? -1 : memM[0];
    const int64_t v = cnt + step;
    if (v < INT32_MIN || v > INT32_MAX) goto out;
    cnt = static_cast<Long>(v);
    DEC_NEXT();
}
L_kLoopN:
L_kLoopX:
    kk = in->k;
loopNX : {
    nmbr = in->k;
    const bool isN = in->op == kLoopN || (in->op == kLoopInd && in->kind == 'N');
    double& cnt = isN ? memN[kk] : memX[kk];
    if (cnt == x) DEC_EXIT();
    const double step = in->mod == 'I' ? 1.0 : in->mod == 'D' ? -1.0 : (isN ? memN[0] : memX[0]);
    const double v = cnt + step;
    if (!std::isfinite(v)) goto out;
    cnt = v;
    DEC_NEXT();
}
L_kCondInd:
    if (in->via == 'M' && in->kind == 'M') {  // a whole number within the bank's storage
        kk = memM[in->k];
        if (static_cast<uint32_t>(kk) > static_cast<uint32_t>(op::kStorage[op::kBankM])) goto out;
        goto cond;
    }
    if (indexThrough(in, DEC_VIA(), kk)) goto out;
    goto cond;
L_kCond:
    kk = in->k;
cond : {
    if (in->kind) nmbr = in->k;
    double v = 0;
    if (in->kind == 'N') v = memN[kk];
    else if (in->kind == 'X') v = memX[kk];
    else if (in->kind == 'M') v = static_cast<double>(memM[kk]);
    bool holds;
    switch (in->mod) {
        case qdec::kEq: holds = v == x; break;
        case qdec::kLt: holds = v < x; break;
        case qdec::kGt: holds = v > x; break;
        case qdec::kLe: holds = v <= x; break;
        default: holds = v >= x; break;
    }
    if (holds) DEC_NEXT();
    DEC_EXIT();
}
L_kJmpInd:
    if (labelThrough(DEC_VIA(), kk)) goto out;
    goto jmp;
L_kJmp:
    kk = in->k;
jmp : {
    nmbr = in->k;
    const Long to = lbl[kk];
    if (to == 0) goto out;
    DEC_JUMP(to);
}
L_kCallInd:
    if (labelThrough(DEC_VIA(), kk)) goto out;
    goto call;
L_kCall:
    kk = in->k;
call : {
    nmbr = in->k;
    const Long to = lbl[kk];
    if (to == 0 || m.CallN >= 100) goto out;
    m.CallN += 1;
    m.CallStck[static_cast<size_t>(m.CallN)] = in->end;
    DEC_JUMP(to);
}
L_kArith : {
    // As the operator's handler: the pending * or / first, then the
    // pending + or -; an error in either leaves everything to the handler.
    const char16_t c = in->c, xd = m.Ch4XD, pm = m.Ch4PM;
    const bool pmOrEq = c == u'+' || c == u'-' || c == u'=';
    double v = x;
    if (xd == u'*' || xd == u'/') {
        if (xd == u'*') {
            v = y * v;
        } else {
            if (v == 0) goto out;
            v = y / v;
        }
        if (!std::isfinite(v)) goto out;
    }
    if (pmOrEq && (pm == u'+' || pm == u'-')) {
        v = pm == u'+' ? m.AddReg() + v : m.AddReg() - v;
        if (!std::isfinite(v)) goto out;
    }
    x = v;
    if (!pmOrEq) {
        m.Ch4XD = c;
    } else {
        if (xd == u'*' || xd == u'/') m.Ch4XD = kDone;
        if (c == u'=') {
            m.Ch4PM = kDone;
            if (inLongRange(x)) ix = toLong(x);
        } else {
            m.Ch4PM = c;
            m.AddReg() = x;
        }
    }
    DEC_NEXT();
}
L_kRet : {
    if (m.CallN < 1 || m.CallN > 100) goto out;
    const Long to = m.CallStck[static_cast<size_t>(m.CallN)];
    m.CallN -= 1;
    DEC_JUMP(to);
}
#undef DEC_GO
#undef DEC_NEXT
#undef DEC_EXIT
#undef DEC_JUMP
#undef DEC_VIA

out:
    m.X() = x;
    m.Y() = y;
    m.IntX() = ix;
    m.NmbrReg = nmbr;
    m.PgPt = p;
    return n - left;
}

}  // namespace miqor
