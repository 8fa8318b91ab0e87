// Machine code for hot loops of the decoded program.
//
// A loop closed by a backward jump is compiled, once it runs often, along
// the path one pass takes through it (calls and returns inside it
// included) into x86-64 code that keeps X, Y and the sum register on the
// x87 stack. The code runs whole passes while the step period leaves room
// for one; every check that could end differently than on that path (a
// loop or condition taking the other way, a changed label, a stop key, an
// index out of range, a division by zero) leaves to the decoded loop
// before the instruction concerned, with every register, counter and
// memory as the decoded loop would have them there. The decoded loop is
// the reference; where no code generator is built in, nothing is compiled.
#pragma once

#include <cstdint>

#include "Decode.h"
#include "Ext.h"

namespace qor::jit {

// The registers of the decoded loop while compiled code runs.
struct Ctx {
  LD x, y, s;
  int32_t ix, st, per, op, ng, pad0;
  double* memN;
  int32_t* memM;
  uint8_t* memX;
  int32_t* lbl;
  int32_t* stop;
  int32_t* calls;
  int32_t* sts;
  const void* consts;  // set by the compiled code itself
  double tmp;
};

// One instruction of the path: its index, whether it leaves the way its
// exit goes (conditions), and the cursor a jump, call or return must find.
struct Step {
  int32_t idx;
  int32_t dir;
  int32_t expect;
};

struct Trace;
using Fn = int32_t (*)(Ctx*);

// Whether this build compiles at all.
bool available();
// Code for the path of n steps starting at instruction path[0].idx and
// closed by the jump path[n - 1] back to it; start and lim are the region's
// bounds. Null where some instruction is not compiled.
Trace* compile(const qdec::Ins* code, const Step* path, int n, int32_t start, int32_t lim);
Fn entry(const Trace* t);
void release(Trace* t);

}  // namespace qor::jit
