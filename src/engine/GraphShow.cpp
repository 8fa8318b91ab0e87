// The graph area around the programs: the position display, the
// demonstration graphs, colours, fonts, line widths and the colour data.
#include <cmath>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "graphics/Color.h"
#include "graphics/GraphGeom.h"

namespace miqor {

namespace {
// Keeps the graph area's surroundings: the position display and its captions, the mark at a
// pointer, the sine and cosine demonstrations, fonts, colours, line widths, clearing, the colour
// data of a picture, and a per-line font print. The settings live in GraphArea fields (PFClr,
// PBClr, PLClr, PFnNm and the rest) and are restored from the machine's cfg by PctrFntINI.
// PctrPtShw stores the last shown position in PctrDX and PctrDY, and PctrPtMark prints those
// values, so a mark follows a display. The captions L2, L3 and L4 carry every result and message.
std::u16string num(double v) { return numText16(v); }
}  // namespace

// ---------------------------------------------------------------------------
// Position display. (x, y) is the pointer in the current scale (y down).
void GraphArea::PctrPtShw(double x, double y, int mode) {
    // Rounding and snapping happen only while no program runs, or on a click. A click uses XYPtC
    // digits and a move uses XYPtM; 16 or more is reported, and less than 1 is raised to 1.
    if (m_.PgON == Pg::Idle || mode == 2) {
        int n = mode == 2 ? XYPtC : XYPtM;
        if (n >= 16) {
            m_.Err(ek::ErMsg, u"15桁まで", u"PctrN45");
            return;
        }
        if (n < 1) n = 1;
        x = roundSig(x, n);
        y = roundSig(y, n);
        snapToAxes(x, y, snapDistance(GrfH, ui.layout.WndLayout));
    }
    PctrDX = x;
    PctrDY = y;
    // Shows y upward; a zero is kept as 0.0 so that negation cannot give a negative zero.
    double yUp = y == 0 ? 0.0 : -y;
    // A move only updates L3. A click also rewrites L2 with the units and pointer step, and L4
    // with the position, picture step and zoom.
    if (mode == 1) {
        ui.setCaption(LblId::L3, num(x) + u"   " + num(yUp));
        return;
    }
    std::u16string l2 = u"X = " + num(m_.GrfReg[4]) + u"  Y = " + num(m_.GrfReg[5]);
    if (GrfPtSw == 3) l2 += u"   Z = " + num(m_.GrfReg[6]);
    l2 += u"    ポインタ移動量 = " + num(PntrMvDfN);
    ui.setCaption(LblId::L2, l2);
    ui.setCaption(LblId::L4,
                  num(x) + u"  " + num(yUp) + u"    ピクチャー⊿ = " + num(PctrMvDfPs) + u"  倍率 = " + num(PctrTrDX));
}

void GraphArea::PctrPtMark(double x, double y) {
    cv.foreColor = PLClr;
    cv.currentX = x;
    cv.currentY = y;
    cv.print(m_.graphNumText(PctrDX));
    // The circle radius is 1/500 of the scale width and is doubled in layout 0.
    double r = cv.scaleWidth() / 500;
    if (ui.layout.WndLayout == 0) r *= 2;
    cv.circle(x, y, r, cv.foreColor);
    // The y value is printed a twentieth of the scale height below the x value, then scaled by
    // layout. For example, a height of 4 gives 0.2, and layout 4 gives about 0.067.
    double d = cv.scaleHeight() / 20;
    switch (ui.layout.WndLayout) {
        case 2: d /= 2; break;
        case 3:
        case 5: d *= 2; break;
        case 4: d /= 3; break;
        default: break;
    }
    cv.currentX = x;
    cv.currentY = y + d;
    cv.print(m_.graphNumText(PctrDY == 0 ? 0.0 : -PctrDY));
}

// ---------------------------------------------------------------------------
void GraphArea::GrfDemo(int which) {
    double t0 = ui.msClock();
    // Units 2 and 1 give an 8 by 4 area, enough for two periods of the curve.
    m_.GrfReg[4] = 2;
    m_.GrfReg[5] = 1;
    if (!GEx(1)) return;
    Color c = paletteColor(which == 1 ? 14 : 11);
    cv.foreColor = c;
    // Steps a float from -2π to 2π by 0.01, about 1257 points; y is negated for the downward
    // canvas.
    for (float x = -6.2831855f; x <= 6.2831855f; x += 0.01f)
        cv.pset(x, which == 1 ? -std::sin(static_cast<double>(x)) : -std::cos(static_cast<double>(x)), c);
    cv.currentX = which == 1 ? 2.5 : 0.5;
    cv.currentY = -1.5;
    cv.print(which == 1 ? u"Sin(x)" : u"Cos(x)");
    // Mode 5 keeps the 2-D display mode set by GEx, which GrfPtON then switches back on.
    PctrSclPrntMd(5);
    GrfPtON();
    ui.setBusyPointer(false);
    ui.setCaption(LblId::L3, secondsText((ui.msClock() - t0) / 1000) + u"[Sec]");
    cv.foreColor = PFClr;
}

// ---------------------------------------------------------------------------
// Fonts and colours.
void GraphArea::applyPctrFont() { applyFont(cv, PFnNm, PFnSz, PFnOt); }

void GraphArea::PctrFntINI() {
    PFnNm = m_.cfg.PFnNmI;
    PFnSz = m_.cfg.PFnSzI;
    PFnOt = m_.cfg.PFnOtI;
    PFClr = m_.cfg.PFClrI;
    PBClr = m_.cfg.PBClrI;
    PLClr = m_.cfg.PLClrI;
    PXYSz = m_.cfg.PXYSzI;
    PGrSz = m_.cfg.PGrSzI;
    applyPctrFont();
    cv.foreColor = PFClr;
    // Clears only when the background actually changes, so drawings survive a reset to the same
    // colour.
    if (cv.backColor != PBClr) {
        cv.backColor = PBClr;
        cv.clear();
    }
}

static std::u16string sizeColorText(const char16_t* key, double size, Color c) {
    return u"  PFnSz=" + numText16(size) + u"  " + key + u"=" + colorHex(c);
}

void GraphArea::setPctrFont(const std::u16string& name, double size, Color c, Long style) {
    PFnNm = name;
    PFnSz = size;
    // The mask keeps the 24 RGB bits: 0x12FF0000 becomes 0xFF0000.
    PFClr = c & 0xFFFFFFu;
    PFnOt = style;
    applyPctrFont();
    cv.foreColor = PFClr;
    ui.setCaption(LblId::L2, u"");
    ui.setCaption(LblId::L4, sizeColorText(u"PFClr", PFnSz, PFClr));
}

void GraphArea::setPctrForeColor(Color c) {
    PFClr = c & 0xFFFFFFu;
    cv.foreColor = PFClr;
    ui.setCaption(LblId::L2, u"");
    ui.setCaption(LblId::L4, sizeColorText(u"PFClr", PFnSz, PFClr));
}

void GraphArea::setPctrBackColor(Color c) {
    PBClr = c & 0xFFFFFFu;
    cv.backColor = PBClr;
    cv.clear();  // a new background erases the area
    ui.setCaption(LblId::L2, u"");
    ui.setCaption(LblId::L4, sizeColorText(u"PBClr", PFnSz, PBClr));
}

void GraphArea::setPctrAxisColor(Color c) {
    PLClr = c & 0xFFFFFFu;
    // Appends to the text already in L4, which is usually the font and colour text of the last
    // setting.
    ui.setCaption(LblId::L4, ui.caption(LblId::L4) + u"  PLClr=" + colorHex(PLClr));
}

void GraphArea::setPctrRedraw(bool on) {
    PctrR = on ? 1 : 0;
    cv.autoRedraw = on;
    ui.setCaption(LblId::L2, on ? u"画像自動記録 ON  ( PctrR = 1 )" : u"画像自動記録 OFF  ( PctrR = 0 )");
}

void GraphArea::PctrLnSet(const std::u16string& text) {
    long a = 0, g = 0;
    // If parsing fails, both widths keep their values.
    if (!parseLineWidths(text, a, g)) {
        ui.setCaption(LblId::L2, u" ,がない");
        return;
    }
    PXYSz = static_cast<Long>(a);
    PGrSz = static_cast<Long>(g);
    ui.setCaption(LblId::L2, u"PXYSz = " + longText16(PXYSz) + u" ,  PGrSz = " + longText16(PGrSz));
}

void GraphArea::PctrBClr() {
    cv.clear();
    if (GrfPtSw != 0) ui.setCaption(LblId::L2, u"");
    // Mode 0 also ends the position display.
    PctrSclPrntMd(0);
    ui.setBusyPointer(false);
    m_.err.ErrYPt = 25;
    // The file name is cleared only when no background picture remains.
    if (!cv.background()) PctrFlName.clear();  // the name stays with a picture that stays
    ui.setCaption(LblId::L4, u"");
    ui.graphUiChanged();
}

// ---------------------------------------------------------------------------
// Colour data of the graph area's image (10), its picture file (11), the
// additional box's image (20) and its master copy (21).
void GraphArea::PctrClrDt(int mode) {
    // States: 10 while reading, 1 done, 3 failed. A call that finds 10 only marks 2 and returns.
    if (GtDIBtsSw == 10) {
        GtDIBtsSw = 2;
        return;
    }
    GtDIBtsSw = 10;
    bool graphArea = mode == 10 || mode == 11;
    if (graphArea) cv.autoRedraw = true;
    BitmapInfo bi;
    std::u16string err;
    // Mode 10 reads the canvas's own image; every other mode is read through subs.pictureInfo.
    bool ok = mode == 10 ? cv.bitmapInfo(bi, err) : m_.subs.pictureInfo(m_, mode, bi, err);
    if (!ok) {
        // An empty error text gets a default message. For graph-area modes the failure also drops
        // the file name, and the position display is turned off.
        if (err.empty()) err = u"ファイルデータがない";
        GtDIBtsSw = 3;
        if (graphArea) PctrFlName.clear();
        GrfPtOFF();
        m_.Err(ek::ErMsgNPg, err, u"PctrClrDt");
        return;
    }
    BtMpHdr = bi;
    const char16_t* depth = u"";
    switch (bi.bitsPerPixel) {
        case 1: depth = u"2色"; break;
        case 4: depth = u"16色"; break;
        case 8: depth = u"256色"; break;
        case 16: depth = u"64K色"; break;
        case 24: depth = u"16M色"; break;
        case 32: depth = u"32bit"; break;
        default: break;
    }
    // Any mode other than 10, 11 or 20 is treated as 21.
    const char16_t* word = mode == 10   ? u"  PctrBx"
                           : mode == 11 ? u"  PctrBxFile"
                           : mode == 20 ? u"  AddPctrBx"
                                        : u"  AddPctrBxFile";
    ui.setCaption(LblId::L4, u" " + std::u16string(depth) + num(static_cast<double>(bi.dataSize)) + u"[B]  " +
                                 num(bi.width) + u"×" + num(bi.height) + u"[Pixel]" + word);
    switch (mode) {
        case 10: ui.setCaption(LblId::L2, u"ピクチャーボックス"); break;
        case 11: ui.setCaption(LblId::L2, num(PctrFlSize) + u"[B]  " + PctrFlName); break;
        case 20: ui.setCaption(LblId::L2, u"Addピクチャーボックス"); break;
        default: ui.setCaption(LblId::L2, num(AddPctrFlSize) + u"[B]  " + AddPctrFlName); break;
    }
    // Automatic redraw goes back to the PctrR setting only after a successful read.
    if (graphArea) cv.autoRedraw = PctrR != 0;
    GtDIBtsSw = 1;
}

// ---------------------------------------------------------------------------
// Prints the lines of the program text box, each in its per-line font.
void GraphArea::VrblFntLinePctr() {
    if (!PrFntTbl.made()) {
        ui.setCaption(LblId::L2, u" #PrFSE, #PrFnt の実行後");
        return;
    }
    PctrBClr();
    std::u16string t;
    // Dropping the line feeds makes both CR LF and a lone CR end a line at the carriage return.
    for (char16_t c : ui.mainText())
        if (c != u'\n') t += c;
    long n = 0;
    size_t s = 0;
    for (;;) {
        size_t e = t.find(u'\r', s);
        if (e == std::u16string::npos) break;  // text after the last line end is not shown
        ++n;
        // Lines are counted from 1. A font is applied only to lines inside the table's range and
        // stays in force for the following lines until another line's font replaces it.
        if (n >= PrFntTbl.firstLine && n <= PrFntTbl.lastLine) {
            if (const LineFont* f = PrFntTbl.fontOfLine(n)) {
                applyFont(cv, f->name, f->size, f->style);
                cv.foreColor = f->color;
                ui.appendDataText(u"  " + f->name);
            }
        }
        std::u16string line = t.substr(s, e - s);
        cv.currentX = 0;
        // An empty line is printed as a single space rather than as empty text.
        cv.print(line.empty() ? u" " : line);
        s = e + 1;
    }
    // Uses the current font name with the initial size, style and colour from cfg.
    applyFont(cv, PFnNm, m_.cfg.PFnSzI, m_.cfg.PFnOtI);
    cv.foreColor = m_.cfg.PFClrI;
    ui.textFontReset();
}

}  // namespace miqor
