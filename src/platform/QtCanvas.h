// The graph area on a QImage. The window shows the image; miqor-run saves it.
#pragma once
#include <QFont>
#include <QImage>
#include <functional>
#include <optional>

#include "graphics/Canvas.h"

namespace miqor {

class QtCanvas : public Canvas {
public:
    QtCanvas(int w, int h);
    int pixelWidth() const override { return w_; }
    int pixelHeight() const override { return h_; }
    // Keeps the drawing (top left) when automatic redraw is on; otherwise
    // the new picture is the back colour only. Sizes below 1 count as 1.
    // The backing store never shrinks during a run of the program, so a
    // picture that was made smaller and larger again shows all it had.
    void resize(int w, int h);
    // The backing store, at least as large as the picture (for painting).
    const QImage& store() const { return img_; }
    // The picture as shown (w x h).
    QImage image() const { return img_.copy(0, 0, w_, h_); }
    bool savePng(const std::string& path) override;
    bool bitmapInfo(BitmapInfo& info, std::u16string& err) const override;
    std::shared_ptr<Pixels> grab() const override;
    void update() override {
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;
    // The font the area prints with (installed family for the name).
    QFont font() const;

protected:
    void pxClear(Color back) override;
    void pxText(int px, int py, const std::u16string& text, Color c) override;
    int pxTextHeight(const std::u16string& text) const override;
    int pxTextWidth(const std::u16string& text) const override;
    void pxPoint(int px, int py, Color c, int width) override;
    void pxLine(double x1, double y1, double x2, double y2, Color c, int width) override;
    void pxEllipse(double cx, double cy, double rx, double ry, Color c, int width) override;
    void pxPicture(const Pixels& p, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                   double dh) override;

private:
    QImage img_;
    int w_ = 1, h_ = 1;
    // Font cache keyed by the canvas font fields.
    mutable std::optional<QFont> font_;
    mutable std::u16string fontKeyName_;
    mutable double fontKeySize_ = 0;
    mutable int fontKeyStyle_ = -1;
};

// Colour value (red in the low byte) to QColor and to a 32-bit pixel.
QColor toQColor(Color c);
inline QRgb toRgb(Color c) { return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
// QColor to a colour value.
Color toColor(const QColor& c);
// A picture seen as a QImage (no copy: the picture must outlive it).
QImage imageView(const Pixels& p);
// A copy of an image as a picture (null outside the budget).
std::shared_ptr<Pixels> toPixels(const QImage& img);

}  // namespace miqor
