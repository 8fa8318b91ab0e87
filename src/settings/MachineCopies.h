// The settings whose current copy the machine itself holds (it reads them
// at every step or command). One table maps their keys to the machine's
// members, so that the settings subsystem can read and set them.
#pragma once
#include <string>

#include "settings/IniFile.h"

namespace miqor {

class Machine;

// True when the machine holds key i; `out` gets its value.
bool machineGet(const Machine& m, int i, IniValue& out);
// Sets the machine's copy of key i; false when the machine holds none.
bool machineSet(Machine& m, int i, const IniValue& v);
// The machine's initial copies that it keeps itself (the graph area's).
void machineSetInitial(Machine& m, const IniValues& init);

}  // namespace miqor
