#include "settings/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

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

// The folders in use. A process that ends through exit() without the
// window's own end (the window system's connection broke, say) removes
// them all the same.
std::vector<TempDir*>& live() {
    static std::vector<TempDir*>* const v = [] {
        auto* l = new std::vector<TempDir*>;
        std::atexit([] {
            const std::vector<TempDir*> now = live();
            for (TempDir* t : now) t->remove();
        });
        return l;
    }();
    return *v;
}
}  // namespace

TempDir::~TempDir() { remove(); }

bool TempDir::make(const std::string& base) {
    remove();
    fellBack_ = false;
    if (!base.empty()) {
        path_ = tryMake(base);
        fellBack_ = path_.empty();
    }
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    if (path_.empty() && rt && *rt) path_ = tryMake(rt);
    if (path_.empty()) path_ = tryMake("/tmp");
    if (!path_.empty()) live().push_back(this);
    return !fellBack_ && !path_.empty();
}

void TempDir::remove() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
    std::erase(live(), this);
}

}  // namespace miqor
