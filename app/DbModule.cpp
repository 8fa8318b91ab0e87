/*
 * Loads the database module, fetches its open, step and close entry points and starts it with the
 * --answer texts; the handle is closed when the module object is destroyed, and the show-port
 * entry is looked up only when setShowPort is called.
 */
#include "DbPlugin.h"

namespace miqor {

bool DbModule::load(Machine& m, int& argc, char** argv, const std::vector<std::string>& answers, std::string& err) {
    if (!lib_.load("libmiqor-db.so", "the database support", err)) return false;
    auto open = lib_.entry<DbOpenFn>("miqorDbOpen");
    step_ = lib_.entry<DbStepFn>("miqorDbStep");
    close_ = lib_.entry<DbCloseFn>("miqorDbClose");
    std::vector<const char*> a;
    for (const auto& s : answers) a.push_back(s.c_str());
    // The pointers in `a` borrow from `answers`, so they are valid only during this call;
    // miqorDbOpen copies them. Because of short-circuiting, handle_ is set only after close_ has
    // been checked.
    if (!open || !step_ || !close_ || !(handle_ = open(&m, &argc, argv, a.data(), static_cast<int>(a.size())))) {
        err = lib_.notStarted();
        return false;
    }
    return true;
}

void DbModule::setShowPort(void* port) {
    if (!handle_) return;
    if (auto f = lib_.entry<DbShowPortFn>("miqorDbShowPort")) f(handle_, port);
}

DbModule::~DbModule() {
    if (handle_) close_(handle_);
}

}  // namespace miqor
