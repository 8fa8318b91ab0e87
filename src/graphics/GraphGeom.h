// The numbers behind the graph area: the centred graph scale, the frames
// and their ticks, the 3-D rotation and the rounding of the position display.
#pragma once
#include <string>
#include <vector>

namespace miqor {

struct ScaleRect {
    double left = 0, top = 0, width = 4000, height = 2000;
};

// Graph scale for the visible units W x H (before the aspect correction)
// on a picture of pxW x pxH pixels with the zoom divisors scrGX, scrGY.
// W x H = 0 gives 4 x 4; a picture without height counts as 2:1; zoom
// divisors outside 0.1..10 are clamped (not finite: 1).
ScaleRect graphScale(double W, double H, int pxW, int pxH, double scrGX, double scrGY);

struct Segment {
    double x1, y1, x2, y2;
};

// The 2-D frame in scale coordinates: x axis, y axis, then the ticks
// (two across the y axis at y = -H/4, +H/4; eight across the x axis at
// x = -W, -3W/4, ..., W).
std::vector<Segment> frame2D(double W, double H, double exNX, double exNY);

// Sines and cosines of the three rotation angles (degrees).
struct Rotation {
    double sx = 0, cx = 1, sy = 0, cy = 1, sz = 0, cz = 1;
    static Rotation fromDegrees(double ax, double ay, double az);
    // The scale point of the graph point (x, y, z): (b', -c'), computed in
    // single precision.
    void project(double x, double y, double z, double& u, double& v) const;
    // Scale points of the unit points of the three axes, times e4, e5, e6.
    void axisImages(double e4, double e5, double e6, double out[3][2]) const;
};

// A double held in single precision; beyond its range: infinity.
double toSingle(double v);

// Rounding to n significant digits (1 <= n <= 15): the dropped part moves
// the last digit away from zero from one half on. 0 stays 0.
double roundSig(double v, int n);

// Snapping distance of the position display for the window layout.
double snapDistance(double H, int layout);
// A y within s and an x within 2.5 s of an axis become 0.
void snapToAxes(double& x, double& y, double s);

// Leading decimal number of a text (blanks ignored), 0 when there is none.
double leadingNumber(const std::u16string& text);

// Line widths typed as "axis,graph": absolute values, below 1 -> 1,
// above 1000 -> 1000, else rounded half to even. False without a comma.
bool parseLineWidths(const std::u16string& text, long& axis, long& graph);
long clampLineWidth(double v);

}  // namespace miqor
