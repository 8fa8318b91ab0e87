// Graph scale, frame ticks, 3-D rotation, position rounding and snapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/GraphGeom.h"
#include "support/RecordingCanvas.h"

using namespace miqor;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(GraphScale, CentredAndCorrectedForTheAspect) {
    struct Case {
        double W, H;
        int pw, ph;
        double gx, gy;
        double width, height;
    } cases[] = {
        {4, 8, 800, 400, 1, 1, 8, 8},                                    // 2:1 picture doubles the width
        {8, 4, 400, 400, 1, 1, 8, 4},     {0, 8, 800, 400, 1, 1, 8, 4},  // W x H = 0: 4 x 4
        {4, 4, 800, 400, 2, 1, 4, 4},                                    // ScrGX = 2 halves the horizontal span
        {4, 4, 800, 400, 1, 0.5, 8, 8},                                  // ScrGY = 0.5 doubles the vertical span
        {4, 4, 800, 0, 1, 1, 8, 4},                                      // no picture height: taken as 2:1
        {4, 4, 800, 400, 0, 1, 80, 4},                                   // zoom below 0.1 is 0.1
        {4, 4, 800, 400, 100, 1, 0.8, 4},                                // and above 10 is 10
        {4, 4, 800, 400, kNaN, -2, 8, 2},                                // not finite: 1; negative: its size
    };
    for (const Case& c : cases) {
        ScaleRect r = graphScale(c.W, c.H, c.pw, c.ph, c.gx, c.gy);
        EXPECT_DOUBLE_EQ(r.width, c.width) << c.W << " " << c.H << " " << c.gx;
        EXPECT_DOUBLE_EQ(r.height, c.height) << c.W << " " << c.H << " " << c.gy;
        EXPECT_DOUBLE_EQ(r.left, -r.width / 2);
        EXPECT_DOUBLE_EQ(r.top, -r.height / 2);
    }
}

TEST(Frame2D, AxesAndTicks) {
    // cell 4 = 1, cell 5 = 2: W = 4, H = 8.
    std::vector<Segment> s = frame2D(4, 8, 3.92, 3.92);
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[0].x1, 3.92);
    EXPECT_EQ(s[0].x2, -3.92);
    EXPECT_EQ(s[0].y1, 0);
    EXPECT_EQ(s[1].y1, -3.92);
    EXPECT_EQ(s[1].y2, 3.92);
    // Across the y axis at y = -2 and 2, half-length W / 80.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s[2 + i].y1, i == 0 ? -2 : 2);
        EXPECT_EQ(s[2 + i].y1, s[2 + i].y2);
        EXPECT_DOUBLE_EQ(s[2 + i].x2 - s[2 + i].x1, 2 * 4.0 / 80);
    }
    // Across the x axis at x = -4 .. -1, 1 .. 4, half-length H / 60.
    const double xs[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) {
        const Segment& t = s[4 + static_cast<size_t>(i)];
        EXPECT_EQ(t.x1, xs[i]);
        EXPECT_EQ(t.x1, t.x2);
        EXPECT_DOUBLE_EQ(t.y2 - t.y1, 2 * 8.0 / 60);
    }
}

TEST(Rotation, AtRestTheScreenShowsYAndZ) {
    Rotation r = Rotation::fromDegrees(0, 0, 0);
    double u, v;
    r.project(5, 2, 3, u, v);
    EXPECT_DOUBLE_EQ(u, 2);
    EXPECT_DOUBLE_EQ(v, -3);
}

TEST(Rotation, QuarterTurns) {
    struct Case {
        double ax, ay, az, x, y, z, u, v;
    } cases[] = {
        {0, 0, 90, 1, 0, 0, 1, 0},   // about z: x comes to the screen's right
        {90, 0, 0, 0, 1, 0, 0, -1},  // about x: y turns up
        {0, 90, 0, 1, 0, 0, 0, 1},   // about y: x turns down
    };
    for (const Case& c : cases) {
        Rotation r = Rotation::fromDegrees(c.ax, c.ay, c.az);
        double u, v;
        r.project(c.x, c.y, c.z, u, v);
        EXPECT_NEAR(u, c.u, 1e-6) << c.ax << " " << c.ay << " " << c.az;
        EXPECT_NEAR(v, c.v, 1e-6) << c.ax << " " << c.ay << " " << c.az;
    }
}

TEST(Rotation, AxesAgreeWithPlottedPointsInSinglePrecision) {
    Rotation r = Rotation::fromDegrees(30, 20, 40);
    double img[3][2];
    r.axisImages(2, 3, 4, img);
    const double unit[3][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
    for (int i = 0; i < 3; ++i) {
        double u, v;
        r.project(unit[i][0], unit[i][1], unit[i][2], u, v);
        EXPECT_NEAR(u, img[i][0], 1e-6);
        EXPECT_NEAR(v, img[i][1], 1e-6);
        // The plotted values are single-precision numbers.
        EXPECT_EQ(u, static_cast<double>(static_cast<float>(u)));
        EXPECT_EQ(v, static_cast<double>(static_cast<float>(v)));
    }
}

TEST(Rounding, SignificantDigits) {
    struct Case {
        double v;
        int n;
        double want;
    } cases[] = {
        {0.0049, 2, 0.0049},
        {123456, 3, 123000},
        {2.5, 1, 3},
        {-2.5, 1, -3},
        {0.000123456, 2, 0.00012},
        {0, 5, 0},
        {1234.5, 4, 1235},
        {9.96, 2, 10},
        {-0.0123456, 3, -0.0123},
        {1.23456789012345e20, 15, 1.23456789012345e20},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(roundSig(c.v, c.n), c.want) << c.v << " " << c.n;
    EXPECT_TRUE(std::isnan(roundSig(kNaN, 3)));
    EXPECT_EQ(roundSig(kInf, 3), kInf);
}

TEST(Rounding, SnapToAxes) {
    EXPECT_DOUBLE_EQ(snapDistance(4, 0), 0.02);
    EXPECT_DOUBLE_EQ(snapDistance(10, 2), 0.02);
    EXPECT_DOUBLE_EQ(snapDistance(12, 3), 0.1);
    EXPECT_DOUBLE_EQ(snapDistance(3, 4), 0.006);
    EXPECT_DOUBLE_EQ(snapDistance(15, 5), 0.1);
    double x = 0.049, y = 0.0049;  // s = 0.02: y within s, x within 2.5 s
    snapToAxes(x, y, 0.02);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 0.05;
    y = 0.021;
    snapToAxes(x, y, 0.02);
    EXPECT_EQ(x, 0.05);
    EXPECT_EQ(y, 0.021);
}

TEST(Numbers, LeadingNumberAndLineWidths) {
    struct Case {
        const char16_t* t;
        double v;
    } cases[] = {{u"1.5e3", 1500}, {u"abc", 0}, {u" 2 5", 25}, {u"-3.5x", -3.5},
                 {u"1e999", 0},    {u"", 0},    {u".5", 0.5},  {u"7e", 7}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.t), c.v);

    struct W {
        const char16_t* t;
        bool ok;
        long a, g;
    } widths[] = {{u"3,5", true, 3, 5}, {u"0,1001", true, 1, 1000}, {u"2.5, 3.5", true, 2, 4}, {u"-7,2", true, 7, 2},
                  {u"5", false, 0, 0},  {u"1.4,0.5", true, 1, 1},   {u"4, 6 9", true, 4, 6}};
    for (const W& w : widths) {
        long a = 0, g = 0;
        EXPECT_EQ(parseLineWidths(w.t, a, g), w.ok);
        if (!w.ok) continue;
        EXPECT_EQ(a, w.a);
        EXPECT_EQ(g, w.g);
    }
}

TEST(CanvasMapping, ScaleGuardsAndTextMetrics) {
    test::RecordingCanvas cv(800, 400);
    cv.setScale(0, 0, 0, kInf);  // no extent: 1 x 1
    EXPECT_EQ(cv.scaleWidth(), 1);
    EXPECT_EQ(cv.scaleHeight(), 1);
    cv.setScaleRect(-4, -2, 8, 4);
    EXPECT_DOUBLE_EQ(cv.toPxX(0), 400);
    EXPECT_DOUBLE_EQ(cv.toPxY(1), 300);
    EXPECT_DOUBLE_EQ(cv.fromPxX(800), 4);
    // Far and non-finite points are recorded, never turned into pixels that overflow.
    cv.pset(1e300, -1e300, 0xFF);
    cv.pset(kNaN, kInf, 0xFF);
    cv.line(-kInf, 0, kInf, 0, 0xFF);
    EXPECT_EQ(cv.of(test::DrawOp::Point).size(), 2u);
    // The default font: 23 pixels a line at 12 points; 2000 units on 400 pixels.
    cv.setPrintScale();
    EXPECT_DOUBLE_EQ(cv.textHeight(u"A"), 23 * 5.0);
    cv.fontSize = 9;
    EXPECT_DOUBLE_EQ(cv.textHeight(u"A"), 17 * 5.0);
    cv.resize(0, 0);  // a minimised area is 1 x 1
    EXPECT_EQ(cv.pixelHeight(), 1);
    EXPECT_TRUE(std::isfinite(cv.textHeight(u"A")));
}
