// miqor-run's steps for the database window: the window's logic without a
// window, dialogs answered from --answer and the step's argument.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <unistd.h>

#include "database/Database.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "platform/SqlDataSource.h"

namespace miqor {

// Stands in for the database window. The dialogs and focus changes of db::Database land here, and
// step turns runner steps into the database's menu calls.
class RunnerDatabase : public db::DbWindowPort {
public:
    // db_ is built from factory_, which is declared before it and so exists first. The window
    // pointer and the subsystem registration follow.
    explicit RunnerDatabase(Machine& m, std::deque<std::string>& answers) : m_(m), answers_(answers), db_(m, factory_) {
        db_.setWindow(this);
        m.subs.add(&db_);
    }
    ~RunnerDatabase() override { m_.subs.remove(&db_); }

    // Each question takes the next --answer from the front. "yes" or "ok" agree and anything else
    // declines; with no answers left the result is no.
    bool ask(const std::u16string&, bool, bool) override {
        if (answers_.empty()) return false;
        std::string a = answers_.front();
        answers_.pop_front();
        return a == "yes" || a == "ok";
    }
    // A file dialog takes the step's argument once; a second dialog in the same step gets false.
    bool openFile(const std::u16string&, std::u16string& path) override { return takeArg(path); }
    bool saveFile(const std::u16string&, std::u16string& path) override { return takeArg(path); }
    // focused_ selects the box that type writes to and the item that Enter runs.
    void focus(int which) override { focused_ = which; }

    // True when the step is the database window's; `bad` is set when its
    // name or key is unknown.
    bool step(const std::string& verb, const std::string& rest, bool& bad) {
        std::string name = rest, arg;
        size_t sp = rest.find(' ');
        if (sp != std::string::npos) {
            name = rest.substr(0, sp);
            arg = rest.substr(sp + 1);
        }
        // The argument is reset on every step, so an unused argument never reaches a later step.
        hasArg_ = !arg.empty();
        // File arguments are relative to the working folder, as on a command line.
        static const char* const fileSteps[] = {"DBOpen", "DtFlOpnTr", "CSVSv", "DBSvSQLite", "F5", "F6"};
        bool fileArg = false;
        for (const char* f : fileSteps) fileArg = fileArg || name == f;
        // With a working folder of /work, "a.db" becomes "/work/a.db". If getcwd fails, the path
        // stays relative.
        if (hasArg_ && fileArg && arg[0] != '/') {
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd)) arg = std::string(cwd) + "/" + arg;
        }
        arg_ = u16(arg);
        if (verb == "menu" || verb == "menu!") {
            const auto& names = db::Database::menuNames();
            if (std::find(names.begin(), names.end(), name) == names.end()) return false;
            // While the window is not in use its items yield to the other
            // windows' items of the same name; opening items are always its own.
            if (verb == "menu" && !db_.FDtBsEnbl && name != "DBOpen" && name != "DBSrvCnct") return false;
            // The menu gets a pointer to the argument only when one was given, and null otherwise.
            db_.menu(name, hasArg_ ? &arg_ : nullptr);
            return true;
        }
        // When hidden, every step except those two keys is left to the other windows.
        if (!db_.FDtBsEnbl) return false;
        // F2 and Ctrl+F2 in the calculation window bring the window back.
        if (!db_.FDtBsVsbl) {
            if (verb == "key" && (name == "F2" || name == "Ctrl+F2")) {
                db_.FDtBsVsbl = true;
                m_.ui.setCaption(LblId::L2, u"");
                return true;
            }
            return false;
        }
        if (verb == "type") {
            // Replaces the focused box's whole text with rest taken raw, without unescaping. Focus
            // 1 and any unlisted value go to the table box.
            std::u16string t = u16(rest);
            switch (focused_) {
                case 2: db_.CmbFldVw = t; break;
                case 3: db_.CmbSrch = t; break;
                case 6: db_.TInputDtBs = t; break;
                default: db_.CmbTblVw = t; break;
            }
            return true;
        }
        if (verb == "caret") {
            int r = 1, c = 1, r2 = 0, c2 = 0;
            // Takes R,C or R,C:R2,C2. "3,2:5,4" clicks (3,2), then clicks (5,4) with the extra
            // flag set. Fewer than two numbers marks the step bad.
            if (std::sscanf(rest.c_str(), "%d,%d:%d,%d", &r, &c, &r2, &c2) < 2) {
                bad = true;
                return true;
            }
            db_.gridClick(r, c);
            if (r2 > 0 && c2 > 0) db_.gridClick(r2, c2, true);
            // Focus 4 makes a later Enter run VrRcChng.
            focused_ = 4;
            return true;
        }
        // enter and esc become the key names Enter and Esc; any other verb except key is not the
        // window's.
        if (verb == "enter" || verb == "esc") {
            name = verb == "enter" ? "Enter" : "Esc";
        } else if (verb != "key") {
            return false;
        }
        static const std::map<std::string, std::string> keys = {{"F5", "DtFlOpnTr"},
                                                                {"F6", "CSVSv"},
                                                                {"F7", "DtBsOpnTxt"},
                                                                {"F8", "DtBsOpnGrd"},
                                                                {"Esc", "Esc"},
                                                                {"Ctrl+U", "CtrlU"},
                                                                {"Ctrl+C", "CpyClp"},
                                                                {"Ctrl+V", "ClpGrd"},
                                                                {"Ctrl+Shift+C", "GrdM1"},
                                                                {"Ctrl+Shift+P", "GrdM1Add"},
                                                                {"Ctrl+Shift+V", "M1ToGrd"},
                                                                {"Ctrl+E", "VrRcChng"},
                                                                {"Ctrl+L", "VrLngTxt"},
                                                                {"Ctrl+A", "VrRowAdd"},
                                                                {"Ctrl+D", "VrRowDlt"},
                                                                {"Ctrl+P", "VrColAdd"},
                                                                {"Ctrl+M", "VrColDlt"},
                                                                {"Ctrl+N", "NRowAdd"},
                                                                {"Ctrl+S", "SrchChr"},
                                                                {"Ctrl+F", "SrchFld"},
                                                                {"Ctrl+Q", "SrchSQL"},
                                                                {"Ctrl+Shift+R", "ColCnt"},
                                                                {"Ctrl+Shift+T", "ColJoin"},
                                                                {"F11", "CSVColAddF"},
                                                                {"F12", "CSVColAddL"},
                                                                {"Shift+F11", "CSVColDltF"},
                                                                {"Shift+F12", "CSVColDltL"},
                                                                {"Shift+F5", "SrchLstClp"},
                                                                {"Shift+F6", "SrchLstCpy"},
                                                                {"Shift+F9", "SrchLstDel"},
                                                                {"Ctrl+Space", "GrdColL"},
                                                                {"Ctrl+G", "GrdColLAll"},
                                                                {"Ctrl+T", "TxtM0Shw"},
                                                                {"F4", "GrdF4"},
                                                                {"Alt+F4", "DBEnd"}};
        if (name == "Enter") {
            static const char* byFocus[] = {"TblEnter", "TblEnter", "FldEnter",  "SrchEnter",
                                            "VrRcChng", "BNxt",     "InputEnter"};
            // Picks the item by focus: 0 and 1 TblEnter, 2 FldEnter, 3 SrchEnter, 4 VrRcChng, 5
            // BNxt, 6 InputEnter. Any other value falls back to index 1.
            name = byFocus[focused_ >= 0 && focused_ <= 6 ? focused_ : 1];
        } else if (name == "F2") {
            // F2 hides the window. Ctrl+F2 while visible reaches the map lookup, which does not
            // list it.
            db_.FDtBsVsbl = false;
            return true;
        } else if (name == "Ctrl+F5" || name == "Ctrl+F6" || name == "Ctrl+F7" || name == "Ctrl+F8") {
            // Ctrl+F5 to Ctrl+F8 set focus 1 to 4: the character after "Ctrl+F" minus '4', so '5'
            // gives 1.
            focused_ = name[6] - '4';
            return true;
        } else {
            auto it = keys.find(name);
            if (it == keys.end()) {
                // An unknown key is claimed but marked bad, which miqorDbStep turns into code 2.
                bad = true;
                return true;
            }
            name = it->second;
        }
        db_.menu(name, hasArg_ ? &arg_ : nullptr);
        return true;
    }
    db::Database& database() { return db_; }

private:
    // Hands out the argument at most once per step, then marks it used.
    bool takeArg(std::u16string& path) {
        if (!hasArg_) return false;
        path = arg_;
        hasArg_ = false;
        return true;
    }
    Machine& m_;
    std::deque<std::string>& answers_;
    QtDataSourceFactory factory_;
    db::Database db_;
    // Starts at 1, so typing goes to the table box and Enter runs TblEnter.
    int focused_ = 1;
    bool hasArg_ = false;
    std::u16string arg_;
};

}  // namespace miqor
