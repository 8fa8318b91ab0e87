// The picture support of miqor-run lives in a module of its own
// (libmiqor-png.so beside the runner), loaded only when a run asks for a
// picture: a plain run starts without Qt and its libraries.
#pragma once
#include <memory>
#include <string>

#include "graphics/Canvas.h"
#include "pictures/PicturePlatform.h"
#include "print/PrintDoc.h"
#include "Module.h"

namespace miqor {

// The module's entry points (C names for dlsym).
extern "C" {
// Starts the offscreen GUI application; returns a handle, or null.
typedef void* (*PngOpenFn)(int* argc, char** argv);
// A canvas of the window's default size that can save itself as PNG.
typedef Canvas* (*PngCanvasFn)(void* handle);
typedef void (*PngCloseFn)(void* handle);
// A printer that writes PDF files (the print window's documents).
typedef PrintDevice* (*PdfDeviceFn)(void* handle, const char* file);
// Picture files and the clipboard's pictures.
typedef PicturePlatform* (*PicturePlatformFn)(void* handle);
}

class PngModule {
public:
    // Loads the module from the runner's own folder; false with a message.
    bool load(int& argc, char** argv, std::string& err);
    std::unique_ptr<Canvas> makeCanvas();
    std::unique_ptr<PrintDevice> makePdfDevice(const std::string& file);
    std::unique_ptr<PicturePlatform> makePicturePlatform();
    bool loaded() const { return handle_ != nullptr; }
    ~PngModule();

private:
    Module lib_;
    void* handle_ = nullptr;
    PngCanvasFn canvas_ = nullptr;
    PngCloseFn close_ = nullptr;
    PdfDeviceFn pdf_ = nullptr;
    PicturePlatformFn platform_ = nullptr;
};

}  // namespace miqor
