// The graph area widget BxPctrF: shows the canvas image and keeps the
// canvas the size of the widget. Drawing marks the canvas dirty; the window
// repaints at its yields, never per point.
#pragma once
#include <QWidget>
#include <functional>

#include "platform/QtCanvas.h"

namespace miqor {

class GraphView : public QWidget {
    Q_OBJECT
public:
    explicit GraphView(QWidget* parent = nullptr);
    QtCanvas& canvas() { return canvas_; }
    // Repaints if something was drawn since the last repaint.
    void flushIfDirty();
    std::function<void(QMouseEvent*)> onMouseMove;
    std::function<void(QMouseEvent*)> onMousePress;
    // A child kept at the top right corner (the coordinate boxes).
    QWidget* cornerWidget = nullptr;
    void placeCorner();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QtCanvas canvas_;
};

}  // namespace miqor
