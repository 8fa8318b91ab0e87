#include "settings/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace miqor {

namespace {
std::string tryMake(const std::string& base) {
    if (base.empty()) return {};
    std::string t = base;
    if (t.back() != '/') t += '/';
    t += "miqor-XXXXXX";
    if (::mkdtemp(t.data()) == nullptr) return {};
    return t + "/";
}
}  // namespace

TempDir::~TempDir() { remove(); }

bool TempDir::make(const std::string& base) {
    remove();
    fellBack_ = false;
    if (!base.empty()) {
        path_ = tryMake(base);
        if (!path_.empty()) return true;
        fellBack_ = true;
    }
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    if (rt && *rt) path_ = tryMake(rt);
    if (path_.empty()) path_ = tryMake("/tmp");
    return !fellBack_ && !path_.empty();
}

void TempDir::remove() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

}  // namespace miqor
