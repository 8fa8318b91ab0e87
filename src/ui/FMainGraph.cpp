#include "ui/FMain.h"

namespace miqor {

void FMain::buildGraphUi() {}

}  // namespace miqor
