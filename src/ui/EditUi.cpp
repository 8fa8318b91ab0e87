/*
 * Wires the editor and search subsystems into the calculation window. The constructor registers
 * both with the machine, replaces status labels with ones that report clicks, adds the caret
 * markers, the search window, the prompt modes and the edit menu items, and filters events of the
 * text box, its viewport, the prompt and the window. keys() handles the text box's presses: the
 * search chords first, then the editor, and otherwise overwrite mode, which selects the next
 * character so the typed one replaces it. eventFilter handles minimising, page keys in the page
 * prompt, overwrite for input-method commits, Alt-clicks and middle-button sideways dragging.
 */
#include "ui/EditUi.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

#include "comm/Comm.h"
#include "engine/Machine.h"
#include "ui/FMain.h"
#include "ui/FSrch.h"
#include "ui/PromptBox.h"
#include "ui/TextUi.h"
#include "ui/TextView.h"
#include "platform/QtText.h"

namespace miqor {

namespace {

// A status label that reports presses with their buttons and modifiers,
// and the mouse entering it.
class EdLabel : public QLabel {
public:
    // The press callback runs before the base label's own handling; a label without onEnter
    // ignores the mouse entering.
    EdLabel(QWidget* parent, std::function<void(QMouseEvent*)> press) : QLabel(parent), press_(std::move(press)) {}
    std::function<void()> onEnter;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (press_) press_(e);
        QLabel::mousePressEvent(e);
    }
    void enterEvent(QEnterEvent* e) override {
        if (onEnter) onEnter();
        QLabel::enterEvent(e);
    }

private:
    std::function<void(QMouseEvent*)> press_;
};

// Only Shift, Ctrl and Alt are copied; other modifiers are ignored and the key is left unset.
KeyChord modsOf(Qt::KeyboardModifiers m) {
    KeyChord k;
    k.shift = m & Qt::ShiftModifier;
    k.ctrl = m & Qt::ControlModifier;
    k.alt = m & Qt::AltModifier;
    return k;
}
}  // namespace

// Letters give their capital whatever Shift says, digits their digit, F-keys "F" plus their number
// (Key_F3 − Key_F1 + 1 = 3 gives "F3"). Other keys return false, but out still holds the
// modifiers.
bool chordOf(const QKeyEvent* e, KeyChord& out) {
    out = modsOf(e->modifiers());
    int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) out.key = std::u16string(1, static_cast<char16_t>(u'A' + (k - Qt::Key_A)));
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        out.key = std::u16string(1, static_cast<char16_t>(u'0' + (k - Qt::Key_0)));
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F12) out.key = u"F" + us(QString::number(k - Qt::Key_F1 + 1));
    else {
        switch (k) {
            case Qt::Key_Return:
            case Qt::Key_Enter: out.key = u"Enter"; break;
            case Qt::Key_Escape: out.key = u"Esc"; break;
            case Qt::Key_Up: out.key = u"Up"; break;
            case Qt::Key_Down: out.key = u"Down"; break;
            case Qt::Key_Delete: out.key = u"Delete"; break;
            case Qt::Key_Insert: out.key = u"Insert"; break;
            case Qt::Key_PageUp: out.key = u"PageUp"; break;
            case Qt::Key_PageDown: out.key = u"PageDown"; break;
            case Qt::Key_Home: out.key = u"Home"; break;
            case Qt::Key_End: out.key = u"End"; break;
            default: return false;
        }
    }
    return true;
}

// The window is the parent of EditUi and deletes it.
void FMain::buildEditUi() { editUi_ = new EditUi(*this); }

EditUi::EditUi(FMain& w) : QObject(&w), w_(w), m_(w.machine()) {
    // Removed in the destructor in reverse order.
    m_.subs.add(&editor);
    m_.subs.add(&search);

    // ---- status labels: overwrite mode, search state, record kind ----------
    QWidget* central = w_.centralWidget();
    // Binds each label's id into its press handler, so every click reaches clickLabel with that
    // id.
    auto press = [this](LblId id) {
        return [this, id](QMouseEvent* e) { clickLabel(id, e->modifiers(), e->button()); };
    };
    // A new label starts hidden, replaces and later deletes any earlier label of that id, and goes
    // before the last item of the label row so that item stays last.
    auto make = [&](LblId id, const char* name) {
        auto* l = new EdLabel(central, press(id));
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->hide();
        if (QLabel* old = w_.labels_[id]) old->deleteLater();
        w_.labels_[id] = l;
        w_.labelRow_->insertWidget(w_.labelRow_->count() - 1, l);
        return l;
    };
    make(LblId::L5, "Lbl5");
    auto* l6 = make(LblId::L6, "Lbl6");
    make(LblId::LSrRrArLmt, "LSrRrArLmt");
    make(LblId::L7, "Lbl7");
    make(LblId::L8, "Lbl8");
    make(LblId::L9, "Lbl9");
    make(LblId::LCrMv, "LCrMv");
    // Hovering over L6 puts the search's text into L4, only when that text is not empty.
    l6->onEnter = [this] {
        std::u16string t = search.lbl6Hover();
        if (!t.empty()) w_.setCaption(LblId::L4, t);
    };
    // The first labels take clicks too (they were created by the window).
    for (LblId id : {LblId::L1, LblId::L2}) {
        QLabel* old = w_.labels_[id];
        auto* l = new EdLabel(central, press(id));
        l->setObjectName(old->objectName());
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(old->minimumWidth());
        // replaceWidget hands back the layout item of the old label, which the caller must delete;
        // the widget itself is deleted later.
        delete w_.labelRow_->replaceWidget(old, l);  // the old item is ours to delete
        // L1 and L2 share the row's free width 3 to 4; L1 is also kept wide enough for its longest
        // sample caption.
        w_.labelRow_->setStretchFactor(l, id == LblId::L1 ? 3 : 4);
        if (id == LblId::L1)
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(
                QStringLiteral("99999999[字]  999999[行]  999[列]  999/999[P]  変更あり")));
        w_.labels_[id] = l;
        old->deleteLater();
    }

    // ---- markers -------------------------------------------------------------
    LSrY = new QLabel(QStringLiteral("＞"), w_.TFX);
    LSrY->setObjectName(QStringLiteral("LSrY"));
    LSrX = new QLabel(QStringLiteral("∨"), w_.TFX);
    LSrX->setObjectName(QStringLiteral("LSrX"));
    for (QLabel* l : {LSrY, LSrX}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setStyleSheet(QStringLiteral("color: #c00000; background: transparent;"));
        l->hide();
    }
    connect(w_.TFX, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        editor.CrsrPtShw(m_);
        placeMarkers();
    });
    connect(w_.TFX, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        // A nonzero dy is a vertical scroll; horizontal scrolling is caught through the scroll bar
        // below.
        if (dy) placeMarkers();
    });
    connect(w_.TFX->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeMarkers(); });
    // An edit by the user ends the one-step undo of whole-text changes.
    connect(w_.TFX, &QPlainTextEdit::textChanged, this, [this] {
        // The window sets settingMainText_ while it replaces the text itself, so those changes do
        // not count as user edits.
        if (w_.settingMainText_) return;
        editor.userEdited();
        editor.CrsrPtShw(m_);
    });
    w_.TFX->installEventFilter(this);
    w_.TFX->viewport()->installEventFilter(this);
    w_.installEventFilter(this);  // minimised: the search window hides

    // ---- the search window ------------------------------------------------------
    srch = new FSrch(w_, m_, search);
    search.toClipboard = [this](const std::u16string& t) { w_.setClipboardText(t); };
    search.fromClipboard = [this] { return w_.clipboardText(); };
    auto box = [this](const std::u16string& t, const std::u16string& title) {
        QMessageBox::information(&w_, qs(title), qs(t));
    };
    search.messageBox = box;
    editor.messageBox = box;
    // Empty when no Comm subsystem is registered.
    editor.serialState = [this] {
        Comm* c = m_.subs.find<Comm>();
        return c ? c->statusText : std::u16string();
    };

    // ---- prompts -------------------------------------------------------------------
    editor.openPrompt = [this](const std::u16string& mode, const std::u16string& text, const std::u16string& msg) {
        QWidget* l1 = w_.label(LblId::L1);
        // Puts the prompt 2 pixels below the first label.
        QPoint at = l1->mapTo(w_.centralWidget(), QPoint(0, l1->height() + 2));
        w_.textUi()->TInput->open(mode, qs(text), msg, at);
    };
    // Each mode hands the entered text to editor.prompt with its mode name.
    for (const char16_t* mode : {u"CrMvJ", u"CrMvG", u"CrMvP", u"CRLFPt", u"CVSFldMv", u"CrsrPtRc"}) {
        std::u16string md = mode;
        w_.textUi()->TInput->modes.add(md, [this, md](const std::u16string& t) {
            editor.prompt(m_, md, t);
            PromptBox* in = w_.textUi()->TInput;
            if (md == u"CRLFPt" || md == u"CrsrPtRc") {
                // These two modes close the prompt after one entry.
                in->dismiss();
            } else {  // the prompt stays open for further moves
                in->setFocus();
                // Selecting the text lets the next entry replace it.
                in->selectAll();
            }
            w_.BxPctrF->flushIfDirty();
        });
    }
    w_.textUi()->TInput->installEventFilter(this);

    // ---- menu items -------------------------------------------------------------------
    QMenu* ed = w_.topMenu("MenuEdit", QStringLiteral("編集(&E)"));
    // Unlike the communication menu, items are not guarded by default; only the comparisons below
    // wrap themselves.
    auto add = [&](QMenu* menu, const char* name, const QString& caption, QKeySequence key, std::function<void()> fn) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, [fn] { fn(); });
        return a;
    };
    ed->addSeparator();
    add(ed, "FndMain", QStringLiteral("検索 (&S)"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openSearch(false); });
    add(ed, "RplcMain", QStringLiteral("置換え (&R)"), QKeySequence(Qt::CTRL | Qt::Key_H),
        [this] { openSearch(true); });
    add(ed, "FndF3", QStringLiteral("次を検索 (&N)"), QKeySequence(Qt::Key_F3), [this] {
        KeyChord k;
        k.key = u"F3";
        search.tfxKey(m_, k);
        // The focus returns to the text box only when NoFnd is 0.
        if (search.NoFnd == 0) w_.TFX->setFocus();
        w_.BxPctrF->flushIfDirty();
    });
    add(ed, "RplcF4", QStringLiteral("カーソル位置を置換え (&P)"), QKeySequence(Qt::Key_F4), [this] {
        KeyChord k;
        k.key = u"F4";
        search.tfxKey(m_, k);
    });
    ed->addSeparator();
    QMenu* mv = ed->addMenu(QStringLiteral("カーソル移動 (&J)"));
    add(mv, "InptCrMvJ", QStringLiteral("字数 (&J)"), QKeySequence(Qt::ALT | Qt::Key_J),
        [this] { editor.InptCrMvJ(m_); });
    add(mv, "InptCrMvL", QStringLiteral("行数 (&L)"), QKeySequence(Qt::ALT | Qt::Key_L),
        [this] { editor.InptCrMvL(m_); });
    add(mv, "InptCrMvPage", QStringLiteral("ページ (&A)"), QKeySequence(Qt::ALT | Qt::Key_A),
        [this] { editor.InptCrMvPage(m_); });
    add(ed, "CmprsnTr", QStringLiteral("各行の比較[TxtBx, DtTxtBx] (&C)"), QKeySequence(Qt::CTRL | Qt::Key_L),
        [this] { guarded([this] { editor.CmprsnTr(m_); }, true); });
    add(ed, "CmprsnNext", QStringLiteral("次の行を比較 (&N)"), QKeySequence(Qt::ALT | Qt::Key_N),
        [this] { guarded([this] { editor.CmprsnNext(m_); }, true); });
    add(ed, "InptCRLFPt", QStringLiteral("一定文字数 毎に 改行 (&W)"), {}, [this] { editor.InptCRLFPt(m_); });
    add(ed, "CVSFldMv", QStringLiteral("CVSファイルの列移動　[ 元 , 先 ] (&M)"), {}, [this] { editor.CVSFldMv(m_); });
}

EditUi::~EditUi() {
    m_.subs.remove(&search);
    m_.subs.remove(&editor);
}

void EditUi::guarded(const std::function<void()>& op, bool idleOnly) {
    if (!m_.menuOpBegin(idleOnly)) return;
    op();
    m_.menuOpEnd();
    w_.BxPctrF->flushIfDirty();
}

void EditUi::openSearch(bool replaceMode) {
    search.open(m_, replaceMode);
    // The window is shown only when the search is still marked visible after opening.
    if (search.visible) srch->showNear();
}

// ---------------------------------------------------------------------------
// Keys of the text box.

bool EditUi::wantsKey(const QKeyEvent* k) const {
    // Keys without a chord name are never wanted.
    KeyChord c;
    return chordOf(k, c) && Editor::wantsKey(c);
}

bool EditUi::keys(QKeyEvent* k) {
    KeyChord c;
    if (!chordOf(k, c)) return false;
    // The F and H chords tested here open the search, the H one in replace mode, before the editor
    // sees them.
    if (c.is(u"F", 0, 1, 0) || c.is(u"H", 0, 1, 0)) {
        openSearch(c.key == u"H");
        return true;
    }
    bool used = editor.key(m_, c);
    if (used) {
        // After F3 the text box gets the focus only when NoFnd is 0.
        if (c.is(u"F3") && search.NoFnd == 0) w_.TFX->setFocus();
        w_.BxPctrF->flushIfDirty();
        return true;
    }
    // Overwrite mode: the typed character replaces the one after the caret.
    QString t = k->text();
    // Only one typed character without Ctrl or Alt counts; whether an input method is visible is
    // passed on to overwrites.
    if (editor.InsrtKy && t.size() == 1 && !c.ctrl && !c.alt) {
        bool ime = QGuiApplication::inputMethod() && QGuiApplication::inputMethod()->isVisible();
        if (editor.overwrites(m_, static_cast<char16_t>(t.at(0).unicode()), ime)) {
            QTextCursor tc = w_.TFX->textCursor();
            tc.clearSelection();
            // Selects the next character; returning false lets the text box insert the typed one,
            // which then replaces the selection.
            tc.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            w_.TFX->setTextCursor(tc);
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Label clicks, markers, mouse.

void EditUi::clickLabel(LblId id, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    KeyChord k = modsOf(mods);
    // A right-button click is passed on as a flag.
    editor.clickLabel(m_, id, k, button == Qt::RightButton);
    if (id == LblId::L1 && k.shift && !k.ctrl && !k.alt) return;  // the prompt has the focus
    // Every other click refreshes the search window.
    srch->refresh();
}

void EditUi::placeMarkers() {
    QPlainTextEdit* t = w_.TFX;
    // On an empty document both markers hide and keep their last places.
    bool empty = t->document()->isEmpty();
    LSrY->setVisible(!empty);
    LSrX->setVisible(!empty);
    if (empty) return;
    QRect r = t->cursorRect();
    QPoint vp = t->viewport()->mapTo(t, QPoint(0, 0));
    LSrY->adjustSize();
    LSrX->adjustSize();
    // LSrY sits at the left edge, centred on the caret's line: viewport offset 2, caret top 40 and
    // height 20, label 16 high give y = 2 + 40 + 2 = 44. LSrX sits at the top, centred on the
    // caret's x.
    LSrY->move(0, vp.y() + r.top() + (r.height() - LSrY->height()) / 2);
    LSrX->move(vp.x() + r.left() - LSrX->width() / 2, 0);
    // Raised so the viewport does not cover them.
    LSrY->raise();
    LSrX->raise();
}

bool EditUi::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == &w_) {
        if (ev->type() == QEvent::WindowStateChange) {
            // The search window is hidden only when it was showing; the flag remembers that for
            // the restore.
            if (w_.isMinimized() && srch->isVisible()) {
                srch->hide();
                hiddenByMinimise_ = true;
            } else if (!w_.isMinimized() && hiddenByMinimise_) {
                hiddenByMinimise_ = false;
                // On restore it reappears only when the search is still marked visible.
                if (search.visible) srch->show();
            }
        }
        // Window events always continue to the window.
        return false;
    }
    PromptBox* in = w_.textUi()->TInput;
    if (obj == in && ev->type() == QEvent::KeyPress && m_.tb.TInputSw == u"CrMvP") {
        // Page keys step the page number in the prompt.
        auto* k = static_cast<QKeyEvent*>(ev);
        // The number comes from the prompt text and is kept within 1..last; last is TFXPageN when
        // TFXPage is at least 1, else 1. Example: "3" with last 5 gives 4 on PageDown and 5 on
        // End; "1" with PageUp gives 0, raised to 1. Other keys pass through.
        long n = in->text().toLong();
        long last = m_.tb.TFXPage >= 1 ? m_.tb.TFXPageN : 1;
        switch (k->key()) {
            case Qt::Key_PageUp: n -= 1; break;
            case Qt::Key_PageDown: n += 1; break;
            case Qt::Key_Home: n = 1; break;
            case Qt::Key_End: n = last; break;
            default: return false;
        }
        if (n < 1) n = 1;
        if (n > last) n = last;
        in->setText(QString::number(n));
        in->selectAll();
        return true;
    }
    if (obj == w_.TFX && ev->type() == QEvent::InputMethod && editor.InsrtKy) {
        auto* e = static_cast<QInputMethodEvent*>(ev);
        const QString c = e->commitString();
        // Same overwrite as for typed keys, with the input method flagged; false lets the commit
        // still be inserted.
        if (c.size() == 1 && editor.overwrites(m_, static_cast<char16_t>(c.at(0).unicode()), true)) {
            QTextCursor tc = w_.TFX->textCursor();
            tc.clearSelection();
            tc.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            w_.TFX->setTextCursor(tc);
        }
        return false;
    }
    if (obj == w_.TFX->viewport()) {
        if (ev->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(ev);
            // Masked so that other modifiers, such as the keypad flag, do not stop an Alt-click.
            Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (e->button() == Qt::MiddleButton) {
                // A middle press only records where the drag starts.
                dragX_ = static_cast<int>(e->position().x());
                return true;
            }
            if (e->button() == Qt::LeftButton && mods == Qt::AltModifier) {
                QStringList parts;
                // An Alt-click shows the captions of these status labels in one message, joined by
                // two spaces.
                for (LblId id : {LblId::L5, LblId::L6, LblId::L7, LblId::L8, LblId::L9, LblId::LCrMv, LblId::L12,
                                 LblId::L11, LblId::L10, LblId::PgMssg})
                    parts << qs(w_.caption(id));
                QMessageBox::information(&w_, QStringLiteral(" "), parts.join(QStringLiteral("  ")));
                return true;
            }
        } else if (ev->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(ev);
            // Any move turns a cross cursor back into the I-beam.
            if (w_.TFX->viewport()->cursor().shape() == Qt::CrossCursor) w_.TFX->viewport()->setCursor(Qt::IBeamCursor);
            if ((e->buttons() & Qt::MiddleButton) && dragX_ >= 0) {
                int x = static_cast<int>(e->position().x());
                // dragX_ is updated on every move, so the 4-pixel threshold applies to each event.
                // Example: from 100 to 106 scrolls right by 20 single steps.
                if (std::abs(x - dragX_) > 4) {
                    QScrollBar* sb = w_.TFX->horizontalScrollBar();
                    sb->setValue(sb->value() + (x > dragX_ ? 20 : -20) * sb->singleStep());
                }
                dragX_ = x;
                return true;
            }
        } else if (ev->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton) {
                // -1 ends the drag; moves without a recorded start do not scroll.
                dragX_ = -1;
                return true;
            }
        }
    }
    return false;
}

}  // namespace miqor
