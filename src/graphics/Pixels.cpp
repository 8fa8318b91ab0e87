/*
 * Allocates 32-bit pixel buffers within a size budget and copies rectangles between them by
 * nearest-pixel scaling. make checks the budget and picks plain or huge-page-aligned memory; the
 * PixelFree deleter frees both kinds. filled and scaledCopy build on make, and scaledCopy paints
 * its new picture through drawScaled.
 */
#include "graphics/Pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <sys/mman.h>
#include <vector>

namespace miqor {

bool withinPictureBudget(int64_t w, int64_t h) {
    // The side limits keep w * h * 4 inside int64_t. Example: 7000 x 7000 is 196,000,000 bytes and
    // passes; 8000 x 8000 is 256,000,000 and is refused.
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h * 4 <= kMaxPictureBytes;
}

void PixelFree::operator()(uint32_t* p) const { std::free(p); }

std::shared_ptr<Pixels> Pixels::make(int w, int h) {
    if (!withinPictureBudget(w, h)) return nullptr;
    auto p = std::make_shared<Pixels>();
    p->width = w;
    p->height = h;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint32_t);
    constexpr size_t kHuge = size_t(2) << 20;
    void* mem = nullptr;
    // Example: 1000 x 1100 pixels is 4,400,000 bytes, above 4 MiB, so it is rounded up to 6 MiB, a
    // multiple of the 2 MiB alignment given to aligned_alloc. A failed madvise only leaves
    // ordinary pages.
    if (bytes >= 2 * kHuge) {
        // A zoomed picture is hundreds of megabytes: huge pages make its
        // first touch many times faster than 4 KiB pages.
        const size_t rounded = (bytes + kHuge - 1) & ~(kHuge - 1);
        mem = std::aligned_alloc(kHuge, rounded);
        if (mem) ::madvise(mem, rounded, MADV_HUGEPAGE);
    } else {
        mem = std::malloc(bytes);
    }
    if (!mem) return nullptr;
    p->data.reset(static_cast<uint32_t*>(mem));
    return p;
}

std::shared_ptr<Pixels> Pixels::filled(int w, int h, uint32_t color) {
    auto p = make(w, h);
    // pixelOf moves the low-byte red up and sets full alpha: 0x0000FF becomes 0xFFFF0000.
    if (p) std::fill_n(p->data.get(), static_cast<size_t>(w) * static_cast<size_t>(h), pixelOf(color));
    return p;
}

void drawScaled(Pixels& dst, const Pixels& src, double sx, double sy, double sw, double sh, double dx, double dy,
                double dw, double dh) {
    if (!dst.data || !src.data || src.width < 1 || src.height < 1) return;
    if (!(sw > 0) || !(sh > 0) || !(dw > 0) || !(dh > 0)) return;
    const double fx = sw / dw, fy = sh / dh;
    // A column is painted when its centre x + 0.5 lies in [dx, dx + dw). For dx = 2.3 and dw = 4,
    // that is columns 2 to 5.
    const int x0 = std::max(0, static_cast<int>(std::ceil(dx - 0.5)));
    const int x1 = std::min(dst.width, static_cast<int>(std::ceil(dx + dw - 0.5)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(dy - 0.5)));
    const int y1 = std::min(dst.height, static_cast<int>(std::ceil(dy + dh - 0.5)));
    if (x0 >= x1 || y0 >= y1) return;
    // The source column of every target column, found once.
    std::vector<int> col(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        // The column centre is mapped into source space. Clamping makes a rectangle reaching past
        // src repeat its edge column.
        double s = sx + (x + 0.5 - dx) * fx;
        int c = static_cast<int>(std::floor(s));
        col[static_cast<size_t>(x - x0)] = std::clamp(c, 0, src.width - 1);
    }
    int lastRow = -1;
    const uint32_t* lastOut = nullptr;
    for (int y = y0; y < y1; ++y) {
        double s = sy + (y + 0.5 - dy) * fy;
        int r = std::clamp(static_cast<int>(std::floor(s)), 0, src.height - 1);
        uint32_t* out = dst.row(y) + x0;
        // lastOut is the previous row already written into dst. Consecutive rows that land on one
        // source row are copied whole instead of gathered pixel by pixel.
        if (r == lastRow && lastOut) {
            // A magnified row repeats the one above it.
            std::memcpy(out, lastOut, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
        } else {
            const uint32_t* in = src.row(r);
            const int* c = col.data();
            for (int i = 0, n = x1 - x0; i < n; ++i) out[i] = in[c[i]];
        }
        lastRow = r;
        lastOut = out;
    }
}

std::shared_ptr<Pixels> scaledCopy(const Pixels& src, double sx, double sy, double sw, double sh, int w, int h) {
    auto p = Pixels::make(w, h);
    if (!p) return nullptr;
    // Rows the source does not reach stay defined.
    drawScaled(*p, src, sx, sy, sw, sh, 0, 0, w, h);
    return p;
}

}  // namespace miqor
