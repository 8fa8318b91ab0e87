// The folder of work files and received files: the folder setting when one
// is set, else $XDG_DATA_HOME/miqor (created with mode 0700). Empty when it
// cannot be made.
#pragma once
#include <string>

namespace miqor {
std::string commWorkFolder(const std::string& setting);
}
