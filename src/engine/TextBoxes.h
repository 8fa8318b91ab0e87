// The main text box TFX with its pages, the data box BxTxD and the text
// memories (TextBox.cpp). memory/TextPages is the pure paging model.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/SharedText.h"

namespace miqor {

class Machine;
class Surface;

class TextBoxes {
public:
    TextBoxes(Machine& m, Surface& ui) : m_(m), ui(ui) {}
    TextBoxes(const TextBoxes&) = delete;
    TextBoxes& operator=(const TextBoxes&) = delete;

    // ---- paging of the main text box ----------------------------------------
    void Txt32K01Rc();                       // show page 1 of TFXAll
    void Txt32KRc(int mode);                 // mode 1: TFXAll was just replaced; else reassemble first
    bool Txt32KRcCrsr();                     // reassemble and re-page, caret kept; false on error
    int32_t absCaret() const;                // 0-based caret in the whole main text
    void setAbsCaret(int32_t p0);            // caret at a 0-based position, showing its page
    void pageKey(int key, bool caretToEnd);  // 0 prev, 1 next, 2 first, 3 last

    // ---- the data box -------------------------------------------------------
    void DTxt32Rc(std::u16string all);             // show a text in the data box (tail hidden)
    void appendDataText(const std::u16string& t);  // add at the end of box + tail
    std::u16string dataTextAll() const;            // data box text + hidden tail

    // ---- text memories (n is the memory number) -----------------------------
    void MRcTxt(int n);                                  // main text to TxtM n
    void MShwTxt(int n);                                 // TxtM n to the main text box
    void MShwDTxt(int n);                                // TxtM n to the data box
    void MAddDtTxt(int n);                               // data box appended to TxtM n
    void MCpyDtTxt(int n);                               // data box to TxtM n
    void MAddClpb(int n);                                // clipboard appended to TxtM n
    void MCpyClpb(int n);                                // clipboard to TxtM n
    void ClpbCpyM(int n);                                // TxtM n to the clipboard
    void TxtM0Cpy(int n);                                // TxtM 0 (the last error report) to TxtM n
    void TxtMClr(int n);                                 // clear TxtM n
    void TxtMINI();                                      // clear all four
    bool TxtFMOpnTr(int n, const std::u16string& path);  // load a file into TxtM n
    bool TxtFMSvTr(int n, const std::u16string& path);   // save TxtM n to a file

    // ---- moving texts between the boxes and the clipboard -------------------
    void TxBxRcClpBData();        // clipboard to the main text box
    void TxBxAllPgClpBRc();       // all pages to the clipboard
    void DtTxtClpb(bool append);  // clipboard to (or appended to) the data box
    void ClpbCpyDtTxt();          // data box to the clipboard
    void DtTxtExchngTxt();        // exchange the two boxes
    void TxtBxClrTr();            // clear the main text box
    void DtTxtClr();              // clear the data box

    // ---- what the window reports --------------------------------------------
    // A file was loaded into the main box from outside the pages (the name
    // shown in the box's caption); the text counts as unchanged.
    void textLoaded(const std::u16string& name) {
        TxtBxName = name;
        TFXChng = false;
    }
    void textSaved() { TFXChng = false; }
    void userEdited(bool nonEmpty) { TFXChng = nonEmpty; }  // an edit that leaves the box empty is no change

    // Text memories 0..3 (0 receives error reports) and their file names.
    std::array<std::u16string, 4> TxtM;
    std::array<std::u16string, 4> TxtMName;
    // The main text beyond the shown page, and the data box's hidden tail.
    // Both are parts of the joined text they were cut from.
    TextSlice TFXFront, TFXRear;
    std::u16string DtTxtRear;
    SharedString TFXAll;                         // the whole main text, valid after a reassembly
    int32_t TFXAllLen = 0;                       // its length
    int32_t TFXPage = -1;                        // shown page (0-based), -1 when not paged
    int32_t TFXPageN = 1;                        // number of pages
    int32_t TFXPageSft = 0, TFXPageCut = 0;      // page shift and cut of the paging model
    std::u16string TxtBxName, DtTxtBxName;       // file names of the two boxes
    bool TFXChng = false;                        // the user changed the main text
    bool TFXChngT32 = false;                     // ... since the last paging
    int32_t CrsrTBxDTBx1 = 0, CrsrTBxDTBx2 = 0;  // cursor history of the exchange
    std::u16string TInputSw;                     // mode of the prompt box, "" when closed

private:
    void reassembleText();  // TFXAll = TFXFront + the box + TFXRear

    Machine& m_;
    Surface& ui;
};

}  // namespace miqor
