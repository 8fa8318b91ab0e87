// The database window's dialogs answered from lists, as miqor-run's
// --answer does: message boxes in order (none left: No/Cancel), file
// dialogs from a queue (none left: cancelled).
#pragma once
#include <deque>
#include <string>

#include "database/Database.h"

namespace miqor::test {

struct FakeDbWindow : db::DbWindowPort {
    std::deque<bool> answers;
    std::deque<std::u16string> files;
    int focused = 0;
    bool visible = false;
    bool ask(const std::u16string&, bool, bool) override {
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    bool openFile(const std::u16string&, std::u16string& path) override { return next(path); }
    bool saveFile(const std::u16string&, std::u16string& path) override { return next(path); }
    void focus(int which) override { focused = which; }
    void showWindow(bool shown) override { visible = shown; }
    bool next(std::u16string& path) {
        if (files.empty()) return false;
        path = files.front();
        files.pop_front();
        return true;
    }
};

}  // namespace miqor::test
