/*
 * Loads the picture module once, fetches its entry points and starts it, then makes canvases, PDF
 * printers and picture platforms through its handle. open, canvas and close must exist for load to
 * succeed; the PDF and platform entries may be absent, and then their makers return null.
 */
#include "PngPlugin.h"

namespace miqor {

bool PngModule::load(int& argc, char** argv, std::string& err) {
    if (handle_) return true;  // loaded already (pictures, PNG and PDF share it)
    if (!lib_.load("libmiqor-png.so", "the picture support", err)) return false;
    auto open = lib_.entry<PngOpenFn>("miqorPngOpen");
    canvas_ = lib_.entry<PngCanvasFn>("miqorPngCanvas");
    close_ = lib_.entry<PngCloseFn>("miqorPngClose");
    pdf_ = lib_.entry<PdfDeviceFn>("miqorPdfDevice");
    platform_ = lib_.entry<PicturePlatformFn>("miqorPicturePlatform");
    if (!open || !canvas_ || !close_ || !(handle_ = open(&argc, argv))) {
        err = lib_.notStarted();
        return false;
    }
    return true;
}

std::unique_ptr<Canvas> PngModule::makeCanvas() {
    return std::unique_ptr<Canvas>(handle_ ? canvas_(handle_) : nullptr);
}

std::unique_ptr<PrintDevice> PngModule::makePdfDevice(const std::string& file) {
    return std::unique_ptr<PrintDevice>(handle_ && pdf_ ? pdf_(handle_, file.c_str()) : nullptr);
}

std::unique_ptr<PicturePlatform> PngModule::makePicturePlatform() {
    return std::unique_ptr<PicturePlatform>(handle_ && platform_ ? platform_(handle_) : nullptr);
}

PngModule::~PngModule() {
    // close_ is non-null whenever handle_ is, since handle_ is set only after close_ has passed
    // the check.
    if (handle_) close_(handle_);
}

}  // namespace miqor
