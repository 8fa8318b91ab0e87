// The graph area widget BxPctrF: shows the canvas image and keeps the
// canvas the size of the widget.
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

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    QtCanvas canvas_;
    bool dirty_ = false;
};

}  // namespace miqor
