/*
 * Shows the canvas image in a widget and keeps the canvas the size of the widget. It repaints only
 * when the canvas reports new drawing, and it passes mouse moves and presses to the optional
 * callbacks.
 */
#include "ui/GraphView.h"

#include <QMouseEvent>
#include <QPainter>

namespace miqor {

GraphView::GraphView(QWidget* parent) : QWidget(parent), canvas_(640, 320) {
    setMinimumSize(200, 100);
    // Tracking makes mouseMoveEvent fire with no button held, so onMouseMove sees every move.
    setMouseTracking(true);
    // Each paint covers the whole exposed area itself, with the image plus the back colour fills,
    // so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphView::flushIfDirty() {
    // update() only queues a paint, so many flushes before the next event pass give a single
    // repaint.
    if (canvas_.takeDirty()) update();
}

void GraphView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QImage& img = canvas_.store();
    // Only the exposed rectangle is copied, from the same coordinates of the image.
    p.drawImage(e->rect().topLeft(), img, e->rect());
    // Beyond the image (only while a resize is pending): the back colour.
    if (img.width() < width()) p.fillRect(img.width(), 0, width() - img.width(), height(), toQColor(canvas_.backColor));
    if (img.height() < height())
        p.fillRect(0, img.height(), width(), height() - img.height(), toQColor(canvas_.backColor));
    canvas_.dirty = false;
}

void GraphView::resizeEvent(QResizeEvent* e) {
    // A minimised window reports no size: keep the picture as it is.
    if (e->size().width() > 0 && e->size().height() > 0) canvas_.resize(e->size().width(), e->size().height());
    // The corner widget's x depends on the width, so it is placed again after every resize.
    placeCorner();
    QWidget::resizeEvent(e);
}

void GraphView::placeCorner() {
    if (!cornerWidget) return;
    cornerWidget->adjustSize();
    QSize s = cornerWidget->sizeHint();
    // Example: width 640 and a hint 120 wide give x = 516, a 4 px margin from the top and the
    // right.
    cornerWidget->setGeometry(width() - s.width() - 4, 4, s.width(), s.height());
}

void GraphView::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) onMouseMove(e);
    QWidget::mouseMoveEvent(e);
}

void GraphView::mousePressEvent(QMouseEvent* e) {
    if (onMousePress) onMousePress(e);
    QWidget::mousePressEvent(e);
}

}  // namespace miqor
