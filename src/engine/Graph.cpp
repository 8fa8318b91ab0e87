// The graph commands, the graph scale and the 2-D and 3-D frames.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "graphics/Color.h"
#include "graphics/GraphGeom.h"

namespace miqor {

namespace {
// Sets the graph scale, draws the 2-D and 3-D frames, plots points and runs the graph letters that
// follow "g". A gS or gs block first checks that a gE follows, then sets GrfTr and calls GEx or
// GExZ. Both set GrfPtSw before XYEx, so XYEx sizes the area from cells 4 to 6 of GrfReg or from
// the coordinate boxes. GEx leaves the half-extents that plot2D clips against, and GExZ leaves the
// rotation sines and cosines that plot3D rebuilds. gE needs GrfTr at 1 and goes back to the print
// scale through GrfEndTr.
constexpr const char16_t* kGrphTr = u"GrphTr";

// Cells 4 and 5 always appear; cell 6 is added only for the 3-D caption.
std::u16string axisText(const double* g, bool z) {
    std::u16string s = u"X = " + numText16(g[4]) + u"   Y = " + numText16(g[5]);
    if (z) s += u"   Z = " + numText16(g[6]);
    return s;
}
}  // namespace

// A number as the graph area prints a single-precision value: 7 digits.
std::u16string GraphArea::graphSingleText(double v) const {
    // Beyond the single range the value is shown as it is.
    double s = toSingle(v);
    if (std::isfinite(s)) {
        char b[32];
        // Rounds to 7 significant digits by printing and parsing back, so float noise is dropped:
        // 0.1 becomes 0.100000001490116 as a single, "1.000000e-01" as text, and 0.1 again.
        std::snprintf(b, sizeof b, "%.6e", s);
        v = std::strtod(b, nullptr);
    }
    return m_.graphNumText(v);
}

// ---------------------------------------------------------------------------
// Graph scale for the current mode, from the graph registers or from the
// coordinate boxes when they are shown.
bool GraphArea::XYEx() {
    // Cells 4 to 6 hold the unit of each axis, and the visible area is four units wide and high.
    double* g = m_.GrfReg;
    double W = 0, H = 0;
    if (GrfPtSw == 2) {
        // Boxes for 2 or for 3 values both feed the 2-D scale; only the first two boxes are read.
        if (GrfPSwTxt >= 2) {
            g[4] = std::fabs(leadingNumber(TXYZTxt[0]));
            g[5] = std::fabs(leadingNumber(TXYZTxt[1]));
        }
        // Any zero unit resets both units to 1. With units 2 and 1 the area is 8 by 4.
        if (g[4] * g[5] == 0) g[4] = g[5] = 1;
        W = 4 * g[4];
        H = 4 * g[5];
        ui.setCaption(LblId::L2, axisText(g, false));
    } else if (GrfPtSw == 3) {
        if (GrfPSwTxt == 3) {
            for (int i = 0; i < 3; ++i) g[4 + i] = std::fabs(leadingNumber(TXYZTxt[static_cast<size_t>(i)]));
        }
        if (g[4] * g[5] * g[6] == 0) g[4] = g[5] = g[6] = 1;
        // The 3-D area takes its width from Y (cell 5) and its height from Z (cell 6); X does not
        // size it.
        W = 4 * g[5];
        H = 4 * g[6];
        ui.setCaption(LblId::L2, axisText(g, true));
    }
    // Any other GrfPtSw value leaves W and H at 0, so the area falls back to 4 by 4.
    if (W * H == 0) W = H = 4;
    ScaleRect r = graphScale(W, H, cv.pixelWidth(), cv.pixelHeight(), ScrGX, ScrGY);
    // A NaN unit gets past the zero tests above and is caught here. On failure GrfW, GrfH and the
    // canvas scale keep their old values, but values read from the boxes are already stored in the
    // registers.
    if (!std::isfinite(r.width) || !std::isfinite(r.height) || !std::isfinite(W * H)) {
        m_.PlatErr(kErrOverflow, u"オーバーフローしました。", u"XYEx");
        return false;
    }
    GrfW = W;
    GrfH = H;
    cv.setScaleRect(r.left, r.top, r.width, r.height);
    return true;
}

// 2-D frame; md = 1 draws the axes with their ticks and unit values.
bool GraphArea::GEx(int md) {
    // Must be set before XYEx, which chooses its branch from GrfPtSw.
    GrfPtSw = 2;
    ui.hideDataText();  // first: hiding it may give the graph area more room
    if (!XYEx()) return false;
    // The clipping half-extents for plot2D are 98% of the visible half-width and half-height,
    // rounded to single.
    GrfExNX = toSingle(std::fabs(cv.scaleLeft()) * 0.98);
    GrfExNY = toSingle(std::fabs(cv.scaleTop()) * 0.98);
    if (md == 1) {
        // Axes use the PXYSz width and the second colour cell; the width and colour are then
        // switched to the graph's own for later drawing.
        cv.drawWidth = static_cast<int>(PXYSz);
        Color axis = registerColor(m_.GrfReg[qor::kGrfColour2]);
        cv.foreColor = axis;
        for (const Segment& s : frame2D(GrfW, GrfH, GrfExNX, GrfExNY)) cv.line(s.x1, s.y1, s.x2, s.y2, axis);
        cv.drawWidth = static_cast<int>(PGrSz);
        cv.foreColor = registerColor(m_.GrfReg[qor::kGrfColour]);
        // GrfW / 4 equals the unit in cell 4, so the label shows that value at its own distance
        // from the origin, for example 2 at x = 2.
        cv.currentX = GrfW / 4;
        cv.currentY = 0;
        cv.print(graphSingleText(GrfW / 4));
        cv.currentX = 0;
        cv.currentY = GrfH / 4;
        cv.print(graphSingleText(GrfH / 4));
        return true;
    }
    cv.drawWidth = static_cast<int>(PGrSz);
    cv.foreColor = registerColor(m_.GrfReg[qor::kGrfColour]);
    return true;
}

// 3-D frame: the rotation of cells 7 to 9; md = 1 draws the three axes.
bool GraphArea::GExZ(int md) {
    GrfPtSw = 3;
    ui.hideDataText();  // first: hiding it may give the graph area more room
    if (!XYEx()) return false;
    // The rotation angles are checked before any rotation field is overwritten, so a failure keeps
    // the previous rotation.
    for (int i = 7; i <= 9; ++i)
        if (!m_.checkFinite(m_.GrfReg[i], u"GExZ")) return false;
    Rotation r = Rotation::fromDegrees(m_.GrfReg[7], m_.GrfReg[8], m_.GrfReg[9]);
    GrfSx = r.sx;
    GrfCx = r.cx;
    GrfSy = r.sy;
    GrfCy = r.cy;
    GrfSz = r.sz;
    GrfCz = r.cz;
    if (md != 1) return true;
    double p[3][2];
    // Projects one unit along each axis. The axis lines run to twice each image, the unit values
    // are printed at the image and the axis names at its end.
    r.axisImages(m_.GrfReg[4], m_.GrfReg[5], m_.GrfReg[6], p);
    cv.drawWidth = static_cast<int>(PXYSz);
    Color axis = registerColor(m_.GrfReg[qor::kGrfColour2]);
    cv.foreColor = axis;
    for (auto& q : p) cv.line(0, 0, 2 * q[0], 2 * q[1], axis);
    cv.foreColor = registerColor(m_.GrfReg[qor::kGrfColour]);
    static const char16_t* names[3] = {u"X", u"Y", u"Z"};
    for (int i = 0; i < 3; ++i) {
        cv.currentX = p[i][0];
        cv.currentY = p[i][1];
        cv.print(m_.graphNumText(m_.GrfReg[4 + i]));
    }
    for (int i = 0; i < 3; ++i) {
        cv.currentX = 2 * p[i][0];
        cv.currentY = 2 * p[i][1];
        cv.print(names[i]);
    }
    cv.drawWidth = static_cast<int>(PGrSz);
    return true;
}

// Only md 0 ends the position display; other values, such as 5 from GrfEndTr, keep GrfPtSw so
// GrfPtON can return to the same mode.
void GraphArea::PctrSclPrntMd(int md) {
    cv.setPrintScale();
    m_.PrntPt = 0;
    cv.currentX = 0;
    cv.currentY = 0;
    if (md == 0) GrfPtSw = 0;
}

void GraphArea::GrfPtON() {
    // A display that is off or in mode 1 is switched to 2-D; an existing 2-D or 3-D mode is kept.
    if (GrfPtSw != 2 && GrfPtSw != 3) GrfPtSw = 2;
    if (!XYEx()) return;
    m_.PrntPt = 0;
    cv.currentX = 0;
    cv.currentY = cv.scaleTop();
    ui.graphUiChanged();
}

void GraphArea::GrfPtOFF() {
    GrfPSwTxt = 0;
    ui.setCaption(LblId::L2, u"");
    ui.setCaption(LblId::L3, u"");
    PctrSclPrntMd(0);
    ui.graphUiChanged();
}

void GraphArea::GrfXYSet(int n) {
    // Any n other than 3 means two boxes. The box count and the display mode are set together, so
    // XYEx reads the boxes at once.
    GrfPSwTxt = GrfPtSw = static_cast<int16_t>(n == 3 ? 3 : 2);
    XYEx();
    ui.graphUiChanged();
}

void GraphArea::GrfPtTxtOFF() {
    GrfPSwTxt = 0;
    ui.graphUiChanged();
}

void GraphArea::GrfEndTr() {
    PctrSclPrntMd(5);
    GrfPtON();
}

// ---------------------------------------------------------------------------
// Points.
void Machine::plot2D() {
    // Cells 1 and 2 give the point. y is negated because canvas y grows downward, and points
    // beyond the GEx half-extents are skipped without a report.
    double x = GrfReg[1], y = GrfReg[2];
    if (std::fabs(x) <= ga.GrfExNX && std::fabs(y) <= ga.GrfExNY)
        cv.pset(x, -y, registerColor(GrfReg[qor::kGrfColour]));
}

void Machine::plot3D() {
    // Uses the sines and cosines from the last GExZ; no clipping is done, only a check that the
    // projection is finite.
    Rotation r{ga.GrfSx, ga.GrfCx, ga.GrfSy, ga.GrfCy, ga.GrfSz, ga.GrfCz};
    double u, v;
    r.project(GrfReg[1], GrfReg[2], GrfReg[3], u, v);
    if (!checkFinite(u, u"GrphTr") || !checkFinite(v, u"GrphTr")) return;
    cv.pset(u, v, registerColor(GrfReg[qor::kGrfColour]));
}

bool Machine::GrfJPrnt(double n) {
    n = std::fabs(n);
    // The negated test also rejects NaN, so a false return covers every index outside 0 to 22000.
    if (!(n < 22001)) return false;
    double x = GrfReg[1], y = GrfReg[2];
    // A non-finite position prints nothing but still returns true, so the caller adds no range
    // error.
    if (!checkFinite(x, kGrphTr) || !checkFinite(y, kGrphTr)) return true;
    cv.currentX = x;
    cv.currentY = -y;
    cv.foreColor = registerColor(GrfReg[qor::kGrfColour]);
    cv.print(MemJ[static_cast<size_t>(n)]);
    return true;
}

bool Machine::GrfClr16(int cell, double n) {
    n = colorOperand(n);
    // Returns false for 16 or more and for NaN; otherwise the value becomes a palette index of 0
    // to 15.
    if (!(n < 16)) return false;
    GrfReg[cell] = paletteColor(static_cast<int>(n));
    return true;
}

bool Machine::GrfClr16M(int cell, double n) {
    n = colorOperand(n);
    // The limit is 2^24, so only 24-bit RGB values are stored.
    if (!(n < 16777216)) return false;
    GrfReg[cell] = n;
    return true;
}

// ---------------------------------------------------------------------------
// The letters after "g" that the step loop does not handle itself.
void Machine::GrfCmd(char16_t c) {
    // PgPt stands on the letter after "g", so gPos is the "g" itself, and errors point the program
    // position there.
    const Long gPos = PgPt - 1;
    // Lifts X into Y, dropping Y's old value, and puts the recalled value into X.
    auto pushRecall = [this](double v) {
        Y() = X();
        X() = v;
    };
    switch (c) {
        case u'S':
        case u's': {
            int md = 0;
            // A following L (gSL, gsL) selects the frame with axes and is consumed.
            if (at(PgPt + 1) == u'L') {
                next();
                md = 1;
            }
            bool found = false;
            // Looks for any later gE in either letter case; it only checks that one exists and
            // does not pair nested blocks.
            for (Long p = PgPt + 1; p < PgLen; ++p) {
                char16_t a = at(p), b = at(p + 1);
                if ((a == u'g' || a == u'G') && (b == u'E' || b == u'e')) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                PgPt = gPos;
                Err(ek::ErMsg, u"gE がない", kGrphTr);
                return;
            }
            GrfTr = 1;
            // Uppercase S draws the 2-D frame; lowercase s draws the 3-D frame.
            if (c == u'S') ga.GEx(md);
            else ga.GExZ(md);
            return;
        }
        case u'E':
            if (GrfTr != 1) {
                PgPt = gPos;
                Err(ek::ErMsg, u"gS がない", kGrphTr);
                return;
            }
            GrfTr = 0;
            ga.GrfEndTr();
            return;
        case u'J':
            if (!GrfJPrnt(IntX())) Err(ek::ErMsg, u"JX  22000 < X", kGrphTr);
            return;
        case u'c':
            // Lowercase c stores a 24-bit colour and uppercase C a palette colour, both into cell
            // 0; gLc and gLC do the same for cell 10.
            if (!GrfClr16M(0, X())) Err(ek::ErMsg, u"16M色(0～FFFF) ", kGrphTr);
            return;
        case u'C':
            if (!GrfClr16(0, X())) Err(ek::ErMsg, u"16色(0～15) ", kGrphTr);
            return;
        case u'L': {
            char16_t d = next();
            switch (d) {
                case u'c':
                    if (!GrfClr16M(10, X())) Err(ek::ErMsg, u"16M色(0～FFFF) ", kGrphTr);
                    return;
                case u'C':
                    if (!GrfClr16(10, X())) Err(ek::ErMsg, u"16色(0～15) ", kGrphTr);
                    return;
                // Units are stored as absolute values, and uppercase letters recall them into X.
                case u'x': GrfReg[4] = std::fabs(X()); return;
                case u'y': GrfReg[5] = std::fabs(X()); return;
                case u'z': GrfReg[6] = std::fabs(X()); return;
                case u'X': pushRecall(GrfReg[4]); return;
                case u'Y': pushRecall(GrfReg[5]); return;
                case u'Z': pushRecall(GrfReg[6]); return;
                default: Err(ek::ErMsg, u"gL_ ", kGrphTr); return;
            }
        }
        case u'R': {
            char16_t d = next();
            switch (d) {
                // Rotation angles in degrees keep their sign, unlike the units.
                case u'x': GrfReg[7] = X(); return;
                case u'y': GrfReg[8] = X(); return;
                case u'z': GrfReg[9] = X(); return;
                case u'X': pushRecall(GrfReg[7]); return;
                case u'Y': pushRecall(GrfReg[8]); return;
                case u'Z': pushRecall(GrfReg[9]); return;
                default: Err(ek::ErMsg, u"gR_ ", kGrphTr); return;
            }
        }
        default: Err(ek::ErMsg, u"g_ ", kGrphTr); return;
    }
}

}  // namespace miqor
