// Ending the desktop session over D-Bus: logging off through the desktop's
// session manager (systemd-logind ends the session when none answers),
// shutting down and restarting through logind, which asks for the user's
// authorisation itself (interactive).
#pragma once
#include <QDBusConnection>
#include <string>

#include "files/Desktop.h"

namespace miqor {

// The operation's name as the question and the messages say it.
std::u16string sessionRequestText(SessionRequest r);

// Sends the request. False with a message when no service took it.
bool requestSessionEnd(SessionRequest r, const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                       std::u16string& err);

}  // namespace miqor
