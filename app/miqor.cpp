// miqor: the desktop program.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <optional>

#include "engine/NumText.h"
#include "memory/Codec.h"
#include "memory/FileIO.h"
#include "ui/Desktop.h"
#include "ui/FMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("miqor"));
    miqor::installJapanese(app);
    QFont f = QApplication::font();
    // The CJK family follows the default one as a fallback, so Japanese captions find glyphs.
    f.setFamilies({f.family(), QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(f);
    miqor::FMain w;
    const QStringList args = QApplication::arguments();
    // Only the first argument is taken as a file to open; any others are ignored.
    if (args.size() > 1) {
        // The same reader and decoding rule as every other load.
        std::string bytes;
        const QByteArray path = QFile::encodeName(args.at(1));
        miqor::FileResult r = miqor::readWholeFile(path.toStdString(), bytes);
        std::optional<std::u16string> text;
        // Decoding runs only after a successful read, so an empty text means a failed read or
        // undecodable bytes, and r tells the two apart.
        if (r) text = miqor::decodeTextFile(bytes);
        if (text) {
            // Shown as a new text: page 1, caret at the start.
            w.machine().tb.TFXAll = miqor::lfToCrLf(*text);
            w.machine().Txt32K01Rc();
            w.setCaret(0);
        } else {
            // L2 gets the reason (not a standard text file, or file not found), L4 the path.
            w.setCaption(miqor::LblId::L2, r ? u"標準のテキストファイルでない" : u"ファイルが見つからない");
            w.setCaption(miqor::LblId::L4, miqor::u16(path.toStdString()));
        }
    }
    w.show();
    return app.exec();
}
