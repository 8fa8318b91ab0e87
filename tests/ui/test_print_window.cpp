// The print window: Ctrl+P opens it, its keys are its own, a job goes to a
// PDF, and the preview shows in the calculation window and ends with No.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "platform/PdfPrintDevice.h"
#include "print/Print.h"
#include "ui/FMain.h"
#include "ui/FPrnt.h"

using namespace miqor;

class PrintWindowTest : public QObject {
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

    void jobAndPreview() {
        std::u16string text;
        for (int i = 0; i < 80; ++i) text += u"line of text\r\n";
        w->setMainText(text);
        QTest::keyClick(w->TFX, Qt::Key_P, Qt::ControlModifier);
        FPrnt* f = w->printWindow();
        QVERIFY(f && f->isVisible());
        const QString pdf = QDir::temp().filePath(QStringLiteral("miqor-ui-print-%1.pdf").arg(QCoreApplication::applicationPid()));
        QFile::remove(pdf);
        f->setDevice(std::make_unique<PdfPrintDevice>(pdf.toStdString()));
        // Ctrl+F4 in a box is the next standard size here, not a layout of
        // the calculation window.
        QApplication::setActiveWindow(f);
        f->box("TUSp")->setFocus();
        const QSize before = w->size();
        QTest::keyClick(f->box("TUSp"), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(f->label("LDrvrSzNm")->text(), QStringLiteral("Ｂ５ (ISO) (34)"));
        QCOMPARE(f->box("TPSz2")->text(), QStringLiteral("176"));
        QCOMPARE(w->size(), before);
        QTest::keyClick(f->box("TUSp"), Qt::Key_X, Qt::ControlModifier);  // landscape
        QTest::keyClick(f->box("TUSp"), Qt::Key_F12);                     // source: the graph area
        QCOMPARE(f->label("LPctrDt")->text(), QStringLiteral("PctrBx"));
        f->button("BPrntSt")->click();
        QVERIFY(f->box("TUSp")->isEnabled() == false);
        f->button("BPrntPctr")->click();
        f->button("BPrntTxt")->click();
        QVERIFY(f->button("BPrntEnd")->isEnabled());
        f->button("BPrntEnd")->click();
        QCOMPARE(f->label("LMssgPr")->text(), QStringLiteral("送信終了"));
        QVERIFY(QFile::exists(pdf));
        QVERIFY(QFile::remove(pdf));
        // The preview: the page over the calculation window, then No.
        f->button("BPrntPrvw")->click();
        f->button("BPrntTxt")->click();
        f->button("BPrntEnd")->click();
        QVERIFY(f->previewBox() && f->previewBox()->isVisible());
        QVERIFY(f->button("BPrvwEnd")->isEnabled());
        f->answer = 2;
        f->button("BPrvwEnd")->click();
        QVERIFY(!f->previewBox()->isVisible());
        QCOMPARE(f->label("LMssgPr")->text(), QStringLiteral("印刷データを消去"));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(f->button("BPrntSt")->isEnabled());
    }
};

QTEST_MAIN(PrintWindowTest)
#include "test_print_window.moc"
