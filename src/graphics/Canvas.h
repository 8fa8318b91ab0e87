// The graph area as a drawing surface. Positions are in a user scale
// (ScaleLeft, ScaleTop, ScaleWidth, ScaleHeight) that maps onto the pixel
// rectangle of the picture; a backend only draws in pixels. The size of the
// area in the window's units is given in twips, 15 to a pixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Pixels.h"

namespace miqor {

// Colour value: 24 bits, red in the low byte.
using Color = uint32_t;
constexpr Color kYellow = 0x00FFFF;
constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

constexpr double kTwipsPerPixel = 15.0;

// Font of the graph area as the settings name it. The backend maps names
// that are not installed to a font of the same kind.
constexpr const char16_t* kDefaultPctrFont = u"ＭＳ 明朝";
constexpr double kDefaultPctrFontSize = 12;

struct PrintRecord {
    double x, y;
    std::u16string text;
    Color color;
};

// What the platform reports about the bitmap behind a picture.
struct BitmapInfo {
    int width = 0, height = 0, bitsPerPixel = 0;
    int64_t dataSize = 0;  // bytes of pixel data
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Pixel size of the picture; at least 1 x 1.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    double widthTwips() const { return pixelWidth() * kTwipsPerPixel; }
    double heightTwips() const { return pixelHeight() * kTwipsPerPixel; }

    // --- user scale -------------------------------------------------------
    // Corners (x1, y1) top left and (x2, y2) bottom right. A zero or
    // non-finite extent is replaced by 1 so that no mapping divides by 0.
    void setScale(double x1, double y1, double x2, double y2);
    void setScaleRect(double left, double top, double width, double height) {
        setScale(left, top, left + width, top + height);
    }
    void setPrintScale() { setScale(0, 0, 4000, 2000); }
    double scaleLeft() const { return sl_; }
    double scaleTop() const { return st_; }
    double scaleWidth() const { return sw_; }
    double scaleHeight() const { return sh_; }

    double currentX = 0, currentY = 0;
    Color foreColor = 0xFF0000;
    Color backColor = 0x808080;
    int drawWidth = 1;
    // Keep the drawing in the backing image across resizes.
    bool autoRedraw = true;

    // Pixel <-> user conversions.
    double toPxX(double x) const { return (x - sl_) * pixelWidth() / sw_; }
    double toPxY(double y) const { return (y - st_) * pixelHeight() / sh_; }
    double fromPxX(double px) const;
    double fromPxY(double py) const;

    // --- text -------------------------------------------------------------
    // Prints one line at the current position in the fore colour and moves
    // the position to the start of the next line.
    void print(const std::u16string& text);
    double textHeight(const std::u16string& text) const;
    double textWidth(const std::u16string& text) const;

    std::u16string fontName = kDefaultPctrFont;
    double fontSize = kDefaultPctrFontSize;
    bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrikeout = false;

    // --- drawing ----------------------------------------------------------
    // Fills the picture with the back colour and repaints the picture
    // under the drawing; position to the scale origin.
    void clear();

    // --- the picture under the drawing ------------------------------------
    // The graph area's picture: shown at the top left at its own size and
    // repainted by every clear. Only setting another one (or none) removes it.
    void setBackground(PictureRef p) { bg_ = std::move(p); }
    const PictureRef& background() const { return bg_; }
    // Paints the source rectangle of a picture scaled into a rectangle of
    // the area, on top of what it shows (pixels both).
    void paintPicture(const Pixels& p, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                      double dh);
    // The persistent image: the picture and everything drawn on it.
    // Without pixels of its own: the back colour and the picture.
    virtual std::shared_ptr<Pixels> grab() const;
    // A point in the draw width (a filled dot when wider than 1 pixel).
    void pset(double x, double y, Color c);
    void line(double x1, double y1, double x2, double y2, Color c);
    void circle(double x, double y, double r, Color c);

    // Everything printed since the log was switched on (headless runs).
    std::vector<PrintRecord>* printLog = nullptr;

    // Set by every drawing operation; the view repaints and clears it at
    // its next flush, so that drawing never repaints per point.
    bool dirty = false;
    bool takeDirty() {
        bool d = dirty;
        dirty = false;
        return d;
    }

    // Header of the persistent image. False with a reason on failure.
    virtual bool bitmapInfo(BitmapInfo& info, std::u16string& err) const;
    virtual bool savePng(const std::string& path) {
        (void)path;
        return false;
    }
    // Ask the view to repaint (batched by the window).
    virtual void update() {}

protected:
    virtual void pxClear(Color back) = 0;
    virtual void pxText(int px, int py, const std::u16string& text, Color c) = 0;
    virtual int pxTextHeight(const std::u16string& text) const = 0;
    virtual int pxTextWidth(const std::u16string& text) const = 0;
    // The point being set is (currentX, currentY) in the scale.
    virtual void pxPoint(int px, int py, Color c, int width) = 0;
    virtual void pxLine(double x1, double y1, double x2, double y2, Color c, int width) = 0;
    virtual void pxEllipse(double cx, double cy, double rx, double ry, Color c, int width) = 0;
    virtual void pxPicture(const Pixels& p, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                           double dh) {
        (void)p;
        (void)sx;
        (void)sy;
        (void)sw;
        (void)sh;
        (void)dx;
        (void)dy;
        (void)dw;
        (void)dh;
    }

private:
    PictureRef bg_;
    double sl_ = 0, st_ = 0, sw_ = 4000, sh_ = 2000;
};

// A canvas without pixels: font metrics from a fixed table of the default
// font, used by headless runs and tests.
class HeadlessCanvas : public Canvas {
public:
    HeadlessCanvas(int w = 800, int h = 400) : w_(w > 0 ? w : 1), h_(h > 0 ? h : 1) {}
    int pixelWidth() const override { return w_; }
    int pixelHeight() const override { return h_; }
    void resize(int w, int h) {
        w_ = w > 0 ? w : 1;
        h_ = h > 0 ? h : 1;
    }

protected:
    void pxClear(Color) override {}
    void pxText(int, int, const std::u16string&, Color) override {}
    int pxTextHeight(const std::u16string&) const override;
    int pxTextWidth(const std::u16string& text) const override;
    void pxPoint(int, int, Color, int) override {}
    void pxLine(double, double, double, double, Color, int) override {}
    void pxEllipse(double, double, double, double, Color, int) override {}

private:
    int w_, h_;
};

}  // namespace miqor
