/*
 * Builds the media and help menus on the main window's menu bar and owns the player, media and
 * help objects behind them. Menu actions call into Help or Media. When Help reports a lookup,
 * showManual opens the manual window, which is built on first use. A chosen media file is also
 * loaded into binary slot 0 through Files, and its size and name go to the captions.
 */
#include "ui/HelpMediaUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/NumText.h"
#include "files/Files.h"
#include "files/Paths.h"
#include "help/Help.h"
#include "media/Media.h"
#include "memory/WordAt.h"
#include "platform/media/QtPlayer.h"
#include "settings/Settings.h"
#include "ui/FMain.h"
#include "platform/QtText.h"

namespace miqor {

HelpMediaUi::HelpMediaUi(FMain& w) : QObject(&w), w_(w) {
    Machine& m = w.machine();
    player_ = std::make_unique<QtPlayer>();
    media_ = std::make_unique<Media>(m, *player_);
    const std::string manual = Help::findManual(QCoreApplication::applicationDirPath().toStdString());
    // The browser command is read from the settings each time it is asked for, with a built-in
    // default when no Settings part exists.
    help_ = std::make_unique<Help>(m, manual, [&m] {
        Settings* s = m.subs.find<Settings>();
        return s ? s->text(u"HlpBP") : std::u16string(u"sensible-browser 2#");
    });
    // argv[0] is the program and the rest are its arguments. The process is detached, and the
    // result only tells whether it started.
    help_->launch = [](const std::vector<std::string>& argv) {
        QStringList args;
        for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
        return QProcess::startDetached(QString::fromStdString(argv[0]), args);
    };

    // Keys use the application context, so they also work while another window such as the manual
    // has focus. An empty key sets no shortcut.
    auto add = [&](QMenu* menu, const char* name, const QString& caption, QKeySequence key, auto fn) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    QMenu* md = w.menuBar()->addMenu(QStringLiteral("*.WAV, *.WMA, *.AVI(～XP)   (&M)"));
    add(md, "MCIFlOpn", QStringLiteral("ファイル選択( BnryM0に記録 )　(&F)  Shift+Ctrl+F"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F), [this] { MCIFlOpn(); });
    add(md, "MCIStrt", QStringLiteral("再生( 内部メディアプレイヤー )　(&S)  Shift+Ctrl+S"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S), [this] {
            // An AVI plays with the main window minimised first.
            if (media_->playableType() && media_->curType == u"AVI") w_.showMinimized();
            media_->MCIStrt();
        });
    add(md, "MCIPs", QStringLiteral("一時停止( WAV, WMA, AVI )　(&P)  Shift+Ctrl+P"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_P), [this] { media_->MCIPs(); });
    add(md, "MCIStp", QStringLiteral("停止　　　　　　　　　　　　 (&E)  Shift+Ctrl+E"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E), [this] { media_->MCIStp(); });

    QMenu* hm = w.menuBar()->addMenu(QStringLiteral("ヘルプ (&H)"));
    add(hm, "HlpHtml", QStringLiteral("目次   (&C)"), QKeySequence(Qt::SHIFT | Qt::Key_F1), [this] { HlpHtml(); });
    add(hm, "HlpUCd", QStringLiteral("使用許諾 (&U)"), {}, [this] { HlpUCd(); });
    add(hm, "HlpFile", QStringLiteral("ファイル情報 (&F)"), {}, [this] { help_->HlpFile(); });
    // F1 works in the main window without a menu item of its own.
    auto* f1 = new QAction(&w);
    // This action keeps the default window context, so F1 works only in the main window, unlike
    // the menu keys.
    f1->setObjectName(QStringLiteral("HlpKyWrdTr"));
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    w.addAction(f1);
    connect(f1, &QAction::triggered, this, [this] { HlpKyWrdTr(); });
}

HelpMediaUi::~HelpMediaUi() {
    media_.reset();
    help_.reset();
    delete fhlp_;
}

void HelpMediaUi::HlpKyWrdTr() {
    QTextCursor c = w_.TFX->textCursor();
    // Model positions: the caret and the selection as the text model counts them.
    const std::u16string text = w_.mainText();
    // With no selection, the lookup starts at the caret with a length of 0.
    size_t from = static_cast<size_t>(w_.caret()), len = 0;
    if (c.hasSelection()) {
        const int a = c.selectionStart(), b = c.selectionEnd();
        // Block separators are CR LF in the model: count the lines before each end.
        auto model = [&](int pos) {
            QTextCursor t(w_.TFX->document());
            t.setPosition(pos);
            // Qt counts each block break as one character, but the model counts two. Adding the
            // block number gives the model position. Example: in "ab", break, "cd", Qt position 3
            // ("c") is in block 1, which gives model position 4.
            return static_cast<size_t>(pos + t.blockNumber());
        };
        from = model(a);
        len = model(b) - from;
    }
    if (help_->HlpKyWrdTr(wordAtCaret(text, from, len))) showManual();
    // Anything drawn during the lookup reaches the screen here.
    w_.BxPctrF->flushIfDirty();
}

void HelpMediaUi::HlpHtml() {
    if (help_->HlpHtml()) showManual();
    w_.BxPctrF->flushIfDirty();
}

void HelpMediaUi::showManual() {
    const Help::Lookup* l = help_->last();
    if (!l) return;
    // fhlp_ is a QPointer, so it turns null if the window is destroyed, and the next call builds
    // it again. The window has no parent and is deleted in the destructor.
    if (!fhlp_) {
        fhlp_ = new QWidget(nullptr, Qt::Window);
        fhlp_->setObjectName(QStringLiteral("FHlp"));
        fhlp_->setWindowTitle(QStringLiteral("MIQOR マニュアル"));
        auto* v = new QVBoxLayout(fhlp_);
        view_ = new QTextBrowser(fhlp_);
        view_->setOpenExternalLinks(false);
        v->addWidget(view_);
        auto* b = new QPushButton(QStringLiteral("ブラウザで開く"), fhlp_);
        b->setObjectName(QStringLiteral("HlpBrowser"));
        v->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this] { help_->openInBrowser(); });
        fhlp_->resize(760, 640);
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(help_->manual()));
    // The anchor goes into the URL fragment and is also scrolled to directly after loading.
    if (!l->anchor.empty()) url.setFragment(qs(l->anchor));
    view_->setSource(url);
    if (!l->anchor.empty()) view_->scrollToAnchor(qs(l->anchor));
    fhlp_->show();
    fhlp_->raise();
}

void HelpMediaUi::HlpUCd() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("使用許諾"), qs(Help::usageTerms()), QMessageBox::Ok, &w_);
    box.exec();
}

void HelpMediaUi::MCIFlOpn() {
    // Nothing happens unless the machine accepts a menu operation, and each accepted one is paired
    // with menuOpEnd.
    if (!w_.machine().menuOpBegin()) return;
    const QString path = QFileDialog::getOpenFileName(
        &w_, QString(), QString(),
        QStringLiteral("WAV, WMA, MPA, AVI, MP3, MP4, MPG (*.Wav *.Wma *.Mpa *.Avi *.Mp3 *.Mp4 *.Mpg *.wav *.wma *.mpa "
                       "*.avi *.mp3 *.mp4 *.mpg);;All( *.* ) (*)"));
    MCIFlOpnPath(path);
    w_.machine().menuOpEnd();
}

void HelpMediaUi::MCIFlOpnPath(const QString& path) {
    Machine& m = w_.machine();
    // An empty path means the dialog was cancelled: L4 is cleared and the machine is told.
    if (path.isEmpty()) {
        m.ui.setCaption(LblId::L4, u"");
        m.dialogCancelled();
        return;
    }
    // When choose refuses the file, nothing else is changed.
    if (!media_->choose(us(path))) return;
    const std::u16string& t = media_->curType;
    if (t == u"CDA") {
        m.ui.setCaption(LblId::L2, u"処理できないファイルタイプ");
        return;
    }
    // Sounds and videos are also recorded in BnryM0, under the name alone.
    if (t == u"MP3" || t == u"MP4" || t == u"MPG" || t == u"MPA" || t == u"WMA" || t == u"AVI" || t == u"WAV") {
        Files* f = m.subs.find<Files>();
        // Without a Files part, or when loading into slot 0 fails, the captions stay as they are.
        if (!f || !f->BnryFOpnTr(0, us(path))) return;
        const std::u16string name = splitPath(us(path)).file;
        // Slot 0 keeps only the file name, not the folder.
        f->bin[0].name = name;
        m.ui.setCaption(LblId::L2, numText16(f->bin[0].size) + u"[B]  " + name);
        m.ui.setCaption(LblId::L4, name + u" (BnryM0)");
    }
}

}  // namespace miqor
