// The calculation window's part of the database window: the menu item
// "データ ベース (&D)", F2 and Ctrl+F2, the objects behind the window, and
// the services that show the files named in grid cells.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/wait.h>

#include "database/Database.h"
#include "files/Files.h"
#include "media/Media.h"
#include "platform/SqlDataSource.h"
#include "ui/FDtBs.h"
#include "ui/FMain.h"
#include "ui/SettingsUi.h"
#include "platform/QtText.h"

namespace miqor {

namespace {

// Texts open into the main text box (and run with F12 when asked),
// pictures go to the additional picture box, sounds to the media player,
// the media program is started detached and watched by its process id.
class GuiShow : public db::ShowPort {
public:
    explicit GuiShow(FMain* w) : w_(w) { clock_.start(); }
    bool openText(const std::u16string& path, bool run, std::u16string& err) override {
        Files* f = w_->machine().subs.find<Files>();
        if (!f || !f->TxtFOpnTr(path)) {
            err = u"ファイルが見つからない";
            return false;
        }
        if (run) {
            // F12 of the calculation window, after this event.
            for (QAction* a : w_->findChildren<QAction*>())
                if (a->shortcut() == QKeySequence(Qt::Key_F12)) {
                    QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
                    break;
                }
        }
        return true;
    }
    bool showPicture(const std::u16string& path, std::u16string& err) override {
        Files* f = w_->machine().subs.find<Files>();
        if (!f || (!f->openPicture && !f->showPicture)) {
            err = u"処理できないファイルタイプ";
            return false;
        }
        if (f->openPicture) f->openPicture(path, u'p');  // into the additional box
        else f->showPicture(path);
        return true;
    }
    bool playSound(const std::u16string& path, bool wait, std::u16string& err) override {
        Media* md = w_->machine().subs.find<Media>();
        if (!md || !md->choose(path)) {
            err = u"ファイルが見つからない";
            return false;
        }
        md->MCIPlay();
        // "Wait": to the end of the sound, the stop keys still seen.
        while (wait && md->MCISw == 2 && !w_->machine().CnclSw) sleepMs(50);
        return true;
    }
    void stopSound(const std::u16string&) override {
        if (Media* md = w_->machine().subs.find<Media>()) md->MCIStp();
    }
    long startPlayer(const std::vector<std::u16string>& argv, std::u16string& err) override {
        QStringList args;
        for (size_t i = 1; i < argv.size(); ++i) args << qs(argv[i]);
        qint64 pid = 0;
        if (argv.empty() || !QProcess::startDetached(qs(argv[0]), args, QString(), &pid)) {
            err = u"メディアプレーヤーを起動できない";
            return -1;
        }
        return static_cast<long>(pid);
    }
    bool getBinary(int n, std::string& bytes, std::u16string& name) override {
        Files* f = w_->machine().subs.find<Files>();
        if (!f || n < 0 || n > 3 || !f->bin[static_cast<size_t>(n)].set) return false;
        bytes = f->bin[static_cast<size_t>(n)].data;
        name = f->bin[static_cast<size_t>(n)].name;
        return true;
    }
    void setBinary(int n, const std::string& bytes, const std::u16string& name) override {
        Files* f = w_->machine().subs.find<Files>();
        if (!f || n < 0 || n > 3) return;
        BinarySlot& b = f->bin[static_cast<size_t>(n)];
        b.data = bytes;
        b.size = static_cast<double>(bytes.size());
        b.set = true;
        b.name = name;
    }
    void showBinary(int n, bool external) override {
        if (Files* f = w_->machine().subs.find<Files>()) f->BnryMmryShw(n, external);
    }
    bool running(long pid) override { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }
    double nowMs() override { return static_cast<double>(clock_.elapsed()); }
    void sleepMs(int ms) override {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    // A cell's "n#": the calculation window takes that layout.
    void layout(int n) override {
        if (SettingsUi* s = w_->settingsUi()) s->layoutByProgram(n < 0 || n > 5 ? 0 : n);
    }
    void showMainWindow() override {
        w_->showNormal();
        w_->raise();
        w_->activateWindow();
        if (win) win->showMinimized();
    }
    FDtBs* win = nullptr;

private:
    FMain* w_;
    QElapsedTimer clock_;
};

// Owns the database logic and its window for the calculation window's
// life. The machine dies before this child object: nothing here touches it
// on destruction.
class DbHolder : public QObject {
public:
    explicit DbHolder(FMain* w) : QObject(w), db(w->machine(), factory), show(w) {
        setObjectName(QStringLiteral("DbHolder"));
        w->machine().subs.add(&db);
        db.setShowPort(&show);
    }
    QtDataSourceFactory factory;
    db::Database db;
    GuiShow show;
    FDtBs* win = nullptr;
};

}  // namespace

void FMain::buildDbUi() {
    auto* h = new DbHolder(this);
    QAction* open = menuBar()->addAction(QStringLiteral("データ ベース (&D)"));
    open->setObjectName(QStringLiteral("DBOpen"));
    connect(open, &QAction::triggered, this, [this, h] {
        if (!h->win) h->show.win = h->win = new FDtBs(h->db, this);
        h->db.openWindow(nullptr);
        h->win->refresh();
    });
    auto* back = new QAction(this);
    back->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_F2)});
    back->setShortcutContext(Qt::WindowShortcut);
    addAction(back);
    connect(back, &QAction::triggered, this, [this, h] {
        if (!h->db.FDtBsEnbl || !h->win) return;
        h->db.FDtBsVsbl = true;
        h->win->showWindow(true);
        setCaption(LblId::L2, u"");
    });
    // The repeat show's keys in this window: Esc pauses, Shift+Ctrl+Alt
    // cancels, Ctrl+Alt+Space ends, Ctrl+F12 resumes.
    repeatKeys = [h](QKeyEvent* k) {
        if (!h->db.repeatExists()) return false;
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        using K = db::Database::RtKey;
        bool mine = false;
        if (mods == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) mine = h->db.repeatKey(K::Cancel);
        else if (mods == (Qt::ControlModifier | Qt::AltModifier) && k->key() == Qt::Key_Space)
            mine = h->db.repeatKey(K::End);
        else if (mods == Qt::NoModifier && k->key() == Qt::Key_Escape && h->db.rtRunning)
            mine = h->db.repeatKey(K::Pause);
        else if (mods == Qt::ControlModifier && k->key() == Qt::Key_F12) mine = h->db.repeatKey(K::Resume);
        if (mine && h->win) h->win->refresh();
        return mine;
    };
}

void FMain::openDatabaseFile(const std::u16string& path) {
    auto* h = static_cast<DbHolder*>(findChild<QObject*>(QStringLiteral("DbHolder"), Qt::FindDirectChildrenOnly));
    if (!h) return;
    if (!h->win) h->show.win = h->win = new FDtBs(h->db, this);
    h->db.openWindow(&path);
    h->win->refresh();
}

}  // namespace miqor
