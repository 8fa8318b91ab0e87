// The settings file, start-up and end in the window, in a temporary XDG tree.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include "files/Files.h"
#include "settings/Layout.h"
#include "settings/Settings.h"
#include "settings/TempDir.h"
#include "ui/FMain.h"
#include "ui/PromptBox.h"
#include "ui/SettingsUi.h"
#include "ui/TextUi.h"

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

    // Alt+F, X ends the program: no other item of the File menu takes X.
    void altFXEnds() {
        w->startUp({"miqor"});
        QMenu* file = nullptr;
        for (QMenu* menu : w->findChildren<QMenu*>())
            if (menu->title() == QStringLiteral("ファイル(&F)")) file = menu;
        QVERIFY(file);
        emit file->aboutToShow();  // the end item moves to the bottom
        QStringList x;
        for (QAction* a : file->actions())
            if (a->text().contains(QStringLiteral("(&X)"))) x << a->objectName();
        QCOMPARE(x, QStringList{QStringLiteral("FlEnd")});
    }

    void anEditedTextAsksBeforeClosing() {
        w->startUp({"miqor"});
        w->show();
        w->setMainText(u"1+1=");
        w->machine().tb.TFXChng = true;
        int asked = 0;
        w->settingsUi()->askUnsaved = [&] {
            ++asked;
            return 2;
        };  // cancel
        QVERIFY(!w->close());
        QCOMPARE(asked, 1);
        w->settingsUi()->askUnsaved = [&] {
            ++asked;
            return 0;
        };  // save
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

    // The layouts size the window on its screen and share the client area
    // between the text box and the graph area as FrmSz computes; the size
    // prompts change a setting and show the result at once.
    void layoutsAndSizePrompts() {
        put(path("cfg/miqor/QOR.INI"), "[Window]\r\nWndSt=0\r\nScrMd=0.9\r\n");
        w->startUp({"miqor"});
        w->hideDataText();
        w->show();
        QTest::qWait(20);
        Machine& m = w->machine();
        const QRect av = w->screen()->availableGeometry();
        auto textShare = [&] {
            auto* split = w->findChild<QSplitter*>(QStringLiteral("FMainSplit"));
            const QList<int> sz = split->sizes();
            return double(sz[0]) / (sz[0] + sz[2]);
        };
        QCOMPARE(m.ui.layout.WndLayout, int16_t(0));
        QVERIFY(qAbs(w->frameGeometry().width() - qRound(av.width() * 0.9)) <= 1);
        QVERIFY(qAbs(w->frameGeometry().center().x() - av.center().x()) <= 2);  // centred
        QVERIFY(qAbs(textShare() - 0.4) < 0.03);
        action("SzTxt")->trigger();
        QCOMPARE(m.ui.layout.WndLayout, int16_t(4));
        QTRY_VERIFY(w->isMaximized());
        QTRY_VERIFY(qAbs(textShare() - 0.85) < 0.03);
        // Ctrl+W: the standard size, tried in turn; the prompt stays.
        action("SzScrMd")->trigger();
        PromptBox* box = w->textUi()->TInput;
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("0.9"));
        QCOMPARE(m.tb.TInputSw, std::u16string(u"SzScrMd"));
        // 7.3 becomes 5.3: 0.3 of 24000 twips; 0.2 of the screen is below the
        // window's own minimum and not checked.
        const double tpp = 1440.0 / w->screen()->logicalDotsPerInch();
        for (auto [typed, shown, want] : {std::tuple{"0.8", "0.8", av.width() * 0.8},
                                          {"7.3", "5.3", 7200 / tpp},
                                          {"-0.1", "0.2", -1.0},
                                          {"0.9", "0.9", av.width() * 0.9}}) {
            box->setText(QString::fromLatin1(typed));
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(box->text(), QString::fromLatin1(shown));
            QVERIFY(box->isVisible());
            QCOMPARE(m.ui.layout.WndLayout, int16_t(0));
            QVERIFY(!w->isMaximized());
            if (want > 0) QVERIFY2(qAbs(w->frameGeometry().width() - qRound(want)) <= 1, typed);
        }
        // No number: a message, nothing changes.
        box->setText(QStringLiteral("abc"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w->settingsUi()->settings().num(u"ScrMd"), 0.9);
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!box->isVisible());
        // Ctrl+Shift+click in the text box: the share of the current layout.
        QTest::mouseClick(w->TFX->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(5, 5));
        QCOMPARE(m.tb.TInputSw, std::u16string(u"SzRtStn"));
        box->setText(QStringLiteral("0.7"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(qAbs(textShare() - 0.7) < 0.03);
        QTest::keyClick(box, Qt::Key_Escape);
        // A program asks for the graph area's maximum layout.
        w->setMainText(u"%S3 1=");
        w->ClcStVB();
        QCOMPARE(m.ui.layout.WndLayout, int16_t(3));
        QTRY_VERIFY(w->isMaximized());
        // Restoring the window through its frame brings back the standard layout.
        w->showNormal();
        QTRY_COMPARE(m.ui.layout.WndLayout, int16_t(0));
    }

    // Ctrl+F9 parks the window near the bottom of the screen, centred; where
    // the move takes it is not minimised.
    void parkingMovesTheWindowWhereMovesTake() {
        w->startUp({"miqor"});
        w->show();
        QTest::qWait(20);
        action("SzIcn")->trigger();  // the small layout, then parked
        const QRect av = w->screen()->availableGeometry();
        QTRY_VERIFY(w->pos().y() > av.center().y());
        QVERIFY(!w->isMinimized());
        QVERIFY(qAbs(w->frameGeometry().center().x() - av.center().x()) <= 1);
    }

    // A picture named on the command line goes to the additional picture
    // box in the graph area's layout and into the recent list; a CSV file
    // opens in the database window once the window is up. The labels take
    // the label font of the layout, the timer labels too.
    void commandLinePictureAndDatabase() {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path("pic.png")));
        w->startUp({"miqor", path("pic.png")});
        Machine& m = w->machine();
        QCOMPARE(m.ui.layout.WndLayout, int16_t(3));
        Files* f = m.subs.find<Files>();
        QVERIFY(f && !f->recent.captions().empty());
        QCOMPARE(QString::fromStdU16String(f->recent.captions()[0]), QStringLiteral("0 ") + path("pic.png") + "  p");
        QCOMPARE(QString::fromStdU16String(m.ga.AddPctrFlName), path("pic.png"));
        const double font = w->settingsUi()->lastLayout().units.font;
        for (LblId id : {LblId::L1, LblId::L4, LblId::L10, LblId::L12})
            QCOMPARE(w->label(id)->font().pointSizeF(), font);
        delete w;

        put(path("d.csv"), "a,b\r\n1,2\r\n");
        w = new FMain;
        w->startUp({"miqor", path("d.csv")});
        QCOMPARE(w->machine().ui.layout.WndLayout, int16_t(0));
        w->show();
        QWidget* db = nullptr;
        QTRY_VERIFY((db = w->findChild<QWidget*>(QStringLiteral("FDtBs"))) && db->isVisible());
        auto* table = db->findChild<QComboBox*>(QStringLiteral("CmbTblVw"));
        QVERIFY(table);
        QCOMPARE(table->currentText(), QStringLiteral("d.csv"));  // no file dialog was shown
    }

    // Coming back to the main window names the key of the secondary window
    // used last; a closed search window hands over to the print window.
    void activationHints() {
        w->startUp({"miqor"});
        QWidget print, search;
        print.setObjectName(QStringLiteral("FPrnt"));
        search.setObjectName(QStringLiteral("FSrch"));
        print.show();
        search.show();
        auto* ui = w->settingsUi();
        ui->windowActivated(&search);
        ui->windowActivated(w);
        QCOMPARE(QString::fromStdU16String(w->caption(LblId::L2)),
                 QStringLiteral("検索ウィンドウ  ⇒  F2  or  Shift + F2"));
        search.hide();
        ui->windowActivated(&search);
        ui->windowActivated(w);
        QCOMPARE(QString::fromStdU16String(w->caption(LblId::L2)),
                 QStringLiteral("印刷ウィンドウ  ⇒  F2  or  Alt + F2"));
        QCOMPARE(ui->lastSecondary(), QStringLiteral("FPrnt"));
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "test_settings_window.moc"
