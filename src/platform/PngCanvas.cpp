/*
 * Starts Qt for the headless runner, using the offscreen platform unless QT_QPA_PLATFORM is
 * already set, and creates 800 × 400 QtCanvas objects.
 */
#include "platform/PngCanvas.h"

#include <QGuiApplication>
#include <cstdlib>

#include "platform/QtCanvas.h"

namespace miqor {

PngSupport::PngSupport(int& argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = std::make_unique<QGuiApplication>(argc, argv);
}

PngSupport::~PngSupport() = default;

std::unique_ptr<Canvas> PngSupport::makeCanvas() { return std::make_unique<QtCanvas>(800, 400); }

}  // namespace miqor
