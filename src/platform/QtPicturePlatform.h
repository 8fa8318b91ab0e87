// Picture files and the clipboard's pictures on Qt: QImageReader with an
// allocation limit, QClipboard (in-process under the offscreen platform).
#pragma once
#include "pictures/PicturePlatform.h"

namespace miqor {

class QtPicturePlatform : public PicturePlatform {
public:
    std::shared_ptr<Pixels> decode(const std::string& bytes, std::string& err) override;
    bool clipboardHasText() override;
    std::shared_ptr<Pixels> clipboardPicture() override;
    bool setClipboardPicture(const Pixels& p) override;
    std::shared_ptr<Pixels> renderPage(const PrintDoc& doc, size_t index, double pxPerMm) override;
};

}  // namespace miqor
