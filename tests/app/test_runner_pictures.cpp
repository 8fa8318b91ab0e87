// miqor-run's picture steps and its "pictures" key, with real decoding.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FakePicturePlatform.h"

namespace {

struct Result {
    int code;
    std::string out;
};

Result run(const std::string& args) {
    std::string cmd = std::string("QT_QPA_PLATFORM=offscreen \"") + MIQOR_RUN + "\" " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

std::string tempFile(const std::string& name, const std::string& bytes) {
    std::string path = testing::TempDir() + "runner-pict-" + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }

}  // namespace

TEST(RunnerPictures, StepsOpenZoomMoveAndCombine) {
    const std::string bmp = tempFile("a.bmp", miqor::test::bmpFile(100, 50));
    const std::string prog = tempFile("p.txt", "1=");
    auto r = run("--json --do \"menu AddPctrOpn " + bmp + "\" --do \"menu AddPctrX 2\" --do \"key Alt+Right\" " +
                 prog);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r.out, "\"BxPctrVVsbl\":2")) << r.out;
    EXPECT_TRUE(has(r.out, "\"AddPctrBx\":{\"visible\":true,\"left\":4800,\"top\":0,\"width\":3000,\"height\":1500}"))
        << r.out;
    EXPECT_TRUE(has(r.out, "\"master\":{\"width\":1500,\"height\":750}")) << r.out;
    EXPECT_TRUE(has(r.out, "\"AddPctrFOpnDlg\":1")) << r.out;
    EXPECT_TRUE(has(r.out, "\"TPOpen\":\"p\"")) << r.out;
    // F8 paints and hides; a cancelled dialog (no ARG) changes nothing.
    r = run("--json --do \"menu AddPctrOpn " + bmp + "\" --do \"key F8\" --do \"menu PctrOpnCpy\" " + prog);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r.out, "\"BxPctrVVsbl\":-1")) << r.out;
    EXPECT_TRUE(has(r.out, "\"PctrFlName\":\"\"")) << r.out;
}

TEST(RunnerPictures, AFileThatDoesNotDecodeIsAReport) {
    const std::string bad = tempFile("bad.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03", 12) +
                                                    std::string(40, '\x55'));
    const std::string prog = tempFile("q.txt", "1=");
    auto r = run("--json --do \"menu PctrOpnCpy " + bad + "\" " + prog);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r.out, "\"proc\":\"PctrFOpn\"")) << r.out;
    EXPECT_TRUE(has(r.out, "\"PctrFlName\":\"\"")) << r.out;
    EXPECT_EQ(run("--do \"menu NoSuchPicture\" " + prog).code, 2);
}

// The additional box is the print window's third picture source.
TEST(RunnerPictures, TheAdditionalBoxPrints) {
    const std::string bmp = tempFile("add.bmp", miqor::test::bmpFile(120, 60));
    const std::string prog = tempFile("pr.txt", "1=");
    const std::string pdf = tempFile("add.pdf", ""), list = tempFile("add.list", "");
    auto r = run("--json --pdf " + pdf + " --do \"menu AddPctrOpn " + bmp +
                 "\" --do \"menu FlPrntTrSt\" --do \"menu LPctrDt\" --do \"menu LPctrDt\" --do \"menu BPrntSt\" --do \"menu BPrntPctr\" --do \"menu BPrntEnd\" " + prog);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(has(r.out, "データがない")) << r.out;
    ASSERT_EQ(std::system(("pdfimages -list " + pdf + " > " + list).c_str()), 0);
    std::ifstream in(list);
    const std::string images((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(has(images, "120    60")) << images;
}
