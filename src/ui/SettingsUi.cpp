/*
 * Builds and runs the settings side of the main window: the settings-file menu, the timer labels
 * in the status bar, the start-up sequence and the end of the program. The constructor creates the
 * Settings object on the config folder's QOR.INI, the timer port with Timers, and the temporary
 * folder, then builds the menus and hooks window activation. startUp follows, reading the
 * settings, handling the command line's file and choosing the first layout. Afterwards eventFilter
 * and windowActivated react to the first show, resizes, clicks and focus, and finish work deferred
 * from the command line. Closing goes through confirmClose, and shutdown, reached from the
 * destructor or a termination signal, does its work once.
 */
#include "ui/SettingsUi.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <csignal>

#include "engine/NumText.h"
#include "files/Files.h"
#include "memory/Codec.h"
#include "memory/FileIO.h"
#include "platform/QtWindowTimers.h"
#include "settings/Layout.h"
#include "settings/ProgSpec.h"
#include "settings/Settings.h"
#include "settings/TempDir.h"
#include "settings/Timers.h"
#include "ui/FMain.h"
#include "pictures/Pictures.h"
#include "ui/PictureUi.h"
#include "platform/QtText.h"

namespace miqor {

namespace {

// The two ends of a local socket pair. The signal handler writes one byte into the first, and a
// socket notifier on the second turns it into a call of onSignal inside the event loop, where the
// real work can be done. Both stay -1 while no pair exists.
int sigFd[2] = {-1, -1};
// Only writes one byte, a call permitted inside a signal handler; the result is ignored because
// nothing can be reported from here.
void onUnixSignal(int) {
    char c = 1;
    ssize_t r = ::write(sigFd[0], &c, 1);
    (void)r;
}

// The variable is used only when it is set, non-empty and an absolute path, as the XDG base
// directory rules ask. A relative value such as "cfg" falls back, and with XDG_CONFIG_HOME unset
// and home /home/u, configDir gives /home/u/.config/miqor.
QString envDir(const char* var, const QString& fallback) {
    QByteArray v = qgetenv(var);
    return (v.isEmpty() || !QDir::isAbsolutePath(QString::fromLocal8Bit(v))) ? fallback : QString::fromLocal8Bit(v);
}

// What the command line's file is (the text after the first dot of its name).
enum class Kind { Text, Other, Database, Video, Sound, Picture };
// The extension is everything after the first dot, lower-cased. "Notes.TXT" is Text and a name
// with no dot is Text too, while "report.v2.txt" gives "v2.txt", which matches no list and is
// Other.
Kind kindOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    static const QStringList db = {"mdb", "xls", "csv", "dbf", "db"};
    static const QStringList video = {"mpg", "mp4", "cda", "avi"};
    static const QStringList sound = {"wav", "wma", "mpa"};
    static const QStringList pict = {"bmp", "jpg", "jpeg", "gif", "png"};
    if (ext == "txt" || ext.isEmpty()) return Kind::Text;
    if (db.contains(ext)) return Kind::Database;
    if (video.contains(ext)) return Kind::Video;
    if (sound.contains(ext)) return Kind::Sound;
    if (pict.contains(ext)) return Kind::Picture;
    return Kind::Other;
}
}  // namespace

// Settings is made first because later steps need it. Its tempDirCheck and applyLayout hooks call
// back into this object, and Timers takes the settings and the QtWindowTimers port. The default
// launcher starts a detached process, and tests may replace it.
SettingsUi::SettingsUi(FMain& w) : QObject(nullptr), w_(w), m_(w.machine()) {
    settings_ = std::make_unique<Settings>(m_, (configDir() + "/QOR.INI").toStdString(), us(QDir::homePath()));
    settings_->tempDirCheck = [this](const std::u16string& b) { return tempDirCheck(b); };
    port_ = new QtWindowTimers(this);
    timers_ = std::make_unique<Timers>(m_, *port_, settings_.get());
    temp_ = std::make_unique<TempDir>();
    launcher = [](const QString& p, const QStringList& a) { return QProcess::startDetached(p, a); };

    // The timer labels sit in the status bar, visible while they say something.
    for (LblId id : {LblId::L10, LblId::L11, LblId::L12}) {
        // Each label joins the status bar as a permanent widget and is filtered here, so
        // eventFilter can pass left clicks to Timers; the tooltip index is the label id's integer
        // value.
        QLabel* l = w_.label(id);
        w_.statusBar()->addPermanentWidget(l);
        l->setToolTip(qs(Timers::toolTip(static_cast<int>(id))));
        l->installEventFilter(this);
        l->setMinimumWidth(28);
        l->show();
    }
    buildMenus();
    buildLayoutUi();
    settings_->applyLayout = [this](int n) { layoutByProgram(n); };
    // Qt reports the focused QWindow, not a widget, so the top-level widget owning that window
    // handle is looked up. A null window, meaning focus has left the application, is ignored.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* win) {
        if (!win) return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == win) {
                windowActivated(top);
                return;
            }
    });
    // Timers can hide the whole main window through this hook.
    timers_->hideWindow = [this] { w_.hide(); };
}

// shutdown returns at once if it has already run, so this is harmless after a signal has ended the
// program.
SettingsUi::~SettingsUi() { shutdown(); }

QString SettingsUi::configDir() { return envDir("XDG_CONFIG_HOME", QDir::homePath() + "/.config") + "/miqor"; }
QString SettingsUi::stateDir() { return envDir("XDG_STATE_HOME", QDir::homePath() + "/.local/state") + "/miqor"; }
// The text written by writeRecovery; startUp only reports that the file exists.
QString SettingsUi::recoveryPath() { return stateDir() + "/recovered.txt"; }

void SettingsUi::buildMenus() {
    QMenu* menu = w_.menuBar()->addMenu(QStringLiteral("設定(&O)"));
    // Each action gets an object name, so other code can find it with findChild. It also gets an
    // application-wide shortcut context, so the key works whichever top-level window has the
    // focus.
    auto add = [&](const char* name, const QString& caption, QKeySequence key, std::function<void()> f) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(a, &QAction::triggered, this, [f] { f(); });
        return a;
    };
    add("INIFNew", QStringLiteral("INIファイルで初期化 (&N)"), QKeySequence(Qt::CTRL | Qt::Key_N),
        [this] { INIFNew(); });
    add("SetRc", QStringLiteral("現在の設定をINIファイルに記録 (&R)"), {}, [this] { SetRc(); });
    menu->addSeparator();
    add("SetViewPctrBx", QStringLiteral("現在の設定を表示  ピクチャーボックス (&P)"),
        QKeySequence(Qt::SHIFT | Qt::Key_F11), [this] { SetShw(1); });
    add("SetViewDtTxtBx", QStringLiteral("現在の設定を表示  データボックス (&D)"),
        QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] { SetShw(0); });
    menu->addSeparator();
    add("INIF", QStringLiteral("INIファイルの編集 (&I)"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { INIF(); });
    QAction* np = add("INIFEdNtpd", QStringLiteral("エディターで編集 (&E)"), {}, [this] { setIniEd(0); });
    QAction* tb = add("INIFEdTxBx", QStringLiteral("テキストボックスで編集 (&T)"), {}, [this] { setIniEd(1); });
    np->setCheckable(true);
    tb->setCheckable(true);
    // The check marks are set from INIEd each time the menu opens, so a value from a reloaded
    // settings file or from setIniEd shows without further bookkeeping. 0 checks the editor item;
    // any other value checks the text-box item.
    connect(menu, &QMenu::aboutToShow, this, [this, np, tb] {
        const bool box = settings_->num(u"INIEd") != 0;
        np->setChecked(!box);
        tb->setChecked(box);
    });
}

// ---------------------------------------------------------------------------
void SettingsUi::FlEnd() {
    // As closing through the frame: an edited text asks first.
    QTimer::singleShot(0, &w_, [this] { w_.close(); });
}

void SettingsUi::startUp(const QStringList& args) {
    // The starting-up state is held for the whole sequence, including the opening of the command
    // line's file, and is cleared only at the end.
    m_.setStartingUp(true);
    // "終了" ends the File menu, after the recent files.
    if (!flEnd_) {
        QMenu* file = w_.topMenu("MenuFile", QStringLiteral("ファイル(&F)"));
        QAction* sep = new QAction(file);
        sep->setSeparator(true);
        flEnd_ = new QAction(QStringLiteral("終了 (&X)"), file);
        flEnd_->setObjectName(QStringLiteral("FlEnd"));
        connect(flEnd_, &QAction::triggered, this, [this] { FlEnd(); });
        file->addAction(sep);
        file->addAction(flEnd_);
        connect(file, &QMenu::aboutToShow, this, [file, sep, this] {
            file->removeAction(sep);
            file->removeAction(flEnd_);
            file->addAction(sep);
            file->addAction(flEnd_);
        });
    }
    // SIGTERM, SIGINT, SIGHUP end the program as the end menu does.
    if (sigFd[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, sigFd) != 0) sigFd[0] = sigFd[1] = -1;
    if (sigFd[1] >= 0) {
        sigNote_ = new QSocketNotifier(sigFd[1], QSocketNotifier::Read, this);
        connect(sigNote_, &QSocketNotifier::activated, this, &SettingsUi::onSignal);
        struct sigaction sa {};
        sa.sa_handler = onUnixSignal;
        sigemptyset(&sa.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing with
        // EINTR.
        sa.sa_flags = SA_RESTART;
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    }
    // Whenever the folder holding QOR.INI exists or can be made, it is restricted to its owner
    // (0700).
    if (QDir().mkpath(configDir()))
        QFile::setPermissions(configDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    struct utsname u {};
    if (::uname(&u) == 0) {
        int major = 0, minor = 0;
        // Only the leading numbers of the release string are read. "6.8.0-45-generic" on Linux
        // gives major 6 and minor 8, so osVr_ becomes "OSVr 6.8_Linux"; numbers that fail to parse
        // stay 0.
        std::sscanf(u.release, "%d.%d", &major, &minor);
        osVr_ = QStringLiteral("OSVr %1.%2_%3").arg(major).arg(minor).arg(QString::fromLatin1(u.sysname));
    }
    settings_->INILoad();  // a report is shown; the start goes on with what was read
    if (QFile::exists(recoveryPath())) {
        m_.ui.setCaption(LblId::L2, u"前回の終了で保存されなかったテキスト  ⇒  " + us(recoveryPath()));
    }
    // args[0] is the program; the second argument is the file, and any further ones are flags.
    if (args.size() > 1) {
        QStringList flags = args.mid(2);
        openCommandLine(args.at(1), flags);
    }
    // The layout: the one the command line asked for, else WndSt.
    applyLayout(startLayout_ >= 0 ? startLayout_ : m_.ui.layout.WndLayout);
    // This runs after the settings are loaded, so the TmpDr from the file is the one checked;
    // tempDirCheck clears a bad one.
    tempDirCheck(settings_->text(u"TmpDr"));
    m_.setStartingUp(false);
}

bool SettingsUi::tempDirCheck(const std::u16string& base) {
    // On failure TmpDr is emptied, and the error is reported with startingUp forced on for the Err
    // call only. The caller's previous state is put back before returning false.
    const bool ok = temp_->make(u8(base));
    if (ok) return true;
    settings_->setText(u"TmpDr", u"");
    const bool was = m_.startingUp;
    m_.setStartingUp(true);
    m_.Err(ek::ErMsgNPg, u"TmpDr のパスが正しくないので規定値に変更", u"FMain_Load");
    m_.setStartingUp(was);
    return false;
}

void SettingsUi::openCommandLine(const QString& arg, const QStringList& flags) {
    // The file argument is taken literally; "n#" and "*" only as separate
    // arguments after it.
    m_.ui.setCaption(LblId::L3, us(arg + (flags.isEmpty() ? QString() : " " + flags.join(' '))));
    ProgSpec spec = readProgSpec(us(flags.join(QString())));
    // A specification that names a path is dropped as a whole, so only one without a path supplies
    // the layout and native settings. layout stays negative when none was asked for.
    if (!spec.path.empty()) spec = ProgSpec{};
    const QString path = arg;
    int layout = spec.layout;
    // With no layout from the command line, the kind decides: Text with the native flag gives 0,
    // other texts 4, databases 0, video 1, sound 0 and pictures 3. For example, "clip.mp4" without
    // a layout flag starts in layout 1.
    switch (kindOf(path)) {
        case Kind::Text:
        case Kind::Other: {
            if (layout < 0) layout = (kindOf(path) == Kind::Text && spec.native) ? 0 : 4;
            settings_->setText(u"TxFDr", us(QFileInfo(path).absolutePath()));
            // When the File menu's opener is provided, it does the reading and the reporting. On
            // failure only the full path is shown in L4 and nothing else is set.
            if (openTextFile) {
                if (!openTextFile(QFileInfo(path).absoluteFilePath())) {
                    m_.ui.setCaption(LblId::L4, us(path));
                    break;
                }
                m_.ui.setCaption(LblId::L4, us(QFileInfo(path).fileName()));
                if (kindOf(path) == Kind::Text && spec.native) runOnFocus_ = true;
                break;
            }
            std::string bytes;
            // This path runs when no opener is set. A failed read and undecodable bytes get
            // different captions, and decoded text has its line ends turned into CR LF before it
            // goes into the text box.
            FileResult r = readWholeFile(QFile::encodeName(path).toStdString(), bytes);
            std::optional<std::u16string> text;
            if (r) text = decodeTextFile(bytes);
            if (!text) {
                m_.ui.setCaption(LblId::L2, r ? u"標準のテキストファイルでない" : u"ファイルが見つからない");
                m_.ui.setCaption(LblId::L4, us(path));
                break;
            }
            w_.setMainText(lfToCrLf(*text));
            m_.tb.textLoaded(us(path));
            m_.ui.setCaption(LblId::L4, us(QFileInfo(path).fileName()));
            if (kindOf(path) == Kind::Text && spec.native) runOnFocus_ = true;
            break;
        }
        case Kind::Database:
            if (layout < 0) layout = 0;
            settings_->setText(u"DtBDr", us(QFileInfo(path).absolutePath()));
            // Opened in the database window once the window is up (the
            // activation of the calculation window hands it over).
            pendingDb_ = QFileInfo(path).absoluteFilePath();
            lastSecondary_ = QStringLiteral("FDtBs");
            break;
        case Kind::Video:
        case Kind::Sound:
            if (layout < 0) layout = kindOf(path) == Kind::Video ? 1 : 0;
            settings_->setText(u"DtFDr", us(QFileInfo(path).absolutePath()));
            // The player comes from the MdPyP program specification, with the file as its one
            // extra argument.
            launch(settings_->text(u"MdPyP"), {path});
            break;
        case Kind::Picture: {
            if (layout < 0) layout = 3;
            settings_->setText(u"DtFDr", us(QFileInfo(path).absolutePath()));
            // Into the additional picture box, as its open menu does (the
            // recent list gets it); centred again once the layout is applied.
            Files* f = m_.subs.find<Files>();
            // centrePicture_ takes openPicture's result, so afterFirstLayout centres the picture
            // only when it was opened.
            if (f && f->openPicture) centrePicture_ = f->openPicture(us(QFileInfo(path).absoluteFilePath()), u'p');
            else m_.ui.setCaption(LblId::L2, u"処理できないファイルタイプ");
            break;
        }
    }
    // Kept for startUp, which applies it instead of the saved WndLayout.
    if (layout >= 0) startLayout_ = layout;
    // The filter stays only until the first focus-in, where eventFilter triggers the ClcStDll
    // action once.
    if (runOnFocus_) w_.TFX->installEventFilter(this);
    // The text box has the focus when the window first becomes active (a
    // program asked to run with "*" starts then).
    w_.TFX->setFocus(Qt::OtherFocusReason);
}

bool SettingsUi::launch(const std::u16string& specText, const QStringList& extra) {
    ProgSpec spec = readProgSpec(specText);
    // The specification's path is split like a shell command line: the first word is the program,
    // the rest are its arguments, and the extra arguments go after them. An empty path, or no
    // launcher, gives false.
    QStringList parts = QProcess::splitCommand(qs(spec.path));
    if (parts.isEmpty()) return false;
    const QString program = parts.takeFirst();
    parts += extra;
    return launcher && launcher(program, parts);
}

// ---------------------------------------------------------------------------
void SettingsUi::INIFNew() {
    // Reloading is refused while a program runs, and both captions say so.
    if (m_.PgON != Pg::Idle) {
        m_.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        m_.ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    if (!m_.enterBusy()) return;
    // If the reload succeeded but MDtRcTr returns false, the work stops there. Otherwise,
    // including when reading failed, the subsystems are told of the reload, PgINI runs and the
    // temporary folder is checked again. The success caption appears only when the file was read.
    const bool ok = settings_->INILoad();
    if (ok && !m_.MDtRcTr()) {
        m_.leaveBusy();
        return;
    }
    m_.leaveBusy();
    m_.subs.settingsFileReloaded(m_);
    m_.PgINI();
    tempDirCheck(settings_->text(u"TmpDr"));
    if (ok) m_.ui.setCaption(LblId::L2, u"INIファイルで初期化");
    w_.BxPctrF->flushIfDirty();
}

void SettingsUi::SetRc() {
    // Like the other menu actions, the work runs between menuOpBegin and menuOpEnd and is skipped
    // altogether when menuOpBegin refuses. The picture box is flushed afterwards so any drawing
    // done shows.
    if (!m_.menuOpBegin(true)) return;
    settings_->SetRc();
    m_.menuOpEnd();
    w_.BxPctrF->flushIfDirty();
}

void SettingsUi::SetShw(int mode) {
    if (!m_.menuOpBegin()) return;
    if (mode == 0) applyLayout(3);  // the data box takes the graph area's room
    settings_->SetShw(mode);
    m_.menuOpEnd();
    w_.BxPctrF->flushIfDirty();
}

void SettingsUi::INIF() {
    if (!m_.menuOpBegin(true)) return;
    const QString path = QString::fromStdString(settings_->iniPath());
    // INIEd chooses the route. A non-zero value loads the settings file into the text box under
    // layout 4; zero minimises the window and starts the external editor named by INIEP with the
    // file's path.
    if (settings_->num(u"INIEd") != 0) {
        applyLayout(4);
        std::string bytes;
        std::u16string text;
        IniEncoding enc;
        // The file must be read and also decode as a settings file; either failure gives the
        // missing-file caption.
        if (readWholeFile(path.toStdString(), bytes) && decodeIni(bytes, text, enc)) {
            w_.setMainText(text);
            m_.tb.textLoaded(us(path));
            m_.ui.setCaption(LblId::L4, us(path));
        } else {
            m_.ui.setCaption(LblId::L2, u"QOR.INI がない");
        }
    } else if (settings_->text(u"INIEP").empty()) {
        m_.ui.setCaption(LblId::L2, u"エディターのパスがない");
    } else {
        w_.showMinimized();
        if (!launch(settings_->text(u"INIEP"), {path})) m_.ui.setCaption(LblId::L2, u"エディターを起動できない");
    }
    m_.menuOpEnd();
}

void SettingsUi::setIniEd(int v) {
    // Only the number changes; the menu's check marks follow it the next time the menu opens.
    settings_->setNum(u"INIEd", v);
    m_.ui.setCaption(LblId::L2, v ? u"INIEd = 1  テキストボックスで編集" : u"INIEd = 0  エディターで編集");
}

void SettingsUi::allTimersOff() { timers_->allOff(); }

bool SettingsUi::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == &w_) {
        // shownOnce_ limits this to the first Show. The work is deferred to the event loop so the
        // window frame exists, and it checks shutDown_ because the program may have ended
        // meanwhile. A maximised or minimised window keeps its state and skips the layout, but
        // still gets afterFirstLayout.
        if (ev->type() == QEvent::Show && !shownOnce_) {
            // The frame is known once the window is on the screen: the
            // start's layout again, now with the frame taken off.
            shownOnce_ = true;
            QTimer::singleShot(0, this, [this] {
                if (shutDown_) return;
                if (!w_.isMaximized() && !w_.isMinimized()) applyLayout(m_.ui.layout.WndLayout);
                afterFirstLayout();
            });
        }
        if (ev->type() == QEvent::Resize) placeBoxes();
        else if (ev->type() == QEvent::WindowStateChange) windowStateChanged();
        // Events of the main window are only watched, never consumed.
        return QObject::eventFilter(obj, ev);
    }
    if (ev->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(ev);
        // Ctrl+Shift+left click: the text box's share of the current layout
        // (in the text box), the reserve below the boxes (on Lbl1).
        const bool ctrlShift = (me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                               (Qt::ControlModifier | Qt::ShiftModifier);
        if (ctrlShift && me->button() == Qt::LeftButton) {
            const int st = m_.ui.layout.WndLayout;
            if (obj == w_.TFX->viewport()) {
                // Indexed by the current layout 0 to 5, with anything outside falling back to
                // entry 0. With WndLayout 3, a click in the text box opens the SzRtPctr prompt. On
                // Lbl1, layouts 2 to 4 open TPSAMx and the others TPSAVr.
                static const char* rt[] = {"SzRtStn", "SzRtStn", "SzRtLrg", "SzRtPctr", "SzRtTxt", "SzRtSml"};
                openSizePrompt(rt[st >= 0 && st <= 5 ? st : 0]);
                return true;
            }
            if (obj == w_.label(LblId::L1)) {
                openSizePrompt(st >= 2 && st <= 4 ? "TPSAMx" : "TPSAVr");
                return true;
            }
        }
        // A left click on a timer label is consumed and passed to Timers, together with whether
        // Ctrl was held.
        for (LblId id : {LblId::L10, LblId::L11, LblId::L12})
            if (obj == w_.label(id) && me->button() == Qt::LeftButton) {
                timers_->labelClick(static_cast<int>(id), me->modifiers() & Qt::ControlModifier);
                return true;
            }
    }
    if (obj == w_.TFX && ev->type() == QEvent::FocusIn && runOnFocus_) {
        // The flag is cleared and the filter removed first, so the action fires at most once. The
        // action is triggered from the event loop so the focus change completes before it runs,
        // and nothing happens if no action has that object name.
        runOnFocus_ = false;
        w_.TFX->removeEventFilter(this);
        QTimer::singleShot(0, &w_, [this] {
            if (QAction* a = w_.findChild<QAction*>(QStringLiteral("ClcStDll"))) a->trigger();
        });
    }
    return QObject::eventFilter(obj, ev);
}

void SettingsUi::afterFirstLayout() {
    // A picture from the command line is centred in its box once.
    if (centrePicture_ && w_.pictureUi()) {
        centrePicture_ = false;
        w_.pictureUi()->pictures().AddPctrCntrMv();
    }
    openPendingDatabase();
}

void SettingsUi::openPendingDatabase() {
    // pendingDb_ is cleared before the file opens, so it is opened at most once, whichever of
    // afterFirstLayout or windowActivated gets here first.
    if (pendingDb_.isEmpty() || shutDown_) return;
    const QString path = pendingDb_;
    pendingDb_.clear();
    w_.openDatabaseFile(us(path));
}

void SettingsUi::windowActivated(QWidget* top) {
    if (!top || shutDown_) return;
    // While a command-line database waits, activating the main window only schedules its opening
    // and skips the hints.
    if (top == &w_ && !pendingDb_.isEmpty() && lastSecondary_ == QStringLiteral("FDtBs")) {
        // A database file from the command line: only that.
        QTimer::singleShot(0, this, [this] { openPendingDatabase(); });
        return;
    }
    static const QStringList secondary = {QStringLiteral("FSrch"), QStringLiteral("FPrnt"), QStringLiteral("FDtBs")};
    // Finds a top-level widget by object name, preferring a visible one, then a hidden one of that
    // name, else null.
    auto open = [](const QString& name) {  // a shown one first
        QWidget* any = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == name) {
                if (t->isVisible()) return t;
                any = t;
            }
        return any;
    };
    // Activating a secondary window only records it; the hint appears when the main window becomes
    // active again.
    if (secondary.contains(top->objectName())) {
        lastSecondary_ = top->objectName();
        return;
    }
    if (top != &w_ || lastSecondary_.isEmpty()) return;
    // A closed search window hands the marker to the database or print window.
    if (lastSecondary_ == QStringLiteral("FSrch") && !(open(lastSecondary_) && open(lastSecondary_)->isVisible())) {
        if (QWidget* d = open(QStringLiteral("FDtBs")); d && d->isVisible()) lastSecondary_ = QStringLiteral("FDtBs");
        else if (QWidget* p = open(QStringLiteral("FPrnt")); p && p->isVisible())
            lastSecondary_ = QStringLiteral("FPrnt");
        else lastSecondary_.clear();
    }
    // A remembered window that no longer exists gives no hint, but a hidden one still does.
    QWidget* other = lastSecondary_.isEmpty() ? nullptr : open(lastSecondary_);
    if (!other) return;
    if (lastSecondary_ == QStringLiteral("FDtBs"))
        m_.ui.setCaption(LblId::L2, u"データベースウィンドウ  ⇒  F2  or  Ctrl + F2");
    else if (lastSecondary_ == QStringLiteral("FPrnt"))
        m_.ui.setCaption(LblId::L2, u"印刷ウィンドウ  ⇒  F2  or  Alt + F2");
    else m_.ui.setCaption(LblId::L2, u"検索ウィンドウ  ⇒  F2  or  Shift + F2");
}

// ---------------------------------------------------------------------------
bool SettingsUi::saveMainText() {
    // The dialog starts in the PrgDr folder, and tests may replace it through saveDialog. An empty
    // path means cancelled.
    QString dir = qs(settings_->text(u"PrgDr"));
    QString path = saveDialog ? saveDialog(dir)
                              : QFileDialog::getSaveFileName(&w_, QStringLiteral("テキストの保存"), dir,
                                                             QStringLiteral("テキスト (*.txt);;すべて (*)"));
    if (path.isEmpty()) return false;
    // The joined text is written as Shift_JIS (CP932). A character it cannot hold gets its own
    // message and other failures show the error text; both return false, so the close is
    // cancelled.
    FileResult r = saveCp932Text(path.toStdString(), m_.joinedText());
    if (!r) {
        QMessageBox::warning(&w_, QStringLiteral("MIQOR"),
                             r.err == FileErr::Unencodable
                                 ? QStringLiteral("Shift_JIS で書けない文字がある")
                                 : QStringLiteral("保存できない: ") + QString::fromStdString(r.message));
        return false;
    }
    m_.tb.textSaved();
    return true;
}

bool SettingsUi::confirmClose() {
    // No question is asked after shutdown, or when the text is unchanged or empty.
    if (shutDown_ || !m_.tb.TFXChng || m_.joinedText().empty()) return true;
    // askUnsaved, when set, answers 0 for save, 1 for discard and 2 for cancel. A negative answer
    // or a missing hook shows the dialog, and any answer there other than Save or Discard maps to
    // 2.
    int a = askUnsaved ? askUnsaved() : -1;
    if (a < 0) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("MIQOR"),
                        QStringLiteral("テキストが変更されている。保存する？"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &w_);
        box.setDefaultButton(QMessageBox::Save);
        int r = box.exec();
        a = r == QMessageBox::Save ? 0 : (r == QMessageBox::Discard ? 1 : 2);
    }
    if (a == 2) return false;
    if (a == 0) return saveMainText();
    return true;
}

void SettingsUi::writeRecovery() {
    // Only changed, non-empty text is written. It goes out in Shift_JIS when every character can
    // be encoded, otherwise in UTF-8, and the file is replaced with mode 0600 inside the
    // owner-only state folder.
    if (!m_.tb.TFXChng) return;
    const std::u16string t = m_.joinedText();
    if (t.empty()) return;
    QDir().mkpath(stateDir());
    QFile::setPermissions(stateDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::optional<std::string> bytes = encodeCp932(t);
    replaceFile(recoveryPath().toStdString(), bytes ? *bytes : u8(t), 0600);
}

void SettingsUi::onSignal() {
    char c;
    // Reads the byte the handler wrote, so the notifier does not fire again for it.
    ssize_t r = ::read(sigFd[1], &c, 1);
    (void)r;
    // The order matters. The text reaches the recovery file before it is marked saved, so the
    // close below does not ask about it. A running program is stopped before shutdown, and
    // quitting is deferred so the close can finish.
    writeRecovery();
    m_.tb.textSaved();  // kept in the recovery file: no question
    if (m_.PgON != Pg::Idle) m_.stopRun();
    shutdown();
    w_.close();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void SettingsUi::shutdown() {
    // Does its work once: the port's six timer slots are disabled first, then the subsystems shut
    // down and the temporary folder is removed.
    if (shutDown_) return;
    shutDown_ = true;
    for (int n = 1; n <= 6; ++n) port_->disable(n);
    m_.subs.shutdown(m_);
    temp_->remove();
}

}  // namespace miqor
