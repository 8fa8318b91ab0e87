// The pictures as the print window takes them: the three picture sources,
// and the preview, which goes through the picture boxes and the binary
// memories: the graph area into memory 5 and the working copy BxPctrCpy2,
// the additional picture into memory 7, the finished page (BxPctrCpy1)
// into memory 6 and from there into the additional box, the page cut to
// the printing area into memory 0.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "graphics/Pixels.h"
#include "print/PrintDoc.h"

namespace miqor {

class Machine;
class Pictures;

// Twips per millimetre of the preview boxes (PrXWdthRt, PrYHghtRt).
constexpr double kPreviewTwipsPerMm = 56.7;

// A page of a document as a picture at pxPerMm pixels per millimetre: the
// page's background (white when it has none) and its pictures, without the
// text. The platform's renderer draws the text as well.
std::shared_ptr<Pixels> renderPagePictures(const PrintDoc& doc, size_t index, double pxPerMm);
// A picture of the boxes as the print job takes it.
std::shared_ptr<const PrintImage> printImageOf(const PictureRef& p);

class PicturePrint : public PrintPictures {
public:
    PicturePrint(Machine& m, Pictures& p);

    // Sources: 0 the graph area's picture file (opened through the dialog),
    // 1 the graph area with its drawing, 2 the additional picture (opened
    // through the dialog).
    bool opened(int source) const override;
    std::shared_ptr<const PrintImage> image(int source) override;
    std::u16string fileName(int source) const override;

    bool previewBegin(std::u16string& err) override;
    bool previewShow(const PrintDoc& doc, std::u16string& err) override;
    bool previewCrop(const PrintDoc& cut, std::u16string& err) override;
    void previewEnd() override;
    bool previewing() const { return begun_; }

    // ---- the window's parts (unset headless) ------------------------------
    // Sets a window layout and returns the one before (-1: none).
    std::function<int(int layout)> setLayout;
    // Places the additional box centred horizontally on the main window,
    // its top the given number of label heights above the program text box
    // (the box's position is then in Pictures::PctrVLft, PctrVTp).
    std::function<void(double labels)> placeOnWindow;

private:
    void place(double labels);
    std::shared_ptr<Pixels> render(const PrintDoc& doc);  // the first page
    Machine& m_;
    Pictures& p_;
    bool begun_ = false;
    bool keptAdd_ = false;  // the additional picture went to memory 7
    std::u16string keptName_;
    int layoutBefore_ = -1;  // PrvWndwSt
};

}  // namespace miqor
