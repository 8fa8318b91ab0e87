/*
 * Reads width, height and bit depth from the first bytes of BMP, PNG, GIF and JPEG files without
 * decoding pixels, and writes 24-bit bitmap files. readPictureHeader picks the format by its
 * signature and passes the bytes to one parser. That parser fills the PictureHeader, or sets err
 * and returns false. checkPictureBudget then tests the filled size against the decoding limits.
 * encodeBmp goes the other way, from Pixels to file bytes.
 */
#include "pictures/PictureFile.h"

#include <cstdint>
#include <cstdlib>

namespace miqor {

namespace {

// The readers check no bounds; each caller has already checked the length.
uint32_t le16(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
uint32_t be16(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8 | static_cast<uint8_t>(b[at + 1]);
}
uint32_t be32(std::string_view b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

bool bmpHeader(std::string_view b, PictureHeader& h, std::string& err) {
    // 26 bytes cover the 14-byte file header and the short core header, whose bit count ends at
    // 26.
    if (b.size() < 26) {
        err = "ビットマップのヘッダーが短い";
        return false;
    }
    const uint32_t off = le32(b, 10), dib = le32(b, 14);
    uint32_t compression = 0;
    // DIB size 12 is the core header with 16-bit sizes; 40 and more is the info header family,
    // with 32-bit signed sizes and the compression at 30.
    if (dib == 12) {
        h.width = le16(b, 18);
        h.height = le16(b, 20);
        h.bitsPerPixel = static_cast<int>(le16(b, 24));
    } else if (dib >= 40 && b.size() >= 54) {
        h.width = static_cast<int32_t>(le32(b, 18));
        h.height = static_cast<int32_t>(le32(b, 22));
        h.bitsPerPixel = static_cast<int>(le16(b, 28));
        compression = le32(b, 30);
    } else {
        err = "ビットマップのヘッダーが正しくない";
        return false;
    }
    if (h.height < 0) h.height = -h.height;  // top-down rows
    if (h.width <= 0 || h.height <= 0) {
        err = "ビットマップの大きさが 0";
        return false;
    }
    static const int depths[] = {1, 4, 8, 16, 24, 32};
    bool known = false;
    for (int d : depths) known = known || d == h.bitsPerPixel;
    if (!known) {
        err = "ビットマップのビット数が正しくない";
        return false;
    }
    // Uncompressed rows must all be there: a toolkit would pad a short file
    // silently and show a picture that the file does not hold.
    if (compression == 0 || compression == 3) {
        // off is where the pixel data starts; compression 0 and 3 store rows unpacked, so off plus
        // all padded rows must fit, summed in 64 bits so it cannot wrap. Other compressions are
        // not measured.
        const int64_t need = static_cast<int64_t>(off) + Pixels::bitmapDataSize(h.width, h.height, h.bitsPerPixel);
        if (static_cast<int64_t>(b.size()) < need) {
            err = "ビットマップのデータが最後の行の前で終わる";
            return false;
        }
    }
    return true;
}

bool pngHeader(std::string_view b, PictureHeader& h, std::string& err) {
    // IHDR must be the first chunk: signature, 4-byte length, the type at 12, then width, height,
    // depth and colour type.
    if (b.size() < 26 || b.substr(12, 4) != "IHDR") {
        err = "PNG のヘッダーが正しくない";
        return false;
    }
    h.width = be32(b, 16);
    h.height = be32(b, 20);
    const int depth = static_cast<uint8_t>(b[24]), type = static_cast<uint8_t>(b[25]);
    // Colour type 2 is RGB, 4 grey with alpha and 6 RGBA; grey and palette count one channel; e.g.
    // depth 8 with type 6 gives 32.
    const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    h.bitsPerPixel = depth * channels;
    if (h.width <= 0 || h.height <= 0) {
        err = "PNG の大きさが 0";
        return false;
    }
    return true;
}

bool gifHeader(std::string_view b, PictureHeader& h, std::string& err) {
    if (b.size() < 10) {
        err = "GIF のヘッダーが短い";
        return false;
    }
    // The logical screen size, little-endian.
    h.width = le16(b, 6);
    h.height = le16(b, 8);
    h.bitsPerPixel = 8;
    if (h.width <= 0 || h.height <= 0) {
        err = "GIF の大きさが 0";
        return false;
    }
    return true;
}

bool jpegHeader(std::string_view b, PictureHeader& h, std::string& err) {
    // Walks the segments after SOI: each is FF, a marker and a big-endian length that counts
    // itself but not the marker bytes, hence i += 2 + len.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[i]) != 0xFF) break;
        const uint8_t marker = static_cast<uint8_t>(b[i + 1]);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // SOI, TEM and RST0 to RST7 stand alone, with no length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const size_t len = be16(b, i + 2);
        // SOF0 to SOF15 except C4, C8 and CC, which share that range with other segment kinds.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // After the length come the precision (i + 4), height, width and the component count
            // (i + 9); one component is grey.
            if (i + 10 > b.size()) break;
            h.height = be16(b, i + 5);
            h.width = be16(b, i + 7);
            h.bitsPerPixel = static_cast<uint8_t>(b[i + 9]) == 1 ? 8 : 24;
            if (h.width <= 0 || h.height <= 0) {
                err = "JPEG の大きさが 0";
                return false;
            }
            return true;
        }
        // A length under 2 is invalid, since it counts its own two bytes.
        if (len < 2) break;
        i += 2 + len;
    }
    err = "JPEG のヘッダーが正しくない";
    return false;
}

}  // namespace

bool readPictureHeader(std::string_view b, PictureHeader& h, std::string& err) {
    // Reset so that a failed read leaves no fields from an earlier file.
    h = PictureHeader{};
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        h.format = "BMP";
        return bmpHeader(b, h, err);
    }
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
        h.format = "PNG";
        return pngHeader(b, h, err);
    }
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) {
        h.format = "GIF";
        return gifHeader(b, h, err);
    }
    // SOI (FF D8) and the FF of the next marker.
    if (b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
        static_cast<uint8_t>(b[2]) == 0xFF) {
        h.format = "JPG";
        return jpegHeader(b, h, err);
    }
    err = "ピクチャーファイルでない (BMP, JPG, GIF, PNG)";
    return false;
}

bool checkPictureBudget(const PictureHeader& h, std::string& err) {
    if (withinPictureBudget(h.width, h.height)) return true;
    // kMaxPictureBytes >> 20 gives the byte budget in MiB.
    err = "ピクチャーが大きすぎる (" + std::to_string(h.width) + "×" + std::to_string(h.height) + " [Pixel]、一辺 " +
          std::to_string(kMaxPictureSide) + "、" + std::to_string(kMaxPictureBytes >> 20) + " MiB まで)";
    return false;
}

std::string encodeBmp(const Pixels& p) {
    // 3 bytes per pixel, padded to a multiple of 4; e.g. width 5 gives 15, padded to 16.
    const uint32_t stride = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
    const uint32_t dataSize = stride * static_cast<uint32_t>(p.height);
    // 54 = 14-byte file header + 40-byte info header; zero-filled so the fields not written
    // (compression, colour counts) stay 0.
    std::string out(54 + static_cast<size_t>(dataSize), '\0');
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(p.width));
    put32(22, static_cast<uint32_t>(p.height));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    put32(38, 3780);  // 96 dpi
    put32(42, 3780);
    for (int y = 0; y < p.height; ++y) {
        // Bottom-up: file row y holds picture row height - 1 - y.
        const uint32_t* in = p.row(p.height - 1 - y);
        char* o = out.data() + 54 + static_cast<size_t>(y) * stride;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = in[x];
            // Bytes 0, 1 and 2 of each pixel value, lowest first, are written; byte 3 is dropped.
            o[3 * x] = static_cast<char>(v & 0xFF);
            o[3 * x + 1] = static_cast<char>((v >> 8) & 0xFF);
            o[3 * x + 2] = static_cast<char>((v >> 16) & 0xFF);
        }
    }
    return out;
}

}  // namespace miqor
