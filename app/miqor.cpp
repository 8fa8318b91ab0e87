// miqor: the desktop program.
#include <QApplication>
#include <QFile>
#include <QFont>

#include "engine/NumText.h"
#include "memory/Codec.h"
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
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        QFile file(args.at(1));
        if (file.open(QIODevice::ReadOnly)) {
            std::string bytes = file.readAll().toStdString();
            std::u16string text;
            if (auto d = miqor::decodeCp932(bytes)) text = *d;
            else if (miqor::isValidUtf8(bytes)) text = miqor::u16(bytes);
            // Shown as a new text: page 1, caret at the start.
            w.machine().TFXAll = miqor::lfToCrLf(text);
            w.machine().Txt32K01Rc();
            w.setCaret(0);
        }
    }
    w.show();
    return app.exec();
}
