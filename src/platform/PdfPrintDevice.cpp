#include "platform/PdfPrintDevice.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

#include "graphics/Fonts.h"
#include "platform/QtCanvas.h"
#include "platform/QtText.h"

namespace miqor {

namespace {

QFont docFont(const PrintDoc& doc) {
    QFont f(qs(substituteFontName(doc.fontName.empty() ? std::u16string(u"ＭＳ 明朝") : doc.fontName)));
    f.setPointSizeF(doc.fontSize > 0 ? doc.fontSize : 10.5);
    f.setBold(doc.fontStyle & 8);
    f.setItalic(doc.fontStyle & 4);
    f.setUnderline(doc.fontStyle & 2);
    f.setStrikeOut(doc.fontStyle & 1);
    return f;
}

// One page in millimetres, with its top left at (ox, oy) and scale s.
void paintPage(const PrintPage& pg, QPainter& p, double pxPerMm, double ox, double oy, double s, const QFont& font) {
    p.save();
    p.translate(ox * pxPerMm, oy * pxPerMm);
    p.scale(s, s);
    const QFontMetricsF fm(font, p.device());
    for (const PrintRun& r : pg.runs) p.drawText(QPointF(r.x * pxPerMm, r.y * pxPerMm + fm.ascent()), qs(r.text));
    p.restore();
}
}  // namespace

void paintPrintDoc(const PrintDoc& doc, QPainter& p, QPagedPaintDevice& dev) {
    const QFont font = docFont(doc);
    p.setFont(font);
    p.setPen(toQColor(doc.color));
    const double pxPerMm = dev.logicalDpiX() / 25.4;
    const bool two = doc.pagesPerSheet == 2;
    // Two pages per sheet: the paper turned, each page scaled into its half.
    const double f = two ? std::min((doc.height / 2) / doc.width, doc.width / doc.height) : 1.0;
    for (size_t i = 0; i < doc.pages.size(); i += two ? 2 : 1) {
        if (i > 0) dev.newPage();
        if (!two) {
            paintPage(doc.pages[i], p, pxPerMm, 0, 0, 1, font);
            continue;
        }
        const double sheetW = doc.height, sheetH = doc.width, w = doc.width * f, h = doc.height * f;
        for (size_t k = 0; k < 2 && i + k < doc.pages.size(); ++k)
            paintPage(doc.pages[i + k], p, pxPerMm, k * sheetW / 2 + (sheetW / 2 - w) / 2, (sheetH - h) / 2, f, font);
    }
}

bool PdfPrintDevice::output(const PrintDoc& doc, std::u16string& err) {
    ++count_;
    current_ = file_;
    if (count_ > 1) {
        size_t dot = file_.rfind('.'), slash = file_.rfind('/');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file_.size();
        current_ = file_.substr(0, dot) + "-" + std::to_string(count_) + file_.substr(dot);
    }
    QSaveFile out(QString::fromStdString(current_));
    if (!out.open(QIODevice::WriteOnly)) {
        err = u"PDF ファイルを作成できない  " + std::u16string(reinterpret_cast<const char16_t*>(out.errorString().utf16()));
        return false;
    }
    {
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
        paintPrintDoc(doc, p, w);
    }
    if (!out.commit()) {
        err = u"PDF ファイルを書けない";
        return false;
    }
    return true;
}

}  // namespace miqor
