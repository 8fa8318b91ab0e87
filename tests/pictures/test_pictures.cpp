// The picture subsystem on a headless machine: loading into both boxes,
// failed loads, the zoom and cut states, moves, clears, snapshots, the
// clipboard and the "%" words.
#include <gtest/gtest.h>

#include "files/FilesRun.h"
#include "pictures/Pictures.h"
#include "support/FakePicturePlatform.h"

using namespace miqor;
using namespace miqor::test;

namespace {

// Pictures takes pf by reference, so pf has to be declared before it and is built first. The
// constructor registers pictures with m->subs and the destructor takes it out again, so the list
// is never left pointing at a member that no longer exists.
struct PicturesRun : FilesRun {
    FakePicturePlatform pf;
    Pictures pictures{*m, pf, &files};
    PicturesRun() { m->subs.add(&pictures); }
    ~PicturesRun() { m->subs.remove(&pictures); }
    // Pictures takes file names as UTF-16, so the fixture's narrow path is converted here.
    std::u16string p16(const std::string& name) const { return u16(path(name)); }
    // Captions are read back as UTF-8 so they can be compared with narrow literals.
    std::string lbl(LblId id) const { return u8(ui.caption(id)); }
    // The prompt's Enter, as the window gives it.
    void enter(const char16_t* mode, const char16_t* text) { pictures.promptEnter(mode, text); }
};

}  // namespace

TEST(Pictures, OpeningIntoTheGraphAreaFillsSlot0AndTheLayer) {
    PicturesRun t;
    t.write("a.bmp", bmpFile(640, 480));
    ASSERT_TRUE(t.pictures.PctrFOpn(t.p16("a.bmp")));
    EXPECT_EQ(t.m->ga.PctrFlName, t.p16("a.bmp"));
    // An open into the graph area leaves an upper-case P; the JFL test sees a lower-case p after
    // an open into the additional box.
    EXPECT_EQ(t.files.TPOpen, u'P');
    ASSERT_TRUE(t.cv.background());
    EXPECT_EQ(t.cv.background()->width, 640);
    // Slot 0 holds the file; Lbl4 ends with its note.
    EXPECT_TRUE(t.files.bin[0].set);
    EXPECT_EQ(t.files.bin[0].data, t.read("a.bmp"));
    EXPECT_EQ(t.lbl(LblId::L4), t.path("a.bmp") + " (BnryM0)");
    // The colour data of the file: its own depth.
    EXPECT_EQ(t.m->ga.BtMpHdr.bitsPerPixel, 24);
    // At 24 bits a row is 640 * 3 = 1920 bytes, which is already a multiple of four, so the size
    // is 921,600 whether or not rows are padded.
    EXPECT_EQ(t.m->ga.BtMpHdr.dataSize, 640 * 3 * 480);
    // A recent-list caption is the slot number, the path, two spaces and the kind letter.
    EXPECT_EQ(t.files.recent.captions().at(0), u"0 " + t.p16("a.bmp") + u"  P");
}

TEST(Pictures, AFailedLoadChangesNothing) {
    PicturesRun t;
    t.write("a.bmp", bmpFile(20, 10));
    // A good picture goes into the additional box first, so that each failure below can be checked
    // to leave it untouched.
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.bmp")));
    std::string cut = bmpFile(20, 10);
    // Dropping the last 30 bytes leaves a file whose pixel data is short.
    cut.resize(cut.size() - 30);
    t.write("cut.bmp", cut);
    t.write("text.bmp", "not a picture");
    // This file is valid; pf.failDecode makes the fake platform's decode fail on it.
    t.write("broken.bmp", bmpFile(8, 8));
    // decodeFails sets the fake for the row, and report says whether a reported abort is expected.
    // A missing file gives no report, only a label message.
    const struct {
        const char* file;
        bool decodeFails;
        bool report;
    } rows[] = {
        {"cut.bmp", false, true}, {"text.bmp", false, true}, {"broken.bmp", true, true}, {"missing.bmp", false, false}};
    for (const auto& r : rows) {
        // Box 1 is the graph area (PctrFOpn) and box 2 is the additional box (AddPctrOpnTr).
        for (int box = 1; box <= 2; ++box) {
            // AbortCd and the last report are cleared so that each round checks only its own
            // failure.
            t.m->AbortCd = 0;
            t.m->err.lastReport.clear();
            t.pf.failDecode = r.decodeFails;
            const bool ok = box == 1 ? t.pictures.PctrFOpn(t.p16(r.file)) : t.pictures.AddPctrOpnTr(t.p16(r.file));
            EXPECT_FALSE(ok) << r.file;
            EXPECT_EQ(t.m->AbortCd == kAbortReported, r.report) << r.file;
            if (r.report) {
                EXPECT_EQ(t.m->err.lastReportKind, u"OnEr") << r.file;
                EXPECT_EQ(t.m->err.lastReportProc, box == 1 ? u"PctrFOpn" : u"AddPctrOpnTr") << r.file;
            } else {
                EXPECT_EQ(t.lbl(LblId::L2), "ファイルが見つからない");
            }
            // Whatever failed, there is no layer and no graph-area name, and the additional box,
            // slot 0 and the stored size all still describe the first a.bmp.
            EXPECT_FALSE(t.cv.background()) << r.file;
            EXPECT_TRUE(t.m->ga.PctrFlName.empty());
            EXPECT_EQ(t.m->ga.AddPctrFlName, t.p16("a.bmp"));
            EXPECT_EQ(t.pictures.master->width, 20);
            EXPECT_EQ(t.pictures.BxPctrVVsbl, 1);
            EXPECT_EQ(t.files.bin[0].name, t.p16("a.bmp"));
            EXPECT_EQ(t.m->ga.AddPctrFlSize, static_cast<double>(bmpFile(20, 10).size()));
        }
    }
    t.pf.failDecode = false;
}

TEST(Pictures, ZoomAndCutStatesAsTheFirstOperationDecides) {
    PicturesRun t;
    // 100 pixels at 15 twips per pixel.
    t.write("a.bmp", bmpFile(100, 100));  // 1500 x 1500 twips
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.bmp")));
    // Zoom first: state 2, then the cut keeps the zoom on the cut picture.
    t.m->tb.TInputSw = u"AddPctrX";
    t.enter(u"AddPctrX", u"2");
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 2);
    EXPECT_EQ(t.pictures.viewWidthTwips(), 3000);
    EXPECT_EQ(t.lbl(LblId::L2), "倍率 = 2");
    EXPECT_EQ(t.pictures.PctrVTp, 0);
    // The 3000-twip view is centred in the 12000-twip area, so its left edge is 4500.
    EXPECT_EQ(t.pictures.PctrVLft, (12000 - 3000) / 2);
    t.m->tb.TInputSw = u"AddPctrShwEx";
    // After a zoom, the cut is measured on the master. 1500 - 150 = 1350 twips, doubled, gives
    // 2700, and the height stays 3000.
    t.enter(u"AddPctrShwEx", u"150,0,0,0");
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 23);
    EXPECT_EQ(t.pictures.viewWidthTwips(), 2700);
    EXPECT_EQ(t.pictures.viewHeightTwips(), 3000);
    // The low byte of a pattern pixel is its x. 150 twips / 15 = pixel column 10.
    EXPECT_EQ(t.pictures.view->row(0)[0] & 0xFF, 10u);  // the master from x = 150 twips
    EXPECT_EQ(t.lbl(LblId::L2), "左,下,上,右 = 150,0,0,0");

    // Cut first (after showing the master again): state 3, then 32.
    t.pictures.AddPctrOpnShw();
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 1);
    EXPECT_EQ(t.m->ga.PctrTrDX, 1);
    t.enter(u"AddPctrShwEx", u"150,0,0,0");
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 3);
    // Here the cut came first, so it stays 150 twips of the zoomed view. 3000 - 150 = 2850, and
    // the view starts at master x = 75 twips, which is pixel 5.
    t.enter(u"AddPctrX", u"2");
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 32);
    EXPECT_EQ(t.pictures.viewWidthTwips(), 2850);
    EXPECT_EQ(t.pictures.view->row(0)[0] & 0xFF, 5u);  // from x = 75 twips

    // Out of range and a bad factor leave the box as it was.
    t.enter(u"AddPctrShwEx", u"5000,0,0,0");
    EXPECT_EQ(t.lbl(LblId::L2), "範囲外");
    EXPECT_EQ(t.pictures.viewWidthTwips(), 2850);
    t.enter(u"AddPctrShwEx", u"1,2");
    EXPECT_EQ(t.lbl(LblId::L2), " ,がない");
    // The refused 5000 is still held in cuts, even though the view was not cut again.
    EXPECT_EQ(t.pictures.cuts.left, 5000);
    t.enter(u"AddPctrX", u"20");
    EXPECT_EQ(t.lbl(LblId::L2), "0.01 ～ 10");
    EXPECT_EQ(t.m->ga.PctrTrDX, 1);
    EXPECT_EQ(t.pictures.viewWidthTwips(), 2850);
}

TEST(Pictures, CombiningClearingAndShowingTheMasterAgain) {
    PicturesRun t;
    t.write("a.bmp", bmpFile(40, 20));
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.bmp")));
    // F8 combines the box into the picture and hides it. The state becomes -1, and L4 keeps the
    // zoom and cuts that were used.
    ASSERT_TRUE(t.pictures.act("AddPctrAddTr"));  // F8
    EXPECT_EQ(t.pictures.BxPctrVVsbl, -1);
    EXPECT_FALSE(t.pictures.boxVisible);
    EXPECT_EQ(t.lbl(LblId::L4), "倍率 = 1    左,上,右,下 = 0,0,0,0");
    t.pictures.act("AddPctrAddTr");
    EXPECT_EQ(t.lbl(LblId::L2), "追加ピクチャーが表示されてない");
    t.pictures.act("AddPctrOpnShw");  // Alt+F5
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 1);
    EXPECT_TRUE(t.pictures.boxVisible);
    // 40 x 20 pixels are 600 x 300 twips, centred in 12000 x 6000: (11400 / 2, 5700 / 2) = (5700,
    // 2850).
    EXPECT_EQ(t.pictures.PctrVLft, (12000 - 600) / 2);
    EXPECT_EQ(t.pictures.PctrVTp, (6000 - 300) / 2);
    // Alt+F9 forgets the master (state 0), so showing it again finds no data.
    t.pictures.act("PctrMmryClr");  // Alt+F9
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 0);
    t.pictures.act("AddPctrOpnShw");
    EXPECT_EQ(t.lbl(LblId::L2), "ファイルデータがない");
}

TEST(Pictures, MovesFollowThePictureStep) {
    PicturesRun t;
    t.write("a.bmp", bmpFile(10, 10));
    // With no picture the call returns false, and the caller scrolls the text box instead.
    EXPECT_FALSE(t.pictures.act("PctrMvRight"));  // no picture: the text box scrolls
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.bmp")));
    t.pictures.act("PctrINITr");
    const double x0 = t.pictures.PctrVLft, y0 = t.pictures.PctrVTp;
    EXPECT_TRUE(t.pictures.act("PctrMvRight"));
    // One step right is 300 twips, which is 20 pixels, the PctrMvDfPs value still shown below.
    EXPECT_EQ(t.pictures.PctrVLft, x0 + 300);
    t.pictures.act("PctrMvLeft");
    EXPECT_EQ(t.pictures.PctrVLft, x0 + 150);
    // 150 is outside 1..100, so it is refused and the step stays 20 pixels.
    t.pictures.promptChanged(u"AddPctrMvDf", u"150");
    EXPECT_EQ(t.lbl(LblId::L2), "1 ～ 100 [Pixel]");
    EXPECT_EQ(t.m->ga.PctrMvDfPs, 20);
    t.pictures.promptChanged(u"AddPctrMvDf", u"5");
    EXPECT_EQ(t.lbl(LblId::L2), "ピクチャー移動量 = 5 [Pixel]");
    t.pictures.act("PctrMvDown");
    t.pictures.act("PctrMvUp");
    t.pictures.act("PctrMvUp");
    // At 5 pixels = 75 twips a step, down, up, up leaves the picture one step higher.
    EXPECT_EQ(t.pictures.PctrVTp, y0 - 75);
    t.pictures.promptChanged(u"PntrMvDf", u"-250");
    EXPECT_EQ(t.lbl(LblId::L2), "1 ～ 200 [Pixel]");
    t.pictures.promptChanged(u"PntrMvDf", u"7.6");
    // The pointer step takes a decimal and rounds it: 7.6 becomes 8.
    EXPECT_EQ(t.m->ga.PntrMvDfN, 8);
}

TEST(Pictures, TheLayerStaysThroughClearsUntilItIsRemoved) {
    PicturesRun t;
    t.write("a.bmp", bmpFile(30, 30));
    ASSERT_TRUE(t.pictures.PctrFOpn(t.p16("a.bmp")));
    // Clearing the graph area repaints the layer, so both the background and the name survive it.
    t.m->ga.PctrBClr();  // any clear: the picture is repainted
    ASSERT_TRUE(t.cv.background());
    EXPECT_EQ(t.m->ga.PctrFlName, t.p16("a.bmp"));
    auto img = t.cv.grab();
    // A pattern pixel holds x in its low byte and y in the next, so row 5, column 7 is 7 | 5 << 8.
    EXPECT_EQ(img->row(5)[7] & 0xFFFF, 7u | 5u << 8);
    // "%PC " takes the layer off and forgets the name.
    t.run("%PC ");
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_FALSE(t.cv.background());
    EXPECT_TRUE(t.m->ga.PctrFlName.empty());
    // "%AC" hides the additional box, "%PMC" forgets the master too.
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.bmp")));
    t.run("%AC ");
    EXPECT_EQ(t.pictures.BxPctrVVsbl, -1);
    t.run("%PMC ");
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 0);
    EXPECT_FALSE(t.pictures.master);
}

TEST(Pictures, JflOpensIntoEitherBox) {
    PicturesRun t;
    t.write("a.bmp", bmpFile(12, 8));
    t.m->MemJ[3] = u"a.bmp";
    // MemJ[3] holds only "a.bmp", yet the graph area ends up with the fixture's full path. The
    // second word opens into the additional box, which is why the last open kind is the lower-case
    // p.
    t.run("%JFL3Pc %JFL3AP ");
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(t.m->ga.PctrFlName, t.p16("a.bmp"));
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 1);
    EXPECT_EQ(t.files.TPOpen, u'p');
}

TEST(Pictures, SnapshotsIntoMemoriesAndShownAgain) {
    PicturesRun t;
    t.write("a.bmp", bmpFile(16, 9));
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.bmp")));
    t.enter(u"AddPctrX", u"2");
    // The box's shown image, zoomed to 32 pixels wide, goes into slot 2 under a Pctr2Temp2.BMP
    // name.
    ASSERT_TRUE(t.pictures.act("BnryMRcAddPctrBxM2"));
    const BinarySlot& s = t.files.bin[2];
    ASSERT_TRUE(s.set);
    EXPECT_NE(s.name.find(u"/Pctr2Temp2.BMP"), std::u16string::npos);
    PictureHeader h;
    std::string err;
    ASSERT_TRUE(readPictureHeader(s.data, h, err));
    EXPECT_EQ(h.width, 32);  // the zoomed image
    // The memory prompt: 4 does nothing, 9 shows BnryM3.
    t.pictures.memoryPrompt(u"4", true);
    EXPECT_EQ(t.pictures.master->width, 16);
    // 9 names BnryM3, which is empty, so the master is unchanged.
    t.pictures.memoryPrompt(u"9", true);
    EXPECT_EQ(t.lbl(LblId::L2), "BnryM3 にデータがない");
    // Slot 2 holds the 32-pixel snapshot; it becomes the master and the state returns to 1.
    t.pictures.memoryPrompt(u"2", true);
    EXPECT_EQ(t.pictures.master->width, 32);
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 1);
    // "AddPctrBxの変更を記録": the zoomed image becomes the master.
    t.enter(u"AddPctrX", u"0.5");
    // The change is recorded: 32 * 0.5 = 16 becomes the master, and slot 6 is filled.
    t.pictures.act("AddPctrChngRc");
    EXPECT_EQ(t.pictures.master->width, 16);
    EXPECT_TRUE(t.files.bin[6].set);
    // A slot that is no picture.
    t.write("b.txt", "text");
    ASSERT_TRUE(t.files.BnryFOpnTr(1, t.p16("b.txt")));
    // Slot 1 holds text, so the box reports that it is not a picture file and names the path.
    t.pictures.PctrBnryMShwPctrBx(1);
    EXPECT_EQ(t.lbl(LblId::L2), "ピクチャーファイルでない  " + t.path("b.txt"));
}

TEST(Pictures, ClipboardPicturesNeverTouchSlot0) {
    PicturesRun t;
    t.pf.clip = patternPicture(7, 5);
    t.pf.clip->bitsPerPixel = 32;
    // A clipboard picture is named ClpBrd.BMP and is never written into slot 0.
    t.pictures.act("ClpBGrfShwAddPctrBx");
    EXPECT_EQ(t.m->ga.AddPctrFlName, u"ClpBrd.BMP");
    EXPECT_EQ(t.pictures.BxPctrVVsbl, 1);
    EXPECT_FALSE(t.files.bin[0].set);
    // While the clipboard holds text, showing a picture does nothing.
    t.pf.clipText = u"x";  // text on the clipboard: nothing happens
    t.pictures.act("ClpBGrfShwPctrBx");
    EXPECT_FALSE(t.cv.background());
    t.pf.clipText.clear();
    t.pictures.act("ClpBGrfShwPctrBx");
    EXPECT_EQ(t.m->ga.PctrFlName, u"ClpBrd.BMP");
    // A clipboard picture has no file, so its size is 0.
    EXPECT_EQ(t.m->ga.PctrFlSize, 0);
    EXPECT_FALSE(t.files.bin[0].set);
    t.pf.clip.reset();
    t.pictures.act("ClpBGrfRcImg");
    ASSERT_TRUE(t.pf.clip);
    // 800 pixels is the 12000-twip box at 15 twips per pixel.
    EXPECT_EQ(t.pf.clip->width, 800);
    EXPECT_EQ(t.lbl(LblId::L2), "PctrBx からクリップボードにコピー");
}

TEST(Pictures, SavingWritesABitmapAndCancelStops) {
    PicturesRun t;
    // The load goes by the content, so a bitmap named .gif is accepted.
    t.write("a.gif", bmpFile(6, 4));  // a bitmap under another name
    ASSERT_TRUE(t.pictures.AddPctrOpnTr(t.p16("a.gif")));
    std::optional<std::u16string> answer;
    std::u16string askedFolder, askedName;
    // askSave stands in for the save dialog. It receives the suggested folder and name, and an
    // empty optional means Cancel.
    t.pictures.askSave = [&](const std::u16string& folder, const std::u16string& name) {
        askedFolder = folder;
        askedName = name;
        return answer;
    };
    t.pictures.act("PctrFSvAddPctrBx");
    // Cancel ends with kErrCancel, and the suggested name is the loaded file's name.
    EXPECT_EQ(t.m->AbortCd, kErrCancel);
    EXPECT_EQ(askedName, u"a.gif");
    answer = t.p16("out.jpg");
    t.pictures.act("PctrFSvAddPctrBx");
    EXPECT_EQ(t.lbl(LblId::L4), "保存 " + t.path("out.jpg"));
    // The saved file starts with "BM", so a .jpg name still gets a bitmap.
    EXPECT_EQ(t.read("out.jpg").substr(0, 2), "BM");
    // An empty answer is not taken as Cancel; it is reported under PctrFSv.
    answer = u"";
    t.pictures.act("PctrFSvPctrBx");
    EXPECT_EQ(t.m->err.lastReportProc, u"PctrFSv");
}
