// FrmSz: the window layouts of the calculation window as a pure function.
// Given the screen, the frame height and the size settings it computes the
// window rectangle and the places of the boxes and labels (twips); the
// window applies them.
#pragma once
#include <string_view>

namespace miqor {

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    double bottom() const { return top + height; }
    double right() const { return left + width; }
};

// Label units from the screen size (twips).
struct LabelUnits {
    double LblH = 0, LblW = 0, font = 10;
};
// At start-up; redo: after a display change (another height factor above 15000).
LabelUnits labelUnits(double scrW, double scrH, bool displayChanged = false);

struct LayoutIn {
    double scrW = 28800, scrH = 16200;  // screen, twips
    double frameH = 0;                  // frame above the client area, twips
    double ScrMd = 0.55, SmlSz = 0.4, WndXY = 0.75;
    double TPSzS = 0.4, TPSz0 = 0.4, TPSzL = 0.4, TPSzP = 0.15, TPSzT = 0.85;
    double TPVSA = 4, TPMSA = 3.7;
    int current = 0;            // WndSt before
    int bfr05 = 0, bfr234 = 2;  // WndwStBfr05, WndwStBfr234
    bool maximized = false;     // the window's state (resize handling)
    Rect window;                // the window as it is (parking keeps its size)
    LabelUnits units;
};

struct LayoutOut {
    int WndSt = 0;
    bool maximized = false;
    bool parked = false;
    int bfr05 = 0, bfr234 = 2;
    LabelUnits units;
    Rect window;  // on the screen
    // In the client area:
    Rect TFX, BxPctrF, Lbl1, Lbl2, Lbl3, Lbl4, TInput, BEnd;
    bool TXYZ3Hidden = false;
};

// mode 0: a menu, key or prompt asks for `request`; mode 1: the user
// changed the window state through its frame (request adjusted to it).
LayoutOut FrmSz(const LayoutIn& in, int request, int mode);

// The layout the resize handling asks for when the window became normal
// or maximised.
int resizeRequest(const LayoutIn& in, bool maximized);

// Parking where a window cannot place itself minimises it instead. Under
// Wayland (any "wayland..." platform) no move is tried; elsewhere the move
// is tried and did not take when the position read back is not the one
// asked for.
bool movesIgnored(std::string_view platform);
bool parkingMinimises(std::string_view platform, int askedX, int askedY, int gotX, int gotY);

}  // namespace miqor
