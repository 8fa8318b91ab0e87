/*
 * Creates the graph UI; focusing the coordinate box fails until it exists.
 */
#include "ui/FMain.h"
#include "ui/GraphUi.h"

namespace miqor {

void FMain::buildGraphUi() { graphUi_ = new GraphUi(*this); }

bool FMain::focusCoordBox() { return graphUi_ && graphUi_->focusTXYZ1(); }

}  // namespace miqor
