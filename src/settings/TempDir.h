// The private temporary folder of one program run: "miqor-XXXXXX" (mode
// 0700) under the TmpDr setting when it is set and usable, else under
// $XDG_RUNTIME_DIR, else /tmp. Making it is the folder test of the
// start-up; the end of the program removes it with what the program put
// there, and nothing else.
#pragma once
#include <string>

namespace miqor {

class TempDir {
public:
    TempDir() = default;
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Makes the folder under `base` (empty: automatic). False when base was
    // given but is not usable; the folder is then made automatically and
    // fellBack() says so. False with path() empty when nothing worked.
    bool make(const std::string& base);
    bool fellBack() const { return fellBack_; }
    // The folder with a trailing "/" ("" before make()).
    const std::string& path() const { return path_; }
    // Removes the folder and its contents (only this program's folder).
    void remove();

private:
    std::string path_;
    bool fellBack_ = false;
};

}  // namespace miqor
