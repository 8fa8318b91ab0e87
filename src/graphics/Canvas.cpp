#include "graphics/Canvas.h"

#include <cmath>

namespace miqor {

void Canvas::setScale(double x1, double y1, double x2, double y2) {
    sl_ = x1;
    st_ = y1;
    sw_ = x2 - x1;
    sh_ = y2 - y1;
    if (sw_ == 0 || !std::isfinite(sw_)) sw_ = 1;
    if (sh_ == 0 || !std::isfinite(sh_)) sh_ = 1;
    currentX = x1;
    currentY = y1;
}

double Canvas::toPxX(double x) const { return (x - sl_) * pixelWidth() / sw_; }
double Canvas::toPxY(double y) const { return (y - st_) * pixelHeight() / sh_; }
double Canvas::fromPxX(double px) const { return sl_ + px * sw_ / (pixelWidth() > 0 ? pixelWidth() : 1); }
double Canvas::fromPxY(double py) const { return st_ + py * sh_ / (pixelHeight() > 0 ? pixelHeight() : 1); }

static int clampPx(double v) {
    if (!std::isfinite(v)) return v > 0 ? 1 << 28 : -(1 << 28);
    if (v > (1 << 28)) return 1 << 28;
    if (v < -(1 << 28)) return -(1 << 28);
    return static_cast<int>(std::lround(v));
}

void Canvas::print(const std::u16string& text) {
    if (printLog) printLog->push_back({currentX, currentY, text, foreColor});
    pxText(clampPx(toPxX(currentX)), clampPx(toPxY(currentY)), text, foreColor);
    currentY += textHeight(text);
    currentX = sl_;
    update();
}

double Canvas::textHeight(const std::u16string& text) const {
    int h = pixelHeight() > 0 ? pixelHeight() : 1;
    return pxTextHeight(text) * std::fabs(sh_) / h * (sh_ < 0 ? -1 : 1);
}

double Canvas::textWidth(const std::u16string& text) const {
    int w = pixelWidth() > 0 ? pixelWidth() : 1;
    return pxTextWidth(text) * std::fabs(sw_) / w * (sw_ < 0 ? -1 : 1);
}

void Canvas::clear() {
    pxClear(backColor);
    currentX = sl_;
    currentY = st_;
    update();
}

void Canvas::pset(double x, double y, Color c) {
    pxPoint(clampPx(toPxX(x)), clampPx(toPxY(y)), c, drawWidth);
    currentX = x;
    currentY = y;
}

void Canvas::line(double x1, double y1, double x2, double y2, Color c) {
    pxLine(toPxX(x1), toPxY(y1), toPxX(x2), toPxY(y2), c, drawWidth);
    currentX = x2;
    currentY = y2;
    update();
}

void Canvas::circle(double x, double y, double r, Color c) {
    double rx = std::fabs(r * pixelWidth() / sw_);
    double ry = rx;  // circles are round in pixels, radius measured on x
    pxEllipse(toPxX(x), toPxY(y), rx, ry, c, drawWidth);
    currentX = x;
    currentY = y;
    update();
}

// Default font of the graph area at 96 dpi: 9 pt gives a 12 px em and a
// 16 px line; half-width characters are 6 px, others 12 px wide.
int HeadlessCanvas::pxTextHeight(const std::u16string& text) const {
    (void)text;
    return static_cast<int>(std::lround(fontSize * 16.0 / 9.0));
}

int HeadlessCanvas::pxTextWidth(const std::u16string& text) const {
    double em = fontSize * 12.0 / 9.0;
    double w = 0;
    for (char16_t c : text) w += (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? em / 2 : em;
    return static_cast<int>(std::lround(w));
}

}  // namespace miqor
