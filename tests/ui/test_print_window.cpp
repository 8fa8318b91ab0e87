// The print window: Ctrl+P opens it, its keys are its own, a job goes to a
// PDF, and the preview shows in the calculation window and ends with No;
// long work stops, F1 reaches the manual, the job preview draws on demand.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "platform/PdfPrintDevice.h"
#include "print/Print.h"
#include "ui/FMain.h"
#include "ui/FPrnt.h"
#include "ui/JobPreview.h"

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
        const QString pdf =
            QDir::temp().filePath(QStringLiteral("miqor-ui-print-%1.pdf").arg(QCoreApplication::applicationPid()));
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

    // Long work shows a bar whose button stops it: Text's pages, then End's
    // sheets into the PDF file; either way the job goes and no file is left.
    void progressStopsTextAndEnd() {
        std::u16string text;
        for (int i = 0; i < 400; ++i) text += u"a line of the long text\r\n";
        w->setMainText(text);
        QTest::keyClick(w->TFX, Qt::Key_P, Qt::ControlModifier);
        FPrnt* f = w->printWindow();
        QVERIFY(f);
        const QString pdf =
            QDir::temp().filePath(QStringLiteral("miqor-ui-stop-%1.pdf").arg(QCoreApplication::applicationPid()));
        QFile::remove(pdf);
        f->setDevice(std::make_unique<PdfPrintDevice>(pdf.toStdString()));
        auto cancelBar = [f] {
            QTimer::singleShot(0, f, [f] {
                if (auto* bar = f->findChild<QProgressDialog*>(QStringLiteral("PrntProgress"))) bar->cancel();
            });
        };
        const int discarded = f->print().discarded;
        f->button("BPrntSt")->click();
        cancelBar();
        f->button("BPrntTxt")->click();
        QVERIFY(f->print().idle());
        QCOMPARE(f->print().discarded, discarded + 1);
        QCOMPARE(f->label("LMssgPr")->text(), QStringLiteral("印刷データを消去"));
        QVERIFY(!f->findChild<QProgressDialog*>(QStringLiteral("PrntProgress")));
        f->button("BPrntSt")->click();
        f->button("BPrntTxt")->click();
        QVERIFY(f->print().document().pages.size() > 3);
        cancelBar();
        f->button("BPrntEnd")->click();
        QVERIFY(f->print().idle());
        QCOMPARE(f->print().discarded, discarded + 2);
        QVERIFY(f->print().documents.empty());
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(QDir::temp().entryList({QStringLiteral("miqor-ui-stop-*")}).isEmpty());
    }

    // F1 in the print window opens the manual's contents through the
    // calculation window's menu item.
    void f1OpensTheContents() {
        QTest::keyClick(w->TFX, Qt::Key_P, Qt::ControlModifier);
        FPrnt* f = w->printWindow();
        QVERIFY(f);
        auto* contents = w->findChild<QAction*>(QStringLiteral("HlpHtml"));
        QVERIFY(contents);
        QSignalSpy spy(contents, &QAction::triggered);
        QApplication::setActiveWindow(f);
        f->box("TUSp")->setFocus();
        QTest::keyClick(f->box("TUSp"), Qt::Key_F1);
        QCOMPARE(spy.count(), 1);
    }

    // "印刷確認" over a job of a thousand pages draws only the pages in view.
    void jobPreviewDrawsPagesOnDemand() {
        std::u16string text;
        for (int i = 0; i < 1000 * 70; ++i) text += u"x\r\n";
        w->setMainText(text);
        QTest::keyClick(w->TFX, Qt::Key_P, Qt::ControlModifier);
        FPrnt* f = w->printWindow();
        QVERIFY(f);
        f->button("BPrntSt")->click();
        f->button("BPrntTxt")->click();
        const int pages = static_cast<int>(f->print().document().pages.size());
        QVERIFY(pages >= 1000);
        // A sheet of the preview is the page as the preview page draws it.
        QCOMPARE(renderPrintSheet(f->print().document(), 0, 2.5), renderPrintPage(f->print().document(), 0, 2.5));
        QVERIFY(f->button("BPrntJobPrvw")->isEnabled());
        int sheets = 0, first = -1, last = -1;
        QTimer::singleShot(0, f, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* v = d ? d->findChild<QAbstractScrollArea*>(QStringLiteral("JobPreviewView")) : nullptr;
            if (!v) return;
            auto* view = static_cast<JobPreviewView*>(v);
            sheets = view->sheets();
            QTest::qWaitForWindowExposed(d);
            view->viewport()->repaint();
            first = view->drawn();
            view->showSheet(sheets - 1);
            view->viewport()->repaint();
            last = view->drawn();
            d->accept();
        });
        f->button("BPrntJobPrvw")->click();
        QCOMPARE(sheets, pages);
        QVERIFY2(first >= 1 && first <= 3, qPrintable(QString::number(first)));
        QVERIFY2(last > first && last <= first + 3, qPrintable(QString::number(last)));
        f->button("BCncl")->click();
    }
};

QTEST_MAIN(PrintWindowTest)
#include "test_print_window.moc"
