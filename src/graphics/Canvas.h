// The graph area as a drawing surface. Positions are in a user scale
// (ScaleLeft, ScaleTop, ScaleWidth, ScaleHeight) that maps onto the pixel
// rectangle of the picture; a backend only draws in pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace miqor {

// Colour value: 24 bits, red in the low byte.
using Color = uint32_t;
constexpr Color kYellow = 0x00FFFF;
constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

struct PrintRecord {
    double x, y;
    std::u16string text;
    Color color;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Pixel size of the picture.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;

    // --- user scale -------------------------------------------------------
    void setScale(double x1, double y1, double x2, double y2);
    void setPrintScale() { setScale(0, 0, 4000, 2000); }
    double scaleLeft() const { return sl_; }
    double scaleTop() const { return st_; }
    double scaleWidth() const { return sw_; }
    double scaleHeight() const { return sh_; }

    double currentX = 0, currentY = 0;
    Color foreColor = kBlack;
    Color backColor = kWhite;
    int drawWidth = 1;
    bool autoRedraw = true;

    // Pixel <-> user conversions.
    double toPxX(double x) const;
    double toPxY(double y) const;
    double fromPxX(double px) const;
    double fromPxY(double py) const;

    // --- text -------------------------------------------------------------
    // Prints one line at the current position in the fore colour and moves
    // the position to the start of the next line.
    void print(const std::u16string& text);
    double textHeight(const std::u16string& text) const;
    double textWidth(const std::u16string& text) const;

    // --- drawing ----------------------------------------------------------
    void clear();
    void pset(double x, double y, Color c);
    void line(double x1, double y1, double x2, double y2, Color c);
    void circle(double x, double y, double r, Color c);

    // Everything printed since the log was switched on (headless runs).
    std::vector<PrintRecord>* printLog = nullptr;

    // Backend font (pixel metrics come from the backend).
    std::u16string fontName = u"Noto Sans Mono CJK JP";
    double fontSize = 9;
    bool fontBold = false, fontItalic = false, fontUnderline = false;

    virtual bool savePng(const std::string& path) { (void)path; return false; }
    // Ask the view to repaint (batched by the window).
    virtual void update() {}

protected:
    virtual void pxClear(Color back) = 0;
    virtual void pxText(int px, int py, const std::u16string& text, Color c) = 0;
    virtual int pxTextHeight(const std::u16string& text) const = 0;
    virtual int pxTextWidth(const std::u16string& text) const = 0;
    virtual void pxPoint(int px, int py, Color c, int width) = 0;
    virtual void pxLine(double x1, double y1, double x2, double y2, Color c, int width) = 0;
    virtual void pxEllipse(double cx, double cy, double rx, double ry, Color c, int width) = 0;

private:
    double sl_ = 0, st_ = 0, sw_ = 4000, sh_ = 2000;
};

// A canvas without pixels: fixed font metrics for the default font, used by
// headless runs and tests. Records nothing but what the base records.
class HeadlessCanvas : public Canvas {
public:
    HeadlessCanvas(int w = 800, int h = 400) : w_(w), h_(h) {}
    int pixelWidth() const override { return w_; }
    int pixelHeight() const override { return h_; }
    void resize(int w, int h) { w_ = w; h_ = h; }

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
