/*
 * Owns the settings UI and forwards start-up, timer shutdown and closing to it; closing goes on
 * only after confirmClose agrees, and then shuts the settings down.
 */
#include "ui/FMain.h"
#include "ui/SettingsUi.h"

namespace miqor {

void FMain::buildSettingsUi() {
    settingsUiOwned_ = std::make_unique<SettingsUi>(*this);
    settingsUi_ = settingsUiOwned_.get();
}
void FMain::startUp(const QStringList& args) { settingsUi_->startUp(args); }
void FMain::allTimersOff() { settingsUi_->allTimersOff(); }

bool FMain::closingSettings() {
    if (!settingsUi_->confirmClose()) return false;
    settingsUi_->shutdown();
    return true;
}

}  // namespace miqor
