// The folder of work files and received files: the folder setting when one
// is set, else $XDG_DATA_HOME/miqor (created with its parents, mode 0700);
// when that cannot be made, a private folder in the system's temporary
// folder. Empty only when none can be made.
#pragma once
#include <string>

namespace miqor {
std::string commWorkFolder(const std::string& setting);
}
