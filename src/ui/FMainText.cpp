#include "ui/FMain.h"

namespace miqor {

void FMain::buildTextUi() {}

}  // namespace miqor
