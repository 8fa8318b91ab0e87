// Picture files without a toolkit: a "decoded" picture has the size the
// header gives and the pixel value (x & 0xFF) | (y & 0xFF) << 8, so that a
// test sees which source pixel landed where. The clipboard is a member.
#pragma once
#include <string>

#include "pictures/PictureFile.h"
#include "pictures/PicturePlatform.h"

namespace miqor::test {

inline std::shared_ptr<Pixels> patternPicture(int w, int h) {
    auto p = Pixels::make(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) | (y & 0xFF) << 8;
    return p;
}

class FakePicturePlatform : public PicturePlatform {
public:
    std::shared_ptr<Pixels> decode(const std::string& bytes, std::string& err) override {
        ++decodes;
        PictureHeader h;
        if (failDecode) {
            err = "broken data";
            return nullptr;
        }
        if (!readPictureHeader(bytes, h, err)) return nullptr;
        return patternPicture(static_cast<int>(h.width), static_cast<int>(h.height));
    }
    bool clipboardHasText() override { return !clipText.empty(); }
    std::shared_ptr<Pixels> clipboardPicture() override { return clip; }
    bool setClipboardPicture(const Pixels& p) override {
        auto c = Pixels::make(p.width, p.height);
        std::copy(p.data.get(), p.data.get() + static_cast<size_t>(p.width) * p.height, c->data.get());
        clip = c;
        clipText.clear();
        return true;
    }
    std::shared_ptr<Pixels> clip;
    std::u16string clipText;
    bool failDecode = false;
    int decodes = 0;
};

// A bitmap file of w x h pixels at 24 bits.
inline std::string bmpFile(int w, int h) { return encodeBmp(*patternPicture(w, h)); }

}  // namespace miqor::test
