/*
 * Renders print-document pages to pixels and runs the print preview through the picture memories
 * and the additional picture box. printImageOf copies a picture into a PrintImage.
 * renderPagePictures paints a page's background and pictures when the platform's renderPage
 * returns null. PicturePrint joins the Machine's graph area to the Pictures state. previewBegin
 * keeps the box and layout, previewShow and previewCrop put a rendered page into the box, and
 * previewEnd restores what was kept. begun_ is checked after each Pictures call because a report
 * during it can end the preview.
 */
#include "pictures/PicturePrint.h"

#include <cmath>
#include <cstring>

#include "engine/Machine.h"
#include "pictures/Pictures.h"

namespace miqor {

namespace {
constexpr double kPxPerMm = kPreviewTwipsPerMm / kTwipsPerPixel;

// A negative colour means none and gives white (all bits set).
uint32_t argbOf(int64_t color) { return color < 0 ? 0xFFFFFFFFu : pixelOf(static_cast<uint32_t>(color)); }
}  // namespace

std::shared_ptr<const PrintImage> printImageOf(const PictureRef& p) {
    if (!p || p->width <= 0 || p->height <= 0) return nullptr;
    auto out = std::make_shared<PrintImage>();
    out->width = p->width;
    out->height = p->height;
    const size_t w = static_cast<size_t>(p->width);
    out->argb.resize(w * static_cast<size_t>(p->height));
    // One row at a time through row(y), w pixels of 4 bytes each, into a packed buffer.
    for (int y = 0; y < p->height; ++y) std::memcpy(out->argb.data() + w * static_cast<size_t>(y), p->row(y), w * 4);
    return out;
}

std::shared_ptr<Pixels> renderPagePictures(const PrintDoc& doc, size_t index, double pxPerMm) {
    // At least one pixel each way, even for a zero-sized page.
    const int w = std::max(1, static_cast<int>(std::lround(doc.width * pxPerMm)));
    const int h = std::max(1, static_cast<int>(std::lround(doc.height * pxPerMm)));
    // An index past the pages gives a white page.
    const PrintPage* pg = index < doc.pages.size() ? &doc.pages[index] : nullptr;
    auto img = Pixels::make(w, h);
    if (!img) return nullptr;
    std::fill(img->data.get(), img->data.get() + static_cast<size_t>(w) * static_cast<size_t>(h),
              argbOf(pg ? pg->background : -1));
    if (!pg) return img;
    // A cut page shows the rectangle (clipX, clipY, clipW, clipH) at (toX, toY).
    const double ox = pg->clipW > 0 ? pg->toX - pg->clipX : 0, oy = pg->clipW > 0 ? pg->toY - pg->clipY : 0;
    for (const PrintPicture& pic : pg->pictures) {
        if (!pic.image || pic.image->empty()) continue;
        // src must give up its pointer at the end of each iteration, before it is destroyed, or
        // its deleter would free the PrintImage's buffer.
        Pixels src;
        src.width = pic.image->width;
        src.height = pic.image->height;
        // Borrowed: the picture's pixels are not copied for the drawing.
        src.data = std::unique_ptr<uint32_t[], PixelFree>(const_cast<uint32_t*>(pic.image->argb.data()));
        double dx = (pic.x + ox) * pxPerMm, dy = (pic.y + oy) * pxPerMm;
        double dw = pic.width * pxPerMm, dh = pic.height * pxPerMm;
        if (pg->clipW > 0) {  // keep to the cut rectangle
            const double l = pg->toX * pxPerMm, t = pg->toY * pxPerMm;
            const double r = l + pg->clipW * pxPerMm, b = t + pg->clipH * pxPerMm;
            const double cl = std::max(dx, l), ct = std::max(dy, t), cr = std::min(dx + dw, r),
                         cb = std::min(dy + dh, b);
            if (cr > cl && cb > ct) {
                // The source offset keeps the fraction cut off the destination; e.g. a 200-pixel
                // picture drawn 100 px wide with 25 px cut on the left starts at sx = 50.
                const double sx = (cl - dx) / dw * src.width, sy = (ct - dy) / dh * src.height;
                drawScaled(*img, src, sx, sy, (cr - cl) / dw * src.width, (cb - ct) / dh * src.height, cl, ct, cr - cl,
                           cb - ct);
            }
        } else {
            drawScaled(*img, src, 0, 0, src.width, src.height, dx, dy, dw, dh);
        }
        (void)src.data.release();
    }
    return img;
}

PicturePrint::PicturePrint(Machine& m, Pictures& p) : m_(m), p_(p) {}

bool PicturePrint::opened(int source) const {
    switch (source) {
        // Source 0 is the picture opened through the dialog, 1 the graph area, 2 the additional
        // box's picture.
        case 0: return p_.PctrFOpnDlg == 1 && m_.cv.background() != nullptr;
        case 1: return true;
        case 2: return p_.AddPctrFOpnDlg == 1 && p_.boxVisible && p_.view != nullptr;
        default: return false;
    }
}

std::shared_ptr<const PrintImage> PicturePrint::image(int source) {
    switch (source) {
        case 0: return opened(0) ? printImageOf(m_.cv.background()) : nullptr;
        case 1: return printImageOf(m_.cv.grab());
        case 2: return opened(2) ? printImageOf(p_.view) : nullptr;
        default: return nullptr;
    }
}

// Source 2 uses AddPctrFlName; every other source uses PctrFlName.
std::u16string PicturePrint::fileName(int source) const { return source == 2 ? m_.ga.AddPctrFlName : m_.ga.PctrFlName; }

std::shared_ptr<Pixels> PicturePrint::render(const PrintDoc& doc) {
    // The platform's page includes the text; without one the page has only its pictures. Only page
    // 0 is rendered.
    std::shared_ptr<Pixels> page = p_.platform().renderPage(doc, 0, kPxPerMm);
    return page ? page : renderPagePictures(doc, 0, kPxPerMm);
}

void PicturePrint::place(double labels) {
    if (placeOnWindow) placeOnWindow(labels);
    if (p_.boxChanged) p_.boxChanged(true);
}

bool PicturePrint::previewBegin(std::u16string& err) {
    (void)err;
    // Set before the Pictures calls so a cancel during them can clear it and be seen below.
    begun_ = true;
    keptAdd_ = false;
    keptName_.clear();
    // The graph area as it is now: what the source "PctrBx" prints.
    if (p_.PctrBnryMRc(1, 5)) p_.PctrBnryMShwCpy2PctrBx(5);
    if (!begun_) return false;  // a report cancelled the preview
    // A dialog-opened additional picture is recorded with its name to come back in previewEnd; any
    // other visible box is hidden.
    if (p_.AddPctrFOpnDlg == 1 && p_.view && p_.boxVisible) {
        keptName_ = m_.ga.AddPctrFlName;
        keptAdd_ = p_.PctrBnryMRc(2, 7);
        if (!begun_) return false;
    } else if (p_.boxVisible) {
        p_.boxVisible = false;
        if (p_.boxChanged) p_.boxChanged(false);
    }
    // Layout 3 for the preview; the old layout is kept for previewEnd, -1 when there is no
    // setLayout.
    layoutBefore_ = setLayout ? setLayout(3) : -1;
    return true;
}

bool PicturePrint::previewShow(const PrintDoc& doc, std::u16string& err) {
    std::shared_ptr<Pixels> page = render(doc);
    if (!page) {
        err = u"プレビューのページを作れない";
        return false;
    }
    // Kept so previewCrop can cut it without rendering again.
    p_.copy1 = page;
    // The page goes through memory 6 into the additional box.
    if (!p_.PctrBnryMRc(4, 6)) {
        // No message when the preview was cancelled during the call.
        if (begun_) err = u"プレビューのページを記録できない";
        return false;
    }
    p_.PctrBnryMShwAddPctrBx(6);
    if (!begun_) return false;
    if (!p_.view || !p_.boxVisible) {
        err = u"プレビューのページを表示できない";
        return false;
    }
    place(0.8);
    return true;
}

bool PicturePrint::previewCrop(const PrintDoc& cut, std::u16string& err) {
    // An empty cut document shows nothing and sets no message.
    if (cut.pages.empty()) return false;
    const PrintPage& pg = cut.pages[0];
    PictureRef page = p_.copy1;
    // Without a kept page the whole page is rendered again; clipW 0 turns the cut off.
    if (!page) {
        PrintDoc whole = cut;
        whole.pages[0].clipW = 0;
        page = render(whole);
    }
    const int w = static_cast<int>(std::lround(pg.clipW * kPxPerMm));
    const int h = static_cast<int>(std::lround(pg.clipH * kPxPerMm));
    std::shared_ptr<Pixels> box =
        page && w > 0 && h > 0
            ? Pixels::filled(w, h, pg.background < 0 ? 0xFFFFFF : static_cast<uint32_t>(pg.background))
            : nullptr;
    if (!box) {
        err = u"印刷領域がない";
        return false;
    }
    // The page point (PrStDX, PrStDY) at the box's top left corner.
    drawScaled(*box, *page, 0, 0, page->width, page->height, -pg.clipX * kPxPerMm, -pg.clipY * kPxPerMm, page->width,
               page->height);
    p_.view = box;
    p_.boxVisible = true;
    place(0.8);
    if (!p_.PctrBnryMRc(2, 0)) {
        if (begun_) err = u"プレビューのデータを記録できない";
        return false;
    }
    return true;
}

void PicturePrint::previewEnd() {
    // A call without a begun preview, or a second call, does nothing.
    if (!begun_) return;
    begun_ = false;
    // The preview page leaves the additional box.
    p_.view = nullptr;
    p_.boxVisible = false;
    if (p_.BxPctrVVsbl != 0) p_.BxPctrVVsbl = p_.master ? -1 : 0;
    m_.ga.AddPctrFlName.clear();
    if (p_.boxChanged) p_.boxChanged(true);
    // Restores the layout that previewBegin replaced.
    if (layoutBefore_ >= 0 && setLayout) setLayout(layoutBefore_);
    layoutBefore_ = -1;
    // The picture opened through the dialog comes back.
    if (p_.AddPctrFOpnDlg == 1 && keptAdd_) {
        p_.PctrBnryMShwAddPctrBx(7);
        m_.ga.AddPctrFlName = keptName_;
    }
    if (p_.PctrFOpnDlg == 1) p_.restoreGraphPicture();
    // Drops the kept pages, so the next preview renders afresh.
    p_.copy1 = nullptr;
    p_.copy2 = nullptr;
}

}  // namespace miqor
