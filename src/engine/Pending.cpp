// Command groups that are not available yet: they report the character as
// unknown, so programs that use them stop with a clear message.
#include "engine/Machine.h"

namespace miqor {

void Machine::CntrlTr() { unknownChar(); }
void Machine::TimerTr() { unknownChar(); }
void Machine::RecTr() { unknownChar(); }
void Machine::TmpSetTr() {
    PgCh = u'#';
    unknownChar();
}
void Machine::DateTr() { unknownChar(); }

}  // namespace miqor
