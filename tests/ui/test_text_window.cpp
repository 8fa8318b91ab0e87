// The window's keys: Esc halts a long run and F11 resumes it, "," halts
// and an edit is run after F11, the prompt box shows text memories, the
// page keys switch pages.
#include <QApplication>
#include <QTimer>
#include <QtTest>

#include "ui/FMain.h"
#include "ui/PromptBox.h"
#include "ui/TextUi.h"
#include "platform/QtText.h"

using namespace miqor;

namespace {}

class TextWindowTest : public QObject {
    Q_OBJECT
    FMain* w = nullptr;

    Machine& m() { return w->machine(); }
    QString lbl(LblId id) { return qs(w->caption(id)); }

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

    void escHaltsALongLoopAndF11Resumes() {
        w->setMainText(u":L1 1+G1");
        // Esc arrives while the loop runs (at one of its yields).
        QTimer::singleShot(50, w, [this] { QTest::keyClick(w->TFX, Qt::Key_Escape); });
        QTest::keyClick(w->TFX, Qt::Key_F11);
        QVERIFY(m().HLTON == Hlt::FrmKey);
        QVERIFY(lbl(LblId::L2).endsWith(QStringLiteral("再開 ⇒ F11, F12")));
        QVERIFY(lbl(LblId::L3).startsWith(QStringLiteral("HLT ")));
        const double stepsAtHalt = m().steps();
        const Long haltAt = m().PgPtINI;
        // F11 resumes; the stop key ends the run.
        QString l3AtResume;
        QTimer::singleShot(0, w, [&] { l3AtResume = lbl(LblId::L3); });
        QTimer::singleShot(50, w, [this] {
            QTest::keyClick(w->TFX, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        });
        QTest::keyClick(w->TFX, Qt::Key_F11);
        QVERIFY(l3AtResume.startsWith(QStringLiteral("HLT OFF (VB)")));
        QCOMPARE(m().PgON, Pg::Idle);
        QCOMPARE(lbl(LblId::L2), QStringLiteral("Program Off"));
        QVERIFY(lbl(LblId::L3).startsWith(QStringLiteral("PgOFF (VB)")));
        QVERIFY(m().steps() > stepsAtHalt);  // counted on from the halt, not from the start
        QVERIFY(haltAt >= 1 && haltAt <= 8);
    }

    void commaHaltsAndAnEditIsRunAfterF11() {
        w->setMainText(u"5,7");
        QTest::keyClick(w->TFX, Qt::Key_F11);
        QVERIFY(m().HLTON == Hlt::VBCode);
        // Replace the 7 by 9 in the box.
        w->TFX->setFocus();
        w->TFX->moveCursor(QTextCursor::End);
        QTest::keyClick(w->TFX, Qt::Key_Backspace);
        QTest::keyClicks(w->TFX, QStringLiteral("9"));
        QTest::keyClick(w->TFX, Qt::Key_F11);
        QCOMPARE(m().PgON, Pg::Idle);
        QCOMPARE(m().X(), 9.0);
        QCOMPARE(m().Y(), 5.0);
    }

    void resultsShowInTheThreePlaces() {
        w->setMainText(u"2`3'4\"5E");
        QTest::keyClick(w->TFX, Qt::Key_F11);
        QCOMPARE(lbl(LblId::L2), QStringLiteral("4"));  // the last show command
        QCOMPARE(qs(w->dataText()), QStringLiteral("\r\n4"));
        QVERIFY(lbl(LblId::L3).startsWith(QStringLiteral("E (VB)")));
    }

    void promptShowsTextMemoriesAndPageKeysSwitchPages() {
        std::u16string big;
        for (int i = 0; i < 3000; ++i) big += u"line of the memory text " + std::u16string(1, u'0' + i % 10) + u"\r\n";
        m().tb.TxtM[2] = big;
        m().tb.TxtMName[2] = u"big.TXT";
        QTest::keyClick(w->TFX, Qt::Key_T, Qt::ControlModifier);
        PromptBox* p = w->textUi()->TInput;
        QVERIFY(p->isVisible());
        QCOMPARE(qs(m().tb.TInputSw), QStringLiteral("MTxtShw"));
        QTest::keyClicks(p, QStringLiteral("-2"));
        QTest::keyClick(p, Qt::Key_Return);
        QCOMPARE(lbl(LblId::L2), QStringLiteral("big.TXT  ( TxtM2 )"));
        QCOMPARE(m().tb.TFXPage, 1);
        QVERIFY(p->hasFocus());  // the prompt keeps the focus
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        QVERIFY(qs(m().tb.TInputSw).isEmpty());
        // Page keys in the main text box.
        w->TFX->setFocus();
        QTest::keyClick(w->TFX, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(m().tb.TFXPage, 2);
        QTest::keyClick(w->TFX, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m().tb.TFXPage, m().tb.TFXPageN);
        QVERIFY(!m().tb.TFXChng);
        QCOMPARE(m().tb.TFXFront + w->mainText() + m().tb.TFXRear, big);
    }
};

QTEST_MAIN(TextWindowTest)
#include "test_text_window.moc"
