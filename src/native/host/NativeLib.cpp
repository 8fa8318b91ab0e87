/*
 * Finds and opens the native engine library once and resolves its entry point. load takes its
 * folders from defaultPlaces unless custom places were set. It tries the first folder holding the
 * file and uses the system search path only when none did. The handle stays open until
 * destruction. On failure, errNmbr_ and error_ record the reason and the places tried.
 */
#include "native/host/NativeLib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace miqor {

namespace {

std::string exeDir() {
    char buf[PATH_MAX];
    // readlink does not add a terminator, so the length it returns builds the string. Failure
    // gives "" and no folder is added.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string p(buf, static_cast<size_t>(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

bool isFile(const std::string& p) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

NativeLib::Places NativeLib::defaultPlaces() {
    Places p;
    // A non-empty MIQOR_QOR_DIR is the only place looked in, and the system search path is turned
    // off.
    if (const char* d = std::getenv("MIQOR_QOR_DIR"); d && *d) {
        p.dirs.emplace_back(d);
        p.searchPath = false;
        return p;
    }
    std::string e = exeDir();
    if (!e.empty()) p.dirs.push_back(e);
#ifdef MIQOR_QOR_BUILD_DIR
    // Programs of the build tree also look in its library folder; an
    // installed program never reaches back into the tree it was built in.
    if (std::string b = MIQOR_QOR_BUILD_DIR; !b.empty() && b != e) {
        // With b "/x/build/lib", root is "/x/build/", so only programs under "/x/build/" use the
        // build folder.
        std::string root = b.substr(0, b.rfind('/') + 1);
        if (!root.empty() && e.compare(0, root.size(), root) == 0) p.dirs.push_back(b);
    }
#endif
    p.searchPath = true;
    return p;
}

NativeLib::~NativeLib() {
    if (handle_) ::dlclose(handle_);
}

bool NativeLib::load() {
    // Later calls repeat the first result without searching again.
    if (tried_) return fn_ != nullptr;
    tried_ = true;
    Places pl = custom_ ? places_ : defaultPlaces();
    std::string tried, lastErr;
    auto attempt = [&](const std::string& name) {
        ::dlerror();
        void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = ::dlerror();
            lastErr = e ? e : "dlopen failed";
            return false;
        }
        handle_ = h;
        path_ = name;
        return true;
    };
    for (const std::string& d : pl.dirs) {
        std::string f = d + (d.empty() || d.back() == '/' ? "" : "/") + kFileName;
        tried += "\n  " + f;
        // A file that exists but does not load (wrong format, missing
        // dependency) is reported as it is rather than passed over.
        if (isFile(f)) {
            if (attempt(f)) break;
            // The search stops at the first folder holding the file, whether or not it loaded.
            break;
        }
    }
    // The system search path is tried only when no folder held the file.
    if (!handle_ && lastErr.empty() && pl.searchPath) {
        tried += std::string("\n  ") + kFileName + " (default search path)";
        attempt(kFileName);
    }
    if (!handle_) {
        errNmbr_ = kErrNoLibrary;
        error_ = std::string("cannot load the native engine ") + kFileName;
        if (!lastErr.empty()) error_ += ": " + lastErr;
        error_ += "; looked in:" + tried;
        return false;
    }
    ::dlerror();
    void* sym = ::dlsym(handle_, qor::kEntryName);
    if (!sym) {
        const char* e = ::dlerror();
        errNmbr_ = kErrNoEntry;
        error_ = std::string("entry point ") + qor::kEntryName + " not found in " + path_;
        if (e) error_ += std::string(": ") + e;
        ::dlclose(handle_);
        // The handle is closed and cleared, so the destructor does not close it again.
        handle_ = nullptr;
        return false;
    }
    fn_ = reinterpret_cast<SbDlFn>(sym);
    return true;
}

}  // namespace miqor
