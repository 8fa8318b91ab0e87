// The pictures as the print window and the serial line take them: the
// preview through the binary memories 5, 6, 7 and 0 and the additional box,
// the sources' rules, and received or sent pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "comm/CommHost.h"
#include "comm/Neighbours.h"
#include "files/FilesRun.h"
#include "pictures/PicturePrint.h"
#include "pictures/Pictures.h"
#include "print/Print.h"
#include "support/FakePicturePlatform.h"
#include "support/FakePrinter.h"

using namespace miqor;
using namespace miqor::test;

namespace {

constexpr double kPx = 56.7 / 15;  // pixels per millimetre of the preview boxes

struct PreviewRun : FilesRun {
    FakePicturePlatform pf;
    Pictures pictures{*m, pf, &files};
    PicturePrint pp{*m, pictures};
    Print print{*m};
    FakePrinter printer;
    std::vector<int> layouts;
    PreviewRun() {
        m->subs.add(&pictures);
        print.device = &printer;
        print.pictures = &pp;
        pictures.addPictureLoaded = [this] { print.AdPcPrvwDt = 0; };
        int layout = 0;
        pp.setLayout = [this, layout](int l) mutable {
            layouts.push_back(l);
            std::swap(layout, l);
            return l;
        };
        print.load();
        print.source = u"text\r\n";
    }
    ~PreviewRun() { m->subs.remove(&pictures); }
    std::u16string p16(const std::string& name) const { return u16(path(name)); }
    // The additional box through the open dialog.
    void openAdd(const std::string& name) {
        pictures.askOpen = [this, name](const std::u16string&) { return std::optional<std::u16string>(p16(name)); };
        pictures.AddPctrOpn();
    }
    static PictureHeader header(const std::string& bmp) {
        PictureHeader h;
        std::string err;
        EXPECT_TRUE(readPictureHeader(bmp, h, err)) << err;
        return h;
    }
};

}  // namespace

TEST(PicturePreview, ThroughTheMemoriesIntoTheAdditionalBoxAndPrintedAfterYes) {
    PreviewRun t;
    t.write("g.bmp", bmpFile(30, 20));
    t.write("a.bmp", bmpFile(40, 30));
    ASSERT_TRUE(t.pictures.PctrFOpn(t.p16("g.bmp")));
    t.openAdd("a.bmp");
    ASSERT_EQ(t.pictures.AddPctrFOpnDlg, 1);
    t.print.PctrSrc = 2;

    t.print.BPrntPrvw();
    ASSERT_EQ(t.print.PrntPrvwSw, 11);
    EXPECT_EQ(t.layouts, std::vector<int>{3});
    // The graph area into memory 5 and the copy BxPctrCpy2, the picture
    // opened through the dialog into memory 7; the box stays shown.
    EXPECT_TRUE(t.files.bin[5].set);
    ASSERT_TRUE(t.pictures.copy2);
    EXPECT_EQ(t.pictures.copy2->width, t.cv.pixelWidth());
    ASSERT_TRUE(t.files.bin[7].set);
    EXPECT_EQ(PreviewRun::header(t.files.bin[7].data).width, 40u);
    EXPECT_TRUE(t.pictures.boxVisible);

    t.print.BPrntPctr();
    ASSERT_EQ(t.print.document().pages.at(0).pictures.size(), 1u);
    const PrintPicture pic = t.print.document().pages[0].pictures[0];
    t.print.BPrntEnd();
    ASSERT_EQ(t.print.PrntPrvwSw, 13);
    EXPECT_EQ(t.print.AdPcPrvwDt, 1);
    // The finished page: memory 6, then the additional box at 56.7 twips per mm.
    ASSERT_TRUE(t.files.bin[6].set);
    ASSERT_TRUE(t.pictures.view && t.pictures.boxVisible);
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 1);
    const PrintLayout l = t.print.layout;
    EXPECT_EQ(t.pictures.view->width, std::lround(l.PprSzX * kPx));
    EXPECT_EQ(t.pictures.view->height, std::lround(l.PprSzY * kPx));
    EXPECT_EQ(PreviewRun::header(t.files.bin[6].data).width, static_cast<uint32_t>(t.pictures.view->width));
    // The picture sits on the page where it was placed, white around it.
    const int px = static_cast<int>((pic.x + 1) * kPx), py = static_cast<int>((pic.y + 1) * kPx);
    // (The pattern has no red; the page around it is white. The fake
    // platform decodes every memory as a pattern: the page is BxPctrCpy1.)
    ASSERT_TRUE(t.pictures.copy1);
    EXPECT_EQ(t.pictures.copy1->row(py)[px] & 0xFF0000, 0u);
    EXPECT_EQ(t.pictures.copy1->row(2)[2] & 0xFFFFFF, 0xFFFFFFu);
    // The graph area's picture is not printed by this source: the view
    // changed to the page, the master too (through memory 6).
    EXPECT_EQ(t.pictures.master->width, t.pictures.view->width);

    // Preview end: the page cut to the printing area, into memory 0; Yes prints.
    t.print.BPrvwEnd([](const std::u16string& q) {
        EXPECT_EQ(u8(q), "　印刷する(Yes), 　印刷しない(No)\r\n\r\n");
        return true;
    });
    ASSERT_TRUE(t.files.bin[0].set);
    const PictureHeader cut = PreviewRun::header(t.files.bin[0].data);
    EXPECT_EQ(cut.width, static_cast<uint32_t>(std::lround((l.PprSzX - l.PrStDX - std::fabs(t.print.in.PrRSp)) * kPx)));
    EXPECT_EQ(cut.height,
              static_cast<uint32_t>(std::lround((l.PprSzY - l.PrStDY - std::fabs(t.print.in.PrDSp)) * kPx)));
    ASSERT_EQ(t.printer.docs.size(), 1u);
    EXPECT_EQ(u8(t.print.LMssgPr), "送信終了");
    // Clean-up: the dialog's picture back from memory 7 with its own name,
    // the layout back, the copies gone.
    EXPECT_EQ(t.print.PrntPrvwSw, 0);
    EXPECT_EQ(t.layouts, (std::vector<int>{3, 0}));
    ASSERT_TRUE(t.pictures.master);
    EXPECT_EQ(t.pictures.master->width, 40);
    EXPECT_TRUE(t.pictures.boxVisible);
    EXPECT_EQ(t.m->ga.AddPctrFlName, t.p16("a.bmp"));
    EXPECT_FALSE(t.pictures.copy1);
    EXPECT_FALSE(t.pictures.copy2);
}

TEST(PicturePreview, WithoutADialogPictureTheBoxIsHiddenAndNoCancelsAll) {
    PreviewRun t;
    t.write("a.bmp", bmpFile(40, 30));
    // Shown, but not through the dialog: not a print source, hidden by the preview.
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.bmp")));
    t.print.PctrSrc = 2;
    t.print.BPrntSt();
    t.print.BPrntPctr();
    EXPECT_EQ(u8(t.print.LMssgPr), "AddPctrBx データがない");
    t.print.BCncl();

    t.print.BPrntPrvw();
    ASSERT_EQ(t.print.PrntPrvwSw, 11);
    EXPECT_FALSE(t.pictures.boxVisible);
    EXPECT_FALSE(t.files.bin[7].set);
    t.print.BPrntTxt();
    t.print.BPrntEnd();
    ASSERT_EQ(t.print.PrntPrvwSw, 13);
    EXPECT_TRUE(t.pictures.boxVisible);
    // The page's text is drawn by the platform; without one the page is white.
    ASSERT_TRUE(t.pictures.copy1);
    EXPECT_EQ(t.pictures.copy1->row(10)[10] & 0xFFFFFF, 0xFFFFFFu);
    t.print.BPrvwEnd([](const std::u16string&) { return false; });
    EXPECT_EQ(u8(t.print.LMssgPr), "印刷データを消去");
    EXPECT_TRUE(t.printer.docs.empty());
    EXPECT_EQ(t.print.PrntPrvwSw, 0);
    EXPECT_FALSE(t.pictures.boxVisible);
    EXPECT_TRUE(t.m->ga.AddPctrFlName.empty());
    // The preview page stays the master: Alt+F5 shows it again.
    EXPECT_EQ(t.pictures.BxPctrVVsbl, -1);
    EXPECT_TRUE(t.files.bin[0].set);  // the cut page
}

TEST(PicturePreview, TheGraphAreaSourceAndItsFile) {
    PreviewRun t;
    t.write("g.bmp", bmpFile(30, 20));
    // The picture file needs the dialog; the graph area itself is always there.
    ASSERT_TRUE(t.pictures.PctrFOpn(t.p16("g.bmp")));
    EXPECT_FALSE(t.pp.opened(0));
    EXPECT_TRUE(t.pp.opened(1));
    t.pictures.askOpen = [&t](const std::u16string&) { return std::optional<std::u16string>(t.p16("g.bmp")); };
    t.pictures.PctrOpnCpy();
    ASSERT_TRUE(t.pp.opened(0));
    auto file = t.pp.image(0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->width, 30);
    auto area = t.pp.image(1);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->width, t.cv.pixelWidth());
    EXPECT_EQ(t.pp.fileName(0), t.p16("g.bmp"));
}

namespace {
struct Host : CommHost {
    void setTimer1(bool, int) override {}
    void setTimer2(bool, int) override {}
    double now() const override { return 0; }
    void pause(int) override {}
    std::optional<std::string> openFile(const std::u16string&, const std::string&) override { return std::nullopt; }
    std::string workFolder() override { return {}; }
};
}  // namespace

TEST(PicturePreview, TheSerialLineSendsAndShowsPictures) {
    PreviewRun t;
    Host host;
    connectCommNeighbours(host, *t.m);
    std::string bytes;
    // "P": the graph area as a bitmap; "p" only while the additional box shows.
    ASSERT_TRUE(host.pictureBitmap(false, bytes));
    EXPECT_EQ(PreviewRun::header(bytes).width, static_cast<uint32_t>(t.cv.pixelWidth()));
    EXPECT_FALSE(host.pictureBitmap(true, bytes));
    // A received "PF"/"PM" file shows in the additional box.
    t.write("r.bmp", bmpFile(12, 8));
    host.showPicture(t.path("r.bmp"));
    ASSERT_TRUE(t.pictures.view && t.pictures.boxVisible);
    EXPECT_EQ(t.pictures.master->width, 12);
    EXPECT_EQ(t.m->ga.AddPctrFlName, t.p16("r.bmp"));
    ASSERT_TRUE(host.pictureBitmap(true, bytes));
    EXPECT_EQ(PreviewRun::header(bytes).width, 12u);
}
