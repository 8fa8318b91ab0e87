// Files and memories from programs and the File menu: the "%J" file and
// folder commands, "%A" command lines, the session-end words, the binary
// memories, text files of the two text boxes, the recent-file list, and the
// places where the recorded dump text ClcDt goes.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Subsystem.h"
#include "files/Desktop.h"
#include "files/Paths.h"
#include "files/Recent.h"
#include "memory/FileIO.h"

namespace miqor {

// The settings this subsystem reads. The settings file fills them through
// Files::applySetting; the defaults are those of a fresh installation.
struct FileSettings {
    std::u16string DtFDr;  // data files; relative names from programs resolve here
    std::u16string TmpDr;  // recorded data and external edits; empty: the data home's folder
    std::u16string TxFDr;  // text-file dialog (F5)
    std::u16string PrgDr;  // program dialog (F7)
    std::u16string MdPyP;  // external media program; empty: the desktop's opener
    std::u16string EdtrP;  // external editor (program specification); empty: the desktop's opener
};

struct BinarySlot {
    std::string data;
    double size = 0;      // BnryMSize
    bool set = false;     // BnryMSet
    std::u16string name;  // BnryMName
};

class Files : public Subsystem {
public:
    Files(Machine& m, Desktop& desktop);
    ~Files() override;

    // ---- settings port ---------------------------------------------------
    // One key of the settings: DtFDr, TmpDr, TxFDr, PrgDr, MDtRc, TxtEx,
    // MdPyP, EdtrP, ExctF<n> (A memory n), File<n> (a recent entry). False
    // for a key that is not one of them.
    bool applySetting(const std::u16string& key, const std::u16string& value);
    // Recent entries from the "[File]" section (PrvsFile), in file order.
    bool loadRecent(const std::vector<std::pair<std::u16string, std::u16string>>& keys, std::u16string& msg);
    // The same from the text of a settings file ("[File] セクション がない"
    // when it has none).
    bool loadRecentIni(const std::u16string& text, std::u16string& msg);
    // The lines the settings file keeps for this subsystem: "[ExctF]" and "[File]".
    std::vector<std::pair<std::u16string, std::u16string>> exctFLines() const;
    std::vector<std::pair<std::u16string, std::u16string>> fileLines() const;
    // Reads the keys of FileSettings from the settings subsystem, now and
    // whenever they change; an empty DtFDr means defaultDataDir.
    void useSettings(std::function<std::u16string(const std::u16string& key)> source, std::u16string defaultDataDir);
    void pullSettings();
    // Recent entries from the values of File0, File1, ... in file order.
    bool loadRecentValues(const std::vector<std::u16string>& values, std::u16string& msg);
    FileSettings cfg;

    // ---- the language -----------------------------------------------------
    bool control(Machine& m, const std::u16string& word) override;
    void runStarted(Machine& m) override;
    bool sendCalcData(Machine& m, const std::u16string& dest) override;
    void saveRecordedData(Machine& m) override {
        (void)m;
        recordToFile();
    }
    void reloadSettings(Machine& m) override {
        (void)m;
        pullSettings();
    }
    void settingChanged(Machine& m, const std::u16string& key) override {
        (void)m;
        (void)key;
        pullSettings();
    }
    void shutdown(Machine& m) override;
    void json(std::string& out) const override;

    // ---- binary memories (slots 0..7; 4 is the working slot) ---------------
    std::array<BinarySlot, 8> bin;
    std::u16string binFolder, binFileName;               // folder and name of the last binary file
    bool BnryFOpnTr(int n, const std::u16string& path);  // load; reports on failure
    bool BnryFSvTr(int n, const std::u16string& path);   // save; reports on failure
    void BnryM0Cpy(int n);                               // BnryM0 into slot n
    void BnryMClr(int n);
    void BnryMINI();
    bool BnryM4Cpy(int n);  // slot n to its temporary file (working slot)
    void BnryMmryShw(int n, bool external);
    void BnryMShwPrompt(const std::u16string& entry, bool external);  // the "BnryMShw" prompt's Enter
    std::u16string binaryTempDir();                                   // the private folder of the "BnryTemp." files
    // The start-up's private temporary folder, when there is one; else the
    // binary memories make a folder of their own.
    std::function<std::u16string()> privateTempDir;

    // ---- text files --------------------------------------------------------
    std::u16string txtFolder, prgFolder, txtBoxFolder, txtMemFolder;
    bool TFOpn = false;
    char16_t TPOpen = 0;
    FileKind txtBoxKind = FileKind::Other;
    // Opens a text file into the main text box; false (and nothing changed)
    // when it fails. Refused while a program runs.
    bool TxtFOpnTr(const std::u16string& path);
    bool TxtFSvTr(const std::u16string& path);  // saves the whole main text
    bool FlTxtSv();                             // under its own name
    bool TxtFOpnD(const std::u16string& path);  // file into the data box
    bool TxtFSvD(const std::u16string& path);   // data box into a file
    bool EDIT();                                // the external editor
    bool FPthLst(const std::u16string& entry);  // list a folder into the main text
    // A recent entry chosen from the File menu.
    bool SprtFl(size_t k);
    RecentList recent;

    // ---- recorded data -----------------------------------------------------
    void sendClcDt(const std::u16string& dest);  // after every P*
    bool recordToFile();                         // ClcDt to "MmDtTmp.TXT"
    void DtFlRc();                               // the menu items
    void DtClpBRc();
    void DtDTxtBoxRc();
    void DD();                   // "%DD"
    std::u16string recordDir();  // folder of "MmDtTmp.TXT" and "EdtrTemp.TXT"

    // ---- window hooks (unset headless) ---------------------------------------
    std::function<bool(const std::u16string& question)> askOkCancel;  // empty-text save
    std::function<void(const std::u16string& path)> showPicture;      // additional picture box
    // Opens a picture file into the graph area ('P') or the additional box
    // ('p'): "%JFL" with Pc and AP, the recent files. False when it failed.
    std::function<bool(const std::u16string& path, char16_t kind)> openPicture;
    std::function<void(const std::u16string& path)> playMedia;  // internal media player
    std::function<void()> recentChanged;                        // rebuild the File menu
    std::function<void()> minimizeWindow;

    // ---- what happened, for the headless runner -----------------------------
    std::vector<std::vector<std::u16string>> launches;
    SessionRequest sessionRequest = SessionRequest::None;
    bool quitRequested = false;
    std::u16string recordFile;
    bool used = false;

    std::u16string absolute(const std::u16string& name) const { return resolvePath(name, cfg.DtFDr); }

private:
    Machine& m_;
    Desktop& desk_;
    std::u16string binTmp_;  // created on first use
    std::function<std::u16string(const std::u16string&)> source_;
    std::u16string defaultDataDir_;
    std::vector<std::pair<std::u16string, std::u16string>> fileKeys_;  // File<n> settings so far
    FileResult loadBinary(int n, const std::u16string& path);          // commits only a whole, non-empty file
    bool CntrlJ(const std::u16string& word);
    bool CntrlA(const std::u16string& word);
    bool CntrlW(SessionRequest r);
    bool endProgram();
    // A failed file operation: false; not-found kinds show msg and go on.
    bool fileFail(const FileResult& r, const char16_t* proc, const char16_t* notFound = u"ファイルが見つからない");
    void reportFile(const FileResult& r, const char16_t* proc);
    void startProgram(const std::vector<std::u16string>& argv, int layout, bool& notFound);
};

}  // namespace miqor
