// "印刷確認": the sheets of the running print job, one under the other,
// each drawn only when it comes into view, so that a job of a thousand
// pages opens at once. The job cannot change while the dialog is open.
#pragma once
#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <functional>
#include <list>
#include <utility>

class QLabel;

namespace miqor {

struct PrintDoc;

class JobPreviewView : public QAbstractScrollArea {
public:
    JobPreviewView(const PrintDoc& doc, QWidget* parent);
    int sheets() const { return sheets_; }
    int drawn() const { return drawn_; }  // sheets drawn so far
    int current() const;                  // the sheet at the top of the view
    void showSheet(int sheet);
    void zoom(double factor);
    std::function<void()> moved;  // the current sheet or the zoom changed

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    QSize sheetSize() const;  // in pixels at the zoom
    int step() const { return sheetSize().height() + kGap; }
    void layoutBars();
    const QImage& sheet(int i);
    static constexpr int kGap = 12, kCache = 8;
    const PrintDoc& doc_;
    int sheets_ = 0, drawn_ = 0;
    bool fitted_ = false;
    double wMm_ = 210, hMm_ = 297, pxPerMm_ = 2.5;
    std::list<std::pair<int, QImage>> cache_;  // most recent first
};

class JobPreview : public QDialog {
public:
    JobPreview(const PrintDoc& doc, QWidget* parent);
    JobPreviewView* view() const { return view_; }

private:
    void showPlace();
    JobPreviewView* view_;
    QLabel* place_;
};

}  // namespace miqor
