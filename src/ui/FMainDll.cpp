#include "ui/FMain.h"

namespace miqor {

void FMain::buildDllUi() {}

}  // namespace miqor
