/*
 * Builds the File menu of the calculation window and connects each entry to the files subsystem,
 * which it creates together with a desktop adapter and registers with the machine's subscribers.
 * Menu handlers run their work through guarded, which opens a menu operation on the machine, runs
 * it, closes it and flushes the graph view. The file dialog and the question boxes are function
 * members that can be replaced, and Files reaches them through its own callbacks set here.
 * Settings are wired both ways: Files reads its folders from them, and their load hook pulls
 * settings and the recent list back into Files, whose changes rebuild the recent entries at the
 * end of the menu.
 */
#include "ui/FilesUi.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "files/Files.h"
#include "files/Guarded.h"
#include "media/Media.h"
#include "platform/SessionEnd.h"
#include "settings/Settings.h"
#include "settings/TempDir.h"
#include "ui/FMain.h"
#include "ui/HelpMediaUi.h"
#include "ui/PromptBox.h"
#include "ui/SettingsUi.h"
#include "ui/TextUi.h"
#include "platform/QtText.h"

namespace miqor {

namespace {
// Fullwidth digits for the copy captions, indexed by memory number; only indexes 1 to 3 are read,
// by the BnryM0 copy submenu.
const char16_t* kWide[] = {u"０", u"１", u"２", u"３"};
// Width in pixels the shared prompt box returns to when it hides; the path prompt widens it to
// half of TFX when that is larger.
constexpr int kPromptWidth = 140;
}  // namespace

// Programs start detached; the session end asks the user first and then
// the desktop's services; the program end closes the window.
class FilesUi::WindowDesktop : public Desktop {
public:
    // Holds the owning FilesUi so the question and session hooks are read at call time, including
    // ones replaced later by tests.
    explicit WindowDesktop(FilesUi& ui) : ui_(ui) {}
    LaunchResult launch(const std::vector<std::u16string>& argv, const std::u16string& workDir, int layout,
                        std::u16string& err) override {
        (void)layout;  // the desktop places the new window itself
        return spawnDetached(argv, workDir, err);
    }
    bool endSession(SessionRequest r, std::u16string& err) override {
        const std::u16string what = sessionRequestText(r);
        // With no askYesNo set, or a No answer, the request is refused with err set to the request
        // text plus a cancel suffix, and sessionEnd is not called.
        if (!ui_.askYesNo || !ui_.askYesNo(qs(what + u"しますか"))) {
            err = what + u"を中止";
            return false;
        }
        // Returns false without touching err when no sessionEnd hook is set; otherwise the hook's
        // result, and the hook fills err itself.
        return ui_.sessionEnd && ui_.sessionEnd(r, err);
    }
    void quit() override {
        FMain* w = &ui_.w_;
        // The close is queued with a zero timer, so it runs from the event loop after quit's
        // caller has returned, not inside it.
        QTimer::singleShot(0, w, [w] { w->close(); });
    }

private:
    FilesUi& ui_;
};

// Order matters: the desktop must exist before Files, which is built with a reference to it; Files
// joins the machine's subscribers here and leaves them in the destructor.
FilesUi::FilesUi(FMain& w) : QObject(&w), w_(w), m_(w.machine()) {
    desk_ = std::make_unique<WindowDesktop>(*this);
    files_ = std::make_unique<Files>(m_, *desk_);
    m_.subs.add(files_.get());

    // Joins folder and suggested name into the start path; an empty name starts in the folder
    // itself. Cancel yields a null QString, which the handlers below tell apart from an empty one.
    fileDialog = [this](bool save, const QString& dir, const QString& name, const QString& filter) {
        const QString start = name.isEmpty() ? dir : QDir(dir).filePath(name);
        const QFileDialog::Options o = QFileDialog::DontUseNativeDialog;
        return save ? QFileDialog::getSaveFileName(&w_, QString(), start, filter, nullptr, o)
                    : QFileDialog::getOpenFileName(&w_, QString(), start, filter, nullptr, o);
    };
    // Cancel is the default button, so Enter alone answers false.
    askOkCancel = [this](const QString& q) {
        return QMessageBox::question(&w_, QStringLiteral("MIQOR"), q, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    };
    // No is the default button, so Enter alone answers false.
    askYesNo = [this](const QString& q) {
        return QMessageBox::question(&w_, QStringLiteral("MIQOR"), q, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    // Hands both the session and the system bus connections to the platform helper.
    sessionEnd = [](SessionRequest r, std::u16string& err) {
        return requestSessionEnd(r, QDBusConnection::sessionBus(), QDBusConnection::systemBus(), err);
    };

    Files& f = *files_;
    // Files asks with UTF-16 text; the wrapper answers false when the askOkCancel member has been
    // cleared.
    f.askOkCancel = [this](const std::u16string& q) { return askOkCancel && askOkCancel(qs(q)); };
    f.playMedia = [this](const std::u16string& p) {
        // Plays only when the help-and-media part exists and its media accepts the path.
        if (HelpMediaUi* hm = w_.helpMediaUi(); hm && hm->media().choose(p)) hm->media().MCIPlay();
    };
    f.minimizeWindow = [this] { w_.showMinimized(); };
    f.recentChanged = [this] { rebuildRecent(); };

    // The settings: folders and programs, the recent list of the file.
    Settings& s = w_.settingsUi()->settings();
    // Files reads folders and programs by key from the settings text; the data folder given is the
    // documents folder, or home when there is none.
    f.useSettings([&s](const std::u16string& k) { return s.text(k); }, us(dataDir()));
    // This hook captures this, so the destructor clears it.
    s.recentFiles = [this] { return files_->recent.captions(); };
    // The previous load hook is captured and run first, so this one chains after any earlier hook
    // instead of replacing it.
    auto loaded = s.onLoaded;
    s.onLoaded = [this, loaded, &s] {
        if (loaded) loaded();
        files_->pullSettings();
        std::u16string msg;
        // A failure to read the recent values is only shown on label L2; loading goes on.
        if (!files_->loadRecentValues(s.files, msg)) m_.ui.setCaption(LblId::L2, msg);
    };

    // The settings hold the temporary folder as std::string; it is converted to UTF-16 for Files.
    f.privateTempDir = [this] { return us(QString::fromStdString(w_.settingsUi()->tempDir().path())); };
    // A text file named on the command line opens as from the File menu.
    w_.settingsUi()->openTextFile = [this](const QString& path) { return files_->TxtFOpnTr(us(path)); };

    // ---- prompts -------------------------------------------------------------
    PromptBox* tin = w_.textUi()->TInput;
    // The filter restores the prompt's width when it hides, since the path prompt widens it.
    tin->installEventFilter(this);
    // In mode FPthLst, Enter lists the paths for the typed pattern made absolute, then keeps focus
    // and selects all so another pattern can be typed at once.
    tin->modes.add(u"FPthLst", [this, tin](const std::u16string& t) {
        guarded([&] { files_->FPthLst(files_->absolute(t)); });
        tin->setFocus();
        tin->selectAll();
    });
    tin->modes.add(u"BnryMShw", [this, tin](const std::u16string& t) {
        // binExternal_ is the choice stored when BnryMmryShwTtl opened the prompt.
        guarded([&] { files_->BnryMShwPrompt(t, binExternal_); });
        tin->setFocus();
        tin->selectAll();
    });

    // ---- menus -----------------------------------------------------------------
    file_ = w_.topMenu("MenuFile", QStringLiteral("ファイル(&F)"));
    // The first action already in the File menu, if any; entries marked top go before it, so they
    // appear above the existing items in the order added.
    QAction* before = file_->actions().value(0);
    // Creates a named action whose shortcut works only within the window; the callback is copied
    // into the connection.
    auto act = [&](QMenu* menu, const char* name, const QString& caption, QKeySequence key, std::function<void()> fn,
                   bool top = false) {
        auto* a = new QAction(caption, menu);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, [fn] { fn(); });
        if (top && before) menu->insertAction(before, a);
        else menu->addAction(a);
        return a;
    };
    // Adds a separator above the earlier first item; does nothing when the menu was empty, in
    // which case top actions were appended instead.
    auto sepTop = [&] {
        if (before) file_->insertSeparator(before);
    };
    act(
        file_, "FlTxtOpn", QStringLiteral("テキストファイルを表示 [TxFDr] (&O)"), QKeySequence(Qt::Key_F5),
        [this] { openText(false); }, true);
    act(
        file_, "TxtFlOpn", QStringLiteral("テキストファイルを表示 [PrgDr] (&G)"), QKeySequence(Qt::Key_F7),
        [this] { openText(true); }, true);
    sepTop();
    // The named save and the F6 entry both open the same save dialog, TxtSvCmDlg.
    act(
        file_, "FlTxtSv", QStringLiteral("テキストを保存 (上書き) (&W)"), {}, [this] { FlTxtSv(); }, true);
    act(
        file_, "FlTxtSvNm", QStringLiteral("テキストを保存 (名前付) (&A)"), {}, [this] { TxtSvCmDlg(); }, true);
    act(
        file_, "TxtFlSv", QStringLiteral("テキストの保存 (&T)"), QKeySequence(Qt::Key_F6), [this] { TxtSvCmDlg(); },
        true);
    sepTop();

    file_->addSeparator();
    QMenu* bo = file_->addMenu(QStringLiteral("バイナリファイルをメモリに記録 (&B)"));
    QMenu* bs = file_->addMenu(QStringLiteral("バイナリメモリを保存 (&Y)"));
    // Four memory slots, 0 to 3, each with an open and a save entry named after its number, e.g.
    // BnryFM2Opn and BnryFM2Sv.
    for (int n = 0; n <= 3; ++n) {
        const QByteArray on = QStringLiteral("BnryFM%1Opn").arg(n).toLatin1();
        const QByteArray sn = QStringLiteral("BnryFM%1Sv").arg(n).toLatin1();
        act(bo, on.constData(), QStringLiteral("BnryM%1 (&%1)").arg(n), {}, [this, n] { BnryMOpnCmDlg(n); });
        act(bs, sn.constData(), QStringLiteral("BnryM%1 (&%1)").arg(n), {}, [this, n] { BnryMSvCmDlg(n); });
    }
    QMenu* bc = file_->addMenu(QStringLiteral("BnryM0 をコピー (&C)"));
    // Slot 0 copies only to slots 1 to 3, so kWide[0] is never read.
    for (int n = 1; n <= 3; ++n) {
        const QByteArray cn = QStringLiteral("BnryM0CpyM%1").arg(n).toLatin1();
        act(bc, cn.constData(), QStringLiteral("BnryM") + qs(kWide[n]) + QStringLiteral(" にコピー (&%1)").arg(n), {},
            [this, n] { BnryM0CpyM(n); });
    }
    act(file_, "BnryMmryShwTtl", QStringLiteral("BnryM データを内部表示 (&I)"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_B), [this] { BnryMmryShwTtl(false); });
    act(file_, "BnryMmryShwOtTtl", QStringLiteral("BnryM データを外部表示 (&U)"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O), [this] { BnryMmryShwTtl(true); });
    act(file_, "BnryMINITr", QStringLiteral("バイナリメモリ(BnryM0～3) 消去 (&Z)"), {}, [this] { BnryMINITr(); });
    file_->addSeparator();
    QMenu* rc = file_->addMenu(QStringLiteral("計算データの記録 [ P* ] (&D)"));
    act(rc, "DtFlRc", QStringLiteral("データをファイルに保存 [ P* ] (&F)"), {}, [this] { DtRc(0); });
    act(rc, "DtClpBRc", QStringLiteral("データをクリップボードに記録 (&C)"), {}, [this] { DtRc(1); });
    act(rc, "DtDTxtBoxRc", QStringLiteral("データを DtTxBx に記録 (&D)"), {}, [this] { DtRc(2); });
    file_->addSeparator();
    act(file_, "EDIT", QStringLiteral("編集 ( Text Editor ) (&E)"), {}, [this] { EDIT(); });
    act(file_, "FlPthListFMain", QStringLiteral("ファイルのパスのリスト (&L)"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_L), [this] { FlPthListFMain(); });
    file_->addSeparator();
    act(file_, "PrvsFShw", QStringLiteral("初期化ファイルのファイルリスト (&R)"), {}, [this] { PrvsFShw(); });
    act(file_, "PrvsFDlt", QStringLiteral("ファイルリストの削除 (&K)"), {}, [this] { PrvsFDlt(); });
    // Recent entries are appended after this separator, which rebuildRecent shows only while the
    // list is non-empty.
    recentSep_ = file_->addSeparator();
    recentSep_->setVisible(false);
    rebuildRecent();
}

// Clears the settings and command-line hooks that capture this object, then removes Files from the
// subscribers before the unique pointers free it.
FilesUi::~FilesUi() {
    if (SettingsUi* su = w_.settingsUi()) {
        su->settings().recentFiles = nullptr;
        su->openTextFile = nullptr;
    }
    m_.subs.remove(files_.get());
}

QString FilesUi::dataDir() const {
    // Falls back to the home folder when the platform reports no documents location.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

// Runs op only when the machine grants a menu operation, with idleOnly passed on; a return inside
// op leaves only the lambda, so menuOpEnd and the flush still run.
void FilesUi::guarded(const std::function<void()>& op, bool idleOnly) {
    if (!m_.menuOpBegin(idleOnly)) return;
    op();
    m_.menuOpEnd();
    w_.BxPctrF->flushIfDirty();
}

bool FilesUi::eventFilter(QObject* obj, QEvent* ev) {
    // The prompt box takes its usual width again when it closes.
    if (obj == w_.textUi()->TInput && ev->type() == QEvent::Hide) w_.textUi()->TInput->setFixedWidth(kPromptWidth);
    // Never consumes an event; it only watches for the hide.
    return QObject::eventFilter(obj, ev);
}

// ---------------------------------------------------------------------------
// Text files.

void FilesUi::openText(bool programFolder) {
    // While a program is active, opening is allowed only when codeHalt accepts HLTON; otherwise
    // both labels ask for the program to end.
    if (m_.PgON != Pg::Idle && !codeHalt(m_.HLTON)) {
        m_.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        m_.ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    guarded([&] {
        // A reference, so a successful open updates the chosen folder for next time.
        std::u16string& folder = programFolder ? files_->prgFolder : files_->txtFolder;
        // An empty remembered folder falls back to cfg.DtFDr.
        const QString dir = folder.empty() ? qs(files_->cfg.DtFDr) : qs(folder);
        const QString path = fileDialog(
            false, dir, QString(),
            QStringLiteral("All( *.* ) (*);;TXT, INI, CSV (*.Txt *.TXT *.txt *.Ini *.INI *.ini *.Csv *.CSV *.csv)"));
        // A null path means cancel: L2 is cleared and the machine is told. An empty but non-null
        // path is reported as an error instead.
        if (path.isNull()) {
            m_.ui.setCaption(LblId::L2, u"");
            m_.dialogCancelled();
            return;
        }
        if (path.isEmpty()) {
            m_.Err(ek::ErMsg, u"ファイル名がない", u"TxtFlOpnCmDlg");
            return;
        }
        // The folder is remembered only when TxtFOpnTr reports success, as the absolute folder of
        // the chosen file.
        if (files_->TxtFOpnTr(us(path))) folder = us(QFileInfo(path).absolutePath());
    });
}

void FilesUi::FlTxtOpn() { openText(false); }
void FilesUi::TxtFlOpn() { openText(true); }

void FilesUi::FlTxtSv() {
    guarded([&] { files_->FlTxtSv(); });
}

void FilesUi::TxtSvCmDlg() {
    guarded([&] {
        QString dir = qs(files_->txtBoxFolder), name;
        const std::u16string& named = m_.tb.TxtBxName;
        // When the text box name has a folder, the dialog starts there with that file name;
        // otherwise in txtBoxFolder, then in cfg.DtFDr if that is empty too.
        if (!named.empty() && !splitPath(named).folder.empty()) {
            dir = qs(splitPath(named).folder);
            name = qs(splitPath(named).file);
        }
        if (dir.isEmpty()) dir = qs(files_->cfg.DtFDr);
        const QString path = fileDialog(true, dir, name, QStringLiteral("All ( *.* ) (*)"));
        if (path.isNull()) {
            m_.ui.setCaption(LblId::L2, u"");
            m_.dialogCancelled();
            return;
        }
        files_->TxtFSvTr(us(path));
    });
}

void FilesUi::EDIT() {
    guarded([&] { files_->EDIT(); });
}

void FilesUi::FlPthListFMain() {
    PromptBox* tin = w_.textUi()->TInput;
    // The prompt opens 4 pixels inside the top left of the graph view, in central-widget
    // coordinates.
    const QPoint at = w_.BxPctrF->mapTo(w_.centralWidget(), QPoint(4, 4));
    const std::u16string home = us(QDir::homePath());
    // Widened to half of TFX when that exceeds 140 pixels, e.g. a 400-pixel TFX gives 200; the
    // event filter resets it on hide.
    tin->setFixedWidth(qMax(kPromptWidth, w_.TFX->width() / 2));
    tin->open(u"FPthLst", qs(home + u"/*"), u"ファイルのパス　Enterキー", at);
}

// ---------------------------------------------------------------------------
// Binary memories.

void FilesUi::BnryMOpnCmDlg(int n) {
    guarded([&] {
        // An empty binary folder falls back to cfg.DtFDr; a cancel here clears L4 rather than L2.
        const QString dir = files_->binFolder.empty() ? qs(files_->cfg.DtFDr) : qs(files_->binFolder);
        const QString path = fileDialog(false, dir, QString(), QStringLiteral("All ( *.* ) (*)"));
        if (path.isNull()) {
            m_.ui.setCaption(LblId::L4, u"");
            m_.dialogCancelled();
            return;
        }
        files_->BnryFOpnTr(n, us(path));
    });
}

void FilesUi::BnryMSvCmDlg(int n) {
    guarded([&] {
        // Precondition: n is a slot index from the menu, 0 to 3.
        const BinarySlot& s = files_->bin[static_cast<size_t>(n)];
        // An empty slot is reported on L2 and no dialog opens.
        if (s.size == 0) {
            m_.ui.setCaption(LblId::L2, u"BnryM" + longText16(n) + u" にデータがない");
            return;
        }
        // By default the data folder and a name such as BnryM2.Bnr for slot 2; a slot with a
        // stored name suggests that file name, and its folder when it has one.
        QString dir = qs(files_->cfg.DtFDr), name = QStringLiteral("BnryM%1.Bnr").arg(n);
        if (!s.name.empty()) {
            const SplitPath sp = splitPath(s.name);
            if (!sp.folder.empty()) dir = qs(sp.folder);
            name = qs(sp.file);
        }
        const QString path = fileDialog(true, dir, name, QStringLiteral("All ( *.* ) (*)"));
        if (path.isNull()) {
            m_.ui.setCaption(LblId::L4, u"");
            m_.dialogCancelled();
            return;
        }
        files_->BnryFSvTr(n, us(path));
    });
}

void FilesUi::BnryM0CpyM(int n) {
    guarded([&] { files_->BnryM0Cpy(n); });
}

void FilesUi::BnryMINITr() {
    guarded([&] { files_->BnryMINI(); });
}

void FilesUi::BnryMmryShwTtl(bool external) {
    // Stored for the BnryMShw mode handler, which reads it when Enter is pressed.
    binExternal_ = external;
    QWidget* l1 = w_.label(LblId::L1);
    PromptBox* tin = w_.textUi()->TInput;
    tin->setFixedWidth(kPromptWidth);
    // Places the prompt above label L1 by its own height plus 2 pixels; y is clamped at 0 so it
    // stays inside the central widget.
    const QPoint at = l1->mapTo(w_.centralWidget(), QPoint(0, 0)) - QPoint(0, tin->sizeHint().height() + 2);
    tin->open(u"BnryMShw", QStringLiteral("0"),
              external ? u"BnryM データを外部表示　( OFF ⇒  Escキー )" : u"BnryM データを内部表示　( OFF ⇒  Escキー )",
              QPoint(at.x(), qMax(0, at.y())));
}

// ---------------------------------------------------------------------------
// Recent files.

void FilesUi::rebuildRecent() {
    for (QAction* a : recentActions_) {
        file_->removeAction(a);
        // The name is cleared at once so lookups by object name no longer find an entry still
        // waiting for deletion.
        a->setObjectName(QString());
        a->deleteLater();  // the entry may be the one being triggered
    }
    recentActions_.clear();
    const auto& caps = files_->recent.captions();
    for (size_t k = 0; k < caps.size(); ++k) {
        auto* a = new QAction(qs(caps[k]), file_);
        // Names are 1-based, SprtFl1 for index 0, while the handler receives the 0-based index.
        a->setObjectName(QStringLiteral("SprtFl%1").arg(k + 1));
        const int i = static_cast<int>(k);
        connect(a, &QAction::triggered, this, [this, i] { SprtFl(i); });
        file_->addAction(a);
        recentActions_.push_back(a);
    }
    if (recentSep_) recentSep_->setVisible(!caps.empty());
}

void FilesUi::SprtFl(int k) {
    // Unlike openText, a code halt does not allow this; any active program blocks it.
    if (m_.PgON != Pg::Idle) {
        m_.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        m_.ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    guarded([&] { files_->SprtFl(static_cast<size_t>(k)); });
}

void FilesUi::PrvsFShw() {
    guarded([&] {
        std::u16string text;
        // Rereads the settings file from disk rather than the settings in memory; any read failure
        // is reported as a missing INI file.
        FileResult r = readTextFile(w_.settingsUi()->settings().iniPath(), text);
        if (!r) {
            m_.ui.setCaption(LblId::L2, u"INIファイルが見つからない");
            return;
        }
        std::u16string msg;
        if (!files_->loadRecentIni(text, msg)) m_.ui.setCaption(LblId::L2, msg);
        else m_.ui.setCaption(LblId::L2, u"初期化ファイルのファイルリスト");
    });
}

void FilesUi::PrvsFDlt() {
    guarded([&] {
        files_->recent.clear();
        // The menu is rebuilt right away so the removed entries disappear.
        rebuildRecent();
        m_.ui.setCaption(LblId::L2, u"ファイルリストを削除");
    });
}

void FilesUi::DtRc(int which) {
    guarded([&] {
        // Any value other than 0 or 1 records to the data box.
        if (which == 0) files_->DtFlRc();
        else if (which == 1) files_->DtClpBRc();
        else files_->DtDTxtBoxRc();
    });
}

}  // namespace miqor
