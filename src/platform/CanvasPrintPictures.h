// The pictures the print window takes from a graph area on a QImage (the
// headless runner's canvas): the graph area itself; no picture files.
#pragma once
#include <memory>

#include "graphics/Canvas.h"
#include "print/PrintDoc.h"

namespace miqor {

std::unique_ptr<PrintPictures> canvasPrintPictures(Canvas* canvas);

}  // namespace miqor
