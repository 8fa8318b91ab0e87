// The additional picture box as the print window's third picture source.
#pragma once
#include <cstring>
#include <functional>
#include <memory>

#include "graphics/Pixels.h"
#include "print/PrintDoc.h"

namespace miqor {

// The box's picture as the print job takes it: 32-bit pixels, 96 to the inch.
inline std::shared_ptr<const PrintImage> printImageOf(const PictureRef& p) {
    if (!p || p->width <= 0 || p->height <= 0) return nullptr;
    auto out = std::make_shared<PrintImage>();
    out->width = p->width;
    out->height = p->height;
    const size_t w = static_cast<size_t>(p->width);
    out->argb.resize(w * static_cast<size_t>(p->height));
    for (int y = 0; y < p->height; ++y) std::memcpy(out->argb.data() + w * static_cast<size_t>(y), p->row(y), w * 4);
    return out;
}

// Source 2 from the additional box; the graph area, the picture file and
// the preview stay with the base.
class AddBoxPictures : public PrintPictures {
public:
    AddBoxPictures(PrintPictures* base, std::function<PictureRef()> box) : base_(base), box_(std::move(box)) {}
    bool opened(int source) const override {
        if (source == 2) return box_ && printable(box_());
        return base_ && base_->opened(source);
    }
    std::shared_ptr<const PrintImage> image(int source) override {
        if (source == 2) return box_ ? printImageOf(box_()) : nullptr;
        return base_ ? base_->image(source) : nullptr;
    }
    std::u16string fileName(int source) const override { return base_ ? base_->fileName(source) : std::u16string(); }
    bool previewBegin(std::u16string& err) override { return !base_ || base_->previewBegin(err); }
    bool previewShow(const PrintDoc& page, std::u16string& err) override { return !base_ || base_->previewShow(page, err); }
    bool previewCrop(const PrintDoc& cut, std::u16string& err) override { return !base_ || base_->previewCrop(cut, err); }
    void previewEnd() override {
        if (base_) base_->previewEnd();
    }

private:
    static bool printable(const PictureRef& p) { return p && p->width > 0 && p->height > 0; }
    PrintPictures* base_;
    std::function<PictureRef()> box_;
};

}  // namespace miqor
