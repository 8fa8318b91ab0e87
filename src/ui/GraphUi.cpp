/*
 * Adds the Graph menu, a graph entry in the Edit menu, coordinate boxes on the graph view and
 * pointer handling, all driving the machine's graph state ga and canvas cv. Menu operations that
 * draw or open dialogs run between opBegin and opEnd, which check the run state, hold the machine
 * busy and flush the view afterwards. Pointer moves and coordinate edits borrow the canvas scale:
 * pointerScale saves a running program's scale before ga.XYEx changes it and restoreScale puts it
 * back, so the two are called as a pair. sync matches the boxes and the cursor to GrfPSwTxt and
 * GrfPtSw.
 */
#include "ui/GraphUi.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "engine/Machine.h"
#include "graphics/Fonts.h"
#include "ui/FMain.h"
#include "ui/GraphView.h"
#include "ui/PctrFontDialog.h"
#include "ui/PromptBox.h"
#include "ui/TextUi.h"
#include "platform/QtText.h"

namespace miqor {

// view_ is the main window's BxPctrF, so the coordinate boxes are children of the graph view.
GraphUi::GraphUi(FMain& w) : QObject(&w), w_(w), m_(w.machine()), view_(w.BxPctrF) {
    setObjectName(QStringLiteral("GraphUi"));
    // Coordinate boxes at the top right of the graph area.
    auto* bar = new QWidget(view_);
    bar->setObjectName(QStringLiteral("TXYZBar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    static const char* names[3] = {"TXYZ1", "TXYZ2", "TXYZ3"};
    static const char16_t* tips[3] = {u" X軸 ", u" Y軸 ", u" Z軸 "};
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(bar);
        e->setObjectName(QString::fromLatin1(names[i]));
        e->setToolTip(qs(tips[i]));
        // Boxes start hidden; sync shows two or three of them according to GrfPSwTxt.
        e->setFixedWidth(70);
        e->hide();
        e->installEventFilter(this);
        // Each edit goes to ga at once; with text coordinates on and pointer mode 2 or 3, ga.XYEx
        // runs under the borrowed scale, which is restored right after.
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            m_.ga.setCoordinateText(i, us(t));
            if (m_.ga.GrfPSwTxt != 0 && (m_.ga.GrfPtSw == 2 || m_.ga.GrfPtSw == 3)) {
                pointerScale();
                restoreScale();
            }
            flush();
        });
        h->addWidget(e);
        TXYZ[static_cast<size_t>(i)] = e;
    }
    bar->hide();
    // The view places this bar through placeCorner, which sync calls.
    view_->cornerWidget = bar;

    // The line widths are typed into the prompt box in its mode "PctrLn".
    if (PromptBox* p = prompt()) {
        // Typed widths go to ga.PctrLnSet as text.
        p->modes.add(u"PctrLn", [this](const std::u16string& t) { m_.ga.PctrLnSet(t); });
        // Hover is enabled so the filter receives HoverEnter and can show the allowed range.
        p->setAttribute(Qt::WA_Hover);
        p->installEventFilter(this);
    }

    view_->onMouseMove = [this](QMouseEvent* e) { mouseMove(e); };
    view_->onMousePress = [this](QMouseEvent* e) { mousePress(e); };

    // ---- menus -------------------------------------------------------------
    QMenu* g = w_.topMenu("MenuGraph", QStringLiteral("グラフ(&G)"));
    // Unlike the File menu helper, shortcuts keep Qt's default context and the callback is
    // connected directly.
    auto add = [&](QMenu* menu, const char* name, const QString& caption, QKeySequence key, auto fn) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    add(g, "GrfPtON", QStringLiteral("位置表示 ON (&P)   PctrBx Shift+Click"), {}, [this] { GrfPtON(); });
    add(g, "GrfPtOFF", QStringLiteral("位置表示 OFF (&E)  PctrBx Shift+Click"), {}, [this] { GrfPtOFF(); });
    g->addSeparator();
    add(g, "GrfXYSet", QStringLiteral("  XY座標  (&2)  Alt+F11"), QKeySequence(Qt::ALT | Qt::Key_F11),
        [this] { GrfXYSet(2); });
    add(g, "GrfXYZSet", QStringLiteral("XYZ座標  (&3)  Alt+F12"), QKeySequence(Qt::ALT | Qt::Key_F12),
        [this] { GrfXYSet(3); });
    add(g, "GrfPtTxtOFF", QStringLiteral("座標入力 OFF (&X)  Alt+F10"), QKeySequence(Qt::ALT | Qt::Key_F10),
        [this] { GrfPtTxtOFF(); });
    g->addSeparator();
    add(g, "Grf1Shw", QStringLiteral("Sinx  (&1)"), {}, [this] { GrfShw(1); });
    add(g, "Grf2Shw", QStringLiteral("Cosx (&2)"), {}, [this] { GrfShw(2); });
    g->addSeparator();
    add(g, "PctrFont", QStringLiteral("フォント 種類、サイズ (&F)"), {}, [this] { PctrFont(); });
    add(g, "PctrFntColor", QStringLiteral("フォントカラー (&C)"), {}, [this] { PctrFntColor(); });
    add(g, "PctrBkColor", QStringLiteral("背景色、 XY軸色 (&B)"), {}, [this] { PctrBkColor(); });
    g->addSeparator();
    QMenu* st = g->addMenu(QStringLiteral("ピクチャー設定 (&S)"));
    QMenu* rd = st->addMenu(QStringLiteral("画像自動記録 (&R)"));
    // The group makes ON and OFF exclusive; their checks start from PctrR.
    auto* grp = new QActionGroup(rd);
    aRdrwOn_ = add(rd, "RdrwON", QStringLiteral("ON   (&1)"), {}, [this] { RdrwSet(true); });
    aRdrwOff_ = add(rd, "RdrwOFF", QStringLiteral("OFF (&0)"), {}, [this] { RdrwSet(false); });
    for (QAction* a : {aRdrwOn_, aRdrwOff_}) {
        a->setCheckable(true);
        grp->addAction(a);
    }
    aRdrwOn_->setChecked(m_.ga.PctrR != 0);
    aRdrwOff_->setChecked(m_.ga.PctrR == 0);
    add(st, "PctrLnSzSrt", QStringLiteral("グラフ描画線　　　 (&L)  Alt+Shift+L"),
        QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_L), [this] { PctrLnSzSrt(); });
    QMenu* ed = w_.topMenu("MenuEdit", QStringLiteral("編集(&E)"));
    add(ed, "VrblFntLinePctr", QStringLiteral("フォント変更の確認 [ #PrFSE  実行後 ]　(&K)"), {},
        [this] { VrblFntLinePctr(); });

    // The graph area starts with the font and colours of the settings.
    m_.ga.PctrFntINI();
    // The canvas' automatic redraw starts from the same PctrR as the menu checks.
    m_.cv.autoRedraw = m_.ga.PctrR != 0;
    m_.cv.clear();
    sync();
}

// Running means a program is active and not halted; any halt counts as not running.
bool GraphUi::running() const { return m_.PgON != Pg::Idle && m_.HLTON == Hlt::None; }

bool GraphUi::opBegin(bool idleOnly) {
    // With a program active, idleOnly operations are always refused, and others only pass in a
    // VBCode or DllCode halt; the message names which of the two is needed.
    if (m_.PgON != Pg::Idle) {
        bool codeHalt = m_.HLTON == Hlt::VBCode || m_.HLTON == Hlt::DllCode;
        if (idleOnly || !codeHalt) {
            const char16_t* msg = idleOnly ? u"プログラムの終了が必要" : u"プログラム終了かコード一時停止が必要";
            m_.ui.setCaption(LblId::L2, msg);
            m_.ui.setCaption(LblId::L4, msg);
            return false;
        }
    }
    // Refused without a message when busy cannot be entered; StrtINI runs only once busy is held.
    if (!m_.enterBusy()) return false;
    m_.StrtINI();
    return true;
}

// Pairs only with an opBegin that returned true.
void GraphUi::opEnd() {
    m_.leaveBusy();
    flush();
}

void GraphUi::flush() { view_->flushIfDirty(); }

void GraphUi::focusTFX() {
    if (w_.TFX->isVisible()) w_.TFX->setFocus();
}

bool GraphUi::focusTXYZ1() {
    QLineEdit* e = TXYZ[0];
    // Returns false and leaves focus alone while the first box is hidden.
    if (!e->isVisible()) return false;
    e->setFocus();
    e->selectAll();
    return true;
}

// Boxes and pointer after a change of the display state.
void GraphUi::sync() {
    // 0 or 1 hides all boxes, 2 shows TXYZ1 and TXYZ2, 3 adds TXYZ3.
    int n = m_.ga.GrfPSwTxt;
    TXYZ[0]->setVisible(n >= 2);
    TXYZ[1]->setVisible(n >= 2);
    TXYZ[2]->setVisible(n == 3);
    view_->cornerWidget->setVisible(n >= 2);
    view_->placeCorner();
    // The cross cursor set by mouseMove is removed outside pointer modes 2 and 3.
    if (m_.ga.GrfPtSw != 2 && m_.ga.GrfPtSw != 3) view_->unsetCursor();
    flush();
}

bool GraphUi::pointerScale() {
    Canvas& cv = m_.cv;
    // The scale is saved only while running; keep_ records that restoreScale has something to put
    // back.
    keep_ = running();
    if (keep_) {
        kl_ = cv.scaleLeft();
        kt_ = cv.scaleTop();
        kw_ = cv.scaleWidth();
        kh_ = cv.scaleHeight();
        kx_ = cv.currentX;
        ky_ = cv.currentY;
    }
    // XYEx's result: false tells the caller to skip the coordinate conversion.
    return m_.ga.XYEx();
}

void GraphUi::restoreScale() {
    if (!keep_) return;
    // keep_ is cleared first, so a second call does nothing.
    keep_ = false;
    if (m_.PgON == Pg::Idle) return;  // the report ended the run
    m_.cv.setScaleRect(kl_, kt_, kw_, kh_);
    m_.cv.currentX = kx_;
    m_.cv.currentY = ky_;
}

// ---------------------------------------------------------------------------
void GraphUi::GrfPtON() {
    m_.ga.GrfPtON();
    flush();
}

void GraphUi::GrfPtOFF() {
    m_.ga.GrfPtOFF();
    // Resets the cursor and returns focus to TFX when it is visible.
    view_->unsetCursor();
    focusTFX();
    flush();
}

void GraphUi::GrfXYSet(int n) {
    m_.ga.GrfXYSet(n);
    focusTXYZ1();
    flush();
}

void GraphUi::GrfPtTxtOFF() {
    m_.ga.GrfPtTxtOFF();
    focusTFX();
}

void GraphUi::GrfShw(int which) {
    // idleOnly: refused whenever a program is active, even when halted.
    if (!opBegin(true)) return;
    m_.ga.GrfDemo(which);
    opEnd();
}

void GraphUi::PctrFont() {
    if (!opBegin(true)) return;
    FontChoice c;
    c.family = qs(substituteFontName(m_.ga.PFnNm));
    c.size = m_.ga.PFnSz;
    FontStyle s = styleFromCode(m_.ga.PFnOt);
    c.bold = s.bold;
    c.italic = s.italic;
    c.underline = s.underline;
    c.strikeout = s.strikeout;
    c.color = toQColor(m_.ga.PFClr);
    // The choice is filled from ga and written back only on acceptance; a cancel still reaches
    // opEnd.
    if (!PctrFontDialog::getFont(c, &w_)) {
        m_.dialogCancelled();
    } else {
        FontStyle o{c.bold, c.italic, c.underline, c.strikeout};
        m_.ga.setPctrFont(us(c.family), c.size, toColor(c.color), styleCode(o));
    }
    opEnd();
}

void GraphUi::PctrFntColor() {
    if (!opBegin(true)) return;
    QColor c = QColorDialog::getColor(toQColor(m_.ga.PFClr), &w_, QStringLiteral("フォントカラー"));
    if (!c.isValid()) m_.dialogCancelled();
    else m_.ga.setPctrForeColor(toColor(c));
    opEnd();
}

void GraphUi::PctrBkColor() {
    if (!opBegin(true)) return;
    QColor c = QColorDialog::getColor(toQColor(m_.ga.PBClr), &w_, QStringLiteral("背景色"));
    // Cancelling the background skips the axis dialog; the view is flushed between the two so the
    // new background shows while the axis colour is chosen.
    if (!c.isValid()) {
        m_.dialogCancelled();
        opEnd();
        return;
    }
    m_.ga.setPctrBackColor(toColor(c));
    flush();
    QColor a = QColorDialog::getColor(toQColor(m_.ga.PLClr), &w_, QStringLiteral("XY軸色"));
    if (!a.isValid()) m_.dialogCancelled();
    else m_.ga.setPctrAxisColor(toColor(a));
    opEnd();
}

void GraphUi::RdrwSet(bool on) {
    m_.ga.setPctrRedraw(on);
    // Checks are set here too, so a direct call, not only a click, updates the menu.
    aRdrwOn_->setChecked(on);
    aRdrwOff_->setChecked(!on);
}

PromptBox* GraphUi::prompt() const { return w_.textUi() ? w_.textUi()->TInput : nullptr; }

void GraphUi::PctrLnSzSrt() {
    PromptBox* p = prompt();
    // opBegin(false) allows this during a code halt; opEnd follows at once, so busy is not held
    // while the prompt is open.
    if (!p || !opBegin(false)) return;
    opEnd();
    QWidget* l1 = w_.label(LblId::L1);
    // Opens 2 pixels below label L1, prefilled as PXYSz,PGrSz, e.g. 1,2.
    QPoint at = l1->mapTo(w_.centralWidget(), QPoint(0, l1->height() + 2));
    p->open(u"PctrLn", QString::number(m_.ga.PXYSz) + QLatin1Char(',') + QString::number(m_.ga.PGrSz),
            u"描画線サイズ[XY軸 , グラフ] ( OFF ⇒  Escキー )", at);
}

void GraphUi::VrblFntLinePctr() {
    if (!opBegin(true)) return;
    m_.ga.VrblFntLinePctr();
    opEnd();
}

// ---------------------------------------------------------------------------
void GraphUi::mouseMove(QMouseEvent* e) {
    if (m_.ga.GrfPtSw != 2 && m_.ga.GrfPtSw != 3) {
        if (view_->testAttribute(Qt::WA_SetCursor)) view_->unsetCursor();  // e.g. after an error report
        return;
    }
    view_->setCursor(Qt::CrossCursor);
    // When XYEx fails, the scale is restored and no point is shown.
    if (!pointerScale()) {
        restoreScale();
        flush();
        return;
    }
    // Pixels are converted while the borrowed scale is in force; the program's scale is put back
    // before the point is shown.
    double x = m_.cv.fromPxX(e->position().x()), y = m_.cv.fromPxY(e->position().y());
    restoreScale();
    m_.ga.PctrPtShw(x, y, 1);
}

void GraphUi::mousePress(QMouseEvent* e) {
    bool on = m_.ga.GrfPtSw == 2 || m_.ga.GrfPtSw == 3;
    Qt::KeyboardModifiers mods = e->modifiers();
    // Converted with the canvas' current scale, without borrowing it.
    double x = m_.cv.fromPxX(e->position().x()), y = m_.cv.fromPxY(e->position().y());
    if (e->button() == Qt::LeftButton) {
        // Shift+left toggles the pointer display; Ctrl+left marks a point and a plain left click
        // shows it in mode 2, both only when the pointer is on. A right click clears with 10 under
        // Ctrl, else with 11 when a file name is set.
        if (mods & Qt::ShiftModifier) {
            if (on) GrfPtOFF();
            else GrfPtON();
        } else if (mods & Qt::ControlModifier) {
            if (on) m_.ga.PctrPtMark(x, y);
        } else if (on) {
            m_.ga.PctrPtShw(x, y, 2);
        }
    } else if (e->button() == Qt::RightButton) {
        if (mods & Qt::ControlModifier) {
            m_.ga.PctrClrDt(10);
        } else if (m_.ga.PctrFlName.empty()) {
            m_.ui.setCaption(LblId::L2, u"ファイルデータがない");
            m_.ui.setCaption(LblId::L4, u"");
        } else {
            m_.ga.PctrClrDt(11);
        }
    }
    focusTFX();
    flush();
}

// Enter moves between the coordinate boxes; the prompt box shows the range
// of the line widths while the pointer is over it.
bool GraphUi::eventFilter(QObject* obj, QEvent* ev) {
    // Prompt events are never consumed.
    if (obj == prompt()) {
        if (ev->type() == QEvent::HoverEnter && m_.tb.TInputSw == u"PctrLn")
            m_.ui.setCaption(LblId::L2, u"描画線サイズ[XY軸 , グラフ]  1～1000[Pixel]");
        return false;
    }
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Enter cycles X, Y, Z, X, or X, Y, X when Z is hidden; the key is consumed only when it
        // moves focus.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            QLineEdit* to = nullptr;
            if (obj == TXYZ[0]) to = TXYZ[1];
            else if (obj == TXYZ[1]) to = TXYZ[2]->isVisible() ? TXYZ[2] : TXYZ[0];
            else if (obj == TXYZ[2]) to = TXYZ[0];
            if (to) {
                to->setFocus();
                to->selectAll();
                return true;
            }
        }
    }
    return QObject::eventFilter(obj, ev);
}

}  // namespace miqor
