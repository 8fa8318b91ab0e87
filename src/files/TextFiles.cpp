// Text files of the two text boxes, the external editor, the folder list
// and the recent-file entries.
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "files/Files.h"
#include "files/Guarded.h"
#include "memory/Codec.h"

namespace miqor {

namespace {
// Lowers ASCII letters only; full-width and other characters stay as they are.
std::u16string lower(std::u16string s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
}

// "*" any run, "?" one character; letter case ignored.
bool match(const std::u16string& pat, const std::u16string& name) {
    // Matching is greedy with one backtrack point: star is the last "*" seen and back is where its
    // run began, and on a mismatch the "*" takes one more character. For "*.txt" against
    // "a.b.txt", the run grows until ".txt" meets the tail.
    size_t p = 0, n = 0, star = std::u16string::npos, back = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == u'?' || pat[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pat.size() && pat[p] == u'*') {
            star = p++;
            back = n;
        } else if (star != std::u16string::npos) {
            p = star + 1;
            n = ++back;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == u'*') ++p;
    return p == pat.size();
}
}  // namespace

bool Files::TxtFOpnTr(const std::u16string& path) {
    // While a program runs, opening is refused unless codeHalt(HLTON) holds, and both captions
    // give the reason.
    if (m_.PgON != Pg::Idle && !(codeHalt(m_.HLTON))) {
        m_.ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        m_.ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return false;
    }
    std::u16string text;
    m_.ui.setBusyPointer(true);
    // The busy pointer is shown only around the read; nothing in the boxes changes until the whole
    // file is read and decoded.
    FileResult r = readTextFile(u8(path), text);
    m_.ui.setBusyPointer(false);
    if (!r) {
        reportFile(r, u"TxtFOpn");
        return false;
    }
    m_.tb.TxtBxName = path;
    m_.ui.setCaption(LblId::L2, path);
    txtBoxFolder = splitPath(path).folder;
    txtBoxKind = classifyFile(path);
    // A text above a million UTF-16 units still loads into the main box, but TxtM[0] keeps its old
    // text and name.
    if (text.size() <= 1000000) {
        m_.tb.TxtM[0] = text;
        m_.tb.TxtMName[0] = path;
    }
    m_.tb.TFXAll = std::move(text);
    m_.tb.TFXFront.clear();
    m_.tb.TFXRear.clear();
    m_.tb.Txt32K01Rc();
    // When Txt32K01Rc has reported an abort, TFOpn, the recent list and the caret stay untouched,
    // though the name and text are already set.
    if (m_.AbortCd == kAbortReported) return false;
    TFOpn = true;
    TPOpen = u'T';
    // Only a completed open enters the recent list as kind 'T'; the File menu is rebuilt only when
    // a window supplied recentChanged.
    recent.add(path, u'T');
    if (recentChanged) recentChanged();
    m_.ui.setCaption(LblId::L1, u"");
    m_.ui.setCaret(0);
    m_.tb.TFXChng = false;
    m_.ui.focusMainText();
    used = true;
    return true;
}

bool Files::TxtFSvTr(const std::u16string& path) {
    if (path.empty()) {
        m_.Err(ek::ErMsg, u"ファイル名がない", u"TxtSvCmDlg");
        return false;
    }
    // Txt32KRcCrsr must succeed before TFXAll is written; if it fails, nothing is saved.
    if (!m_.tb.Txt32KRcCrsr()) return false;
    // An empty text is saved only on confirmation, so headless, with no askOkCancel set, an empty
    // text is never saved.
    if (m_.tb.TFXAll.empty() && !(askOkCancel && askOkCancel(u"テキストボックスにデータがなくても保存"))) return false;
    FileResult r = saveCp932Text(u8(path), m_.tb.TFXAll);
    if (!r) {
        reportFile(r, u"TxtFSv");
        return false;
    }
    m_.tb.TxtBxName = path;
    m_.ui.setCaption(LblId::L2, u"保存 " + path);
    m_.tb.TFXChng = false;
    txtBoxFolder = splitPath(path).folder;
    used = true;
    return true;
}

bool Files::FlTxtSv() {
    // A name without a folder ("Clpbrd.TXT") is no file of the user's.
    if (m_.tb.TxtBxName.empty() || splitPath(m_.tb.TxtBxName).folder.empty()) {
        m_.ui.setCaption(LblId::L2, u"ファイル名がない");
        return false;
    }
    return TxtFSvTr(m_.tb.TxtBxName);
}

bool Files::TxtFOpnD(const std::u16string& path) {
    std::u16string text;
    std::uintmax_t size = 0;
    // The data box uses the same guarded reader but is not refused while a program runs. Its
    // caption shows the file's size in bytes, not its length in characters.
    FileResult r = readTextFile(u8(path), text, &size);
    if (!r) {
        reportFile(r, u"TxtFOpnD");
        return false;
    }
    m_.tb.DtTxtBxName = path;
    m_.tb.DTxt32Rc(std::move(text));
    m_.ui.setCaption(LblId::L2, numText16(static_cast<double>(size)) + u"[B]");
    m_.ui.setCaption(LblId::L4, path + u" (DtTxtBx)");
    return true;
}

bool Files::TxtFSvD(const std::u16string& path) {
    // The data box is saved whole as CP932, and no question is asked for an empty text.
    FileResult r = saveCp932Text(u8(path), m_.tb.dataTextAll());
    if (!r) {
        reportFile(r, u"TxtFSvD");
        return false;
    }
    m_.tb.DtTxtBxName = path;
    m_.ui.setCaption(LblId::L2, u"[DtTxtBx] " + path + u" に保存");
    return true;
}

std::u16string Files::recordDir() {
    // A set TmpDr is used as it is. Otherwise XDG_DATA_HOME counts only when absolute, then HOME
    // plus "/.local/share", then "/tmp", each followed by "/miqor"; HOME "/home/u" gives
    // "/home/u/.local/share/miqor".
    if (!cfg.TmpDr.empty()) return cfg.TmpDr;
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
    else base = "/tmp";
    std::string dir = base + "/miqor";
    ensurePrivateDir(dir);
    return u16(dir);
}

bool Files::EDIT() {
    ProgSpec spec = readCommandSpec(cfg.EdtrP);
    std::u16string file = m_.tb.TxtBxName;
    // A text with a full path goes to the editor by that path without being saved first, so the
    // editor sees the file as last written, not the box's current text.
    if (file.empty() || splitPath(file).folder.empty()) {
        // An unnamed text goes through a file of its own.
        if (!m_.tb.Txt32KRcCrsr()) return false;
        std::u16string dir = recordDir();
        file = dir + (dir.back() == u'/' ? u"" : u"/") + u"EdtrTemp.TXT";
        auto bytes = encodeCp932(m_.tb.TFXAll);
        if (!bytes) {
            m_.Err(ek::ErMsg, u"Shift_JIS(CP932)で保存できない文字がある", u"EDIT_Click");
            return false;
        }
        FileResult r = replaceFixedFile(u8(file), *bytes);
        if (!r) {
            reportFile(r, u"EDIT_Click");
            return false;
        }
    }
    // The file is the last argument, after those of the specification; an empty EdtrP gives
    // {"xdg-open", file}.
    std::vector<std::u16string> argv = programWith(spec);
    argv.push_back(file);
    bool notFound = false;
    startProgram(argv, spec.layout, notFound);
    // Only a not-found launch is reported here; every other outcome returns true.
    if (notFound) m_.ui.setCaption(LblId::L2, u"エディターのパスがない");
    return !notFound;
}

bool Files::FPthLst(const std::u16string& entry) {
    SplitPath sp = splitPath(entry);
    std::u16string folder = sp.folder.empty() ? u"./" : sp.folder;
    std::u16string pat = sp.file.empty() || sp.file == u"*.*" ? u"*" : sp.file;
    pat = lower(pat);
    DIR* d = ::opendir(u8(folder).c_str());
    if (!d) {
        m_.ui.setCaption(LblId::L2, u"ディレクトリーが見つからない");
        return false;
    }
    std::vector<std::u16string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // Names starting with a dot are skipped, and lstat keeps links, folders and devices out,
        // so only regular files are listed.
        if (n.empty() || n[0] == '.') continue;
        struct stat st {};
        if (::lstat((u8(folder) + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::u16string n16 = u16(n);
        // Pattern and name are both lowered, so "*.TXT" finds "a.txt"; the list keeps each name's
        // own case.
        if (match(pat, lower(n16))) names.push_back(n16);
    }
    ::closedir(d);
    // With no match, the main text stays as it was and false returns without a caption.
    if (names.empty()) return false;
    // std::sort orders by UTF-16 code unit, so "B.txt" comes before "a.txt".
    std::sort(names.begin(), names.end());
    std::u16string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i ? u"\r\n" : u"") + folder + names[i];
    // TFXPage is saved before the text is replaced and restored afterwards, so the list is shown
    // with the same page setting.
    Long page = m_.tb.TFXPage;
    m_.tb.TFXAll = std::move(list);
    m_.tb.TFXFront.clear();
    m_.tb.TFXRear.clear();
    m_.tb.TxtBxName = u"FilePathList.TXT";
    m_.tb.TFXPage = page;
    m_.tb.Txt32KRc(1);
    m_.tb.TFXChng = false;
    m_.ui.setCaption(LblId::L2, folder + u" ディレクトリーのリスト");
    return true;
}

bool Files::SprtFl(size_t k) {
    // An index past the list, or a caption parse rejects, returns false with no message.
    if (k >= recent.captions().size()) return false;
    std::u16string path;
    char16_t kind = 0;
    if (!RecentList::parse(recent.captions()[k], path, kind)) return false;
    if (kind == u'T') return TxtFOpnTr(path);
    // A picture kind goes to openPicture when the window supplied one. Without it, that kind and
    // any other fall through to showPicture, but only after a check that the path names a regular
    // file.
    if ((kind == u'P' || kind == u'p') && openPicture) return openPicture(path, kind);
    if (showPicture) {
        struct stat st {};
        if (::stat(u8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            m_.ui.setCaption(LblId::L2, u"ファイルが見つからない");
            return false;
        }
        showPicture(path);
        return true;
    }
    return false;
}

}  // namespace miqor
