// Server passwords in the desktop's keyring (the Secret Service), the one
// place a password is kept: never in the settings file, a label or a log.
#pragma once
#include <QString>

namespace miqor {

// The entry of one server login: kind, host or data source, port, database, user.
QString keyringKey(const QString& kind, const QString& where, const QString& port, const QString& db,
                   const QString& user);
// False with a message when no keyring answers; nothing is kept then.
bool keyringStore(const QString& key, const QString& password, QString& err);
bool keyringLoad(const QString& key, QString& password, QString& err);

}  // namespace miqor
