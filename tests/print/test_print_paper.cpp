// Printing: paper sizes and their lists, the driver settings, pictures
// and their placement, the preview, keys and hints.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/NumText.h"
#include "print/PaperSize.h"
#include "print/Print.h"
#include "support/FakePrinter.h"
#include "support/TestRun.h"

using namespace miqor;

namespace {
// 96 pixels to the inch: the pixels of a length in millimetres.
int px(double mm) { return static_cast<int>(std::lround(mm * 96 / 25.4)); }

// The shared fixture: a Print over the TestRun's m, with a fake printer and fake pictures. Print
// is declared after TestRun, so t exists before p is built from *t.m. The constructor sets all
// four margins to 15 mm, which the other tests' numbers rely on: 180 mm of width on A4 and a
// picture at x 15.
struct Job {
    test::TestRun t;
    Print p{*t.m};
    test::FakePrinter dev;
    test::FakePictures pics;
    Job() {
        p.load();
        // takeBoxes runs after the boxes are filled, so the layout picks up the 15 mm margins.
        for (const char* b : {"TUSp", "TDSp", "TLSp", "TRSp"}) p.box[b] = u"15";
        p.takeBoxes();
        p.device = &dev;
        p.pictures = &pics;
        p.source = u"one\r\ntwo\r\n";
    }
};
}  // namespace

TEST(PrintPaper, SizesAndLists) {
    // Code 256 takes the first pair, 292 the second, and the unknown 999 falls back to the first
    // pair under the name 不明. Code 24 has a name but both sides are zero.
    const UserPaper u{111, 222, 133, 244};
    struct Row {
        int code;
        const char* name;
        double w, h;
    } rows[] = {{9, "Ａ４", 210, 297},
                {34, "Ｂ５ (ISO)", 176, 250},
                {24, "C サイズ シート", 0, 0},
                {256, "ユーザー定義サイズ", 111, 222},
                {292, "カスタムサイズ", 133, 244},
                {999, "不明", 111, 222},
                {263, "はがき", 100, 148},
                {35, "封筒 B6", 176, 125}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const PaperSize s = paperSize(r.code, u);
        EXPECT_EQ(u8(s.name), r.name);
        EXPECT_EQ(s.width, r.w);
        EXPECT_EQ(s.height, r.h);
    }
    // 9 is the first standard code and stepping back from it wraps to 11. The other list starts at
    // 256, and stepping back from 256 gives 43.
    EXPECT_EQ(stepStandardSize(34, true), 13);
    EXPECT_EQ(stepStandardSize(9, false), 11);
    EXPECT_EQ(stepOtherSize(256, false), 43);
    EXPECT_EQ(stepOtherSize(43, true), 256);
    for (bool fwd : {true, false}) {  // outside the list: its first code
        EXPECT_EQ(stepStandardSize(256, fwd), 9);
        EXPECT_EQ(stepOtherSize(9, fwd), 256);
    }
    // Steps forward from 9 until it comes back, which makes nine standard codes. The cap of 20
    // ends the loop if the list never returns to 9.
    int c = 9, n = 0;
    do c = stepStandardSize(c, true), ++n;
    while (c != 9 && n < 20);
    EXPECT_EQ(n, 9);
    // Only exact sides in millimetres match: 211 by 297 gives 0.
    EXPECT_EQ(paperCode(210, 297), 9);
    EXPECT_EQ(paperCode(250, 353), 42);
    EXPECT_EQ(paperCode(211, 297), 0);
}

TEST(PrintPaper, StepsSetBoxesAndLayout) {
    Job j;
    j.p.PrntrPprSz = 34;
    j.p.key("Ctrl+F4");  // next standard size
    // TPSz1 takes the longer side and TPSz2 the shorter, here 257 and 182, and the portrait layout
    // width is 182.
    EXPECT_EQ(u8(j.p.PrPpSzVSN), "Ｂ５ (JIS) (13)");
    EXPECT_EQ(u8(j.p.box["TPSz1"]), "257");
    EXPECT_EQ(u8(j.p.box["TPSz2"]), "182");
    EXPECT_EQ(j.p.layout.PprSzX, 182);
    j.p.PrntrPprSz = 256;
    // From 256 a left click goes to the next code in the other list, 291.
    j.p.op("LPSzNameOthr");  // left click: next
    EXPECT_EQ(j.p.PrntrPprSz, 291);
    j.p.PrntrPprSz = 256;
    // F3 steps back in the other list, from 256 to 43 as stepOtherSize(256, false) does.
    j.p.key("F3");  // previous
    EXPECT_EQ(u8(j.p.PrPpSzVSN), "はがき (43)");
    EXPECT_EQ(u8(j.p.box["TPSz1"]), "148");
    EXPECT_EQ(u8(j.p.box["TPSz2"]), "100");
    // A size without sides: the layout refuses it and Start is refused.
    j.p.PrntrPprSz = 24;
    j.p.PaperSz();
    EXPECT_EQ(u8(j.p.PrPpSzVSN), "C サイズ シート (24)");
    EXPECT_EQ(u8(j.p.LMssgPr), "用紙サイズ");
    j.p.BPrntSt();
    EXPECT_EQ(u8(j.p.LMssgPr), "サイズ設定が正しくない");
    EXPECT_EQ(j.p.PrntPrvwSw, 0);
    // Settings are locked during a job.
    j.p.key("F4");
    j.p.BPrntSt();
    ASSERT_EQ(j.p.PrntPrvwSw, 1);
    const int code = j.p.PrntrPprSz;
    // While the job runs, neither the key nor the label click changes the paper code.
    j.p.key("F4");
    j.p.op("LUL");
    EXPECT_EQ(j.p.PrntrPprSz, code);
    EXPECT_EQ(j.p.fields[0], 2);
}

TEST(PrintDriver, LabelsReadSendAndErrors) {
    Job j;
    // Each click moves the quality label one place around a ring of four, starting at 品質 4.
    const char* cycle[] = {"品質 4", "品質 1", "品質 2", "品質 3"};
    for (const char* q : cycle) {
        j.p.op("LPrntQuality");
        EXPECT_EQ(u8(j.p.labelText("LPrntQuality")), q);
    }
    j.p.op("LPrntDplx");
    EXPECT_EQ(u8(j.p.labelText("LPrntDplx")), "両面 1");
    j.p.key("F9");
    EXPECT_EQ(u8(j.p.labelText("LClrMd")), "白黒");
    // F5 reads the driver: a resolution, duplex, orientation, an unlisted size.
    j.dev.reads = DriverSettings{2, 2, 256, 123, 234, 3, 600};
    j.p.key("F5");
    EXPECT_EQ(u8(j.p.labelText("LPrntQuality")), "600[dpi]");
    EXPECT_EQ(j.p.PrBth, 2);
    EXPECT_EQ(j.p.in.PrDrc, 2);
    EXPECT_EQ(u8(j.p.PrPpSzVSN), "ユーザー定義サイズ (256)");
    EXPECT_EQ(j.p.user.PrSUW, 123);
    EXPECT_EQ(j.p.layout.PprSzX, 234);  // landscape
    // One click leaves the resolution and goes back to the quality ring at 品質 1.
    j.p.op("LPrntQuality");
    EXPECT_EQ(u8(j.p.labelText("LPrntQuality")), "品質 1");
    // Start sends everything; F6 the other settings, then the size.
    j.p.BPrntSt();
    // Start sends the size as well, so after F6 both sends and sizeSends are at 2.
    EXPECT_EQ(j.dev.sends, 1);
    j.p.BCncl();
    j.p.key("F6");
    EXPECT_EQ(j.dev.sends, 2);
    EXPECT_EQ(j.dev.sizeSends, 2);
    // A refused value: F7 shows it, F6 then sends no size, Start gives up.
    struct Row {
        int err;
        const char* keys;
        const char* msg;
    } rows[] = {{482, "F7", "設定エラー　482"},
                {999, "F7", "プリンタエラー　999"},
                {380, "F6", "設定エラー　380"},
                {380, "F8", "設定エラー"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        j.dev.sendError = r.err;
        j.p.key(r.keys);
        EXPECT_EQ(u8(j.p.LMssgPr), r.msg);
    }
    j.dev.sendError = 380;
    j.p.BPrntSt();
    EXPECT_EQ(u8(j.p.LMssgPr), "設定エラー");
    EXPECT_EQ(j.p.PrntPrvwSw, 0);
    // No printer at all.
    j.p.device = nullptr;
    j.p.key("F5");
    EXPECT_EQ(u8(j.p.LMssgPr), "プリンタ未登録 or 設定エラー　484");
    j.p.hint("BFPrDrvrSend");
    EXPECT_EQ(u8(j.p.LMssgPr), "プリンタ未登録 or 設定エラー　484");
    j.p.device = &j.dev;
    j.p.hint("BFPrDrvrSend");
    EXPECT_EQ(u8(j.p.LMvMssgKy), "F6　[ F7, F8 ]");
    EXPECT_NE(u8(j.p.LMvMssgInf).find("用紙サイズは F8"), std::string::npos);
}

TEST(PrintPictures, PlacementAndRefusals) {
    Job j;
    // At 96 pixels to the inch, px(180) is round(180 × 96 / 25.4), which is 680 pixels.
    j.pics.images[1] = test::FakePictures::block(px(180), px(50));
    j.p.PctrSrc = 1;
    j.p.BPrntSt();
    const double top = j.p.PctrPrntPt;
    j.p.BPrntPctr();
    // The second picture goes below the first, one picture height plus one font height further
    // down.
    j.p.BPrntPctr();
    ASSERT_EQ(u8(j.p.LMssgPr), "ピクチャーデータを送信");
    const auto& pics = j.p.document().pages.at(0).pictures;
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_NEAR(pics[0].x, 15, 0.05);  // centred: 15 + (210 - 15 - 15 - 180) / 2
    EXPECT_NEAR(pics[0].y, top, 1e-9);
    EXPECT_NEAR(pics[1].y - pics[0].y, pics[0].height + j.p.layout.FntHght, 1e-9);
    EXPECT_EQ(j.p.PrntPrvwSw, 2);
    EXPECT_TRUE(j.p.endEnabled);
    // The margins leave an area of 180 by 267 mm. Left placement gives x 15, right placement gives
    // 15 + 180 − 100 = 95, and centred with x −20 gives 15 + 40 − 20 = 35. A wantX of 0 marks a
    // refusal, where no picture may be placed.
    struct Row {
        int source, wPx, hPx;
        const char16_t *x, *y;
        int placement;
        const char* msg;
        double wantX;
    } rows[] = {
        {1, px(181), 10, u"", u"", 1, "右領域を超えている", 0},
        {1, 10, px(268), u"", u"", 1, "下領域を超えている", 0},
        {1, px(100), 10, u"90", u"", 1, "右領域を超えている", 0},
        {1, 10, px(200), u"", u"70", 1, "残り領域がない", 0},
        {1, px(100), 10, u"", u"", 0, "ピクチャーデータを送信", 15},
        {1, px(100), 10, u"", u"", 2, "ピクチャーデータを送信", 95},
        {1, px(100), 10, u"-20", u"5", 1, "ピクチャーデータを送信", 35},
        {0, 10, 10, u"", u"", 1, "PctrBxファイル データがない", 0},
        {2, 10, 10, u"", u"", 1, "AddPctrBx データがない", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.msg);
        // BCncl followed by BPrntSt gives each row a new job, so the first page holds only that
        // row's picture.
        j.p.BCncl();
        j.p.BPrntSt();
        j.pics.images[r.source] = test::FakePictures::block(r.wPx, r.hPx);
        j.p.PctrSrc = r.source;
        j.p.PrPcP = r.placement;
        j.p.TPctrX = r.x;
        j.p.TPctrY = r.y;
        j.p.BPrntPctr();
        EXPECT_EQ(u8(j.p.LMssgPr), r.msg);
        const auto& pg = j.p.document().pages.at(0).pictures;
        if (r.wantX > 0) {
            ASSERT_EQ(pg.size(), 1u);
            EXPECT_NEAR(pg[0].x, r.wantX, 0.2);
        } else {
            EXPECT_TRUE(pg.empty());
        }
    }
}

TEST(PrintPreview, PageInTheAdditionalBoxThenYesOrNo) {
    Job j;
    j.pics.images[1] = test::FakePictures::block(40, 40, 0xFF00FF00);
    j.p.PctrSrc = 1;
    j.p.setPreviewBack(0x00FFEE);
    for (int i = 0; i < 200; ++i) j.p.source += u"line\r\n";
    j.p.BPrntPrvw();
    // Preview states run from 11 at start, through 12 after pictures, to 13 after the end.
    ASSERT_EQ(j.p.PrntPrvwSw, 11);
    EXPECT_EQ(u8(j.p.LMssgPr), "ピクチャーデータ変更は F2キー");
    EXPECT_EQ(j.pics.begins, 1);
    // The graph area changes after the preview started: the snapshot prints.
    j.pics.images[1] = test::FakePictures::block(40, 40, 0xFFFF0000);
    j.p.BPrntPctr();
    EXPECT_EQ(j.p.PrntPrvwSw, 12);
    j.p.BPrntTxt();
    // Despite 200 lines of text, the preview holds only the first page.
    ASSERT_EQ(j.p.document().pages.size(), 1u);  // the first page only
    j.p.BPrntEnd();
    EXPECT_EQ(j.p.PrntPrvwSw, 13);
    EXPECT_EQ(j.pics.shows, 1);
    EXPECT_EQ(j.pics.shown.pages.at(0).pictures.at(0).image->argb[0], 0xFF00FF00u);
    EXPECT_EQ(j.pics.shown.pages.at(0).background, 0x00FFEE);
    EXPECT_TRUE(j.p.enabled("BPrvwEnd"));
    EXPECT_FALSE(j.p.enabled("BPrntTxt"));
    // No: the job is gone.
    std::u16string asked;
    // The callback receives the question, and returning false answers No, which crops, ends the
    // preview and discards the job.
    j.p.BPrvwEnd([&](const std::u16string& q) {
        asked = q;
        return false;
    });
    EXPECT_EQ(u8(asked), "　印刷する(Yes), 　印刷しない(No)\r\n\r\n");
    EXPECT_EQ(j.pics.crops, 1);
    EXPECT_EQ(j.pics.ends, 1);
    EXPECT_EQ(j.p.PrntPrvwSw, 0);
    EXPECT_TRUE(j.dev.docs.empty());
    EXPECT_EQ(j.p.discarded, 1);
    // Yes: one page, cut to the printing area at its corner.
    j.p.BPrntPrvw();
    j.p.BPrntTxt();
    j.p.BPrntEnd();
    // Passing "Yes" through op answers the question without a callback.
    j.p.op("BPrvwEnd", "Yes");
    ASSERT_EQ(j.dev.docs.size(), 1u);
    const PrintPage& pg = j.dev.docs[0].pages.at(0);
    // With 15 mm margins on A4, the clip starts at 15 and is 180 wide and 267 high, and it is
    // drawn at 15 from the top.
    EXPECT_EQ(pg.clipX, 15);
    EXPECT_EQ(pg.clipW, 180);
    EXPECT_EQ(pg.clipH, 297 - 15 - 15);
    EXPECT_EQ(pg.toY, 15);
    EXPECT_EQ(u8(j.p.LMssgPr), "送信終了");
    EXPECT_EQ(j.p.PrntPrvwSw, 0);
    EXPECT_EQ(j.pics.ends, 2);
}

TEST(PrintWindow, HintsFontLinesAndMessages) {
    Job j;
    j.p.hint("LPSzName");
    EXPECT_EQ(u8(j.p.LMvMssgKy), "F4 , Ctrl+F4");
    EXPECT_EQ(u8(j.p.LMvMssgInf), "用紙設定 [A4～B5]　　左クリック, 右クリック");
    j.p.hint("BPrntEnd");
    EXPECT_EQ(u8(j.p.LMvMssgInf), "プリンターへのデータ送信｡ 　( プレビューのときは、Ｙes を選択したとき。)");
    // Clicking the key line empties it, and the message box then shows its default heading.
    j.p.op("LMvMssgKy");
    EXPECT_TRUE(j.p.LMvMssgKy.empty());
    EXPECT_EQ(u8(j.p.messageBoxText()), "メッセージ欄");
    // Font-changed lines need #PrFSE first.
    j.p.op("LFntLn");
    EXPECT_EQ(u8(j.p.LMssgPr), "フォント未設定");
    LineFontTable& t = j.t.m->ga.PrFntTbl;  // as #PrFSE and #PrFnt leave it
    t.cells.assign(4, LineFont{u"ＭＳ 明朝", 0x0000FF, 10.5, 0});
    t.cells[2] = LineFont{u"ＭＳ ゴシック", 0xFF0000, 14, 1000};
    t.firstLine = 2;
    t.lastLine = 3;
    j.p.op("LFntLn");
    EXPECT_EQ(u8(j.p.labelText("LFntLn")), "設定ＯＮ");
    j.p.boxText = u"a\r\nb\r\nc\r\nd\r\n";
    j.p.BPrntSt();
    j.p.BLnPrnt();
    EXPECT_EQ(u8(j.p.LMssgPr), "フォント変更データを送信");
    const auto& runs = j.p.document().pages.at(0).runs;
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(u8(runs[runs.size() - 4].text), "a");
    EXPECT_EQ(runs[runs.size() - 4].font, -1);
    EXPECT_GE(runs[runs.size() - 3].font, 0);  // line 2 in the changed font
}
