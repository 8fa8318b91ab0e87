/*
 * Draws the graph area into an RGB32 QImage that may be larger than the logical size w_ × h_.
 * grab, bitmapInfo and the metrics use the logical size and the image's own resolution. Colours
 * are 0x00BBGGRR values converted at each call. Every drawing call opens a short-lived QPainter,
 * except one-pixel plots, which store into the scan line directly. The font is built from the
 * public font fields and cached until the name, size or style changes.
 */
#include "platform/QtCanvas.h"

#include <algorithm>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "graphics/Fonts.h"
#include "platform/QtText.h"

namespace miqor {

QColor toQColor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
Color toColor(const QColor& c) {
    return static_cast<Color>(c.red()) | static_cast<Color>(c.green()) << 8 | static_cast<Color>(c.blue()) << 16;
}

// Sizes below 1 become 1, and the image starts filled with the background colour.
QtCanvas::QtCanvas(int w, int h)
    : img_(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGB32), w_(img_.width()), h_(img_.height()) {
    img_.fill(toRgb(backColor));
}

void QtCanvas::resize(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // Only a change of size does anything further.
    if (w == w_ && h == h_) return;
    w_ = w;
    h_ = h;
    dirty = true;
    // Without autoRedraw, every size change clears the picture.
    if (!autoRedraw) { img_.fill(toRgb(backColor)); }
    // The image only grows. Shrinking changes only w_ and h_, so pixels outside the logical area
    // survive a later enlargement. Example: 800 × 400 resized to 600 × 500 makes an 800 × 500
    // image, with the old pixels kept at the top left when autoRedraw is set.
    if (w <= img_.width() && h <= img_.height()) return;
    QImage n(std::max(w, img_.width()), std::max(h, img_.height()), QImage::Format_RGB32);
    n.fill(toRgb(backColor));
    if (autoRedraw) {
        QPainter p(&n);
        p.drawImage(0, 0, img_);
    }
    img_ = n;
}

bool QtCanvas::savePng(const std::string& path) { return image().save(QString::fromStdString(path), "PNG"); }

bool QtCanvas::bitmapInfo(BitmapInfo& info, std::u16string& err) const {
    if (img_.isNull()) {
        err = u"ピクチャーがない";
        return false;
    }
    info.width = w_;
    info.height = h_;
    info.bitsPerPixel = img_.depth();
    // Rows are padded to 32-bit multiples. Example: 800 × 400 at 32 bits gives (800 × 32 + 31) /
    // 32 × 4 × 400 = 1,280,000 bytes.
    info.dataSize = static_cast<int64_t>((w_ * img_.depth() + 31) / 32) * 4 * h_;
    return true;
}

// Wraps the pixel buffer without copying, taking rows as width × 4 bytes apart. The QImage must
// not outlive p's data.
QImage imageView(const Pixels& p) {
    if (!p.data) return QImage();
    return QImage(reinterpret_cast<const uchar*>(p.data.get()), p.width, p.height, static_cast<qsizetype>(p.width) * 4,
                  QImage::Format_RGB32);
}

std::shared_ptr<Pixels> toPixels(const QImage& img) {
    if (img.isNull()) return nullptr;
    // Converts only when the format differs; a failed Pixels::make gives null.
    QImage src = img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
    auto p = Pixels::make(src.width(), src.height());
    if (!p) return nullptr;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(p->row(y), src.constScanLine(y), static_cast<size_t>(src.width()) * 4);
    return p;
}

// Copies only the logical w_ × h_ area, not any larger part of the grown image.
std::shared_ptr<Pixels> QtCanvas::grab() const {
    auto p = Pixels::make(w_, h_);
    if (!p) return nullptr;
    for (int y = 0; y < h_; ++y) std::memcpy(p->row(y), img_.constScanLine(y), static_cast<size_t>(w_) * 4);
    return p;
}

void QtCanvas::pxPicture(const Pixels& p, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                         double dh) {
    QImage src = imageView(p);
    if (src.isNull()) return;
    QPainter painter(&img_);
    // The source rectangle is scaled into the destination rectangle.
    painter.drawImage(QRectF(dx, dy, dw, dh), src, QRectF(sx, sy, sw, sh));
}

QFont QtCanvas::font() const {
    int style = (fontBold ? 8 : 0) | (fontItalic ? 4 : 0) | (fontUnderline ? 2 : 0) | (fontStrikeout ? 1 : 0);
    // The cache key is the name, size and style bits as they were when the cached font was built.
    if (font_ && fontKeyName_ == fontName && fontKeySize_ == fontSize && fontKeyStyle_ == style) return *font_;
    QFont f(qs(substituteFontName(fontName)));
    double pt = fontSize;
    // NaN, infinite or non-positive sizes use the default, and sizes are capped at 2000 points.
    if (!(pt > 0) || !std::isfinite(pt)) pt = kDefaultPctrFontSize;
    if (pt > 2000) pt = 2000;
    f.setPointSizeF(pt);
    f.setBold(fontBold);
    f.setItalic(fontItalic);
    f.setUnderline(fontUnderline);
    f.setStrikeOut(fontStrikeout);
    font_ = f;
    fontKeyName_ = fontName;
    fontKeySize_ = fontSize;
    fontKeyStyle_ = style;
    return f;
}

void QtCanvas::pxClear(Color back) { img_.fill(toRgb(back)); }

void QtCanvas::pxText(int px, int py, const std::u16string& text, Color c) {
    QPainter p(&img_);
    QFont f = font();
    p.setFont(f);
    p.setPen(toQColor(c));
    QFontMetrics fm(f, &img_);
    // py is the top of the text; the ascent moves it to the baseline.
    p.drawText(px, py + fm.ascent(), qs(text));
}

// Metrics on the image's own resolution, so that the window and the
// runner measure alike whatever the screen.
int QtCanvas::pxTextHeight(const std::u16string&) const { return QFontMetrics(font(), &img_).height(); }

int QtCanvas::pxTextWidth(const std::u16string& text) const {
    return QFontMetrics(font(), &img_).horizontalAdvance(qs(text));
}

void QtCanvas::pxPoint(int px, int py, Color c, int width) {
    if (width <= 1) {
        // The hot path of plotting: one store into the scan line.
        if (static_cast<unsigned>(px) < static_cast<unsigned>(img_.width()) &&
            static_cast<unsigned>(py) < static_cast<unsigned>(img_.height()))
            reinterpret_cast<QRgb*>(img_.scanLine(py))[px] = toRgb(c);
        return;
    }
    QPainter p(&img_);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(c));
    // Wider points are filled discs whose diameter is the width.
    p.drawEllipse(QPointF(px, py), width / 2.0, width / 2.0);
}

void QtCanvas::pxLine(double x1, double y1, double x2, double y2, Color c, int width) {
    QPainter p(&img_);
    // Widths below 1 are drawn as 1, and round caps make thick lines end in half discs.
    QPen pen(toQColor(c), width < 1 ? 1 : width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtCanvas::pxEllipse(double cx, double cy, double rx, double ry, Color c, int width) {
    QPainter p(&img_);
    p.setPen(QPen(toQColor(c), width < 1 ? 1 : width));
    p.drawEllipse(QPointF(cx, cy), rx, ry);
}

}  // namespace miqor
