// Graph commands after "g".
#include "engine/Machine.h"

namespace miqor {

void Machine::GrfCmd(char16_t) { unknownChar(); }

}  // namespace miqor
