// The editor's keys in the main text box and the search window: F3 walks
// the matches across pages, the key preview takes Ctrl+A and Alt/Ctrl with
// digits before select-all and mnemonics, the page prompt, replace all in
// a rear region is one undo step.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "help/Help.h"
#include "search/MainText.h"
#include "ui/EditUi.h"
#include "ui/FMain.h"
#include "ui/FSrch.h"
#include "ui/HelpMediaUi.h"
#include "ui/PromptBox.h"
#include "ui/TextUi.h"
#include "platform/QtText.h"

using namespace miqor;

// Each test works on a fresh main window that is shown, active and focused on TFX, and cleanup
// deletes it; the helpers reach its machine, editor state and captions.
class EditWindowTest : public QObject {
    Q_OBJECT
    FMain* w = nullptr;

    Machine& m() { return w->machine(); }
    EditUi& e() { return *w->editUi(); }
    QString lbl(LblId id) { return qs(w->caption(id)); }
    // The caret as maintext counts it, in the whole text across pages: in
    // f3WalksMatchesAcrossPages it reads 1164 while page 2 is shown, and with a selection it gives
    // the selection's start.
    long caret() { return static_cast<long>(maintext::caret(m())); }
    // Puts in a text with a page size of `page` characters, then sets caret 0; TFXChng is cleared
    // last so the text starts as unchanged. With 3800 characters and 1000 a page, the tests expect
    // 4 pages.
    void show(const std::u16string& text, long page) {
        m().cfg.TxtEx = page;
        m().tb.TFXAll = text;
        m().tb.Txt32K01Rc();
        w->setCaret(0);
        m().tb.TFXChng = false;
    }
    // Each line is "word alpha beta " (16 characters) plus one digit and CR LF, 19 in all; the
    // digit is the line index modulo 10, so line index 105 ends in 5.
    static std::u16string lines(int n) {
        std::u16string t;
        for (int i = 0; i < n; ++i)
            t += u"word alpha beta " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\r\n";
        return t;  // 19 characters a line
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

    void f3WalksMatchesAcrossPages() {
        show(lines(200), 1000);  // 3800 characters, 4 pages
        QCOMPARE(m().tb.TFXPageN, Long(4));
        // 5 is the start of "alpha" in the first line, so Ctrl+F takes that word into the find
        // box.
        w->setCaret(5);  // on "alpha"
        QTest::keyClick(w->TFX, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(e().srch->isVisible());
        QCOMPARE(e().srch->CmbFnd->currentText(), QStringLiteral("alpha"));
        // F3 in the window walks on.
        QTest::keyClick(e().srch->CmbFnd->lineEdit(), Qt::Key_F3);
        QTest::keyClick(e().srch->CmbFnd->lineEdit(), Qt::Key_F3);
        // Two presses give two matches, the first line's at 5 and the second line's at 19 + 5 =
        // 24; L2 shows the position 1-based, as 25.
        QCOMPARE(e().search.FndCnt, int64_t(2));
        QCOMPARE(caret(), 24L);
        QCOMPARE(w->TFX->textCursor().selectedText(), QStringLiteral("alpha"));  // the match is selected
        QCOMPARE(lbl(LblId::L2), QStringLiteral("25    2 個検索"));
        // F2 back to the text; F3 there walks on and closes the window.
        QTest::keyClick(e().srch->CmbFnd->lineEdit(), Qt::Key_F2);
        QVERIFY(!e().srch->isVisible());
        QTRY_VERIFY(w->TFX->hasFocus());
        for (int i = 0; i < 60; ++i) QTest::keyClick(w->TFX, Qt::Key_F3);
        QCOMPARE(caret(), 61L * 19 + 5);
        QCOMPARE(w->selectionLength(), 5);
        QCOMPARE(m().tb.TFXPage, Long(2));
        QVERIFY(lbl(LblId::L1).startsWith(QStringLiteral("1165[字]  62[行]  6[列]  2/4[P]")));
    }

    void keyPreviewTakesDigitsAndCtrlA() {
        // A single page of 20100 characters holds all ten lines; 23 is 19 + 4, the fifth character
        // of the second line.
        show(lines(10), 20100);
        w->setCaret(23);
        QTest::keyClick(w->TFX, Qt::Key_3, Qt::AltModifier);
        // Alt+3 keeps the caret in slot 3 as the 1-based 24; later, Ctrl+3 brings the caret back
        // from 0 to 23.
        QCOMPARE(e().editor.CrsJ[3], int64_t(24));
        QCOMPARE(lbl(LblId::L2), QStringLiteral("字数  M3 = 24"));
        w->setCaret(0);
        QTest::keyClick(w->TFX, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(caret(), 23L);
        // Ctrl+A goes to the position kept by the box exchange, not select-all.
        m().tb.CrsrTBxDTBx2 = 7;
        // CrsrTBxDTBx2 is set by hand so Ctrl+A has a known target, 7, and it must select nothing.
        QTest::keyClick(w->TFX, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(caret(), 7L);
        QVERIFY(!w->TFX->textCursor().hasSelection());
        QTest::keyClick(w->TFX, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(lbl(LblId::LCrMv), QStringLiteral("行数"));
    }

    void pagePromptAndLinePrompt() {
        show(lines(200), 1000);
        QTest::keyClick(w->TFX, Qt::Key_A, Qt::AltModifier);
        PromptBox* in = w->textUi()->TInput;
        QVERIFY(in->isVisible());
        QCOMPARE(qs(m().tb.TInputSw), QStringLiteral("CrMvP"));
        // Each PageDown adds one to the page number in the prompt, End gives the last page, 4, and
        // PageUp steps back to 3.
        QTest::keyClick(in, Qt::Key_PageDown);
        QTest::keyClick(in, Qt::Key_PageDown);
        QCOMPARE(in->text(), QStringLiteral("3"));
        QTest::keyClick(in, Qt::Key_End);
        QCOMPARE(in->text(), QStringLiteral("4"));
        QTest::keyClick(in, Qt::Key_PageUp);
        QTest::keyClick(in, Qt::Key_Return);
        QCOMPARE(m().tb.TFXPage, Long(3));
        // w->caret() is the box's own caret on the shown page, 0 at the top of page 3; a page
        // change is not an edit, so TFXChng stays false.
        QCOMPARE(w->caret(), 0);
        QVERIFY(!m().tb.TFXChng);
        QVERIFY(in->isVisible());  // stays open for further moves
        QTest::keyClick(in, Qt::Key_Escape);
        QTest::keyClick(w->TFX, Qt::Key_L, Qt::AltModifier);
        QCOMPARE(qs(m().tb.TInputSw), QStringLiteral("CrMvG"));
        in->setText(QStringLiteral("2"));
        QTest::keyClick(in, Qt::Key_Return);
        QCOMPARE(caret(), 19L);
        QCOMPARE(lbl(LblId::L3), QStringLiteral("[行数]  2"));
    }

    void replaceAllInRearRegionIsOneUndoStep() {
        std::u16string t = lines(200);
        show(t, 1000);
        w->setCaret(0);
        // 1995 is 105 * 19, the start of line index 105; Alt+K sets the base there, shown 1-based
        // as 1996.
        maintext::moveTo(m(), 1995);
        QTest::keyClick(w->TFX, Qt::Key_K, Qt::AltModifier);  // base position 1996
        QCOMPARE(lbl(LblId::L6), QStringLiteral("1996"));
        QTest::keyClick(w->TFX, Qt::Key_F3, Qt::ControlModifier);
        // Ctrl+F3 steps the region through whole, front and rear, so two presses select the rear
        // region, from the base on.
        QTest::keyClick(w->TFX, Qt::Key_F3, Qt::ControlModifier);  // whole -> front -> rear
        QCOMPARE(lbl(LblId::L7), QStringLiteral("後領域"));
        QTest::keyClick(w->TFX, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(e().srch->CmbRplc->isVisible());
        // The search window is made active and its find box focused before the keys, and the main
        // window again before Ctrl+Z, so each key goes where a user's would.
        QApplication::setActiveWindow(e().srch);
        e().srch->CmbFnd->setFocus();
        QTRY_VERIFY(e().srch->CmbFnd->lineEdit()->hasFocus());
        e().srch->CmbFnd->setEditText(QStringLiteral("beta"));
        e().srch->CmbRplc->setEditText(QStringLiteral("B"));
        // Shift+Alt+A replaces all. Line indices 105 to 199 lie in the rear region, 95 lines, and
        // each one's "beta" becomes "B".
        QTest::keyClick(e().srch->CmbFnd->lineEdit(), Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier);
        std::u16string after = maintext::whole(m());
        QVERIFY(after.substr(0, 1995) == t.substr(0, 1995));  // before the base unchanged
        QCOMPARE(qs(after.substr(1995, 16)), QStringLiteral("word alpha B 5\r\n"));
        QVERIFY(m().tb.TFXChng);
        QCOMPARE(caret(), 1995L);
        QLabel* l1 = w->label(LblId::L1);
        QVERIFY(l1->text().endsWith(QStringLiteral("  変更あり")));
        // The label's minimum width covers its text together with the change mark, so the text is
        // not cut off.
        QVERIFY(l1->minimumWidth() >= l1->fontMetrics().horizontalAdvance(l1->text()));  // not cut off
        QCOMPARE(qs(e().search.LMssg), QStringLiteral("95 個 置換え　　beta"));
        QApplication::setActiveWindow(w);
        w->TFX->setFocus();
        QTRY_VERIFY(w->TFX->hasFocus());
        // A single Ctrl+Z restores the whole text, undoing all 95 replacements, and clears the
        // change flag.
        QTest::keyClick(w->TFX, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(maintext::whole(m()) == t);
        QVERIFY(!m().tb.TFXChng);
    }

    // F1, Ctrl+F9, Ctrl+I and Ctrl+N in the search window reach the main
    // window's help contents, parking, settings-file edit and reload.
    void searchWindowKeysReachTheMainWindow() {
        show(lines(3), 1000);
        QTest::keyClick(w->TFX, Qt::Key_F, Qt::ControlModifier);
        QLineEdit* box = e().srch->CmbFnd->lineEdit();
        QTest::keyClick(box, Qt::Key_F1);
        HelpMediaUi* h = w->helpMediaUi();
        QVERIFY(h->FHlp() && h->FHlp()->isVisible());
        // An empty anchor means the help opened at its contents rather than at a word's section.
        QVERIFY(h->help().last()->anchor.empty());
        struct Case {
            const char* action;
            Qt::Key key;
            bool hides;
        } cases[] = {{"INIF", Qt::Key_I, false}, {"INIFNew", Qt::Key_N, false}, {"SzIcn", Qt::Key_F9, true}};
        for (const Case& c : cases) {
            QAction* a = w->findChild<QAction*>(QString::fromLatin1(c.action));
            QVERIFY2(a, c.action);
            // Disconnecting the action keeps it from doing its work; the spy still sees triggered,
            // which is all the test checks.
            a->disconnect();  // only whether it is reached
            QSignalSpy spy(a, &QAction::triggered);
            // The window is shown again each round because Ctrl+F9 hides it.
            e().srch->showNear();
            QTest::keyClick(box, c.key, Qt::ControlModifier);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(e().srch->isVisible(), !c.hides);
        }
    }

    // The find box takes the user's selection, made either way, before
    // the word at the cursor.
    void findBoxTakesTheSelection() {
        show(u"word alpha beta\r\n", 1000);
        w->setCaret(5);
        for (int i = 0; i < 4; ++i) QTest::keyClick(w->TFX, Qt::Key_Right, Qt::ShiftModifier);
        // Selecting rightward leaves caret() at 5, the selection's start, and the find box gets
        // "alph" rather than the whole word "alpha".
        QCOMPARE(caret(), 5L);
        QTest::keyClick(w->TFX, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(e().srch->CmbFnd->currentText(), QStringLiteral("alph"));
        QTest::keyClick(e().srch->CmbFnd->lineEdit(), Qt::Key_F2);
        w->setCaret(15);
        for (int i = 0; i < 3; ++i) QTest::keyClick(w->TFX, Qt::Key_Left, Qt::ShiftModifier);
        // From 15, the end of "beta", three steps left select "eta"; caret() again gives the
        // start, 12.
        QCOMPARE(caret(), 12L);
        QTest::keyClick(w->TFX, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(e().srch->CmbFnd->currentText(), QStringLiteral("eta"));
    }

    // A key sent to the text box is the text box's key even while the
    // window's activation has not arrived (it arrives later on a real
    // display): the jump prompts open every time.
    void jumpKeysDoNotWaitForActivation() {
        show(lines(30), 1000);
        // No window is active, as before the activation arrives on a real display.
        QApplication::setActiveWindow(nullptr);
        PromptBox* in = w->textUi()->TInput;
        struct Case {
            Qt::Key key;
            const char* mode;
            const char* entry;
            long caret;
        } cases[] = {{Qt::Key_J, "CrMvJ", "40", 39}, {Qt::Key_L, "CrMvG", "3", 38}, {Qt::Key_A, "CrMvP", "1", 0}};
        for (const Case& c : cases) {
            // Focus goes back to TFX each round, since the prompt took it.
            w->TFX->setFocus();
            QTest::keyClick(w->TFX, c.key, Qt::AltModifier);
            QCOMPARE(m().tb.TInputSw, us(QString::fromLatin1(c.mode)));
            in->setText(QString::fromLatin1(c.entry));
            QTest::keyClick(in, Qt::Key_Return);
            QCOMPARE(caret(), c.caret);
            QTest::keyClick(in, Qt::Key_Escape);
        }
    }

    void searchWindowHidesWhileMinimised() {
        show(lines(3), 1000);
        QTest::keyClick(w->TFX, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(e().srch->isVisible());
        w->showMinimized();
        // QTRY waits for the window state change to arrive; the search state's visible flag stays
        // set, so showNormal brings the window back.
        QTRY_VERIFY(!e().srch->isVisible());
        QVERIFY(e().search.visible);  // its state stays
        w->showNormal();
        QTRY_VERIFY(e().srch->isVisible());
    }

    void overwriteModeKeepsLineEnds() {
        show(u"ab\r\ncd", 20100);
        QTest::keyClick(w->TFX, Qt::Key_Insert);
        QCOMPARE(lbl(LblId::L5), QStringLiteral("上書"));
        w->setCaret(1);
        // Insert has switched to overwrite, so x overwrites b; y at the line end is inserted
        // before CR LF instead of replacing it.
        QTest::keyClicks(w->TFX, QStringLiteral("xy"));
        QVERIFY(maintext::whole(m()) == u"axy\r\ncd");
    }
};

QTEST_MAIN(EditWindowTest)
#include "test_edit_window.moc"
