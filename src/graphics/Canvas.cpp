/*
 * Maps positions in a user scale onto the pixel rectangle and hands the drawing to the backend's
 * px hooks, with pixel values pinned into a range that fits an int. The scale fields are kept by
 * setScale. They are read by the conversions, text measures and the circle radius. Each drawing
 * call moves currentX/currentY and sets dirty. Most also call update(), while pset leaves the
 * repaint to the next flush. HeadlessCanvas draws nothing and measures text from fixed tables
 * indexed by point size and character.
 */
#include "graphics/Canvas.h"

#include <cmath>

namespace miqor {

// Only the corner x1/y1 is tested, because the extents catch a non-finite x2/y2. Negative extents
// are kept, so the axis runs the other way. Example: setScale(10, 5, 10, 5) leaves sl_ = 10 and
// sw_ = sh_ = 1.
void Canvas::setScale(double x1, double y1, double x2, double y2) {
    if (!std::isfinite(x1)) x1 = 0;
    if (!std::isfinite(y1)) y1 = 0;
    sl_ = x1;
    st_ = y1;
    sw_ = x2 - x1;
    sh_ = y2 - y1;
    if (sw_ == 0 || !std::isfinite(sw_)) sw_ = 1;
    if (sh_ == 0 || !std::isfinite(sh_)) sh_ = 1;
    currentX = x1;
    currentY = y1;
}

// Inverse of toPxX. Example: with 800 pixels, sl_ = 0 and sw_ = 4000, px 400 gives 2000.
double Canvas::fromPxX(double px) const { return sl_ + px * sw_ / pixelWidth(); }
double Canvas::fromPxY(double py) const { return st_ + py * sh_ / pixelHeight(); }

namespace {
// Pixel coordinate for the backends: far outside values are pinned well
// outside the picture so that nothing overflows an int.
inline int clampPx(double v) {
    constexpr double lim = 1 << 28;
    if (v >= -lim && v <= lim) return static_cast<int>(std::lround(v));
    if (v > lim) return 1 << 28;
    return -(1 << 28);  // below the range, or NaN
}
// Same bounds as clampPx but keeps the fraction for the backends that take doubles. NaN fails both
// tests and becomes -lim.
inline double clampPxD(double v) {
    constexpr double lim = 1 << 28;
    if (v >= -lim && v <= lim) return v;
    return v > lim ? lim : -lim;
}
}  // namespace

// The log keeps the scale position before printing. The line advance is in scale units: at 400
// pixels high with sh_ = 2000, a 16-pixel line moves currentY by 80.
void Canvas::print(const std::u16string& text) {
    if (printLog) printLog->push_back({currentX, currentY, text, foreColor});
    pxText(clampPx(toPxX(currentX)), clampPx(toPxY(currentY)), text, foreColor);
    currentY += textHeight(text);
    currentX = sl_;
    dirty = true;
    update();
}

// Backend pixels converted to scale units. A negative sh_ gives a negative height, which still
// moves the next line down in pixels.
double Canvas::textHeight(const std::u16string& text) const { return pxTextHeight(text) * sh_ / pixelHeight(); }

double Canvas::textWidth(const std::u16string& text) const { return pxTextWidth(text) * sw_ / pixelWidth(); }

// The background is repainted after the fill, at its own pixel size, so it sits under everything
// drawn afterwards.
void Canvas::clear() {
    pxClear(backColor);
    if (bg_) pxPicture(*bg_, 0, 0, bg_->width, bg_->height, 0, 0, bg_->width, bg_->height);
    currentX = sl_;
    currentY = st_;
    dirty = true;
    update();
}

// Position is stored before pxPoint because the backend reads the point from currentX/currentY. No
// update() here, so a run of points repaints only at the next flush.
void Canvas::pset(double x, double y, Color c) {
    currentX = x;
    currentY = y;
    pxPoint(clampPx(toPxX(x)), clampPx(toPxY(y)), c & 0xFFFFFFu, drawWidth);
    dirty = true;
}

void Canvas::line(double x1, double y1, double x2, double y2, Color c) {
    pxLine(clampPxD(toPxX(x1)), clampPxD(toPxY(y1)), clampPxD(toPxX(x2)), clampPxD(toPxY(y2)), c & 0xFFFFFFu,
           drawWidth);
    currentX = x2;
    currentY = y2;
    dirty = true;
    update();
}

// Example: r = 100 on 800 pixels with sw_ = 4000 gives a radius of 20 pixels on both axes. fabs
// keeps a flipped scale from giving a negative radius.
void Canvas::circle(double x, double y, double r, Color c) {
    // Circles are round in pixels; the radius is measured on the x axis.
    double rx = clampPxD(std::fabs(r * pixelWidth() / sw_));
    pxEllipse(clampPxD(toPxX(x)), clampPxD(toPxY(y)), rx, rx, c & 0xFFFFFFu, drawWidth);
    currentX = x;
    currentY = y;
    dirty = true;
    update();
}

void Canvas::paintPicture(const Pixels& p, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                          double dh) {
    // Both rectangles go to the backend unconverted and unclamped, and the current position does
    // not move.
    pxPicture(p, sx, sy, sw, sh, dx, dy, dw, dh);
    dirty = true;
    update();
}

std::shared_ptr<Pixels> Canvas::grab() const {
    auto out = Pixels::filled(pixelWidth(), pixelHeight(), backColor);
    // When no image comes back, the result is returned as is, without the background.
    if (out && bg_) drawScaled(*out, *bg_, 0, 0, bg_->width, bg_->height, 0, 0, bg_->width, bg_->height);
    return out;
}

bool Canvas::bitmapInfo(BitmapInfo& info, std::u16string& err) const {
    (void)err;
    info.width = pixelWidth();
    info.height = pixelHeight();
    info.bitsPerPixel = 32;
    // 64-bit product, 4 bytes per pixel: 800 x 400 gives 1,280,000.
    info.dataSize = static_cast<int64_t>(info.width) * info.height * 4;
    return true;
}

// ---------------------------------------------------------------------------
// Metrics of the default font at 96 dpi, as the window measures them: the
// line height for whole point sizes 1 to 72 and the advances of the ASCII
// characters at 12 points.
namespace {
// Indexed by whole point size minus 1.
constexpr unsigned char kLineHeight[72] = {
    1,  4,  6,  7,  10,  11,  13,  16,  17,  19,  21,  23,  25,  27,  29,  30,  33,  35,  36,  39,  40,  41,  45,  46,
    47, 50, 51, 54, 56,  57,  59,  62,  64,  65,  67,  69,  70,  74,  75,  76,  79,  80,  82,  85,  86,  87,  91,  92,
    94, 96, 97, 99, 102, 104, 105, 107, 109, 111, 114, 115, 116, 120, 121, 122, 125, 126, 127, 131, 132, 134, 136, 138};
// Indexed by character code minus 0x20 for 0x20..0x7E.
constexpr unsigned char kAdvance12[95] = {4,  5,  6,  9,  9,  15, 12, 3,  6,  6,  8,  9,  5,  6,  5,  6,  9,  8,  9,
                                          9,  9,  9,  9,  9,  9,  9,  5,  5,  9,  9,  9,  7,  15, 11, 11, 11, 12, 10,
                                          10, 12, 14, 6,  6,  12, 10, 16, 13, 12, 10, 12, 11, 9,  11, 13, 11, 17, 11,
                                          11, 10, 6,  6,  6,  9,  9,  7,  9,  10, 9,  10, 9,  6,  9,  11, 5,  5,  10,
                                          5,  16, 11, 10, 10, 10, 7,  8,  6,  10, 9,  13, 9,  9,  8,  6,  5,  6,  9};
}  // namespace

int HeadlessCanvas::pxTextHeight(const std::u16string&) const {
    double pt = fontSize > 0 && std::isfinite(fontSize) ? fontSize : kDefaultPctrFontSize;
    double r = std::round(pt);
    // Only whole sizes 1..72 use the table. Example: 10.5 points goes to the formula, giving
    // lround(10.5 * 96 / 72 * 1.437) = 20.
    if (r == pt && r >= 1 && r <= 72) return kLineHeight[static_cast<int>(r) - 1];
    if (pt > 2000) pt = 2000;
    return static_cast<int>(std::lround(pt * 96.0 / 72.0 * 1.437));
}

// Printable ASCII scales the 12-point advance by pt / 12. The half-width range FF61..FF9F counts
// half an em, and every other UTF-16 unit counts a full em. The sum is rounded once at the end.
int HeadlessCanvas::pxTextWidth(const std::u16string& text) const {
    double pt = fontSize > 0 && std::isfinite(fontSize) ? fontSize : kDefaultPctrFontSize;
    if (pt > 2000) pt = 2000;
    double em = pt * 96.0 / 72.0;
    double w = 0;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) w += kAdvance12[c - 0x20] * pt / 12.0;
        else if (c >= 0xFF61 && c <= 0xFF9F) w += em / 2;
        else w += em;
    }
    return static_cast<int>(std::lround(w));
}

}  // namespace miqor
