#include "comm/WorkFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace miqor {

namespace {
// Creates dir and its missing parents (new ones 0700); true when it is a
// directory afterwards.
bool makePath(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of our own in the system's temporary folder: ours, not a link,
// open to us only.
std::string privateTemp() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = std::string(t && *t == '/' ? t : "/tmp") + "/miqor-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return {};
    return dir;
}
}  // namespace

std::string commWorkFolder(const std::string& setting) {
    std::string dir = setting;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base = (xdg && *xdg == '/')     ? std::string(xdg)
                           : (home && *home == '/') ? std::string(home) + "/.local/share"
                                                    : std::string();
        dir = base.empty() ? std::string() : base + "/miqor";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Never the root or a relative place: the files would land anywhere.
    if (dir.size() > 1 && dir[0] == '/' && makePath(dir)) return dir;
    return privateTemp();
}

}  // namespace miqor
