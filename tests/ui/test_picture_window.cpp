// The pictures in the window: Shift+F5 into the floating box, Alt+arrows,
// the zoom prompt, F8 into the graph area and F9.
#include <QAction>
#include <QApplication>
#include <QtTest>

#include "pictures/Pictures.h"
#include "ui/FMain.h"
#include "ui/PictureUi.h"
#include "ui/PromptBox.h"
#include "ui/TextUi.h"

using namespace miqor;

// Each test starts from a new FMain and a 40×20 solid blue bitmap, so sizes and pixel colours can
// be checked against known numbers.
class PictureWindowTest : public QObject {
    Q_OBJECT
    FMain* w = nullptr;
    QString pic;

private slots:
    void init() {
        w = new FMain;
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->TFX->setFocus();
        // The process id in the name gives each running test process its own temporary file.
        pic = QDir::temp().filePath(QStringLiteral("miqor-ui-picture-%1.bmp").arg(QCoreApplication::applicationPid()));
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(QColor(0, 0, 255));
        QVERIFY(img.save(pic));
        const std::u16string path = pic.toStdU16String();
        // Every open request now returns this path without a dialog; the lambda keeps its own copy
        // of path, so it outlives init's locals.
        w->pictureUi()->pictures().askOpen = [path](const std::u16string&) { return std::optional(path); };
    }
    void cleanup() {
        delete w;
        w = nullptr;
        QFile::remove(pic);
    }

    void openMoveZoomAndCombine() {
        Pictures& p = w->pictureUi()->pictures();
        QWidget* box = w->pictureUi()->BxPctrV();
        QTest::keyClick(w->TFX, Qt::Key_F5, Qt::ShiftModifier);
        QVERIFY(box->isVisible());
        QCOMPARE(box->size(), QSize(40, 20));
        // One Shift+F5 leaves the counter at exactly 1.
        QCOMPARE(p.AddPctrFOpnDlg, int16_t(1));
        // Positions from the graph area's corner (the labels may change its place).
        auto pos = [&] { return w->BxPctrF->mapFrom(w->centralWidget(), box->pos()); };
        const QPoint at = pos();
        // The box starts centred in the graph area: for a 400×300 area it sits at (180, 140).
        QCOMPARE(at, QPoint(qRound((w->BxPctrF->width() - 40) / 2.0), qRound((w->BxPctrF->height() - 20) / 2.0)));
        QTest::keyClick(w->TFX, Qt::Key_Right, Qt::AltModifier);
        // With this 40×20 picture, Alt+Right moves the box 20 pixels and Alt+Up moves it 10.
        QCOMPARE(pos(), at + QPoint(20, 0));
        QTest::keyClick(w->TFX, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(pos(), at + QPoint(20, -10));
        // Alt+Shift+X: the zoom prompt; 2 and Enter double the box.
        QTest::keyClick(w->TFX, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
        PromptBox* tin = w->textUi()->TInput;
        QVERIFY(tin->isVisible());
        // The prompt records the zoom command's name in TInputSw.
        QCOMPARE(w->machine().tb.TInputSw, std::u16string(u"AddPctrX"));
        tin->setText(QStringLiteral("2"));
        QTest::keyClick(tin, Qt::Key_Enter);
        QCOMPARE(box->size(), QSize(80, 40));
        // BxPctrVVsbl reads 2 while zoomed, -1 after F8 paints and hides the box, and 0 once
        // Alt+F9 drops the picture.
        QCOMPARE(p.BxPctrVVsbl, int16_t(2));
        QTest::keyClick(tin, Qt::Key_Escape);
        // F8 paints where the box floats, then hides it.
        const QPoint inGraph = w->BxPctrF->mapFrom(w->centralWidget(), box->pos()) + QPoint(5, 5);
        QTest::keyClick(w->TFX, Qt::Key_F8);
        QVERIFY(!box->isVisible());
        QCOMPARE(p.BxPctrVVsbl, int16_t(-1));
        QCOMPARE(QColor(w->BxPctrF->canvas().image().pixel(inGraph)), QColor(0, 0, 255));
        // Alt+F5 shows the master again; Alt+F9 forgets it.
        QTest::keyClick(w->TFX, Qt::Key_F5, Qt::AltModifier);
        QVERIFY(box->isVisible());
        // The master comes back at its own 40×20 size, not the 80×40 of the zoom.
        QCOMPARE(box->size(), QSize(40, 20));
        QTest::keyClick(w->TFX, Qt::Key_F9, Qt::AltModifier);
        QVERIFY(!box->isVisible());
        QCOMPARE(p.BxPctrVVsbl, int16_t(0));
    }

    void theGraphAreasPictureStaysUnderClears() {
        // Shift+F7 loads the picture as the canvas background.
        QTest::keyClick(w->TFX, Qt::Key_F7, Qt::ShiftModifier);
        QtCanvas& cv = w->BxPctrF->canvas();
        QVERIFY(cv.background());
        QCOMPARE(QColor(cv.image().pixel(3, 3)), QColor(0, 0, 255));
        // Clearing alone does not remove it; the background is drawn again.
        w->machine().ga.PctrBClr();  // an ordinary clear repaints it
        QCOMPARE(QColor(cv.image().pixel(3, 3)), QColor(0, 0, 255));
        QTest::keyClick(w->TFX, Qt::Key_F9);
        QVERIFY(!cv.background());
        // Plain F9, unlike Alt+F9, removes the background and the blue goes with it.
        QVERIFY(QColor(cv.image().pixel(3, 3)) != QColor(0, 0, 255));
    }
};

QTEST_MAIN(PictureWindowTest)
#include "test_picture_window.moc"
