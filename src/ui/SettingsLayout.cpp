// The window layouts of the calculation window: FrmSz applied to the real
// window and its boxes, the layout menus and keys, the size prompts and
// the handling of state changes made through the window frame.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <string>

#include "engine/NumText.h"
#include "platform/QtText.h"
#include "settings/IniFile.h"
#include "settings/Layout.h"
#include "settings/Settings.h"
#include "ui/FMain.h"
#include "ui/PromptBox.h"
#include "ui/SettingsUi.h"
#include "ui/TextUi.h"

namespace miqor {

namespace {
// The size prompts: mode, key, message, range, layout applied after Enter
// (-1: the small layout when it is shown, else the standard one).
struct SizePrompt {
    const char* menu;
    const char16_t* mode;
    const char16_t* key;
    const char16_t* message;
    double lo, hi;
    int layout;
    bool isSigned;
};
const SizePrompt kPrompts[] = {
    {"SzSmall", u"SzSmall", u"SmlSz", u"0.2≦縮小サイズ≦0.99　( OFF ⇒  Escキー )", 0.2, 0.99, 5, false},
    {"SzScrMd", u"SzScrMd", u"ScrMd", u"0.2≦標準サイズ≦5.99　( OFF ⇒  Escキー )", 0.2, 5.99, 0, false},
    {"SzXYRt", u"SzXYRt", u"WndXY", u"0.25≦縦横比率≦5   ( OFF ⇒  Escキー )", 0.25, 5, -1, false},
    {"SzRtSml", u"SzRtSml", u"TPSzS", u"0.05≦縮小サイズ比率≦0.95　( OFF ⇒  Escキー )", 0.05, 0.95, 5, false},
    {"SzRtStn", u"SzRtStn", u"TPSz0", u"0.05≦標準サイズ比率≦0.95　( OFF ⇒  Escキー )", 0.05, 0.95, 0, false},
    {"SzRtLrg", u"SzRtLrg", u"TPSzL", u"0.05≦最大サイズ比率≦0.95　( OFF ⇒  Escキー )", 0.05, 0.95, 2, false},
    {"SzRtPctr", u"SzRtPctr", u"TPSzP", u"0.05≦ピクチャーボックス最大比率≦0.95　( OFF ⇒  Escキー )", 0.05, 0.95, 3,
     false},
    {"SzRtTxt", u"SzRtTxt", u"TPSzT", u"0.05≦テキストボックス最大比率≦0.95　( OFF ⇒  Escキー )", 0.05, 0.95, 4, false},
    {"TPSAVr", u"SzVrTPAj", u"TPVSA", u"-15 <= Text+Pichr Size Ajast  <= 15  ( OFF -->  EscKey )", -15, 15, 0, true},
    {"TPSAMx", u"SzMxTPAj", u"TPMSA", u"-15 <= Text+Pichr Size Ajast  <= 15  ( OFF -->  EscKey )", -15, 15, 2, true},
};

const SizePrompt* promptByMenu(const char* menu) {
    for (const SizePrompt& p : kPrompts)
        if (std::string(p.menu) == menu) return &p;
    return nullptr;
}

// A number typed into a size prompt; false when there is none.
bool typedNumber(const std::u16string& t, double& v) {
    size_t p = 0;
    while (p < t.size() && (t[p] == u' ' || t[p] == u'\t')) ++p;
    if (p < t.size() && (t[p] == u'+' || t[p] == u'-')) ++p;
    if (p >= t.size() || !((t[p] >= u'0' && t[p] <= u'9') || t[p] == u'.')) return false;
    v = leadingValue(t);
    return std::isfinite(v);
}
}  // namespace

void SettingsUi::buildLayoutUi() {
    lastLayout_ = std::make_unique<LayoutOut>();
    QMenu* lay = w_.topMenu("MnWindow", QStringLiteral("ウィンドウ(&Y)"));
    auto add = [&](const char* name, const QString& caption, QKeySequence key, std::function<void()> f) {
        QAction* a = lay->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(a, &QAction::triggered, this, [f] { f(); });
    };
    auto addL = [&](const char* name, const QString& caption, int key, int request) {
        add(name, caption, QKeySequence(Qt::CTRL | key), [this, request] { layoutMenu(request); });
    };
    addL("SzSml", QStringLiteral("縮小 (&4)"), Qt::Key_F4, 5);
    addL("SzStn", QStringLiteral("標準 (&5)"), Qt::Key_F5, 0);
    addL("SzLrg", QStringLiteral("最大 (&6)"), Qt::Key_F6, 2);
    addL("SzPctr", QStringLiteral("ピクチャーボックス最大 (&7)"), Qt::Key_F7, 3);
    addL("SzTxt", QStringLiteral("テキストボックス最大 (&8)"), Qt::Key_F8, 4);
    addL("SzIcn", QStringLiteral("アイコン化 (&9)"), Qt::Key_F9, 1);
    lay->addSeparator();
    auto addP = [&](const char* name, const QString& caption, QKeySequence key = {}) {
        add(name, caption, key, [this, name] { openSizePrompt(name); });
    };
    addP("SzSmall", QStringLiteral("縮小サイズの変更 (&S)"));
    addP("SzScrMd", QStringLiteral("標準サイズの変更 (&M)"), QKeySequence(Qt::CTRL | Qt::Key_W));
    addP("SzXYRt", QStringLiteral("縮小標準の縦横比率 (&R)　　Alt+W"), QKeySequence(Qt::ALT | Qt::Key_W));
    QMenu* rt = lay->addMenu(QStringLiteral("テキストボックスの比率 (&T)"));
    std::swap(lay, rt);
    addP("SzRtSml", QStringLiteral("縮小 (&4)"));
    addP("SzRtStn", QStringLiteral("標準 (&5)"));
    addP("SzRtLrg", QStringLiteral("最大 (&6)"));
    addP("SzRtPctr", QStringLiteral("ピクチャーボックス最大 (&7)"));
    addP("SzRtTxt", QStringLiteral("テキストボックス最大 (&8)"));
    std::swap(lay, rt);
    addP("TPSAVr", QStringLiteral("ボックスの高さ調整  縮小・標準 (&V)"));
    addP("TPSAMx", QStringLiteral("ボックスの高さ調整  最大 (&X)"));

    PromptBox* in = w_.textUi() ? w_.textUi()->TInput : nullptr;
    if (in)
        for (const SizePrompt& p : kPrompts) {
            const SizePrompt* sp = &p;
            in->modes.add(p.mode, [this, sp](const std::u16string& t) {
                double v = 0;
                if (!typedNumber(t, v)) {
                    m_.ui.setCaption(LblId::L2, std::u16string(sp->message) + u"  数値を入力");
                    return;
                }
                if (!m_.menuOpBegin()) return;
                if (!sp->isSigned) v = std::fabs(v);
                if (std::u16string(sp->key) == u"ScrMd") v = clampScrMd(v);
                else v = std::clamp(v, sp->lo, sp->hi);
                settings_->setNum(sp->key, v);
                int layout = sp->layout;
                if (layout < 0) layout = m_.ui.layout.WndLayout == 5 ? 5 : 0;
                m_.menuOpEnd();
                applyLayout(layout);
                // The prompt keeps the focus: values can be tried in turn.
                if (PromptBox* box = w_.textUi()->TInput) {
                    box->setText(qs(iniNumText(v)));
                    box->selectAll();
                    box->setFocus();
                    m_.ui.setCaption(LblId::L2, sp->message);
                }
            });
        }
    // The end button at the top right, above the text box.
    if (auto* v = qobject_cast<QVBoxLayout*>(w_.centralWidget() ? w_.centralWidget()->layout() : nullptr)) {
        auto* strip = new QWidget(w_.centralWidget());
        strip->setObjectName(QStringLiteral("BEndBar"));
        auto* h = new QHBoxLayout(strip);
        h->setContentsMargins(0, 0, 0, 0);
        h->addStretch(1);
        bEnd_ = new QPushButton(QStringLiteral("終了"), strip);
        bEnd_->setObjectName(QStringLiteral("BEnd"));
        bEnd_->setFocusPolicy(Qt::NoFocus);
        h->addWidget(bEnd_);
        v->insertWidget(0, strip);
        connect(bEnd_, &QPushButton::clicked, this, [this] { FlEnd(); });
    }
    w_.installEventFilter(this);
    w_.TFX->viewport()->installEventFilter(this);
    if (QLabel* l1 = w_.label(LblId::L1)) l1->installEventFilter(this);
}

void SettingsUi::openSizePrompt(const char* menu) {
    const SizePrompt* p = promptByMenu(menu);
    PromptBox* box = w_.textUi() ? w_.textUi()->TInput : nullptr;
    if (!p || !box) return;
    if (!m_.menuOpBegin()) return;
    double v = settings_->num(p->key);
    if (p->isSigned && v == 15) v = 4;  // 15 is "automatic"
    // 585 twips wide, 0.2 label heights above Lbl1 and right of the text box's edge.
    const double lblH = lastLayout_->units.LblH > 0 ? lastLayout_->units.LblH : 250;
    box->setFixedWidth(std::max(60, static_cast<int>(std::lround(585 / tpp_))));
    QWidget* l1 = w_.label(LblId::L1);
    QWidget* central = w_.centralWidget();
    QPoint at(0, 0);
    if (l1 && central) {
        const QPoint l1At = l1->mapTo(central, QPoint(0, 0));
        const QPoint tfxAt = w_.TFX->mapTo(central, QPoint(0, 0));
        at = QPoint(tfxAt.x() + static_cast<int>(0.2 * lblH / tpp_),
                    l1At.y() - static_cast<int>(0.2 * lblH / tpp_) - box->sizeHint().height());
        if (at.y() < 0) at.setY(0);
    }
    box->open(p->mode, qs(iniNumText(v)), p->message, at);
    m_.menuOpEnd();
}

// FrmSz on the window's screen (twips per pixel from its logical DPI).
void SettingsUi::applyLayout(int request, int mode) {
    QScreen* sc = w_.screen() ? w_.screen() : QGuiApplication::primaryScreen();
    if (!sc) return;
    tpp_ = 1440.0 / sc->logicalDotsPerInch();
    const double tpp = tpp_;
    const QRect av = sc->availableGeometry();
    LayoutIn in;
    in.scrW = av.width() * tpp;
    in.scrH = av.height() * tpp;
    // A display change while running: the label units again, with the larger font.
    in.units = labelUnits(in.scrW, in.scrH, scrnW_ != 0 && scrnW_ != in.scrW);
    scrnW_ = in.scrW;
    in.frameH = (w_.geometry().top() - w_.frameGeometry().top()) * tpp;
    for (auto [key, dst] : {std::pair{u"ScrMd", &in.ScrMd},
                            {u"SmlSz", &in.SmlSz},
                            {u"WndXY", &in.WndXY},
                            {u"TPSzS", &in.TPSzS},
                            {u"TPSz0", &in.TPSz0},
                            {u"TPSzL", &in.TPSzL},
                            {u"TPSzP", &in.TPSzP},
                            {u"TPSzT", &in.TPSzT},
                            {u"TPVSA", &in.TPVSA},
                            {u"TPMSA", &in.TPMSA}})
        *dst = settings_->num(key);
    in.current = m_.ui.layout.WndLayout;
    in.bfr05 = bfr05_;
    in.bfr234 = bfr234_;
    in.maximized = w_.isMaximized();
    // The whole window with its frame, as the rectangles FrmSz gives back.
    const QRect fg = w_.frameGeometry();
    in.window = Rect{(fg.x() - av.x()) * tpp, (fg.y() - av.y()) * tpp, fg.width() * tpp, fg.height() * tpp};
    LayoutOut o = FrmSz(in, request, mode);
    bfr05_ = o.bfr05;
    bfr234_ = o.bfr234;
    m_.ui.layout.WndLayout = static_cast<int16_t>(o.WndSt);
    *lastLayout_ = o;
    applying_ = true;
    // Labels and the input line take the label height and font size.
    QFont f = w_.label(LblId::L1)->font();
    f.setPointSizeF(o.units.font);
    const int lblPx = std::max(12, static_cast<int>(std::lround(o.units.LblH / tpp)));
    int rowPx = lblPx;
    for (const char* bar : {"LblBar1", "LblBar2"})
        if (QWidget* b = w_.findChild<QWidget*>(QString::fromLatin1(bar))) {
            for (QLabel* l : b->findChildren<QLabel*>()) {
                l->setFont(f);
                rowPx = std::max(rowPx, l->sizeHint().height());  // never clipped
            }
        }
    for (const char* bar : {"LblBar1", "LblBar2"})
        if (QWidget* b = w_.findChild<QWidget*>(QString::fromLatin1(bar))) b->setFixedHeight(rowPx);
    w_.BxTxD->setMinimumHeight(20);  // the data box shares the graph area's room and may be small
    if (w_.textUi() && w_.textUi()->TInput) {
        w_.textUi()->TInput->setFont(f);
        w_.textUi()->TInput->setFixedHeight(std::max(lblPx + 4, w_.textUi()->TInput->sizeHint().height()));
    }
    // The timer labels in the status bar and the coordinate boxes take the
    // label height and font too; the end button 1.25 label heights.
    for (LblId id : {LblId::L10, LblId::L11, LblId::L12})
        if (QLabel* l = w_.label(id)) {
            l->setFont(f);
            l->setFixedHeight(std::max(lblPx, l->sizeHint().height()));
        }
    for (const char* name : {"TXYZ1", "TXYZ2", "TXYZ3"})
        if (auto* e = w_.findChild<QWidget*>(QString::fromLatin1(name))) {
            e->setFont(f);
            e->setFixedHeight(std::max(lblPx + 4, e->sizeHint().height()));
        }
    if (bEnd_) {
        bEnd_->setFont(f);
        const int h = std::max(static_cast<int>(std::lround(1.25 * o.units.LblH / tpp)), bEnd_->sizeHint().height());
        bEnd_->setFixedHeight(h);
        if (QWidget* strip = bEnd_->parentWidget()) {
            strip->setFixedHeight(h);
            // Its right edge LblW x S inside the text box's right edge.
            if (strip->layout())
                strip->layout()->setContentsMargins(
                    0, 0, static_cast<int>(std::lround((o.TFX.right() - o.BEnd.right()) / tpp)), 0);
        }
    }
    if (o.parked) {
        const QPoint to(av.x() + qRound(o.window.left / tpp), av.y() + qRound(o.window.top / tpp));
        // Where windows cannot place themselves (Wayland) parking minimises;
        // elsewhere a move the window system ignored does the same.
        const std::string platform = QGuiApplication::platformName().toStdString();
        if (!movesIgnored(platform)) w_.move(to);
        if (parkingMinimises(platform, to.x(), to.y(), w_.pos().x(), w_.pos().y())) w_.showMinimized();
        applying_ = false;
        return;
    }
    if (o.maximized) {
        if (!w_.isMaximized()) w_.showMaximized();
    } else {
        if (w_.isMaximized() || w_.isMinimized()) w_.showNormal();
        const QRect r(av.x() + qRound(o.window.left / tpp), av.y() + qRound(o.window.top / tpp),
                      qRound(o.window.width / tpp), qRound(o.window.height / tpp));
        // The rectangle is the whole window: the frame around the client area comes off.
        const QSize frame = w_.frameGeometry().size() - w_.geometry().size();
        w_.resize(r.size() - frame);
        w_.move(r.topLeft());
    }
    applying_ = false;
    placeBoxes();
    // The graph area's scale starts again; Lbl4 is emptied.
    m_.ui.setCaption(LblId::L4, u"");
}

// The boxes share the client area as the layout computed: the text box
// and the graph area in the computed proportion, the label rows between.
void SettingsUi::placeBoxes() {
    if (!lastLayout_ || lastLayout_->TFX.height + lastLayout_->BxPctrF.height <= 0) return;
    auto* split = w_.findChild<QSplitter*>(QStringLiteral("FMainSplit"));
    if (!split || split->count() < 4) return;
    const int total = split->height();
    QList<int> sizes = split->sizes();
    int fixed = 0;
    for (int i : {1, 3}) fixed += split->widget(i)->height() + split->handleWidth();
    const int boxes = std::max(2, total - fixed - split->handleWidth());
    const double t = lastLayout_->TFX.height, g = lastLayout_->BxPctrF.height;
    const int tPx = static_cast<int>(std::lround(boxes * t / (t + g)));
    sizes[0] = tPx;
    sizes[1] = split->widget(1)->height();
    sizes[2] = boxes - tPx;
    sizes[3] = split->widget(3)->height();
    split->setSizes(sizes);
}

void SettingsUi::layoutMenu(int request) {
    if (m_.PgON != Pg::Idle && !codeHalt(m_.HLTON)) {
        m_.ui.setCaption(LblId::L2, u"プログラム終了かコード一時停止が必要");
        m_.ui.setCaption(LblId::L4, u"プログラム終了かコード一時停止が必要");
        return;
    }
    if (m_.Busy) return;
    // An open prompt closes.
    if (w_.textUi() && w_.textUi()->TInput && w_.textUi()->TInput->isVisible()) w_.textUi()->TInput->dismiss();
    layoutByProgram(request);
}

void SettingsUi::layoutByProgram(int request) {
    if (request == 1) {
        applyLayout(5);
        QTimer::singleShot(10, this, [this] { applyLayout(1); });
        return;
    }
    applyLayout(request);
}

// The user minimised, restored or maximised the window through its frame.
void SettingsUi::windowStateChanged() {
    if (applying_ || shutDown_) return;
    if (w_.isMinimized()) return;
    LayoutIn in;
    in.current = m_.ui.layout.WndLayout;
    in.bfr05 = bfr05_;
    in.bfr234 = bfr234_;
    const int request = resizeRequest(in, w_.isMaximized());
    // After the state change has settled.
    QTimer::singleShot(0, this, [this, request] {
        if (!shutDown_ && !applying_) applyLayout(request, 1);
    });
}

}  // namespace miqor
