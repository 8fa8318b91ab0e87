// The database window of miqor-run lives in a module of its own
// (libmiqor-db.so beside the runner), loaded only when a run has --do steps.
#pragma once
#include <string>
#include <vector>

#include "Module.h"

namespace miqor {

class Machine;

extern "C" {
// Starts the database logic on the machine; the answers are those of --answer.
typedef void* (*DbOpenFn)(Machine* m, int* argc, char** argv, const char* const* answers, int n);
// One --do step: 0 carried out, 1 not the database window's, 2 unknown name or key.
// The verb "menu!" runs a database item even while the window is not in use.
typedef int (*DbStepFn)(void* handle, const char* verb, const char* rest);
typedef void (*DbCloseFn)(void* handle);
// The runner's own services for the files named in grid cells (a db::ShowPort).
typedef void (*DbShowPortFn)(void* handle, void* port);
}

class DbModule {
public:
    bool load(Machine& m, int& argc, char** argv, const std::vector<std::string>& answers, std::string& err);
    int step(const std::string& verb, const std::string& rest) {
        return handle_ ? step_(handle_, verb.c_str(), rest.c_str()) : 1;
    }
    bool loaded() const { return handle_ != nullptr; }
    void setShowPort(void* port);
    ~DbModule();

private:
    Module lib_;
    void* handle_ = nullptr;
    DbStepFn step_ = nullptr;
    DbCloseFn close_ = nullptr;
};

}  // namespace miqor
