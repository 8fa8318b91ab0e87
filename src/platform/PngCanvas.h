// Picture support for the headless runner: a GUI application object on the
// offscreen platform and a QImage canvas of the window's default size.
#pragma once
#include <memory>

#include "graphics/Canvas.h"

class QGuiApplication;

namespace miqor {

class PngSupport {
public:
    PngSupport(int& argc, char** argv);
    ~PngSupport();
    std::unique_ptr<Canvas> makeCanvas();

private:
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace miqor
