// A desktop that starts nothing: it records what it was asked, and answers
// the launch of a program named "missing..." with not-found.
#pragma once
#include <string>
#include <vector>

#include "files/Desktop.h"

namespace miqor::test {

class FakeDesktop : public Desktop {
public:
    LaunchResult launch(const std::vector<std::u16string>& argv, const std::u16string& workDir, int layout,
                        std::u16string& err) override {
        (void)workDir;
        lastLayout = layout;
        if (!argv.empty() && argv[0].rfind(u"missing", 0) == 0) {
            err = u"No such file or directory";
            return LaunchResult::NotFound;
        }
        started.push_back(argv);
        return LaunchResult::Ok;
    }
    bool endSession(SessionRequest r, std::u16string& err) override {
        asked.push_back(r);
        if (!answerYes) err = u"キャンセル";
        return answerYes;
    }
    void quit() override { ++quits; }

    std::vector<std::vector<std::u16string>> started;
    std::vector<SessionRequest> asked;
    bool answerYes = true;
    int quits = 0;
    int lastLayout = -1;
};

}  // namespace miqor::test
