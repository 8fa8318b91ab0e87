// The main text box TFX with its pages, the data box BxTxD and the text
// memories (TextBox.cpp). memory/TextPages is the pure paging model.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace miqor {

struct TextBoxes {
    // Text memories 0..3 (0 receives error reports) and their file names.
    std::array<std::u16string, 4> TxtM;
    std::array<std::u16string, 4> TxtMName;
    // The main text beyond the shown page, and the data box's hidden tail.
    std::u16string TFXFront, TFXRear;
    std::u16string DtTxtRear;
    std::u16string TFXAll;  // the whole main text, valid after a reassembly
    int32_t TFXAllLen = 0;  // its length
    int32_t TFXPage = -1;   // shown page (0-based), -1 when not paged
    int32_t TFXPageN = 1;   // number of pages
    int32_t TFXPageSft = 0, TFXPageCut = 0;  // page shift and cut of the paging model
    std::u16string TxtBxName, DtTxtBxName;   // file names of the two boxes
    bool TFXChng = false;     // the user changed the main text
    bool TFXChngT32 = false;  // ... since the last paging
    int32_t CrsrTBxDTBx1 = 0, CrsrTBxDTBx2 = 0;  // cursor history of the exchange
    std::u16string TInputSw;  // mode of the prompt box, "" when closed
};

}  // namespace miqor
