// libmiqor-png.so: the Qt side of miqor-run's pictures.
#include "PngPlugin.h"
#include "platform/PdfPrintDevice.h"
#include "platform/PngCanvas.h"
#include "platform/QtPicturePlatform.h"

using miqor::Canvas;
using miqor::PngSupport;

// The handle is a PngSupport, kept by the caller until miqorPngClose deletes it.
extern "C" __attribute__((visibility("default"))) void* miqorPngOpen(int* argc, char** argv) {
    return new PngSupport(*argc, argv);
}

extern "C" __attribute__((visibility("default"))) Canvas* miqorPngCanvas(void* handle) {
    // Ownership of the canvas passes to the caller, which wraps it in a unique_ptr.
    return static_cast<PngSupport*>(handle)->makeCanvas().release();
}

extern "C" __attribute__((visibility("default"))) void miqorPngClose(void* handle) {
    delete static_cast<PngSupport*>(handle);
}

// The handle is not used. Each call makes a new PDF device for the file, and the caller owns it.
extern "C" __attribute__((visibility("default"))) miqor::PrintDevice* miqorPdfDevice(void*, const char* file) {
    return new miqor::PdfPrintDevice(file);
}

// Each call returns a new platform, owned by the caller.
extern "C" __attribute__((visibility("default"))) miqor::PicturePlatform* miqorPicturePlatform(void*) {
    return new miqor::QtPicturePlatform();
}
