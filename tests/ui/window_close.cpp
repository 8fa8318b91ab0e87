// The desktop program's life in one run: start the window, run a program
// with F11 and with F12, open the print window and start a job, close the
// window and leave. Built and run only in
// the sanitizer build, where any undefined behaviour or memory fault on the
// way (above all while the window is being destroyed) fails the test.
#include <QAction>
#include <QApplication>
#include <QTimer>

#include "ui/FMain.h"
#include "ui/FPrnt.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    {
        miqor::FMain w;
        w.show();
        w.setMainText(u"2+3*4= 0 n1 :L1 10 LN1I_ N1 ' G1 _\r\n");
        QTimer::singleShot(0, &w, [&] {
            for (const char* name : {"ClcStVB", "ClcStDll"}) {
                auto* a = w.findChild<QAction*>(QString::fromLatin1(name));
                if (!a) {
                    status = 3;
                    break;
                }
                a->trigger();
            }
            if (w.machine().AbortCd != 0) status = 4;
            // The print window stays open with a job holding pages: its job
            // leaves the machine before the machine goes.
            if (auto* pr = w.findChild<QAction*>(QStringLiteral("FlPrntTrSt"))) pr->trigger();
            if (miqor::FPrnt* f = w.printWindow()) {
                f->run("BPrntSt");
                f->run("BPrntTxt");
            } else {
                status = 5;
            }
            w.close();
        });
        status = app.exec() != 0 ? 1 : status;
    }
    return status;
}
