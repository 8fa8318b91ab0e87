/*
 * Paints the print window's documents with QPainter, both for previews and for PDF files.
 * paintPrintPage draws one page given in millimetres at pxPerMm: clip and background first, then
 * the pictures, then the text runs. paintPrintSheet places one page, or two scaled pages, on a
 * sheet. paintPrintDoc walks the sheets of a paged device, and the render functions paint onto
 * white QImages. PdfPrintDevice::output chooses the target name, paints every sheet through a
 * QPdfWriter into a QSaveFile, and commits only when painting ran to the end.
 */
#include "platform/PdfPrintDevice.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>

#include "graphics/Fonts.h"
#include "platform/QtCanvas.h"
#include "platform/QtText.h"
#include "print/PageLayout.h"

namespace miqor {

namespace {

// Style bits are 8 bold, 4 italic, 2 underline and 1 strike-out. An empty name falls back to a
// fixed face, and a size of zero or less falls back to 10.5 points.
QFont makeFont(const std::u16string& name, double size, int style) {
    QFont f(qs(substituteFontName(name.empty() ? std::u16string(u"ＭＳ 明朝") : name)));
    f.setPointSizeF(size > 0 ? size : 10.5);
    f.setBold(style & 8);
    f.setItalic(style & 4);
    f.setUnderline(style & 2);
    f.setStrikeOut(style & 1);
    return f;
}

// The top of the em box above the baseline: the OS/2 typo ascender
// (0.88 em in Noto CJK), else the font's ascent.
double typoAscent(const QFont& f, QPaintDevice* dev) {
    // Reads the raw tables big-endian: unitsPerEm at byte 18 of head and sTypoAscender at byte 68
    // of OS/2. The result is in device pixels. Example: asc 880, upm 1000, 10.5 pt at 600 dpi
    // gives 0.88 × 10.5 × 600 / 72 = 77 px.
    const QFontMetricsF fm(f, dev);
    const QRawFont raw = QRawFont::fromFont(f);
    const QByteArray os2 = raw.fontTable("OS/2"), head = raw.fontTable("head");
    // Tables too short to hold these fields, or a zero or negative value, fall back to the
    // metrics' ascent.
    if (os2.size() >= 70 && head.size() >= 20) {
        auto be16 = [](const QByteArray& b, int at) {
            return static_cast<int16_t>((static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]));
        };
        const int upm = static_cast<uint16_t>(be16(head, 18));
        const int asc = be16(os2, 68);
        if (upm > 0 && asc > 0) return static_cast<double>(asc) / upm * f.pointSizeF() * dev->logicalDpiY() / 72;
    }
    return fm.ascent();
}

// The face for half-width characters: one column each.
QFont monoFont(const QFont& text) {
    // Copies the size and the style flags of the text font, so half-width characters get the same
    // weight and decorations as the rest.
    QFont m(QStringLiteral("Noto Sans Mono CJK JP"));
    m.setPointSizeF(text.pointSizeF());
    m.setBold(text.bold());
    m.setItalic(text.italic());
    m.setUnderline(text.underline());
    m.setStrikeOut(text.strikeOut());
    return m;
}

// The row stride is width × 4 because argb holds one packed 32-bit value per pixel with no row
// padding.
QImage toQImage(const PrintImage& im) {
    QImage q(reinterpret_cast<const uchar*>(im.argb.data()), im.width, im.height, im.width * 4, QImage::Format_ARGB32);
    return q.copy();  // detached from the shared pixels
}
}  // namespace

// The painter state is saved and restored around the page, so the translation, clip and fonts do
// not leak into the next page or into the half-sheet transform set by paintPrintSheet.
void paintPrintPage(const PrintDoc& doc, const PrintPage& pg, QPainter& p, double pxPerMm) {
    const QFont font = makeFont(doc.fontName, doc.fontSize, doc.fontStyle);
    const QColor ink = toQColor(doc.color);
    p.save();
    if (pg.clipW > 0 && pg.clipH > 0) {
        // The page's part at (clipX, clipY) is shifted to (toX, toY), and the clip is then set in
        // the shifted coordinates. Example: clipX 50 and toX 10 at 10 px/mm translate by -400 px,
        // so the clip's left edge at 500 px lands at 100 px.
        p.translate((pg.toX - pg.clipX) * pxPerMm, (pg.toY - pg.clipY) * pxPerMm);
        const QRectF clip(pg.clipX * pxPerMm, pg.clipY * pxPerMm, pg.clipW * pxPerMm, pg.clipH * pxPerMm);
        p.setClipRect(clip);
        // A negative background means no fill.
        if (pg.background >= 0) p.fillRect(clip, toQColor(static_cast<uint32_t>(pg.background)));
    } else if (pg.background >= 0) {
        p.fillRect(QRectF(0, 0, doc.width * pxPerMm, doc.height * pxPerMm),
                   toQColor(static_cast<uint32_t>(pg.background)));
    }
    // Pictures are drawn scaled into their millimetre rectangles, so smooth sampling applies.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PrintPicture& pc : pg.pictures)
        if (pc.image && !pc.image->empty())
            p.drawImage(QRectF(pc.x * pxPerMm, pc.y * pxPerMm, pc.width * pxPerMm, pc.height * pxPerMm),
                        toQImage(*pc.image));
    // Font, pen and ascent are recomputed only when a run's font number differs from the previous
    // run's; -2 forces this on the first run for any font value other than -2.
    int current = -2;
    double ascent = 0;
    // One half-width column is half the em of the document's font size, turned from points to
    // millimetres and then to pixels. Example: 10.5 pt at 600 dpi gives 10.5 / 72 × 600 / 2 =
    // 43.75 px.
    const double halfEm = doc.fontSize * 25.4 / 72 / 2 * pxPerMm;  // one column
    const QFont mono = monoFont(font);
    const double monoAscent = typoAscent(mono, p.device());
    for (const PrintRun& r : pg.runs) {
        if (r.font != current) {
            current = r.font;
            // A negative or out-of-range font number uses the document's font and ink.
            if (r.font >= 0 && static_cast<size_t>(r.font) < doc.fonts.size()) {
                const PrintFont& f = doc.fonts[static_cast<size_t>(r.font)];
                p.setFont(makeFont(f.name, f.size, f.style));
                p.setPen(toQColor(f.color));
            } else {
                p.setFont(font);
                p.setPen(ink);
            }
            ascent = typoAscent(p.font(), p.device());
        }
        const double x0 = r.x * pxPerMm, y0 = r.y * pxPerMm;
        // Such a run is drawn in one piece, with its top at y and its baseline one ascent lower.
        if (r.font >= 0) {  // a line in a font of its own: as the font sets it
            p.drawText(QPointF(x0, y0 + ascent), qs(r.text));
            continue;
        }
        // Every character on its column: half-width runs in the mono face,
        // the others in the text font, each run starting at its column.
        size_t col = 0, i = 0;
        // Splits the text into maximal stretches that are either all one-column characters or all
        // other characters. cols sums the stretch's widths as printColumns counts them, so the
        // next stretch starts where this one ends.
        while (i < r.text.size()) {
            const bool half = printColumns(r.text[i]) == 1;
            size_t j = i, cols = 0;
            while (j < r.text.size() && (printColumns(r.text[j]) == 1) == half)
                cols += static_cast<size_t>(printColumns(r.text[j++]));
            std::u16string seg = r.text.substr(i, j - i);
            // Tabs are drawn as spaces; their column width stays whatever printColumns gives a
            // tab.
            for (char16_t& c : seg)
                if (c == u'\t') c = u' ';
            if (half) {
                p.setFont(mono);
                // A half-width stretch is drawn as one string in the mono face. The text font is
                // then set back for the characters that follow.
                p.drawText(QPointF(x0 + static_cast<double>(col) * halfEm, y0 + monoAscent), qs(seg));
                p.setFont(font);
            } else {
                // Each of these characters is drawn alone, two columns after the previous one, so
                // a full-width stretch keeps its grid whatever widths the font gives its glyphs.
                for (size_t k = 0; k < seg.size(); ++k)
                    p.drawText(QPointF(x0 + static_cast<double>(col + 2 * k) * halfEm, y0 + ascent),
                               QString(QChar(seg[k])));
            }
            col += cols;
            i = j;
        }
    }
    p.restore();
}

// With one page per sheet, the sheet index is the page index, and a sheet past the last page
// paints nothing.
void paintPrintSheet(const PrintDoc& doc, size_t sheet, QPainter& p, double pxPerMm) {
    if (doc.pagesPerSheet != 2) {
        if (sheet < doc.pages.size()) paintPrintPage(doc, doc.pages[sheet], p, pxPerMm);
        return;
    }
    // Two pages per sheet: the paper turned, each page scaled into its half.
    const double f = std::min((doc.height / 2) / doc.width, doc.width / doc.height);
    const double sheetW = doc.height, sheetH = doc.width, w = doc.width * f, h = doc.height * f;
    // With an odd page count, the last sheet's right half stays empty.
    for (size_t k = 0; k < 2 && 2 * sheet + k < doc.pages.size(); ++k) {
        p.save();
        // The translation is in unscaled pixels and comes before the scale. Each page is centred
        // in its half, and the page's own coordinates are then multiplied by f.
        p.translate((static_cast<double>(k) * sheetW / 2 + (sheetW / 2 - w) / 2) * pxPerMm,
                    ((sheetH - h) / 2) * pxPerMm);
        p.scale(f, f);
        paintPrintPage(doc, doc.pages[2 * sheet + k], p, pxPerMm);
        p.restore();
    }
}

void paintPrintDoc(const PrintDoc& doc, QPainter& p, QPagedPaintDevice& dev, const std::function<bool(int)>& progress) {
    // With 600 dpi this is about 23.62 px/mm.
    const double pxPerMm = dev.logicalDpiX() / 25.4;
    const size_t per = doc.pagesPerSheet == 2 ? 2 : 1;
    for (size_t s = 0; s < static_cast<size_t>(doc.sheets()); ++s) {
        // progress receives the index of the first page on the sheet and is asked before anything
        // is drawn on it; false leaves the remaining sheets unpainted.
        if (progress && !progress(static_cast<int>(s * per))) return;
        // The device starts with one page, so a new page is needed only between sheets.
        if (s > 0) dev.newPage();
        paintPrintSheet(doc, s, p, pxPerMm);
    }
}

QImage renderPrintSheet(const PrintDoc& doc, size_t sheet, double pxPerMm) {
    const bool two = doc.pagesPerSheet == 2;
    // Two pages per sheet turn the paper, so the width and height swap.
    const double wMm = two ? doc.height : doc.width, hMm = two ? doc.width : doc.height;
    QImage img(std::max(1, static_cast<int>(std::lround(wMm * pxPerMm))),
               std::max(1, static_cast<int>(std::lround(hMm * pxPerMm))), QImage::Format_ARGB32_Premultiplied);
    // Font sizes in points follow the picture's resolution.
    img.setDotsPerMeterX(static_cast<int>(std::lround(pxPerMm * 1000)));
    // Example: 10 px/mm is 10000 dots per metre, about 254 dpi, which the font metrics then use.
    img.setDotsPerMeterY(static_cast<int>(std::lround(pxPerMm * 1000)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paintPrintSheet(doc, sheet, p, pxPerMm);
    return img;
}

// Converts to non-premultiplied ARGB32 and copies each scan line into a tightly packed vector of
// width × height values; a null image gives null.
std::shared_ptr<const PrintImage> printImage(const QImage& src) {
    if (src.isNull()) return nullptr;
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    auto out = std::make_shared<PrintImage>();
    out->width = img.width();
    out->height = img.height();
    out->argb.resize(static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out->argb.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width()), img.constScanLine(y),
                    static_cast<size_t>(img.width()) * 4);
    return out;
}

QImage renderPrintPage(const PrintDoc& doc, size_t index, double pxPerMm) {
    const int w = std::max(1, static_cast<int>(std::lround(doc.width * pxPerMm)));
    const int h = std::max(1, static_cast<int>(std::lround(doc.height * pxPerMm)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(static_cast<int>(std::lround(pxPerMm * 1000)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(pxPerMm * 1000)));
    img.fill(Qt::white);
    // An index past the last page gives a blank white page.
    if (index < doc.pages.size()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        paintPrintPage(doc, doc.pages[index], p, pxPerMm);
    }
    return img;
}

bool PdfPrintDevice::output(const PrintDoc& doc, std::u16string& err) {
    // An empty document fails before any file is opened.
    if (doc.pages.empty()) {
        err = u"印刷データがない";
        return false;
    }
    // A name from setFileOnce is used once and does not count. Otherwise each document counts, and
    // the second and later documents get "-n" before the extension. Example: "out.pdf" becomes
    // "out-3.pdf" for the third document. A dot before the last slash is ignored, so "a.b/out"
    // becomes "a.b/out-3".
    if (!once_.empty()) {
        current_ = once_;
        once_.clear();
    } else if (++count_, current_ = file_, count_ > 1) {
        size_t dot = file_.rfind('.'), slash = file_.rfind('/');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file_.size();
        current_ = file_.substr(0, dot) + "-" + std::to_string(count_) + file_.substr(dot);
    }
    bool stopped = false;
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile out(QString::fromStdString(current_));
    if (!out.open(QIODevice::WriteOnly)) {
        err = u"PDF ファイルを作成できない  " +
              std::u16string(reinterpret_cast<const char16_t*>(out.errorString().utf16()));
        return false;
    }
    {
        // The inner block destroys the painter and then the writer, which finishes the PDF stream
        // before commit or cancel.
        QPdfWriter w(&out);
        w.setResolution(600);
        const bool two = doc.pagesPerSheet == 2;
        const QSizeF size = two ? QSizeF(doc.height, doc.width) : QSizeF(doc.width, doc.height);
        // A wide sheet is the tall size turned, so that standard sizes match.
        const bool wide = size.width() > size.height();
        const QSizeF tall = wide ? size.transposed() : size;
        w.setPageLayout(QPageLayout(QPageSize(tall, QPageSize::Millimeter),
                                    wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        w.setCreator(QStringLiteral("MIQOR"));
        QPainter p(&w);
        const int pages = static_cast<int>(doc.pages.size());
        // Once progress returns false, stopped stays true, and every later sheet is refused as
        // well.
        paintPrintDoc(doc, p, w, [&](int page) {
            if (progress && !progress(page, pages)) stopped = true;
            return !stopped;
        });
    }
    if (stopped) {  // stopped by the user: no file, no reason to report
        out.cancelWriting();
        return false;
    }

    // A failed commit leaves any earlier file under that name as it was.
    if (!out.commit()) {
        err = u"PDF ファイルを書けない";
        return false;
    }
    return true;
}

}  // namespace miqor
