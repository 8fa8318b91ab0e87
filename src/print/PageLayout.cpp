/*
 * Computes a text's print layout from the window's inputs, then cuts the text into page-sized
 * lists of lines. PprSzTr turns margins, offsets and paper sides into the printing area and
 * derives font height and width from the point size. From these it gets lines per page, characters
 * per line and an estimated page count, refusing with a message when any step leaves no room.
 * printText prepares the text that both use. PageBuilder walks that text with a position kept
 * across next() calls, so pages must be requested in order.
 */
#include "print/PageLayout.h"

#include <cmath>
#include <cstdlib>

#include "engine/NumText.h"

namespace miqor {

namespace {
// Rounds to hundredths before the truncations below, so a quotient of 79.999999 counts as 80, not
// 79.
double round2(double v) { return std::round(v * 100) / 100; }
std::u16string n16(double v) { return numText16(v); }
}  // namespace

std::u16string printText(const std::u16string& edited, int columns) {
    std::u16string t;
    t.reserve(edited.size());
    for (size_t i = 0; i < edited.size(); ++i) {
        char16_t c = edited[i];
        if (c == u'\n') continue;
        // Tabs are replaced only in two columns; in one column they stay and PageBuilder counts
        // each as three columns.
        if (c == u'\t' && columns == 2) c = u'\u3000';
        t += c;
    }
    return t;
}

int printColumns(char16_t c) {
    // Characters below U+00A0, and U+FF60 to U+FF9F, are one column; every other character, other
    // Latin-1 letters included, is two.
    if ((c >> 8) == 0 && (c & 0xFF) < 160) return 1;
    if ((c >> 8) == 0xFF && (c & 0xFF) >= 0x60 && (c & 0xFF) <= 0x9F) return 1;
    return 2;
}

PrintLayout PprSzTr(const PrintInput& in, const std::u16string& text, const std::u16string& name) {
    PrintLayout l;
    // Landscape changes which paper side is horizontal: with TPSz1 297 and TPSz2 210, portrait
    // gives 210 x 297 and landscape 297 x 210.
    l.PprSzX = std::fabs(in.PrDrc == 2 ? in.TPSz1 : in.TPSz2);
    l.PprSzY = std::fabs(in.PrDrc == 2 ? in.TPSz2 : in.TPSz1);
    const double sdf = std::fabs(in.PrSDf), edf = in.PrEDf;
    // The printer offsets keep their sign and are added to the absolute margins; the footer gap
    // edf also keeps its sign.
    l.PrStDX = std::fabs(in.PrLSp) + in.PrLDf;
    l.PrStDY = std::fabs(in.PrUSp) + in.PrUDf;
    l.PrntXEx = l.PprSzX - l.PrStDX - std::fabs(in.PrRSp);
    l.PrntYEx = l.PprSzY - l.PrStDY - std::fabs(in.PrDSp);
    l.PrPgNm1 = in.TPagS;
    l.PrPgNm2 = -1;
    // Returns the partial layout with the reason in both error and LMssgPr, so a caller showing
    // LMssgPr shows why.
    auto refuse = [&](const std::u16string& m) {
        l.error = m;
        l.LMssgPr = m;
        l.ok = false;
        return l;
    };
    if (in.TPagS < 1) return refuse(u"1 以上");
    if (in.PrEPg != u"E") {
        // A last page that is not a number parses as 0, so the check below refuses it because the
        // first page is at least 1.
        l.PrPgNm2 = static_cast<int>(std::strtol(u8(in.PrEPg).c_str(), nullptr, 10));
        if (l.PrPgNm2 < in.TPagS) return refuse(u"最後ページ＜最前ページ");
    }
    if (l.PprSzX == 0 || l.PprSzY == 0) return refuse(u"用紙サイズ");
    if (l.PrntXEx <= 0 || l.PrntYEx <= 0) return refuse(u"余白設定");
    if (l.PrntYEx - sdf - edf < 0) return refuse(u"印刷領域がない");
    const double s = in.fontSize;
    // At 10.5 pt: FntHght = 50*0.011025 + 3.675 ≈ 4.226 mm and FntWdth = 0.761 + 4*0.324 ≈ 2.057
    // mm.
    l.FntHght = 50 * (s / 100) * (s / 100) + 0.35 * s;
    l.FntWdth = 0.18 * l.FntHght + 4 * std::sqrt(s / 100);
    // Rounded to thousandths before ceil so float noise just above a whole number does not add a
    // line; two more lines are then added.
    const double rows = std::round((l.PrntYEx - sdf - edf) / l.FntHght * 1000) / 1000;
    l.PageLineN = std::max(1, static_cast<int>(std::ceil(rows)) + 2);
    const double R = l.PrntYEx - 2 * l.FntHght - sdf - edf;
    if (R <= 0) return refuse(u"印刷領域がない");
    // The pitch is one em, pt*25.4/72 mm (3.70 mm at 10.5 pt), unless PageLineN lines need to sit
    // closer within R.
    l.pitch = std::min(s * 25.4 / 72, R / l.PageLineN);
    // A4 portrait with 15 mm side margins: 180/2.057 = 87.51, truncated to 87, minus 5 is 82,
    // already even, so each column gets 82/2 - 2 = 39.
    l.LineChrN = static_cast<int>(std::trunc(round2(l.PrntXEx / l.FntWdth))) - 5;
    if (l.LineChrN % 2) l.LineChrN -= 1;
    l.LineChrN2Dv = static_cast<int>(std::lround(l.LineChrN / 2.0 - 2));
    l.PrLftSpChrNm = 1 + static_cast<int>(std::trunc(round2(l.PrStDX / l.FntWdth)));
    // The estimate of pages.
    int L = 1;
    long T = 1;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\r') {
            if (i < text.size()) ++L;
            const double bytes = 2.0 * static_cast<double>(i - start);
            T += std::max(1L, static_cast<long>(std::ceil(bytes / std::max(1, l.LineChrN))));
            start = i + 1;
        }
    }
    l.lines = L;
    l.rows = static_cast<int>(T);
    l.PrPgNmAl = static_cast<int>(std::ceil(static_cast<double>(T) / l.PageLineN));
    l.shownPages = l.PrPgNmAl;
    // In two columns the count is scaled by (PageLineN + d + 2)/(2*PageLineN + d + 2), d being
    // both gaps in font heights, roughly halving it.
    if (in.PrnDv == 2) {
        const double d = (sdf + edf) / l.FntHght;
        l.shownPages = static_cast<int>(std::ceil(l.PrPgNmAl * (l.PageLineN + d + 2) / (2 * l.PageLineN + d + 2)));
    }
    l.LblPgA =
        u"全ページ数 ≒ " + n16(l.shownPages) + u" [P]　  " + n16(L) + u" 行　( " + n16(static_cast<double>(T)) + u" )";
    // Checked against the shown count, so in two columns a first page past the scaled estimate is
    // refused.
    if (l.shownPages < in.TPagS) return refuse(u"全ページ数＜最前ページ");
    l.LMssgPr = text.empty() ? u"テキストに文字がない"
                             : u"１ページ = " + n16(l.PageLineN) + u" 行     １行 = " + n16(l.LineChrN) +
                                   u" 文字(半角文字)　　　　" + name;
    l.ok = true;
    return l;
}

// lineNo_ starts at the interval, so numbers read PrLNo, 2*PrLNo, and so on. The text is copied,
// but the layout and input are held by reference and must outlive the builder.
PageBuilder::PageBuilder(const std::u16string& text, const PrintLayout& l, const PrintInput& in)
    : text_(text), l_(l), in_(in), lineNo_(in.PrLNo) {}

std::u16string PageBuilder::line(int lineLen, int& rowOnPage) {
    std::u16string out;
    // rowOnPage counts across both columns of a page, so in two columns the right column continues
    // the left's numbering interval.
    ++rowOnPage;
    if (in_.PrLNo != 0) {
        // The field is seven characters, blank on rows without a number, and is taken out of
        // lineLen.
        std::u16string field(7, u' ');
        if (rowOnPage % in_.PrLNo == 0) {
            std::u16string n = n16(static_cast<double>(lineNo_));
            field.replace(0, std::min<size_t>(7, n.size()), n.substr(0, 7));
            lineNo_ += in_.PrLNo;
        }
        out += field;
        lineLen -= 7;
    }
    int width = 0;
    while (pos_ < text_.size()) {
        char16_t c = text_[pos_++];
        // A CR ends the line and is consumed. Otherwise characters are taken until their widths
        // reach lineLen, so a two-column character can overshoot by one.
        if (c == u'\r') return out;
        int w = (c == u'\t' && in_.PrnDv != 2) ? 3 : printColumns(c);
        out += c;
        width += w;
        if (width >= lineLen) return out;
    }
    return out;
}

std::vector<std::u16string> PageBuilder::next(int rows) {
    // started_ keeps done() false until a first page was asked for, so even an empty text yields
    // one empty page.
    started_ = true;
    std::vector<std::u16string> page;
    int row = 0;
    // rows is clamped to 1 to PageLineN.
    rows = std::max(1, std::min(rows, l_.PageLineN));
    if (in_.PrnDv != 2) {
        for (int i = 0; i < rows && pos_ < text_.size(); ++i) page.push_back(line(l_.LineChrN, row));
        return page;
    }
    std::vector<std::u16string> left, right;
    // The left column is filled first and the right one continues the text, so the page reads down
    // the left and then down the right.
    for (int i = 0; i < rows && pos_ < text_.size(); ++i) left.push_back(line(l_.LineChrN2Dv, row));
    for (int i = 0; i < rows && pos_ < text_.size(); ++i) right.push_back(line(l_.LineChrN2Dv, row));
    // Each left line is padded to the column width plus a 4-column gutter before its right line; a
    // left line without a partner stays unpadded.
    const size_t colWidth = static_cast<size_t>(l_.LineChrN2Dv + 4);
    for (size_t i = 0; i < left.size(); ++i) {
        std::u16string s = left[i];
        size_t w = 0;
        for (char16_t c : s) w += static_cast<size_t>(printColumns(c));
        if (i < right.size()) {
            if (w < colWidth) s.append(colWidth - w, u' ');
            s += right[i];
        }
        page.push_back(s);
    }
    return page;
}

}  // namespace miqor
