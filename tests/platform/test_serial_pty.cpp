// The serial line over a socat pseudo-terminal pair with a Python peer:
// the COMn mapping, what a pty refuses, and transfers both ways.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <random>
#include <unistd.h>

#include "comm/Comm.h"
#include "engine/NumText.h"
#include "platform/QtCommHost.h"
#include "platform/QtSerialPort.h"
#include "support/TestRun.h"

using namespace miqor;

class SerialPty : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QProcess socat_;

    QString path(const QString& n) const { return dir_.path() + "/" + n; }
    static void pumpUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Waits for the peer with the event loop running: what is still queued
    // for the line only leaves through it.
    static bool finished(QProcess* p, int ms = 60000) {
        pumpUntil([p] { return p->state() == QProcess::NotRunning; }, ms);
        if (p->state() == QProcess::NotRunning && p->exitCode() == 0) return true;
        qWarning("peer: %s %s", p->readAllStandardOutput().constData(), p->readAllStandardError().constData());
        return false;
    }
    QProcess* peer(const QStringList& args) {
        auto* p = new QProcess(this);
        p->start("python3", QStringList{COMM_PEER, path("peer")} + args);
        // Nothing goes on the line before the peer has its end open.
        pumpUntil([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 60000);
        if (p->canReadLine()) p->readLine();
        return p;
    }
    static QByteArray read(const QString& f) {
        QFile q(f);
        q.open(QIODevice::ReadOnly);
        return q.readAll();
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        socat_.start("socat",
                     {"-d", "-d", "pty,rawer,echo=0,link=" + path("COM1"), "pty,rawer,echo=0,link=" + path("peer")});
        QVERIFY2(socat_.waitForStarted(), "socat is needed (tools/deps.sh installs it)");
        pumpUntil([&] { return QFile::exists(path("COM1")) && QFile::exists(path("peer")); }, 30000);
        QVERIFY(QFile::exists(path("COM1")));
        ::setenv("MIQOR_PORTS", dir_.path().toLocal8Bit().constData(), 1);
    }
    void cleanup() {
        socat_.kill();
        socat_.waitForFinished();
        ::unsetenv("MIQOR_PORTS");
    }

    void mapping() {
        PortEntry e = resolveComPort(1);
        QVERIFY(e.error.empty());
        QVERIFY(QString::fromStdString(e.device).startsWith("/dev/pts/"));
        QVERIFY(!resolveComPort(2).error.empty());
        QFile plain(path("COM3"));
        plain.open(QIODevice::WriteOnly);
        plain.close();
        QCOMPARE(QString::fromStdString(resolveComPort(3).error), QString("not a symbolic link to a device"));
        QFile::link("/etc/passwd", path("COM4"));
        QCOMPARE(QString::fromStdString(resolveComPort(4).error), QString("not a character device"));
        QtSerialPort p;
        std::u16string dev, err;
        QVERIFY(!p.open(4, dev, err));
        QVERIFY(QString::fromStdU16String(err).startsWith("COM4 (/etc/passwd) を開けない : "));
    }

    void ptyRefusesParityAndSevenBits() {
        QtSerialPort p;
        std::u16string dev, err, refused;
        QVERIFY(p.open(1, dev, err));
        QVERIFY(p.isPty());
        LineSettings ls;
        QVERIFY(p.configure(0, ls, refused));
        QVERIFY(refused.empty());
        LineSettings e7;
        e7.parity = 'E';
        e7.dataBits = 7;
        QVERIFY(p.configure(0, e7, refused));
        QCOMPARE(QString::fromStdU16String(refused), QString("E 7"));
        QVERIFY(p.dsr() && p.cts() && p.cd());
        p.close();
    }

    void transfersBothWays() {
        test::TestRun r;
        QtSerialPort port;
        QtCommHost host;
        host.folderSetting = path("work").toStdString();
        Comm c(*r.m, port, host);
        host.attach(&c);
        c.CmSet = u"1,32500,32500,0,115200,N,8,1";
        c.CmCnt = u"d,10,0,0,T,B0,32500,N,E";
        // The start frame reaches the peer.
        QProcess* got = peer({"recv", path("start.bin")});
        c.CmmcStrt(0);
        QCOMPARE(c.CmcON, 1);
        QVERIFY(finished(got));
        QCOMPARE(read(path("start.bin")), QByteArray("\r\n") +
                                              QByteArray("\x8e\xf3\x90\x4d\x83\x58\x83\x5e\x81\x5b\x83\x67") +
                                              QByteArray("\r\n\x1a"));
        // A binary file from the peer lands in the work folder.
        QByteArray data(300000, '\0');
        std::mt19937 rng(3);
        for (auto& ch : data) ch = static_cast<char>(rng());
        QFile f(path("src.bin"));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
        peer({"binary", path("src.bin"), "far.bin"});
        pumpUntil([&] { return !c.receptions.empty(); }, 60000);
        QCOMPARE(int(c.receptions.size()), 1);
        QCOMPARE(read(path("work/far.bin")), data);
        // A binary memory of many pieces reaches the peer.
        std::string mem(1u << 20, '\0');
        for (auto& ch : mem) ch = static_cast<char>(rng());
        // As the window offers it: coded straight from the memory.
        host.viewBinary = [&](int, std::u16string& n) {
            n = u"mem.bin";
            return &mem;
        };
        got = peer({"recv", path("mem.txt")});
        QElapsedTimer t;
        t.start();
        c.CmmcSndSt(u"B");
        QVERIFY(finished(got));
        qInfo("1 MiB binary memory sent in %lld ms", static_cast<long long>(t.elapsed()));
        QByteArray text = read(path("mem.txt"));
        QVERIFY(text.startsWith("|BM|_26_"));
        int z = text.indexOf("Z|*|");
        QVERIFY(z > 0);
        QCOMPARE(QByteArray::fromHex(text.mid(8, z - 8)), QByteArray(mem.data(), qsizetype(mem.size())));
        QVERIFY(text.endsWith("|mem.bin|_1048576B\x1a"));
        c.CmmcOff();
    }
};

QTEST_GUILESS_MAIN(SerialPty)
#include "test_serial_pty.moc"
