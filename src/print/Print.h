// The print job of the print window FPrnt: the working settings, the
// layout, the job states, header and footer, text, single lines and
// pictures, the preview, paper sizes and the printer driver's settings,
// and the hand-over of the document to the printer.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Subsystem.h"
#include "print/PageLayout.h"
#include "print/PaperSize.h"
#include "print/PrintDoc.h"

namespace miqor {

class Machine;

// One action of the print window: a menu item that opens it, a button, a
// switch label or a box, by its object name. The window makes its controls
// from this list and miqor-run's "menu NAME" reaches the same names.
struct PrintAction {
    const char* name;
    const char* caption;  // UTF-8; nullptr: the label shows the state (labelText)
    char kind;            // 'M' menu item, 'B' button, 'L' switch label, 'T' box
    int row;              // the window's row of buttons or labels (boxes: 0)
};

class Print : public Subsystem {
public:
    explicit Print(Machine& m);
    ~Print() override;

    // ---- window life ------------------------------------------------------
    // FPrnt load: the working settings from the settings' current copies.
    void load();
    void unload();
    bool loaded() const { return loaded_; }
    bool visible = false;

    // ---- what the boxes and switches hold -------------------------------
    PrintInput in;
    std::array<int, 6> fields{2, 1, 3, 0, 2, 0};  // PrPUL PrPUC PrPUR PrPDL PrPDC PrPDR: 0 none 1 name 2 page 3 date
    int PrPDf = 1, PrClM = 2;
    int TStPgNmbr = 1;
    std::u16string TPctrX, TPctrY;            // explicit picture / text position, empty: none
    static const char16_t* fieldWord(int f);  // "なし", "ファイル名", "ページ数", "日付"
    // The texts of the window's boxes (TUSp ... TPctrY) and the focused one.
    std::map<std::string, std::u16string> box;
    std::string focus;
    void takeBoxes();  // boxes into the working values
    void showBoxes();  // working values into the boxes
    // A switch label's caption (LUL ... LFntLn, LPSz, LDrvrSzNm) and
    // whether a control is enabled in the current state.
    std::u16string labelText(const std::string& name) const;
    bool enabled(const std::string& name) const;

    // Paper, driver and pictures.
    int PrntrPprSz = 9;
    std::u16string PrPpSzVSN = u"Ａ４ (9)";
    UserPaper user;      // PrSUW PrSUH PrSCW PrSCH
    int PrntrQlty = -3;  // -1..-4 quality levels, positive dpi
    int PrBth = 0;       // duplex 0..2 (driver 1..3)
    int PrPcP = 1;       // picture placement: 0 left, 1 centre, 2 right
    int PctrSrc = 0;     // LPctrDt: 0 "PctrBxファイル", 1 "PctrBx", 2 "AddPctrBx"
    uint32_t PrvwBkClr = 0xFFFFFF;
    int AdPcPrvwDt = 0;
    bool fontLines = false;  // LFntLn "設定ＯＮ"
    static const char16_t* sourceWord(int s);
    std::u16string qualityText() const;  // "品質 3", "600[dpi]"
    std::u16string duplexText() const { return u"両面 " + std::u16string(1, static_cast<char16_t>(u'0' + PrBth)); }
    std::u16string fontLineText() const;  // LFntLn's caption
    std::u16string pictureName() const;   // the header's picture file name

    // ---- the job ------------------------------------------------------------
    // The edited text (or the selection) and its name, set before Start,
    // Preview and LblPgA; the caller knows the selection. lines: the main
    // text box's text (font-changed lines).
    std::u16string source, sourceName, boxText;
    std::u16string lineAtCaret;  // the line for BLnPrnt ("" none)
    PrintLayout layout;
    int PrntPrvwSw = 0;  // 0 idle, 1 started, 2 text, 3 further pages; 10..13 preview
    std::u16string LMssgPr, LMvMssgInf, LMvMssgKy;
    int PrntPgNmbr = 1;
    double PctrPrntPt = 0;
    bool endEnabled = false, prvwEndEnabled = false;
    bool printing() const { return PrntPrvwSw >= 1 && PrntPrvwSw <= 3; }
    bool previewing() const { return PrntPrvwSw >= 10 && PrntPrvwSw <= 12; }
    bool idle() const { return PrntPrvwSw == 0; }

    bool LblPgA();  // the layout; false when refused (PprSzErSw = 1)
    void BPrntSt();
    void BPrntPrvw();
    void BPrntTxt();
    void BLnPrnt();
    void BPrntPctr();
    void BPrntEnd();
    // BPrvwEnd: crop the finished preview page; ask(question) answers the
    // Yes/No box (true Yes).
    void BPrvwEnd(const std::function<bool(const std::u16string&)>& ask);
    void BCncl();

    // Switch labels and keys (each refused while a job runs).
    void PaperSz();  // the size of PrntrPprSz, then the layout
    void stepSize(bool other, bool forward);
    void LPrntQuality();
    void LPrntDplx();
    void LClrMd();
    void LPctrPt();
    void LPctrDt();
    void LFntLn();
    void setPreviewBack(uint32_t c);  // LPrvwBkClrSet after the colour dialog

    // Printer driver.
    void FPrDrvrSet();       // F5
    bool FPrDrvrSendOthr();  // F7; false when it failed
    void FPrDrvrSendSz();    // F8
    void BFPrDrvrSend();     // F6
    // The hint lines for a control under the pointer.
    void hint(const std::string& control);
    // LMssgPr with Alt: the text for the message box.
    std::u16string messageBoxText() const { return LMssgPr.empty() ? u"メッセージ欄" : LMssgPr; }

    // Runs an operation of the window by its name (buttons and labels);
    // false when unknown. arg: the answer of BPrvwEnd ("Yes"), a colour for
    // LPrvwBkClrSet.
    bool op(const std::string& name, const std::string& arg = std::string());
    static const std::vector<PrintAction>& actions();
    static bool isAction(const std::string& name);
    // The calculation window's items that the print window's keys reach
    // (F1: "HlpHtml", the manual's contents); none: the key does nothing.
    std::function<void(const std::string& name)> mainAction;
    // Asked while long work runs (Text's pages, End's sheets) with what is
    // done of the whole; false stops it and discards the job.
    std::function<bool(int done, int total)> progress;
    // A key of the print window ("F3", "Ctrl+F4", "Shift+F1", "Ctrl+X");
    // false when the window has no such key.
    bool key(const std::string& keys);
    void LINISet();  // the working values into the settings file

    PrintDevice* device = nullptr;      // where End sends the document; none: "プリンタ未登録"
    PrintPictures* pictures = nullptr;  // the calculation window's pictures; none: no picture
    struct Handed {
        std::string file;
        int sheets = 0, pages = 0;
    };
    std::vector<Handed> documents;
    int discarded = 0;
    const PrintDoc& document() const { return doc_; }

    void errorReported(Machine& m) override;
    void json(std::string& out) const override;

private:
    double width(const std::u16string& s) const;  // of a text in the layout's half-width units
    void printFields(int first, double y);
    void header();
    void footer();
    PrintPage& page();
    void put(double x, double y, const std::u16string& s, int font = -1);
    void newPage();
    double footerTop() const;
    bool beginJob(int state);  // the common start of Start and Preview
    bool PrntrDrvrSend();
    DriverSettings driverSettings() const;
    void fail(int code, const std::u16string& reason, const char16_t* proc);  // cancel and report
    void PrntEndTr();
    void fontChangedLines();
    Machine& m_;
    bool loaded_ = false;
    PrintDoc doc_;
    std::u16string printText_;
    std::shared_ptr<const PrintImage> snapshot_;  // the graph area when the preview started
    int stopCode_ = 0;
};

}  // namespace miqor
