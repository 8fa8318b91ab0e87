// miqor: the desktop program.
#include <QApplication>
#include <QFont>

#include "ui/Desktop.h"
#include "ui/FMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("miqor"));
    miqor::installJapanese(app);
    QFont f = QApplication::font();
    f.setFamilies({f.family(), QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(f);
    miqor::FMain w;
    // Settings, the file named on the command line, the layout and the
    // temporary folder.
    w.startUp(QApplication::arguments());
    w.show();
    return app.exec();
}
