/*
 * Wires the serial-line subsystem Comm into the calculation window. CommUi builds Comm on the
 * window's machine, its own serial port and a host whose openFile shows the toolkit's file dialog,
 * registers it among the machine's subsystems, and routes the host's two timer ticks to Comm. It
 * adds the communication and initialisation menus and the Alt send keys; most items run through
 * guarded, which brackets the operation with menuOpBegin and menuOpEnd and then flushes the
 * picture box. The cipher input opens a prompt above the first label and passes its text to Comm,
 * whose help is drawn on the canvas and, when too large, also shown in a tool window.
 */
#include "ui/CommUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "comm/Comm.h"
#include "comm/Neighbours.h"
#include "engine/Machine.h"
#include "ui/FMain.h"
#include "ui/GraphView.h"
#include "ui/PromptBox.h"
#include "ui/TextUi.h"

namespace miqor {

// Takes the text as caption|patterns pairs and joins them with ";;". Example: "All ( *.*
// )|*.*|TXT|*.Txt|" splits into five parts, the last one empty; the loop takes pairs 0–1 and 2–3
// and stops at 4 because 4+1 is not below 5, giving "All ( *.* ) (*.*);;TXT (*.Txt)". A trailing
// caption without patterns is dropped.
QString qtFileFilter(const std::u16string& filter) {
    QStringList parts = QString::fromStdU16String(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pats = parts[i + 1];
        // Qt separates the patterns of one filter by blanks, so semicolons between patterns become
        // spaces.
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i].trimmed() + QStringLiteral(" (") + pats + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::string> WindowCommHost::openFile(const std::u16string& filter, const std::string& folder) {
    QString f = QFileDialog::getOpenFileName(&w_, QString(), QString::fromStdString(folder), qtFileFilter(filter),
                                             nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns a null string, reported as no file.
    if (f.isNull()) return std::nullopt;
    return f.toStdString();
}

// comm_ is made in the body, after port_ and host_ are constructed, because Comm is built on both.
CommUi::CommUi(FMain& w) : QObject(&w), w_(w), m_(w.machine()), host_(w) {
    comm_ = std::make_unique<Comm>(m_, port_, host_);
    // What a tick or an operation printed shows at once.
    host_.tick1 = [this] {
        comm_->Timer1Tick();
        w_.BxPctrF->flushIfDirty();
    };
    host_.tick2 = [this] {
        comm_->Timer2Tick();
        w_.BxPctrF->flushIfDirty();
    };
    connectCommNeighbours(host_, m_);
    // The cipher input opens in the layout with the largest picture box.
    host_.onCipherLayout = [this] {
        if (auto* a = w_.findChild<QAction*>(QStringLiteral("SzPctr"))) a->trigger();
        // The help is printed next: on the picture box at its new size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    host_.onCipherHelp = [this](const std::vector<std::u16string>& lines) { showCipherHelp(lines); };
    // Registered here and removed in the destructor, after shutdown.
    m_.subs.add(comm_.get());
    comm_->reloadSettings(m_);

    QMenu* menu = w.topMenu("MenuComm", QStringLiteral("通信 (&R)"));
    menu->menuAction()->setObjectName(QStringLiteral("TtlRS232C"));
    // Each item gets an object name and, when a key is given, a shortcut valid anywhere in the
    // window; f is copied into the connection because the argument ends with this call, and the
    // trigger runs through guarded.
    auto add = [&](QMenu* mm, const char* name, const QString& caption, const QKeySequence& key,
                   std::function<void()> f) {
        QAction* a = mm->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, [this, f] { guarded(f); });
        return a;
    };
    // The items capture this Comm by reference; their connections have this object as context, so
    // Qt drops them when CommUi is destroyed, together with comm_.
    Comm& c = *comm_;
    // The same CmmcStrt serves the three start items and the item further down, each with its own
    // integer argument (0, 1, 2 and 3).
    add(menu, "CmmAtCnRcvRSMdTr", QStringLiteral("受信開始(RS-232C) (&S)  (送信 Alt+S, Alt+B)"), {},
        [&c] { c.CmmcStrt(0); });
    add(menu, "CmmAtCnRcvCmndMdTr", QStringLiteral("受信開始(コマンドモード) (&M)  (送信 Alt+M)"), {},
        [&c] { c.CmmcStrt(1); });
    add(menu, "CmmAtCnRcvDtMdTr", QStringLiteral("受信開始(データモード) (&G) (送信 Alt+S, Alt+B)"), {},
        [&c] { c.CmmcStrt(2); });
    menu->addSeparator();
    add(menu, "CmmMdmCmdTr", QStringLiteral("モデムに　+++ 　を送信 (&C)"),
        QKeySequence(QStringLiteral("Shift+Ctrl+C")), [&c] { c.CmmMdmCmnd(); });
    add(menu, "CmmMdmDtTr", QStringLiteral("モデムに ATO0 を送信 (&D)"), QKeySequence(QStringLiteral("Shift+Ctrl+D")),
        [&c] { c.CmmMdmDt(); });
    add(menu, "CmmMdmH1Tr", QStringLiteral("モデムに ATH1 を送信 (&1)"), {}, [&c] { c.CmmMdmH1(); });
    add(menu, "CmmMdmH0Tr", QStringLiteral("モデムに ATH0 を送信 (&0)"), {}, [&c] { c.CmmMdmH0(); });
    add(menu, "CmmMdmATr", QStringLiteral("モデムに ATA を送信 (&A)"), {}, [&c] { c.CmmMdmA(); });
    menu->addSeparator();
    // The conversions guard themselves.
    QAction* a1 = menu->addAction(QStringLiteral("テキストファイルに変換(DBCS) (&T)  BTxtTmp.TXT"));
    a1->setObjectName(QStringLiteral("CmmBBFTF"));
    // Not wrapped in guarded, but the picture box is still flushed so their output shows at once.
    connect(a1, &QAction::triggered, this, [this, &c] {
        c.CmmBBFTF();
        w_.BxPctrF->flushIfDirty();
    });
    QAction* a2 = menu->addAction(QStringLiteral("バイナリファイルに変換(DBCS) (&B)"));
    a2->setObjectName(QStringLiteral("CmmBTFBF"));
    connect(a2, &QAction::triggered, this, [this, &c] {
        c.CmmBTFBF();
        w_.BxPctrF->flushIfDirty();
    });
    menu->addSeparator();
    add(menu, "CmmcRcvRcTr", QStringLiteral("受信データ記録 (&K)"), {}, [&c] { c.CmmcRcvRc(); });
    add(menu, "CmmRcvDtMdRStTr", QStringLiteral("データ受信再開 (&R)"), {}, [&c] { c.CmmcStrt(3); });
    add(menu, "CmmRcvStp", QStringLiteral("データ受信中止 (&Z)"), QKeySequence(QStringLiteral("Shift+Ctrl+0")),
        [&c] { c.CmmRcvStp(); });
    add(menu, "CmmMdmLnOff", QStringLiteral("回線OFF (&X) ( \"回線OFF\"を送信して終了)"), {},
        [&c] { c.CmmMdmLnOff(); });
    add(menu, "CmmEndTr", QStringLiteral("通信終了 (&E)"), QKeySequence(QStringLiteral("Shift+Ctrl+Space")),
        [&c] { c.CmmEnd(); });

    // Sending keys, the cipher input.
    auto key = [&](const char* name, const char* seq, std::function<void()> f) {
        QAction* a = new QAction(&w);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(QString::fromLatin1(seq)));
        a->setShortcutContext(Qt::WindowShortcut);
        w.addAction(a);
        connect(a, &QAction::triggered, this, std::move(f));
    };
    key("CmmcSndT", "Alt+S", [this] { guarded([this] { comm_->CmmcSndSt(u"T"); }); });
    key("CmmcSndB", "Alt+B", [this] { guarded([this] { comm_->CmmcSndSt(u"B"); }); });
    key("CmmcSndMdm", "Alt+M", [this] { guarded([this] { comm_->CmmcSndSt(u"MdmSndC"); }); });
    // Opening the prompt is not guarded; the work happens only when its text is entered.
    key("BnryQ", "Alt+Q", [this] { openCipherInput(); });

    // The initialisation menu.
    QMenu* ini = w.topMenu("MenuInit", QStringLiteral("初期化(&I)"));
    QAction* r = ini->addAction(QStringLiteral("RS-232C 初期化 (&C)"));
    r->setObjectName(QStringLiteral("RS232CINI"));
    connect(r, &QAction::triggered, this, [this, &c] {
        c.RS232CINI();
        w_.BxPctrF->flushIfDirty();
    });

    // The mode name must match the one openCipherInput opens the prompt with; without the prompt
    // box no handler is registered and Alt+Q does nothing.
    if (w.textUi() && w.textUi()->TInput)
        w.textUi()->TInput->modes.add(u"BnryQ", [this](const std::u16string& t) {
            m_.StrtINI();
            comm_->cipherInput(t);
            w_.BxPctrF->flushIfDirty();
        });
}

// Members are destroyed after this body in reverse order, so comm_ goes before host_ and port_.
CommUi::~CommUi() {
    comm_->shutdown(m_);
    m_.subs.remove(comm_.get());
}

// When menuOpBegin refuses, the operation is skipped and nothing is flushed; menuOpEnd runs only
// after a successful begin.
void CommUi::guarded(const std::function<void()>& op) {
    if (!m_.menuOpBegin()) return;
    op();
    m_.menuOpEnd();
    w_.BxPctrF->flushIfDirty();
}

void CommUi::openCipherInput() {
    if (!w_.textUi() || !w_.textUi()->TInput) return;
    PromptBox* box = w_.textUi()->TInput;
    // Integer arithmetic: 750 / 15 is 50, times 10 gives a width of 500 pixels.
    box->setFixedWidth(750 / 15 * 10);
    QLabel* l1 = w_.label(LblId::L1);
    QWidget* central = w_.centralWidget();
    // The first label's top-left corner in the central widget's coordinates, moved up by the box's
    // preferred height so the box sits just above the label; without either widget the top-left
    // corner of the area.
    QPoint at = l1 && central ? l1->mapTo(central, QPoint(0, 0)) - QPoint(0, box->sizeHint().height()) : QPoint(0, 0);
    if (at.y() < 0) at.setY(0);
    // Opens empty in mode BnryQ, so entered text reaches the handler registered in the
    // constructor.
    box->open(u"BnryQ", QString(), u"", at);
}

}  // namespace miqor

namespace miqor {

// The help is printed on the graph area; when the area is too small for all
// of it (lines beyond the bottom are printed over, long ones cut at the
// right), it is also shown in a window of its own that wraps and scrolls.
void CommUi::showCipherHelp(const std::vector<std::u16string>& lines) {
    Canvas& cv = m_.cv;
    double height = 1.2 * cv.textHeight(u"A"), width = 0;
    for (const auto& l : lines) {
        height += cv.textHeight(l.empty() ? u" " : l);
        width = std::max(width, cv.textWidth(l));
    }
    // The scale width is taken without its sign; both limits must hold for the help to count as
    // fitting.
    bool fits = height <= 2000 && width <= std::abs(cv.scaleWidth());
    if (fits) {
        // A help window left open from an earlier, larger help is hidden.
        if (help_) help_->hide();
        return;
    }
    // Built once; help_ is a QPointer, so if the dialog is destroyed it reads null and a new one
    // is built here.
    if (!help_) {
        help_ = new QDialog(&w_, Qt::Tool);
        help_->setObjectName(QStringLiteral("CmmcQHelp"));
        help_->setWindowTitle(QStringLiteral("暗号通信準備"));
        auto* text = new QPlainTextEdit(help_);
        text->setObjectName(QStringLiteral("CmmcQHelpText"));
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, help_);
        buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
        // Closing hides the dialog rather than deleting it, so the next help reuses it.
        connect(buttons, &QDialogButtonBox::rejected, help_, &QDialog::hide);
        auto* box = new QVBoxLayout(help_);
        box->addWidget(text);
        box->addWidget(buttons);
        help_->resize(560, 360);
    }
    QStringList all;
    for (const auto& l : lines) all << QString::fromStdU16String(l);
    // Found again by the object name given at creation.
    auto* text = help_->findChild<QPlainTextEdit*>(QStringLiteral("CmmcQHelpText"));
    text->setPlainText(all.join(QLatin1Char('\n')));
    // Moves to the start so a reused window shows the new help from its top.
    text->moveCursor(QTextCursor::Start);
    help_->show();
    // Raises a window that was already open behind others.
    help_->raise();
}

}  // namespace miqor
