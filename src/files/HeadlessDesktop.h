// The desktop of the headless runner: programs really start (detached);
// the session end and the program end are only recorded.
#pragma once
#include "files/Desktop.h"

namespace miqor {

class HeadlessDesktop : public Desktop {
public:
    LaunchResult launch(const std::vector<std::u16string>& argv, const std::u16string& workDir, int layout,
                        std::u16string& err) override {
        (void)layout;
        return spawnDetached(argv, workDir, err);
    }
    bool endSession(SessionRequest r, std::u16string& err) override {
        (void)err;
        requested = r;
        return true;
    }
    void quit() override { quitRequested = true; }

    SessionRequest requested = SessionRequest::None;
    bool quitRequested = false;
};

}  // namespace miqor
