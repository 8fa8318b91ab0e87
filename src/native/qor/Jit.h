// Machine code for hot loops of the decoded program.
//
// A loop closed by a backward jump, or a routine that calls reach, is
// compiled once it runs often: the instructions reachable from its start
// (conditions both ways, calls, and returns to the places calls among them
// return to) become x86-64 code that keeps X, Y and the sum register on the
// x87 stack and counts steps as the decoded loop does. Every check that
// the compiled code does not take on itself (the step period, a changed
// label, a stop key, an index out of range, a division by zero, pending
// operators other than none, a return elsewhere, an instruction it does not
// compile) leaves to the decoded loop before the instruction concerned,
// with every register, counter and memory as the decoded loop would have
// them there. The decoded loop is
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

// What the compiler reads: the decoded instructions, the region's bounds,
// the label table and the map from cursors to instructions (-1: none).
struct Env {
  const qdec::Ins* code;
  int32_t ncode, start, lim;
  const int32_t* lbl;
  const void* form;
  int32_t (*at)(const void* form, int32_t cursor);
};

struct Trace;
using Fn = int32_t (*)(Ctx*);

// Whether this build compiles at all.
bool available();
// Code for the instructions reachable from code[entry]; it returns the
// index of the instruction the decoded loop goes on with. Null where
// nothing could be compiled.
Trace* compile(const Env& env, int32_t entry);
Fn entry(const Trace* t);
void release(Trace* t);

}  // namespace qor::jit
