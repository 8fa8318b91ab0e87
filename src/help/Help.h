// The help lookup: F1 opens the manual at the section of the word at the
// caret, the contents item at its beginning; the window shows the manual
// itself, and a button hands it to the browser of the setting HlpBP.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Subsystem.h"

namespace miqor {

class Machine;

class Help : public Subsystem {
public:
    // manual: the path of MiqorManual.html; browserSetting gives HlpBP.
    Help(Machine& m, std::string manual, std::function<std::u16string()> browserSetting);
    ~Help() override;

    struct Lookup {
        std::u16string word, anchor;       // anchor empty: the beginning (contents)
        std::string url;                   // file:///…/MiqorManual.html[#anchor]
        std::vector<std::string> browser;  // the argv started, empty when none
    };
    // F1 with this word: the lookup, or nullptr after a report (no manual).
    const Lookup* HlpKyWrdTr(const std::u16string& word);
    // The contents: the manual at its beginning; nullptr after a report.
    const Lookup* HlpHtml();
    // Starts the browser for the last lookup; false when HlpBP is empty
    // (Lbl2 says so) or the program does not start (a report).
    bool openInBrowser();
    // Lbl2: the system, the version and the attribution.
    void HlpFile();
    static const char16_t* usageTerms();

    const std::string& manual() const { return manual_; }
    const Lookup* last() const { return has_ ? &last_ : nullptr; }
    // Starts a program with its arguments; false when it cannot start.
    std::function<bool(const std::vector<std::string>& argv)> launch;

    void json(std::string& out) const override;

    // The manual beside the program, else in the installed data folder.
    static std::string findManual(const std::string& exeDir);
    // The folder of the running program.
    static std::string programDir();

private:
    bool manualThere(const char16_t* proc);
    Machine& m_;
    std::string manual_;
    std::function<std::u16string()> browser_;
    Lookup last_;
    bool has_ = false;
};

}  // namespace miqor
