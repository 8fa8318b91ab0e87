// A print job as a display list: pages of text runs at positions in
// millimetres, replayed onto a printer or into a PDF only when the job is
// handed over, so a cancelled job leaves nothing behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace miqor {

struct PrintRun {
    double x = 0, y = 0;  // top left of the text, millimetres from the paper's corner
    std::u16string text;
};

struct PrintPage {
    std::vector<PrintRun> runs;
};

struct PrintDoc {
    double width = 210, height = 297;  // the paper, millimetres
    std::u16string fontName;           // the text boxes' font
    double fontSize = 10.5;            // points
    int fontStyle = 0;                 // 8 bold, 4 italic, 2 underline, 1 strikeout
    uint32_t color = 0;                // red in the low byte
    int pagesPerSheet = 1;             // 2: two pages side by side on the turned paper
    std::vector<PrintPage> pages;
    int sheets() const { return pagesPerSheet == 2 ? static_cast<int>((pages.size() + 1) / 2) : static_cast<int>(pages.size()); }
};

// Where documents go: a system printer or a PDF file.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual std::string kind() const = 0;  // "pdf", "system", "none"
    virtual std::string name() const = 0;  // file or queue
    // Prints a document; false with the reason when it could not.
    virtual bool output(const PrintDoc& doc, std::u16string& err) = 0;
};

}  // namespace miqor
