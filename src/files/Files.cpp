/*
 * Keeps the program's file state: binary slots, text memory names, the recent-file list, folder
 * settings, the ExctF command lines and the programs started. Settings arrive either pushed key by
 * key through applySetting or pulled from a source function. control dispatches the control words
 * (J file operations, A program starts, BM clears, TI, DD, E, W session requests) and returns
 * false for words that belong to other handlers. Failures go through fileFail or reportFile, which
 * set X, IntX and StsReg[150] and choose between a caption and an error. json dumps the state for
 * the headless runner.
 */
#include "files/Files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "files/Guarded.h"
#include "memory/Sha256.h"
#include "settings/Settings.h"

namespace miqor {

namespace {

// Parses "digits" into n (capped); false when empty or not all digits.
bool digitsOf(std::u16string_view s, long long& n) {
    // Growth stops once n reaches 100000000, so long inputs stay bounded. For example,
    // "1234567890" gives 123456789 yet still counts as valid digits.
    if (s.empty()) return false;
    n = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return false;
        if (n < 100000000) n = n * 10 + (c - u'0');
    }
    return true;
}

}  // namespace

// Only references are kept, so the machine and the desktop must outlive this object.
Files::Files(Machine& m, Desktop& desktop) : m_(m), desk_(desktop) {}

// rmdir only removes an empty directory, so any file other than the named temporary ones keeps the
// directory in place.
Files::~Files() {
    if (!binTmp_.empty()) {
        // Only the files this program made there.
        for (auto k :
             {FileKind::Text, FileKind::Ini, FileKind::Csv, FileKind::Bmp, FileKind::Jpg, FileKind::Gif, FileKind::Wav,
              FileKind::Avi, FileKind::Wma, FileKind::Mpa, FileKind::Mp3, FileKind::Mp4, FileKind::Mpg})
            ::unlink(u8(binTmp_ + u"/" + binaryTempName(k)).c_str());
        ::rmdir(u8(binTmp_).c_str());
    }
}

// ---------------------------------------------------------------------------
// Settings.

bool Files::applySetting(const std::u16string& key, const std::u16string& value) {
    // TxFDr and PrgDr also reset the current text and program folders. Unknown keys and bad digit
    // suffixes return false.
    if (key == u"DtFDr") cfg.DtFDr = value;
    else if (key == u"TmpDr") cfg.TmpDr = value;
    else if (key == u"TxFDr") cfg.TxFDr = txtFolder = value;
    else if (key == u"PrgDr") cfg.PrgDr = prgFolder = value;
    else if (key == u"MdPyP") cfg.MdPyP = value;
    else if (key == u"EdtrP") cfg.EdtrP = value;
    else if (key == u"MDtRc") m_.cfg.MDtRc = value;
    else if (key == u"TxtEx") {
        long long n = 0;
        if (!digitsOf(value, n)) return false;
        // Clamped to 1000..30000: "500" gives 1000 and "99999" gives 30000.
        m_.cfg.TxtEx = static_cast<Long>(n < 1000 ? 1000 : n > 30000 ? 30000 : n);
    } else if (key.rfind(u"ExctF", 0) == 0) {
        long long n = 0;
        if (!digitsOf(std::u16string_view(key).substr(5), n)) return false;
        // An index over 1000 writes entry 1000, so "ExctF5000" sets MemA[1000]. "ExctF" with no
        // digits is rejected.
        m_.MemA[static_cast<size_t>(n > 1000 ? 1000 : n)] = value;
    } else if (key.rfind(u"File", 0) == 0) {
        long long n = 0;
        if (!digitsOf(std::u16string_view(key).substr(4), n)) return false;
        // Each File key is appended and the whole list is reloaded. A failed load returns false,
        // but the key stays in fileKeys_.
        fileKeys_.emplace_back(key, value);
        std::u16string msg;
        if (!recent.load(fileKeys_, msg)) return false;
        if (recentChanged) recentChanged();
    } else {
        return false;
    }
    return true;
}

// Stores the source and the fallback data folder, then pulls at once.
void Files::useSettings(std::function<std::u16string(const std::u16string&)> source, std::u16string defaultDataDir) {
    source_ = std::move(source);
    defaultDataDir_ = std::move(defaultDataDir);
    pullSettings();
}

// Nothing happens until useSettings has given a source. txtFolder and prgFolder are filled only
// while empty, so a folder already in use survives a later pull.
void Files::pullSettings() {
    if (!source_) return;
    cfg.DtFDr = source_(u"DtFDr");
    if (cfg.DtFDr.empty()) cfg.DtFDr = defaultDataDir_;
    cfg.TmpDr = source_(u"TmpDr");
    cfg.TxFDr = source_(u"TxFDr");
    cfg.PrgDr = source_(u"PrgDr");
    cfg.MdPyP = source_(u"MdPyP");
    cfg.EdtrP = source_(u"EdtrP");
    if (txtFolder.empty()) txtFolder = cfg.TxFDr;
    if (prgFolder.empty()) prgFolder = cfg.PrgDr;
}

// The values are numbered File0, File1 and so on in order. An empty list clears the recent files
// instead of loading.
bool Files::loadRecentValues(const std::vector<std::u16string>& values, std::u16string& msg) {
    if (values.empty()) {
        recent.clear();
        if (recentChanged) recentChanged();
        return true;
    }
    std::vector<std::pair<std::u16string, std::u16string>> keys;
    for (size_t i = 0; i < values.size(); ++i) keys.emplace_back(u"File" + longText16(static_cast<Long>(i)), values[i]);
    return loadRecent(keys, msg);
}

// Replaces fileKeys_ wholesale and notifies recentChanged even when the load fails.
bool Files::loadRecent(const std::vector<std::pair<std::u16string, std::u16string>>& keys, std::u16string& msg) {
    fileKeys_ = keys;
    bool ok = recent.load(keys, msg);
    if (recentChanged) recentChanged();
    return ok;
}

// Lines are split on LF with a trailing CR dropped, and leading blanks and tabs are removed.
bool Files::loadRecentIni(const std::u16string& text, std::u16string& msg) {
    // The key lines of the "[File]" section, before any "[Comment]".
    std::vector<std::pair<std::u16string, std::u16string>> keys;
    bool in = false, found = false;
    for (size_t a = 0; a < text.size();) {
        size_t e = text.find(u'\n', a);
        if (e == std::u16string::npos) e = text.size();
        std::u16string line = text.substr(a, e - a);
        a = e + 1;
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        size_t b = line.find_first_not_of(u" \t");
        if (b == std::u16string::npos) continue;
        line.erase(0, b);
        // Any other header ends the [File] section. A later [File] header starts collecting again.
        if (line[0] == u'[') {
            if (line.rfind(u"[Comment]", 0) == 0) break;
            in = line.rfind(u"[File]", 0) == 0;
            found = found || in;
            continue;
        }
        size_t eq = line.find(u'=');
        // The key is the text before the first '=' and the value is the rest, untrimmed. For
        // example, "File0=a=b" gives key "File0" and value "a=b".
        if (in && eq != std::u16string::npos) keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    // With no [File] header the list is cleared and the load fails. A [File] header with no keys
    // still goes to loadRecent with an empty list.
    if (!found) {
        recent.clear();
        if (recentChanged) recentChanged();
        msg = u"[File] セクション がない";
        return false;
    }
    return loadRecent(keys, msg);
}

// Gives the non-empty MemA entries 0..1000 as ExctF<n> pairs, the form applySetting reads back.
std::vector<std::pair<std::u16string, std::u16string>> Files::exctFLines() const {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (size_t i = 0; i < m_.MemA.size() && i <= 1000; ++i)
        if (!m_.MemA[i].empty()) out.emplace_back(u"ExctF" + longText16(static_cast<Long>(i)), m_.MemA[i]);
    return out;
}

// Numbers the recent captions again from File0, whatever keys they were loaded under.
std::vector<std::pair<std::u16string, std::u16string>> Files::fileLines() const {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (size_t i = 0; i < recent.captions().size(); ++i)
        out.emplace_back(u"File" + longText16(static_cast<Long>(i)), recent.captions()[i]);
    return out;
}

// ---------------------------------------------------------------------------
// Failures.

void Files::reportFile(const FileResult& r, const char16_t* proc) {
    // A missing or unreadable file only shows a caption. Size and memory failures raise PlatErr 7,
    // and any other error raises PlatErr 57 with the result's message.
    switch (r.err) {
        case FileErr::NotFound:
        case FileErr::Access: m_.ui.setCaption(LblId::L2, u"ファイルが見つからない"); break;
        case FileErr::NotText: m_.Err(ek::ErMsg, u"標準のテキストファイルでない", proc); break;
        case FileErr::Unencodable: m_.Err(ek::ErMsg, u"Shift_JIS(CP932)で保存できない文字がある", proc); break;
        case FileErr::TooLarge:
        case FileErr::NoMemory: m_.PlatErr(7, u16(r.message), proc); break;
        default: m_.PlatErr(57, u16(r.message), proc); break;
    }
}

// Zeroes X and IntX and sets StsReg[150] to 2 before reporting. A missing file shows the given
// caption and yields instead of raising an error. It always returns true, so the J handlers can
// return it directly as "word handled".
bool Files::fileFail(const FileResult& r, const char16_t* proc, const char16_t* notFound) {
    m_.X() = 0;
    m_.IntX() = 0;
    m_.StsReg[150] = 2;
    if (r.err == FileErr::NotFound || r.err == FileErr::Access) {
        m_.ui.setCaption(LblId::L2, notFound);
        m_.yield();
        return true;
    }
    reportFile(r, proc);
    return true;
}

// ---------------------------------------------------------------------------
// Control words.

bool Files::control(Machine& m, const std::u16string& w) {
    (void)m;
    // The checks run in order, so "AC" is passed over here and reaches the other handlers through
    // the final false.
    if (w.empty()) return false;
    if (w[0] == u'J') return CntrlJ(w);
    if (w[0] == u'A' && w != u"AC") return CntrlA(w);  // "AC" clears the additional picture box
    if (w == u"BMC") {
        BnryMINI();
        return true;
    }
    // Matches only BM1C..BM3C. "BMC" above clears slots 0..4.
    if (w.size() == 4 && w[0] == u'B' && w[1] == u'M' && w[3] == u'C' && w[2] >= u'1' && w[2] <= u'3') {
        BnryMClr(w[2] - u'0');
        return true;
    }
    if (w == u"TI") {  // the text boxes' look back to the settings
        if (auto* s = m_.subs.find<Settings>()) s->INITxt();
        else m_.ui.textFontReset();
        m_.ui.setCaption(LblId::L2, u"TxtBx(文字色, 背景色, フォント)を初期化");
        return true;
    }
    if (w == u"DD") {
        DD();
        return true;
    }
    if (w == u"E") return endProgram();
    if (w == u"WLO") return CntrlW(SessionRequest::LogOff);
    if (w == u"WSD") return CntrlW(SessionRequest::ShutDown);
    if (w == u"WRB") return CntrlW(SessionRequest::Reboot);
    if (w == u"WPO") return CntrlW(SessionRequest::PowerOff);
    if (w == u"WPE") return CntrlW(SessionRequest::ForcedLogOff);
    return false;
}

// Handles the J file words on MemJ names. It returns false for JC, J**, J*S and JFL pictures with
// no openPicture hook, leaving those to other handlers, and returns true for everything else,
// including errors.
bool Files::CntrlJ(const std::u16string& word) {
    if (word == u"JC") return false;  // the machine's
    std::u16string w = word;
    std::u16string suffix;
    const std::u16string cmd = w.substr(0, 3);
    if (cmd == u"J**" || cmd == u"J*S") return false;  // the media player's
    if (cmd == u"JFL" || cmd == u"JFS") {
        // JFL and JFS need at least one index character plus a two-character suffix, for example
        // "JFL5B0".
        if (w.size() < 6) {
            m_.Err(ek::ErMsg, u"%" + cmd + u"_", u"CntrlJ");
            return true;
        }
        // The last two characters are the suffix. "JFL12B0" leaves "JFL12" with suffix "B0".
        suffix = w.substr(w.size() - 2);
        w.resize(w.size() - 2);
        if (cmd == u"JFL" && (suffix == u"Pc" || suffix == u"AP") && !openPicture) return false;  // no pictures
    }
    static const char16_t* known[] = {u"JDN", u"JFB", u"JFC", u"JFD", u"JFL", u"JFN", u"JFS", u"JMD", u"JRD"};
    bool ok = false;
    for (auto k : known)
        if (cmd == k) ok = true;
    if (!ok) {
        m_.Err(ek::ErMsg, u"%J_", u"CntrlJ");
        return true;
    }
    // Success values are set before the work, and each failure path zeroes X and IntX again.
    used = true;
    m_.X() = 1;
    m_.IntX() = 1;
    m_.StsReg[150] = 2;
    // The index: digits, or "N" and digits naming an N memory.
    std::u16string_view idx = std::u16string_view(w).substr(3);
    long long n = 0;
    // "N<k>" takes the index from MemN[k], k at most 2050, and the value there must be within
    // -0.5..22000.5.
    if (!idx.empty() && idx[0] == u'N') {
        long long k = 0;
        if (!digitsOf(idx.substr(1), k)) {
            m_.Err(ek::ErMsg, u"%" + cmd + u"_", u"CntrlJ");
            return true;
        }
        if (k > 2050) {
            m_.Err(ek::NEr, u"%", u"CntrlJ");
            return true;
        }
        double v = m_.MemN[k];
        if (!(v >= -0.5 && v <= 22000.5)) {
            m_.Err(ek::JEr, u"%", u"CntrlJ");
            return true;
        }
        n = toLong(v);
    } else if (!digitsOf(idx, n)) {
        m_.Err(ek::ErMsg, u"%" + cmd + u"_", u"CntrlJ");
        return true;
    }
    if (n < 0 || n > 22000) {
        m_.Err(ek::JEr, u"%", u"CntrlJ");
        return true;
    }
    // Only the path part of the MemJ entry is used. Relative names are resolved by absolute.
    const std::u16string name = readProgSpec(m_.MemJ[static_cast<size_t>(n)]).path;
    m_.ui.setCaption(LblId::L2, name);
    const std::u16string path = absolute(name);
    const std::string p8 = u8(path);
    std::u16string s1, s1Abs;
    // The source file or folder for copy and rename comes from the MemJ entry indexed by MemN[0].
    if (cmd == u"JDN" || cmd == u"JFC" || cmd == u"JFN") {
        double v = m_.MemN[0];
        if (!(v >= -0.5 && v <= 22000.5)) {
            m_.Err(ek::JEr, u"%", u"CntrlJ");
            return true;
        }
        s1 = readProgSpec(m_.MemJ[static_cast<size_t>(toLong(v))]).path;
        s1Abs = absolute(s1);
    }
    auto lbl2 = [&](const std::u16string& s) { m_.ui.setCaption(LblId::L2, s); };

    if (cmd == u"JFB") {
        std::uintmax_t size = 0;
        FileResult r = regularFileSize(p8, size);
        if (!r) return fileFail(r, u"CntrlJ");
        m_.Y() = 1;
        m_.X() = static_cast<double>(size);
        // IntX falls back to 0 when the size is larger than 2147483647.
        m_.IntX() = size <= 2147483647u ? static_cast<Long>(size) : 0;
        m_.ui.setCaption(LblId::L4, numText16(static_cast<double>(size)) + u"[B]");
        return true;
    }
    if (cmd == u"JFC") {
        std::string bytes;
        FileResult r = readRegularFile(u8(s1Abs), kBinaryLimit, bytes);
        // The source is read whole, up to kBinaryLimit bytes, before the target is replaced. A
        // failed read leaves the target untouched.
        if (r) r = replaceFile(p8, bytes);
        if (!r) return fileFail(r, u"CntrlJ");
        lbl2(s1 + u"を " + name + u" にコピー (上書き)");
        return true;
    }
    if (cmd == u"JFN" || cmd == u"JDN") {
        const bool dir = cmd == u"JDN";
        const char16_t* nf = dir ? u"ディレクトリーが見つからない" : u"ファイルが見つからない";
        struct stat st {};
        if (::lstat(u8(s1Abs).c_str(), &st) != 0) return fileFail(fileError(errno), u"CntrlJ", nf);
        if (dir ? !S_ISDIR(st.st_mode) : S_ISDIR(st.st_mode))
            return fileFail(fileError(dir ? ENOTDIR : EISDIR), u"CntrlJ", nf);
        // Never replace an existing target.
        if (::renameat2(AT_FDCWD, u8(s1Abs).c_str(), AT_FDCWD, p8.c_str(), RENAME_NOREPLACE) != 0) {
            // An existing target becomes an Other error naming it, so it is reported through
            // PlatErr 57 instead of the not-found caption.
            int e = errno;
            FileResult r = fileError(e);
            if (e == EEXIST) {
                r.err = FileErr::Other;
                r.message = "既にある: " + u8(name);
            }
            return fileFail(r, u"CntrlJ", nf);
        }
        lbl2((dir ? u"ディレクトリー名を " : u"ファイル名を ") + name + u" に変更");
        return true;
    }
    if (cmd == u"JFD") {
        struct stat st {};
        if (::lstat(p8.c_str(), &st) != 0) return fileFail(fileError(errno), u"CntrlJ");
        if (S_ISDIR(st.st_mode)) return fileFail(fileError(EISDIR), u"CntrlJ");  // files only
        if (::unlink(p8.c_str()) != 0) return fileFail(fileError(errno), u"CntrlJ");
        lbl2(name + u"を削除");
        return true;
    }
    if (cmd == u"JRD") {
        const char16_t* nf = u"ディレクトリーが見つからない";
        struct stat st {};
        if (::lstat(p8.c_str(), &st) != 0) return fileFail(fileError(errno), u"CntrlJ", nf);
        if (!S_ISDIR(st.st_mode)) return fileFail(fileError(ENOTDIR), u"CntrlJ", nf);
        if (::rmdir(p8.c_str()) != 0) return fileFail(fileError(errno), u"CntrlJ", nf);  // empty folders only
        lbl2(name + u"を削除");
        return true;
    }
    if (cmd == u"JMD") {
        // The 0777 mode is reduced by the process umask as usual for mkdir.
        if (::mkdir(p8.c_str(), 0777) != 0) return fileFail(fileError(errno), u"CntrlJ");
        lbl2(name + u"を作成");
        return true;
    }
    // Only JFS and JFL reach this point, and both are guaranteed a two-character suffix.
    const int le = suffix[1] - u'0';
    if (cmd == u"JFS") {
        // DT saves the whole data text box as CP932 text.
        if (suffix == u"DT") {
            FileResult r = saveCp932Text(p8, m_.tb.dataTextAll());
            if (!r) return fileFail(r, u"TxtFSvD");
            m_.tb.DtTxtBxName = path;
            lbl2(u"[DtTxtBx] " + path + u" に保存");
            return true;
        }
        // T0..T3 can be saved. An empty memory zeroes X with a caption instead of an error.
        if (suffix[0] == u'T' && le >= 0 && le <= 3) {
            auto i = static_cast<size_t>(le);
            if (m_.tb.TxtM[i].empty()) {
                m_.X() = 0;
                m_.IntX() = 0;
                lbl2(u"TxtM" + longText16(le) + u" に文字がない");
                return true;
            }
            FileResult r = saveCp932Text(p8, m_.tb.TxtM[i]);
            if (!r) return fileFail(r, u"TxtFMSv");
            m_.tb.TxtMName[i] = path;
            txtMemFolder = splitPath(path).folder;
            lbl2(u"[TxtM" + longText16(le) + u"] " + path + u" に保存");
            return true;
        }
        if (suffix[0] == u'B' && le >= 0 && le <= 3) {
            if (bin[static_cast<size_t>(le)].size == 0) {
                m_.X() = 0;
                m_.IntX() = 0;
                lbl2(u"BnryM" + longText16(le) + u" にデータがない");
                return true;
            }
            FileResult r = replaceFile(p8, bin[static_cast<size_t>(le)].data);
            if (!r) return fileFail(r, u"BnryFSv");
            bin[static_cast<size_t>(le)].name = path;
            binFolder = splitPath(path).folder;
            binFileName = splitPath(path).file;
            lbl2(u"[BnryM" + longText16(le) + u"] " + path + u" に保存");
            return true;
        }
        m_.Err(ek::ErMsg, u"%JFS_", u"CntrlJ");
        return true;
    }
    // JFL
    if (suffix == u"Tx" || suffix == u"TE") {
        // Tx and TE are refused while a program runs. Tx also starts the loaded program once the
        // file is open.
        if (m_.PgON != Pg::Idle) {
            m_.Err(ek::ErMsg, u"プログラム処理中は無効", u"CntrlJ");
            return true;
        }
        if (!TxtFOpnTr(path)) {
            // X is zeroed only when the open failed without raising an abort.
            if (m_.AbortCd == 0) m_.X() = 0;
            return true;
        }
        if (suffix == u"Tx") m_.subs.startNative(m_);
        return true;
    }
    if (suffix == u"DT") {
        std::u16string text;
        std::uintmax_t size = 0;
        FileResult r = readTextFile(p8, text, &size);
        if (!r) return fileFail(r, u"TxtFOpnD");
        m_.tb.DtTxtBxName = path;
        m_.tb.DTxt32Rc(std::move(text));
        lbl2(numText16(static_cast<double>(size)) + u"[B]");
        m_.ui.setCaption(LblId::L4, path + u" (DtTxtBx)");
        return true;
    }
    // Loading accepts T1..T3 only, while saving also accepts T0.
    if (suffix[0] == u'T' && le >= 1 && le <= 3) {
        std::u16string text;
        std::uintmax_t size = 0;
        FileResult r = readTextFile(p8, text, &size);
        if (!r) return fileFail(r, u"TxtFMOpn");
        m_.tb.TxtM[static_cast<size_t>(le)] = std::move(text);
        m_.tb.TxtMName[static_cast<size_t>(le)] = path;
        txtMemFolder = splitPath(path).folder;
        lbl2(numText16(static_cast<double>(size)) + u"[B]");
        m_.ui.setCaption(LblId::L4, path + u" (TxtM" + longText16(le) + u")");
        return true;
    }
    if (suffix == u"Pc" || suffix == u"AP") {
        // openPicture is non-null here because JFL Pc/AP without it returned false earlier. 'P'
        // selects the main picture and 'p' the additional one.
        if (!openPicture(path, suffix == u"Pc" ? u'P' : u'p') && m_.AbortCd == 0) {
            m_.X() = 0;
            m_.IntX() = 0;
        }
        return true;
    }
    if (suffix[0] == u'B' && le >= 0 && le <= 3) {
        FileResult r = loadBinary(le, path);
        if (!r) return fileFail(r, u"BnryFOpn");
        return true;
    }
    m_.Err(ek::ErMsg, u"%JFL_", u"CntrlJ");
    return true;
}

// Starts the command line in MemA[n]. The index is given as "A<digits>" or as "AN<k>", which reads
// MemN[k]. The allowed range is 0..1000.
bool Files::CntrlA(const std::u16string& w) {
    std::u16string_view digits = std::u16string_view(w).substr(1);
    long long n = 0;
    if (!digits.empty() && digits[0] == u'N') {
        long long k = 0;
        if (!digitsOf(digits.substr(1), k)) {
            m_.Err(ek::ErMsg, u"%A_", u"CntrlTr");
            return true;
        }
        if (k > 2050) {
            m_.Err(ek::NEr, u"%", u"CntrlTr");
            return true;
        }
        double v = m_.MemN[k];
        if (!(v >= -0.5 && v <= 1000.5)) {
            m_.Err(ek::AEr, u"%", u"CntrlTr");
            return true;
        }
        n = toLong(v);
    } else if (!digitsOf(digits, n)) {
        m_.Err(ek::ErMsg, u"%A_", u"CntrlTr");
        return true;
    }
    if (n < 0 || n > 1000) {
        m_.Err(ek::AEr, u"%", u"CntrlTr");
        return true;
    }
    used = true;
    const std::u16string& line = m_.MemA[static_cast<size_t>(n)];
    m_.ui.setCaption(LblId::L2, line);
    ProgSpec spec = readCommandSpec(line);
    bool notFound = false;
    // The path part of the spec is split into program and arguments before launching.
    startProgram(splitCommand(spec.path), spec.layout, notFound);
    return true;
}

// Launches in the data folder DtFDr, with a negative layout treated as 0. Successful launches are
// recorded for json. A missing program zeroes X and IntX with a caption and a yield, and any other
// failure zeroes X and raises PlatErr 57.
void Files::startProgram(const std::vector<std::u16string>& argv, int layout, bool& notFound) {
    std::u16string err;
    LaunchResult r = desk_.launch(argv, cfg.DtFDr, layout < 0 ? 0 : layout, err);
    if (r == LaunchResult::Ok) {
        launches.push_back(argv);
        return;
    }
    if (r == LaunchResult::NotFound) {
        notFound = true;
        m_.X() = 0;
        m_.IntX() = 0;
        m_.ui.setCaption(LblId::L2, u"ファイルが見つからない");
        m_.yield();
        return;
    }
    m_.X() = 0;
    m_.PlatErr(57, err, u"CntrlTr");
}

// The request is remembered only when the desktop accepts it. A refusal shows its message in L2.
// Both cases count as handled.
bool Files::CntrlW(SessionRequest r) {
    used = true;
    std::u16string err;
    if (desk_.endSession(r, err)) {
        sessionRequest = r;
        return true;
    }
    m_.ui.setCaption(LblId::L2, err);
    return true;
}

// A running program is ended first, with EndPt set to the current PgPt, before the desktop is
// asked to quit.
bool Files::endProgram() {
    used = true;
    quitRequested = true;
    if (m_.PgON != Pg::Idle) {
        m_.EndPt = m_.PgPt;
        m_.PgEndTr();
    }
    desk_.quit();
    return true;
}

void Files::runStarted(Machine& m) { (void)m; }

void Files::shutdown(Machine& m) { (void)m; }

// ---------------------------------------------------------------------------
// Headless state.

void Files::json(std::string& o) const {
    // Each field is appended with a leading comma, so the caller must already have opened the
    // object and written a field before it.
    o += ",\"TxtMName\":[";
    for (size_t i = 0; i < 4; ++i) o += (i ? "," : "") + jsonStr(u8(m_.tb.TxtMName[i]));
    o += "],\"TxtBxName\":" + jsonStr(u8(m_.tb.TxtBxName));
    o += ",\"DtTxtBxName\":" + jsonStr(u8(m_.tb.DtTxtBxName));
    o += ",\"BnryM\":[";
    for (size_t i = 0; i < bin.size(); ++i) {
        const BinarySlot& s = bin[i];
        // The sha256 of the data is given only for slots marked set, and null otherwise.
        o += (i ? "," : "") + std::string("{\"size\":") + jsonNum(s.size) + ",\"set\":" + (s.set ? "true" : "false") +
             ",\"name\":" + jsonStr(u8(s.name)) + ",\"sha256\":" + (s.set ? jsonStr(sha256Hex(s.data)) : "null") + "}";
    }
    o += "],\"recent_files\":[";
    for (size_t i = 0; i < recent.captions().size(); ++i) o += (i ? "," : "") + jsonStr(u8(recent.captions()[i]));
    o += "],\"launches\":[";
    for (size_t i = 0; i < launches.size(); ++i) {
        o += i ? ",[" : "[";
        for (size_t j = 0; j < launches[i].size(); ++j) o += (j ? "," : "") + jsonStr(u8(launches[i][j]));
        o += "]";
    }
    o += "]";
    const char* sr = sessionRequestName(sessionRequest);
    // sessionRequestName gives null for None, which is written as JSON null.
    o += ",\"session_request\":" + (sr ? jsonStr(sr) : std::string("null"));
    o += ",\"quit\":" + std::string(quitRequested ? "true" : "false");
    o += ",\"record_file\":" + (recordFile.empty() ? std::string("null") : jsonStr(u8(recordFile)));
}

}  // namespace miqor
