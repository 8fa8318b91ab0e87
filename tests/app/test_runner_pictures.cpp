// miqor-run's picture steps and its "pictures" key, with real decoding.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/FakePicturePlatform.h"

#include "support/RunnerProcess.h"

namespace {

using Result = miqor::test::RunnerResult;
using miqor::test::has;

// Qt's offscreen platform lets the runner decode and paint pictures without a display. Error
// output is dropped, so r.out holds only what the runner prints on standard output.
Result run(const std::string& args) {
    return miqor::test::runRunner(args, miqor::test::Stderr::Drop, "QT_QPA_PLATFORM=offscreen ");
}

std::string tempFile(const std::string& name, const std::string& bytes) {
    return miqor::test::runnerFile("runner-pict-", name, bytes);
}

}  // namespace

TEST(RunnerPictures, StepsOpenZoomMoveAndCombine) {
    // The 100×50 bitmap gives a master size of 1500×750, which is 15 units per pixel. The AddPctrX
    // 2 step doubles that to a 3000×1500 box, and Alt+Right moves the box to left 4800.
    const std::string bmp = tempFile("a.bmp", miqor::test::bmpFile(100, 50));
    const std::string prog = tempFile("p.txt", "1=");
    auto r = run("--json --do \"menu AddPctrOpn " + bmp + "\" --do \"menu AddPctrX 2\" --do \"key Alt+Right\" " + prog);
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
    // The test only needs a file that fails to decode, so its bytes are not meant to form a
    // readable picture.
    const std::string bad = tempFile(
        "bad.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03", 12) + std::string(40, '\x55'));
    const std::string prog = tempFile("q.txt", "1=");
    auto r = run("--json --do \"menu PctrOpnCpy " + bad + "\" " + prog);
    // A file that fails to decode ends the run with code 1 and names PctrFOpn as the reporting
    // step. An unknown menu item ends with code 2, so the two kinds of failure can be told apart.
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
    // The picture is opened first, and then the print steps run in order, with the PDF written to
    // the --pdf path.
    auto r = run("--json --pdf " + pdf + " --do \"menu AddPctrOpn " + bmp +
                 "\" --do \"menu FlPrntTrSt\" --do \"menu LPctrDt\" --do \"menu LPctrDt\" --do \"menu BPrntSt\" --do "
                 "\"menu BPrntPctr\" --do \"menu BPrntEnd\" " +
                 prog);
    ASSERT_EQ(r.code, 0) << r.out;
    // The runner must not report that there is no data, which would mean the additional box gave
    // the print window nothing.
    EXPECT_FALSE(has(r.out, "データがない")) << r.out;
    // The pdfimages -list tool prints each embedded image's width and height. "120    60" shows
    // the box's image went into the PDF at its pixel size.
    ASSERT_EQ(std::system(("pdfimages -list " + pdf + " > " + list).c_str()), 0);
    std::ifstream in(list);
    const std::string images((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(has(images, "120    60")) << images;
}
