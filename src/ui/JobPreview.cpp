/*
 * Stacks the sheets of a print job vertically in a scroll area, with kGap pixels between them.
 * Each sheet is rendered only when painted, and the last eight are kept in a cache with the most
 * recent first. Zoom changes the pixels per millimetre, drops the cache and keeps the current
 * sheet in view. The dialog adds buttons for moving and zooming, plus a place label that the view
 * refreshes through its moved callback.
 */
#include "ui/JobPreview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/PdfPrintDevice.h"
#include "print/PrintDoc.h"

namespace miqor {

JobPreviewView::JobPreviewView(const PrintDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
    setObjectName(QStringLiteral("JobPreviewView"));
    sheets_ = doc.sheets();
    // With two pages per sheet, the sheet lies landscape: 210 by 297 mm becomes 297 by 210.
    const bool two = doc.pagesPerSheet == 2;
    wMm_ = two ? doc.height : doc.width;
    hMm_ = two ? doc.width : doc.height;
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    layoutBars();
}

QSize JobPreviewView::sheetSize() const {
    // Each side is at least 1 px. Example: 210 by 297 mm at 2.5 px/mm gives 525 by 743 (742.5
    // rounded).
    return QSize(std::max(1, static_cast<int>(std::lround(wMm_ * pxPerMm_))),
                 std::max(1, static_cast<int>(std::lround(hMm_ * pxPerMm_))));
}

void JobPreviewView::layoutBars() {
    const QSize s = sheetSize();
    // Each sheet takes one step, its height plus a gap, and one more gap goes on top. Example: 3
    // sheets with a step of 755 give 2277, so a 600 px viewport scrolls to 1677. The 64-bit sum
    // keeps long jobs from overflowing before the clamp to the int range.
    const qint64 total = static_cast<qint64>(sheets_) * step() + kGap;
    verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<qint64>(total - viewport()->height(), 0, INT32_MAX)));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, step() / 10));
    // The range is zero when the sheet and both side gaps fit.
    horizontalScrollBar()->setRange(0, std::max(0, s.width() + 2 * kGap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

int JobPreviewView::current() const {
    if (sheets_ > 0 && verticalScrollBar()->value() >= verticalScrollBar()->maximum() &&
        verticalScrollBar()->maximum() > 0)
        return sheets_ - 1;  // scrolled to the end: the last sheet, even when it cannot reach the top
    // A sheet becomes current once it is within a third of a step of the top. Example: with a step
    // of 755, value 500 gives (500+251)/755 = 0, and value 510 gives 761/755 = 1.
    return std::clamp((verticalScrollBar()->value() + step() / 3) / step(), 0, std::max(0, sheets_ - 1));
}

void JobPreviewView::showSheet(int i) {
    // Value i*step puts the top of sheet i one gap below the top of the view.
    verticalScrollBar()->setValue(std::clamp(i, 0, std::max(0, sheets_ - 1)) * step());
}

void JobPreviewView::zoom(double factor) {
    // The sheet is taken before the step changes, then shown again at the new scale.
    const int at = current();
    pxPerMm_ = std::clamp(pxPerMm_ * factor, 0.5, 12.0);
    // Cached images are at the old scale.
    cache_.clear();
    layoutBars();
    showSheet(at);
    viewport()->update();
    if (moved) moved();
}

const QImage& JobPreviewView::sheet(int i) {
    // A hit moves its entry to the front by splicing, so no image is copied. The search covers at
    // most kCache entries.
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->first == i) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    // A miss renders the sheet, counts it in drawn_ and drops the least recent entry beyond
    // kCache.
    cache_.emplace_front(i, renderPrintSheet(doc_, static_cast<size_t>(i), pxPerMm_));
    ++drawn_;
    if (static_cast<int>(cache_.size()) > kCache) cache_.pop_back();
    return cache_.front().second;
}

void JobPreviewView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QSize s = sheetSize();
    const int top = verticalScrollBar()->value(), h = viewport()->height();
    // The sheet is centred, or kept at least a gap from the left when it is wider than the
    // viewport.
    const int x = std::max(kGap, (viewport()->width() - s.width()) / 2) - horizontalScrollBar()->value();
    // Drawing starts at the first sheet that can be visible. Example: top 1600 with a step of 755
    // gives 1588/755 = 2.
    for (int i = std::max(0, (top - kGap) / step()); i < sheets_; ++i) {
        const int y = kGap + i * step() - top;
        if (y >= h) break;
        if (y + s.height() <= 0) continue;
        // A translucent shadow, offset 3 px down and right.
        p.fillRect(QRect(QPoint(x + 3, y + 3), s), QColor(0, 0, 0, 80));
        p.drawImage(QPoint(x, y), sheet(i));
    }
}

void JobPreviewView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // Only the first usable width fits the zoom. Example: a 550 px viewport and 210 mm give
    // (550-24)/210 = 2.5 px/mm. Later resizes keep the user's zoom.
    if (!fitted_ && viewport()->width() > 4 * kGap) {  // the first size: a sheet fills the width
        fitted_ = true;
        pxPerMm_ = std::clamp((viewport()->width() - 2.0 * kGap) / wMm_, 0.5, 12.0);
        cache_.clear();
    }
    layoutBars();
}

void JobPreviewView::scrollContentsBy(int, int) {
    // The deltas are not needed, because paintEvent reads the scroll values directly.
    viewport()->update();
    if (moved) moved();
}

void JobPreviewView::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown: showSheet(current() + 1); return;
        case Qt::Key_PageUp: showSheet(current() - 1); return;
        case Qt::Key_Home: showSheet(0); return;
        case Qt::Key_End: showSheet(sheets_ - 1); return;
        case Qt::Key_Plus: zoom(1.25); return;
        case Qt::Key_Minus: zoom(0.8); return;
        // Other keys, such as the arrows, scroll as usual.
        default: QAbstractScrollArea::keyPressEvent(e);
    }
}

void JobPreviewView::wheelEvent(QWheelEvent* e) {
    if (e->modifiers() & Qt::ControlModifier) {
        // Ctrl with the wheel zooms. A delta that is not positive, including 0, zooms out.
        zoom(e->angleDelta().y() > 0 ? 1.25 : 0.8);
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

JobPreview::JobPreview(const PrintDoc& doc, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("JobPreview"));
    setWindowTitle(QStringLiteral("印刷確認"));
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    view_ = new JobPreviewView(doc, this);
    auto button = [&](const char* name, const QString& caption, std::function<void()> fn) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, a focused button does not become the one that Enter presses.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [fn] { fn(); });
        bar->addWidget(b);
    };
    button("PrvwFirst", QStringLiteral("|<"), [this] { view_->showSheet(0); });
    button("PrvwPrev", QStringLiteral("<"), [this] { view_->showSheet(view_->current() - 1); });
    place_ = new QLabel(this);
    place_->setObjectName(QStringLiteral("PrvwPlace"));
    place_->setMinimumWidth(90);
    place_->setAlignment(Qt::AlignCenter);
    bar->addWidget(place_);
    button("PrvwNext", QStringLiteral(">"), [this] { view_->showSheet(view_->current() + 1); });
    button("PrvwLast", QStringLiteral(">|"), [this] { view_->showSheet(view_->sheets() - 1); });
    bar->addSpacing(16);
    button("PrvwZoomOut", QStringLiteral("縮小 (-)"), [this] { view_->zoom(0.8); });
    button("PrvwZoomIn", QStringLiteral("拡大 (+)"), [this] { view_->zoom(1.25); });
    bar->addStretch(1);
    button("PrvwClose", QStringLiteral("閉じる"), [this] { accept(); });
    v->addLayout(bar);
    v->addWidget(view_, 1);
    // After this, every scroll or zoom refreshes the label; the call below sets its first text.
    view_->moved = [this] { showPlace(); };
    showPlace();
    resize(640, 820);
    view_->setFocus();
}

void JobPreview::showPlace() {
    // The position is shown 1-based against the total.
    place_->setText(QStringLiteral("%1 / %2").arg(view_->current() + 1).arg(view_->sheets()));
}

}  // namespace miqor
