// The search and replace state of the search window and its operations:
// find next, replace at the cursor, replace all, count, over the whole
// paged main text, in the whole text or before or after a base position.
// The window (or miqor-run) shows this state; it owns no search logic.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Subsystem.h"
#include "engine/Surface.h"
#include "search/Keys.h"

namespace miqor {

class Machine;

class Search : public Subsystem {
public:
    // ---- search state (1-based absolute positions) ------------------------
    int64_t ChNCrPt = 1;       // base position, Lbl6
    int64_t SrRrArLmtChN = 1;  // lower limit of the rear region, LSrRrArLmt
    int SrRrArLmtSw = 0;       // 1: the user fixed the limit
    int ChNZPM = 0;            // region: 0 whole, -1 front, 1 rear (Lbl7)
    int StrCmpSw = 0;          // 0 case-sensitive, 1 case-insensitive (Lbl8)
    int RplcON = 0;            // replace mode (Lbl9)
    int SrchSw = 1;            // 1 text search, 2 code search
    std::u16string FndChr, FndChShw;
    int64_t FndChLn = 0;
    int64_t FndCnt = 0, RplcCnt = 0, FndSrch = 0, BackFChN = 0, FChN = 1;
    int NoFnd = 0;
    std::u16string SrchRslt, RplcRslt, FndTxtCh, RplcTxtCh, regionText;

    // ---- the window ---------------------------------------------------------
    bool visible = false;
    std::u16string caption = u"検索";
    std::u16string LMssg, LMsg2;
    std::u16string find, replace;                       // texts of the find and replace boxes
    std::vector<std::u16string> findList, replaceList;  // newest first
    bool labelsShown = false;
    bool jumping = false;                   // a line or character jump is under way
    std::function<void()> changed;          // the window shows the state again
    std::function<void()> hideWindow;       // hide it (focus back to TFX)
    std::function<void()> focusReplaceBox;  // Enter in find box, replace mode
    std::function<void(const std::u16string&)> toClipboard;
    std::function<std::u16string()> fromClipboard;
    std::function<void(const std::u16string& text, const std::u16string& title)> messageBox;
    // An operation of the main window the window's keys reach: "HlpHtml"
    // (help contents), "SzIcn" (park the main window), "INIF" (edit the
    // settings file), "INIFNew" (reload the settings).
    std::function<void(const std::u16string& name)> mainAction;

    // ---- operations -----------------------------------------------------------
    void open(Machine& m, bool replaceMode);  // FndMain (Ctrl+F), RplcMain (Ctrl+H)
    void hide(Machine& m);
    void activated(Machine& m);                             // the window became active
    void FndChPg(Machine& m, bool fromStart = false);       // find next
    bool findOnce(Machine& m, const std::u16string& what);  // Ctrl+U: a given text
    void RplcTr(Machine& m);                                // replace at the cursor
    void RplcAllTr(Machine& m, char16_t how = u'A');        // A all, E line ends, S line starts
    void ChNmbrSrch(Machine& m);                            // count
    void setFind(const std::u16string& t);                  // typed into the find box
    void setReplace(const std::u16string& t);
    void setRegion(Machine& m, int zpm);
    void nextRegion(Machine& m);
    void setCase(Machine& m, int sw);
    void toggleReplaceMode(Machine& m);
    void switchMode(Machine& m);  // Ctrl+S: find mode <-> replace mode
    void toggleCodeSearch(Machine& m);
    void setBase(Machine& m, bool reset);  // Alt+K / right click on Lbl6
    void fixLimit(Machine& m, bool fix);   // Alt+Y / right click on LSrRrArLmt
    void toBase(Machine& m);               // Ctrl+K
    void toLimit(Machine& m);              // Ctrl+E
    void toPrevMatch(Machine& m);          // Ctrl+B
    void showLabels(Machine& m);
    void refreshLabels(Machine& m);
    void restartCount() { FndCnt = 0; }
    std::u16string lbl6Hover() const;  // Lbl4 while the mouse is over Lbl6

    // Keys: in the window (inReplace: the replace box has the focus) and
    // in the main text box. True when used.
    bool key(Machine& m, const KeyChord& k, bool inReplace = false);
    bool tfxKey(Machine& m, const KeyChord& k);
    void clickLabel(Machine& m, LblId id, bool right);

    // ---- Subsystem -------------------------------------------------------------
    void mainTextShown(Machine& m, bool newText) override;
    void json(std::string& out) const override;

private:
    bool prepare(Machine& m);                                    // FndChr, FndChShw, FndChLn from the find box
    void ChTrFnd(Machine& m);                                    // algorithm of one search step
    void region(int64_t len, int64_t& from, int64_t& to) const;  // 0-based [from, to)
    void message(Machine& m, const std::u16string& t);           // Lbl2 and the window
    void notify() {
        if (changed) changed();
    }
    bool listKey(const KeyChord& k, bool inReplace);
    bool keyDown(Machine& m, const KeyChord& k, bool inReplace);
};

}  // namespace miqor
