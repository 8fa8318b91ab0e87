// Binary memories: eight slots of raw bytes (0..3 the user's, 4 the working
// slot of the display, 5..7 the pictures'), loaded and saved unchanged.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "files/Files.h"
#include "files/Guarded.h"

namespace miqor {

namespace {
std::u16string nText(int n) { return longText16(n); }
}  // namespace

// Reads the whole file, up to kBinaryLimit bytes, into slot n and records its path and folder.
// This method does not check n, so its callers do: BnryFOpnTr accepts 0..7 and CntrlJ accepts
// 0..3. A failed read leaves the slot and the folder names unchanged.
FileResult Files::loadBinary(int n, const std::u16string& path) {
    std::string bytes;
    FileResult r = readRegularFile(u8(path), kBinaryLimit, bytes);
    if (!r) return r;
    if (bytes.empty()) {  // there is no memory of length 0
        r.err = FileErr::Other;
        r.message = "ファイルにデータがない (0 B)";
        return r;
    }
    // The size caption goes to L2 before the slot is touched, and the slot caption goes to L4 only
    // after the slot is filled.
    m_.ui.setCaption(LblId::L2, numText16(static_cast<double>(bytes.size())) + u"[B]  " + path);
    BinarySlot& s = bin[static_cast<size_t>(n)];
    s.size = static_cast<double>(bytes.size());
    // swap hands the read buffer to the slot instead of copying it, and bytes gets the slot's old
    // data.
    s.data.swap(bytes);
    s.set = true;
    s.name = path;
    SplitPath sp = splitPath(path);
    binFolder = sp.folder;
    binFileName = sp.file;
    m_.ui.setCaption(LblId::L4, path + u" (BnryM" + nText(n) + u")");
    used = true;
    return r;
}

// The slot number is checked before the file name, so a bad number is reported under BnryFOpn even
// when the path is empty. The busy pointer is shown only for the length of the load.
bool Files::BnryFOpnTr(int n, const std::u16string& path) {
    if (n < 0 || n > 7) {
        m_.Err(ek::ErMsgNPg, u"メモリNo. 0～7", u"BnryFOpn");
        return false;
    }
    if (path.empty()) {
        m_.Err(ek::ErMsg, u"ファイル名がない", u"BnryMOpnCmDlg");
        return false;
    }
    m_.ui.setBusyPointer(true);
    FileResult r = loadBinary(n, path);
    m_.ui.setBusyPointer(false);
    if (!r) {
        reportFile(r, u"BnryFOpn");
        return false;
    }
    return true;
}

// Writes slot n's bytes over the file at path. An empty slot is refused with an L2 caption rather
// than an error. The slot's name and the remembered folder change only after the write succeeds.
bool Files::BnryFSvTr(int n, const std::u16string& path) {
    if (n < 0 || n > 7) return false;
    BinarySlot& s = bin[static_cast<size_t>(n)];
    if (s.size == 0) {
        m_.ui.setCaption(LblId::L2, u"BnryM" + nText(n) + u" にデータがない");
        return false;
    }
    if (path.empty()) {
        m_.Err(ek::ErMsgNPg, u"ファイル名がない", u"BnryMSvCmDlg");
        return false;
    }
    m_.ui.setBusyPointer(true);
    FileResult r = replaceFile(u8(path), s.data);
    m_.ui.setBusyPointer(false);
    if (!r) {
        reportFile(r, u"BnryFSv");
        return false;
    }
    s.name = path;
    SplitPath sp = splitPath(path);
    binFolder = sp.folder;
    binFileName = sp.file;
    m_.ui.setCaption(LblId::L2, u"[BnryM" + nText(n) + u"] " + path + u" に保存");
    used = true;
    return true;
}

// Copies all of slot 0 into slot 1, 2 or 3: its data, size, name and set flag. Any other n is
// silently ignored.
void Files::BnryM0Cpy(int n) {
    if (n < 1 || n > 3) return;
    if (!bin[0].set) {
        m_.ui.setCaption(LblId::L2, u"BnryM0 にデータがない");
        return;
    }
    bin[static_cast<size_t>(n)] = bin[0];
    used = true;
}

void Files::BnryMClr(int n) {
    if (n < 0 || n > 7) return;
    bin[static_cast<size_t>(n)] = BinarySlot{};
    m_.ui.setCaption(LblId::L2, u"BnryM" + nText(n) + u"をクリアー");
}

// Clears slots 0..4 and leaves the picture slots 5..7 as they are.
void Files::BnryMINI() {
    // The user's slots and the working slot; the picture slots have "%PMC".
    for (size_t i = 0; i <= 4; ++i) bin[i] = BinarySlot{};
    m_.ui.setCaption(LblId::L2, u"バイナリメモリ(BnryM0～3)を消去");
}

// Uses the privateTempDir hook when it gives a non-empty name. Otherwise it makes one directory
// under XDG_RUNTIME_DIR (or /tmp) and reuses it on every later call. If mkdtemp fails, binTmp_
// stays empty, the call returns empty, and the next call tries again.
std::u16string Files::binaryTempDir() {
    if (privateTempDir)
        if (std::u16string d = privateTempDir(); !d.empty()) return d;
    if (binTmp_.empty()) {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/miqor-XXXXXX";
        if (::mkdtemp(tmpl.data())) binTmp_ = u16(tmpl);
    }
    return binTmp_;
}

// Writes slot n's bytes to a temporary file whose name is chosen by the file kind of slot n's
// name. Slot 4 is then set to describe that file (its name and size) without holding the bytes. A
// kind with no temporary name clears slot 4 and fails.
bool Files::BnryM4Cpy(int n) {
    BinarySlot& src = bin[static_cast<size_t>(n)];
    BinarySlot& work = bin[4];
    const std::u16string temp = binaryTempName(classifyFile(src.name));
    if (temp.empty()) {
        m_.ui.setCaption(LblId::L2, u"処理できないファイルタイプ  " + src.name);
        work = BinarySlot{};
        return false;
    }
    const std::u16string dir = binaryTempDir();
    if (dir.empty()) {
        m_.PlatErr(75, u"一時フォルダーを作成できない", u"BnryM4Cpy");
        return false;
    }
    work.name = dir + (dir.back() == u'/' ? u"" : u"/") + temp;
    work.size = src.size;
    work.set = false;  // the working slot keeps no data
    work.data.clear();
    m_.ui.setCaption(LblId::L4, src.name);
    // By this point slot 4 already names the temporary file, even when an empty source is then
    // refused.
    if (src.size == 0) {
        m_.ui.setCaption(LblId::L2, u"BnryM" + nText(n) + u" にデータがない");
        return false;
    }
    FileResult r = replaceFixedFile(u8(work.name), src.data);
    if (!r) {
        reportFile(r, u"BnryM4Cpy");
        return false;
    }
    return true;
}

// Shows a binary slot through its temporary copy. Slot 4 and out-of-range numbers are ignored. The
// file kind picks the viewer: text goes into the data text box, pictures go through showPicture,
// and other kinds go to the internal player or the external program.
void Files::BnryMmryShw(int n, bool external) {
    if (n < 0 || n > 7 || n == 4) return;
    if (!bin[static_cast<size_t>(n)].set) {
        m_.ui.setCaption(LblId::L2, u"BnryM" + nText(n) + u" にデータがない");
        return;
    }
    m_.ui.setBusyPointer(true);
    // The guard restores the pointer on every return below, including early failures.
    struct Restore {
        Surface& ui;
        ~Restore() { ui.setBusyPointer(false); }
    } restore{m_.ui};
    if (!BnryM4Cpy(n)) return;
    const std::u16string path = bin[4].name;
    const FileKind k = classifyFile(bin[static_cast<size_t>(n)].name);
    if (isTextKind(k)) {
        std::u16string text;
        FileResult r = readTextFile(u8(path), text);
        if (!r) {
            reportFile(r, u"BnryMmryShw");
            return;
        }
        m_.tb.DtTxtBxName = path;
        m_.tb.DTxt32Rc(std::move(text));
        m_.ui.showDataText();
        return;
    }
    if (isPictureKind(k)) {
        if (showPicture) showPicture(path);
        m_.ui.setCaption(LblId::L2, path);
        m_.ui.hideDataText();
        return;
    }
    // Mp3, Mp4 and Mpg are refused by the internal player. With external set they go to the
    // external program like any other kind.
    const bool mpeg = k == FileKind::Mp3 || k == FileKind::Mp4 || k == FileKind::Mpg;
    if (!external) {
        if (mpeg) {
            m_.ui.setCaption(LblId::L2, u"処理できないファイルタイプ");
            return;
        }
        // With no playMedia hook, the code falls through to the external program below.
        if (playMedia) {
            if (k == FileKind::Avi && minimizeWindow) minimizeWindow();
            playMedia(path);
            return;
        }
    }
    // The external media program (the desktop's opener when none is set).
    if (minimizeWindow) minimizeWindow();
    // The temporary path is added after the program and arguments given in MdPyP.
    ProgSpec spec = readCommandSpec(cfg.MdPyP);
    std::vector<std::u16string> argv = programWith(spec);
    argv.push_back(path);
    bool notFound = false;
    startProgram(argv, spec.layout, notFound);
}

// A blank or non-numeric entry does nothing. The sign is dropped and the value rounded, 4 is
// ignored, and anything above 3 becomes 3. So "-2.6" shows slot 3, "1" shows slot 1, and "7" shows
// slot 3.
void Files::BnryMShwPrompt(const std::u16string& entry, bool external) {
    std::string s = u8(entry);
    if (s.find_first_not_of(" ") == std::string::npos) return;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v)) return;
    long n = std::lround(std::fabs(v));
    if (n == 4) return;
    if (n > 3) n = 3;
    BnryMmryShw(static_cast<int>(n), external);
}

}  // namespace miqor
