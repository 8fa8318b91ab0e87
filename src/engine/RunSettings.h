// The settings the machine reads while it runs: the current copies (which
// "#" temporary settings change) and the initial copies of the settings
// file that a program reset goes back to. The settings subsystem loads
// both from QOR.INI.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/Canvas.h"

namespace miqor {

struct RunSettings {
    // ---- current copies ----------------------------------------------------
    int16_t PgStP = 0;                             // start at the caret (1) or at the top (0)
    int16_t EndCr = 2;                             // caret after a run: 0 kept, 1 start, 2 end point
    int16_t HltCr = 1;                             // 1: caret to the halt position
    int16_t ClcRc = 0;                             // 1: X to the clipboard at the end of a run
    int32_t OtCnt = 500;                           // steps between yields of the native engine
    int32_t TxtEx = 20100;                         // page size of the main text box in characters
    int32_t TbStp = 32;                            // tab stop of the text boxes
    std::u16string MDtRc = u"MN,0,80,D,RS,L,0,Z";  // dump record format
    Color LblClr = kBlack;                         // fore colour of the status labels
    Color Lbl2Clr = 0x0000FF;                      // second label colour
    // Look of both text boxes (the window applies them).
    std::u16string TFnNm = u"ＭＳ 明朝";       // font name
    double TFnSz = 12;                         // font size
    Color TFClr = 0xFF0000, TBClr = 0xFFFFFF;  // fore and back colour
    int32_t TFnOt = 0;                         // font style bits

    // ---- initial copies of the graph area's settings -----------------------
    std::u16string PFnNmI = kDefaultPctrFont;
    double PFnSzI = kDefaultPctrFontSize;
    int32_t PFnOtI = 0, PXYSzI = 1, PGrSzI = 1;
    Color PFClrI = 0xFF0000, PBClrI = 0x808080, PLClrI = 0xD0D0D0;

    // ---- what the menus of the window set ----------------------------------
    void setStartAtCaret(bool on) { PgStP = on ? 1 : 0; }
    void setHaltCaret(int16_t mode) { HltCr = mode; }  // 0 kept, 1 to the halt position
    void setEndCaret(int16_t mode) { EndCr = mode; }   // 0 kept, 1 start, 2 end point
    void setResultToClipboard(bool on) { ClcRc = on ? 1 : 0; }
    // The text boxes' built-in look: font, size, colours, style, tab stop.
    void resetTextLook() {
        TFnNm = u"ＭＳ 明朝";
        TFnSz = 12;
        TFClr = 0xFF0000;
        TBClr = 0xFFFFFF;
        TFnOt = 0;
        TbStp = 32;
    }
    // A size of 0 or less keeps the current size.
    void setTextFont(const std::u16string& name, double size, int32_t style) {
        TFnNm = name;
        if (size > 0) TFnSz = size;
        TFnOt = style;
    }
    void setTextForeColor(Color c) { TFClr = c; }
    void setTextBackColor(Color c) { TBClr = c; }
};

}  // namespace miqor
