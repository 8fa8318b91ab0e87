// F1 opens the manual window at the word's section; the media menu plays
// through the player.
#include <QAction>
#include <QApplication>
#include <QTextBrowser>
#include <QtTest>

#include "help/Help.h"
#include "media/Media.h"
#include "ui/FMain.h"
#include "ui/HelpMediaUi.h"

using namespace miqor;

class HelpMediaTest : public QObject {
    Q_OBJECT
    FMain* w = nullptr;

private slots:
    void init() {
        w = new FMain;
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->TFX->setFocus();
    }
    void cleanup() {
        delete w;
        w = nullptr;
    }

    void f1OpensTheSectionOfTheWord() {
        w->setMainText(u"0 n1\r\nN12 r");
        w->setCaret(6);
        QTest::keyClick(w->TFX, Qt::Key_F1);
        HelpMediaUi* h = w->helpMediaUi();
        QVERIFY(h->FHlp() && h->FHlp()->isVisible());
        QCOMPARE(QString::fromStdU16String(h->help().last()->anchor), QStringLiteral("CodeN"));
        QCOMPARE(h->manualView()->source().fragment(), QStringLiteral("CodeN"));
        // A selection is taken as it is.
        QTextCursor c = w->TFX->textCursor();
        c.setPosition(0);
        c.setPosition(4, QTextCursor::KeepAnchor);  // "0 n1"
        w->TFX->setTextCursor(c);
        w->TFX->setFocus();
        QTest::keyClick(w->TFX, Qt::Key_F1);
        QCOMPARE(QString::fromStdU16String(h->help().last()->word), QStringLiteral("0 n1"));
        QCOMPARE(QString::fromStdU16String(h->help().last()->anchor), QStringLiteral("CodeNmbr"));
    }

    void mediaKeysReachThePlayerStates() {
        HelpMediaUi* h = w->helpMediaUi();
        const QString wav = QDir::temp().filePath(QStringLiteral("miqor-ui-media.wav"));
        QFile f(wav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.close();
        h->MCIFlOpnPath(wav);
        QCOMPARE(h->media().curType, std::u16string(u"WAV"));
        QTest::keyClick(w->TFX, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier);  // nothing played: nothing
        QVERIFY(h->media().sent().empty());
        QTest::keyClick(w->TFX, Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(h->media().MCISw, int16_t(10));
        QCOMPARE(h->media().sent().size(), size_t(1));
        QFile::remove(wav);
    }
};

QTEST_MAIN(HelpMediaTest)
#include "test_help_media.moc"
