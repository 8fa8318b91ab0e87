// A print job as a display list: pages of text runs and pictures at
// positions in millimetres, replayed onto a printer or into a PDF only when
// the job is handed over, so a cancelled job leaves nothing behind.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace miqor {

// A picture's pixels, 0xAARRGGBB row by row from the top.
struct PrintImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool empty() const { return width <= 0 || height <= 0; }
    // The picture's own size: 96 pixels to the inch.
    double widthMm() const { return width * 25.4 / 96; }
    double heightMm() const { return height * 25.4 / 96; }
};

struct PrintFont {
    std::u16string name;  // as the settings name it ("ＭＳ 明朝")
    double size = 10.5;   // points
    int style = 0;        // 8 bold, 4 italic, 2 underline, 1 strikeout
    uint32_t color = 0;   // red in the low byte
};

struct PrintRun {
    double x = 0, y = 0;  // top left of the text, millimetres from the paper's corner
    std::u16string text;
    int font = -1;  // index into PrintDoc::fonts; -1 the document's font
};

struct PrintPicture {
    double x = 0, y = 0, width = 0, height = 0;  // millimetres
    std::shared_ptr<const PrintImage> image;
};

struct PrintPage {
    std::vector<PrintPicture> pictures;  // drawn first
    std::vector<PrintRun> runs;
    // A page cut to a rectangle of the paper and moved to (toX, toY), on a
    // background (the preview page printed after Yes); clipW 0: whole page.
    double clipX = 0, clipY = 0, clipW = 0, clipH = 0, toX = 0, toY = 0;
    int64_t background = -1;  // colour, -1 none
    bool footer = false;      // the footer is on this page
};

struct PrintDoc {
    double width = 210, height = 297;  // the paper, millimetres
    std::u16string fontName;           // the text boxes' font
    double fontSize = 10.5;            // points
    int fontStyle = 0;                 // 8 bold, 4 italic, 2 underline, 1 strikeout
    uint32_t color = 0;                // red in the low byte
    int pagesPerSheet = 1;             // 2: two pages side by side on the turned paper
    std::vector<PrintFont> fonts;      // fonts of single runs
    std::vector<PrintPage> pages;
    int sheets() const {
        return pagesPerSheet == 2 ? static_cast<int>((pages.size() + 1) / 2) : static_cast<int>(pages.size());
    }
};

// The printer driver's settings as the print window sends and reads them.
struct DriverSettings {
    int colorMode = 2;                           // 1 black and white, 2 colour
    int orientation = 1;                         // 1 portrait, 2 landscape
    int paperSize = 9;                           // driver paper-size code
    double paperWidth = 210, paperHeight = 297;  // of that code (millimetres)
    int duplex = 1;                              // 1 simplex, 2 long side, 3 short side
    int quality = -3;                            // -1..-4 quality levels, positive: dots per inch
};

// Where documents go: a system printer or a PDF file. The driver calls
// return 0 or a platform error number (380 a refused value, 484 no
// printer) with the reason in err.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual std::string kind() const = 0;  // "pdf", "system", "none"
    virtual std::string name() const = 0;  // file or queue
    // Prints a document; false with the reason when it could not.
    virtual bool output(const PrintDoc& doc, std::u16string& err) = 0;
    // A PDF printer: the next document goes to this file.
    virtual void setFileOnce(const std::string& file) { (void)file; }
    // Asked before every sheet with the pages done and all pages; false
    // stops the output, which then fails with no reason and leaves nothing.
    std::function<bool(int done, int total)> progress;

    virtual int sendSettings(const DriverSettings& s, bool paper, bool other, std::u16string& err) {
        (void)err;
        if (paper) {
            if (s.paperWidth <= 0 || s.paperHeight <= 0) return 380;
            driver_.paperSize = s.paperSize;
            driver_.paperWidth = s.paperWidth;
            driver_.paperHeight = s.paperHeight;
        }
        if (other) {
            if (s.colorMode < 1 || s.colorMode > 2 || s.orientation < 1 || s.orientation > 2 || s.duplex < 1 ||
                s.duplex > 3 || s.quality == 0 || s.quality < -4)
                return 380;
            driver_.colorMode = s.colorMode;
            driver_.orientation = s.orientation;
            driver_.duplex = s.duplex;
            driver_.quality = s.quality < 0 ? kDpi[-s.quality - 1] : s.quality;
        }
        return 0;
    }
    virtual int readSettings(DriverSettings& s, std::u16string& err) {
        (void)err;
        s = driver_;
        return 0;
    }
    // Device name, driver name and port (the device URI); 0 or an error.
    virtual int describe(std::u16string& device, std::u16string& driver, std::u16string& port, std::u16string& err) {
        (void)err;
        const std::string n = name();
        device = std::u16string(n.begin(), n.end());
        driver = u"PDF";
        port = device;
        return 0;
    }
    static constexpr int kDpi[4] = {150, 300, 600, 1200};

protected:
    DriverSettings driver_{2, 1, 9, 210, 297, 1, 600};
};

// The pictures of the calculation window, for printing and the preview.
// Sources: 0 the graph area's picture file, 1 the graph area (picture and
// drawing), 2 the additional picture.
class PrintPictures {
public:
    virtual ~PrintPictures() = default;
    // A picture opened through the dialog (sources 0 and 2); source 1 always.
    virtual bool opened(int source) const = 0;
    virtual std::shared_ptr<const PrintImage> image(int source) = 0;
    virtual std::u16string fileName(int source) const = 0;
    // The preview in the additional picture box: begin (snapshots kept,
    // the additional picture put aside), show the finished page, crop it
    // to the printing area, and clean up. False with a reason.
    virtual bool previewBegin(std::u16string& err) {
        (void)err;
        return true;
    }
    virtual bool previewShow(const PrintDoc& page, std::u16string& err) {
        (void)page;
        (void)err;
        return true;
    }
    virtual bool previewCrop(const PrintDoc& cropped, std::u16string& err) {
        (void)cropped;
        (void)err;
        return true;
    }
    virtual void previewEnd() {}
};

}  // namespace miqor
