// Picture headers, the decoding budget, bitmap files and the zoom and cut
// geometry of the additional box.
#include <gtest/gtest.h>

#include "pictures/PictureFile.h"
#include "pictures/Pictures.h"
#include "support/FakePicturePlatform.h"

using namespace miqor;
using miqor::test::bmpFile;

namespace {

// Builds only the PNG signature and the IHDR chunk of length 13, with width and height big-endian.
// The seven zero bytes fill the compression, filter and interlace methods and the chunk CRC.
std::string png(uint32_t w, uint32_t h, int depth, int type) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xFF);
    b += static_cast<char>(depth);
    b += static_cast<char>(type);
    b += std::string(7, '\0');
    return b;
}

// An SOI marker, a 16-byte JFIF APP0 segment and then an SOF0 segment of length 17 with precision
// 8. Height comes before width, both big-endian. The nine zero bytes are the three component
// entries of three bytes each.
std::string jpeg(int w, int h, int components) {
    std::string b("\xFF\xD8", 2);
    b += std::string("\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);  // APP0 first
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xFF);
    b += static_cast<char>(components);
    b += std::string(9, '\0');
    return b;
}

}  // namespace

TEST(PictureHeader, FormatsSizesAndDepthsAsTheFileStoresThem) {
    std::string cut = bmpFile(10, 10);
    // A failed read must also leave a message in err.
    cut.resize(cut.size() - 4);  // the last row is short
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        const char* format;
        int w, h, bpp;
    } rows[] = {
        {"bitmap 24", bmpFile(640, 480), true, "BMP", 640, 480, 24},
        {"bitmap cut short", cut, false, "", 0, 0, 0},
        {"png rgba", png(3, 2, 8, 6), true, "PNG", 3, 2, 32},
        {"png grey", png(5, 7, 8, 0), true, "PNG", 5, 7, 8},
        {"png palette 4", png(5, 7, 4, 3), true, "PNG", 5, 7, 4},
        {"gif", std::string("GIF89a\x20\x01\x10\x00", 10) + std::string(8, '\0'), true, "GIF", 288, 16, 8},
        {"jpeg colour", jpeg(4000, 3000, 3), true, "JPG", 4000, 3000, 24},
        {"jpeg grey", jpeg(64, 48, 1), true, "JPG", 64, 48, 8},
        {"text", "hello, world", false, "", 0, 0, 0},
        {"empty", "", false, "", 0, 0, 0},
    };
    for (const auto& r : rows) {
        PictureHeader h;
        std::string err;
        EXPECT_EQ(readPictureHeader(r.bytes, h, err), r.ok) << r.what;
        if (!r.ok) {
            EXPECT_FALSE(err.empty()) << r.what;
            continue;
        }
        EXPECT_EQ(h.format, r.format) << r.what;
        EXPECT_EQ(h.width, r.w) << r.what;
        EXPECT_EQ(h.height, r.h) << r.what;
        EXPECT_EQ(h.bitsPerPixel, r.bpp) << r.what;
    }
}

// All rows use 24-bit headers, yet the limit comes out at four bytes a pixel. 7000 × 7489 × 4 =
// 209,692,000 is under 200 MiB = 209,715,200, while 7000 × 7500 × 4 = 210,000,000 is over it.
// 20001 × 10 is refused even though it is tiny, and 20000 × 2000 is accepted.
TEST(PictureHeader, BudgetRefusesFromTheHeaderAlone) {
    const struct {
        uint32_t w, h;
        bool ok;
    } rows[] = {{100000, 100000, false},
                {20001, 10, false},
                {20000, 2000, true},
                {7000, 7489, true},  // just under 200 MiB
                {7000, 7500, false}};
    for (const auto& r : rows) {
        PictureHeader h;
        std::string err;
        ASSERT_TRUE(readPictureHeader(png(r.w, r.h, 8, 2), h, err));
        EXPECT_EQ(checkPictureBudget(h, err), r.ok) << r.w << "x" << r.h;
    }
}

TEST(BitmapFile, RoundTripsSizeAndPixels) {
    // The pattern's pixel holds x in its lowest byte and y in the next, so in the file x lands in
    // blue and y in green.
    auto p = test::patternPicture(5, 3);
    std::string b = encodeBmp(*p);
    EXPECT_EQ(b.size(), 54u + 16u * 3u);  // rows of 15 bytes padded to 16
    PictureHeader h;
    std::string err;
    ASSERT_TRUE(readPictureHeader(b, h, err)) << err;
    EXPECT_EQ(h.bitsPerPixel, 24);
    // Bottom-up rows, blue green red: the top-left pixel is in the last row.
    const size_t top = 54 + 16 * 2;
    // The pixel x = 4 starts at byte 3 × 4 of its row.
    EXPECT_EQ(static_cast<uint8_t>(b[top + 3 * 4 + 0]), 4);  // x = 4 in blue
    EXPECT_EQ(static_cast<uint8_t>(b[54 + 1]), 2);           // bottom row y = 2 in green
}

TEST(ZoomGeometry, StatesAndMendedCutsOnTheZoomedPicture) {
    // A master of 1500 x 1500 twips.
    const struct {
        int state;
        double f, L, D, T, R;
        bool ok;
        double boxW, boxH, srcX, srcY, srcW, srcH;
    } rows[] = {
        {2, 2, 0, 0, 0, 0, true, 3000, 3000, 0, 0, 1500, 1500},
        {1, 2, 0, 0, 0, 0, true, 3000, 3000, 0, 0, 1500, 1500},       // F8 in state 1
        {23, 2, 150, 0, 0, 0, true, 2700, 3000, 150, 0, 1350, 1500},  // zoom, then cut
        {32, 2, 150, 0, 0, 0, true, 2850, 3000, 75, 0, 1425, 1500},   // cut, then zoom
        {3, 2, 150, 0, 300, 150, true, 2700, 2700, 75, 150, 1350, 1350},
        {32, 4, 400, 0, 0, 0, true, 5600, 6000, 100, 0, 1400, 1500},  // L×f beyond W still paints
        {3, 1, 1600, 0, 0, 0, false, 0, 0, 0, 0, 0, 0},               // no box left
        {2, 1, 1600, 0, 0, 0, false, 0, 0, 0, 0, 0, 0},
        {23, 0.5, 0, 1500, 0, 0, false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        PictureCuts c;
        c.left = r.L;
        c.bottom = r.D;
        c.top = r.T;
        c.right = r.R;
        ZoomGeometry g = zoomGeometry(r.state, 1500, 1500, r.f, c);
        EXPECT_EQ(g.ok, r.ok) << r.state << " " << r.L;
        if (!r.ok) continue;
        EXPECT_DOUBLE_EQ(g.boxW, r.boxW) << r.state << " " << r.L;
        EXPECT_DOUBLE_EQ(g.boxH, r.boxH) << r.state << " " << r.L;
        EXPECT_DOUBLE_EQ(g.srcX, r.srcX) << r.state << " " << r.L;
        EXPECT_DOUBLE_EQ(g.srcY, r.srcY) << r.state << " " << r.L;
        EXPECT_DOUBLE_EQ(g.srcW, r.srcW) << r.state << " " << r.L;
        EXPECT_DOUBLE_EQ(g.srcH, r.srcH) << r.state << " " << r.L;
    }
}

TEST(ScaledCopy, NearestPixelOfTheSourceRectangle) {
    auto src = test::patternPicture(100, 100);
    // The arguments are a source rectangle of 50 × 50 from (10, 20) drawn to 100 × 100. Output
    // pixel 99 maps to 99 × 50 / 100 = 49.5, which takes source 49, so the pixel holds x = 59 and
    // y = 69.
    auto z = scaledCopy(*src, 10, 20, 50, 50, 100, 100);  // zoom 2 from (10, 20)
    ASSERT_TRUE(z);
    EXPECT_EQ(z->row(0)[0] & 0xFFFF, 10u | 20u << 8);
    EXPECT_EQ(z->row(1)[1] & 0xFFFF, 10u | 20u << 8);
    EXPECT_EQ(z->row(99)[99] & 0xFFFF, 59u | 69u << 8);
    // 30000 wide is past the 20000 side limit met in the budget test.
    EXPECT_FALSE(scaledCopy(*src, 0, 0, 100, 100, 30000, 10));  // outside the budget
}
