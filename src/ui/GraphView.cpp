#include "ui/GraphView.h"

#include <QMouseEvent>
#include <QPainter>

namespace miqor {

GraphView::GraphView(QWidget* parent) : QWidget(parent), canvas_(640, 320) {
    setMinimumSize(200, 100);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.onUpdate = [this] { dirty_ = true; };
}

void GraphView::flushIfDirty() {
    if (dirty_) {
        dirty_ = false;
        update();
    }
}

void GraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, canvas_.image());
    dirty_ = false;
}

void GraphView::resizeEvent(QResizeEvent* e) {
    // A minimised window reports no size: keep the picture as it is.
    if (e->size().width() > 0 && e->size().height() > 0) canvas_.resize(e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
}

void GraphView::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) onMouseMove(e);
    QWidget::mouseMoveEvent(e);
}

}  // namespace miqor
