// The "%" control commands: the word after "%" is read by ChrTr2 and
// carried out by CntrlWord. The rows that work on the machine itself (memory
// clears, text memories, the data box, the clipboard, the graph area) are
// done here; every other word goes to the registered subsystems, and a word
// that none of them owns is the error "%_".
#pragma once
#include <string>

namespace miqor {

class Machine;

// Carries out one control word (without the "%"). Timers call this too.
void CntrlWord(Machine& m, const std::u16string& word);

}  // namespace miqor
