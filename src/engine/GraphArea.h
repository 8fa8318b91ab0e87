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

struct GraphArea {
    // Graph extents used by gP (visible half-extents) and the 3-D scale.
    double GrfExNX = 2000, GrfExNY = 1000;
    double GrfSx = 0, GrfCx = 1, GrfSy = 0, GrfCy = 1, GrfSz = 0, GrfCz = 1;
    double ScrGX = 1, ScrGY = 1;  // graph scale factors (settings)
    int16_t GrfPtSw = 0;          // position display: 0 off, 1 move, 2 click
    int16_t GrfPSwTxt = 0;        // coordinate input: 0 off, 2 or 3 boxes
    std::array<std::u16string, 3> TXYZTxt;  // texts of TXYZ1..TXYZ3
    double GrfW = 4, GrfH = 4;              // visible units of the graph scale
    int16_t XYPtM = 3, XYPtC = 2;           // digits of the position display
    double PctrDX = 0, PctrDY = 0;          // last displayed position (y down)
    int16_t PctrR = 1;                      // automatic redraw
    int32_t PXYSz = 1, PGrSz = 1;           // axis and graph line widths
    Color PBClr = 0x808080;                 // back colour
    Color PFClr = 0xFF0000;                 // drawing colour
    Color PLClr = 0xD0D0D0;                 // axis / second colour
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
};

}  // namespace miqor
