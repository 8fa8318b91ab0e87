// The settings file, start-up and end in the window, in a temporary XDG tree.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "settings/Settings.h"
#include "settings/TempDir.h"
#include "ui/FMain.h"
#include "ui/SettingsUi.h"

using namespace miqor;

class SettingsWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    FMain* w = nullptr;

    QString path(const QString& p) const { return tmp.path() + "/" + p; }
    void put(const QString& p, const QByteArray& b) {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    QByteArray slurp(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QAction* action(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", path("cfg").toLocal8Bit());
        qputenv("XDG_STATE_HOME", path("state").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", path("run").toLocal8Bit());
        QDir().mkpath(path("run"));
    }
    void init() { w = new FMain; }
    void cleanup() {
        delete w;
        w = nullptr;
    }

    void startDecodesTheFileAsTheRunnerDoes() {
        // UTF-8 with a byte-order mark: the mark is dropped, the text is not
        // read as CP932.
        put(path("u.txt"), "\xef\xbb\xbf; \xe6\x97\xa5\xe6\x9c\xac\r\n7");
        w->startUp({"miqor", path("u.txt")});
        QCOMPARE(QString::fromStdU16String(w->mainText()), QStringLiteral("; 日本\r\n7"));
    }

    void startLoadsTheSettingsAndTheFile() {
        put(path("cfg/miqor/QOR.INI"), "; mine\r\n[Main]\r\nOtCnt=77\r\n[Comment]\r\nkeep\r\n");
        put(path("p.txt"), "1 2+3=\r\n");
        w->startUp({"miqor", path("p.txt")});
        Machine& m = w->machine();
        QCOMPARE(m.cfg.OtCnt, 77);
        QCOMPARE(QString::fromStdU16String(w->mainText()), QStringLiteral("1 2+3=\r\n"));
        QCOMPARE(m.ui.layout.WndLayout, int16_t(4));  // a text file opens in the text layout
        const QString tempDir = QString::fromStdString(w->settingsUi()->tempDir().path());
        QVERIFY(tempDir.startsWith(path("run/miqor-")));
        QVERIFY(QDir(tempDir).exists());
        // Ctrl+N reads the file again.
        put(path("cfg/miqor/QOR.INI"), "; mine\r\n[Main]\r\nOtCnt=88\r\n[Comment]\r\nkeep\r\n");
        action("INIFNew")->trigger();
        QCOMPARE(m.cfg.OtCnt, 88);
        QCOMPARE(QString::fromStdU16String(w->caption(LblId::L2)), QStringLiteral("INIファイルで初期化"));
        // Recording keeps the lines before [Main] and the comment tail.
        m.cfg.OtCnt = 99;
        action("SetRc")->trigger();
        const QByteArray saved = slurp(path("cfg/miqor/QOR.INI"));
        QVERIFY(saved.startsWith("; mine\r\n[Main]\r\n"));
        QVERIFY(saved.endsWith("[Comment]\r\nkeep\r\n"));
        QVERIFY(saved.contains("\r\nOtCnt=99\r\n"));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(!(QFile::permissions(path("cfg/miqor/QOR.INI")) & others));  // it holds the cipher key
        // The end removes the private folder.
        QVERIFY(w->close());
        QVERIFY(!QDir(tempDir).exists());
    }

    void anEditedTextAsksBeforeClosing() {
        w->startUp({"miqor"});
        w->show();
        w->setMainText(u"1+1=");
        w->machine().tb.TFXChng = true;
        int asked = 0;
        w->settingsUi()->askUnsaved = [&] { ++asked; return 2; };  // cancel
        QVERIFY(!w->close());
        QCOMPARE(asked, 1);
        w->settingsUi()->askUnsaved = [&] { ++asked; return 0; };  // save
        w->settingsUi()->saveDialog = [&](const QString&) { return path("saved.txt"); };
        QVERIFY(w->close());
        QCOMPARE(slurp(path("saved.txt")), QByteArray("1+1="));
    }

    void theEditorGetsAnArgumentList() {
        put(path("cfg/miqor/QOR.INI"), "[Main]\r\nINIEd=0\r\nINIEP=my-editor --wait 2#\r\n");
        w->startUp({"miqor"});
        QString prog;
        QStringList args;
        w->settingsUi()->launcher = [&](const QString& p, const QStringList& a) {
            prog = p;
            args = a;
            return true;
        };
        action("INIF")->trigger();
        QCOMPARE(prog, QStringLiteral("my-editor"));
        QCOMPARE(args, (QStringList{"--wait", path("cfg/miqor/QOR.INI")}));
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "test_settings_window.moc"
