/*
 * A non-modal tool dialog for find and replace over a Search object that holds all the state.
 * Edits, clicks and keys go to Search's setters and operations, and Search calls back through
 * changed, hideWindow, focusReplaceBox and mainAction. refresh copies Search's state into the
 * widgets with refreshing_ set, so the widgets' own change signals are not sent back to Search.
 * Keys from the two combo boxes and the dialog pass through key, which turns them into chords for
 * Search.
 */
#include "ui/FSrch.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/Machine.h"
#include "search/Search.h"
#include "ui/EditUi.h"
#include "ui/FMain.h"
#include "platform/QtText.h"

namespace miqor {

namespace {
// The items are rebuilt only when the list differs, since clearing would reset the edit text; the
// edit text is then set only when it differs, and an empty list leaves the box empty.
void fillList(QComboBox* c, const std::vector<std::u16string>& list, const std::u16string& text) {
    QStringList items;
    for (auto& e : list) items << qs(e);
    QStringList now;
    for (int i = 0; i < c->count(); ++i) now << c->itemText(i);
    if (now != items) {
        c->clear();
        c->addItems(items);
    }
    if (c->currentText() != qs(text)) c->setEditText(qs(text));
}
}  // namespace

FSrch::FSrch(FMain& w, Machine& m, Search& s) : QDialog(&w, Qt::Tool), w_(w), m_(m), s_(s) {
    setObjectName(QStringLiteral("FSrch"));
    setModal(false);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    LFnd = new QLabel(QStringLiteral("検索 (&1)"), this);
    LFnd->setObjectName(QStringLiteral("LFnd"));
    LRplc = new QLabel(QStringLiteral("置換え (&2)"), this);
    LRplc->setObjectName(QStringLiteral("LRplc"));
    CmbFnd = new QComboBox(this);
    CmbFnd->setObjectName(QStringLiteral("CmbFnd"));
    CmbRplc = new QComboBox(this);
    CmbRplc->setObjectName(QStringLiteral("CmbRplc"));
    for (QComboBox* c : {CmbFnd, CmbRplc}) {
        c->setEditable(true);
        // NoInsert keeps Enter from adding entries, so the lists come only from Search; Qt drops
        // items beyond the 150 limit.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxCount(150);
        c->setMinimumWidth(320);
        // Key presses land on the line edit, not on the combo box, so both carry the filter.
        c->lineEdit()->installEventFilter(this);
        c->installEventFilter(this);
    }
    // The buddies make the &1 and &2 mnemonics move the focus to the boxes.
    LFnd->setBuddy(CmbFnd);
    LRplc->setBuddy(CmbRplc);
    BFnd = new QPushButton(QStringLiteral("次を検索"), this);
    BFnd->setObjectName(QStringLiteral("BFnd"));
    BFnd->setDefault(true);
    BRplc1R = new QPushButton(QStringLiteral("置換え"), this);
    BRplc1R->setObjectName(QStringLiteral("BRplc1R"));
    BCncl = new QPushButton(QStringLiteral("キャンセル"), this);
    BCncl->setObjectName(QStringLiteral("BCncl"));
    g->addWidget(LFnd, 0, 0);
    g->addWidget(CmbFnd, 0, 1);
    g->addWidget(BFnd, 0, 2);
    g->addWidget(LRplc, 1, 0);
    g->addWidget(CmbRplc, 1, 1);
    g->addWidget(BRplc1R, 1, 2);
    g->addWidget(BCncl, 2, 2);
    v->addLayout(g);
    auto* boxes = new QHBoxLayout;
    ChkAll = new QCheckBox(QStringLiteral("全領域"), this);
    ChkFront = new QCheckBox(QStringLiteral("前領域"), this);
    ChkRear = new QCheckBox(QStringLiteral("後領域"), this);
    ChkCase = new QCheckBox(QStringLiteral("大文字小文字を区別する"), this);
    ChkNoCase = new QCheckBox(QStringLiteral("大文字小文字を区別しない"), this);
    for (QCheckBox* c : {ChkAll, ChkFront, ChkRear, ChkCase, ChkNoCase}) {
        boxes->addWidget(c);
        c->installEventFilter(this);
    }
    v->addLayout(boxes);
    LMssg = new QLabel(this);
    LMssg->setObjectName(QStringLiteral("LMssg"));
    LMssg->setFrameShape(QFrame::Panel);
    LMssg->setFrameShadow(QFrame::Sunken);
    LMssg->setMinimumHeight(22);
    LMsg2 = new QLabel(this);
    LMsg2->setObjectName(QStringLiteral("LMsg2"));
    v->addWidget(LMssg);
    v->addWidget(LMsg2);
    for (QWidget* wd : std::initializer_list<QWidget*>{BRplc1R, BCncl, LFnd, LRplc, LMsg2, LMssg})
        wd->installEventFilter(this);
    setMouseTracking(true);

    connect(CmbFnd, &QComboBox::editTextChanged, this, [this](const QString& t) {
        // Edits during refresh are ignored; otherwise the text goes to Search and only the message
        // label is updated, not the whole window.
        if (refreshing_) return;
        s_.setFind(us(t));
        LMssg->setText(qs(s_.LMssg));
    });
    connect(CmbRplc, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (refreshing_) return;
        s_.setReplace(us(t));
        LMssg->setText(qs(s_.LMssg));
    });
    // Runs the operation inside the machine's menu guard, skips it when the guard refuses, and
    // flushes the picture box only after it ran.
    auto guarded = [this](auto fn) {
        if (!m_.menuOpBegin()) return;
        fn();
        m_.menuOpEnd();
        w_.BxPctrF->flushIfDirty();
    };
    connect(BFnd, &QPushButton::clicked, this, [this, guarded] { guarded([this] { s_.FndChPg(m_); }); });
    connect(BRplc1R, &QPushButton::clicked, this, [this, guarded] {
        // Replacing runs only with no program running, yet the focus returns to the find button
        // either way.
        if (m_.PgON == Pg::Idle) guarded([this] { s_.RplcTr(m_); });
        BFnd->setFocus();  // find and replace alternate
    });
    // Cancel hides through Search, which calls hideWindow.
    connect(BCncl, &QPushButton::clicked, this, [this] { s_.hide(m_); });
    // The region values 0, -1 and 1 are the signs refresh reads back from ChNZPM.
    auto region = [this](int zpm) {
        return [this, zpm] {
            if (!refreshing_) s_.setRegion(m_, zpm);
        };
    };
    connect(ChkAll, &QCheckBox::clicked, this, region(0));
    connect(ChkFront, &QCheckBox::clicked, this, region(-1));
    connect(ChkRear, &QCheckBox::clicked, this, region(1));
    connect(ChkCase, &QCheckBox::clicked, this, [this] {
        if (!refreshing_) s_.setCase(m_, 0);
    });
    connect(ChkNoCase, &QCheckBox::clicked, this, [this] {
        if (!refreshing_) s_.setCase(m_, 1);
    });

    // Any change in Search redraws the whole dialog.
    s_.changed = [this] { refresh(); };
    s_.hideWindow = [this] {
        hide();
        // The main window takes the keys again (F3 there walks on).
        w_.activateWindow();
        if (w_.TFX->isVisible()) w_.TFX->setFocus();
    };
    s_.focusReplaceBox = [this] { CmbRplc->setFocus(); };
    // The main window's items by name: they keep their own guards.
    s_.mainAction = [this](const std::u16string& name) {
        // Triggers the main window's action by object name; a name with no action does nothing.
        if (auto* a = w_.findChild<QAction*>(qs(name))) a->trigger();
    };
    // The first refresh fills the widgets before the dialog is ever shown.
    refresh();
}

void FSrch::refresh() {
    refreshing_ = true;
    setWindowTitle(qs(s_.caption));
    // The replace row is shown only when RplcON is not zero.
    bool rp = s_.RplcON != 0;
    LRplc->setVisible(rp);
    CmbRplc->setVisible(rp);
    BRplc1R->setVisible(rp);
    fillList(CmbFnd, s_.findList, s_.find);
    fillList(CmbRplc, s_.replaceList, s_.replace);
    // The check boxes act as radio groups: the region from ChNZPM's sign, the case from StrCmpSw,
    // and a StrCmpSw other than 0 or 1 leaves both case boxes unchecked.
    ChkAll->setChecked(s_.ChNZPM == 0);
    ChkFront->setChecked(s_.ChNZPM < 0);
    ChkRear->setChecked(s_.ChNZPM > 0);
    ChkCase->setChecked(s_.StrCmpSw == 0);
    ChkNoCase->setChecked(s_.StrCmpSw == 1);
    LMssg->setText(qs(s_.LMssg));
    // LMsg2 is replaced only by a non-empty text, so the last hint stays otherwise.
    if (!s_.LMsg2.empty()) LMsg2->setText(qs(s_.LMsg2));
    if (!s_.visible && isVisible()) hide();
    refreshing_ = false;
}

// Centred on the main window, its top 1.5 label heights above the main
// window's bottom edge, kept on the screen.
void FSrch::place() {
    QRect mw = w_.frameGeometry();
    int lh = w_.label(LblId::L1)->height();
    adjustSize();
    int x = mw.center().x() - width() / 2;
    int y = mw.bottom() - static_cast<int>(lh * 1.5);
    if (QScreen* sc = w_.screen()) {
        QRect av = sc->availableGeometry();
        // Clamped so the frame fits in the screen's available area, and the max keeps the left
        // edge when the frame is wider than the screen; e.g. an area of 0 to 1919 and a 600 pixel
        // frame allow x from 0 to 1319.
        x = std::clamp(x, av.left(), std::max(av.left(), av.right() - frameGeometry().width()));
        y = std::clamp(y, av.top(), std::max(av.top(), av.bottom() - frameGeometry().height()));
    }
    move(x, y);
}

void FSrch::showNear() {
    // Refresh runs before place so the size includes the replace row as it now stands.
    refresh();
    place();
    show();
    raise();
    activateWindow();
    CmbFnd->setFocus();
    CmbFnd->lineEdit()->selectAll();
}

bool FSrch::event(QEvent* e) {
    // Every activation moves the dialog back into place and tells Search it is active.
    if (e->type() == QEvent::WindowActivate) {
        place();
        raise();
        s_.activated(m_);
    }
    return QDialog::event(e);
}

// Escape and closing go through Search rather than QDialog's hiding, so Search's visible state
// stays in charge.
void FSrch::reject() { s_.hide(m_); }

bool FSrch::key(QKeyEvent* e, bool inReplace) {
    KeyChord c;
    // A key that gives no chord is not handled here.
    if (!chordOf(e, c)) return false;
    // F4 opens the drop-down of the box.
    if (c.is(u"F4")) {
        (inReplace ? CmbRplc : CmbFnd)->showPopup();
        return true;
    }
    // Enter in the replace box moves back to the find box instead of reaching Search.
    if (c.is(u"Enter") && inReplace) {
        CmbFnd->setFocus();
        return true;
    }
    // Whether or not Search used the key, the picture box is flushed and the dialog redrawn.
    bool used = s_.key(m_, c, inReplace);
    w_.BxPctrF->flushIfDirty();
    refresh();
    return used;
}

void FSrch::keyPressEvent(QKeyEvent* e) {
    // The replace box counts as focused when either the combo box or its line edit has the focus.
    if (key(e, CmbRplc->hasFocus() || CmbRplc->lineEdit()->hasFocus())) return;
    QDialog::keyPressEvent(e);
}

void FSrch::hint(QObject* obj) {
    const char16_t* h = nullptr;
    if (obj == ChkAll || obj == ChkFront || obj == ChkRear) h = u" Ctrl+F3     F5 ⇒ 全個数";
    else if (obj == ChkCase || obj == ChkNoCase) h = u" Shift+F3";
    else if (obj == BRplc1R) h = u" Alt+Shift+A  ⇒  全置換え";
    else if (obj == BCncl) h = u"F2  ⇒  検索⇔計算";
    else if (obj == LFnd) h = u" コード検索  右クリック";
    else if (obj == LRplc) h = u" Alt+X ⇒ 検索文字⇔置換文字";
    else if (obj == LMsg2) h = u" F3 [計算ウィンドウ]";
    else if (obj == this) h = u"Ctrl+S  ⇒  検索⇔置換え";
    // Objects without a hint leave LMsg2 as it was.
    if (h) LMsg2->setText(qs(h));
}

bool FSrch::eventFilter(QObject* obj, QEvent* ev) {
    switch (ev->type()) {
        case QEvent::KeyPress: {
            bool inReplace = obj == CmbRplc || obj == CmbRplc->lineEdit();
            bool inFind = obj == CmbFnd || obj == CmbFnd->lineEdit();
            // Only the two combo boxes and their line edits pass key presses on to key.
            if ((inReplace || inFind) && key(static_cast<QKeyEvent*>(ev), inReplace)) return true;
            break;
        }
        case QEvent::ShortcutOverride: {
            // The window's own keys come before the main window's shortcuts.
            KeyChord c;
            auto* k = static_cast<QKeyEvent*>(ev);
            // Chords with Alt or Ctrl, or with a named key such as F3, are kept from the main
            // window's shortcuts, but a single digit is not; e.g. Ctrl+5 still reaches the main
            // window, Ctrl+F does not.
            if (chordOf(k, c) && (c.alt || c.ctrl || c.key.size() > 1) &&
                !(c.key.size() == 1 && c.key[0] >= u'0' && c.key[0] <= u'9')) {
                ev->accept();
                return true;
            }
            break;
        }
        case QEvent::Enter: hint(obj); break;
        case QEvent::FocusIn:
            if (obj == CmbRplc->lineEdit()) LMsg2->setText(QStringLiteral(" Enter ⇒ 検索Box⇔置換Box"));
            break;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(ev);
            // A right click on the find label toggles the code search.
            if (obj == LFnd && e->button() == Qt::RightButton) {
                s_.toggleCodeSearch(m_);
                return true;
            }
            if (obj == LMssg && e->button() == Qt::LeftButton && (e->modifiers() & Qt::AltModifier)) {
                QString t = LMssg->text();
                // Alt with a left click shows the message label's text, or a fixed caption when it
                // is empty.
                QMessageBox::information(this, QString(), t.isEmpty() ? QStringLiteral("メッセージ欄 (検索)") : t);
                return true;
            }
            break;
        }
        default: break;
    }
    return QDialog::eventFilter(obj, ev);
}

}  // namespace miqor
