// A picture in memory: 32-bit pixels 0xFFRRGGBB, rows top down, as the
// boxes of the window hold them. Pictures are shared read-only between the
// boxes (the master copy and the shown box hold the same one until a zoom
// or a cut makes a new image).
#pragma once
#include <cstdint>
#include <memory>

namespace miqor {

// The decoding budget: a side of at most 20000 pixels and at most 200 MiB
// of 32-bit pixels.
constexpr int kMaxPictureSide = 20000;
constexpr int64_t kMaxPictureBytes = int64_t(200) << 20;
bool withinPictureBudget(int64_t width, int64_t height);

// Pixel memory is released with free (large pictures are allocated in huge
// pages where the system offers them).
struct PixelFree {
    void operator()(uint32_t* p) const;
};

struct Pixels {
    int width = 0, height = 0;
    // Bits per pixel of the picture as it came (file header or clipboard);
    // the pixels themselves are always 32-bit.
    int bitsPerPixel = 32;
    std::unique_ptr<uint32_t[], PixelFree> data;

    uint32_t* row(int y) { return data.get() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* row(int y) const { return data.get() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    // Bytes of pixel data of a bitmap of this size and depth, rows padded to
    // four bytes: ((w * bpp + 31) / 32) * 4 * h.
    int64_t dataSize(int bpp) const { return bitmapDataSize(width, height, bpp); }
    static int64_t bitmapDataSize(int64_t w, int64_t h, int bpp) { return (w * bpp + 31) / 32 * 4 * h; }

    // A picture of w x h pixels, uninitialised; null when the size is not
    // positive, outside the budget, or memory runs out.
    static std::shared_ptr<Pixels> make(int w, int h);
    // The same, filled with a colour value (red in the low byte).
    static std::shared_ptr<Pixels> filled(int w, int h, uint32_t color);
};

using PictureRef = std::shared_ptr<const Pixels>;

inline uint32_t pixelOf(uint32_t color) {
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

// Paints the source rectangle (sx, sy, sw, sh) of src scaled onto the
// rectangle (dx, dy, dw, dh) of dst, nearest pixel, clipped to dst. Sizes
// in pixels; a source rectangle partly outside src repeats its edge.
void drawScaled(Pixels& dst, const Pixels& src, double sx, double sy, double sw, double sh, double dx, double dy,
                double dw, double dh);

// A new w x h picture showing the source rectangle of src; null when the
// size is outside the budget or memory runs out.
std::shared_ptr<Pixels> scaledCopy(const Pixels& src, double sx, double sy, double sw, double sh, int w, int h);

}  // namespace miqor
