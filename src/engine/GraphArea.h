// The graph area's state: scales and extents, the position display, line
// widths, fonts and colours, and the data of the last picture read
// (Graph.cpp, GraphShow.cpp). The initial copies of its settings are in
// RunSettings.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "graphics/Canvas.h"
#include "graphics/Fonts.h"

namespace miqor {

class Machine;
class Surface;

// The window mirrors the coordinate boxes into TXYZTxt and is told of
// changes through Surface::graphUiChanged.
class GraphArea {
public:
    GraphArea(Machine& m, Surface& ui, Canvas& cv) : m_(m), ui(ui), cv(cv) {}
    GraphArea(const GraphArea&) = delete;
    GraphArea& operator=(const GraphArea&) = delete;

    // ---- scales and frames (Graph.cpp) --------------------------------------
    bool XYEx();                 // scale from the registers or the boxes; false after an overflow report
    bool GEx(int md);            // 2-D frame, axes when md = 1; false after a report
    bool GExZ(int md);           // 3-D frame
    void PctrSclPrntMd(int md);  // print scale; md 0 also ends the position display
    void GrfPtON();              // position display on
    void GrfPtOFF();             // ... and off
    void GrfXYSet(int n);        // coordinate input with 2 or 3 boxes
    void GrfPtTxtOFF();          // coordinate boxes hidden
    void GrfEndTr();             // end of a graph block: print scale, display on

    // ---- position display, demonstrations, fonts, colours (GraphShow.cpp) ---
    // Position display at a point of the current scale: mode 1 move, 2 click.
    void PctrPtShw(double x, double y, int mode);
    void PctrPtMark(double x, double y);  // Ctrl+click: values and a circle
    void PctrClrDt(int mode);             // colour data display
    void GrfDemo(int which);              // 1 sine, 2 cosine
    void PctrFntINI();                    // font and colours back to the settings
    void applyPctrFont();                 // current font and colours to the area
    void setPctrFont(const std::u16string& name, double size, Color c, int32_t style);
    void setPctrForeColor(Color c);
    void setPctrBackColor(Color c);
    void setPctrAxisColor(Color c);
    void setPctrRedraw(bool on);
    void PctrLnSet(const std::u16string& text);  // "axis,graph" line widths
    void PctrBClr();                             // clear the graph area
    void VrblFntLinePctr();                      // per-line font check

    // Graph extents used by gP (visible half-extents) and the 3-D scale.
    double GrfExNX = 2000, GrfExNY = 1000;
    double GrfSx = 0, GrfCx = 1, GrfSy = 0, GrfCy = 1, GrfSz = 0, GrfCz = 1;
    double ScrGX = 1, ScrGY = 1;            // graph scale factors (settings)
    int16_t GrfPtSw = 0;                    // position display: 0 off, 1 move, 2 click
    int16_t GrfPSwTxt = 0;                  // coordinate input: 0 off, 2 or 3 boxes
    std::array<std::u16string, 3> TXYZTxt;  // texts of TXYZ1..TXYZ3
    void setCoordinateText(int i, std::u16string t) { TXYZTxt.at(static_cast<size_t>(i)) = std::move(t); }
    double GrfW = 4, GrfH = 4;                // visible units of the graph scale
    int16_t XYPtM = 3, XYPtC = 2;             // digits of the position display
    double PctrDX = 0, PctrDY = 0;            // last displayed position (y down)
    int16_t PctrR = 1;                        // automatic redraw
    int32_t PXYSz = 1, PGrSz = 1;             // axis and graph line widths
    Color PBClr = 0x808080;                   // back colour
    Color PFClr = 0xFF0000;                   // drawing colour
    Color PLClr = 0xD0D0D0;                   // axis / second colour
    std::u16string PFnNm = kDefaultPctrFont;  // font name
    double PFnSz = kDefaultPctrFontSize;      // font size
    int32_t PFnOt = 0;                        // font style bits
    // Picture steps and zoom shown by the position display.
    int32_t PntrMvDfN = 10;
    double PctrMvDfPs = 20, PctrMvDfMs = -10, PctrTrDX = 1;
    // Colour data of the last reading.
    int16_t GtDIBtsSw = 0;
    BitmapInfo BtMpHdr;
    std::u16string PctrFlName, AddPctrFlName;
    double PctrFlSize = 0, AddPctrFlSize = 0;
    LineFontTable PrFntTbl;  // per-line print fonts

private:
    std::u16string graphSingleText(double v) const;  // 7 digits, as a single

    Machine& m_;
    Surface& ui;
    Canvas& cv;
};

}  // namespace miqor
