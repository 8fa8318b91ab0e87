// Command groups that belong to subsystems: the owning subsystem carries
// them out; without one the character is reported as unknown, so programs
// that use them stop with a clear message.
#include "engine/Machine.h"

namespace miqor {

void Machine::TimerTr() {
    if (!subs.command(*this, PgCh)) unknownChar();
}
void Machine::TmpSetTr() {
    // The five characters after "#" name the setting; the subsystem that
    // owns it reads a text value itself.
    const Long nameEnd = PgPt + 5;
    std::u16string name = PgTxt.substr(static_cast<size_t>(PgPt), 5);
    PgPt = nameEnd;
    PgCh = at(PgPt);
    if (subs.tempSetting(*this, name, u"")) return;
    if (AbortCd) return;
    PgPt = nameEnd + 1;
    Err(ek::ErMsg, u"#_", u"SetTmpCh");
}
void Machine::DateTr() {
    if (!subs.command(*this, PgCh)) unknownChar();
}

}  // namespace miqor
