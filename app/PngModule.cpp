#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "PngPlugin.h"

namespace miqor {

namespace {

std::string ownFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

bool PngModule::load(int& argc, char** argv, std::string& err) {
    if (handle_) return true;
    const std::string path = ownFolder() + "/libmiqor-png.so";
    lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib_) {
        const char* e = dlerror();
        err = "cannot load the picture support: " + std::string(e ? e : path);
        return false;
    }
    auto open = reinterpret_cast<PngOpenFn>(dlsym(lib_, "miqorPngOpen"));
    canvas_ = reinterpret_cast<PngCanvasFn>(dlsym(lib_, "miqorPngCanvas"));
    close_ = reinterpret_cast<PngCloseFn>(dlsym(lib_, "miqorPngClose"));
    pdf_ = reinterpret_cast<PdfDeviceFn>(dlsym(lib_, "miqorPdfDevice"));
    pictures_ = reinterpret_cast<PrintPicturesFn>(dlsym(lib_, "miqorPrintPictures"));
    platform_ = reinterpret_cast<PicturePlatformFn>(dlsym(lib_, "miqorPicturePlatform"));
    if (!open || !canvas_ || !close_ || !(handle_ = open(&argc, argv))) {
        err = "the picture support in " + path + " does not start";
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

std::unique_ptr<PrintPictures> PngModule::makePrintPictures(Canvas* canvas) {
    return std::unique_ptr<PrintPictures>(handle_ && pictures_ ? pictures_(handle_, canvas) : nullptr);
}

std::unique_ptr<PicturePlatform> PngModule::makePicturePlatform() {
    return std::unique_ptr<PicturePlatform>(handle_ && platform_ ? platform_(handle_) : nullptr);
}

// The module stays loaded to the end of the process: Qt's own clean-up at
// exit may still run code of it.
PngModule::~PngModule() {
    if (handle_) close_(handle_);
}

}  // namespace miqor
