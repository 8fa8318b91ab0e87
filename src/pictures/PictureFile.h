// Picture files without a toolkit: what a file's header says (format, size,
// depth), checked before any pixel is decoded, and the bitmap file that
// saving and snapshots write.
#pragma once
#include <string>
#include <string_view>

#include "graphics/Pixels.h"

namespace miqor {

struct PictureHeader {
    std::string format;  // "BMP", "PNG", "GIF", "JPG"
    int64_t width = 0, height = 0;
    // Bits per pixel as the file stores them: a bitmap's bit count, 24 for
    // a colour JPEG and 8 for a grey one, 8 for GIF, a PNG's own depth.
    int bitsPerPixel = 0;
};

// Reads the header of a BMP, PNG, GIF or JPEG file. False with the reason
// when the bytes are none of these, the header is cut short, or an
// uncompressed bitmap ends before its last row.
bool readPictureHeader(std::string_view bytes, PictureHeader& h, std::string& err);

// The header and the decoding budget: false with the reason when the
// picture is too large to decode.
bool checkPictureBudget(const PictureHeader& h, std::string& err);

// A 24-bit bottom-up bitmap file of the picture.
std::string encodeBmp(const Pixels& p);

}  // namespace miqor
