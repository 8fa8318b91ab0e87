// The window as a desktop user meets it: standard dialogs in Japanese,
// shortcuts shown once, clashing mnemonics still reachable, Alt keys that
// type nothing, the demo's time label, and a picture that survives a
// smaller window.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QtTest>

#include "platform/QtCanvas.h"
#include "ui/Desktop.h"
#include "ui/FMain.h"

using namespace miqor;

// Each test gets a new main window from init that is shown, active and focused on TFX, and cleanup
// deletes it, so no menu, focus or text carries from one test to the next.
class DesktopTest : public QObject {
    Q_OBJECT
    FMain* w = nullptr;

    // Finds a named action anywhere below the window; a missing name ends the whole run through
    // qFatal instead of returning null, so callers can use the result at once.
    QAction* action(const char* name) {
        auto* a = w->findChild<QAction*>(QString::fromLatin1(name));
        if (!a) qFatal("no action %s", name);
        return a;
    }

private slots:
    // The translations must be installed before any window is made; standardDialogsSpeakJapanese
    // then reads two of them directly.
    void initTestCase() { QVERIFY(installJapanese(*qApp)); }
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

    void standardDialogsSpeakJapanese() {
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("開く"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    }

    void shortcutsAreShownOnce() {
        QCOMPARE(action("DtTxtExchngTxt")->text(), QStringLiteral("TxBx と DtTxBx の交換 (&X)"));
        QCOMPARE(action("GrfXYSet")->text(), QStringLiteral("  XY座標  (&2)"));
        QCOMPARE(action("PctrLnSzSrt")->text(), QStringLiteral("グラフ描画線　　　 (&L)"));
        // Besides the three exact captions, no menu-bar action that has a shortcut may also spell
        // that shortcut in its text, e.g. "Ctrl+X" after the caption.
        for (QAction* a : w->menuBar()->findChildren<QAction*>()) {
            if (a->shortcut().isEmpty()) continue;
            QVERIFY2(!a->text().contains(a->shortcut().toString(QKeySequence::PortableText)), qPrintable(a->text()));
        }
    }

    // Two items of the graph menu share "2": the key moves between them and
    // Enter carries out the one that is highlighted.
    void clashingMnemonicsCycle() {
        QMenu* g = w->menuBar()->findChild<QMenu*>(QStringLiteral("MenuGraph"));
        QVERIFY(g);
        // The menu is opened through the bar and waited for until exposed, since key clicks reach
        // it only once it is shown.
        w->menuBar()->setActiveAction(g->menuAction());
        QVERIFY(QTest::qWaitForWindowExposed(g));
        QTest::keyClick(g, Qt::Key_2);
        QCOMPARE(g->activeAction(), action("GrfXYSet"));
        QTest::keyClick(g, Qt::Key_2);
        QCOMPARE(g->activeAction(), action("Grf2Shw"));
        // The menu is still open after two presses: the shared mnemonic only moves the highlight
        // and triggers nothing.
        QVERIFY(g->isVisible());
        g->close();
    }

    void altKeysTypeNothing() {
        w->setMainText(u"1");
        w->setCaret(1);
        QTest::keyClick(w->TFX, Qt::Key_Y, Qt::AltModifier);  // Alt+Q opens the cipher input
        QTest::keyClick(w->TFX, Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(w->TFX, Qt::Key_K, Qt::AltModifier);
        // None of the three Alt chords may leave a character; the plain Q after them shows that
        // typing at the caret still works, giving "1q".
        QCOMPARE(w->mainText(), std::u16string(u"1"));
        QTest::keyClick(w->TFX, Qt::Key_Q);
        QCOMPARE(w->mainText(), std::u16string(u"1q"));
    }

    void demoTimeIsRounded() {
        action("Grf1Shw")->trigger();
        const QString l3 = w->label(LblId::L3)->text();
        // The label must hold digits, a point and exactly two decimals before "[Sec]", e.g.
        // "12.34[Sec]".
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d\\[Sec\\]$")).match(l3).hasMatch(), qPrintable(l3));
    }

    void pictureSurvivesShrinking() {
        // This canvas stands alone, with a user scale equal to its 100 by 50 pixels, so pset at
        // 90, 40 lands on pixel 90, 40.
        QtCanvas c(100, 50);
        c.setScale(0, 0, 100, 50);
        c.pset(90, 40, 0x0000FF);
        c.resize(40, 20);
        QCOMPARE(c.pixelWidth(), 40);
        QCOMPARE(c.image().size(), QSize(40, 20));
        // Growing back after the shrink to 40 by 20 shows the pixel again, though it lay outside
        // the small image; after clear, the same round trip shows only the background colour.
        c.resize(100, 50);
        QCOMPARE(c.image().pixelColor(90, 40), toQColor(0x0000FF));
        c.clear();
        c.resize(30, 10);
        c.resize(100, 50);
        QCOMPARE(c.image().pixelColor(90, 40), toQColor(c.backColor));
    }
};

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
