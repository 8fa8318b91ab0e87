// Conversions between binary files and the transfer text outside a
// transfer (menu, "%CBF", "%CTF") and the cipher input (Alt+Q).
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "comm/Comm.h"
#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor {

namespace {
// Formats an integer as UTF-16 decimal text for the labels.
std::u16string n16(long long v) { return u16(std::to_string(v)); }
// Returns the part after the last '/', or the whole path when there is none; "/a/b.txt" gives
// "b.txt".
std::string baseName(const std::string& p) {
    size_t c = p.find_last_of('/');
    return c == std::string::npos ? p : p.substr(c + 1);
}
// Returns the part before the last '/', or empty when there is none; "/a/b.txt" gives "/a" and
// "b.txt" gives "".
std::string folderOf(const std::string& p) {
    size_t c = p.find_last_of('/');
    return c == std::string::npos ? std::string() : p.substr(0, c);
}
}  // namespace

// Builds the progress callback passed to decodeFile. Each call with elapsed seconds s updates
// label 1 only once s is 5 or more past the last shown value: 0 to 4.9 shows nothing, 5 shows "5
// [Sec]", and the next update comes at 10. It then yields to the machine and returns the cancel
// switch, so the decoder can stop. The lambda holds a reference to last, so the caller's variable
// must outlive the decode.
ConvTick Comm::convTick(double& last) {
    last = 0;
    return [this, &last](double s) {
        if (s - last >= 5) {
            last = s;
            lbl(1, n16(static_cast<long long>(s)) + u" [Sec]");
        }
        m_.yield();
        return m_.CnclSw;
    };
}

// Mode 1 serves a reception, 0 the menu and 10 the cipher input. The outputs are cleared first, so
// any early return leaves empty output, result 0 and refused false.
void Comm::decodeTransfer(const std::string& input, int mode, std::u16string& kind, std::string& output, int& result,
                          bool& refused) {
    output.clear();
    result = 0;
    refused = false;
    m_.ui.setBusyPointer(true);
    if (mode != 1) {
        struct stat st {};
        // Only for modes other than 1: an empty path, a failed stat or a zero-byte file stops here
        // with the no-data status and the busy pointer turned off.
        if (input.empty() || ::stat(input.c_str(), &st) != 0 || st.st_size == 0) {
            statusText = u"データが記録されていない";
            lbl(2, statusText);
            m_.ui.setBusyPointer(false);
            return;
        }
    }
    DecodeRequest rq;
    rq.input = input;
    rq.mode = mode;
    // Cipher text may be decoded only while CmcRcvQSw is set by QON.
    rq.cipherAllowed = CmcRcvQSw != 0;
    rq.kind = kind;
    rq.trailer = CmcDtInfrRcv;
    rq.outDir = workFolder();
    rq.key = &key_;
    double last = 0;
    // Cleared so that an earlier cancel does not stop this decode at once; the tick callback
    // returns this switch to the decoder.
    m_.CnclSw = false;
    auto r = decodeFile(rq, convTick(last));
    m_.ui.setBusyPointer(false);
    for (auto& n : r.notes) print(n);
    kind = r.kind;
    // Every attempt is logged, but the output path is logged only when the decode was neither
    // refused, cancelled nor failed on I/O.
    conversions.push_back({mode, r.kind, r.ioError || r.refused || r.cancelled ? std::string() : r.output, r.result});
    // A refusal is checked before cancel and I/O error, and in every one of these cases output and
    // result stay cleared.
    if (r.refused) {
        refused = true;
        lbl(1, u"処理中止");
        return;
    }
    if (r.cancelled) return;
    if (r.ioError) {
        fileErr(r.sysErr, r.error, u"CmmcBDtTFBF");
        return;
    }
    output = r.output;
    result = r.result;
}

// An empty path or a missing or zero-byte source stops with the no-data status. menu decides
// whether the same-name error goes to label 2 or to the error report.
void Comm::fileToTransfer(const std::string& src, const std::u16string& kind, bool menu) {
    struct stat st {};
    if (src.empty() || ::stat(src.c_str(), &st) != 0 || st.st_size == 0) {
        statusText = u"データが記録されていない";
        lbl(2, statusText);
        return;
    }
    // The work files BTxtTmp.TXT and QTTmp.TXT are refused as a source, with the message that
    // input and output share a name.
    if (src == work(u"BTxtTmp.TXT") || src == work(u"QTTmp.TXT")) {
        if (menu) lbl(2, u"エラー  入出力のファイル名が同じ");
        else err(ek::ErMsg, u"エラー  入出力のファイル名が同じ", u"CntrlTr");
        return;
    }
    m_.ui.setBusyPointer(true);
    m_.CnclSw = false;
    uint64_t s = 0, t = 0;
    // s and t receive counts that this caller discards.
    encodeToTransfer(src, kind, u16(baseName(src)), s, t, true);
    m_.ui.setBusyPointer(false);
}

// Runs between menuOpBegin and menuOpEnd. The dialog opens in the remembered folder, which
// defaults to the work folder. A cancel sets AbortCd to kErrCancel; otherwise the chosen folder is
// remembered and the file is encoded as kind BF.
void Comm::CmmBBFTF() {
    if (!m_.menuOpBegin()) return;
    if (convDir_.empty()) convDir_ = workFolder();
    auto f = host_.openFile(u"All ( *.* )|*.*|", convDir_);
    if (!f) {
        m_.AbortCd = kErrCancel;
    } else {
        convDir_ = folderOf(*f);
        fileToTransfer(*f, u"BF", true);
    }
    m_.menuOpEnd();
}

void Comm::CmmBTFBF() {
    if (!m_.menuOpBegin()) return;
    if (convDir_.empty()) convDir_ = workFolder();
    auto f = host_.openFile(u"All( *.* )|*.*|TXT|*.Txt|", convDir_);
    if (!f) {
        m_.AbortCd = kErrCancel;
    } else {
        convDir_ = folderOf(*f);
        std::u16string kind;
        std::string out;
        int result = 0;
        bool refused = false;
        // Mode 0; the outputs are not used here, because decodeTransfer reports through the labels
        // and the conversions log.
        decodeTransfer(*f, 0, kind, out, result, refused);
    }
    m_.menuOpEnd();
}

// Prints the fixed help lines on the graph area, then passes the same lines to the host.
void Comm::cipherHelp() {
    static const char16_t* lines[] = {
        u"QF, QT, QD + Enter  ⇒  CmCnt⑥ を変更  [暗号化送信 Alt + B]",
        u"                        QF(ファイル), QT(TxtBx), QD(DtTxtBx)  [#CmCnt]",
        u"",
        u"BF, PF, SF, VF, P, p, B0～B3 + Enter  ⇒  CmCnt⑥ を変更",
        u"",
        u"QON + Enter  ⇒  受信のとき、暗号化したデータを元のデータに変換する。",
        u"QOF + Enter  ⇒  受信のとき、暗号化したデータを元のデータに変換しない。 (RcvTmp.TXT)",
        u"QF受信           TmpDr\\ファイル名( or QFTmp.Bnr )に保存   (QONのとき)",
        u"QM(QT,QD)受信    CmCnt① の設定と同じ   (QONのとき)",
        u"( 暗号は解読されるかも知れないので、すぐには内容が解らない程度のものとして扱ったほうがよいと思う。)",
        u"",
        u"FQT + Enter  ⇒  暗号化したテキストに変換し、TmpDr\\BTxtTmp.TXT に保存。",
        u"QTF + Enter  ⇒  元のファイルに変換  [TmpDr\\ファイル名( or QFTmp.Bnr or QMTmp.Bnr )]",
        u"|BF|_XX_ or |QF|_XX_ ～ Z|*||ファイル名|_XXXXB のファイル名以外を変更すると、正しく変換できない。",
        u"",
        u"暗号変更     ⇒  TxtBx  #CmcBT;10桁数字(0～9をすべて使う) [改行] F11キー or F12キー",
        u"                 既定値と似た並びの数字では、暗号化の一部しか変わらない。",
        u"                 RS-232C初期化とMIQOR.EXEの起動時に、既定値または元の設定値となる。",
        u"初期化ファイルで暗号化数字の設定可。( CmcBT= )",
        u"( 置換を重ねても一つの置換と同じ。秘密の保護には使えない。)",
        u"復元の確認が必要。",
        u"ファイルのバイト数が1MB以上では相当時間が掛かる。",
    };
    std::vector<std::u16string> all;
    for (auto* l : lines) {
        print(l);
        all.emplace_back(l);
    }
    host_.cipherHelp(all);
}

// "[" opens the cipher mode: it sets CmcQSw, switches the layout, clears the canvas and prints the
// help. QF, QT, QD, QON, QOF, FQT and QTF need CmcQSw on. The plain kinds set field 6 without it,
// and any other text only clears label 2.
void Comm::cipherInput(const std::u16string& t) {
    auto needQ = [&]() {
        if (CmcQSw) return true;
        lbl(2, u"暗号通信準備が ON になっていない");
        return false;
    };
    // Index 5 is the sixth field; CmCnt is rejoined from the fields and stored as a setting before
    // the labels are refreshed.
    auto setF6 = [&]() {
        cnt.sndB = t;
        cnt.fields[5] = t;
        CmCnt = cnt.joined();
        pushSetting(u"CmCnt", CmCnt);
        lbl(2, u"CmCnt⑥ を " + t + u" に変更");
        Lbl4Cmmc();
    };
    if (t == u"[") {
        m_.CnclSw = false;
        CmcQSw = 1;
        m_.PrntPtX = 4;
        host_.cipherLayout();
        lbl(2, u"暗号通信準備");
        m_.ui.hideDataText();
        m_.cv.clear();
        m_.cv.currentY = 0;
        m_.PrntPt = 0;
        cipherHelp();
    } else if (t == u"QF" || t == u"QT" || t == u"QD") {
        if (needQ()) setF6();
    } else if (t == u"BF" || t == u"PF" || t == u"SF" || t == u"VF" || t == u"P" || t == u"p" || t == u"B0" ||
               t == u"B1" || t == u"B2" || t == u"B3") {
        setF6();
    } else if (t == u"QON") {
        if (!needQ()) return;
        CmcRcvQSw = 1;
        lbl(2, u"元のデータに変換する");
    } else if (t == u"QOF") {
        if (!needQ()) return;
        CmcRcvQSw = 0;
        lbl(2, u"元のデータに変換しない");
    } else if (t == u"FQT") {
        if (!needQ()) return;
        auto f = host_.openFile(u"All ( *.* )|*.*|", convDir_.empty() ? workFolder() : convDir_);
        if (!f) return;
        convDir_ = folderOf(*f);
        // Checked here as well as in fileToTransfer, so FQT reports the clash on label 2 before
        // the encoding starts.
        if (*f == work(u"BTxtTmp.TXT")) {
            lbl(2, u"エラー  入出力のファイル名が同じ");
            return;
        }
        fileToTransfer(*f, u"QF", true);
    } else if (t == u"QTF") {
        if (!needQ()) return;
        auto f = host_.openFile(u"All( *.* )|*.*|TXT|*.Txt|", convDir_.empty() ? workFolder() : convDir_);
        if (!f) return;
        convDir_ = folderOf(*f);
        std::u16string kind;
        std::string out;
        int result = 0;
        bool refused = false;
        // Mode 10 marks a decode started from the cipher input.
        decodeTransfer(*f, 10, kind, out, result, refused);
    } else {
        lbl(2, u"");
    }
}

}  // namespace miqor
