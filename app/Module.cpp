/*
 * Opens a shared library from the running program's own folder, with all symbols bound at once and
 * kept local, and looks up entry points in it; nothing here closes the library.
 */
#include "Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace miqor {

namespace {

std::string ownFolder() {
    char buf[PATH_MAX];
    // readlink does not terminate the text, so the copy uses the returned length n. Any failure,
    // or a path with no slash, falls back to ".".
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

bool Module::load(const std::string& file, const std::string& what, std::string& err) {
    path_ = ownFolder() + "/" + file;
    what_ = what;
    lib_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib_) {
        const char* e = dlerror();
        err = "cannot load " + what + ": " + std::string(e ? e : path_);
        return false;
    }
    return true;
}

void* Module::symbol(const char* name) const { return lib_ ? dlsym(lib_, name) : nullptr; }

}  // namespace miqor
