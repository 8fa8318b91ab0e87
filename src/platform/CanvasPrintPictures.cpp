/*
 * Exposes a QtCanvas to the print window as picture source 1 only; each image() call takes a fresh
 * copy of the canvas pixels, and no source has a file name.
 */
#include "platform/CanvasPrintPictures.h"

#include "platform/PdfPrintDevice.h"
#include "platform/QtCanvas.h"

namespace miqor {

namespace {
class CanvasPictures : public PrintPictures {
public:
    explicit CanvasPictures(QtCanvas* c) : c_(c) {}
    bool opened(int source) const override { return source == 1 && c_; }
    std::shared_ptr<const PrintImage> image(int source) override {
        return source == 1 && c_ ? printImage(c_->image()) : nullptr;
    }
    std::u16string fileName(int) const override { return {}; }

private:
    QtCanvas* c_;
};
}  // namespace

std::unique_ptr<PrintPictures> canvasPrintPictures(Canvas* canvas) {
    // A canvas that is not a QtCanvas casts to null, so opened() is then false and image() gives
    // null for every source.
    return std::make_unique<CanvasPictures>(dynamic_cast<QtCanvas*>(canvas));
}

}  // namespace miqor
