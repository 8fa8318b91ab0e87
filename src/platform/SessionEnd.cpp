/*
 * Ends the desktop session or the machine over D-Bus. Log-off tries the GNOME, KDE and Xfce
 * session managers on the session bus in that order and falls back to logind's TerminateSession on
 * the system bus; forced log-off goes to logind directly. Shut-down, power-off and reboot call
 * logind's PowerOff or Reboot. Each call blocks with the window's events still served for up to
 * two minutes, with interactive authorisation allowed.
 */
#include "platform/SessionEnd.h"

#include <QDBusMessage>
#include <QVariant>
#include <cstdlib>

#include "platform/QtText.h"

namespace miqor {

namespace {
constexpr int kTimeoutMs = 120000;  // the authorisation dialog of logind may take a while

// One method call; true when it was answered without an error.
bool call(const QDBusConnection& bus, const char* service, const char* path, const char* iface, const char* method,
          const QVariantList& args, QString& err) {
    // A bus that is not connected fails with a fixed message, before any call is attempted.
    if (!bus.isConnected()) {
        err = QStringLiteral("D-Bus に接続できない");
        return false;
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                      QString::fromLatin1(iface), QString::fromLatin1(method));
    msg.setArguments(args);
    // Lets the service ask the user for authorisation instead of refusing the call outright.
    msg.setInteractiveAuthorizationAllowed(true);
    // The window's events go on while the answer is awaited.
    QDBusMessage reply = bus.call(msg, QDBus::BlockWithGui, kTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    // The readable message is preferred; the error name stands in when the message is empty.
    err = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}

const char* kLogind = "org.freedesktop.login1";
const char* kLogindPath = "/org/freedesktop/login1";
const char* kLogindIface = "org.freedesktop.login1.Manager";

bool terminateSession(const QDBusConnection& system, QString& err) {
    // The session of this program; logind takes "" as the caller's own.
    const char* id = std::getenv("XDG_SESSION_ID");
    return call(system, kLogind, kLogindPath, kLogindIface, "TerminateSession", {QString::fromLocal8Bit(id ? id : "")},
                err);
}
}  // namespace

std::u16string sessionRequestText(SessionRequest r) {
    switch (r) {
        case SessionRequest::LogOff: return u"ログオフ";
        case SessionRequest::ShutDown: return u"シャットダウン";
        case SessionRequest::Reboot: return u"再起動";
        case SessionRequest::PowerOff: return u"電源オフ";
        case SessionRequest::ForcedLogOff: return u"強制ログオフ";
        // Values outside the five listed requests give an empty name.
        default: return u"";
    }
}

bool requestSessionEnd(SessionRequest r, const QDBusConnection& session, const QDBusConnection& system,
                       std::u16string& err) {
    QString e;
    bool ok = false;
    switch (r) {
        case SessionRequest::LogOff: {
            // The session managers of the common desktops, without their own
            // question (the user was asked already); then logind.
            QString ignored;
            // The first service that answers without error ends the chain; errors from the desktop
            // managers go to ignored, so a failure message only carries logind's error.
            ok = call(session, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                      "Logout", {QVariant::fromValue(uint(1))}, ignored) ||
                 call(session, "org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", {}, ignored) ||
                 call(session, "org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.SessionManager",
                      "Logout", {false, true}, ignored) ||
                 terminateSession(system, e);
            break;
        }
        case SessionRequest::ForcedLogOff: ok = terminateSession(system, e); break;
        case SessionRequest::ShutDown:
        case SessionRequest::PowerOff:
            // ShutDown and PowerOff both call PowerOff; the true argument permits logind's
            // authorisation prompt.
            ok = call(system, kLogind, kLogindPath, kLogindIface, "PowerOff", {true}, e);
            break;
        case SessionRequest::Reboot: ok = call(system, kLogind, kLogindPath, kLogindIface, "Reboot", {true}, e); break;
        default: e = QStringLiteral("?"); break;
    }
    // The message joins the operation's name with logind's error; err is left untouched on
    // success.
    if (!ok) err = sessionRequestText(r) + u"できない: " + us(e);
    return ok;
}

}  // namespace miqor
