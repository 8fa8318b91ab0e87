// A canvas that records what is drawn, in the user scale in force, so that
// tests check drawings as numbers. Metrics are those of the headless canvas.
#pragma once
#include <string>
#include <vector>

#include "graphics/Canvas.h"

namespace miqor::test {

struct DrawOp {
    enum Kind { Point, Line, Circle, Text, Clear } kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // point, line ends, circle centre (x1, y1) and radius x2
    Color color = 0;
    int width = 1;
    std::u16string text;
};

class RecordingCanvas : public HeadlessCanvas {
public:
    using HeadlessCanvas::HeadlessCanvas;
    std::vector<DrawOp> ops;

    std::vector<DrawOp> of(DrawOp::Kind k) const {
        std::vector<DrawOp> out;
        for (const DrawOp& o : ops)
            if (o.kind == k) out.push_back(o);
        return out;
    }

protected:
    void pxClear(Color back) override { ops.push_back({DrawOp::Clear, 0, 0, 0, 0, back, 0, {}}); }
    void pxText(int, int, const std::u16string& text, Color c) override {
        ops.push_back({DrawOp::Text, currentX, currentY, 0, 0, c, drawWidth, text});
    }
    void pxPoint(int, int, Color c, int width) override {
        ops.push_back({DrawOp::Point, currentX, currentY, 0, 0, c, width, {}});
    }
    void pxLine(double x1, double y1, double x2, double y2, Color c, int width) override {
        ops.push_back({DrawOp::Line, fromPxX(x1), fromPxY(y1), fromPxX(x2), fromPxY(y2), c, width, {}});
    }
    void pxEllipse(double cx, double cy, double rx, double, Color c, int width) override {
        ops.push_back({DrawOp::Circle, fromPxX(cx), fromPxY(cy), rx * scaleWidth() / pixelWidth(), 0, c, width, {}});
    }
};

}  // namespace miqor::test
