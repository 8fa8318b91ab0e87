// Command groups that belong to subsystems: the owning subsystem carries
// them out; without one the character is reported as unknown, so programs
// that use them stop with a clear message.
#include "engine/Machine.h"

namespace miqor {

void Machine::TimerTr() {
    if (!subs.command(*this, PgCh)) unknownChar();
}
void Machine::RecTr() {
    if (!subs.command(*this, PgCh)) unknownChar();
}
void Machine::TmpSetTr() {
    PgCh = u'#';
    unknownChar();
}
void Machine::DateTr() {
    if (!subs.command(*this, PgCh)) unknownChar();
}

}  // namespace miqor
