// The program menu: F11 runs the text and shows the result and the run
// summary, every run setting sets its value and says so in Lbl2, and the
// result goes to the clipboard when asked.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QtTest>

#include "ui/FMain.h"
#include "platform/QtText.h"

using namespace miqor;

namespace {}

class ProgramMenuTest : public QObject {
    Q_OBJECT
    FMain* w = nullptr;

    Machine& m() { return w->machine(); }
    // Captions come back as UTF-16 strings; qs turns them into QString so QCOMPARE can print both
    // sides.
    QString lbl(LblId id) { return qs(w->caption(id)); }
    QAction* action(const char* name) {
        auto* a = w->findChild<QAction*>(QString::fromLatin1(name));
        // qFatal stops the whole test binary, so a renamed action fails loudly instead of being
        // dereferenced as null.
        if (!a) qFatal("no action %s", name);
        return a;
    }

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

    void f11RunsAndShowsTheSummary() {
        w->setMainText(u"2+3*4=");
        QTest::keyClick(w->TFX, Qt::Key_F11);
        // 2+3*4 gives 14, not 20, so multiplication binds before addition.
        QCOMPARE(m().X(), 14.0);
        QVERIFY(lbl(LblId::L3).startsWith(QStringLiteral("PgEnd (VB)  ")));
        QVERIFY(lbl(LblId::L3).endsWith(QStringLiteral("VB6")));
        w->setMainText(u"6/0=");
        QTest::keyClick(w->TFX, Qt::Key_F11);
        // Dividing by zero ends with kAbortReported, leaves the caret at 3 just after the 0, and
        // writes the error position ErPt=4 into the first message text.
        QCOMPARE(m().AbortCd, kAbortReported);
        QCOMPARE(w->caret(), 3);
        QCOMPARE(qs(m().tb.TxtM[0]), QStringLiteral(" ÷0\r\nErPt=4  [EXE]"));
    }

    void settingsSayWhatTheySet() {
        // Each row pairs a menu action with the exact Lbl2 text and a check on the config. Rows
        // are run in order, so the second action of each on/off pair must also overwrite the value
        // the first one set.
        struct Row {
            const char* action;
            const char* lbl2;
            std::function<bool(Machine&)> set;
        } rows[] = {
            {"PgCrsrStON", "カーソル位置 からスタート", [](Machine& m) { return m.cfg.PgStP == 1; }},
            {"PgCrsrStOFF", "テキストの最前 からスタート", [](Machine& m) { return m.cfg.PgStP == 0; }},
            {"HltCrsrHltPt", "HLT位置         ( HltCr = 1 )", [](Machine& m) { return m.cfg.HltCr == 1; }},
            {"HltCrsrNCntrl", "制御しない      ( HltCr = 0 )", [](Machine& m) { return m.cfg.HltCr == 0; }},
            {"EndCrsrStPt", "スタート位置     ( EndCr = 1 )", [](Machine& m) { return m.cfg.EndCr == 1; }},
            {"EndCrsrEndPt", "終了位置     ( EndCr = 2 )", [](Machine& m) { return m.cfg.EndCr == 2; }},
            {"EndCrsrNCntrl", "制御しない   　  ( EndCr = 0 )", [](Machine& m) { return m.cfg.EndCr == 0; }},
            {"ClcClpBRc", "計算結果をクリップボードに記録する", [](Machine& m) { return m.cfg.ClcRc == 1; }},
            {"ClcClpBRcN", "計算結果をクリップボードに記録しない", [](Machine& m) { return m.cfg.ClcRc == 0; }},
        };
        for (auto& r : rows) {
            action(r.action)->trigger();
            QCOMPARE(lbl(LblId::L2), QString::fromUtf8(r.lbl2));
            QVERIFY2(r.set(m()), r.action);
            // Triggering the action must also leave its menu item checked.
            QVERIFY(action(r.action)->isChecked());
        }
        // Start-at-caret adds the CrsSt marker; Ctrl+S turns PgStP back to 0 and empties the
        // marker.
        action("PgCrsrStON")->trigger();
        QCOMPARE(lbl(LblId::PgMssg), QStringLiteral("CrsSt"));
        QTest::keyClick(w->TFX, Qt::Key_S, Qt::ControlModifier);  // Ctrl+S switches back
        QCOMPARE(m().cfg.PgStP, int16_t(0));
        QCOMPARE(lbl(LblId::PgMssg), QString());
    }

    // Starting at caret 2 of "5+3=", the run sees only "3=" and gives 3 rather than 8;
    // EndCrsrEndPt then puts the caret at 4, the end of the text.
    void startAtCaretAndEndCaret() {
        action("PgCrsrStON")->trigger();
        action("EndCrsrEndPt")->trigger();
        w->setMainText(u"5+3=");
        w->setCaret(2);
        QTest::keyClick(w->TFX, Qt::Key_F11);
        QCOMPARE(m().X(), 3.0);
        QCOMPARE(w->caret(), 4);
    }

    void resultGoesToTheClipboard() {
        action("ClcClpBRc")->trigger();
        w->setMainText(u"1/4=");
        QTest::keyClick(w->TFX, Qt::Key_F11);
        // With ClcRc on, 1/4 reaches the clipboard as the text 0.25.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.25"));
    }

    void programResetClearsMemories() {
        // A non-zero memory shows that PrgrmINI resets it.
        m().MemN[1] = 3;
        action("PrgrmINI")->trigger();
        QCOMPARE(m().MemN[1], 0.0);
        QCOMPARE(lbl(LblId::L2), QStringLiteral("プログラムを初期化"));
    }

    void f11DuringARunOnlySaysSo() {
        w->setMainText(u":L1 1+G1");
        QString l2;
        // The test relies on the outer F11's run still going after 50 ms, so this timer fires
        // while it is busy. A second F11 then only reports the run in L2, and Ctrl+Shift+Alt+Q
        // ends the run so the outer keyClick can return.
        QTimer::singleShot(50, w, [&] {
            QTest::keyClick(w->TFX, Qt::Key_F11);
            l2 = lbl(LblId::L2);
            QTest::keyClick(w->TFX, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        });
        QTest::keyClick(w->TFX, Qt::Key_F11);
        QCOMPARE(l2, QStringLiteral("プログラム実行中"));
        // After the stop the machine is idle and L2 reads Program Off.
        QCOMPARE(m().PgON, Pg::Idle);
        QCOMPARE(lbl(LblId::L2), QStringLiteral("Program Off"));
    }
};

QTEST_MAIN(ProgramMenuTest)
#include "test_program_menu.moc"
