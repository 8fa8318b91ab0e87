// Session end over D-Bus against fake session-manager and logind services
// on a private bus; the command-line splitter against the toolkit's.
#include <QDBusConnection>
#include <QDBusContext>
#include <QProcess>
#include <QtTest>

#include "memory/Command.h"
#include "platform/SessionEnd.h"
#include "platform/QtText.h"

using namespace miqor;

// Stands in for logind's manager interface. Each exported slot records its call as text. While
// refuse is set, record also sends an AccessDenied error reply, so the caller sees a failure even
// though the call was still recorded.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Calls in order of arrival, for example "PowerOff 1", where the bool argument is formatted as
    // 1, as the expected lists below show.
    QStringList calls;
    bool refuse = false;
public slots:
    // The slot names are the D-Bus method names, because ExportAllSlots exports them as they
    // stand.
    void PowerOff(bool interactive) { record(QStringLiteral("PowerOff %1").arg(interactive)); }
    void Reboot(bool interactive) { record(QStringLiteral("Reboot %1").arg(interactive)); }
    void TerminateSession(const QString& id) { record(QStringLiteral("TerminateSession ") + id); }

private:
    void record(const QString& c) {
        calls << c;
        if (refuse) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("denied"));
    }
};

// Only Logout is served, and its mode is recorded so the test can check the value the program
// sends.
class FakeSessionManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public:
    QStringList calls;
public slots:
    void Logout(uint mode) { calls << QStringLiteral("Logout %1").arg(mode); }
};

// Starts its own dbus-daemon and points every connection at its address, so no bus of the host is
// touched.
class SessionEndTest : public QObject {
    Q_OBJECT
    QProcess daemon;
    QString address;

private slots:
    // With --print-address the daemon writes its address as its first output line; trimmed drops
    // the newline, and an empty address fails the run.
    void initTestCase() {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(daemon.waitForStarted());
        QVERIFY(daemon.waitForReadyRead(10000));
        address = QString::fromLatin1(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
    }
    void cleanupTestCase() {
        daemon.terminate();
        daemon.waitForFinished();
    }

    void requestsReachTheirServices() {
        // One connection serves the fakes, two others stand for the
        // session and the system bus of the program.
        QDBusConnection svc = QDBusConnection::connectToBus(address, QStringLiteral("svc"));
        QVERIFY(svc.isConnected());
        // The fakes live on the stack and must outlive every request in this test that reaches
        // them.
        FakeLogind logind;
        FakeSessionManager sm;
        QVERIFY(
            svc.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
        QVERIFY(svc.registerService(QStringLiteral("org.freedesktop.login1")));
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("client"));
        QVERIFY(bus.isConnected());
        // Expected in logind's log-off call, as "TerminateSession c7" in the list below shows.
        qputenv("XDG_SESSION_ID", "c7");
        // Cleared before each call that should fail, so each check sees only that call's message.
        std::u16string err;

        // Without a session manager, logging off ends the session in logind.
        QVERIFY(requestSessionEnd(SessionRequest::LogOff, bus, bus, err));
        QVERIFY(requestSessionEnd(SessionRequest::ForcedLogOff, bus, bus, err));
        QVERIFY(requestSessionEnd(SessionRequest::ShutDown, bus, bus, err));
        QVERIFY(requestSessionEnd(SessionRequest::PowerOff, bus, bus, err));
        QVERIFY(requestSessionEnd(SessionRequest::Reboot, bus, bus, err));
        // LogOff and ForcedLogOff both end the session, ShutDown and PowerOff both power off, and
        // every request asks for interactive true.
        QCOMPARE(logind.calls,
                 (QStringList{"TerminateSession c7", "TerminateSession c7", "PowerOff 1", "PowerOff 1", "Reboot 1"}));

        // A session manager takes the log-off, without its own question.
        QVERIFY(svc.registerObject(QStringLiteral("/org/gnome/SessionManager"), &sm, QDBusConnection::ExportAllSlots));
        QVERIFY(svc.registerService(QStringLiteral("org.gnome.SessionManager")));
        // Emptied so that the check after the log-off proves logind was not called as well.
        logind.calls.clear();
        QVERIFY(requestSessionEnd(SessionRequest::LogOff, bus, bus, err));
        QCOMPARE(sm.calls, QStringList{"Logout 1"});
        QVERIFY(logind.calls.isEmpty());

        // A refusal and a missing service come back as messages.
        svc.unregisterService(QStringLiteral("org.freedesktop.login1"));
        err.clear();
        QVERIFY(!requestSessionEnd(SessionRequest::Reboot, bus, bus, err));
        QVERIFY(qs(err).startsWith(QStringLiteral("再起動できない: ")));
        QVERIFY(svc.registerService(QStringLiteral("org.freedesktop.login1")));
        // The refusal's text "denied" is appended after the same prefix.
        logind.refuse = true;
        err.clear();
        QVERIFY(!requestSessionEnd(SessionRequest::Reboot, bus, bus, err));
        QCOMPARE(qs(err), QStringLiteral("再起動できない: denied"));
        // After both disconnects, a connection named "none" is not connected, so PowerOff must
        // fail with its own prefix.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("svc"));
        err.clear();
        QVERIFY(!requestSessionEnd(SessionRequest::PowerOff, QDBusConnection(QStringLiteral("none")),
                                   QDBusConnection(QStringLiteral("none")), err));
        QVERIFY(qs(err).startsWith(QStringLiteral("電源オフできない: ")));
    }

    // The lines cover extra blanks and tabs, quoted paths, tripled quotes, shell characters taken
    // literally, an empty quoted argument, an unclosed quote, quotes inside a word, full-width
    // text and a null string.
    void splitCommandAgreesWithTheToolkit() {
        const QStringList lines = {
            QStringLiteral("prog a b"),
            QStringLiteral("  prog   a\tb  "),
            QStringLiteral("\"/opt/my prog/run\" \"two words\" x"),
            QStringLiteral("prog \"say \"\"\"hi\"\"\"\" end"),
            QStringLiteral("prog a;rm -rf ~ $(id) `id` | cat > /tmp/x & *"),
            QStringLiteral("prog \"\" b"),
            QStringLiteral("prog \"unclosed arg"),
            QStringLiteral("prog a\"b c\"d"),
            QStringLiteral("プログラム 日本語 \"全角　空白\""),
            QString(),
        };
        for (const QString& l : lines) {
            QStringList ours;
            for (const std::u16string& a : splitCommand(us(l))) ours << qs(a);
            QCOMPARE(ours, QProcess::splitCommand(l));
        }
    }
};

QTEST_GUILESS_MAIN(SessionEndTest)
#include "test_session_end.moc"
