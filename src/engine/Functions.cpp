// Function commands.
#include "engine/Machine.h"

namespace miqor {

void Machine::FX() { FXTr = 0; }
void Machine::HyprFn() { unknownChar(); }

}  // namespace miqor
