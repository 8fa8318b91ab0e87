// The settings subsystem: QOR.INI, the initial and current copy of every
// setting, the settings display, the temporary settings of the language
// ("#") and the cipher key check. The window and the runner make one per
// machine; other subsystems read their keys through num()/text().
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Subsystem.h"
#include "settings/IniFile.h"

namespace miqor {

class Machine;

class Settings : public Subsystem {
public:
    // iniPath: the settings file; home: the default of the folder settings.
    Settings(Machine& m, std::string iniPath, std::u16string home);
    ~Settings() override;

    const std::string& iniPath() const { return iniPath_; }
    void setIniPath(std::string p) { iniPath_ = std::move(p); }

    // ---- the file ---------------------------------------------------------
    // INILoad: defaults, the file, then every current copy from the
    // initial ones and the machine's copies applied. A failure is reported
    // through the error report; the keys read so far keep their values.
    // False when a report was given.
    bool INILoad();
    enum class LoadFail { None, Missing, Unreadable, Encoding };
    LoadFail lastLoadFail() const { return loadFail_; }
    // One "KEY=VALUE" line read as the file's lines are, into both copies
    // (the runner's --set). Returns a message when the key is not defined
    // or the value is refused; "" when it was taken.
    std::u16string setLine(const std::u16string& line);
    // SetRc: keeps the old file as ".bak", writes preamble, the current
    // settings and the kept tail. False after a report.
    bool SetRc(bool show = true);  // show: print the settings on the graph area too
    // SetShw: the settings text (mode 2 with the key for the file). Modes
    // 1 and 2 print it on the graph area, mode 0 puts it in the data box.
    std::u16string SetShw(int mode);
    // The settings text as saved (withKey) or shown.
    std::u16string settingsText(bool withKey) const;

    // ---- the copies -------------------------------------------------------
    // Current and initial values by key; unknown keys give 0 / "".
    double num(const std::u16string& key) const;
    std::u16string text(const std::u16string& key) const;
    double numI(const std::u16string& key) const;
    std::u16string textI(const std::u16string& key) const;
    // Sets a current copy (and the machine's copy when it holds one).
    void setNum(const std::u16string& key, double v);
    void setText(const std::u16string& key, const std::u16string& v);
    // Current copy = initial copy for these keys (the machine's copies too).
    void restore(std::initializer_list<const char16_t*> keys);
    // Cursor presets CrsJ/CrsG/CrsR (kind 'J', 'G', 'R'), digit 0..9.
    double crsPreset(char16_t kind, int d) const;
    void setCrsPreset(char16_t kind, int d, double v);
    // Recent files as read from the file; the file list subsystem may
    // replace this source.
    std::vector<std::u16string> files;
    std::function<std::vector<std::u16string>()> recentFiles;

    // INIPg, INITxt, INIPctr of the loading (also the program reset).
    void INIPg();
    void INITxt();
    void INIPctr();
    // CmmcBTTB: checks the cipher key, builds the inverse table. False after a report.
    bool CmmcBTTB();
    const std::u16string& cipherTable() const { return cmcTB_; }

    // The last report given while loading (for the runner).
    struct Report {
        std::u16string text, kind, proc;
    };
    const Report* loadReport() const { return hasLoadReport_ ? &loadReport_ : nullptr; }

    // Checks and applies a new temporary folder (the start-up's rule);
    // false after a report. Unset: the value is taken as it is.
    std::function<bool(const std::u16string&)> tempDirCheck;
    // The print window's font label: "#PrFSE" turned the line fonts on.
    bool printFontsOn = false;

    // Called after the settings were loaded (the window applies fonts,
    // layout, folders).
    std::function<void()> onLoaded;

    // "%S0" .. "%S5": window layout n (1 parks the window). The window
    // applies it; without one the layout number WndSt changes (parking
    // leaves it as it is).
    std::function<void(int)> applyLayout;

    // ---- Subsystem --------------------------------------------------------
    bool control(Machine& m, const std::u16string& word) override;
    bool tempSetting(Machine& m, const std::u16string& name, const std::u16string& value) override;
    void reloadSettings(Machine& m) override;
    void json(std::string& out) const override;

private:
    int idx(const std::u16string& key) const;
    void pullMachine(IniValues& v) const;            // machine copies -> v
    void pushMachine(const IniValues& v, bool all);  // v -> machine copies
    void report(const char16_t* kind, const std::u16string& msg, const char16_t* proc);
    bool tempNumber(const std::u16string& name);
    bool tempText(const std::u16string& name);
    void subsChanged(const std::u16string& key);
    bool readTempText(const std::u16string& name, std::u16string& value);

    Machine& m_;
    std::string iniPath_;
    std::u16string home_;
    IniValues init_, cur_;
    std::vector<KeptLine> kept_;
    IniEncoding enc_ = IniEncoding::Cp932;
    LoadFail loadFail_ = LoadFail::None;
    std::u16string cmcTB_, cmcTBI_;
    Report loadReport_;
    bool hasLoadReport_ = false;
    bool loaded_ = false;
};

}  // namespace miqor
