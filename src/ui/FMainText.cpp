/*
 * Creates the text UI attached to the main window.
 */
#include "ui/FMain.h"
#include "ui/TextUi.h"

namespace miqor {

void FMain::buildTextUi() { textUi_ = new TextUi(*this); }

}  // namespace miqor
