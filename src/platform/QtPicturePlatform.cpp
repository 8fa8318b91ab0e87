/*
 * Turns picture file bytes, clipboard contents and printed pages into Pixels pictures on Qt, and
 * puts pictures on the clipboard. Each result is refused when its size is outside the picture
 * budget. The clipboard and page calls first check that a QGuiApplication exists and give up with
 * false or null without one.
 */
#include "platform/QtPicturePlatform.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include "platform/PdfPrintDevice.h"
#include "platform/QtCanvas.h"

namespace miqor {

std::shared_ptr<Pixels> QtPicturePlatform::decode(const std::string& bytes, std::string& err) {
    // fromRawData wraps the caller's bytes without copying them, so they must stay unchanged until
    // the reader is done, which happens before this function returns.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // The budget holds inside the decoder too (in MiB).
    reader.setAllocationLimit(static_cast<int>(kMaxPictureBytes >> 20) + 1);
    // Pixels stay as stored in the file; orientation metadata is not applied.
    reader.setAutoTransform(false);
    QImage img;
    // A failed read and an empty image are both reported, with the reader's own message when it
    // gives one and a fixed text otherwise.
    if (!reader.read(&img) || img.isNull()) {
        err = reader.errorString().toStdString();
        if (err.empty()) err = "ピクチャーを読めない";
        return nullptr;
    }
    // The decoded size must also pass withinPictureBudget; a toPixels that then returns null is
    // reported as lack of memory.
    if (!withinPictureBudget(img.width(), img.height())) {
        err = "ピクチャーが大きすぎる";
        return nullptr;
    }
    auto p = toPixels(img);
    if (!p) err = "メモリーが足りない";
    return p;
}

bool QtPicturePlatform::clipboardHasText() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return false;
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    return d && d->hasText();
}

std::shared_ptr<Pixels> QtPicturePlatform::clipboardPicture() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    if (!d || !d->hasImage()) return nullptr;
    QImage img = QGuiApplication::clipboard()->image();
    if (img.isNull() || !withinPictureBudget(img.width(), img.height())) return nullptr;
    // The depth is taken before conversion, so the picture records the clipboard image's own bits
    // per pixel rather than those of the converted copy.
    const int bits = img.depth();
    auto p = toPixels(img);
    if (p) p->bitsPerPixel = bits;
    return p;
}

bool QtPicturePlatform::setClipboardPicture(const Pixels& p) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return false;
    QClipboard* c = QGuiApplication::clipboard();
    c->clear();
    // imageView shares p's memory, so copy() gives the clipboard an image of its own that does not
    // depend on p staying alive.
    c->setImage(imageView(p).copy());
    return true;
}

std::shared_ptr<Pixels> QtPicturePlatform::renderPage(const PrintDoc& doc, size_t index, double pxPerMm) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;  // text needs the fonts of a GUI application
    const QImage img = renderPrintPage(doc, index, pxPerMm);
    // A page whose rendered size is outside the budget yields null, just as a failed rendering
    // does.
    if (img.isNull() || !withinPictureBudget(img.width(), img.height())) return nullptr;
    return toPixels(img);
}

}  // namespace miqor
