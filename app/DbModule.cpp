#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "DbPlugin.h"

namespace miqor {

namespace {

std::string ownFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

bool DbModule::load(Machine& m, int& argc, char** argv, const std::vector<std::string>& answers, std::string& err) {
    const std::string path = ownFolder() + "/libmiqor-db.so";
    lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib_) {
        const char* e = dlerror();
        err = "cannot load the database support: " + std::string(e ? e : path);
        return false;
    }
    auto open = reinterpret_cast<DbOpenFn>(dlsym(lib_, "miqorDbOpen"));
    step_ = reinterpret_cast<DbStepFn>(dlsym(lib_, "miqorDbStep"));
    close_ = reinterpret_cast<DbCloseFn>(dlsym(lib_, "miqorDbClose"));
    std::vector<const char*> a;
    for (const auto& s : answers) a.push_back(s.c_str());
    if (!open || !step_ || !close_ ||
        !(handle_ = open(&m, &argc, argv, a.data(), static_cast<int>(a.size())))) {
        err = "the database support in " + path + " does not start";
        return false;
    }
    return true;
}

void DbModule::setShowPort(void* port) {
    if (!handle_) return;
    if (auto f = reinterpret_cast<DbShowPortFn>(dlsym(lib_, "miqorDbShowPort"))) f(handle_, port);
}

// The module stays loaded to the end of the process (Qt's clean-up at exit).
DbModule::~DbModule() {
    if (handle_) close_(handle_);
}

}  // namespace miqor
