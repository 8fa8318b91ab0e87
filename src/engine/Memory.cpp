// Memory commands N, n, M, m, X, x.
#include "engine/Machine.h"

namespace miqor {

void Machine::Mmry() { unknownChar(); }

}  // namespace miqor
