#include "comm/WorkFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace miqor {

std::string commWorkFolder(const std::string& setting) {
    std::string dir = setting;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base = (xdg && *xdg) ? std::string(xdg) : std::string(home ? home : "/tmp") + "/.local/share";
        ::mkdir(base.c_str(), 0700);
        dir = base + "/miqor";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st{};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return dir;
}

}  // namespace miqor
