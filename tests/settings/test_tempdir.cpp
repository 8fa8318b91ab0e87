// The private temporary folder goes also when the process ends through
// exit() without the window's own end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "settings/TempDir.h"

namespace fs = std::filesystem;

TEST(TempDirDeathTest, AnExitRemovesTheFolderAndWhatWasPutThere) {
    char t[] = "/tmp/miqor-test-XXXXXX";
    ASSERT_NE(::mkdtemp(t), nullptr);
    const std::string base = t;
    std::ofstream(base + "/other") << "not ours";
    EXPECT_EXIT(
        {
            auto* d = new miqor::TempDir;  // never destroyed
            if (!d->make(base)) std::exit(4);
            std::ofstream(d->path() + "x.tmp") << "1";
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(base)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"other"});
    fs::remove_all(base);
}
