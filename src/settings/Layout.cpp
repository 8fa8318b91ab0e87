/*
 * Computes the calculation window's rectangle and the placement of its boxes and labels from the
 * screen size, frame height and size settings, all in twips, without touching a window. labelUnits
 * gives the label height, width and font size. resizeRequest turns a change of the window's own
 * state into a layout number. FrmSz sizes the window for that number, stacks the controls from the
 * top, and returns the remembered normal and maximised layouts for the caller to keep and pass
 * back. movesIgnored and parkingMinimises tell the caller whether parking by moving the window can
 * work.
 */
#include "settings/Layout.h"

#include <algorithm>
#include <cmath>

namespace miqor {

// Example for the default 28800 by 16200 screen: the height is above 15000, so LblH is 16200 ×
// 0.0155 = 251.1 and the font is 11. The width is above 18000, so LblW is 28800 × 0.0155 = 446.4.
LabelUnits labelUnits(double scrW, double scrH, bool displayChanged) {
    LabelUnits u;
    if (scrH < 10500) {
        u.LblH = scrH * 0.02;
        u.font = 9;
    } else if (scrH > 15000) {
        u.LblH = scrH * (displayChanged ? 0.0158 : 0.0155);
        u.font = displayChanged ? 12 : 11;
    } else {
        u.LblH = scrH * 0.018;
        u.font = 10;
    }
    if (scrW < 15000) u.LblW = scrW * 0.02;
    else if (scrW > 18000) u.LblW = scrW * 0.0155;
    else u.LblW = scrW * 0.018;
    return u;
}

int resizeRequest(const LayoutIn& in, bool maximized) {
    // A normal window asks for layout 5 when it is in it or was last in it, and otherwise for 0. A
    // maximised window keeps a current 2 to 4, else takes a remembered 3 or 4, and 2 otherwise.
    if (!maximized) return (in.current == 5 || in.bfr05 == 5) ? 5 : 0;
    if (in.current >= 2 && in.current <= 4) return in.current;
    return (in.bfr234 == 3 || in.bfr234 == 4) ? in.bfr234 : 2;
}

LayoutOut FrmSz(const LayoutIn& in, int request, int mode) {
    LayoutOut o;
    // Units passed in are used when LblH is positive. Otherwise they are computed without the
    // display-change factor.
    o.units = in.units.LblH > 0 ? in.units : labelUnits(in.scrW, in.scrH);
    const double H = o.units.LblH, Wu = o.units.LblW;
    o.bfr05 = in.bfr05;
    o.bfr234 = in.bfr234;
    o.WndSt = in.current;
    o.maximized = in.maximized;
    if (mode == 0) {
        // Mode 0 sets the window state first.
        if (request == 0 || request == 5) o.maximized = false;
        else if (request >= 2 && request <= 4) o.maximized = true;
        else if (request == 1) o.maximized = false;
    } else {
        // Mode 1 reconciles a state changed through the frame. A window that is no longer
        // maximised but still in layout 2 to 4 returns to its last normal layout, and a newly
        // maximised window in layout 0 or 5 goes to its last maximised layout.
        if (!in.maximized && in.current >= 2 && in.current <= 4) request = in.bfr05;
        else if (in.maximized && (in.current == 0 || in.current == 5)) request = in.bfr234;
    }
    // Parking returns before WndSt and the remembered layouts are touched, so they stay as they
    // came in.
    if (request == 1) {
        // Parking: same size, near the bottom of the screen, centred.
        o.parked = true;
        o.window = in.window;
        o.window.top = std::round(in.scrH * 0.935);
        o.window.left = std::round((in.scrW - in.window.width) / 2);
        return o;
    }
    // Unknown numbers fall back to the normal layout 0.
    if (request < 0 || request > 5) request = 0;
    o.WndSt = request;
    Rect& w = o.window;
    double share;
    double R;
    double frame = in.frameH;
    const bool normal = request == 0 || request == 5;
    if (normal) {
        // The whole part of ScrMd picks a base width (0: the screen width, 1 to 5: the table) and
        // its fraction gives the share of it, with layout 5 using SmlSz instead. Example: 0.55 on
        // a 28800 screen gives a width of 15840, and WndXY 0.75 gives a height of 11880, inside
        // 25% to 97% of 16200.
        const double ip = std::floor(std::fabs(in.ScrMd));
        const double fr = std::fabs(in.ScrMd) - ip;
        static const double base[] = {0, 9600, 12000, 15360, 19200, 24000};
        double width;
        if (ip > 5) width = in.scrW * (request == 5 ? in.SmlSz : 0.7);
        else {
            const double b = ip == 0 ? in.scrW : base[static_cast<int>(ip)];
            width = b * (request == 5 ? in.SmlSz : fr);
        }
        double height = width * in.WndXY;
        height = std::clamp(height, in.scrH * 0.25, in.scrH * 0.97);
        w.width = std::round(width);
        w.height = std::round(height);
        w.left = std::round((in.scrW - w.width) / 2);
        w.top = std::round((in.scrH - w.height) / 2);
        o.bfr05 = request;
        // A value of 15 is replaced by a fixed 4.1 label heights, and by 4.7 for maximised layouts
        // below.
        R = in.TPVSA == 15 ? 4.1 : in.TPVSA;
        share = request == 5 ? in.TPSzS : in.TPSz0;
        const double pct = w.height / in.scrH;
        // Low windows get a minimum share for the text box: at least 0.3 under 30% of the screen
        // height, 0.2 under 35%, and 0.15 up to 40%.
        if (pct <= 0.4) {
            const double least = pct < 0.3 ? 0.3 : (pct < 0.35 ? 0.2 : 0.15);
            share = std::max(share, least);
        }
        o.maximized = false;
    } else {
        w = Rect{0, 0, in.scrW, in.scrH};
        o.bfr234 = request;
        R = in.TPMSA == 15 ? 4.7 : in.TPMSA;
        share = request == 2 ? in.TPSzL : (request == 3 ? in.TPSzP : in.TPSzT);
        o.maximized = true;
    }
    // A is the height left for the two boxes after the frame and R label heights. share gives the
    // text box's part of it and the graphics box gets the rest.
    double A = w.height - frame - H * R;
    if (A < 0) A = 0;
    const double S = 0.27, Wf = 1.5;
    Rect& t = o.TFX;
    t.top = 1.2 * H;
    t.height = std::max(0.0, A * share);
    t.width = std::max(0.0, w.width - Wu * Wf);
    // The box is centred, then shifted left by 0.27 label widths, and the labels add that back.
    t.left = (w.width - t.width) / 2 - Wu * S;
    o.Lbl1 = Rect{t.left + Wu * S, t.bottom() + 0.1 * H, t.width / 2, H};
    o.Lbl2 = Rect{w.width / 2 + Wu * S, o.Lbl1.top, t.width / 2, H};
    Rect& g = o.BxPctrF;
    g = Rect{t.left, o.Lbl1.top + 1.1 * H, t.width, std::max(0.0, A * (1 - share))};
    o.Lbl3 = Rect{t.left + Wu * S, g.bottom() + 0.1 * H, t.width / 2, H};
    o.Lbl4 = Rect{o.Lbl2.left + Wu * S, o.Lbl3.top, t.width / 2, H};
    // Its top is 1.2 label heights above Lbl1, which overlaps the bottom of the text box, and its
    // width is a fixed 585.
    o.TInput = Rect{t.left + 0.2 * H, o.Lbl1.top - 0.2 * H - H, 585, H};
    o.BEnd = Rect{t.right() - Wu * S - 1.25 * H * 2, 0, 1.25 * H * 2, 1.25 * H};
    o.TXYZ3Hidden = in.scrH < 8000;
    return o;
}

// Compares the first seven characters case-insensitively by setting bit 0x20, so "Wayland" and
// "wayland-egl" match and shorter names never do.
bool movesIgnored(std::string_view platform) {
    if (platform.size() < 7) return false;
    std::string_view w = "wayland";
    for (size_t i = 0; i < w.size(); ++i)
        if ((platform[i] | 0x20) != w[i]) return false;
    return true;
}

bool parkingMinimises(std::string_view platform, int askedX, int askedY, int gotX, int gotY) {
    return movesIgnored(platform) || askedX != gotX || askedY != gotY;
}

}  // namespace miqor
