/*
 * Keeps server passwords in the desktop keyring through QtKeychain, under one service name. Each
 * login is keyed by its parts joined with "|". Store and load run their job synchronously in a
 * local event loop, with a 10 s limit.
 */
#include "ui/Keyring.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace miqor {

namespace {

const QString kService = QStringLiteral("MIQOR database servers");

// Runs a keyring job to its end (or 10 s: a keyring that does not answer
// counts as none).
bool wait(QKeychain::Job& job, QString& err) {
    QEventLoop loop;
    bool finished = false;
    // The flag tells a finished job apart from the timer's quit.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack, so it must not delete itself once finished.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    if (!finished) {
        err = QStringLiteral("キーリングが応答しない");
        return false;
    }
    if (job.error() != QKeychain::NoError) {
        err = job.errorString();
        return false;
    }
    return true;
}

}  // namespace

QString keyringKey(const QString& kind, const QString& where, const QString& port, const QString& db,
                   const QString& user) {
    // Example: kind "K", host "h", port "5432", database "d" and user "u" give "K|h|5432|d|u".
    return kind + QLatin1Char('|') + where + QLatin1Char('|') + port + QLatin1Char('|') + db + QLatin1Char('|') + user;
}

bool keyringStore(const QString& key, const QString& password, QString& err) {
    QKeychain::WritePasswordJob job(kService);
    job.setInsecureFallback(false);  // never a plain file
    job.setKey(key);
    job.setTextData(password);
    return wait(job, err);
}

bool keyringLoad(const QString& key, QString& password, QString& err) {
    QKeychain::ReadPasswordJob job(kService);
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!wait(job, err)) return false;
    // The password is written only after the job succeeded.
    password = job.textData();
    return true;
}

}  // namespace miqor
