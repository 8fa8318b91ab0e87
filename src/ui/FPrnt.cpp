/*
 * Builds and drives the print window over the print subsystem. Every box, switch label and button
 * is generated from the subsystem's action list, and names_ maps each control back to its name so
 * that events can be routed by name. Input goes one way: pull copies box texts into the subsystem,
 * an operation runs by name through run, op, key or hint, then sync rewrites texts and enabled
 * states from the subsystem. source copies the text to print and the caret's line from the
 * calculation window before the operations that need it. Long work reports through a progress
 * callback that pumps events and can cancel, and the subsystem's visible flag decides, in sync,
 * whether the window stays shown.
 */
#include "ui/FPrnt.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/NumText.h"
#include "pictures/PicturePrint.h"
#include "pictures/Pictures.h"
#include "platform/PdfPrintDevice.h"
#include "platform/printer/QtPrinterDevice.h"
#include "print/Print.h"
#include "ui/FMain.h"
#include "ui/GraphView.h"
#include "ui/JobPreview.h"
#include "ui/PictureUi.h"
#include "platform/QtText.h"
#include "ui/SettingsUi.h"

namespace miqor {

namespace {
// Captions of the boxes' labels that carry hints.
const std::map<std::string, std::string> kBoxHintLabels = {
    {"TSDf", "LSDf"},     {"TEDf", "LEDf"},     {"TUDf", "LUDf"},   {"TLDf", "LLDf"},
    {"TPctrX", "LPctrX"}, {"TPctrY", "LPctrY"}, {"TLNo", "LLnNmbr"}};

// Builds the key name the subsystem matches on, with the modifiers in the fixed order Shift, Ctrl,
// Alt; e.g. Ctrl and Alt with End gives "Ctrl+Alt+End", Shift with F5 gives "Shift+F5".
std::string keyName(const QKeyEvent* e) {
    std::string s;
    const auto m = e->modifiers();
    if (m & Qt::ShiftModifier) s += "Shift+";
    if (m & Qt::ControlModifier) s += "Ctrl+";
    if (m & Qt::AltModifier) s += "Alt+";
    const int k = e->key();
    // F1 to F12 are consecutive in Qt's key enum, so Key_F1 + 4 gives "F5".
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return s + "F" + std::to_string(k - Qt::Key_F1 + 1);
    // Letters are consecutive as well and always come out as capitals, whatever Shift does.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return s + static_cast<char>('A' + (k - Qt::Key_A));
    if (k == Qt::Key_End) return s + "End";
    // Any other key falls back to Qt's portable text for the key alone, after the modifier prefix.
    return s + QKeySequence(k).toString().toStdString();
}
}  // namespace

FPrnt::FPrnt(FMain& w) : QWidget(&w, Qt::Window), w_(w) {
    setObjectName(QStringLiteral("FPrnt"));
    setWindowTitle(QStringLiteral("印刷"));
    // Everything set up below hangs callbacks or pointers on print_, so it has to exist first.
    print_ = std::make_unique<Print>(w.machine());
    // Only with a pictures UI does the subsystem get pictures; without one print_->pictures stays
    // unset and pictures_ stays empty.
    if (PictureUi* pu = w.pictureUi()) {
        // The pictures and the preview go through the pictures' boxes.
        auto pp = std::make_unique<PicturePrint>(w.machine(), pu->pictures());
        // Applies a window layout through the settings UI and returns the layout in force before,
        // so the caller can restore it; -1 means there was no settings UI and nothing changed.
        pp->setLayout = [this](int layout) {
            SettingsUi* su = w_.settingsUi();
            if (!su) return -1;
            const int before = w_.machine().ui.layout.WndLayout;
            su->applyLayout(layout);
            return before;
        };
        pp->placeOnWindow = [this](double labels) {
            Pictures& p = w_.pictureUi()->pictures();
            if (!p.view) return;
            // Centred on the main window, its top that many label heights
            // above the program text box; kept relative to the graph area.
            QWidget* c = w_.centralWidget();
            const QPoint graph = w_.BxPctrF->mapTo(c, QPoint(0, 0));
            const QPoint text = w_.TFX->mapTo(c, QPoint(0, 0));
            const int lblH = w_.label(LblId::L1)->height();
            // The view is centred across the central widget, and both offsets are measured from
            // the graph box's top-left corner.
            const int x = (c->width() - p.view->width) / 2;
            // Clamped at 0 when the requested number of label heights reaches above the central
            // widget's top.
            const int y = std::max(0, text.y() - static_cast<int>(labels * lblH));
            // Positions are stored as 15 times the pixel offset; e.g. 100 pixels right of the
            // graph box gives PctrVLft 1500.
            p.PctrVLft = (x - graph.x()) * 15.0;
            p.PctrVTp = (y - graph.y()) * 15.0;
        };
        Print* pr = print_.get();
        // Each newly loaded picture resets the subsystem's AdPcPrvwDt to 0.
        pu->pictures().addPictureLoaded = [pr] { pr->AdPcPrvwDt = 0; };
        pictures_ = std::move(pp);
        print_->pictures = pictures_.get();
    }
    // The callback asks for a PDF file name, and a cancelled dialog gives an empty string;
    // noPrinterWhy_ is handed to the device factory, and PrntTrSt shows it when it is not empty
    // and the device is a PDF one.
    auto dev = QtPrinterDevice::systemDefault(
        [this] {
            const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("PDF ファイル"),
                                                           QStringLiteral("MIQOR.pdf"), QStringLiteral("PDF (*.pdf)"));
            return f.toStdString();
        },
        noPrinterWhy_);
    // Long work (Text's pages, End's sheets) shows a bar after a moment;
    // events are taken at least every 50 ms, and the bar's button or
    // Shift+Ctrl stops the work and discards the job.
    print_->progress = [this](int done, int total) {
        // The dialog is created on the first report of a job and deleted by run once the operation
        // returns, so each job starts with a fresh bar, clock and cancel state.
        if (!progressBar_) {
            progressBar_ = new QProgressDialog(QStringLiteral("印刷中"), QStringLiteral("キャンセル"), 0,
                                               std::max(1, total), this);
            progressBar_->setObjectName(QStringLiteral("PrntProgress"));
            progressBar_->setWindowModality(Qt::WindowModal);
            // Qt shows the dialog only when the work goes on longer than 300 ms, so short jobs
            // never flash a bar.
            progressBar_->setMinimumDuration(300);
            progressBar_->setValue(0);
            progressClock_.start();
            // Starting at -1000 makes the first report pass the 50 ms test at once.
            progressPumped_ = -1000;
        }
        if (progressClock_.elapsed() - progressPumped_ >= 50) {
            progressPumped_ = progressClock_.elapsed();
            progressBar_->setMaximum(std::max(1, total));
            // The maximum is at least 1 so a total of 0 still gives a range, and the value is held
            // one below the maximum, since reaching it makes Qt's dialog reset and close by
            // default; e.g. done 10 of total 10 shows 9.
            progressBar_->setValue(std::min(done, std::max(1, total) - 1));
            QApplication::processEvents();
        }
        // The modifiers are read live rather than from an event, so holding Shift and Ctrl stops
        // the work even while no key event is delivered; returning false tells the subsystem to
        // stop.
        const auto mods = QGuiApplication::queryKeyboardModifiers();
        return !progressBar_->wasCanceled() &&
               (mods & (Qt::ShiftModifier | Qt::ControlModifier)) != (Qt::ShiftModifier | Qt::ControlModifier);
    };
    // F1: the manual's contents through the calculation window's menu item,
    // under its guard.
    print_->mainAction = [this](const std::string& name) {
        // Looks the calculation window's action up by object name; a missing action or a refused
        // guard means nothing runs.
        auto* a = w_.findChild<QAction*>(QString::fromStdString(name));
        if (!a || !w_.machine().menuOpBegin()) return;
        a->trigger();
        w_.machine().menuOpEnd();
    };
    // setDevice also hands the device's pointer to the subsystem, which is why it runs after
    // print_ is made.
    setDevice(std::move(dev));

    // The controls from the one list of the window's actions.
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0, col = 0;
    // Only 'T' entries become boxes, four label and box pairs to a grid row; e.g. the fifth box
    // lands on row 1 in columns 0 and 1.
    for (const PrintAction& a : Print::actions()) {
        if (a.kind != 'T') continue;
        auto* l = new QLabel(QString::fromUtf8(a.caption), this);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(a.name));
        e->setMaximumWidth(70);
        // The filter gives each box the window's keys, the Enter and arrow movement and the
        // pointer's hints, all routed through names_.
        e->installEventFilter(this);
        boxes_[a.name] = e;
        boxOrder_.push_back(e);
        names_[e] = a.name;
        // Only the labels listed in kBoxHintLabels get names and filters, so only they show hints.
        auto hl = kBoxHintLabels.find(a.name);
        if (hl != kBoxHintLabels.end()) {
            l->setObjectName(QString::fromStdString(hl->second));
            l->installEventFilter(this);
            names_[l] = hl->second;
        }
        grid->addWidget(l, row, col * 2);
        grid->addWidget(e, row, col * 2 + 1);
        if (++col == 4) col = 0, ++row;
    }
    v->addLayout(grid);

    // Labels that act as switches: a left click, a right click for the two
    // paper lists; the last row holds the messages.
    std::map<int, QBoxLayout*> labelRows;
    for (const PrintAction& a : Print::actions()) {
        if (a.kind != 'L') continue;
        // One horizontal row per row number, created the first time that number appears, so rows
        // follow the order of the action list.
        QBoxLayout*& lay = labelRows[a.row];
        if (!lay) {
            // Row 5 goes straight into the vertical layout, one message label per line, sunken,
            // wrapping and without the hand cursor.
            lay = a.row == 5 ? static_cast<QBoxLayout*>(v) : new QHBoxLayout;
            if (a.row != 5) v->addLayout(lay);
        }
        const std::string name = a.name;
        // The header and footer captions are plain labels set in front of LUL and LDL.
        if (name == "LUL") lay->addWidget(new QLabel(QStringLiteral("ヘッダー"), this));
        if (name == "LDL") lay->addWidget(new QLabel(QStringLiteral("フッター"), this));
        // A null caption gives an empty label whose text comes later from sync.
        auto* l = new QLabel(a.caption ? QString::fromUtf8(a.caption) : QString(), this);
        l->setObjectName(QString::fromLatin1(a.name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(name == "LblPgA" ? 300 : 60);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        if (a.row == 5) {
            l->setFrameShadow(QFrame::Sunken);
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            l->setCursor(Qt::ArrowCursor);
            l->setWordWrap(true);
        }
        labels_[a.name] = l;
        names_[l] = a.name;
        lay->addWidget(l);
    }

    // The buttons: the job's operations go to the subsystem; the printer
    // choice, the job preview and the end are the window's own.
    const std::map<std::string, std::function<void()>> own = {
        {"BPrntJobPrvw", [this] { BPrntJobPrvw(); }},
        {"BPrntrSlct", [this] { BPrntrSlct(); }},
        {"BEnd",
         [this] {
             // BEnd lets the subsystem end its work before the window hides.
             run("BEnd");
             hide();
         }},
    };
    std::map<int, QHBoxLayout*> buttonRows;
    for (const PrintAction& a : Print::actions()) {
        if (a.kind != 'B') continue;
        QHBoxLayout*& lay = buttonRows[a.row];
        if (!lay) v->addLayout(lay = new QHBoxLayout);
        auto* b = new QPushButton(QString::fromUtf8(a.caption), this);
        b->setObjectName(QString::fromLatin1(a.name));
        b->installEventFilter(this);
        buttons_[a.name] = b;
        names_[b] = a.name;
        auto it = own.find(a.name);
        std::function<void()> fn =
            it != own.end() ? it->second : std::function<void()>([this, n = std::string(a.name)] { run(n); });
        connect(b, &QPushButton::clicked, this, [fn] { fn(); });
        lay->addWidget(b);
    }
    w_.BxPctrF->flushIfDirty();
}

FPrnt::~FPrnt() = default;

void FPrnt::setDevice(std::unique_ptr<PrintDevice> d) {
    // The previous device is destroyed here, so the subsystem's pointer has to be replaced at
    // once.
    device_ = std::move(d);
    print_->device = device_.get();
}

// Returns nullptr for any name that was not built from the action list.
QPushButton* FPrnt::button(const char* name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}
QLineEdit* FPrnt::box(const char* name) const {
    auto it = boxes_.find(name);
    return it == boxes_.end() ? nullptr : it->second;
}
QLabel* FPrnt::label(const char* name) const {
    auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}
// Null when the calculation window has no pictures UI.
QWidget* FPrnt::previewBox() const { return w_.pictureUi() ? w_.pictureUi()->BxPctrV() : nullptr; }

void FPrnt::placeWindow() {
    // adjustSize comes first so frameGeometry reflects the current contents.
    adjustSize();
    const QRect m = w_.frameGeometry();
    // A label is taken as the font's height plus 6 pixels; e.g. a 14 pixel font gives 20, so the
    // window's bottom sits 30 pixels above the main window's bottom, its top never above 0.
    const int lblH = w_.fontMetrics().height() + 6;
    move(m.x() + (m.width() - frameGeometry().width()) / 2,
         std::max(0, m.bottom() - static_cast<int>(1.5 * lblH) - frameGeometry().height()));
}

void FPrnt::PrntTrSt() {
    // Loads only once; source runs before the operation so FlPrntTrSt sees the current text and
    // selection.
    if (!print_->loaded()) print_->load();
    source();
    print_->op("FlPrntTrSt");
    // The missing-printer reason is written only when idle with a PDF device, and it replaces
    // whatever LMssgPr held before sync shows it.
    if (!noPrinterWhy_.empty() && print_->device && print_->device->kind() == "pdf" && print_->idle())
        print_->LMssgPr = u"プリンタ未登録 or 設定エラー　484  " + noPrinterWhy_;
    sync();
    placeWindow();
    show();
    // With the calculation window minimised the print window is shown but neither raised nor
    // activated.
    if (!w_.isMinimized()) {
        raise();
        activateWindow();
    }
}

void FPrnt::FlPrntWndwShw() {
    // Unlike PrntTrSt it never loads and never takes the source again.
    if (!print_->loaded()) return;
    print_->op("FlPrntWndwShw");
    placeWindow();
    show();
    if (!w_.isMinimized()) {
        raise();
        activateWindow();
    }
}

void FPrnt::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // With the calculation window minimised the print window goes when it
    // loses the focus.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && w_.isMinimized() && isVisible()) {
        // Clearing the subsystem's flag as well keeps a later sync from showing a window the user
        // let go.
        print_->visible = false;
        hide();
    }
}

void FPrnt::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Every show marks the subsystem visible; sync hides the window again once the subsystem
    // clears the flag.
    print_->visible = true;
}

void FPrnt::source() {
    Machine& m = w_.machine();
    QTextCursor c = w_.TFX->textCursor();
    const std::u16string all = m.joinedText();
    // A selection wins over the whole joined text; QTextCursor gives line breaks as U+2029, which
    // become CR LF here.
    print_->source = c.hasSelection() ? us(c.selectedText().replace(QChar(0x2029), QStringLiteral("\r\n"))) : all;
    print_->sourceName = m.tb.TxtBxName;
    const std::u16string shown = w_.mainText();
    print_->boxText = shown;
    // The caret is clamped into the text, and the line runs from the caret to the next CR; e.g.
    // "ab\r\ncd" with caret 1 gives "b", with caret 4 gives an empty string because no CR follows.
    const size_t at = std::min(shown.size(), static_cast<size_t>(std::max(0, w_.caret())));
    const size_t cr = shown.find(u'\r', at);
    print_->lineAtCaret = cr == std::u16string::npos ? std::u16string() : shown.substr(at, cr - at);
}

void FPrnt::pull() {
    // Every box is copied, disabled ones included.
    for (auto& [name, e] : boxes_) print_->box[name] = us(e->text());
}

void FPrnt::run(const std::string& op, const std::string& arg) {
    // Boxes are pulled first so the operation sees what is typed; the operations that print or
    // count pages also take the source again.
    pull();
    if (op == "BPrntSt" || op == "BPrntPrvw" || op == "BLnPrnt" || op == "LblPgA") source();
    if (op == "BPrvwEnd") {
        print_->BPrvwEnd([this](const std::u16string& q) {
            // A non-zero answer replies without a dialog: 1 is Yes, any other value No.
            if (answer) return answer == 1;
            return QMessageBox::question(this, QStringLiteral("印刷"), qs(q), QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes;
        });
    } else {
        print_->op(op, arg);
    }
    // The bar exists only if the operation reported progress, and it is removed before sync so a
    // later job starts afresh.
    if (progressBar_) {  // the work is over
        delete progressBar_;
        progressBar_ = nullptr;
    }
    sync();
    // Focus follows the usual next step: the text print button while a job runs, the end button
    // after text or end, the first position box after the picture and the second after a line
    // print.
    if (op == "BPrntSt" || op == "BPrntPrvw") {
        if (!print_->idle() && button("BPrntTxt")->isEnabled()) button("BPrntTxt")->setFocus();
        raise();
    } else if ((op == "BPrntTxt" || op == "BPrntEnd") && button("BPrntEnd")->isEnabled()) {
        button("BPrntEnd")->setFocus();
    } else if (op == "BPrntPctr" && box("TPctrX")->isEnabled()) {
        box("TPctrX")->setFocus();
    } else if (op == "BLnPrnt") {
        box("TPctrY")->setFocus();
    }
    // When PrntPrvwSw is 13, the preview end button takes the focus over any choice made above.
    if (print_->PrntPrvwSw == 13 && button("BPrvwEnd")->isEnabled()) button("BPrvwEnd")->setFocus();
}

void FPrnt::sync() {
    Print& p = *print_;
    // Texts are set only when they differ, so a box whose text did not change keeps its cursor and
    // selection.
    for (auto& [name, e] : boxes_) {
        const QString t = qs(p.box[name]);
        if (e->text() != t) e->setText(t);
        e->setEnabled(p.enabled(name));
    }
    for (auto& [name, l] : labels_) {
        const std::u16string t = p.labelText(name);
        // An empty label text from the subsystem leaves the label's current text in place.
        if (!t.empty()) l->setText(qs(t));
        // The three message labels are never disabled, and their texts are set below even when
        // empty, which clears them.
        if (name != "LMssgPr" && name != "LMvMssgInf" && name != "LMvMssgKy") l->setEnabled(p.enabled(name));
    }
    label("LMssgPr")->setText(qs(p.LMssgPr));
    label("LMvMssgInf")->setText(qs(p.LMvMssgInf));
    label("LMvMssgKy")->setText(qs(p.LMvMssgKy));
    label("LblPgA")->setText(qs(p.layout.LblPgA.empty() ? std::u16string(u"全ページ数") : p.layout.LblPgA));
    // The colour mode label is black when PrClM is 1 and dark cyan otherwise.
    label("LClrMd")->setStyleSheet(p.PrClM == 1 ? QStringLiteral("color: black") : QStringLiteral("color: darkcyan"));
    // PrvwBkClr packs red in the low byte, then green, then blue; e.g. 0x00FF8040 gives red 0x40,
    // green 0x80, blue 0xFF.
    const QColor bk(static_cast<int>(p.PrvwBkClr & 0xFF), static_cast<int>((p.PrvwBkClr >> 8) & 0xFF),
                    static_cast<int>((p.PrvwBkClr >> 16) & 0xFF));
    label("LPrvwBkClrSet")->setStyleSheet(QStringLiteral("background-color: %1").arg(bk.name()));
    for (auto& [name, b] : buttons_) b->setEnabled(p.enabled(name));
    // Overrides the loop above: the job preview is offered only while printing with at least one
    // page.
    button("BPrntJobPrvw")->setEnabled(p.printing() && !p.document().pages.empty());
    w_.BxPctrF->flushIfDirty();
    if (!p.visible && isVisible()) hide();
}

void FPrnt::BPrntrSlct() {
    // Only a Qt printer device takes a choice; any other device ignores the button.
    auto* dev = dynamic_cast<QtPrinterDevice*>(device_.get());
    if (!dev) return;
    // The choice is made on a copy: a cancelled or failed choice keeps the printer.
    QPrinter chosen(QPrinter::HighResolution);
    // The dialog starts from the current system printer, or from PDF output when the device writes
    // PDF.
    if (dev->kind() == "system") chosen.setPrinterName(dev->printer().printerName());
    else chosen.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog d(&chosen, this);
    d.setOptions(QAbstractPrintDialog::PrintToFile);
    if (d.exec() != QDialog::Accepted) return;
    // A PDF choice needs a file name; a printer choice needs a printer Qt knows, and only that
    // clears the missing-printer reason, while anything else keeps the current output.
    if (chosen.outputFormat() == QPrinter::PdfFormat && !chosen.outputFileName().isEmpty()) {
        dev->printer().setOutputFormat(QPrinter::PdfFormat);
        dev->printer().setOutputFileName(chosen.outputFileName());
    } else if (!QPrinterInfo::printerInfo(chosen.printerName()).isNull()) {
        dev->printer().setOutputFileName(QString());
        dev->printer().setOutputFormat(QPrinter::NativeFormat);
        dev->printer().setPrinterName(chosen.printerName());
        noPrinterWhy_.clear();
    }
    sync();
}

void FPrnt::BPrntJobPrvw() {
    // The dialog is modal: the job stays as it is while it is shown.
    const PrintDoc& doc = print_->document();
    // An empty job opens no dialog.
    if (doc.pages.empty()) return;
    JobPreview d(doc, this);
    d.exec();
}

void FPrnt::LPrvwBkClrSet() {
    // Only while idle; the colour is packed back in the same byte order sync reads.
    if (!print_->idle()) return;
    const uint32_t c = print_->PrvwBkClr;
    const QColor now(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    const QColor got = QColorDialog::getColor(now, this, QStringLiteral("背景色"));
    if (!got.isValid()) return;  // cancelled: nothing changes
    print_->setPreviewBack(static_cast<uint32_t>(got.red()) | (static_cast<uint32_t>(got.green()) << 8) |
                           (static_cast<uint32_t>(got.blue()) << 16));
    sync();
}

bool FPrnt::windowKey(QKeyEvent* e) {
    const std::string k = keyName(e);
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // A press of a modifier alone is handled only as Shift with Ctrl while a job runs, which
    // cancels it, the second way to stop besides the progress bar.
    if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control || e->key() == Qt::Key_Alt) {
        if (mods == (Qt::ShiftModifier | Qt::ControlModifier) && !print_->idle()) {
            run("BCncl");
            return true;
        }
        return false;
    }
    // Ctrl+P here opens the printer choice rather than the calculation window's print command.
    if (k == "Ctrl+P") {
        BPrntrSlct();
        return true;
    }
    // F2 hides the window and returns to the program text; Ctrl+F9 only hides; Alt+F4 ends like
    // the end button.
    if (k == "F2") {
        print_->visible = false;
        hide();
        w_.TFX->setFocus();
        return true;
    }
    if (k == "Ctrl+F9") {
        print_->visible = false;
        hide();
        return true;
    }
    if (k == "Alt+F4") {
        run("BEnd");
        hide();
        return true;
    }
    // Only function keys, Ctrl+X, any key with exactly Shift and Ctrl, and Ctrl+Alt+End reach the
    // subsystem; other keys return false so the focused widget types them.
    const bool fkey = e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12;
    if (!fkey && k != "Ctrl+X" && mods != (Qt::ShiftModifier | Qt::ControlModifier) && k != "Ctrl+Alt+End")
        return false;
    pull();
    // The boxes are pulled first so the subsystem's key sees current texts; a key it refuses stays
    // unhandled and nothing is synced.
    if (!print_->key(k)) return false;
    sync();
    return true;
}

void FPrnt::keyPressEvent(QKeyEvent* e) {
    if (!windowKey(e)) QWidget::keyPressEvent(e);
}

// The print window's own keys come before the calculation window's
// application-wide shortcuts (Ctrl+F4 ... are its layouts there).
static bool ownKey(const QKeyEvent* k) {
    // Function keys count with any modifiers, Ctrl+X and Ctrl+P only with Ctrl alone, and any key
    // with exactly Shift and Ctrl.
    const int key = k->key();
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return true;
    if (mods == Qt::ControlModifier && (key == Qt::Key_X || key == Qt::Key_P)) return true;
    return mods == (Qt::ShiftModifier | Qt::ControlModifier);
}

bool FPrnt::event(QEvent* e) {
    // Accepting ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead of
    // firing a shortcut.
    if (e->type() == QEvent::ShortcutOverride && ownKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

bool FPrnt::eventFilter(QObject* o, QEvent* e) {
    // The same override for every child widget of this window that passes through the filter.
    if (e->type() == QEvent::ShortcutOverride && o->isWidgetType() && static_cast<QWidget*>(o)->window() == this &&
        ownKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    auto it = names_.find(o);
    // Objects without a name in names_ get the default handling.
    if (it == names_.end()) return QWidget::eventFilter(o, e);
    const std::string& name = it->second;
    if (e->type() == QEvent::Enter) {
        // Entering a named control asks the subsystem for its hint and shows it at once.
        print_->hint(name);
        sync();
    } else if (e->type() == QEvent::KeyPress && boxes_.count(name)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys the window handles are taken before the box itself can see them.
        if (windowKey(k)) return true;
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down || key == Qt::Key_Up) {
            // Enter and the arrows move through the boxes.
            const std::vector<QLineEdit*>& order = boxOrder_;
            const auto pos = std::find(order.begin(), order.end(), static_cast<QLineEdit*>(o)) - order.begin();
            const int step = key == Qt::Key_Up ? -1 : 1;
            for (int i = 1; i <= static_cast<int>(order.size()); ++i) {
                const auto n = static_cast<long>(order.size());
                // Adding n*n keeps the index non-negative; e.g. with 8 boxes, Up from the first
                // gives (0 - 1 + 64) % 8 = 7, the last box, and disabled boxes are skipped, so
                // with every box disabled the focus stays.
                QLineEdit* next = order[static_cast<size_t>((pos + step * i + n * n) % n)];
                if (next->isEnabled()) {
                    next->setFocus();
                    next->selectAll();
                    break;
                }
            }
            // After moving, the boxes are pulled, and only when idle are they taken into the
            // layout and the page count refreshed; returning true keeps Return and the arrows from
            // the box.
            pull();
            if (print_->idle()) {
                print_->takeBoxes();
                print_->LblPgA();
                sync();
            }
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonPress && boxes_.count(name)) {
        // Clicking a position box only shows what its value measures, without a sync, and the
        // click still reaches the box.
        if (name == "TPctrX" || name == "TPctrY") {
            print_->LMssgPr = name == "TPctrX" ? u" 左余白からの位置" : u" 上余白からの位置";
            label("LMssgPr")->setText(qs(print_->LMssgPr));
        }
    } else if (e->type() == QEvent::MouseButtonPress && labels_.count(name)) {
        auto* m = static_cast<QMouseEvent*>(e);
        // A click on the message label is always consumed; with Alt held it shows the full message
        // text.
        if (name == "LMssgPr") {
            if (m->modifiers() & Qt::AltModifier)
                QMessageBox::information(this, QStringLiteral("印刷"), qs(print_->messageBoxText()));
            return true;
        }
        // Handled before the enabled test, so the colour label answers even when disabled;
        // LPrvwBkClrSet checks for idle itself.
        if (name == "LPrvwBkClrSet") {
            LPrvwBkClrSet();
            return true;
        }
        // Disabled labels swallow their clicks.
        if (!static_cast<QWidget*>(o)->isEnabled()) return true;
        // A right click on either paper label steps its size instead of running the label's
        // operation.
        if (m->button() == Qt::RightButton && (name == "LPSzName" || name == "LPSzNameOthr")) {
            pull();
            print_->stepSize(name == "LPSzNameOthr", false);
            sync();
            return true;
        }
        // Left clicks on the paper labels take the source first; any other click runs the label's
        // name as an operation.
        if (name == "LPSzName" || name == "LPSzNameOthr") source();
        run(name);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace miqor
