// The runner's support modules (pictures, the serial line, the database
// window) are shared libraries beside it, loaded only when a run needs
// them, so that a plain run starts without Qt and its libraries. A loaded
// module stays loaded to the end of the process: Qt's clean-up at exit may
// still run code of it.
#pragma once
#include <string>

namespace miqor {

class Module {
public:
    // Loads `file` from the runner's own folder; false with a message that
    // names `what` ("the picture support").
    bool load(const std::string& file, const std::string& what, std::string& err);
    // An entry point by its C name; null when the module lacks it.
    template <class Fn> Fn entry(const char* name) const { return reinterpret_cast<Fn>(symbol(name)); }
    // The message for a module that loaded but does not start.
    std::string notStarted() const { return what_ + " in " + path_ + " does not start"; }

private:
    void* symbol(const char* name) const;
    void* lib_ = nullptr;
    std::string path_, what_;
};

}  // namespace miqor
