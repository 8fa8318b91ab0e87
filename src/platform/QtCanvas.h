// The graph area on a QImage. The window shows the image; miqor-run saves it.
#pragma once
#include <QFont>
#include <QImage>
#include <functional>

#include "graphics/Canvas.h"

namespace miqor {

class QtCanvas : public Canvas {
public:
    QtCanvas(int w, int h);
    int pixelWidth() const override { return img_.width(); }
    int pixelHeight() const override { return img_.height(); }
    // Keeps the drawing (top left) when the window changes size.
    void resize(int w, int h);
    const QImage& image() const { return img_; }
    bool savePng(const std::string& path) override;
    void update() override {
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

protected:
    void pxClear(Color back) override;
    void pxText(int px, int py, const std::u16string& text, Color c) override;
    int pxTextHeight(const std::u16string& text) const override;
    int pxTextWidth(const std::u16string& text) const override;
    void pxPoint(int px, int py, Color c, int width) override;
    void pxLine(double x1, double y1, double x2, double y2, Color c, int width) override;
    void pxEllipse(double cx, double cy, double rx, double ry, Color c, int width) override;

private:
    QFont font() const;
    QImage img_;
};

// Colour value (red in the low byte) to QColor.
QColor toQColor(Color c);

}  // namespace miqor
