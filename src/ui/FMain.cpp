#include "ui/FMain.h"
#include "ui/CommUi.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/NumText.h"
#include "memory/Codec.h"
#include "ui/GraphUi.h"
#include "ui/Desktop.h"
#include "ui/EditUi.h"
#include "ui/FPrnt.h"
#include "ui/FilesUi.h"
#include "ui/HelpMediaUi.h"
#include "ui/PictureUi.h"
#include "ui/PromptBox.h"
#include "ui/SettingsUi.h"
#include "ui/TextUi.h"
#include "ui/TextView.h"
#include "platform/QtText.h"

namespace miqor {

namespace {

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (onClick) onClick();
        QLabel::mousePressEvent(e);
    }
};
}  // namespace

FMain::FMain() {
    clock_.start();
    setWindowTitle(QStringLiteral("MIQOR"));
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);

    // The main text box above the graph area, Lbl1 and Lbl2 between them,
    // Lbl3 and Lbl4 below; the layouts set their heights.
    auto* split = new QSplitter(Qt::Vertical, central);
    split->setObjectName(QStringLiteral("FMainSplit"));
    split->setChildrenCollapsible(false);
    TFX = new QPlainTextEdit(split);
    auto* bar = new QWidget(split);
    bar->setObjectName(QStringLiteral("LblBar1"));
    auto* labelRow = new QHBoxLayout(bar);
    labelRow->setContentsMargins(0, 0, 0, 0);
    auto* right = new QSplitter(Qt::Vertical, split);
    auto* bar2 = new QWidget(split);
    bar2->setObjectName(QStringLiteral("LblBar2"));
    auto* lowerRow = new QHBoxLayout(bar2);
    lowerRow->setContentsMargins(0, 0, 0, 0);
    auto addLabel = [&](LblId id, const char* name, int stretch) {
        QLabel* l = (id == LblId::PgMssg) ? new ClickLabel(central) : new QLabel(central);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(40);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels_[id] = l;
        (id == LblId::L3 || id == LblId::L4 ? lowerRow : labelRow)->addWidget(l, stretch);
    };
    addLabel(LblId::L1, "Lbl1", 1);
    addLabel(LblId::L2, "Lbl2", 4);
    addLabel(LblId::L3, "Lbl3", 3);
    addLabel(LblId::L4, "Lbl4", 2);
    addLabel(LblId::PgMssg, "LPgMssg", 0);
    static_cast<ClickLabel*>(labels_[LblId::PgMssg])->onClick = [this] { setStartAtCaret(m_->cfg.PgStP != 1); };
    labelRow_ = labelRow;
    // Labels used by timers and other windows; kept out of sight until used.
    for (auto [id, name] : {std::pair{LblId::L6, "Lbl6"},
                            {LblId::L7, "Lbl7"},
                            {LblId::L8, "Lbl8"},
                            {LblId::L10, "Lbl10"},
                            {LblId::L11, "Lbl11"},
                            {LblId::L12, "Lbl12"}}) {
        auto* l = new QLabel(central);
        l->setObjectName(QString::fromLatin1(name));
        l->hide();
        labels_[id] = l;
    }

    TFX->setObjectName(QStringLiteral("TFX"));
    TFX->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Noto Sans Mono CJK JP"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(11);
    TFX->setFont(mono);
    BxPctrF = new GraphView(right);
    BxPctrF->setObjectName(QStringLiteral("BxPctrF"));
    BxTxD = new QPlainTextEdit(right);
    BxTxD->setObjectName(QStringLiteral("BxTxD"));
    BxTxD->setFont(mono);
    BxTxD->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 0);
    split->setStretchFactor(2, 3);
    split->setStretchFactor(3, 0);
    v->addWidget(split, 1);
    setCentralWidget(central);

    m_ = std::make_unique<Machine>(*this, BxPctrF->canvas());
    BxPctrF->canvas().clear();
    connect(TFX, &QPlainTextEdit::textChanged, this, [this] { m_->noteTextEdited(); });
    buildMenus();
    buildTextUi();
    buildEditUi();
    buildGraphUi();
    buildDllUi();
    buildSettingsUi();
    buildPrintUi();
    buildDbUi();
    helpMediaUi_ = new HelpMediaUi(*this);
    commUi_ = new CommUi(*this);
    filesUi_ = new FilesUi(*this);
    pictureUi_ = new PictureUi(*this);  // after the files: it shows their pictures
    tidyShortcutCaptions(menuBar());
    qApp->installEventFilter(this);
    resize(1100, 650);
}

FMain::~FMain() {
    // The serial line closes while the machine is still there.
    delete commUi_;
    commUi_ = nullptr;
    qApp->removeEventFilter(this);
    // The print window's job is a subsystem of the machine: it leaves while
    // the machine still lives (as a child widget it would go only after it).
    delete fprnt_;
    fprnt_ = nullptr;
    // The child widgets are deleted later, by QWidget's destructor, when this
    // window and its machine are already gone: no event filter or signal of
    // a dying widget may reach the helpers that work on them.
    // The helpers are this window's children that are not widgets (text,
    // graph, editor, files, ...).
    QList<QObject*> helpers;
    for (QObject* c : children())
        if (!c->isWidgetType()) helpers << c;
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets << this;
    for (QWidget* wdg : widgets)
        for (QObject* h : helpers) {
            wdg->removeEventFilter(h);
            QObject::disconnect(wdg, nullptr, h, nullptr);
        }
    // The editor helper unregisters its search and editor subsystems.
    delete editUi_;
    editUi_ = nullptr;
    // The pictures leave the machine and the files while both live.
    delete pictureUi_;
    pictureUi_ = nullptr;
    // The files helper leaves the machine and the settings while both live.
    delete filesUi_;
    filesUi_ = nullptr;
    // The help and media helper unregisters its subsystem from the machine:
    // it must go while the machine still lives.
    delete helpMediaUi_;
    helpMediaUi_ = nullptr;
}

QMenu* FMain::topMenu(const char* name, const QString& caption) {
    const QString id = QString::fromLatin1(name);
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == id) return a->menu();
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(id);
    return menu;
}

void FMain::buildMenus() {
    QMenu* pg = topMenu("MenuProgram", QStringLiteral("プログラム(&P)"));
    QAction* start = pg->addAction(QStringLiteral("計算スタート   [VB] (&V)"));
    start->setObjectName(QStringLiteral("ClcStVB"));
    start->setShortcut(QKeySequence(Qt::Key_F11));
    start->setShortcutContext(Qt::ApplicationShortcut);
    connect(start, &QAction::triggered, this, &FMain::ClcStVB);
    pg->addSeparator();

    auto group =
        [&](QMenu* menu,
            std::initializer_list<std::tuple<QAction**, const char*, const char*, std::function<void()>>> items) {
            auto* g = new QActionGroup(menu);
            for (auto& [slot, name, caption, fn] : items) {
                QAction* a = menu->addAction(QString::fromUtf8(caption));
                a->setObjectName(QString::fromLatin1(name));
                a->setCheckable(true);
                g->addAction(a);
                *slot = a;
                auto f = fn;
                connect(a, &QAction::triggered, this, [f] { f(); });
            }
        };
    QMenu* st = pg->addMenu(QStringLiteral("スタート位置 (&S)"));
    group(st, {{&aStTop_, "PgCrsrStOFF", "テキストの最前 (&0)", [this] { setStartAtCaret(false); }},
               {&aStCrs_, "PgCrsrStON", "カーソル位置 (&1)", [this] { setStartAtCaret(true); }}});
    QMenu* hc = pg->addMenu(QStringLiteral("HLT時のカーソル (&H)"));
    group(hc, {{&aHlt0_, "HltCrsrNCntrl", "制御しない (&0)",
                [this] {
                    m_->cfg.setHaltCaret(0);
                    setCaption(LblId::L2, u"制御しない      ( HltCr = 0 )");
                }},
               {&aHlt1_, "HltCrsrHltPt", "HLT位置 (&1)", [this] {
                    m_->cfg.setHaltCaret(1);
                    setCaption(LblId::L2, u"HLT位置         ( HltCr = 1 )");
                }}});
    QMenu* ec = pg->addMenu(QStringLiteral("終了時のカーソル (&E)"));
    group(ec, {{&aEnd0_, "EndCrsrNCntrl", "制御しない (&0)",
                [this] {
                    m_->cfg.setEndCaret(0);
                    setCaption(LblId::L2, u"制御しない   　  ( EndCr = 0 )");
                }},
               {&aEnd1_, "EndCrsrStPt", "スタート位置 (&1)",
                [this] {
                    m_->cfg.setEndCaret(1);
                    setCaption(LblId::L2, u"スタート位置     ( EndCr = 1 )");
                }},
               {&aEnd2_, "EndCrsrEndPt", "終了位置 (&2)", [this] {
                    m_->cfg.setEndCaret(2);
                    setCaption(LblId::L2, u"終了位置     ( EndCr = 2 )");
                }}});
    QMenu* cr = pg->addMenu(QStringLiteral("計算結果のクリップボード記録 (&C)"));
    group(cr, {{&aClp0_, "ClcClpBRcN", "記録しない (&0)",
                [this] {
                    m_->cfg.setResultToClipboard(false);
                    setCaption(LblId::L2, u"計算結果をクリップボードに記録しない");
                }},
               {&aClp1_, "ClcClpBRc", "記録する (&1)", [this] {
                    m_->cfg.setResultToClipboard(true);
                    setCaption(LblId::L2, u"計算結果をクリップボードに記録する");
                }}});
    pg->addSeparator();
    QAction* ini = pg->addAction(QStringLiteral("プログラム 初期化 (&P)"));
    ini->setObjectName(QStringLiteral("PrgrmINI"));
    connect(ini, &QAction::triggered, this, &FMain::PrgrmINI);
    syncChecks();
}

void FMain::syncChecks() {
    aStTop_->setChecked(m_->cfg.PgStP == 0);
    aStCrs_->setChecked(m_->cfg.PgStP == 1);
    aHlt0_->setChecked(m_->cfg.HltCr == 0);
    aHlt1_->setChecked(m_->cfg.HltCr == 1);
    aEnd0_->setChecked(m_->cfg.EndCr == 0);
    aEnd1_->setChecked(m_->cfg.EndCr == 1);
    aEnd2_->setChecked(m_->cfg.EndCr == 2);
    aClp0_->setChecked(m_->cfg.ClcRc == 0);
    aClp1_->setChecked(m_->cfg.ClcRc == 1);
}

void FMain::setStartAtCaret(bool on) {
    m_->cfg.setStartAtCaret(on);
    setCaption(LblId::PgMssg, on ? u"CrsSt" : u"");
    setCaption(LblId::L2, on ? u"カーソル位置 からスタート" : u"テキストの最前 からスタート");
    syncChecks();
}

void FMain::ClcStVB() {
    m_->StartVB();
    BxPctrF->flushIfDirty();
    if (focusCoordBox()) return;
    if (m_->Busy == 0 && m_->PgON == Pg::Idle && TFX->isVisible() && !isMinimized() && (m_->cfg.EndCr || m_->cfg.HltCr))
        TFX->setFocus();
}

void FMain::PrgrmINI() {
    if (m_->Busy) return;
    m_->PgINI();
    BxPctrF->flushIfDirty();
}

// ---------------------------------------------------------------------------
QLabel* FMain::label(LblId id) const {
    auto it = labels_.find(id);
    return it == labels_.end() ? nullptr : it->second;
}

void FMain::setCaption(LblId id, const std::u16string& text) {
    QLabel* l = label(id);
    if (!l) return;
    l->setText(qs(text));
    // The editor's and the search's labels show only while they say something.
    if (id == LblId::L5 || id == LblId::L6 || id == LblId::L7 || id == LblId::L8 || id == LblId::L9 ||
        id == LblId::LCrMv || id == LblId::LSrRrArLmt)
        l->setVisible(!text.empty());
}

std::u16string FMain::caption(LblId id) const {
    QLabel* l = label(id);
    return l ? us(l->text()) : std::u16string();
}

void FMain::setLabelColor(LblId id, uint32_t c) {
    if (QLabel* l = label(id)) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, toQColor(c));
        l->setPalette(p);
    }
}

std::u16string FMain::mainText() const { return modelText(TFX); }
void FMain::setMainText(const std::u16string& t) {
    settingMainText_ = true;
    setModelText(TFX, t);
    settingMainText_ = false;
}
// The caret is the start of the selection, whichever way it was made.
int32_t FMain::caret() const { return toModelPos(TFX, TFX->textCursor().selectionStart()); }
void FMain::setCaret(int32_t pos) { setModelCaret(TFX, pos); }
int32_t FMain::selectionLength() const {
    QTextCursor c = TFX->textCursor();
    if (!c.hasSelection()) return 0;
    return toModelPos(TFX, c.selectionEnd()) - toModelPos(TFX, c.selectionStart());
}
void FMain::setSelection(int32_t start, int32_t length) {
    // Anchor at the end, the caret at the start of the selection.
    QTextCursor c = TFX->textCursor();
    c.setPosition(toQtPos(TFX, start + (length > 0 ? length : 0)));
    c.setPosition(toQtPos(TFX, start), QTextCursor::KeepAnchor);
    TFX->setTextCursor(c);
}
bool FMain::mainTextVisible() const { return TFX->isVisible(); }
std::u16string FMain::dataText() const { return modelText(BxTxD); }
void FMain::setDataText(const std::u16string& t) { setModelText(BxTxD, t); }

void FMain::appendDataText(const std::u16string& tail) {
    // Append without rebuilding the document: the tail starts with CR LF.
    QTextCursor c(BxTxD->document());
    c.movePosition(QTextCursor::End);
    std::u16string t = tail;
    QString s;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
            s += QChar('\n');
            ++i;
        } else {
            s += QChar(t[i]);
        }
    }
    c.insertText(s);
}

void FMain::hideDataText() {
    if (BxTxD->isHidden()) return;
    BxTxD->hide();
    // The graph area takes the room at once, so that a frame drawn next
    // is scaled for the area's new size.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

size_t FMain::dataTextSize() const {
    // Model characters: each line end between blocks counts as CR LF.
    const QTextDocument* d = BxTxD->document();
    return static_cast<size_t>(d->characterCount() - 1) + static_cast<size_t>(d->blockCount() - 1);
}

void FMain::showDataText() {
    BxTxD->show();
    BxTxD->setFocus();
}

bool FMain::dataTextVisible() const { return !BxTxD->isHidden(); }

void FMain::focusMainText() {
    if (TFX->isVisible()) TFX->setFocus();
}

std::u16string FMain::clipboardText() const {
    // Line ends of other programs become CR LF.
    return lfToCrLf(us(QApplication::clipboard()->text()));
}

void FMain::setClipboardText(const std::u16string& t) {
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(qs(t));
}

void FMain::yield() {
    // Pump events at most every 15 ms so that a tight loop stays fast.
    qint64 now = clock_.elapsed();
    if (now - lastPump_ < 15) return;
    lastPump_ = now;
    BxPctrF->flushIfDirty();
    QApplication::processEvents(QEventLoop::AllEvents);
}

void FMain::flush() {
    BxPctrF->flushIfDirty();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FMain::setBusyPointer(bool busy) {
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::BusyCursor);
    else QApplication::restoreOverrideCursor();
}

void FMain::showMainWindow() {
    if (!isVisible()) show();
}

void FMain::textLookChanged() {
    if (textUi_) textUi_->applyLook();
}

void FMain::graphUiChanged() {
    if (graphUi_) graphUi_->sync();
}

double FMain::msClock() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

// ---------------------------------------------------------------------------
// Key preview: sees every key before the text box and the menus.
bool FMain::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (ev->type() == QEvent::KeyPress && keyPreview(k, obj)) return true;
        if (ev->type() == QEvent::ShortcutOverride) {
            Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (mods == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
                keyPreview(k);
                return true;
            }
            // Keys of the text box come before menus, mnemonics and select-all.
            if (editUi_ && obj == TFX && editUi_->wantsKey(k)) {
                ev->accept();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(obj, ev);
}

bool FMain::keyPreview(QKeyEvent* k, QObject* to) {
    Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int key = k->key();
    KeyShift = mods & Qt::ShiftModifier;
    KeyCtrl = mods & Qt::ControlModifier;
    KeyAlt = mods & Qt::AltModifier;
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) return false;
    if (repeatKeys && repeatKeys(k)) return true;
    // Stop keys work from every window of the program.
    if (mods == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        m_->stopKey();
        BxPctrF->flushIfDirty();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_Space) {
        m_->forcedStopKey();
        BxPctrF->flushIfDirty();
        return true;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_Escape && m_->PgON == Pg::On) {
        m_->haltKey();
        return true;
    }
    // The other keys belong to this window only (not to its dialogs). A key
    // sent to one of its widgets is that widget's key, whether or not the
    // window's activation has arrived yet.
    QWidget* fw = QApplication::focusWidget();
    if (auto* tw = qobject_cast<QWidget*>(to); tw && tw->window() == this) fw = tw;
    if (fw && fw->window() != this) return false;
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) {
        m_->haltKey();
        if (textUi_ && textUi_->TInput->isVisible() && m_->PgON == Pg::Idle) {
            textUi_->TInput->dismiss();
            return true;
        }
        return false;
    }
    if (mods == (Qt::AltModifier | Qt::ShiftModifier) && key == Qt::Key_Z) {
        allTimersOff();
        return true;
    }
    if (mods == Qt::AltModifier && key == Qt::Key_Z) {
        m_->resetRunClock();
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_S) {
        setStartAtCaret(m_->cfg.PgStP != 1);
        return true;
    }
    if (pictureUi_ && pictureUi_->keys(k)) return true;
    if (textUi_ && fw == TFX && textUi_->pageKeys(k)) return true;
    if (editUi_ && fw == TFX && editUi_->keys(k)) return true;
    // Alt combinations that no menu or key above took type nothing.
    if ((fw == TFX || fw == BxTxD) && altTypesText(k)) return true;
    return false;
}

void FMain::closeEvent(QCloseEvent* e) {
    if (m_->PgON != Pg::Idle && m_->HLTON == Hlt::None) {
        // A run is in progress inside a yield: stop it, close afterwards.
        m_->stopRun();
        e->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!closingSettings()) {
        e->ignore();
        return;
    }
    e->accept();
}

}  // namespace miqor
