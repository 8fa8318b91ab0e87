// The editor around the main text box: the cursor display, moves to a
// character, line or page, the ten position records of three kinds,
// overwrite mode, the line comparison with the data text, fixed-width
// line breaking, the CSV column move, one-step undo of whole-text changes,
// the keys of the text box and the "%" words that move the caret.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Subsystem.h"
#include "engine/Surface.h"
#include "search/Keys.h"

namespace miqor {

class Machine;
class Settings;

class Editor : public Subsystem {
public:
    // ---- state ------------------------------------------------------------
    // The kind and the records are settings (QOR.INI): with the settings
    // subsystem registered they are read from and written to it.
    char16_t CrsMv = u'J';  // kind of the record keys: J characters, G lines, R byte columns
    std::array<int64_t, 10> CrsJ{}, CrsG{}, CrsR{};
    int InsrtKy = 0;            // 1: overwrite mode
    int CmprsnSw = 0;           // 1 while a line comparison is under way
    int64_t CrsrTxtStLnN = -1;  // line of the shown page's first line; -1: to be counted
    int64_t CrsrPtLine = 1, CrsrPLnBytN = 1;
    std::u16string cursorText;  // Lbl1's cursor display
    std::u16string keptLbl1;    // the message kept for Lbl1
    bool lbl1Cursor = true;     // Lbl1 shows the cursor display
    bool replacing = false;     // a whole-text change is being shown

    // The prompt box, opened by the window (headless: remembered).
    std::function<void(const std::u16string& mode, const std::u16string& text, const std::u16string& msg)> openPrompt;
    std::function<void()> closePrompt;
    std::u16string promptMode;  // mode opened last, "" when closed

    // ---- cursor display and moves ------------------------------------------
    void CrsrPtShw(Machine& m);
    static std::u16string kindName(char16_t kind);  // 字数, 行数, 列数
    void CrMvJ(Machine& m, int64_t n);              // to absolute position n (1-based)
    void CrMvG(Machine& m, int64_t n);              // to the start of line n
    void CrMvP(Machine& m, int64_t n);              // page n, caret at its start
    void toByteColumn(Machine& m, int64_t col);     // within the current line

    // Prompts (menu items and keys); Enter hands the text to prompt().
    void InptCrMvJ(Machine& m);
    void InptCrMvL(Machine& m);
    void InptCrMvPage(Machine& m);
    void InptCRLFPt(Machine& m);
    void CVSFldMv(Machine& m);
    void CrsrPtRcPrompt(Machine& m);
    bool prompt(Machine& m, const std::u16string& mode, const std::u16string& text);

    // Position records.
    void recordPos(Machine& m, int n);  // Alt+n
    void recallPos(Machine& m, int n);  // Ctrl+n
    void nextKind(Machine& m);          // Alt+C, LCrMv
    void toExchangePos(Machine& m);     // Ctrl+A
    void toggleInsert(Machine& m);      // Insert, Lbl5

    // Whole-text operations.
    void CmprsnTr(Machine& m);
    void CmprsnNext(Machine& m);
    void CRLFPt(Machine& m, int64_t n);
    void CsvMove(Machine& m, const std::u16string& entry);

    // One-step undo of the whole-text changes (replace all, CRLFPt, CSV).
    void keepUndo(Machine& m, const std::u16string& before);
    bool canUndo() const { return undo_.has_value(); }
    bool undo(Machine& m);
    void userEdited() { undo_.reset(); }

    // Keys in the main text box; true when used.
    bool key(Machine& m, const KeyChord& k);
    static bool wantsKey(const KeyChord& k);  // taken before menus and select-all
    // A character key typed in overwrite mode replaces the character after
    // the caret, never a line end.
    bool overwrites(Machine& m, char16_t c, bool inputMethod) const;
    // Clicks on the status labels; mods as in KeyChord.
    void clickLabel(Machine& m, LblId id, const KeyChord& mods, bool right = false);
    std::function<void(const std::u16string& text, const std::u16string& title)> messageBox;
    // The serial line's state for the Alt click on Lbl2 (the window sets it).
    std::function<std::u16string()> serialState;

    // ---- Subsystem ---------------------------------------------------------
    bool control(Machine& m, const std::u16string& word) override;
    void mainTextShown(Machine& m, bool newText) override;
    void reloadSettings(Machine& m) override;
    void settingChanged(Machine& m, const std::u16string& key) override;
    void json(std::string& out) const override;

private:
    void pullSettings(Machine& m);  // CrsMv and the records from the settings
    void pushKind(Machine& m);
    const Settings* settings_ = nullptr;  // the last one seen (the JSON reads it)
    int64_t currentValue(Machine& m, char16_t kind);
    bool guard(Machine& m, bool idleOnly = false);
    int lbl2Cycle_ = 0;  // Alt clicks on Lbl2: 0 its own message, then serial line, text, kept
    std::u16string keptLbl2_;
    std::size_t cmpLine_ = 0;  // last differing line
    bool cmpFound_ = false;    // a difference was found in this comparison
    struct Snapshot {
        std::u16string all;
        int64_t caret = 0;
        bool chng = false;
    };
    std::optional<Snapshot> undo_;
};

}  // namespace miqor
