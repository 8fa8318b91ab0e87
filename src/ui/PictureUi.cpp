/*
 * Connects the picture engine, Pictures, to the Qt window. The constructor creates it with a Qt
 * platform, registers it with the machine's subsystems and fills its callbacks for the file
 * dialogs, the prompt box, pointer moves and pauses. Menu actions, Alt keys from the window's key
 * preview, prompt entries and clicks on the floating box all end in Pictures or the machine's
 * graph state. after() then flushes the graph area's pending repaint. An event filter keeps the
 * box over the graph area, handles clicks on Lbl3 and Lbl4 and restores the prompt box's width.
 */
#include "ui/PictureUi.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <map>
#include <string>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "comm/Comm.h"
#include "files/Files.h"
#include "graphics/Color.h"
#include "media/Media.h"
#include "pictures/Pictures.h"
#include "platform/QtCanvas.h"
#include "platform/QtPicturePlatform.h"
#include "platform/QtText.h"
#include "ui/FMain.h"
#include "ui/PromptBox.h"
#include "ui/TextUi.h"

namespace miqor {

namespace {
// True for the six mode words the constructor registers with the prompt box; eventFilter uses it
// to tell whether a shown prompt still belongs to the pictures.
bool isPictureMode(const std::u16string& m) {
    return m == u"MPctrShw" || m == u"MAddPctrShw" || m == u"AddPctrShwEx" || m == u"AddPctrX" || m == u"AddPctrMvDf" ||
           m == u"PntrMvDf";
}
}  // namespace

AddPictureBox::AddPictureBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BxPctrV"));
    // With opaque painting Qt does not clear the background first, so paintEvent must cover every
    // exposed pixel, hence the white fill when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers moves without a pressed button, so boxMove can show the pointer's
    // coordinates as it passes.
    setMouseTracking(true);
    // Stays hidden until place() finds a visible view.
    hide();
}

void AddPictureBox::setPicture(std::shared_ptr<const Pixels> p) {
    pic_ = std::move(p);
    update();
}

void AddPictureBox::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    if (!pic_) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // Only the exposed part: a move repaints nothing of the picture itself.
    const QRect r = e->rect();
    // Copies the exposed rectangle at the same coordinates, since place() gives the box the
    // image's size.
    painter.drawImage(r.topLeft(), imageView(*pic_), r);
}

void AddPictureBox::mousePressEvent(QMouseEvent* e) {
    if (onPress) onPress(e);
}

void AddPictureBox::mouseMoveEvent(QMouseEvent* e) {
    if (onMove) onMove(e);
}

// ---------------------------------------------------------------------------

PictureUi::PictureUi(FMain& w) : QObject(&w), w_(w), m_(w.machine()) {
    // Created before Pictures and passed to it by reference; platform_ is declared first, so it is
    // destroyed after pictures_.
    platform_ = std::make_unique<QtPicturePlatform>();
    pictures_ = std::make_unique<Pictures>(m_, *platform_, m_.subs.find<Files>());
    // Removed again in the destructor, before the members are destroyed.
    m_.subs.add(pictures_.get());
    // A child of the central widget, so Qt deletes it with the window; place() positions it in
    // that widget's coordinates.
    box_ = new AddPictureBox(w.centralWidget());
    box_->onPress = [this](QMouseEvent* e) { boxPress(e); };
    box_->onMove = [this](QMouseEvent* e) { boxMove(e); };

    Pictures& p = *pictures_;
    // The flag tells place() whether the image itself changed or only its position.
    p.boxChanged = [this](bool image) { place(image); };
    p.askOpen = [this](const std::u16string& folder) -> std::optional<std::u16string> {
        const QString f = QFileDialog::getOpenFileName(
            &w_, QString(), qs(folder),
            QStringLiteral("All( *.* ) (*);;BMP, JPG, GIF (*.Bmp *.Jpg *.Gif *.bmp *.jpg *.gif *.BMP *.JPG *.GIF)"));
        // An empty name means the dialog was cancelled.
        if (f.isEmpty()) return std::nullopt;
        return us(f);
    };
    p.askSave = [this](const std::u16string& folder, const std::u16string& name) -> std::optional<std::u16string> {
        QString start = qs(folder);
        // Example: folder "/pics" and name "a.bmp" start at "/pics/a.bmp"; with no folder the
        // start is "a.bmp", and with no name it is the folder alone.
        if (!name.empty()) start = start.isEmpty() ? qs(name) : start + QLatin1Char('/') + qs(name);
        const QString f = QFileDialog::getSaveFileName(&w_, QString(), start, QStringLiteral("All ( *.* ) (*)"));
        if (f.isEmpty()) return std::nullopt;
        return us(f);
    };
    p.openPrompt = [this](const std::u16string& mode, const std::u16string& text, int width, const std::u16string& lbl2,
                          const std::u16string&) {
        PromptBox* b = prompt();
        if (!b) return;
        // Marks the box so that eventFilter puts its width back to 140 when it closes.
        pictureMode_ = true;
        // Example: a width of 1200 gives 80 pixels, and anything under 600 gives the minimum of
        // 40.
        b->setFixedWidth(std::max(40, width / 15));
        // Above Lbl1: its top minus the box's height minus 0.2 of the label's.
        QLabel* l1 = w_.label(LblId::L1);
        const QPoint at = l1->mapTo(w_.centralWidget(), QPoint(0, 0));
        const int y = at.y() - b->sizeHint().height() - l1->height() / 5;
        // y is clamped to 0 so the box stays inside the central widget when Lbl1 is near the top.
        b->open(mode, qs(text), lbl2, QPoint(at.x(), std::max(0, y)));
    };
    p.movePointer = [](int dx, int dy) {
        // Programs may move the pointer only on X11.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
    };
    p.pointerToCentre = [this] {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        QCursor::setPos(w_.BxPctrF->mapToGlobal(w_.BxPctrF->rect().center()));
    };
    p.pause = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };

    if (PromptBox* b = prompt()) {
        for (const char16_t* mode :
             {u"MPctrShw", u"MAddPctrShw", u"AddPctrShwEx", u"AddPctrX", u"AddPctrMvDf", u"PntrMvDf"})
            b->modes.add(mode, [this, mode](const std::u16string& t) {
                // Each picture mode gets the same handler: the entered text goes to Pictures with
                // its mode word, then the graph area repaints.
                pictures_->promptEnter(mode, t);
                after();
            });
        connect(b, &QLineEdit::textEdited, this, [this](const QString& t) {
            // Each edit is passed on with the current mode, and the area repaints only when
            // Pictures reports a change.
            if (pictures_->promptChanged(m_.tb.TInputSw, us(t))) after();
        });
        // Hover events are needed for the HoverEnter hint in eventFilter.
        b->setAttribute(Qt::WA_Hover);
        b->installEventFilter(this);
    }
    w.BxPctrF->installEventFilter(this);  // the box follows the graph area
    w.label(LblId::L3)->installEventFilter(this);
    w.label(LblId::L4)->installEventFilter(this);

    // ---- menus, built from the one list of items ----------------------------
    std::map<std::string, QMenu*> menus;
    menus["MenuGraph"] = w.topMenu("MenuGraph", QStringLiteral("グラフ(&G)"));
    menus["MenuEdit"] = w.topMenu("MenuEdit", QStringLiteral("編集(&E)"));
    menus["MenuInit"] = w.topMenu("MenuInit", QStringLiteral("初期化(&I)"));
    menus["MenuGraph"]->addSeparator();
    menus["MenuEdit"]->addSeparator();
    std::string last;
    // Items come in list order, and a submenu is created the first time its path appears.
    for (const PictureItem& it : pictureItems()) {
        const std::string where = it.menu;
        QMenu* menu = nullptr;
        if (!where.empty()) {
            if (!menus.count(where)) {
                // Known paths become submenus of Graph or Edit, and "MenuGraph/Mem" reuses Graph
                // itself. Any other path gets a null entry from operator[], so its action goes to
                // the window without a caption.
                if (where == "MenuGraph/Rc")
                    menus[where] = menus["MenuGraph"]->addMenu(QStringLiteral("クリップボードにピクチャーを記録 (&K)"));
                else if (where == "MenuGraph/Shw")
                    menus[where] = menus["MenuGraph"]->addMenu(QStringLiteral("クリップボードのピクチャーを表示 (&V)"));
                else if (where == "MenuEdit/Set")
                    menus[where] = menus["MenuEdit"]->addMenu(QStringLiteral("設定 (&Q)"));
                else if (where == "MenuGraph/Mem") menus[where] = menus["MenuGraph"];
            }
            menu = menus[where];
            // A separator goes in when the run of items switches to "MenuGraph/Mem" from another
            // path.
            if (where != last && where == "MenuGraph/Mem") menu->addSeparator();
            last = where;
        }
        // Actions that are not in a menu still have working shortcuts through the window, but they
        // carry no caption.
        auto* a = new QAction(menu ? qs(u16(it.caption)) : QString(), &w);
        a->setObjectName(QString::fromLatin1(it.name));
        const std::string keys = it.keys;
        // Alt+arrows also scroll the text box: the key preview routes them.
        const bool previewed =
            keys.rfind("Alt+", 0) == 0 &&
            (keys.find("Left") != std::string::npos || keys.find("Right") != std::string::npos ||
             keys.find("Up") != std::string::npos || keys.find("Down") != std::string::npos || keys.back() == 'O');
        // Keys that start with "Alt+" and name an arrow or end in O get no shortcut and reach
        // keys() through the key preview. For example, "Alt+Shift+Up" is previewed, while "Alt+F3"
        // becomes a shortcut.
        if (!keys.empty() && !previewed) {
            a->setShortcut(QKeySequence(QString::fromLatin1(it.keys)));
            a->setShortcutContext(Qt::WindowShortcut);  // the database window has its own F8, Shift+F5, Shift+F9
        }
        const char* name = it.name;
        // Each action runs its item by name through act(), the same path keys() uses.
        connect(a, &QAction::triggered, this, [this, name] { act(name); });
        if (menu) menu->addAction(a);
        else w.addAction(a);
    }
}

PictureUi::~PictureUi() {
    // Unregisters Pictures first, then removes every filter the constructor installed.
    m_.subs.remove(pictures_.get());
    if (PromptBox* b = prompt()) b->removeEventFilter(this);
    w_.BxPctrF->removeEventFilter(this);
    w_.label(LblId::L3)->removeEventFilter(this);
    w_.label(LblId::L4)->removeEventFilter(this);
}

// Null when the window has no text area, and callers then skip the prompt.
PromptBox* PictureUi::prompt() const { return w_.textUi() ? w_.textUi()->TInput : nullptr; }

// Pictures' changes reach the screen only through this flush, after each item, prompt entry or
// click.
void PictureUi::after() { w_.BxPctrF->flushIfDirty(); }

bool PictureUi::act(const char* name) {
    const bool done = pictures_->act(name);
    after();
    return done;
}

bool PictureUi::keys(QKeyEvent* k) {
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Alt is required and Ctrl refuses the key; Shift is optional and selects the "Alt+Shift+"
    // item.
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier)) return false;
    const char* dir = nullptr;
    switch (k->key()) {
        case Qt::Key_Left: dir = "Left"; break;
        case Qt::Key_Right: dir = "Right"; break;
        case Qt::Key_Up: dir = "Up"; break;
        case Qt::Key_Down: dir = "Down"; break;
        case Qt::Key_O: dir = "O"; break;
        default: return false;
    }
    const bool shift = mods & Qt::ShiftModifier;
    const std::string keys = std::string(shift ? "Alt+Shift+" : "Alt+") + dir;
    const PictureItem* it = pictureItemForKey(keys);
    // With no item for the combination, the key is left to the window.
    if (!it) return false;
    // When Pictures does not take the key, an unshifted arrow scrolls TFX instead; Alt+O and every
    // shifted key fall through as unhandled.
    if (act(it->name)) return true;
    // No additional picture: Alt+arrows scroll the program text box, a line
    // up or down, two column steps left or right.
    QPlainTextEdit* t = w_.TFX;
    if (!t || shift) return false;
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        QScrollBar* s = t->verticalScrollBar();
        // Moves one scroll-bar unit per key.
        s->setValue(s->value() + (k->key() == Qt::Key_Down ? 1 : -1));
        return true;
    }
    if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) {
        QScrollBar* s = t->horizontalScrollBar();
        // Example: with a single step of 20 the bar moves 40 to the right.
        s->setValue(s->value() + (k->key() == Qt::Key_Right ? 2 : -2) * s->singleStep());
        return true;
    }
    return false;
}

void PictureUi::place(bool image) {
    Pictures& p = *pictures_;
    if (!p.boxVisible || !p.view) {
        box_->hide();
        // With image set, the held picture is released as well.
        if (image) box_->setPicture(nullptr);
        return;
    }
    const QPoint origin = w_.BxPctrF->mapTo(w_.centralWidget(), QPoint(0, 0));
    // Example: PctrVLft 300 and PctrVTp 150 put the box 20 and 10 pixels right of and below the
    // graph area's top left; its size is the view's pixel size.
    const QRect r(origin.x() + static_cast<int>(std::lround(p.PctrVLft / 15)),
                  origin.y() + static_cast<int>(std::lround(p.PctrVTp / 15)), p.view->width, p.view->height);
    if (image) box_->setPicture(p.view);
    box_->setGeometry(r);
    box_->show();
    // Raised above its siblings in the central widget.
    box_->raise();
}

void PictureUi::boxPress(QMouseEvent* e) {
    const auto mods = e->modifiers();
    const double x = e->position().x(), y = e->position().y();
    // Any nonzero GrfPtSw counts as on for presses, while boxMove needs 2 or 3.
    const bool on = m_.ga.GrfPtSw != 0;
    if (e->button() == Qt::LeftButton) {
        if (mods & Qt::ShiftModifier) {
            // Shift+left toggles the pointer mode instead of reporting a position.
            if (on) m_.ga.GrfPtOFF();
            else m_.ga.GrfPtON();
        } else if (on) {
            // Pixels of the box, y downwards from its top left corner.
            int n = m_.ga.XYPtC < 1 ? 1 : m_.ga.XYPtC > 15 ? 15 : m_.ga.XYPtC;
            // XYPtC, clamped to 1..15, is the number of significant digits; for example, with n 3
            // the value 123.456 becomes 123.
            auto round = [n](double v) { return QString::number(v, 'g', n).toDouble(); };
            m_.ui.setCaption(LblId::L2, u"    ポインタ移動量 = " + numText16(m_.ga.PntrMvDfN));
            m_.ui.setCaption(LblId::L4, numText16(round(x)) + u"  " + numText16(round(y)) + u"    ピクチャー⊿ = " +
                                            numText16(m_.ga.PctrMvDfPs) + u"  倍率 = " + numText16(m_.ga.PctrTrDX));
        }
    } else if (e->button() == Qt::RightButton) {
        // Ctrl selects 20; otherwise 21 is used.
        m_.ga.PctrClrDt(mods & Qt::ControlModifier ? 20 : 21);
    }
    // Gives the keyboard back to the program text, so typing keeps going there after a click.
    if (w_.TFX->isVisible()) w_.TFX->setFocus();
    after();
}

void PictureUi::boxMove(QMouseEvent* e) {
    // Any other value leaves the default cursor and does not touch Lbl3.
    if (m_.ga.GrfPtSw != 2 && m_.ga.GrfPtSw != 3) {
        box_->unsetCursor();
        return;
    }
    box_->setCursor(Qt::CrossCursor);
    // Same rounding as boxPress, with XYPtM as the digit count.
    int n = m_.ga.XYPtM < 1 ? 1 : m_.ga.XYPtM > 15 ? 15 : m_.ga.XYPtM;
    auto round = [n](double v) { return QString::number(v, 'g', n).toDouble(); };
    m_.ui.setCaption(LblId::L3, numText16(round(e->position().x())) + u"   " + numText16(round(e->position().y())));
}

void PictureUi::lowerLabelClick(bool right, bool alt) {
    const LblId id = right ? LblId::L4 : LblId::L3;
    // Alt+click shows the label's full text in a message box; an empty label shows its own name
    // instead.
    if (alt) {
        std::u16string t = m_.ui.caption(id);
        if (t.empty()) t = right ? u"メッセージ欄 (下右)" : u"メッセージ欄 (下左)";
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("MIQOR"), qs(t), QMessageBox::Ok, &w_);
        box.exec();
        return;
    }
    Comm* comm = m_.subs.find<Comm>();
    // A line counts only when Comm exists and CmcON is set.
    const bool line = comm && comm->CmcON != 0;
    if (!right) {
        // The left label alternates between Comm's line display and the saved L3Cptn; without a
        // line it always restores L3Cptn.
        if (line && !lbl3Line_) {
            comm->Lbl3Cmmc();
            lbl3Line_ = true;
        } else {
            m_.ui.setCaption(LblId::L3, m_.L3Cptn);
            lbl3Line_ = false;
        }
        return;
    }
    // Up to five displays in turn, the empty ones skipped.
    Files* files = m_.subs.find<Files>();
    Media* media = m_.subs.find<Media>();
    auto text = [&](int i) -> std::u16string {
        switch (i) {
            case 0: return line ? u"line" : u"";
            case 1:
                return m_.ga.PctrFlName + u"  PFnSz=" + numText16(m_.ga.PFnSz) + u"  PFClr=" + colorHex(m_.ga.PFClr);
            case 2: return m_.ga.AddPctrFlName.empty() ? u"" : m_.ga.AddPctrFlName + u" (AddPctrBx)";
            case 3: return m_.tb.DtTxtBxName.empty() ? u"" : m_.tb.DtTxtBxName + u" (DtTxtBx)";
            case 4: return media ? media->MCIFlNm : u"";
            default: return u"";
        }
    };
    (void)files;
    // Tries the five displays in order, starting after the one shown last; since lbl4Shown_ starts
    // at -1, the first click tries 0. Display 1 is never empty, so every click shows something.
    // For example, after display 1 with no data box name, the loop tries 2 and 3, then stops at
    // the first one that is not empty.
    for (int k = 1; k <= 5; ++k) {
        const int i = (lbl4Shown_ + k) % 5;
        const std::u16string t = text(i);
        if (t.empty()) continue;
        lbl4Shown_ = i;
        // Display 0 is non-empty only when there is a line, so comm is set here.
        if (i == 0) comm->Lbl4Cmmc();
        else m_.ui.setCaption(LblId::L4, t);
        return;
    }
}

bool PictureUi::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == w_.BxPctrF && (ev->type() == QEvent::Move || ev->type() == QEvent::Resize)) {
        // Re-placing without the image keeps the picture and only moves the box; returning false
        // lets the graph area handle the event too.
        if (box_->isVisible()) place(false);
        return false;
    }
    if ((obj == w_.label(LblId::L3) || obj == w_.label(LblId::L4)) && ev->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(ev);
        // Only left presses count, and returning false lets the label get the press as well.
        if (e->button() == Qt::LeftButton)
            lowerLabelClick(obj == w_.label(LblId::L4), e->modifiers() & Qt::AltModifier);
        return false;
    }
    if (obj == prompt()) {
        PromptBox* b = prompt();
        // Hovering shows a range hint in Lbl2 for four of the picture modes; other modes leave
        // Lbl2 as it is.
        if (ev->type() == QEvent::HoverEnter) {
            const std::u16string& mode = m_.tb.TInputSw;
            const char16_t* hint = mode == u"AddPctrShwEx"  ? u"ピクチャー領域削除[左,下,上,右]"
                                   : mode == u"AddPctrX"    ? u"縮小拡大  0.01 ～ 10[倍]"
                                   : mode == u"AddPctrMvDf" ? u"ピクチャー移動量  1 ～ 100 [Pixel]"
                                   : mode == u"PntrMvDf"    ? u"ポインタ移動量  1 ～ 200 [Pixel]"
                                                            : nullptr;
            if (hint) m_.ui.setCaption(LblId::L2, hint);
        } else if (ev->type() == QEvent::Hide && pictureMode_) {
            pictureMode_ = false;
            b->setFixedWidth(140);  // the other modes' width
        } else if (ev->type() == QEvent::Show && pictureMode_ && !isPictureMode(m_.tb.TInputSw)) {
            pictureMode_ = false;
            b->setFixedWidth(140);
        }
    }
    return false;
}

}  // namespace miqor
