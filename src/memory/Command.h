// A command line split into its arguments as the desktop's launcher does it
// without a shell: blanks separate, double quotes group, and three quotes in
// a row stand for one literal quote. Empty arguments are dropped. No
// variables, wildcards or redirection.
#pragma once
#include <string>
#include <vector>

namespace miqor {

std::vector<std::u16string> splitCommand(const std::u16string& line);

}  // namespace miqor
