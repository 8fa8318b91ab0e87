// The native engine's shared library, loaded by name at run time.
#pragma once
#include <string>
#include <vector>

#include "native/qor/SbDl.h"

namespace miqor {

class NativeLib {
public:
    static constexpr const char* kFileName = "libqor.so";
    // Platform error numbers of a failed load: library not found, entry
    // point not found.
    static constexpr int kErrNoLibrary = 53;
    static constexpr int kErrNoEntry = 453;

    // Where to look. An empty folder list with searchPath = true asks only
    // the dynamic linker's default search path.
    struct Places {
        std::vector<std::string> dirs;
        bool searchPath = true;
    };
    // The default order: the folder named by MIQOR_QOR_DIR alone when that
    // variable is set; else the executable's folder, the build's library
    // folder, then the default search path.
    static Places defaultPlaces();

    NativeLib() = default;
    explicit NativeLib(Places p) : places_(std::move(p)), custom_(true) {}
    ~NativeLib();
    NativeLib(const NativeLib&) = delete;
    NativeLib& operator=(const NativeLib&) = delete;

    // Loads once; later calls return the first outcome.
    bool load();
    SbDlFn entry() const { return fn_; }
    bool loaded() const { return fn_ != nullptr; }
    // After a failed load: number (kErrNoLibrary, kErrNoEntry) and text.
    int errNmbr() const { return errNmbr_; }
    const std::string& error() const { return error_; }
    // The file that was loaded.
    const std::string& path() const { return path_; }

private:
    Places places_;
    bool custom_ = false;
    bool tried_ = false;
    void* handle_ = nullptr;
    SbDlFn fn_ = nullptr;
    int errNmbr_ = 0;
    std::string error_, path_;
};

}  // namespace miqor
