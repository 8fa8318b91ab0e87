/*
 * Drives one QPrinter either as a named system printer or as a PDF writer, chosen once in the
 * constructor by whether the QPrinterInfo is null. output() either passes the document to
 * PdfPrintDevice with a file taken from setFileOnce, the printer's output file name or the askFile
 * callback, or paints it on the system printer through paintPrintDoc. sendSettings and
 * readSettings translate the numeric DriverSettings codes to and from QPrinter's colour,
 * orientation, duplex, page-size and resolution properties. describe reports the device, model and
 * CUPS device URI. The system-printer paths call usable() first, which uses CUPS to word the
 * message when the printer is gone.
 */
#include "platform/printer/QtPrinterDevice.h"

#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>

#include <cmath>

#include "platform/PdfPrintDevice.h"
#include "print/PaperSize.h"
#include "platform/QtText.h"

namespace miqor {

namespace {
// Codes returned by sendSettings, readSettings and describe; 0 is success.
constexpr int kBadValue = 380, kNoPrinter = 484;

// Whether the CUPS scheduler answers; its reason when not.
bool cupsRunning(std::u16string& why) {
    // Only reachability matters, so the connection (blocking, 2000 ms timeout) is opened and
    // closed without a request. On failure why names the configured server; on success why is left
    // as it was.
    http_t* h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr);
    if (!h) {
        why = u"CUPS が動作していない (" + us(QString::fromUtf8(cupsServer())) + u")";
        return false;
    }
    httpClose(h);
    return true;
}
}  // namespace

// A null info leaves the printer in PDF output format, and kind(), name(), usable(), output() and
// describe() all branch on that format.
QtPrinterDevice::QtPrinterDevice(const QPrinterInfo& info, std::function<std::string()> askFile)
    : askFile_(std::move(askFile)) {
    if (!info.isNull()) printer_.setPrinterName(info.printerName());
    else printer_.setOutputFormat(QPrinter::PdfFormat);
    // Full-page mode puts the painter's origin at the paper corner rather than at the printable
    // area, so layout millimetres are measured from the paper edge.
    printer_.setFullPage(true);
}

// Always returns a device, a PDF one when no printer was found. why stays empty when a printer was
// found; otherwise it holds either the CUPS-down text or the no-printer text.
std::unique_ptr<QtPrinterDevice> QtPrinterDevice::systemDefault(std::function<std::string()> askFile,
                                                                std::u16string& why) {
    why.clear();
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default, the first available printer name is taken.
    if (info.isNull() && !QPrinterInfo::availablePrinterNames().isEmpty())
        info = QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().first());
    if (info.isNull() && cupsRunning(why)) why = u"プリンタが登録されていない";
    return std::make_unique<QtPrinterDevice>(info, std::move(askFile));
}

std::string QtPrinterDevice::kind() const { return printer_.outputFormat() == QPrinter::PdfFormat ? "pdf" : "system"; }

std::string QtPrinterDevice::name() const {
    // After a PDF job the file actually written is reported, so a path chosen through askFile
    // shows instead of the empty configured name.
    if (printer_.outputFormat() == QPrinter::PdfFormat)
        return lastFile_.empty() ? printer_.outputFileName().toStdString() : lastFile_;
    return printer_.printerName().toStdString();
}

// PDF output is always usable. For a system printer the name is looked up again on each call, so a
// printer removed after construction is caught here.
bool QtPrinterDevice::usable(std::u16string& err) const {
    if (printer_.outputFormat() == QPrinter::PdfFormat) return true;
    if (QPrinterInfo::printerInfo(printer_.printerName()).isNull()) {
        // err gets the CUPS-down reason when the scheduler is unreachable, otherwise the not-found
        // text.
        if (cupsRunning(err)) err = u"プリンタが見つからない: " + us(printer_.printerName());
        return false;
    }
    return true;
}

bool QtPrinterDevice::output(const PrintDoc& doc, std::u16string& err) {
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        // The once_ file is cleared before use, so a name from setFileOnce serves one job even if
        // that job fails. Preference: once_, then the printer's output file name, then askFile_.
        std::string file = once_;
        once_.clear();
        if (file.empty()) file = printer_.outputFileName().toStdString();
        if (file.empty() && askFile_) file = askFile_();
        if (file.empty()) return false;  // cancelled: the job is discarded
        PdfPrintDevice pdf(file);
        // The caller's progress callback is passed on so a PDF job can be stopped like a printed
        // one.
        pdf.progress = progress;
        if (!pdf.output(doc, err)) return false;
        // Set only after a successful write, so name() never reports a file that was not produced.
        lastFile_ = file;
        return true;
    }
    if (!usable(err)) return false;
    // Two pages per sheet turn the sheet sideways: a 210 x 297 page gives a 297 x 210 sheet.
    const bool two = doc.pagesPerSheet == 2;
    const QSizeF size = two ? QSizeF(doc.height, doc.width) : QSizeF(doc.width, doc.height);
    // QPageSize gets the portrait size and the layout the orientation, so a 297 x 210 sheet is set
    // as a 210 x 297 page in Landscape with zero margins.
    const bool wide = size.width() > size.height();
    printer_.setFullPage(true);
    printer_.setPageLayout(QPageLayout(QPageSize(wide ? size.transposed() : size, QPageSize::Millimeter),
                                       wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&printer_)) {
        err = u"プリンタを開けない: " + us(printer_.printerName());
        return false;
    }
    bool stopped = false;
    const int pages = static_cast<int>(doc.pages.size());
    // The callback runs once per page; returning false makes paintPrintDoc stop, and stopped keeps
    // that for the abort below.
    paintPrintDoc(doc, p, printer_, [&](int page) {
        if (progress && !progress(page, pages)) stopped = true;
        return !stopped;
    });
    // A user stop is not an error: abort() drops the partly spooled job, and err is cleared so the
    // caller reports nothing.
    if (stopped) {
        printer_.abort();
        p.end();
        err.clear();
        return false;
    }
    // The painter's end() result becomes the job's result.
    return p.end();
}

// The paper half is checked and applied before the other half is validated, so a bad colour or
// duplex value still leaves the new page size set. Only the paper half is recorded in driver_.
int QtPrinterDevice::sendSettings(const DriverSettings& s, bool paper, bool other, std::u16string& err) {
    if (!usable(err)) return kNoPrinter;
    if (paper) {
        // Non-positive sizes give kBadValue with a message; a refusal of the other half sets no
        // message.
        if (s.paperWidth <= 0 || s.paperHeight <= 0) {
            err = u"用紙サイズ " + std::u16string(u"0");
            return kBadValue;
        }
        const QSizeF mm(s.paperWidth, s.paperHeight);
        const bool wide = mm.width() > mm.height();
        QPageLayout l = printer_.pageLayout();
        l.setPageSize(QPageSize(wide ? mm.transposed() : mm, QPageSize::Millimeter));
        printer_.setPageLayout(l);
        driver_.paperSize = s.paperSize;
        driver_.paperWidth = s.paperWidth;
        driver_.paperHeight = s.paperHeight;
    }
    if (other) {
        // Accepted: colour 1 or 2, orientation 1 or 2, duplex 1 to 3, and quality -4 to -1 or any
        // positive value; zero is refused.
        if (s.colorMode < 1 || s.colorMode > 2 || s.orientation < 1 || s.orientation > 2 || s.duplex < 1 ||
            s.duplex > 3 || s.quality == 0 || s.quality < -4)
            return kBadValue;
        printer_.setColorMode(s.colorMode == 1 ? QPrinter::GrayScale : QPrinter::Color);
        printer_.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer_.setDuplex(s.duplex == 2   ? QPrinter::DuplexLongSide
                           : s.duplex == 3 ? QPrinter::DuplexShortSide
                                           : QPrinter::DuplexNone);
        // A negative quality is a level that indexes kDpi: -1 takes kDpi[0], -4 takes kDpi[3]. A
        // positive quality is used as the resolution itself.
        printer_.setResolution(s.quality < 0 ? kDpi[-s.quality - 1] : s.quality);
    }
    return 0;
}

int QtPrinterDevice::readSettings(DriverSettings& s, std::u16string& err) {
    if (!usable(err)) return kNoPrinter;
    s.colorMode = printer_.colorMode() == QPrinter::GrayScale ? 1 : 2;
    s.orientation = printer_.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    // The size is turned portrait before the lookup, so a landscape A4 of 297 x 210 is matched as
    // 210 x 297; orientation is reported separately above.
    QSizeF mm = printer_.pageLayout().pageSize().size(QPageSize::Millimeter);
    if (mm.width() > mm.height()) mm.transpose();
    s.paperWidth = std::round(mm.width());
    s.paperHeight = std::round(mm.height());
    const int code = paperCode(mm.width(), mm.height());
    // A size with no table row is reported as 256, which paperSize resolves to the user-defined
    // width and height.
    s.paperSize = code ? code : 256;
    switch (printer_.duplex()) {
        case QPrinter::DuplexLongSide: s.duplex = 2; break;
        case QPrinter::DuplexShortSide: s.duplex = 3; break;
        default: s.duplex = 1; break;
    }
    // The resolution comes back in dpi, so a level sent earlier reads back as the resolution the
    // printer holds, never as a negative level.
    s.quality = printer_.resolution();
    return 0;
}

int QtPrinterDevice::describe(std::u16string& device, std::u16string& driver, std::u16string& port,
                              std::u16string& err) {
    // PDF output skips usable(); the port is the output file name, or "FILE:" when none is set.
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        device = u"PDF";
        driver = u"PDF";
        port = printer_.outputFileName().isEmpty() ? std::u16string(u"FILE:") : us(printer_.outputFileName());
        return 0;
    }
    if (!usable(err)) return kNoPrinter;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer_.printerName());
    device = us(info.printerName());
    driver = us(info.makeAndModel());
    port.clear();
    const QByteArray n = printer_.printerName().toUtf8();
    // The port is the CUPS destination's device-uri option and stays empty when CUPS has no such
    // destination or option.
    if (cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.constData(), nullptr)) {
        if (const char* uri = cupsGetOption("device-uri", d->num_options, d->options))
            port = us(QString::fromUtf8(uri));
        // cupsGetNamedDest returns one allocated destination, freed here with a count of 1.
        cupsFreeDests(1, d);
    }
    return 0;
}

}  // namespace miqor
