// The serial line's cipher input in the window: its help can be read whole
// in a window too small for the graph area to hold it.
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "comm/Comm.h"
#include "ui/CommUi.h"
#include "ui/FMain.h"
#include "ui/GraphView.h"

using namespace miqor;

class CommWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", (tmp.path() + "/cfg").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/run").toLocal8Bit());
        QDir().mkpath(tmp.path() + "/run");
    }

    void cipherHelpIsReadableInASmallPictureBox() {
        FMain w;
        w.startUp({"miqor"});
        w.show();
        CommUi* ui = w.findChild<CommUi*>();
        QVERIFY(ui);
        auto help = [&] { return w.findChild<QDialog*>(QStringLiteral("CmmcQHelp")); };
        // The picture box is far smaller than the help: every line, the last
        // one too, in a window that wraps and scrolls.
        w.BxPctrF->setFixedSize(400, 150);
        ui->comm().cipherInput(u"[");
        QVERIFY(help() && help()->isVisible());
        const QString text = help()->findChild<QPlainTextEdit*>()->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("QF, QT, QD + Enter")));
        QVERIFY(text.endsWith(QStringLiteral("ファイルのバイト数が1MB以上では相当時間が掛かる。")));
        QCOMPARE(text.count(QLatin1Char('\n')), 21);
        QVERIFY(!text.contains(QStringLiteral("困難")));
    }
};

QTEST_MAIN(CommWindowTest)
#include "test_comm_window.moc"
