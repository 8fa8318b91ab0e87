#include "ui/FPrnt.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/NumText.h"
#include "platform/PdfPrintDevice.h"
#include "print/Print.h"
#include "ui/FMain.h"
#include "platform/QtText.h"

namespace miqor {

namespace {

// A system printer, or a PDF file asked for when the document is handed over.
class QtPrinterDevice : public PrintDevice {
public:
    QtPrinterDevice(QWidget* parent, const QPrinterInfo& info) : parent_(parent) {
        if (!info.isNull()) printer_.setPrinterName(info.printerName());
        else printer_.setOutputFormat(QPrinter::PdfFormat);
    }
    QPrinter& printer() { return printer_; }
    std::string kind() const override { return printer_.outputFormat() == QPrinter::PdfFormat ? "pdf" : "system"; }
    std::string name() const override {
        return (printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName() : printer_.printerName())
            .toStdString();
    }
    bool output(const PrintDoc& doc, std::u16string& err) override {
        if (printer_.outputFormat() == QPrinter::PdfFormat && printer_.outputFileName().isEmpty()) {
            QString f = QFileDialog::getSaveFileName(parent_, QString(), QStringLiteral("MIQOR.pdf"),
                                                     QStringLiteral("PDF (*.pdf)"));
            if (f.isEmpty()) return false;  // cancelled: the job is discarded
            PdfPrintDevice pdf(f.toStdString());
            return pdf.output(doc, err);
        }
        if (printer_.outputFormat() == QPrinter::PdfFormat) {
            PdfPrintDevice pdf(printer_.outputFileName().toStdString());
            return pdf.output(doc, err);
        }
        const bool two = doc.pagesPerSheet == 2;
        const QSizeF size = two ? QSizeF(doc.height, doc.width) : QSizeF(doc.width, doc.height);
        const bool wide = size.width() > size.height();
        printer_.setFullPage(true);
        printer_.setPageLayout(QPageLayout(QPageSize(wide ? size.transposed() : size, QPageSize::Millimeter),
                                           wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter p;
        if (!p.begin(&printer_)) {
            err = u"プリンタを開けない";
            return false;
        }
        paintPrintDoc(doc, p, printer_);
        return p.end();
    }

private:
    QWidget* parent_;
    QPrinter printer_{QPrinter::HighResolution};
};

const char* kFieldLabels[6] = {"LUL", "LUC", "LUR", "LDL", "LDC", "LDR"};
}  // namespace

FPrnt::FPrnt(FMain& w) : QWidget(&w, Qt::Window), w_(w) {
    setObjectName(QStringLiteral("FPrnt"));
    setWindowTitle(QStringLiteral("印刷"));
    print_ = std::make_unique<Print>(w.machine());
    setDevice(std::make_unique<QtPrinterDevice>(this, QPrinterInfo::defaultPrinter()));

    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0, col = 0;
    auto addBox = [&](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(70);
        boxes_[name] = e;
        grid->addWidget(l, row, col * 2);
        grid->addWidget(e, row, col * 2 + 1);
        if (++col == 4) col = 0, ++row;
    };
    addBox("TUSp", "上余白");
    addBox("TDSp", "下余白");
    addBox("TLSp", "左余白");
    addBox("TRSp", "右余白");
    addBox("TUDf", "上誤差");
    addBox("TLDf", "左誤差");
    addBox("TSDf", "前間隔");
    addBox("TEDf", "後間隔");
    addBox("TLNo", " 行番号間隔 ");
    addBox("TPagS", "最前ページ");
    addBox("TPagE", "最後ページ");
    addBox("TStPgNmbr", "開始ページ番号");
    addBox("TPSz1", "用紙 長辺");
    addBox("TPSz2", "用紙 短辺");
    addBox("TPctrY", "Y 位置");
    v->addLayout(grid);

    auto* sw = new QHBoxLayout;
    auto addLabel = [&](QBoxLayout* lay, const char* name, std::function<void()> click) {
        auto* l = new QPushButton(this);  // a label that acts as a switch
        l->setObjectName(QString::fromLatin1(name));
        l->setFlat(true);
        connect(l, &QPushButton::clicked, this, [this, click] {
            if (print_->PrntPrvwSw != 0) return;  // settings are locked during a job
            takeBoxes();
            click();
            showValues();
            sync();
        });
        buttons_[name] = l;
        lay->addWidget(l);
    };
    for (int i = 0; i < 6; ++i)
        addLabel(sw, kFieldLabels[i], [this, i] {
            int& f = print_->fields[static_cast<size_t>(i)];
            f = (f + 1) % 4;
        });
    v->addLayout(sw);
    auto* sw2 = new QHBoxLayout;
    addLabel(sw2, "LPrDv", [this] { print_->in.PrnDv = print_->in.PrnDv == 2 ? 1 : 2; });
    addLabel(sw2, "LPrPgDf", [this] { print_->PrPDf = print_->PrPDf == 2 ? 1 : 2; });
    addLabel(sw2, "LPSz1", [this] { print_->in.PrDrc = print_->in.PrDrc == 2 ? 1 : 2; });
    addLabel(sw2, "LClrMd", [this] { print_->PrClM = print_->PrClM == 2 ? 1 : 2; });
    addLabel(sw2, "LblPgA", [] {});
    v->addLayout(sw2);

    auto* msg = new QLabel(this);
    msg->setObjectName(QStringLiteral("LMssgPr"));
    msg->setFrameShape(QFrame::Panel);
    msg->setFrameShadow(QFrame::Sunken);
    labels_["LMssgPr"] = msg;
    v->addWidget(msg);

    auto* bs = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* caption, std::function<void()> fn) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons_[name] = b;
        connect(b, &QPushButton::clicked, this, [this, fn] {
            fn();
            sync();
        });
        bs->addWidget(b);
    };
    addButton("BPrntSt", "スタート (&S)", [this] {
        takeBoxes();
        source();
        print_->BPrntSt();
    });
    addButton("BPrntTxt", "テキスト (&T)", [this] {
        takeBoxes();
        print_->BPrntTxt();
    });
    addButton("BLnPrnt", "１行選択 (&L)", [this] {
        takeBoxes();
        source();
        print_->BLnPrnt();
    });
    addButton("BPrntEnd", "送信終了 (&Z)", [this] { print_->BPrntEnd(); });
    addButton("BCncl", "キャンセル", [this] { print_->BCncl(); });
    addButton("BPrntrSlct", "プリンタ選択 (&R)", [this] { BPrntrSlct(); });
    addButton("BEnd", "終了 (&E)", [this] {
        print_->unload();
        hide();
    });
    v->addLayout(bs);
    w_.BxPctrF->flushIfDirty();
}

FPrnt::~FPrnt() = default;

void FPrnt::setDevice(std::unique_ptr<PrintDevice> d) {
    device_ = std::move(d);
    print_->device = device_.get();
}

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

void FPrnt::PrntTrSt() {
    if (!print_->loaded()) {
        print_->load();
        showValues();
    }
    print_->visible = true;
    source();
    takeBoxes();
    print_->LblPgA();
    sync();
    show();
    raise();
    activateWindow();
}

void FPrnt::source() {
    Machine& m = w_.machine();
    QTextCursor c = w_.TFX->textCursor();
    const std::u16string all = m.joinedText();
    print_->source = c.hasSelection() ? us(c.selectedText().replace(QChar(0x2029), QStringLiteral("\r\n"))) : all;
    print_->sourceName = m.tb.TxtBxName;
    const std::u16string shown = w_.mainText();
    const size_t at = std::min(shown.size(), static_cast<size_t>(std::max(0, w_.caret())));
    const size_t cr = shown.find(u'\r', at);
    print_->lineAtCaret = cr == std::u16string::npos ? std::u16string() : shown.substr(at, cr - at);
}

void FPrnt::takeBoxes() {
    Print& p = *print_;
    auto num = [&](const char* n, double fallback) {
        bool ok = false;
        double v = box(n)->text().toDouble(&ok);
        return ok ? v : fallback;
    };
    p.in.PrUSp = num("TUSp", p.in.PrUSp);
    p.in.PrDSp = num("TDSp", p.in.PrDSp);
    p.in.PrLSp = num("TLSp", p.in.PrLSp);
    p.in.PrRSp = num("TRSp", p.in.PrRSp);
    p.in.PrUDf = num("TUDf", p.in.PrUDf);
    p.in.PrLDf = num("TLDf", p.in.PrLDf);
    p.in.PrSDf = num("TSDf", p.in.PrSDf);
    p.in.PrEDf = num("TEDf", p.in.PrEDf);
    p.in.PrLNo = static_cast<int>(num("TLNo", p.in.PrLNo));
    p.in.TPagS = static_cast<int>(num("TPagS", p.in.TPagS));
    const QString e = box("TPagE")->text().trimmed();
    p.in.PrEPg = (e.isEmpty() || e == QStringLiteral("0")) ? std::u16string(u"E") : us(e);
    p.TStPgNmbr = static_cast<int>(num("TStPgNmbr", p.TStPgNmbr));
    p.in.TPSz1 = num("TPSz1", p.in.TPSz1);
    p.in.TPSz2 = num("TPSz2", p.in.TPSz2);
    p.TPctrY = us(box("TPctrY")->text().trimmed());
    p.in.fontSize = w_.machine().cfg.TFnSz > 0 ? w_.machine().cfg.TFnSz : 10.5;
}

void FPrnt::showValues() {
    const Print& p = *print_;
    auto set = [&](const char* n, double v) { box(n)->setText(qs(numText16(v))); };
    set("TUSp", p.in.PrUSp);
    set("TDSp", p.in.PrDSp);
    set("TLSp", p.in.PrLSp);
    set("TRSp", p.in.PrRSp);
    set("TUDf", p.in.PrUDf);
    set("TLDf", p.in.PrLDf);
    set("TSDf", p.in.PrSDf);
    set("TEDf", p.in.PrEDf);
    set("TLNo", p.in.PrLNo);
    set("TPagS", p.in.TPagS);
    box("TPagE")->setText(qs(p.in.PrEPg));
    set("TStPgNmbr", p.TStPgNmbr);
    set("TPSz1", p.in.TPSz1);
    set("TPSz2", p.in.TPSz2);
    box("TPctrY")->setText(qs(p.TPctrY));
    for (int i = 0; i < 6; ++i)
        button(kFieldLabels[i])->setText((i < 3 ? QStringLiteral("ヘッダー ") : QStringLiteral("フッター ")) +
                                         qs(Print::fieldWord(p.fields[static_cast<size_t>(i)])));
    button("LPrDv")->setText(p.in.PrnDv == 2 ? QStringLiteral("２段印刷") : QStringLiteral("１段印刷"));
    button("LPrPgDf")->setText(p.PrPDf == 2 ? QStringLiteral("２ページ毎") : QStringLiteral("１ページ毎"));
    button("LPSz1")->setText(p.in.PrDrc == 2 ? QStringLiteral("横") : QStringLiteral("縦"));
    button("LClrMd")->setText(p.PrClM == 2 ? QStringLiteral("カラー") : QStringLiteral("白黒"));
}

void FPrnt::sync() {
    const Print& p = *print_;
    if (p.PrntPrvwSw == 0 && p.loaded()) {
        // Idle: the layout follows every change of the settings.
        const_cast<Print&>(p).LblPgA();
    }
    label("LMssgPr")->setText(qs(p.LMssgPr));
    button("LblPgA")->setText(qs(p.layout.LblPgA.empty() ? std::u16string(u"全ページ数") : p.layout.LblPgA));
    const bool idle = p.PrntPrvwSw == 0, job = p.PrntPrvwSw >= 1 && p.PrntPrvwSw <= 3;
    button("BPrntSt")->setEnabled(idle);
    button("BPrntTxt")->setEnabled(job);
    button("BLnPrnt")->setEnabled(job);
    button("BPrntEnd")->setEnabled(job && p.endEnabled);
    for (auto& [name, e] : boxes_) e->setEnabled(idle || name == "TPctrY");
    for (const char* n : {"LUL", "LUC", "LUR", "LDL", "LDC", "LDR", "LPrDv", "LPrPgDf", "LPSz1", "LClrMd"})
        button(n)->setEnabled(idle);
    w_.BxPctrF->flushIfDirty();
}

void FPrnt::BPrntrSlct() {
    auto* dev = dynamic_cast<QtPrinterDevice*>(device_.get());
    if (!dev) return;
    QPrintDialog d(&dev->printer(), this);
    d.exec();  // a cancelled choice keeps the printer
    sync();
}

void FPrnt::keyPressEvent(QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        print_->BCncl();
        sync();
        return;
    }
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_X && print_->PrntPrvwSw == 0) {
        print_->in.PrDrc = print_->in.PrDrc == 2 ? 1 : 2;
        showValues();
        sync();
        return;
    }
    if (mods == Qt::NoModifier && e->key() == Qt::Key_F2) {
        hide();
        w_.TFX->setFocus();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace miqor
