// The print job of the print window FPrnt: the working settings, the
// layout, the job states, header and footer, text and single lines, and
// the hand-over of the document to the printer.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Subsystem.h"
#include "print/PageLayout.h"
#include "print/PrintDoc.h"

namespace miqor {

class Machine;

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
    std::u16string TPctrY;  // explicit vertical position, empty: none
    static const char16_t* fieldWord(int f);  // "なし", "ファイル名", "ページ数", "日付"

    // ---- the job ------------------------------------------------------------
    // The edited text (or the selection) and its name, set before Start,
    // Preview and LblPgA; the caller knows the selection.
    std::u16string source, sourceName;
    std::u16string lineAtCaret;  // the line for BLnPrnt ("" none)
    PrintLayout layout;
    int PrntPrvwSw = 0;  // 0 idle, 1 started, 2 text, 3 further pages
    std::u16string LMssgPr;
    int PrntPgNmbr = 1;
    double PctrPrntPt = 0;
    bool endEnabled = false;

    bool LblPgA();   // the layout; false when refused (PprSzErSw = 1)
    void BPrntSt();
    void BPrntTxt();
    void BLnPrnt();
    void BPrntEnd();
    void BCncl();
    // Runs an operation of the window by its name; false when unknown.
    bool op(const std::string& name);

    PrintDevice* device = nullptr;  // where End sends the document; none: "プリンタ未登録"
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
    void put(double x, double y, const std::u16string& s);
    void newPage();
    double footerTop() const;
    Machine& m_;
    bool loaded_ = false;
    PrintDoc doc_;
    std::u16string printText_;
    size_t textPos_ = 0;
};

}  // namespace miqor
