/*
 * Keeps an initial and a current IniValues copy of every setting, mirrors the keys the machine
 * holds through machineGet and machineSet, and loads and saves the settings file. INILoad reads
 * the file's head, decodes and parses it into init_, copies that to cur_, pushes the values into
 * the machine, restores the program, text and picture groups and checks the cipher key. setLine
 * applies a single line the same way. Readers go through num() and text(), where the machine's
 * live copy takes precedence over cur_. SetRc writes the settings back and keeps the old file as
 * ".bak"; json exports the settings together with any load report.
 */
#include "settings/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "graphics/Color.h"
#include "memory/FileIO.h"
#include "settings/MachineCopies.h"

namespace miqor {

namespace {
constexpr const char16_t* kCrLf = u"\r\n";

// Makes the folders of a path (mode 0700 for the ones made here).
void makeParents(const std::string& path) {
    // The search starts after the first character, so a leading "/" never yields an empty folder
    // name; "/a/b/QOR.INI" makes "/a" and then "/a/b". Any error other than EEXIST stops the loop,
    // and the last component is never made.
    for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1)) {
        std::string d = path.substr(0, p);
        if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}
// Reads the file up to its kept tail: reading ignores the tail, and a long
// comment block need not be read at all. `whole` is set when the end of
// the file was reached. Failures come from the guarded reader.
FileResult readHead(const std::string& path, std::string& out, bool& whole) {
    whole = true;
    // O_NONBLOCK keeps the open from waiting on a FIFO. Anything that is not a regular file within
    // kMaxLoadBytes is passed to readWholeFile, so the error comes from that one reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uintmax_t>(st.st_size) > kMaxLoadBytes) {
        if (fd >= 0) ::close(fd);
        return readWholeFile(path, out);  // gives the error (or reads what changed meanwhile)
    }
    std::string buf;
    char chunk[1 << 15];
    size_t scanned = 0;  // every line start before this was looked at
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return readWholeFile(path, out);
        }
        if (n == 0) break;
        buf.append(chunk, static_cast<size_t>(n));
        const size_t lastBreak = buf.find_last_of("\r\n");
        // The tail is searched for only when a line break has arrived beyond what was already
        // scanned; otherwise reading simply continues.
        if (lastBreak == std::string::npos || lastBreak + 1 <= scanned) continue;
        // Whole lines only: the tail's line must be complete to be seen.
        const size_t at = iniTailAt(std::string_view(buf).substr(0, lastBreak + 1), scanned);
        // A position up to lastBreak means the tail begins within the complete lines. The buffer
        // is cut there, "[Comment]" is appended, and whole is cleared.
        if (at <= lastBreak) {
            buf.resize(at);
            buf += "[Comment]";
            whole = false;
            break;
        }
        // The next search resumes at the first unscanned line, so each line start is passed to
        // iniTailAt only once.
        scanned = lastBreak + 1;
    }
    ::close(fd);
    // Checked again after the loop, because the file can grow after fstat and a read that never
    // finds the tail can pass the limit.
    if (buf.size() > kMaxLoadBytes) {
        FileResult r;
        r.err = FileErr::TooLarge;
        return r;
    }
    out.swap(buf);
    return {};
}
}  // namespace

Settings::Settings(Machine& m, std::string iniPath, std::u16string home)
    : m_(m), iniPath_(std::move(iniPath)), home_(std::move(home)) {
    // Defaults come first, so every key has a value before any file is read. The cipher table is
    // built from the default key and then kept as the initial table.
    init_ = cur_ = defaultValues(home_);
    pushMachine(cur_, true);
    machineSetInitial(m_, init_);
    cmcTB_.clear();
    CmmcBTTB();
    cmcTBI_ = cmcTB_;
    // Registers with the machine's subsystem list; the destructor uses m_ to unregister, so m must
    // still exist when this object is destroyed.
    m_.subs.add(this);
}

Settings::~Settings() { m_.subs.remove(this); }

int Settings::idx(const std::u16string& key) const { return keyIndex(key); }

void Settings::pullMachine(IniValues& v) const {
    // Only entries the machine holds are overwritten; the rest of v keeps its settings values.
    for (size_t i = 0; i < v.key.size(); ++i) machineGet(m_, static_cast<int>(i), v.key[i]);
}

void Settings::pushMachine(const IniValues& v, bool all) {
    (void)all;
    for (size_t i = 0; i < v.key.size(); ++i) machineSet(m_, static_cast<int>(i), v.key[i]);
}

double Settings::num(const std::u16string& key) const {
    int i = idx(key);
    if (i < 0) return 0;
    // Starts from cur_ and lets the machine's copy override it, so a value changed inside the
    // machine since the last set is what callers see.
    IniValue v = cur_.key[static_cast<size_t>(i)];
    machineGet(m_, i, v);
    return v.num;
}

std::u16string Settings::text(const std::u16string& key) const {
    int i = idx(key);
    if (i < 0) return {};
    IniValue v = cur_.key[static_cast<size_t>(i)];
    machineGet(m_, i, v);
    return v.text;
}

double Settings::numI(const std::u16string& key) const {
    int i = idx(key);
    // Initial values come from init_ alone; the machine is not consulted.
    return i < 0 ? 0 : init_.key[static_cast<size_t>(i)].num;
}

std::u16string Settings::textI(const std::u16string& key) const {
    int i = idx(key);
    return i < 0 ? std::u16string() : init_.key[static_cast<size_t>(i)].text;
}

void Settings::setNum(const std::u16string& key, double v) {
    int i = idx(key);
    if (i < 0) return;
    cur_.key[static_cast<size_t>(i)].num = v;
    machineSet(m_, i, cur_.key[static_cast<size_t>(i)]);
}

void Settings::setText(const std::u16string& key, const std::u16string& v) {
    int i = idx(key);
    if (i < 0) return;
    cur_.key[static_cast<size_t>(i)].text = v;
    machineSet(m_, i, cur_.key[static_cast<size_t>(i)]);
}

void Settings::restore(std::initializer_list<const char16_t*> keys) {
    for (const char16_t* k : keys) {
        int i = idx(k);
        if (i < 0) continue;
        cur_.key[static_cast<size_t>(i)] = init_.key[static_cast<size_t>(i)];
        machineSet(m_, i, cur_.key[static_cast<size_t>(i)]);
        // Restoring CmcBT also puts back the initial inverse table, so the key and its table stay
        // matched.
        if (std::u16string(k) == u"CmcBT") cmcTB_ = cmcTBI_;
    }
}

double Settings::crsPreset(char16_t kind, int d) const {
    // Any kind other than 'J' or 'G' selects row 2, and digits outside 0..9 read as 0 and are
    // ignored by setCrsPreset.
    size_t k = kind == u'J' ? 0 : (kind == u'G' ? 1 : 2);
    return (d < 0 || d > 9) ? 0 : cur_.crs[k][static_cast<size_t>(d)];
}

void Settings::setCrsPreset(char16_t kind, int d, double v) {
    size_t k = kind == u'J' ? 0 : (kind == u'G' ? 1 : 2);
    if (d >= 0 && d <= 9) cur_.crs[k][static_cast<size_t>(d)] = v;
}

void Settings::report(const char16_t* kind, const std::u16string& msg, const char16_t* proc) {
    m_.Err(kind, msg, proc);
}

// ---------------------------------------------------------------------------
bool Settings::INILoad() {
    loadFail_ = LoadFail::None;
    hasLoadReport_ = false;
    // Saved so that the state from before the load is put back at its end.
    const bool wasStarting = m_.startingUp;
    m_.startingUp = true;  // a report here leaves the caret alone
    IniRead r;
    r.v = defaultValues(home_);
    std::string bytes, tail;  // the kept tail is not read
    std::u16string text;
    std::u16string failMsg;
    const char16_t* failKind = ek::ErMsgNPg;
    bool whole = true;
    FileResult fr = readHead(iniPath_, bytes, whole);
    if (!fr) {
        // A missing file is not reported. An access error gets a fixed message of kind ErMsgNPg,
        // and other errors get the reader's message with kind OnEr.
        if (fr.err == FileErr::NotFound) {
            loadFail_ = LoadFail::Missing;
        } else {
            loadFail_ = LoadFail::Unreadable;
            failMsg = fr.err == FileErr::Access ? std::u16string(u"パスが正しくない") : u16(fr.message);
            if (fr.err != FileErr::Access) failKind = ek::OnEr;
        }
    } else if (!decodeIniHead(bytes, text, tail, enc_)) {
        loadFail_ = LoadFail::Encoding;
        failMsg = u"QOR.INI の文字コードが UTF-8 でも CP932 でもない（既定値で初期化）";
        text.clear();
    }
    // A missing or empty file starts from a minimal "[Main]" and "[Comment]" text and prints a
    // yellow notice, restoring the fore colour afterwards. Encoding and read failures get no
    // notice here, because they are reported below.
    if (text.empty() && tail.empty() && loadFail_ != LoadFail::Encoding && loadFail_ != LoadFail::Unreadable) {
        text = u"[Main]\r\n[Comment]\r\n";
        m_.cv.setPrintScale();
        m_.cv.clear();
        Color fc = m_.cv.foreColor;
        m_.cv.foreColor = kYellow;
        m_.cv.currentX = 0;
        m_.cv.currentY = 0;
        m_.cv.print(u"");
        m_.cv.print(u"[QOR.INI がない]  or  [初期化データがない]");
        m_.cv.print(u"既定値で初期化");
        m_.cv.foreColor = fc;
    }
    IniParts parts = splitIni(text);
    readIni(text, parts, r);
    init_ = r.v;
    cur_ = init_;
    kept_ = std::move(r.kept);
    files = std::move(r.files);
    for (auto& a : m_.MemA) a.clear();
    // Every MemA slot is cleared first, so slots absent from the new file keep no old contents.
    for (auto& [n, t] : r.exctF) m_.MemA[static_cast<size_t>(n)] = std::move(t);
    loaded_ = true;
    // Must follow the assignments to init_ and cur_, because pushMachine and the INIPg, INITxt and
    // INIPctr restores copy those values into cur_ and the machine.
    pushMachine(cur_, true);
    machineSetInitial(m_, init_);
    INIPg();
    INITxt();
    INIPctr();
    // The cipher key: a bad key in the file falls back to the built-in one.
    cmcTB_.clear();
    {
        std::u16string k = init_.key[static_cast<size_t>(idx(u"CmcBT"))].text;
        // A valid key has ten characters holding every digit, i.e. a permutation such as
        // "3081726594". Any other key makes both copies fall back to kDefaultCipherKey before the
        // table is built.
        bool ok = k.size() == 10;
        for (char16_t d = u'0'; ok && d <= u'9'; ++d) ok = k.find(d) != std::u16string::npos;
        if (!ok) {
            init_.key[static_cast<size_t>(idx(u"CmcBT"))].text = kDefaultCipherKey;
            cur_.key[static_cast<size_t>(idx(u"CmcBT"))].text = kDefaultCipherKey;
        }
        CmmcBTTB();
        cmcTBI_ = cmcTB_;
    }
    bool ok = true;
    auto give = [&](const char16_t* kind, const std::u16string& msg) {
        report(kind, msg, u"INILoad");
        loadReport_ = {m_.err.lastReport, m_.err.lastReportKind, m_.err.lastReportProc};
        hasLoadReport_ = true;
        ok = false;
    };
    // Only the first problem is reported, in the order read failure, colour error, unknown key.
    // give stores it as the load report for json and makes the result false.
    if (!failMsg.empty()) give(failKind, failMsg);
    else if (!r.colorError.empty()) give(ek::ErMsgNPg, r.colorError);
    else if (!r.unknownKey.empty()) give(ek::ErMsgNPg, u"QOR.INI  " + r.unknownKey);
    m_.startingUp = wasStarting;
    if (onLoaded) onLoaded();
    return ok;
}

std::u16string Settings::setLine(const std::u16string& line) {
    IniRead r;
    r.v = init_;
    // The line gets a CR LF and is parsed as a whole file, starting from init_, so only the keys
    // it sets differ from init_.
    std::u16string t = line + u"\r\n";
    IniParts parts;
    parts.readEnd = t.size();
    readIni(t, parts, r);
    if (!r.colorError.empty()) return r.colorError;
    if (!r.unknownKey.empty()) return u"QOR.INI  " + r.unknownKey;
    // Checked after parsing, so an unknown key or a refused colour gives its own message first.
    if (t.find(u'=') == std::u16string::npos) return u"KEY=VALUE";
    for (size_t i = 0; i < init_.key.size(); ++i) {
        // Only changed keys are copied into both copies and pushed to the machine, while the
        // cursor presets are replaced as a whole.
        if (r.v.key[i] == init_.key[i]) continue;
        init_.key[i] = cur_.key[i] = r.v.key[i];
        machineSet(m_, static_cast<int>(i), cur_.key[i]);
    }
    init_.crs = cur_.crs = r.v.crs;
    for (auto& [n, a] : r.exctF) m_.MemA[static_cast<size_t>(n)] = a;
    // Files from the line are appended to the list, not substituted for it.
    for (auto& f : r.files) files.push_back(f);
    machineSetInitial(m_, init_);
    INIPctr();
    m_.ui.textLookChanged();
    CmmcBTTB();
    cmcTBI_ = cmcTB_;
    return {};
}

void Settings::INIPg() {
    restore({u"TxFDr", u"PrgDr", u"DtFDr", u"DtBDr", u"TmpDr", u"TxtEx", u"OtCnt", u"ScrGX",
             u"ScrGY", u"PctrR", u"ClcRc", u"PgStP", u"HltCr", u"EndCr", u"CrsMv", u"MDtRc",
             u"XYPtM", u"XYPtC", u"TmDfT", u"TdDfT", u"TwDfT", u"DBSet", u"SndKy"});
    // PctrR has just been set from init_ by the restore above.
    m_.cv.autoRedraw = m_.ga.PctrR != 0;
}

void Settings::INITxt() {
    restore({u"TxFDr", u"TFnNm", u"TFnSz", u"TFClr", u"TBClr", u"TFnOt", u"TbStp"});
    m_.ui.textLookChanged();
}

void Settings::INIPctr() {
    machineSetInitial(m_, init_);
    m_.ga.PctrFntINI();
    m_.subs.resetPictures(m_);
}

bool Settings::CmmcBTTB() {
    const std::u16string key = text(u"CmcBT");
    std::u16string msg;
    // With exactly ten characters, the first missing digit is named, e.g. "0123456788" reports
    // that 9 is missing.
    if (key.size() <= 9) msg = u"数字が少ない";
    else if (key.size() > 10) msg = u"数字が多すぎる";
    else
        for (char16_t d = u'0'; d <= u'9'; ++d)
            if (key.find(d) == std::u16string::npos) {
                msg = std::u16string(1, d) + u" がない";
                break;
            }
    if (msg.empty()) {
        cmcTB_.assign(10, u'0');
        // Builds the inverse: position key[i] receives digit i. For "2013456789", tb[2]='0',
        // tb[0]='1' and tb[1]='2', giving "1203456789".
        for (size_t i = 0; i < 10; ++i) cmcTB_[static_cast<size_t>(key[i] - u'0')] = static_cast<char16_t>(u'0' + i);
        return true;
    }
    // A bad key returns the current key to the initial one, which also restores the initial table.
    restore({u"CmcBT"});
    report(ek::ErMsgNPg, msg, u"CmmcBTTB");
    m_.cv.print(u"CmcBT = ");
    return false;
}

// ---------------------------------------------------------------------------
std::u16string Settings::settingsText(bool withKey) const {
    // Works on a copy of cur_ with the machine's live values pulled in, so the text matches num()
    // and text(). recentFiles, when set, replaces the stored list.
    IniValues v = cur_;
    pullMachine(v);
    std::vector<std::u16string> fl = recentFiles ? recentFiles() : files;
    IniOut o;
    o.v = &v;
    o.memA = &m_.MemA;
    o.files = &fl;
    o.kept = &kept_;
    o.withKey = withKey;
    return miqor::settingsText(o);
}

std::u16string Settings::SetShw(int mode) {
    std::u16string t = settingsText(false);
    if (mode == 0) {
        m_.tb.DTxt32Rc(t);
        m_.ui.showDataText();
    } else {
        // Columns on the graph area, as many lines to a column as fit.
        m_.ui.hideDataText();
        m_.cv.setPrintScale();
        m_.cv.clear();
        Color fc = m_.cv.foreColor;
        double lineH = m_.cv.textHeight(u"A");
        // A zero, negative or NaN height falls back to 100, so the column test still advances.
        if (!(lineH > 0)) lineH = 100;
        double colW = 0;
        double x = 0;
        m_.cv.currentX = x;
        m_.cv.currentY = 0;
        size_t s = 0;
        while (s < t.size()) {
            size_t e = t.find(kCrLf, s);
            if (e == std::u16string::npos) e = t.size();
            std::u16string line = t.substr(s, e - s);
            s = e + 2;
            // A line that would pass 2000 units starts a new column at the widest line so far plus
            // 100; with widths up to 900, the next column starts at x = 1000.
            if (m_.cv.currentY + lineH > 2000) {
                x += colW + 100;
                colW = 0;
                m_.cv.currentY = 0;
            }
            m_.cv.currentX = x;
            double w = m_.cv.textWidth(line);
            if (w > colW) colW = w;
            m_.cv.print(line);
        }
        m_.cv.foreColor = fc;
    }
    m_.ui.setCaption(LblId::L2, u"現在の設定を表示");
    return t;
}

bool Settings::SetRc(bool show) {
    std::string old, tail;
    std::u16string text;
    bool existed = false;
    // The whole old file is read, because its bytes may become the backup copy and its tail is
    // written back.
    FileResult fr = readWholeFile(iniPath_, old);
    IniEncoding enc = IniEncoding::Cp932;
    if (fr) {
        existed = true;
        if (!decodeIniHead(old, text, tail, enc)) {
            report(ek::ErMsgNPg, u"QOR.INI の文字コードが UTF-8 でも CP932 でもないので記録しない", u"SetRc");
            return false;
        }
    } else if (fr.err != FileErr::NotFound) {
        m_.PlatErr(75, u16(fr.message), u"SetRc");
        m_.ui.setCaption(LblId::L2, u"QOR.INI がない");
        return false;
    }
    // A new or empty file gets a "[Comment]" section as its tail.
    if (text.empty() && tail.empty()) tail = "[Comment]\r\n";
    IniParts parts = splitIni(text);
    if (show) SetShw(2);
    // The old preamble comes first, then the settings with the cipher key, then the tail, all in
    // the old file's encoding (CP932 for a new file).
    std::string bytes = encodeIniFile(parts.preamble + settingsText(true), tail, enc);
    makeParents(iniPath_);
    if (existed) {
        // The old file itself becomes the backup (a second name for it; the
        // replace below gives QOR.INI a new file). A symbolic link, whose
        // target the replace rewrites, or a folder without links gets a copy.
        const std::string bak = iniPath_ + ".bak";
        struct stat ls {};
        // lstat does not follow links, so only a plain file is hard-linked; the old .bak is
        // unlinked first so the link can succeed.
        const bool plain = ::lstat(iniPath_.c_str(), &ls) == 0 && S_ISREG(ls.st_mode);
        ::unlink(bak.c_str());
        if (!plain || ::link(iniPath_.c_str(), bak.c_str()) != 0) {
            if (FileResult b = replaceFile(bak, old, 0600); !b) {
                m_.PlatErr(75, u16(b.message), u"INIFSv");
                m_.ui.setCaption(LblId::L2, u"QOR.INI がない");
                return false;
            }
        }
        ::chmod(bak.c_str(), 0600);
    }
    if (FileResult w = replaceFile(iniPath_, bytes, 0600); !w) {
        m_.PlatErr(75, u16(w.message), u"INIFSv");
        m_.ui.setCaption(LblId::L2, u"QOR.INI がない");
        return false;
    }
    ::chmod(iniPath_.c_str(), 0600);  // the file holds the cipher key
    // The encoding is remembered only after the write has succeeded.
    enc_ = enc;
    m_.ui.setCaption(LblId::L2, u"現在の設定をINIファイルに記録");
    return true;
}

bool Settings::control(Machine& m, const std::u16string& word) {
    // Accepts only "S0" to "S5" from this machine; any other word returns false and is left
    // unhandled.
    if (&m != &m_ || word.size() != 2 || word[0] != u'S' || word[1] < u'0' || word[1] > u'5') return false;
    const int n = word[1] - u'0';
    if (applyLayout) applyLayout(n);
    else if (n != 1) m_.ui.layout.WndLayout = static_cast<int16_t>(n);
    return true;
}

void Settings::reloadSettings(Machine& m) {
    (void)m;
    // A reload restores only the INIPg group from init_.
    INIPg();
}

void Settings::json(std::string& out) const {
    std::u16string t = settingsText(false);
    out += ",\"settings\":{";
    bool first = true;
    size_t s = 0;
    while (s < t.size()) {
        size_t e = t.find(kCrLf, s);
        if (e == std::u16string::npos) e = t.size();
        // Each line becomes a JSON member split at its first "="; lines without one are left out.
        size_t eq = t.find(u'=', s);
        if (eq != std::u16string::npos && eq < e) {
            out +=
                (first ? "" : ",") + jsonStr(u8(t.substr(s, eq - s))) + ":" + jsonStr(u8(t.substr(eq + 1, e - eq - 1)));
            first = false;
        }
        s = e + 2;
    }
    out += "}";
    // ini_error carries the report stored by INILoad, or null when the load gave none.
    if (hasLoadReport_)
        out += ",\"ini_error\":{\"text\":" + jsonStr(u8(loadReport_.text)) +
               ",\"kind\":" + jsonStr(u8(loadReport_.kind)) + ",\"proc\":" + jsonStr(u8(loadReport_.proc)) + "}";
    else out += ",\"ini_error\":null";
}

}  // namespace miqor
