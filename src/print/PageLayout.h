// Page layout of a print job in millimetres: the paper, the printing area,
// the line pitch and width of the text font, lines per page and characters
// per line (PprSzTr), and the pages of a text (PageTr).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace miqor {

// What the print window's boxes and switches hold when the layout runs.
struct PrintInput {
    double PrUSp = 15, PrDSp = 20, PrLSp = 15, PrRSp = 15;  // margins
    double PrUDf = 0, PrLDf = 0;                            // printer offsets
    double PrSDf = 10, PrEDf = 10;                          // gaps after the header, before the footer
    int PrnDv = 1;                                          // 1 or 2 columns
    int PrLNo = 0;                                          // line-number interval, 0 none
    int PrDrc = 1;                                          // 1 portrait, 2 landscape
    int TPagS = 1;                                          // first page to print
    std::u16string PrEPg = u"E";                            // last page, "E" the end
    double TPSz1 = 297, TPSz2 = 210;                        // long and short side of the paper
    double fontSize = 10.5;                                 // TFnSz, points
};

struct PrintLayout {
    bool ok = false;       // PprSzErSw == 0
    std::u16string error;  // the message of a refused layout
    double PprSzX = 0, PprSzY = 0, PrStDX = 0, PrStDY = 0, PrntXEx = 0, PrntYEx = 0;
    double FntHght = 0, FntWdth = 0;
    // Text lines of a page are one em apart, or closer so that PageLineN
    // lines fit between the header's gap and the footer's.
    double pitch = 0;
    int PageLineN = 1, LineChrN = 0, LineChrN2Dv = 0, PrLftSpChrNm = 0;
    int PrPgNmAl = 0, shownPages = 0, lines = 0, rows = 0;
    int PrPgNm1 = 1, PrPgNm2 = -1;  // first and last page, -1 to the end
    std::u16string LblPgA, LMssgPr;
};

// The layout for a text (CR line ends) and the name shown after it.
PrintLayout PprSzTr(const PrintInput& in, const std::u16string& text, const std::u16string& name);

// The text to print: CR LF becomes CR, lone LF goes, and in two columns a
// tab becomes a full-width blank.
std::u16string printText(const std::u16string& edited, int columns);

// Width of a character in half-width columns.
int printColumns(char16_t c);

// Builds the pages of a text one after the other.
class PageBuilder {
public:
    PageBuilder(const std::u16string& text, const PrintLayout& l, const PrintInput& in);
    bool done() const { return pos_ >= text_.size() && started_; }
    size_t position() const { return pos_; }  // of the text, in characters
    // The next page: at most `rows` lines (and PageLineN), the two columns
    // joined in two-column mode. Lines start at the printing area's left
    // edge; the line-number field comes first.
    std::vector<std::u16string> next(int rows);

private:
    std::u16string line(int lineLen, int& rowOnPage);
    const std::u16string text_;
    const PrintLayout& l_;
    const PrintInput& in_;
    size_t pos_ = 0;
    long lineNo_;
    bool started_ = false;
};

}  // namespace miqor
