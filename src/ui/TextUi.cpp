/*
 * Connects the main window's text boxes to the text memories and look settings held by the
 * machine. The constructor adds the File, Memory, Edit and Init menu items, the prompt modes that
 * show a memory, and the change tracking of the main text box. Almost every action runs through
 * guarded, which brackets the work with the machine's menu-operation calls and then flushes the
 * picture box. The font and colours live in the machine's configuration: each change is written
 * there, and applyLook copies the values onto both text boxes. pageKeys and the data-box click
 * filter turn keys and clicks into page moves and clearing.
 */
#include "ui/TextUi.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "graphics/Fonts.h"
#include "ui/FMain.h"
#include "ui/PromptBox.h"
#include "platform/QtText.h"

namespace miqor {

namespace {
// Color keeps red in the low byte, green in the next and blue in the third, so 0x0000FF is pure
// red; fromQColor packs the channels the same way.
QColor qcolor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
Color fromQColor(const QColor& q) {
    return static_cast<Color>(q.red()) | (static_cast<Color>(q.green()) << 8) | (static_cast<Color>(q.blue()) << 16);
}
// Uses only the low 24 bits, in upper-case hex without leading zeros, so 0x0000FF gives "FF".
std::u16string hex(Color c) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", c & 0xFFFFFFu);
    return u16(b);
}
// Full-width digits for the copy-menu captions; index 0 belongs to memory 1.
const char16_t* kWide[] = {u"１", u"２", u"３"};

// The fixed-pitch Japanese system fonts become the installed fixed-pitch
// CJK font (program texts line up); other names as for the graph area.
QString textFontFamily(const std::u16string& name) {
    if (name == u"ＭＳ 明朝" || name == u"ＭＳ ゴシック" || name == u"MS Mincho" || name == u"MS Gothic")
        return QStringLiteral("Noto Sans Mono CJK JP");
    return qs(substituteFontName(name));
}
}  // namespace

TextUi::TextUi(FMain& w) : QObject(&w), w_(w), m_(w.machine()) {
    // The prompt box is shared by the two memory-display modes below.
    TInput = new PromptBox(w);
    txtMDir_ = QDir::homePath();

    // The dialogs are non-native, and a non-empty name is joined to the folder to preselect it. A
    // null string from the dialog means cancelled, which the callers check with isNull.
    fileDialog = [this](bool save, const QString& dir, const QString& name, const QString& filter) {
        QString start = name.isEmpty() ? dir : QDir(dir).filePath(name);
        QFileDialog::Options o = QFileDialog::DontUseNativeDialog;
        return save ? QFileDialog::getSaveFileName(&w_, QString(), start, filter, nullptr, o)
                    : QFileDialog::getOpenFileName(&w_, QString(), start, filter, nullptr, o);
    };

    // Prompt modes of the text memories.
    TInput->modes.add(u"MTxtShw", [this](const std::u16string& t) {
        // promptMemoryNo turns the typed text into a memory number. Focus and selection return to
        // the prompt so another number can be typed at once.
        int n = promptMemoryNo(t);
        guarded([&] { m_.tb.MShwTxt(n); });
        TInput->setFocus();  // several memories can be looked at in turn
        TInput->selectAll();
    });
    TInput->modes.add(u"MDTxtShw", [this](const std::u16string& t) {
        int n = promptMemoryNo(t);
        guarded([&] { m_.tb.MShwDTxt(n); });
        TInput->setFocus();
        TInput->selectAll();
    });

    // A change by the user marks the text as changed; texts put in by the
    // program (pages, memories) do not.
    connect(w_.TFX, &QPlainTextEdit::textChanged, this, [this] {
        // settingMainText_ is set while the program fills the box, so those changes are not
        // marked. The argument tells userEdited whether the box still holds text.
        if (w_.settingMainText_) return;
        m_.tb.userEdited(!w_.TFX->document()->isEmpty());
    });
    w_.BxTxD->viewport()->installEventFilter(this);  // Shift+Ctrl+click clears the data box

    // ---- menus -------------------------------------------------------------
    auto add = [&](QMenu* menu, const QString& name, const QString& caption, QKeySequence key, auto fn) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    // Adds the items from `from` up to 3, with object names built from the prefix and captions
    // such as "TxtM2 (&2)". The save menu starts at 0 so TxtM0 can be saved; the others start at
    // 1.
    auto numbered = [&](QMenu* sub, const char* prefix, int from, auto fn) {
        for (int n = from; n <= 3; ++n)
            add(sub, QString::fromLatin1(prefix).arg(n), QStringLiteral("TxtM%1 (&%1)").arg(n), {}, [fn, n] { fn(n); });
    };

    QMenu* file = w_.topMenu("MenuFile", QStringLiteral("ファイル(&F)"));
    numbered(file->addMenu(QStringLiteral("テキストファイルをメモリに記録 (&M)")), "TxtFM%1Opn", 1,
             [this](int n) { TxtFlOpnMCmDlg(n); });
    numbered(file->addMenu(QStringLiteral("テキストメモリを保存 (&S)")), "TxtFM%1Sv", 0,
             [this](int n) { TxtSvMCmDlg(n); });

    QMenu* mem = w_.topMenu("MenuMemory", QStringLiteral("メモリ(&M)"));
    numbered(mem->addMenu(QStringLiteral("メモリにテキスト( TxBx )を記録 (&R)")), "TxtRc%1", 1,
             [this](int n) { guarded([&] { m_.tb.MRcTxt(n); }); });
    numbered(mem->addMenu(QStringLiteral("メモリにテキスト( DtTxBx )を追記 (&A)")), "DtTxtAdd%1", 1,
             [this](int n) { guarded([&] { m_.tb.MAddDtTxt(n); }); });
    mem->addSeparator();
    add(mem, QStringLiteral("MmryTxtShw"), QStringLiteral("TxtM データを TxtBox に表示 (&T)"),
        QKeySequence(Qt::CTRL | Qt::Key_T), [this] { MmryTxtShw(); });
    add(mem, QStringLiteral("MmryDTxtShw"), QStringLiteral("TxtM データを DtTxtBox に表示 (&D)"), {},
        [this] { MmryDTxtShw(); });
    mem->addSeparator();
    QMenu* cpy = mem->addMenu(QStringLiteral("TxtM0 をコピー (&C)"));
    for (int n = 1; n <= 3; ++n)
        add(cpy, QStringLiteral("TxtM0CpyM%1").arg(n),
            QStringLiteral("TxtM") + qs(kWide[n - 1]) + QStringLiteral(" にコピー (&%1)").arg(n), {},
            [this, n] { guarded([&] { m_.tb.TxtM0Cpy(n); }); });
    mem->addSeparator();
    add(mem, QStringLiteral("TxtMINITr"), QStringLiteral("テキストメモリ(TxtM0～3) 消去 (&Z)"), {},
        [this] { guarded([&] { m_.tb.TxtMINI(); }); });

    QMenu* ed = w_.topMenu("MenuEdit", QStringLiteral("編集(&E)"));
    ed->addSeparator();
    add(ed, QStringLiteral("TxBxRcClpBData"), QStringLiteral("クリップボードから TxBx にコピー (&V)"), {},
        [this] { guarded([&] { m_.tb.TxBxRcClpBData(); }); });
    add(ed, QStringLiteral("TxBxAllPgClpBRc"), QStringLiteral("TxBx の全ページをクリップボードにコピー (&A)"), {},
        [this] { guarded([&] { m_.tb.TxBxAllPgClpBRc(); }); });
    add(ed, QStringLiteral("DtTxtExchngTxt"), QStringLiteral("TxBx と DtTxBx の交換 (&X)  Alt+X"),
        QKeySequence(Qt::ALT | Qt::Key_X), [this] { guarded([&] { m_.tb.DtTxtExchngTxt(); }, true); });
    add(ed, QStringLiteral("TxtBxClrTr"), QStringLiteral("TxBx クリア (&L)"), {},
        [this] { guarded([&] { m_.tb.TxtBxClrTr(); }, true); });
    add(ed, QStringLiteral("DtTxtClr"), QStringLiteral("DtTxBx クリア (&K)"), {},
        [this] { guarded([&] { m_.tb.DtTxtClr(); }); });
    add(ed, QStringLiteral("DtTxtBxVw"), QStringLiteral("DtTxBx 表示 (&D)"), {}, [this] { showDataBox(true); });
    add(ed, QStringLiteral("DtTxtBxVwN"), QStringLiteral("DtTxBx 非表示 (&H)"), {}, [this] { showDataBox(false); });
    ed->addSeparator();
    add(ed, QStringLiteral("TxtFont"), QStringLiteral("TxBx フォント (&F)"), {}, [this] { TxtFont(); });
    add(ed, QStringLiteral("TxtFntColor"), QStringLiteral("TxBx 文字色 (&O)"), {}, [this] { TxtFntColor(); });
    add(ed, QStringLiteral("TxtBkColor"), QStringLiteral("TxBx 背景色 (&B)"), {}, [this] { TxtBkColor(); });

    QMenu* ini = w_.topMenu("MenuInit", QStringLiteral("初期化(&I)"));
    add(ini, QStringLiteral("TxtINITr"), QStringLiteral("TxtBx(文字色, 背景色, フォント) 初期化 (&T)"), {},
        [this] { TxtINITr(); });

    applyLook();
}

void TextUi::guarded(const std::function<void()>& op, bool idleOnly) {
    // When menuOpBegin refuses, both the work and menuOpEnd are skipped. Otherwise the picture box
    // is flushed after the end so any drawing done shows.
    if (!m_.menuOpBegin(idleOnly)) return;
    op();
    m_.menuOpEnd();
    w_.BxPctrF->flushIfDirty();
}

// ---------------------------------------------------------------------------
void TextUi::TxtFlOpnMCmDlg(int n) {
    guarded([&] {
        QString path = fileDialog(
            false, txtMDir_, QString(),
            QStringLiteral("All( *.* ) (*);;TXT, INI, CSV (*.Txt *.TXT *.txt *.Ini *.INI *.ini *.Csv *.CSV *.csv)"));
        // A cancelled dialog clears the L2 caption and tells the machine. txtMDir_ moves to the
        // file's folder only when TxtFMOpnTr succeeds, so the next dialog starts where the last
        // good file was.
        if (path.isNull()) {
            w_.setCaption(LblId::L2, u"");
            m_.dialogCancelled();
            return;
        }
        if (m_.tb.TxtFMOpnTr(n, us(path))) txtMDir_ = QFileInfo(path).absolutePath();
    });
}

void TextUi::TxtSvMCmDlg(int n) {
    guarded([&] {
        // n comes from the menu, 0 to 3, and indexes the memories directly.
        auto i = static_cast<size_t>(n);
        if (m_.tb.TxtM[i].empty()) {
            w_.setCaption(LblId::L2, u"TxtM" + longText16(n) + u" に文字がない");
            return;
        }
        // The proposed file is TxtM<n>.TXT in the home folder unless the memory has a name. Then
        // its file name is used, and its folder only when the name contains a slash: "notes.txt"
        // is proposed in the home folder, "/tmp/a.txt" as /tmp/a.txt.
        QString dir = QDir::homePath(), name = QStringLiteral("TxtM%1.TXT").arg(n);
        if (!m_.tb.TxtMName[i].empty()) {
            QFileInfo fi(qs(m_.tb.TxtMName[i]));
            name = fi.fileName();
            if (qs(m_.tb.TxtMName[i]).contains(QLatin1Char('/'))) dir = fi.absolutePath();
        }
        QString path = fileDialog(true, dir, name, QStringLiteral("All ( *.* ) (*)"));
        if (path.isNull()) {
            w_.setCaption(LblId::L2, u"");
            m_.dialogCancelled();
            return;
        }
        if (m_.tb.TxtFMSvTr(n, us(path))) txtMDir_ = QFileInfo(path).absolutePath();
    });
}

void TextUi::MmryTxtShw() {
    // The prompt is placed 4 pixels inside the picture box's top-left corner, in the central
    // widget's coordinates, with 0 as the starting text.
    QPoint at = w_.BxPctrF->mapTo(w_.centralWidget(), QPoint(4, 4));
    TInput->open(u"MTxtShw", QStringLiteral("0"), u"TxtM データを TxtBox に表示　( OFF ⇒  Escキー )", at);
}

void TextUi::MmryDTxtShw() {
    QWidget* l1 = w_.label(LblId::L1);
    // The prompt is placed 2 pixels below the bottom edge of label L1.
    QPoint at = l1->mapTo(w_.centralWidget(), QPoint(0, l1->height() + 2));
    TInput->open(u"MDTxtShw", QStringLiteral("0"), u"TxtM データを DtTxtBox に表示　( OFF ⇒  Escキー )", at);
}

void TextUi::showDataBox(bool on) {
    if (on) {
        w_.showDataText();
    } else {
        w_.hideDataText();
        // Hiding the data box moves the focus to the main text box when that box is shown.
        if (w_.TFX->isVisible()) w_.TFX->setFocus();
    }
}

// ---------------------------------------------------------------------------
// Look of the text boxes.

void TextUi::applyLook() {
    QFont f(textFontFamily(m_.cfg.TFnNm));
    // A size of zero or less falls back to 12 points, and the tab setting is clamped to 1..1000.
    f.setPointSizeF(m_.cfg.TFnSz > 0 ? m_.cfg.TFnSz : 12);
    FontStyle s = styleFromCode(m_.cfg.TFnOt);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setStrikeOut(s.strikeout);
    long tab = m_.cfg.TbStp < 1 ? 1 : (m_.cfg.TbStp > 1000 ? 1000 : m_.cfg.TbStp);
    // Both boxes get the same font, colours and tab stops. A tab stop is the average character
    // width times TbStp over 4, so TbStp 8 with an average width of 7 pixels gives 14 pixels.
    for (QPlainTextEdit* e : {w_.TFX, w_.BxTxD}) {
        e->setFont(f);
        QPalette p = e->palette();
        p.setColor(QPalette::Text, qcolor(m_.cfg.TFClr));
        p.setColor(QPalette::Base, qcolor(m_.cfg.TBClr));
        e->setPalette(p);
        // Tab stops are given in quarters of the average character width.
        e->setTabStopDistance(QFontMetricsF(f).averageCharWidth() * static_cast<double>(tab) / 4.0);
    }
}

void TextUi::TxtINITr() {
    guarded([&] {
        // The configuration's text look is reset first and then applied to the boxes.
        m_.cfg.resetTextLook();
        applyLook();
        w_.setCaption(LblId::L2, u"TxtBx(文字色, 背景色, フォント)を初期化");
    });
}

void TextUi::lookMessage(bool background) {
    // The caption shows the font size and then either the background or the text colour in hex; a
    // text colour of 0x0000FF shows as TFClr=FF.
    w_.setCaption(LblId::L2, u"  TFnSz=" + numText16(m_.cfg.TFnSz) + u"  " + (background ? u"TBClr=" : u"TFClr=") +
                                 hex(background ? m_.cfg.TBClr : m_.cfg.TFClr));
}

void TextUi::TxtFont() {
    guarded([&] {
        bool ok = false;
        // Starts from the main box's current font. The chosen family, point size and style code
        // built from bold, italic, underline and strike-out are stored before the look is applied.
        QFont chosen = QFontDialog::getFont(&ok, w_.TFX->font(), &w_, QString(), QFontDialog::DontUseNativeDialog);
        if (!ok) return;  // cancelled: nothing changes
        FontStyle s{chosen.bold(), chosen.italic(), chosen.underline(), chosen.strikeOut()};
        m_.cfg.setTextFont(us(chosen.family()), chosen.pointSizeF(), styleCode(s));
        applyLook();
        lookMessage(false);
    });
}

void TextUi::TxtFntColor() {
    guarded([&] {
        // Starts from the current text colour. An invalid colour means the dialog was cancelled,
        // and nothing changes.
        QColor c = QColorDialog::getColor(qcolor(m_.cfg.TFClr), &w_, QString(), QColorDialog::DontUseNativeDialog);
        if (!c.isValid()) return;
        m_.cfg.setTextForeColor(fromQColor(c));
        applyLook();
        lookMessage(false);
    });
}

void TextUi::TxtBkColor() {
    guarded([&] {
        QColor c = QColorDialog::getColor(Qt::white, &w_, QString(), QColorDialog::DontUseNativeDialog);
        // An invalid colour means cancelled, and the look is left as it was.
        if (!c.isValid()) return;
        m_.cfg.setTextBackColor(fromQColor(c));
        applyLook();
        lookMessage(true);
    });
}

bool TextUi::eventFilter(QObject* obj, QEvent* ev) {
    // Only a Shift+Ctrl left click, without Alt, clears the data box, and that click is consumed.
    if (obj == w_.BxTxD->viewport() && ev->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(ev);
        Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (e->button() == Qt::LeftButton && mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
            guarded([&] { m_.tb.DtTxtClr(); });
            return true;
        }
    }
    return QObject::eventFilter(obj, ev);
}

// ---------------------------------------------------------------------------
bool TextUi::pageKeys(QKeyEvent* k) {
    // Page Up, Page Down, Home and End become 0 to 3; any other key is left unhandled here.
    Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int which;
    switch (k->key()) {
        case Qt::Key_PageUp: which = 0; break;
        case Qt::Key_PageDown: which = 1; break;
        case Qt::Key_Home: which = 2; break;
        case Qt::Key_End: which = 3; break;
        default: return false;
    }
    // The text counts as paged when TFXPage is 1 or more.
    const bool paged = m_.tb.TFXPage >= 1;
    // With Ctrl alone, Page Up and Page Down always go to pageKey, even in an unpaged text; Home
    // and End go there only when the text is paged.
    if (mods == Qt::ControlModifier) {
        // Unpaged, Ctrl+Home and Ctrl+End keep their usual meaning.
        if (!paged && which >= 2) return false;
        m_.tb.pageKey(which, false);
        return true;
    }
    // Shift+Alt works only in a paged text and passes true to pageKey. Any other modifier
    // combination returns false.
    if (mods == (Qt::ShiftModifier | Qt::AltModifier)) {
        if (!paged) return false;
        m_.tb.pageKey(which, true);
        return true;
    }
    return false;
}

}  // namespace miqor
