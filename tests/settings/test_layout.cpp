// FrmSz: window sizes and the places of the boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "settings/Keys.h"
#include "settings/Layout.h"

using namespace miqor;

TEST(Layout, LabelUnits) {
    LabelUnits a = labelUnits(14000, 10000);
    EXPECT_DOUBLE_EQ(a.LblH, 200);
    EXPECT_DOUBLE_EQ(a.LblW, 280);
    EXPECT_EQ(a.font, 9);
    LabelUnits b = labelUnits(28800, 16200);
    EXPECT_DOUBLE_EQ(b.LblH, 16200 * 0.0155);
    EXPECT_DOUBLE_EQ(b.LblW, 28800 * 0.0155);
    EXPECT_EQ(b.font, 11);
    EXPECT_EQ(labelUnits(28800, 16200, true).font, 12);
    EXPECT_EQ(labelUnits(16000, 12000).font, 10);
}

TEST(Layout, StandardAndSmallSizes) {
    LayoutIn in;
    struct Case {
        double scrW, ScrMd, WndXY;
        int req;
        double width, height;
    } cases[] = {
        {28800, 1.5, 0.75, 0, 4800, 16200 * 0.25},  // 1.5: half of 9600 on any screen; height raised to 25 %
        {20000, 1.5, 0.75, 0, 4800, 16200 * 0.25},
        {28800, 0.55, 0.75, 0, 15840, 11880},
        {28800, 0.55, 5, 0, 15840, std::round(16200 * 0.97)},  // limited to 97 % of the screen
        {28800, 3.5, 0.75, 5, 6144, 4608},                     // small: SmlSz 0.4 of 15360
        {28800, 9.5, 0.75, 0, 20160, 15120},                   // whole part above 5: 0.7 of the screen
    };
    for (const Case& c : cases) {
        in.scrW = c.scrW;
        in.ScrMd = c.ScrMd;
        in.WndXY = c.WndXY;
        LayoutOut o = FrmSz(in, c.req, 0);
        EXPECT_EQ(o.WndSt, c.req);
        EXPECT_DOUBLE_EQ(o.window.width, c.width) << c.ScrMd;
        EXPECT_DOUBLE_EQ(o.window.height, std::round(c.height)) << c.ScrMd;
        EXPECT_DOUBLE_EQ(o.window.left, std::round((c.scrW - c.width) / 2));
        EXPECT_FALSE(o.maximized);
    }
    // The prompt's rule for ScrMd: whole part at most 5, fraction 0.2..0.99.
    EXPECT_DOUBLE_EQ(clampScrMd(7.3), 5.3);
    EXPECT_DOUBLE_EQ(clampScrMd(2.05), 2.2);
}

TEST(Layout, HeightsAndPlaces) {
    LayoutIn in;
    in.ScrMd = 0.55;
    in.WndXY = 0.32 * 16200 / (28800 * 0.55);  // a standard window 32 % of the screen high
    in.TPSz0 = 0.1;
    in.frameH = 300;
    LayoutOut o = FrmSz(in, 0, 0);
    const double H = o.units.LblH;
    const double A = o.window.height - 300 - H * 4;  // TPVSA 4
    EXPECT_NEAR(o.TFX.height, A * 0.2, 1e-6);        // the share is at least 0.2 at 30..35 %
    EXPECT_NEAR(o.BxPctrF.height, A * 0.8, 1e-6);
    EXPECT_DOUBLE_EQ(o.TFX.top, 1.2 * H);
    EXPECT_DOUBLE_EQ(o.Lbl1.top, o.TFX.bottom() + 0.1 * H);
    EXPECT_DOUBLE_EQ(o.BxPctrF.top, o.Lbl1.top + 1.1 * H);
    EXPECT_DOUBLE_EQ(o.Lbl3.top, o.BxPctrF.bottom() + 0.1 * H);
    EXPECT_DOUBLE_EQ(o.TFX.width, o.window.width - o.units.LblW * 1.5);
    EXPECT_DOUBLE_EQ(o.Lbl2.left, o.window.width / 2 + o.units.LblW * 0.27);
    // Maximised layouts take the screen and their own share; automatic reserve 4.7.
    in.TPMSA = 15;
    o = FrmSz(in, 3, 0);
    EXPECT_TRUE(o.maximized);
    EXPECT_DOUBLE_EQ(o.window.width, 28800);
    EXPECT_NEAR(o.TFX.height, (16200 - 300 - o.units.LblH * 4.7) * 0.15, 1e-6);
    EXPECT_EQ(o.bfr234, 3);
    // A frame taller than the window: no negative heights.
    in.frameH = 1e6;
    o = FrmSz(in, 0, 0);
    EXPECT_EQ(o.TFX.height, 0);
    EXPECT_EQ(o.BxPctrF.height, 0);
}

TEST(Layout, ParkingAndResizeRequests) {
    LayoutIn in;
    LayoutOut small = FrmSz(in, 5, 0);
    in.current = small.WndSt;
    in.bfr05 = small.bfr05;
    in.window = small.window;
    LayoutOut park = FrmSz(in, 1, 0);  // Ctrl+F9: small, then parked
    EXPECT_TRUE(park.parked);
    EXPECT_EQ(park.WndSt, 5);
    EXPECT_DOUBLE_EQ(park.window.top, std::round(16200 * 0.935));
    EXPECT_DOUBLE_EQ(park.window.width, small.window.width);
    // Maximum from the small layout, then restored by the frame: small again.
    LayoutOut big = FrmSz(in, 2, 0);
    in.current = big.WndSt;
    in.bfr234 = big.bfr234;
    EXPECT_EQ(resizeRequest(in, false), 5);
    in.maximized = false;
    EXPECT_EQ(FrmSz(in, 2, 1).WndSt, 5);  // normal window with layout 2: back to the last normal layout
    in.current = 0;
    in.bfr234 = 4;
    EXPECT_EQ(resizeRequest(in, true), 4);
}

TEST(Layout, ParkingMinimisesWhereMovesDoNotTake) {
    struct Case {
        const char* platform;
        int gotX, gotY;
        bool minimises;
    } cases[] = {
        {"xcb", 100, 900, false},         // the move took
        {"xcb", 0, 0, true},              // the window system ignored it
        {"xcb", 100, 901, true},          //
        {"offscreen", 100, 900, false},   //
        {"wayland", 100, 900, true},      // never tried there
        {"wayland-egl", 100, 900, true},  //
        {"Wayland", 100, 900, true},      //
        {"waylan", 100, 900, false},      // not a Wayland name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(parkingMinimises(c.platform, 100, 900, c.gotX, c.gotY), c.minimises);
    }
    EXPECT_TRUE(movesIgnored("wayland-xcomposite-egl"));
    EXPECT_FALSE(movesIgnored("xcb"));
}
