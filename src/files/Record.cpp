// Where the dump text ClcDt of "P*" goes: the graph area, TxtM1, the data
// box, the file "MmDtTmp.TXT", the clipboard.
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "files/Files.h"
#include "files/Guarded.h"
#include "memory/Codec.h"

namespace miqor {

// Replaces the data box's text with ClcDt under the fixed name "ClcMmryDt.TXT" and shows the box;
// the previous box text is not kept.
void Files::DD() {
    m_.tb.DtTxtBxName = u"ClcMmryDt.TXT";
    m_.tb.DTxt32Rc(m_.ClcDt);
    m_.ui.showDataText();
    m_.ui.setCaption(LblId::L2, u"DtTxtBx にメモリデータを記録");
}

// Only the ten destination words listed are handled; any other word returns false and changes
// nothing.
bool Files::sendCalcData(Machine& m, const std::u16string& d) {
    (void)m;
    static const char16_t* known[] = {u"0", u"Z", u"P", u"M", u"M+", u"T", u"T+", u"F", u"MF", u"TF"};
    for (auto k : known)
        if (d == k) {
            sendClcDt(d);
            return true;
        }
    return false;
}

void Files::sendClcDt(const std::u16string& d) {
    used = true;
    auto lbl2 = [&](const std::u16string& s) { m_.ui.setCaption(LblId::L2, s); };
    // The data text is hidden for 0, Z, P, M and MF. T and T+ show it again through their own
    // steps, and M+ and F leave its visibility as it is.
    if (d == u"0" || d == u"Z" || d == u"P" || d == u"M" || d == u"MF") m_.ui.hideDataText();
    // Recording stays on only for P, M, M+, T and T+; every other word turns it off.
    m_.dataRecOn = d == u"P" || d == u"M" || d == u"M+" || d == u"T" || d == u"T+";
    if (d == u"P") {
        m_.ga.PctrBClr();
        size_t a = 0;
        const std::u16string& t = m_.ClcDt;
        // ClcDt is printed line by line, split at CR LF. For "a\r\nb\r\n", "a" and "b" are printed
        // and a then equals the size, so no empty last line follows.
        while (a < t.size()) {
            size_t e = t.find(u"\r\n", a);
            if (e == std::u16string::npos) e = t.size();
            m_.cv.print(t.substr(a, e - a));
            a = e + 2;
        }
    } else if (d == u"M" || d == u"MF") {
        m_.tb.TxtM[1] = m_.ClcDt;
        m_.tb.TxtMName[1] = u"M1Dt.TXT";
        lbl2(u"TxtM１にメモリデータを記録  " + m_.tb.TxtMName[1]);
    } else if (d == u"M+") {
        const std::u16string& t = m_.ClcDt;
        // A text starting with "F1" is appended without its first four characters: "F1\r\nxyz"
        // appends "xyz", and a text shorter than four characters that starts with "F1" appends
        // nothing.
        m_.tb.TxtM[1] += t.rfind(u"F1", 0) == 0 ? t.substr(t.size() < 4 ? t.size() : 4) : t;
        lbl2(u"TxtM１にメモリデータを追記");
    } else if (d == u"T" || d == u"TF") {
        DD();
    } else if (d == u"T+") {
        m_.tb.DTxt32Rc(m_.tb.dataTextAll() + m_.ClcDt);
        m_.ui.showDataText();
        lbl2(u"DtTxtBx にメモリデータを追記");
    }
    // The file step runs after the box step, so MF and TF both fill a box and also write
    // MmDtTmp.TXT.
    if (d == u"F" || d == u"MF" || d == u"TF") recordToFile();
}

bool Files::recordToFile() {
    std::u16string dir = recordDir();
    // A slash is added only when the folder lacks one.
    std::u16string path = dir + (dir.empty() || dir.back() == u'/' ? u"" : u"/") + u"MmDtTmp.TXT";
    auto bytes = encodeCp932(m_.ClcDt);
    // ClcDt is written as CP932; a character with no CP932 form stops the save before any file is
    // touched.
    if (!bytes) {
        m_.Err(ek::ErMsg, u"Shift_JIS(CP932)で保存できない文字がある", u"DtFlRcTr");
        return false;
    }
    FileResult r = replaceFixedFile(u8(path), *bytes);
    if (!r) {
        // Not-found and access errors share one message; any other failure goes out as platform
        // error 57 with the system message.
        if (r.err == FileErr::NotFound || r.err == FileErr::Access)
            m_.Err(ek::ErMsg, u"ファイルが見つからない", u"DtFlRcTr");
        else m_.PlatErr(57, u16(r.message), u"DtFlRcTr");
        return false;
    }
    recordFile = path;
    m_.ui.setCaption(LblId::L2, path + u"にメモリデータを保存");
    return true;
}

// Each of the three menu items checks for an empty ClcDt first and shows "データがない" instead of
// writing an empty file, clipboard text or box.
void Files::DtFlRc() {
    if (m_.ClcDt.empty()) {
        m_.ui.setCaption(LblId::L2, u"データがない");
        return;
    }
    recordToFile();
}

void Files::DtClpBRc() {
    if (m_.ClcDt.empty()) {
        m_.ui.setCaption(LblId::L2, u"データがない");
        return;
    }
    m_.ui.setClipboardText(m_.ClcDt);
    m_.ui.setCaption(LblId::L2, u"クリップボードにデータを記録");
}

void Files::DtDTxtBoxRc() {
    if (m_.ClcDt.empty()) {
        m_.ui.setCaption(LblId::L2, u"データがない");
        return;
    }
    DD();
}

}  // namespace miqor
