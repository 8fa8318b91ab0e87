// What the pictures need from the platform: decoding picture files and the
// clipboard's pictures. The window and the runner give one implementation
// on the toolkit; tests give a fake.
#pragma once
#include <memory>
#include <string>

#include "graphics/Pixels.h"

namespace miqor {

struct PrintDoc;

class PicturePlatform {
public:
    virtual ~PicturePlatform() = default;
    // Decodes the bytes of a picture file whose header passed the budget;
    // null with the reason when it does not decode.
    virtual std::shared_ptr<Pixels> decode(const std::string& bytes, std::string& err) = 0;
    // The clipboard: whether it holds text; its picture (null when none,
    // bitsPerPixel as it came); puts a picture on it, replacing what it held.
    virtual bool clipboardHasText() = 0;
    virtual std::shared_ptr<Pixels> clipboardPicture() = 0;
    virtual bool setClipboardPicture(const Pixels& p) = 0;
    // A page of a print document with its text, at pxPerMm pixels per
    // millimetre (the print preview); null: the pictures draw it without
    // the text.
    virtual std::shared_ptr<Pixels> renderPage(const PrintDoc& doc, size_t index, double pxPerMm) {
        (void)doc, (void)index, (void)pxPerMm;
        return nullptr;
    }
};

}  // namespace miqor
