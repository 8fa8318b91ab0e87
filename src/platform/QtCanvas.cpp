#include "platform/QtCanvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace miqor {

QColor toQColor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

static QString qs(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

QtCanvas::QtCanvas(int w, int h) : img_(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGB32) {
    img_.fill(toQColor(backColor));
}

void QtCanvas::resize(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (w == img_.width() && h == img_.height()) return;
    QImage n(w, h, QImage::Format_RGB32);
    n.fill(toQColor(backColor));
    if (autoRedraw) {
        QPainter p(&n);
        p.drawImage(0, 0, img_);
    }
    img_ = n;
}

bool QtCanvas::savePng(const std::string& path) { return img_.save(QString::fromStdString(path), "PNG"); }

QFont QtCanvas::font() const {
    QFont f(qs(fontName));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(fontSize > 0 ? fontSize : 9);
    f.setBold(fontBold);
    f.setItalic(fontItalic);
    f.setUnderline(fontUnderline);
    return f;
}

void QtCanvas::pxClear(Color back) { img_.fill(toQColor(back)); }

void QtCanvas::pxText(int px, int py, const std::u16string& text, Color c) {
    QPainter p(&img_);
    p.setFont(font());
    p.setPen(toQColor(c));
    QFontMetrics fm(p.font());
    p.drawText(px, py + fm.ascent(), qs(text));
}

int QtCanvas::pxTextHeight(const std::u16string&) const { return QFontMetrics(font()).height(); }

int QtCanvas::pxTextWidth(const std::u16string& text) const {
    return QFontMetrics(font()).horizontalAdvance(qs(text));
}

void QtCanvas::pxPoint(int px, int py, Color c, int width) {
    if (width <= 1) {
        if (px >= 0 && py >= 0 && px < img_.width() && py < img_.height())
            img_.setPixel(px, py, toQColor(c).rgb());
        return;
    }
    QPainter p(&img_);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(c));
    p.drawEllipse(QPointF(px, py), width / 2.0, width / 2.0);
}

void QtCanvas::pxLine(double x1, double y1, double x2, double y2, Color c, int width) {
    QPainter p(&img_);
    p.setPen(QPen(toQColor(c), width < 1 ? 1 : width));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtCanvas::pxEllipse(double cx, double cy, double rx, double ry, Color c, int width) {
    QPainter p(&img_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(toQColor(c), width < 1 ? 1 : width));
    p.drawEllipse(QPointF(cx, cy), rx, ry);
}

}  // namespace miqor
