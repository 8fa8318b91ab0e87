// Jumps, calls, loops and compares.
#include "engine/Machine.h"

namespace miqor {

void Machine::Cnt1() { unknownChar(); }
void Machine::CntL() { unknownChar(); }
void Machine::CntZ() { unknownChar(); }

}  // namespace miqor
