// A command line split into its arguments as a desktop program does it
// without a shell: blanks separate, double quotes group ("" inside quotes
// is one quote). No variables, wildcards or redirection.
#pragma once
#include <string>
#include <vector>

namespace miqor {

std::vector<std::u16string> splitCommand(const std::u16string& line);

}  // namespace miqor
