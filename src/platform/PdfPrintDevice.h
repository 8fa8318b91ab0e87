// Documents of the print window into PDF files: replayed with QPainter on
// a QPdfWriter, written to a temporary file in the target's folder and
// renamed over it, so a failed job leaves no half file.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "print/PrintDoc.h"

class QImage;
class QPainter;
class QPagedPaintDevice;

namespace miqor {

class PdfPrintDevice : public PrintDevice {
public:
    // file: the PDF of the first document; the n-th document goes to the
    // name with "-n" before the extension.
    explicit PdfPrintDevice(std::string file) : file_(std::move(file)) {}
    std::string kind() const override { return "pdf"; }
    std::string name() const override { return current_.empty() ? file_ : current_; }
    // The next document goes to this file instead (asked at the end).
    void setFileOnce(const std::string& f) override { once_ = f; }
    bool output(const PrintDoc& doc, std::u16string& err) override;

private:
    std::string file_, current_, once_;
    int count_ = 0;
};

// Paints a document on a paged device whose page is the sheet of the
// document (turned for two pages per sheet). progress(page) is asked
// before every sheet; false stops.
void paintPrintDoc(const PrintDoc& doc, QPainter& p, QPagedPaintDevice& dev,
                   const std::function<bool(int)>& progress = {});
// One sheet: a page, or two pages side by side on the turned paper.
void paintPrintSheet(const PrintDoc& doc, size_t sheet, QPainter& p, double pxPerMm);
// A sheet as a picture (the job preview), on white.
QImage renderPrintSheet(const PrintDoc& doc, size_t sheet, double pxPerMm);
// One page in millimetres at pxPerMm pixels per millimetre.
void paintPrintPage(const PrintDoc& doc, const PrintPage& page, QPainter& p, double pxPerMm);
// A page as a picture (the preview), white under the page's background.
QImage renderPrintPage(const PrintDoc& doc, size_t index, double pxPerMm);
// The pixels of a picture for the display list.
std::shared_ptr<const PrintImage> printImage(const QImage& img);

}  // namespace miqor
