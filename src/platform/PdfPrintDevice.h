// Documents of the print window into PDF files: replayed with QPainter on
// a QPdfWriter, written to a temporary file in the target's folder and
// renamed over it, so a failed job leaves no half file.
#pragma once
#include <string>

#include "print/PrintDoc.h"

class QPainter;
class QPagedPaintDevice;

namespace miqor {

class PdfPrintDevice : public PrintDevice {
public:
    // file: the PDF of the first document; the n-th document goes to the
    // name with "-n" before the extension.
    explicit PdfPrintDevice(std::string file) : file_(std::move(file)) {}
    std::string kind() const override { return "pdf"; }
    std::string name() const override { return current_; }
    bool output(const PrintDoc& doc, std::u16string& err) override;

private:
    std::string file_, current_;
    int count_ = 0;
};

// Paints a document on a paged device whose page is the sheet of the
// document (turned for two pages per sheet); one call per device page.
void paintPrintDoc(const PrintDoc& doc, QPainter& p, QPagedPaintDevice& dev);

}  // namespace miqor
