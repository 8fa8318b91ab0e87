// The g commands, the frames, the position display, colours and fonts of
// the graph area, checked as numbers on a recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/Color.h"
#include "graphics/GraphGeom.h"
#include "support/FakeSubsystem.h"
#include "support/RecordingCanvas.h"
#include "support/TestRun.h"

using namespace miqor;
using test::DrawOp;

namespace {

// A machine drawing on a recording canvas of 800 x 400 pixels.
struct GraphRun {
    PlainSurface ui;
    test::RecordingCanvas cv{800, 400};
    std::unique_ptr<Machine> m;
    GraphRun() { m = std::make_unique<Machine>(ui, cv); }
    Machine& run(const std::string& program) {
        ui.setMainText(u16(program));
        ui.setCaret(0);
        cv.ops.clear();
        m->StartVB();
        return *m;
    }
    std::string cap(LblId id) const { return u8(ui.caption(id)); }
    std::vector<DrawOp> ops(DrawOp::Kind k) const { return cv.of(k); }
};

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(GraphCommands, RegistersStoreAndRecall) {
    test::TestRun t;
    struct Case {
        const char* program;
        double X, Y;
    } cases[] = {
        {"3gx 4gy 5gz gX gY gZ", 5, 4},
        {"3~gLx 4gLy 5~gLz gLX gLY gLZ", 5, 4},  // extents keep the absolute value
        {"30~gRx 20gRy 45gRz gRX gRZ", 45, -30},
        {"7 gY", 4, 7},  // recall pushes X into Y
    };
    for (const Case& c : cases) {
        Machine& m = t.run(c.program);
        EXPECT_FALSE(t.failed()) << c.program << ": " << t.report();
        EXPECT_EQ(m.X(), c.X) << c.program;
        EXPECT_EQ(m.Y(), c.Y) << c.program;
    }
    Machine& m = t.run("1.5gx 2.5~gy 3gLz 4~gRy 12");
    EXPECT_EQ(m.GrfReg[1], 1.5);
    EXPECT_EQ(m.GrfReg[2], -2.5);
    EXPECT_EQ(m.GrfReg[6], 3);
    EXPECT_EQ(m.GrfReg[8], -4);
}

TEST(GraphCommands, Colours) {
    test::TestRun t;
    struct Case {
        const char* program;
        int cell;
        double value;
    } cases[] = {
        {"12gC", 0, 0xFF},          // pure red: red in the low byte
        {"14.0004gC", 0, 0xFFFF},   // rounded to 3 decimals, then truncated
        {"9.9996gC", 0, 0xFF0000},  // 10.000: palette 10 would be green; 9.9996 rounds up
        {"255.9994gc", 0, 255},    {"16777215gc", 0, 16777215}, {"5~gLC", 10, 0x800080}, {"65280gLc", 10, 0xFF00},
    };
    cases[2].value = paletteColor(10);
    for (const Case& c : cases) {
        Machine& m = t.run(c.program);
        EXPECT_FALSE(t.failed()) << c.program << ": " << t.report();
        EXPECT_EQ(m.GrfReg[c.cell], c.value) << c.program;
    }
    // A run starts with the drawing and axis colours of the settings.
    Machine& m = t.run("1");
    EXPECT_EQ(m.GrfReg[0], m.ga.PFClr);
    EXPECT_EQ(m.GrfReg[10], m.ga.PLClr);
}

TEST(GraphCommands, Errors) {
    test::TestRun t;
    struct Case {
        const char* program;
        const char* message;
        int pos;
    } cases[] = {
        {"1gQ", "g_ ", 3},
        {"1g", "g_ ", 3},
        {"gLq", "gL_ ", 3},
        {"gRq", "gR_ ", 3},
        {"1 gS 2", "gE がない", 3},  // at the "g" of the opening command
        {"1 gSL 2", "gE がない", 3},
        {"12 gs", "gE がない", 4},
        {"12 gE", "gS がない", 4},
        {"16777216gc", "16M色(0～FFFF) ", 10},
        {"16777215.9996gLc", "16M色(0～FFFF) ", 16},
        {"16gC", "16色(0～15) ", 4},
        {"15.9996gLC", "16色(0～15) ", 10},
        {"22001 gJ", "JX  22000 < X", 8},
    };
    for (const Case& c : cases) {
        t.run(c.program);
        ASSERT_TRUE(t.failed()) << c.program;
        EXPECT_EQ(t.errMsgLine(), c.message) << c.program;
        EXPECT_EQ(t.m->err.lastReportKind, u"ErMsg") << c.program;
        EXPECT_EQ(t.m->err.lastReportPos, c.pos) << c.program;
        EXPECT_EQ(t.m->err.lastReportProc, u"GrphTr") << c.program;
    }
    // The search for "gE" ignores the letter case; only "gE" itself ends
    // the block when it is executed.
    t.run("gS 1 ge");
    EXPECT_EQ(t.errMsgLine(), "g_ ");
    EXPECT_EQ(t.m->err.lastReportPos, 7);
    t.run("gSL 1 Ge 2 gE");
    EXPECT_EQ(t.errMsgLine(), "G_");  // "G" is the jump
    Machine& m = t.run("gsL 1 gE 2");
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.GrfTr, 0);
}

TEST(GraphFrames, TwoDimensionalFrameWithAxes) {
    GraphRun g;
    Machine& m = g.run("1gLx 2gLy gSL gE");
    ASSERT_EQ(m.AbortCd, 0) << u8(m.err.lastReport);
    // W = 4, H = 8 on a 2:1 picture: 8 x 8 units; gP plots within 98 percent.
    EXPECT_FLOAT_EQ(static_cast<float>(m.ga.GrfExNX), 3.92f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.ga.GrfExNY), 3.92f);
    auto lines = g.ops(DrawOp::Line);
    ASSERT_EQ(lines.size(), 12u);
    for (auto& l : lines) {
        EXPECT_EQ(l.color, 0xD0D0D0u);  // the axis colour of cell 10
        EXPECT_EQ(l.width, static_cast<int>(m.ga.PXYSz));
    }
    std::vector<double> xTicks, yTicks;
    for (size_t i = 2; i < lines.size(); ++i) {
        if (std::fabs(lines[i].x1 - lines[i].x2) < 1e-9) xTicks.push_back(std::round(lines[i].x1 * 1000) / 1000);
        else yTicks.push_back(std::round(lines[i].y1 * 1000) / 1000);
    }
    EXPECT_EQ(xTicks, (std::vector<double>{-4, -3, -2, -1, 1, 2, 3, 4}));
    EXPECT_EQ(yTicks, (std::vector<double>{-2, 2}));
    // The unit values near the first ticks, in the drawing colour.
    auto texts = g.ops(DrawOp::Text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, u" 1 ");
    EXPECT_NEAR(texts[0].x1, 1, 1e-9);
    EXPECT_NEAR(texts[0].y1, 0, 1e-9);
    EXPECT_EQ(texts[1].text, u" 2 ");
    EXPECT_NEAR(texts[1].x1, 0, 1e-9);
    EXPECT_NEAR(texts[1].y1, 2, 1e-9);
    EXPECT_EQ(texts[0].color, 0xFF0000u);
    EXPECT_EQ(m.cv.drawWidth, static_cast<int>(m.ga.PGrSz));
    // The unit values are single-precision numbers; beyond that range, as they are.
    g.run("0.1gLx 1.23456789gLy gSL gE");
    texts = g.ops(DrawOp::Text);
    EXPECT_EQ(texts[0].text, u" 0.1 ");
    EXPECT_EQ(texts[1].text, u" 1.234568 ");
    g.run("1E300 gLx 1gLy gSL gE");
    EXPECT_EQ(g.ops(DrawOp::Text)[0].text, u" 1E+300 ");
}

TEST(GraphFrames, ExtentsOfZeroAndNonFiniteRegisters) {
    GraphRun g;
    Machine& m = *g.m;
    m.GrfReg[4] = 0;
    m.GrfReg[5] = 7;
    g.run("gS gE");
    EXPECT_EQ(m.GrfReg[4], 1);  // a zero extent makes both 1
    EXPECT_EQ(m.GrfReg[5], 1);
    EXPECT_EQ(g.cap(LblId::L2), "X = 1   Y = 1");

    for (int cell : {4, 5}) {
        m.GrfReg[4] = m.GrfReg[5] = 1;
        m.GrfReg[cell] = cell == 4 ? kInf : std::nan("");
        g.run("gSL gE");
        EXPECT_EQ(m.AbortCd, kAbortReported);
        EXPECT_EQ(m.err.lastReportKind, u"OnEr");
        EXPECT_EQ(m.err.lastReportProc, u"XYEx");
        EXPECT_TRUE(g.ops(DrawOp::Line).empty());
    }
    m.GrfReg[4] = m.GrfReg[5] = m.GrfReg[6] = 1;
    m.GrfReg[8] = kInf;
    g.run("gsL gE");
    EXPECT_EQ(m.err.lastReportKind, u"OnEr");
    EXPECT_EQ(m.err.lastReportProc, u"GExZ");
    m.GrfReg[8] = 0;
    // Huge extents stay finite: no report, no division by zero.
    m.GrfReg[4] = 1e300;
    m.GrfReg[5] = 1e-300;
    g.run("gSL gE 1");
    EXPECT_EQ(m.AbortCd, 0) << u8(m.err.lastReport);
    EXPECT_TRUE(std::isfinite(m.cv.scaleWidth()));
}

TEST(GraphFrames, ScaleFollowsZoomAndCoordinateBoxes) {
    GraphRun g;
    Machine& m = *g.m;
    m.ga.ScrGX = 2;
    g.run("1gLx 1gLy gS");  // error: no gE, but the frame is not drawn either
    m.GrfReg[4] = m.GrfReg[5] = 1;
    m.ga.GrfPtSw = 2;
    ASSERT_TRUE(m.ga.XYEx());
    EXPECT_DOUBLE_EQ(m.cv.scaleWidth(), 4);  // 4 x 2 / ScrGX
    m.ga.ScrGX = 1;
    m.ga.GrfPSwTxt = 2;
    m.ga.TXYZTxt = {u"-3", u"0.5", u"9"};
    ASSERT_TRUE(m.ga.XYEx());
    EXPECT_EQ(m.GrfReg[4], 3);
    EXPECT_EQ(m.GrfReg[5], 0.5);
    EXPECT_EQ(g.cap(LblId::L2), "X = 3   Y = 0.5");
    m.ga.TXYZTxt = {u"2", u"", u""};
    ASSERT_TRUE(m.ga.XYEx());
    EXPECT_EQ(m.GrfReg[5], 1);
    // Three boxes feed the 3-D extents; the screen shows y and z.
    m.ga.GrfPtSw = 3;
    m.ga.GrfPSwTxt = 3;
    m.ga.TXYZTxt = {u"1", u"2", u"3"};
    ASSERT_TRUE(m.ga.XYEx());
    EXPECT_EQ(g.cap(LblId::L2), "X = 1   Y = 2   Z = 3");
    EXPECT_DOUBLE_EQ(m.cv.scaleWidth(), 16);
    EXPECT_DOUBLE_EQ(m.cv.scaleHeight(), 12);
    // A picture without height (minimised window) divides by nothing.
    g.cv.resize(0, 0);
    ASSERT_TRUE(m.ga.XYEx());
    EXPECT_TRUE(std::isfinite(m.cv.scaleWidth()));
}

TEST(GraphPoints, PlotInsideTheFrameOnly) {
    GraphRun g;
    Machine& m = g.run("1gLx 2gLy gS 14gC 3.92gx 0.5gy gP 3.93gx gP 1~gx 3.92~gy gP 3.921~gy gP gE");
    ASSERT_EQ(m.AbortCd, 0) << u8(m.err.lastReport);
    auto pts = g.ops(DrawOp::Point);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_DOUBLE_EQ(pts[0].x1, 3.92);
    EXPECT_DOUBLE_EQ(pts[0].y1, -0.5);  // y up on the screen
    EXPECT_EQ(pts[0].color, 0xFFFFu);
    EXPECT_DOUBLE_EQ(pts[1].x1, -1);
    EXPECT_DOUBLE_EQ(pts[1].y1, 3.92);
    // Non-finite points are skipped silently.
    m.GrfReg[1] = std::nan("");
    m.plot2D();
    m.GrfReg[1] = kInf;
    m.plot2D();
    EXPECT_EQ(g.ops(DrawOp::Point).size(), 2u);
}

TEST(GraphPoints, RotatedPointsAndAxes) {
    GraphRun g;
    Machine& m = g.run("30gRx 20gRy 40gRz 1gLx 2gLy 3gLz gsL 1gx 2gy 3gz gp gE");
    ASSERT_EQ(m.AbortCd, 0) << u8(m.err.lastReport);
    Rotation r = Rotation::fromDegrees(30, 20, 40);
    EXPECT_DOUBLE_EQ(m.ga.GrfSx, r.sx);
    EXPECT_DOUBLE_EQ(m.ga.GrfCz, r.cz);
    double u, v;
    r.project(1, 2, 3, u, v);
    auto pts = g.ops(DrawOp::Point);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x1, u);
    EXPECT_EQ(pts[0].y1, v);
    // Axes from the origin to twice the unit images; values and letters.
    double img[3][2];
    r.axisImages(1, 2, 3, img);
    auto lines = g.ops(DrawOp::Line);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lines[static_cast<size_t>(i)].x2, 2 * img[i][0], 1e-9);
        EXPECT_NEAR(lines[static_cast<size_t>(i)].y2, 2 * img[i][1], 1e-9);
    }
    auto texts = g.ops(DrawOp::Text);
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[1].text, u" 2 ");
    EXPECT_NEAR(texts[1].x1, img[1][0], 1e-9);
    EXPECT_EQ(texts[5].text, u"Z");
    EXPECT_NEAR(texts[5].y1, 2 * img[2][1], 1e-9);
    // Beyond the single-precision range the rotation overflows.
    g.run("1gLx 1gLy 1gLz gs 39A gx gp gE");
    EXPECT_EQ(m.err.lastReportKind, u"OnEr");
    EXPECT_EQ(m.err.lastReportProc, u"GrphTr");
}

TEST(GraphPoints, TextOfAJMemoryAtAGraphPoint) {
    GraphRun g;
    g.m->MemJ[3] = u"peak";
    Machine& m = g.run("gS 2gx 1~gy 12gC 3 gJ gE");
    ASSERT_EQ(m.AbortCd, 0) << u8(m.err.lastReport);
    auto texts = g.ops(DrawOp::Text);
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"peak");
    EXPECT_DOUBLE_EQ(texts[0].x1, 2);
    EXPECT_DOUBLE_EQ(texts[0].y1, 1);
    EXPECT_EQ(texts[0].color, 0xFFu);
    // The native engine's service takes |IntX|; 22001 is refused without a report.
    EXPECT_FALSE(m.GrfJPrnt(-22001));
    EXPECT_TRUE(m.GrfJPrnt(-3));
}

TEST(GraphFrames, EndOfBlockKeepsTheDisplayInGraphCoordinates) {
    GraphRun g;
    Machine& m = g.run("2gLx 1gLy gS gE 5");
    ASSERT_EQ(m.AbortCd, 0);
    EXPECT_EQ(m.ga.GrfPtSw, 2);
    EXPECT_DOUBLE_EQ(m.cv.scaleTop(), -2);  // the graph scale is back in force
    auto texts = g.ops(DrawOp::Text);
    ASSERT_EQ(texts.size(), 1u);  // X at the end of the run, top centre
    EXPECT_DOUBLE_EQ(texts[0].x1, 0);
    EXPECT_DOUBLE_EQ(texts[0].y1, -2);
    m.ga.GrfPtOFF();
    EXPECT_EQ(m.ga.GrfPtSw, 0);
    EXPECT_EQ(m.cv.scaleWidth(), 4000);
}

TEST(PositionDisplay, RoundingSnappingAndTexts) {
    GraphRun g;
    Machine& m = *g.m;
    m.GrfReg[4] = 2;
    m.GrfReg[5] = 1;
    m.ga.GrfPtSw = 2;
    ASSERT_TRUE(m.ga.XYEx());  // H = 4: snapping distance 0.02 in layout 0
    m.ga.XYPtM = 3;
    m.ga.PctrPtShw(1.23456, -0.987654, 1);
    EXPECT_EQ(g.cap(LblId::L3), "1.23   0.988");
    m.ga.XYPtM = 2;
    m.ga.PctrPtShw(0.0049, 0.0049, 1);  // 0.0049 keeps its 2 digits but lies within the snap
    EXPECT_EQ(g.cap(LblId::L3), "0   0");
    EXPECT_EQ(m.ga.PctrDY, 0);
    m.ga.PctrPtShw(0.0512, 0.0212, 1);
    EXPECT_EQ(g.cap(LblId::L3), "0.051   -0.021");
    // During a run a move shows the raw values; a click still rounds.
    m.PgON = Pg::On;
    m.ga.PctrPtShw(1.23456, 0.5, 1);
    EXPECT_EQ(g.cap(LblId::L3), "1.23456   -0.5");
    m.ga.XYPtC = 2;
    m.ga.PctrPtShw(1.23456, 0.5, 2);
    EXPECT_EQ(g.cap(LblId::L2), "X = 2  Y = 1    ポインタ移動量 = 10");
    EXPECT_EQ(g.cap(LblId::L4), "1.2  -0.5    ピクチャー⊿ = 20  倍率 = 1");
    m.PgON = Pg::Idle;
    m.ga.XYPtM = 16;
    m.ga.PctrPtShw(1, 1, 1);
    EXPECT_EQ(m.err.lastReport.substr(0, 6), u" 15桁まで");
    EXPECT_EQ(m.err.lastReportProc, u"PctrN45");
}

TEST(PositionDisplay, CtrlClickMarksThePoint) {
    GraphRun g;
    Machine& m = *g.m;
    m.GrfReg[4] = 2;
    m.GrfReg[5] = 1;
    m.ga.GrfPtON();
    m.ga.PctrPtShw(1.5, -0.5, 2);
    g.cv.ops.clear();
    m.ga.PctrPtMark(1.5, -0.5);
    auto texts = g.ops(DrawOp::Text);
    auto circles = g.ops(DrawOp::Circle);
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(texts[0].text, u" 1.5 ");
    EXPECT_EQ(texts[1].text, u" 0.5 ");
    EXPECT_DOUBLE_EQ(texts[1].y1, -0.5 + 4.0 / 20);     // d = scale height / 20
    EXPECT_NEAR(circles[0].x2, 16.0 / 500 * 2, 1e-12);  // doubled in the standard layout
    EXPECT_EQ(circles[0].color, m.ga.PLClr);
}

TEST(GraphArea, DemonstrationGraphs) {
    GraphRun g;
    Machine& m = *g.m;
    m.ga.GrfDemo(1);
    auto pts = g.ops(DrawOp::Point);
    EXPECT_EQ(pts.size(), 1257u);
    EXPECT_EQ(pts[0].color, paletteColor(14));
    EXPECT_NEAR(pts[100].y1, -std::sin(pts[100].x1), 1e-6);
    auto texts = g.ops(DrawOp::Text);
    EXPECT_EQ(texts.back().text, u"Sin(x)");
    EXPECT_DOUBLE_EQ(texts.back().x1, 2.5);
    EXPECT_EQ(m.ga.GrfPtSw, 2);
    EXPECT_EQ(g.cap(LblId::L3).substr(g.cap(LblId::L3).size() - 5), "[Sec]");
    EXPECT_EQ(m.cv.foreColor, m.ga.PFClr);
}

TEST(GraphArea, LineWidthsRedrawAndColourData) {
    GraphRun g;
    Machine& m = *g.m;
    m.ga.PctrLnSet(u"3, 1500");
    EXPECT_EQ(m.ga.PXYSz, 3);
    EXPECT_EQ(m.ga.PGrSz, 1000);
    EXPECT_EQ(g.cap(LblId::L2), "PXYSz = 3 ,  PGrSz = 1000");
    m.ga.PctrLnSet(u"5");
    EXPECT_EQ(g.cap(LblId::L2), " ,がない");
    EXPECT_EQ(m.ga.PXYSz, 3);
    m.ga.setPctrRedraw(false);
    EXPECT_FALSE(m.cv.autoRedraw);
    EXPECT_EQ(g.cap(LblId::L2), "画像自動記録 OFF  ( PctrR = 0 )");

    m.ga.PctrClrDt(10);
    EXPECT_EQ(g.cap(LblId::L4), " 32bit1280000[B]  800×400[Pixel]  PctrBx");
    EXPECT_EQ(g.cap(LblId::L2), "ピクチャーボックス");
    EXPECT_FALSE(m.cv.autoRedraw);  // back to PctrR
    EXPECT_EQ(m.ga.GtDIBtsSw, 1);
    FakeSubsystem pictures(m);
    pictures.picture = [](int, BitmapInfo& b, std::u16string&) {
        b = {640, 480, 24, 640 * 3 * 480};
        return true;
    };
    m.ga.PctrFlName = u"a.bmp";
    m.ga.PctrFlSize = 921654;
    m.ga.PctrClrDt(11);
    EXPECT_EQ(g.cap(LblId::L4), " 16M色921600[B]  640×480[Pixel]  PctrBxFile");
    EXPECT_EQ(g.cap(LblId::L2), "921654[B]  a.bmp");
    pictures.picture = [](int, BitmapInfo&, std::u16string& e) {
        e = u"読めない";
        return false;
    };
    m.ga.GrfPtSw = 2;
    m.ga.PctrClrDt(11);
    EXPECT_EQ(m.ga.GtDIBtsSw, 3);
    EXPECT_EQ(m.ga.GrfPtSw, 0);
    EXPECT_TRUE(m.ga.PctrFlName.empty());
    EXPECT_EQ(m.err.lastReportKind, u"ErMsgNPg");
}

TEST(GraphArea, FontsAndColours) {
    GraphRun g;
    Machine& m = *g.m;
    m.ga.setPctrFont(u"Noto Sans CJK JP", 14, 0xFF, 1010);
    EXPECT_EQ(g.cap(LblId::L4), "  PFnSz=14  PFClr=FF");
    EXPECT_TRUE(m.cv.fontBold && m.cv.fontUnderline && !m.cv.fontItalic);
    EXPECT_EQ(m.cv.fontSize, 14);
    m.ga.setPctrBackColor(0x102030);
    m.ga.setPctrAxisColor(0xABCDEF);
    EXPECT_EQ(g.cap(LblId::L4), "  PFnSz=14  PBClr=102030  PLClr=ABCDEF");
    EXPECT_EQ(g.ops(DrawOp::Clear).back().color, 0x102030u);  // a new background clears
    m.ga.PctrFntINI();
    EXPECT_EQ(m.ga.PFnNm, u"ＭＳ 明朝");
    EXPECT_EQ(m.cv.fontSize, 12);
    EXPECT_FALSE(m.cv.fontBold);
    EXPECT_EQ(m.cv.backColor, 0x808080u);
    EXPECT_EQ(m.ga.PLClr, 0xD0D0D0u);
}

TEST(GraphArea, PerLineFontCheck) {
    GraphRun g;
    Machine& m = *g.m;
    m.ga.VrblFntLinePctr();
    EXPECT_EQ(g.cap(LblId::L2), " #PrFSE, #PrFnt の実行後");
    m.ga.PrFntTbl.cells.resize(4);
    m.ga.PrFntTbl.cells[0] = {u"Zero", 0x10, 10, 0};
    m.ga.PrFntTbl.cells[2] = {u"Two", 0x20, 20, 1000};
    m.ga.PrFntTbl.firstLine = 2;
    m.ga.PrFntTbl.lastLine = 3;
    g.ui.setMainText(u"a\r\nb\r\n\r\ntail");
    g.cv.ops.clear();
    m.ga.VrblFntLinePctr();
    auto texts = g.ops(DrawOp::Text);
    ASSERT_EQ(texts.size(), 3u);  // text after the last line end is not shown
    EXPECT_EQ(texts[0].text, u"a");
    EXPECT_EQ(texts[0].color, m.ga.PFClr);  // before the range: the current font
    EXPECT_EQ(texts[1].text, u"b");
    EXPECT_EQ(texts[1].color, 0x20u);
    EXPECT_EQ(texts[2].text, u" ");    // an empty line prints one blank
    EXPECT_EQ(texts[2].color, 0x10u);  // empty slot 3: slot 0
    EXPECT_GT(texts[1].y1, texts[0].y1);
    EXPECT_GT(texts[2].y1, texts[1].y1);
    EXPECT_EQ(g.ui.data, u"  Two  Zero");
    EXPECT_EQ(m.cv.fontSize, m.cfg.PFnSzI);
}
