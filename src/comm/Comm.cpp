// Settings, the line, the modem commands, port events and the language's
// words.
#include "comm/Comm.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "memory/Sha256.h"
#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/Codec.h"
#include "settings/Settings.h"

namespace miqor {

namespace {
std::u16string n16(long long v) { return u16(std::to_string(v)); }
}  // namespace

// Starts from the built-in key: checkCipherKey fills keyI_ with its tables, though its report is
// not looked at here. The current copies then take the initial values. CmCnt is parsed against the
// outSize of a still default `set`, and only then are the port callbacks hooked up.
Comm::Comm(Machine& m, SerialPort& port, CommHost& host) : m_(m), port_(port), host_(host) {
    CmcBTI = kCmcBTDefault;
    checkCipherKey(CmcBTI, keyI_);
    key_ = keyI_;
    CmcBT = CmcBTI;
    CmSet = CmSetI;
    CmCnt = CmCntI;
    CmTxE = CmTxEI;
    CmHOf = CmHOfI;
    ATMCM = ATMCMI;
    ATMDM = ATMDMI;
    readCmCnt(CmCnt, set.outSize, cnt);
    port_.onEvent = [this](int code) { onPortEvent(code); };
    port_.onLost = [this](const std::u16string& why) { onPortLost(why); };
}

// The port callbacks capture `this`, so they are cleared before the object goes away. Otherwise a
// later port event would call into a destroyed Comm.
Comm::~Comm() {
    port_.onEvent = nullptr;
    port_.onLost = nullptr;
}

// ---- helpers ---------------------------------------------------------------------

void Comm::lbl(int n, const std::u16string& s) { m_.ui.setCaption(static_cast<LblId>(n), s); }

// Splits on CRLF and gives each piece its own PrntC and cv.print. For example, u"a\r\nb" prints
// "a" then "b". A trailing "\r\n" prints one more empty line, and an empty string prints one empty
// line.
void Comm::print(const std::u16string& s) {
    size_t a = 0;
    for (;;) {
        size_t e = s.find(u"\r\n", a);
        m_.PrntC();
        m_.cv.print(s.substr(a, e == std::u16string::npos ? std::u16string::npos : e - a));
        if (e == std::u16string::npos) break;
        a = e + 2;
    }
}

void Comm::err(const char16_t* kind, const std::u16string& msg, const char16_t* proc) { m_.Err(kind, msg, proc); }

// When the port is open, waits for queued output to drain (drain(2000)) before the host pause.
// When the port is closed, only the host pause runs.
void Comm::pause(int ms) {
    if (port_.isOpen()) port_.drain(2000);
    host_.pause(ms);
}

// Any other folder is returned as the host gives it, with no trailing slash added.
std::string Comm::workFolder() {
    std::string d = host_.workFolder();
    // Without a folder nothing may land in the root or the current folder:
    // a path that cannot be written makes every use report its error.
    return d.empty() || d == "/" ? std::string("/nonexistent/miqor") : d;
}

// Joins the folder and the UTF-8 name with "/". The name is not checked for separators.
std::string Comm::work(const std::u16string& name) { return workFolder() + "/" + u8(name); }

// The linear search keeps madeFiles_ free of duplicates. CmmEnd and shutdown unlink each path in
// it.
void Comm::remember(const std::string& path) {
    for (auto& p : madeFiles_)
        if (p == path) return;
    madeFiles_.push_back(path);
}

// The listed errno values mean the file cannot be reached, and they are shown only as caption 2.
// Any other error goes to PlatErr 75 with the system message. Both paths return false, so a caller
// can return the result directly.
bool Comm::fileErr(int sysErr, const std::string& msg, const char16_t* proc) {
    if (sysErr == ENOENT || sysErr == ENOTDIR || sysErr == EACCES || sysErr == EPERM || sysErr == EISDIR ||
        sysErr == ENAMETOOLONG || sysErr == EROFS) {
        lbl(2, u"ファイルが見つからない");
        return false;
    }
    m_.PlatErr(75, u16(msg), proc);
    return false;
}

// Does nothing when the port is closed or the data is empty. sentBytes counts every byte handed to
// port_.write, whatever the write itself achieves.
void Comm::writeBytes(const std::string& bytes) {
    if (!port_.isOpen() || bytes.empty()) return;
    port_.write(bytes);
    sentBytes += bytes.size();
}

// The whole text is tried first. Only on failure is each UTF-16 unit encoded on its own, so a
// character outside the BMP is tried as two separate halves.
void Comm::writeText(const std::u16string& text) {
    auto b = encodeCp932(text);
    if (!b) {
        // Characters without a CP932 form go as "?", as the code page would.
        std::string s;
        for (char16_t c : text) {
            auto one = encodeCp932(std::u16string(1, c));
            s += one ? *one : std::string("?");
        }
        writeBytes(s);
        return;
    }
    writeBytes(*b);
}

// A text with no CP932 form still sends a frame, built from an empty payload.
void Comm::sendControl(const std::u16string& text, bool abortFrame) {
    auto b = encodeCp932(text);
    writeBytes(controlFrame(b ? *b : std::string(), abortFrame));
}

// ---- settings --------------------------------------------------------------------

bool Comm::setInitial(const std::u16string& key, const std::u16string& v) {
    // CmSet, CmCnt and CmHOf accept an empty value. CmTxE, ATMCM and ATMDM keep their defaults
    // when the value is empty. An empty CmcBT is ignored, yet the key still counts as ours (true).
    if (key == u"CmSet") CmSetI = v;
    else if (key == u"CmCnt") CmCntI = v;
    else if (key == u"CmTxE") {
        if (!v.empty()) CmTxEI = v;
    } else if (key == u"CmHOf") CmHOfI = v;
    else if (key == u"ATMCM") {
        if (!v.empty()) ATMCMI = v;
    } else if (key == u"ATMDM") {
        if (!v.empty()) ATMDMI = v;
    } else if (key == u"CmcBT") {
        CipherKey k;
        if (!v.empty() && checkCipherKey(v, k).empty()) {
            CmcBTI = v;
            keyI_ = k;
        } else if (!v.empty()) {
            CmcBT = v;
            CmmcBTTB();  // reports, and keeps the built-in key
        }
    } else {
        return false;
    }
    return true;
}

// Without a registered Settings subsystem nothing changes. With initial set, the initial copies
// come from textI, and empty CmTxE/ATMCM/ATMDM fall back to the defaults. The current copies come
// from text, where ATMCM and ATMDM take even empty values and CmTxE does not.
void Comm::pullSettings(bool initial) {
    Settings* s = m_.subs.find<Settings>();
    if (!s) return;
    if (initial) {
        CmSetI = s->textI(u"CmSet");
        CmCntI = s->textI(u"CmCnt");
        CmTxEI = s->textI(u"CmTxE").empty() ? kCmTxEDefault : s->textI(u"CmTxE");
        CmHOfI = s->textI(u"CmHOf");
        ATMCMI = s->textI(u"ATMCM").empty() ? kATMCMDefault : s->textI(u"ATMCM");
        ATMDMI = s->textI(u"ATMDM").empty() ? kATMDMDefault : s->textI(u"ATMDM");
        // An initial key is adopted only when it checks. A bad one silently leaves CmcBTI and
        // keyI_ as they were.
        CipherKey k;
        if (checkCipherKey(s->textI(u"CmcBT"), k).empty()) {
            CmcBTI = s->textI(u"CmcBT");
            keyI_ = k;
        }
    }
    host_.folderSetting = u8(s->text(u"TmpDr"));
    CmSet = s->text(u"CmSet");
    CmCnt = s->text(u"CmCnt");
    if (!s->text(u"CmTxE").empty()) CmTxE = s->text(u"CmTxE");
    CmHOf = s->text(u"CmHOf");
    ATMCM = s->text(u"ATMCM");
    ATMDM = s->text(u"ATMDM");
    // A bad current key likewise keeps the previous CmcBT and key_, with no report.
    CipherKey k;
    if (checkCipherKey(s->text(u"CmcBT"), k).empty()) {
        CmcBT = s->text(u"CmcBT");
        key_ = k;
    }
}

void Comm::pushSetting(const char16_t* key, const std::u16string& v) {
    if (Settings* s = m_.subs.find<Settings>()) s->setText(key, v);
}

// TmpDr only refreshes the host's folder. Keys other than the seven comm keys are ignored. A CmSet
// change re-reads the line settings through CmmStINI0(1), and a CmCnt change re-reads outSize and
// the counts through CmmStINI0(2).
void Comm::settingChanged(Machine& m, const std::u16string& key) {
    (void)m;
    if (key == u"TmpDr") {
        if (Settings* s = m_.subs.find<Settings>()) host_.folderSetting = u8(s->text(u"TmpDr"));
        return;
    }
    if (key != u"CmSet" && key != u"CmCnt" && key != u"CmTxE" && key != u"CmHOf" && key != u"ATMCM" &&
        key != u"ATMDM" && key != u"CmcBT")
        return;
    pullSettings(false);
    if (key == u"CmSet") CmmStINI0(1);
    else if (key == u"CmCnt") CmmStINI0(2);
}

// Re-reads the initial copies first, clears the cipher switch CmcQSw, then lets INICmmc rebuild
// the current copies from them.
void Comm::reloadSettings(Machine& m) {
    (void)m;
    pullSettings(true);
    CmcQSw = 0;
    INICmmc();
}

// The line goes off before anything else. The current copies are reset to the initial ones, and
// the final pullSettings(false) lets values held by Settings override them again.
void Comm::INICmmc() {
    CmmcOff();
    if (Settings* s = m_.subs.find<Settings>())
        s->restore({u"CmSet", u"CmCnt", u"CmTxE", u"CmHOf", u"CmcBT", u"ATMCM", u"ATMDM"});
    lbl(3, u"");
    lbl(4, u"");
    CmSet = CmSetI;
    CmCnt = CmCntI;
    CmTxE = CmTxEI;
    CmHOf = CmHOfI;
    CmcBT = CmcBTI;
    key_ = keyI_;
    ATMCM = ATMCMI;
    ATMDM = ATMDMI;
    pullSettings(false);
}

// On failure both the key text and its tables go back to the initial ones. The report carries only
// the checker's message, and the printed line stops at "CmcBT = " without the key.
bool Comm::CmmcBTTB() {
    CipherKey k;
    std::u16string e = checkCipherKey(CmcBT, k);
    if (e.empty()) {
        key_ = k;
        return true;
    }
    CmcBT = CmcBTI;
    key_ = keyI_;
    err(ek::ErMsgNPg, e, u"CmmcBTTB");
    print(u"CmcBT = ");
    return false;
}

void Comm::Lbl3Cmmc() {
    // For example, port 2, sizes 1024 and 512, handshake 0 and line u"9600,N,8,1" give
    // "COM2,1024,512,0,9600,N,8,1".
    lbl(3, u"COM" + n16(set.port) + u"," + n16(set.inSize) + u"," + n16(set.outSize) + u"," + n16(set.handshake) +
               u"," + set.line);
}

void Comm::Lbl4Cmmc() { lbl(4, cnt.joined()); }

// Parses into the copy `v`, so a failure leaves `set` as it was; it also clears captions 3 and 4
// and sets CmcPollMd to 9. Mode 2 parses every field but keeps only outSize.
bool Comm::CmmStINI1(int mode) {
    if (CmcON && mode != 2) CmcPollMd = 0;
    CmSetValues v = set;
    auto errs = readCmSet(CmSet, mode, v);
    if (!errs.empty()) {
        for (auto& e : errs) err(ek::ErMsgNPg, e, u"CmmStINI1");
        lbl(3, u"");
        lbl(4, u"");
        CmcPollMd = 9;
        return false;
    }
    if (mode == 2) {
        set.outSize = v.outSize;
        return true;
    }
    set = v;
    Lbl3Cmmc();
    return true;
}

// The counts are checked against set.outSize, so this step must follow CmmStINI1.
bool Comm::CmmStINI2() {
    CmCntValues v;
    auto errs = readCmCnt(CmCnt, set.outSize, v);
    if (!errs.empty()) {
        for (auto& e : errs) err(ek::ErMsgNPg, e, u"CmmStINI2");
        lbl(3, u"");
        lbl(4, u"");
        CmcPollMd = 9;
        return false;
    }
    cnt = v;
    Lbl4Cmmc();
    return true;
}

// Modes 0 and 1 are refused while CmcRcvSw is 11 or 12, or while a send runs. Otherwise they close
// the line, print "RS-232C OFF" even when it was already closed, and re-read the line settings.
// Only mode 0 also re-reads the counts. Other modes refresh outSize and the counts and leave the
// line alone.
void Comm::CmmStINI0(int mode) {
    if (mode == 0 || mode == 1) {
        if (CmcRcvSw == 11 || CmcRcvSw == 12) {
            print(u"エラー  受信処理中");
            return;
        }
        if (CmcSndSw) {
            print(u"エラー  送信処理中");
            return;
        }
        if (port_.isOpen()) CmmcOff();
        print(u"RS-232C OFF");
        if (!CmmStINI1(0)) return;
        if (mode == 0) CmmStINI2();
        return;
    }
    if (!CmmStINI1(2)) return;
    CmmStINI2();
}

void Comm::RS232CINI() {
    // The caption appears only when AbortCd is still 0 after initialising.
    if (!m_.menuOpBegin()) return;
    INICmmc();
    CmmStINI0(0);
    if (m_.AbortCd == 0) lbl(2, u"RS-232Cを初期化");
    m_.menuOpEnd();
}

// ---- the line --------------------------------------------------------------------

bool Comm::openPort(const char16_t* proc) {
    // A port that is already open is returned as is, with no reconfiguration. `used` is set before
    // the open, so json reports the port even when opening fails.
    if (port_.isOpen()) return true;
    used = true;
    port_.setBufferSizes(set.inSize, set.outSize);
    std::u16string dev, why;
    if (!port_.open(set.port, dev, why)) {
        device = dev;
        lbl(3, u"");
        lbl(4, u"");
        CmcPollMd = 9;
        m_.PlatErr(8002, why, proc);
        return false;
    }
    device = dev;
    LineSettings ls;
    parseLineSettings(set.line, ls);
    std::u16string refused;
    // A configuration failure closes the port again. Settings the port refuses do not fail the
    // open: they are recorded in warnings, printed and shown as caption 2.
    if (!port_.configure(set.handshake, ls, refused)) {
        port_.close();
        lbl(3, u"");
        lbl(4, u"");
        CmcPollMd = 9;
        err(ek::ErMsgNPg, u"CmSet の設定が正しくない 5", proc);
        return false;
    }
    if (!refused.empty()) {
        std::u16string w = u"COM" + n16(set.port) + u" : 擬似端末のため " + refused + u" は無効";
        warnings.push_back(w);
        print(w);
        lbl(2, w);
    }
    return true;
}

// When the port is closed, settings are pulled and both parsers run again, the printing area is
// reset, and the port is opened. Any failure returns before CmcPrtOpn is set.
void Comm::CmmcStrt(int mode) {
    m_.AbortCd = 0;
    if (!port_.isOpen()) {
        pullSettings(false);
        lbl(1, u"RS-232C ON");
        if (!CmmStINI1(0) || !CmmStINI2()) return;
        m_.PrntPtX = 4;
        m_.cv.clear();
        m_.cv.setPrintScale();
        m_.PrntPt = 0;
        m_.cv.currentY = 0;
        if (!openPort(u"CmmcStrt")) return;
    }
    CmcPrtOpn = 1;
    port_.setDTR(true);
    switch (mode) {
        case 0:
            CmcMdmMdSw = CmcMdmCmndMdSw = CmcMdmRcvJSw = 0;
            lbl(2, u"受信開始(RS-232C)");
            lbl(4, u"");
            statusText = u"受信スタート";
            break;
        case 1:
            CmcMdmMdSw = CmcMdmCmndMdSw = CmcMdmRcvJSw = 1;
            lbl(2, u"受信開始(コマンドモード)");
            break;
        case 2:
            CmcMdmMdSw = 1;
            CmcMdmCmndMdSw = CmcMdmRcvJSw = 0;
            lbl(2, u"受信開始(データモード)");
            lbl(4, u"");
            break;
        default:
            if (!CmcMdmMdSw) {
                lbl(2, u"データ受信再開(RS-232C)");
            } else {
                if (CmcMdmCmndMdSw) {
                    // CmmMdmDt goes through modemReady, which needs CmcON, so CmcON is set before
                    // the data-mode command goes out.
                    CmcON = 1;
                    CmmMdmDt();
                }
                lbl(2, u"データ受信再開(モデム)");
            }
            statusText = u"データ受信再開";
            break;
    }
    // Only a fresh direct start (0) and the resume (3) send statusText as a control frame. Other
    // values above 3 also resume, but send nothing.
    if (mode == 0 || mode == 3) {
        sendControl(statusText);
        pause(50);
    }
    CmcON = 1;
    CmmcRcvSt();
    CmcSndSw = 0;
}

// Timers stop first. The receive state is reset and output discarded before DTR and RTS drop and
// the port closes. The OFF caption appears only if the line was on. The switches then return to
// their off values: command mode 1, CmcMdmRcvJSw 2, CmcPollMd 9.
void Comm::CmmcOff() {
    host_.setTimer1(false, 0);
    host_.setTimer2(false, 0);
    CmcHLTOff = 0;
    resetRcv();
    rcvPending_.clear();
    CmcRcvSw = 0;
    if (port_.isOpen()) {
        port_.setThresholds(0, 0);
        port_.discardOutput();
    }
    if (CmcON) lbl(2, u"RS-232C OFF");
    CmcON = 0;
    if (port_.isOpen()) {
        port_.setDTR(false);
        port_.setRTS(false);
        port_.close();
    }
    CmcPrtOpn = 0;
    CmcMdmMdSw = 0;
    CmcMdmCmndMdSw = 1;
    CmcMdmRcvJSw = 2;
    lbl(1, u"");
    lbl(3, u"");
    lbl(4, u"");
    CmcPollMd = 9;
}

void Comm::CmmEnd() {
    CmmcOff();
    m_.cv.clear();
    m_.cv.currentY = 0;
    m_.PrntPt = 0;
    lbl(2, u"RS-232C 終了");
    // Only the work files made here; received files stay.
    for (auto& p : madeFiles_) ::unlink(p.c_str());
    madeFiles_.clear();
}

namespace {
// The modem commands are refused, with a caption, unless the line is on and in modem mode.
bool modemReady(Comm& c, Machine& m) {
    if (!c.CmcON) {
        m.ui.setCaption(LblId::L2, u"RS-232C が ON でない");
        return false;
    }
    if (!c.CmcMdmMdSw) {
        m.ui.setCaption(LblId::L2, u"モデム通信でない");
        return false;
    }
    return true;
}
}  // namespace

void Comm::CmmMdmCmnd() {
    if (!modemReady(*this, m_)) return;
    lbl(2, u"モデムに " + ATMCM + u" を送信");
    pause(100);
    // ATMCM goes out without a trailing CR, 100 after the pause, and marks command mode. The other
    // AT commands append "\r".
    writeText(ATMCM);
    CmcMdmCmndMdSw = 1;
}

void Comm::CmmMdmDt() {
    if (!modemReady(*this, m_)) return;
    lbl(2, u"モデムに " + ATMDM + u" を送信");
    writeText(ATMDM + u"\r");
    CmcMdmCmndMdSw = 0;
}

void Comm::CmmMdmH1() {
    if (!modemReady(*this, m_)) return;
    writeText(u"AT H1\r");
    lbl(2, u"モデムに AT H1 を送信　(回線接続ＯＮ)");
}

void Comm::CmmMdmH0() {
    if (!modemReady(*this, m_)) return;
    writeText(u"AT H0\r");
    lbl(2, u"モデムに AT H0 を送信　(回線接続ＯＦＦ)");
}

void Comm::CmmMdmA() {
    if (!modemReady(*this, m_)) return;
    writeText(u"AT A\r");
    lbl(2, u"モデムに AT A を送信　(アンサートーン )");
}

// Refused while the modem is in command mode. CmcPollMd and CmcRcvSw are set to 10, thresholds are
// set to 0 and timer 1 is stopped. DTR is dropped only on a direct line.
void Comm::CmmRcvStp() {
    if (!CmcON) {
        lbl(2, u"RS-232C が ON でない");
        return;
    }
    if (CmcMdmMdSw && CmcMdmCmndMdSw) {
        lbl(2, u"データモードでない");
        return;
    }
    CmcPollMd = 10;
    CmcRcvSw = 10;
    CmcRcvDtSrt.clear();
    port_.setThresholds(0, 0);
    host_.setTimer1(false, 0);
    sendControl(u"データ受信中止");
    pause(50);
    if (!CmcMdmMdSw) port_.setDTR(false);
    print(u"データ受信中止 (受信再開 ⇒ Alt+R, R)");
}

void Comm::CmmMdmLnOff() {
    if (!CmcON) {
        lbl(2, u"RS-232C が ON でない");
        return;
    }
    // The control text is skipped in modem command mode. On a modem, CmmMdmCmnd switches to
    // command mode before H0 is sent. CmmEnd runs in every case.
    if (port_.isOpen() && !(CmcMdmMdSw && CmcMdmCmndMdSw)) sendControl(u"回線OFF");
    if (port_.isOpen() && CmcMdmMdSw) {
        CmmMdmCmnd();
        pause(100);
        CmmMdmH0();
        lbl(2, u"");
    }
    pause(100);
    CmmEnd();
    lbl(2, u"回線OFFを送信　　RS-232C 終了");
}

// ---- port events -----------------------------------------------------------------

void Comm::onPortEvent(int code) {
    // Events count only while CmcPollMd is 0, 4 or 5 and nothing is being received. The last two
    // codes are kept, and an unlisted code is still recorded in CmcEvnt0 for CmmcEvntShw.
    if (!(CmcPollMd == 0 || CmcPollMd == 4 || CmcPollMd == 5) || CmcRcvSw != 0) return;
    CmcEvnt1 = CmcEvnt0;
    CmcEvnt0 = code;
    const char16_t* msg = nullptr;
    switch (code) {
        case cev::Break: msg = u"信号中断 ( 転送速度等 )"; break;
        case cev::Frame: msg = u"フレーム エラー  ( CmSetの設定 )"; break;
        case cev::Overrun: msg = u"ポート オーバーラン"; break;
        case cev::RxOver: msg = u"受信バッファー オーバーフロー"; break;
        case cev::RxParity: msg = u"パリティ エラー"; break;
        case cev::TxFull: msg = u"送信バッファー オーバーフロー"; break;
        case cev::DCB: msg = u"ポート の デバイス コントロール ブロック エラー"; break;
        default: return;
    }
    // A listed error stops polling and timer 1 before it is reported.
    CmcPollMd = 9;
    host_.setTimer1(false, 0);
    err(ek::ErMsg, msg, u"CmmcEvnt");
}

void Comm::onPortLost(const std::u16string& why) {
    bool wasOn = CmcON != 0;
    // The line is switched off before the loss is reported with the port number and device.
    CmmcOff();
    m_.PlatErr(8002, u"COM" + n16(set.port) + u" (" + device + u") : " + why, u"CmmcEvnt");
    (void)wasOn;
}

// Codes 3, 4 and 5 get signal names, and any other code is shown as its number.
void Comm::CmmcEvntShw() {
    int c = CmcEvnt0;
    switch (c) {
        case 3: statusText = u"受信中 [CTS(3)]"; break;
        case 4: statusText = u"受信中 [DSR(4)]"; break;
        case 5: statusText = u"受信中 [CD(5)]"; break;
        default: statusText = u"受信中 [" + n16(c) + u"]"; break;
    }
}

// ---- the subsystem port ----------------------------------------------------------

bool Comm::control(Machine& m, const std::u16string& w) {
    // Each known word returns true, even when its action reports an error. An unknown word returns
    // false.
    if (w == u"CR") CmmcStrt(0);
    else if (w == u"MRC") CmmcStrt(1);
    else if (w == u"MRD") CmmcStrt(2);
    else if (w == u"CRJ") CmcMdmRcvJSw = 1;
    else if (w == u"CR0") CmcMdmRcvJSw = 0;
    else if (w == u"CRK") CmmcRcvRc();
    else if (w == u"CRT") CmmcRcvHLTOff();
    else if (w == u"CE") CmmEnd();
    else if (w == u"CI") {
        INICmmc();
        CmmStINI0(0);
        if (m.AbortCd == 0) lbl(2, u"RS-232Cを初期化");
    } else if (w == u"MA") CmmMdmA();
    else if (w == u"MCM") CmmMdmCmnd();
    else if (w == u"MDM") CmmMdmDt();
    else if (w == u"MH0") CmmMdmH0();
    else if (w == u"MH1") CmmMdmH1();
    else if (w == u"CTS") CmmcSndSt(u"T");
    else if (w == u"CBS") CmmcSndSt(u"B");
    else if (w == u"MCS") CmmcSndSt(u"MdmSndC");
    else if (w == u"CBF" || w == u"CTF") {
        double x = m.X();
        // X is accepted only in [-0.5, 22000.5) before it indexes MemJ. Outside that range a JEr
        // error is raised.
        if (!(x >= -0.5 && x < 22000.5)) {
            m.Err(ek::JEr, u"%", u"CntrlTr");
            return true;
        }
        const std::u16string& name = m.MemJ[static_cast<size_t>(toLong(x))];
        std::string path = u8(name);
        if (w == u"CBF") {
            std::u16string kind;
            std::string out;
            int result = 0;
            bool refused = false;
            m.AbortCd = 0;
            // Decodes in mode 0. The kind, output and result are not used afterwards.
            decodeTransfer(path, 0, kind, out, result, refused);
        } else {
            // Encodes as kind "BF" outside the menu.
            fileToTransfer(path, u"BF", false);
        }
    } else {
        return false;
    }
    return true;
}

void Comm::errorReported(Machine& m) {
    (void)m;
    // The report switches the timers off: polling ends, the line stays
    // open until the user ends it.
    host_.setTimer1(false, 0);
    host_.setTimer2(false, 0);
    if (CmcPollMd == 4 || CmcPollMd == 5 || CmcPollMd == 0) CmcPollMd = 9;
    // Clears CmcHLTOff along with the timers.
    CmcHLTOff = 0;
}

void Comm::stopped(Machine& m) {
    (void)m;
    CmcRcvHLTOffSw = 0;
}

void Comm::forcedStop(Machine& m) {
    (void)m;
    CmmcOff();
}

void Comm::shutdown(Machine& m) {
    (void)m;
    CmmcOff();
    // Like CmmEnd, it removes the work files, but without the captions or the canvas reset.
    for (auto& p : madeFiles_) ::unlink(p.c_str());
    madeFiles_.clear();
}

void Comm::json(std::string& o) const {
    // A port never used appears as null.
    if (!used) {
        o += ",\"comm\":null";
        return;
    }
    auto s = [](const std::u16string& t) { return jsonStr(u8(t)); };
    // Each named file is hashed when the JSON is built. A file that sha256File cannot hash gives a
    // null hash.
    auto file = [](const std::string& f) {
        if (f.empty()) return std::string(",\"file\":null,\"file_sha256\":null");
        std::string h = sha256File(f);
        return ",\"file\":" + jsonStr(f) + ",\"file_sha256\":" + (h.empty() ? "null" : jsonStr(h));
    };
    o += ",\"comm\":{\"port\":" + jsonStr("COM" + std::to_string(set.port)) + ",\"device\":" + s(device) +
         ",\"on\":" + (CmcON ? "true" : "false") + ",\"warnings\":[";
    for (size_t i = 0; i < warnings.size(); ++i) o += (i ? "," : "") + s(warnings[i]);
    o += "],\"sent\":" + std::to_string(sentBytes) + ",\"received\":" + std::to_string(receivedBytes) +
         ",\"timed_out\":" + (timedOut ? "true" : "false") + ",\"sends\":[";
    for (size_t i = 0; i < sends.size(); ++i) {
        auto& r = sends[i];
        o += std::string(i ? "," : "") + "{\"kind\":" + s(r.kind) + ",\"name\":" + s(r.name) +
             ",\"source_bytes\":" + std::to_string(r.source) + ",\"transfer_bytes\":" + std::to_string(r.transfer) +
             "}";
    }
    o += "],\"receptions\":[";
    for (size_t i = 0; i < receptions.size(); ++i) {
        auto& r = receptions[i];
        o += std::string(i ? "," : "") + "{\"kind\":" + s(r.kind) + ",\"header\":" + s(r.header) +
             ",\"trailer\":" + s(r.trailer) + ",\"recorded\":" + s(r.recorded) + file(r.file) + "}";
    }
    o += "],\"conversions\":[";
    for (size_t i = 0; i < conversions.size(); ++i) {
        auto& r = conversions[i];
        // "output" and "output_sha256" carry the file written.
        std::string out = ",\"output\":null,\"output_sha256\":null";
        if (!r.output.empty()) {
            std::string h = sha256File(r.output);
            out = ",\"output\":" + jsonStr(r.output) + ",\"output_sha256\":" + (h.empty() ? "null" : jsonStr(h));
        }
        o += std::string(i ? "," : "") + "{\"mode\":" + std::to_string(r.mode) + ",\"kind\":" + s(r.kind) + out +
             ",\"result\":" + std::to_string(r.result) + "}";
    }
    o += "]}";
}

}  // namespace miqor
