// Sending: texts, text files, binary files and memories, pictures, texts
// as bytes, and modem commands (CmmcSndSt).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "comm/Comm.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/Codec.h"

namespace miqor {

namespace {
std::u16string n16(long long v) { return u16(std::to_string(v)); }
// Takes milliseconds and shows seconds with two decimals, for example 1234 gives "1.23".
std::u16string secs(double ms) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", ms / 1000.0);
    return u16(b);
}
std::string baseName(const std::string& p) {
    size_t c = p.find_last_of('/');
    // With no slash, the whole path is the name.
    return c == std::string::npos ? p : p.substr(c + 1);
}
std::string folderOf(const std::string& p) {
    size_t c = p.find_last_of('/');
    // With no slash, the folder is the empty string.
    return c == std::string::npos ? std::string() : p.substr(0, c);
}
// The whole text is encoded to CP932 first. If that fails, it is encoded one character at a time
// and each character that cannot be encoded becomes "?", so this always yields bytes.
std::string lineBytes(const std::u16string& t) {
    if (auto b = encodeCp932(t)) return *b;
    std::string s;
    for (char16_t c : t) {
        auto one = encodeCp932(std::u16string(1, c));
        s += one ? *one : std::string("?");
    }
    return s;
}
}  // namespace

// After writing, this waits while more than set.outSize bytes are still queued for output. It
// drains the port and yields to the host on each turn, and stops waiting when the port closes or
// Esc sets CnclSw.
void Comm::sendWrite(const std::string& bytes) {
    writeBytes(bytes);
    // Never more than the send buffer waits in our queues.
    while (port_.isOpen() && port_.outCount() > static_cast<size_t>(set.outSize) && !m_.CnclSw) {
        port_.drain(5, false);
        m_.yield();
    }
}

// On success it reports the event value, the elapsed time since snd_.t0 and the sizes. Binary
// kinds show source and transfer bytes, TF shows bytes, and text kinds show characters. The send
// is then recorded in sends. On failure it only puts the thresholds back to 0,0 (CmmcSndSt set
// 0,1). Either way CmcSndSw is cleared.
void Comm::sendEnd(bool ok) {
    if (ok) {
        statusText = u"送信終了(Program) [";
        lbl(2, statusText + n16(CmcEvnt0) + u"](3=CTS,4=DSR,5=CD)");
        std::u16string sizes;
        if (isBinaryKind(snd_.kind))
            sizes = n16(static_cast<long long>(snd_.source)) + u"[B],  " + n16(static_cast<long long>(snd_.transfer)) +
                    u"[B]";
        else if (snd_.kind == u"TF") sizes = n16(static_cast<long long>(snd_.transfer)) + u"[B]";
        else sizes = n16(static_cast<long long>(snd_.transfer)) + u"[字]";
        lbl(3, secs(host_.now() - snd_.t0) + u"[Sec] (送信)  " + sizes + u" " + snd_.kind);
        sends.push_back({snd_.kind, snd_.name, snd_.source, snd_.transfer});
        pause(100);
        CmcOtBfrCntSw = 1;
    } else if (port_.isOpen()) {
        port_.setThresholds(0, 0);
    }
    CmcSndSw = 0;
}

// Used when DSR is low. It throws away queued output and clears the Esc flag. The control message
// is skipped only when both modem switches are set.
void Comm::sendAbort() {
    lbl(3, u"相手が受信できないため 送信中止");
    port_.discardOutput();
    m_.CnclSw = false;
    if (!(CmcMdmMdSw && CmcMdmCmndMdSw)) sendControl(u"送信中止 ( 送信バッファーデータを消去 )", true);
    CmcSndSw = 0;
}

// Between pieces: DSR, CTS and Esc. False ends the send (aborted tells why).
bool Comm::sendWaitChecks(bool& aborted) {
    aborted = false;
    if (!port_.isOpen()) return false;
    m_.yield();
    // The yield can let the port be closed, so it is checked again.
    if (!port_.isOpen()) return false;
    if (!port_.dsr()) {
        aborted = true;
        sendAbort();
        return false;
    }
    // Low CTS only delays the send (50, then 100 more if still low); it does not stop it.
    if (!port_.cts()) {
        pause(50);
        m_.yield();
        if (!port_.cts()) pause(100);
    }
    if (m_.CnclSw) {
        lbl(3, u"送信中止");
        CmcSndSw = 0;
        return false;
    }
    return true;
}

// Sending is refused while RS-232C is off, while a receive is in state 11 or 12, or while a send
// is running. After the port is opened, the send state and thresholds are set before the source is
// chosen. Failures after that go through fail or sendEnd(false), which clear CmcSndSw again.
void Comm::CmmcSndSt(const std::u16string& mode) {
    if (!CmcON) {
        lbl(2, u"RS-232C が ON でない");
        return;
    }
    if (CmcRcvSw == 11 || CmcRcvSw == 12) {
        print(u"エラー  受信処理中");
        return;
    }
    if (CmcSndSw) {
        print(u"エラー  送信処理中");
        return;
    }
    if (!port_.isOpen() && !openPort(u"CmmcSndSt")) return;
    CmcPrtOpn = 1;
    CmcSndSw = 1;
    CmcOtBfrCntSw = 0;
    m_.CnclSw = false;
    port_.discardOutput();
    port_.setThresholds(0, 1);
    snd_ = SendState{};

    auto fail = [&](const std::u16string& msg) {
        sendEnd(false);
        if (!msg.empty()) lbl(2, msg);
    };
    std::u16string text, shown;
    std::string file;
    // A text file is sent as its raw bytes. openFile gives nothing when the dialog is cancelled
    // and an empty name when no file was chosen.
    if (mode == u"T" && cnt.sndT == u"TF") {
        auto f = host_.openFile(u"All( *.* )|*.*|TXT, INI, CSV|*.Txt;*.Ini;*.Csv|", txtDir_);
        if (!f) {
            lbl(3, u"送信中止");
            return fail({});
        }
        if (f->empty()) return fail(u"ファイル名がない");
        txtDir_ = folderOf(*f);
        struct stat st {};
        if (::stat(f->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            sendEnd(false);
            // stat sets no error for a directory, so EISDIR is used when errno is zero.
            fileErr(errno ? errno : EISDIR, std::strerror(errno), u"CmmcSndSt");
            return;
        }
        if (st.st_size == 0) return fail(u"送信データが記録されていない");
        snd_.kind = u"TF";
        snd_.name = u16(*f);
        // The file goes out unchanged, so source and transfer are both its size.
        snd_.source = snd_.transfer = static_cast<uint64_t>(st.st_size);
        file = *f;
        shown = snd_.name;
    } else if (mode == u"T") {
        // TM puts a transfer header before the text (see sendPieces).
        snd_.kind = cnt.sndSt == u"N" ? u"T" : u"TM";
        snd_.isText = true;
        const std::u16string& f5 = cnt.sndT;
        if (f5[0] == u'J') {
            std::u16string e;
            auto v = CmmcNTr(f5, 1, e);
            if (!v) {
                sendEnd(false);
                err(ek::ErMsgNPg, e, u"CmmcNTr");
                err(ek::ErMsgNPg, u"CmCnt の設定   J_", u"CmmcSndSt");
                return;
            }
            // Only values in [-0.5, 22000.5) are passed to toLong as the MemJ index.
            if (!(*v >= -0.5 && *v < 22000.5)) {
                sendEnd(false);
                err(ek::JEr, u"通信", u"CmmcSndSt");
                return;
            }
            long n = toLong(*v);
            text = m_.MemJ[static_cast<size_t>(n)];
            shown = u"J" + n16(n);
        } else if (f5[0] == u'#') {
            // Only #1..#3 are sent here, although readCmCnt also accepts #0.
            if (f5.size() != 2 || f5[1] < u'1' || f5[1] > u'3') {
                sendEnd(false);
                err(ek::ErMsgNPg, u"CmCnt の設定   #_", u"CmmcSndSt");
                return;
            }
            int n = f5[1] - u'0';
            text = m_.tb.TxtM[static_cast<size_t>(n)];
            shown = u"TxtMmry" + n16(n) + u"( " + m_.tb.TxtMName[static_cast<size_t>(n)] + u" )";
        } else if (f5 == u"D") {
            text = m_.tb.dataTextAll();
            shown = u"DtTxtBx";
        } else if (f5 == u"T") {
            text = m_.joinedText();
            shown = u"TxtBx ( " + m_.tb.TxtBxName + u" )";
        } else {
            sendEnd(false);
            err(ek::ErMsgNPg, u"送信元不明", u"CmmcSndSt");
            return;
        }
        if (text.empty()) return fail(u"送信データが記録されていない");
        snd_.name = shown;
    } else if (mode == u"B") {
        std::u16string kind, name;
        uint64_t src = 0, tr = 0;
        // On failure this clears the send state directly, just as sendEnd(false) would, but shows
        // no extra message.
        if (!prepareBinary(kind, file, name, src, tr)) {
            CmcSndSw = 0;
            if (port_.isOpen()) port_.setThresholds(0, 0);
            return;
        }
        snd_.kind = kind;
        snd_.name = name;
        snd_.source = src;
        snd_.transfer = tr;
        shown = name;
    } else {  // "MdmSndC"
        snd_.kind = u"MdmSndC";
        text = m_.MemJ[1];
        shown = snd_.name = u"J1";
        snd_.isText = true;
    }

    // Start.
    lbl(3, u"送信中止  ⇒  Escキー");
    lbl(4, shown + u" のデータを送信");
    // DTR is raised and DSR must answer before RTS is raised.
    port_.setDTR(true);
    if (!port_.dsr()) {
        sendAbort();
        return;
    }
    port_.setRTS(true);
    snd_.t0 = host_.now();
    // A modem command goes out in one write, with no pieces, header or end marks.
    if (snd_.kind == u"MdmSndC") {
        std::string b = lineBytes(text);
        snd_.transfer = snd_.source = b.size();
        sendWrite(b);
        sendEnd(true);
        return;
    }
    if (snd_.isText) {
        sendPieces(snd_.kind, text, shown);
        return;
    }
    sendFile(snd_.kind, file, snd_.name, snd_.source, snd_.transfer);
}

void Comm::sendPieces(const std::u16string& kind, const std::u16string& all, const std::u16string&) {
    // The piece size is the output buffer size, or the CmCnt character count when that is positive
    // and smaller.
    size_t LD = static_cast<size_t>(set.outSize);
    if (cnt.sndChrNmb > 0 && static_cast<size_t>(cnt.sndChrNmb) < LD) LD = static_cast<size_t>(cnt.sndChrNmb);
    snd_.transfer = snd_.source = all.size();
    lbl(3, n16(static_cast<long long>(all.size())) + u" [字]" + u"  " + kind);
    if (kind == u"TM") sendWrite(transferHeader("TM", all.size()));
    size_t at = 0;
    for (;;) {
        bool aborted;
        if (!sendWaitChecks(aborted)) {
            CmcSndSw = 0;
            return;
        }
        // The last piece, which may be a full piece, is kept back so it can be joined with the end
        // marks. With 2500 characters and pieces of 1000, two pieces are sent and 500 remain. With
        // 2000 characters, one piece is sent and 1000 remain. The checks run before every piece,
        // including the last.
        if (LD >= all.size() - at) break;
        sendWrite(lineBytes(all.substr(at, LD)));
        at += LD;
        lbl(2, u"送信中 [" + n16(CmcEvnt0) + u"] " + n16(static_cast<long long>(all.size() - at)) + u"[字]");
    }
    std::string last = lineBytes(all.substr(at));
    const std::u16string& e = cnt.sndEnd;
    // The end marks follow cnt.sndEnd: T adds CmTxE, E adds kEod, TE adds both in that order, and
    // N adds nothing.
    if (e == u"T" || e == u"TE") last += lineBytes(CmTxE);
    if (e == u"E" || e == u"TE") last += kEod;
    sendWrite(last);
    sendEnd(true);
}

void Comm::sendFile(const std::u16string& kind, const std::string& path, const std::u16string& name, uint64_t srcBytes,
                    uint64_t transferBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        sendEnd(false);
        fileErr(e, std::strerror(e), u"CmmcSndSt");
        return;
    }
    size_t LD = static_cast<size_t>(set.outSize);
    if (cnt.sndChrNmb > 0 && static_cast<size_t>(cnt.sndChrNmb) < LD) LD = static_cast<size_t>(cnt.sndChrNmb);
    bool tf = kind == u"TF";
    // TF sends the chosen file, which is counted by its size. Other kinds send the encoded work
    // file, which is counted by its transfer bytes.
    uint64_t len = tf ? srcBytes : transferBytes;
    if (tf) lbl(3, n16(static_cast<long long>(len)) + u" [B]" + u"  " + u"TF");
    else
        lbl(3, n16(static_cast<long long>(srcBytes)) + u" [B],  " + n16(static_cast<long long>(transferBytes)) +
                   u" [B]" + u"  " + kind);
    if (tf) sendWrite(transferHeader("TF", len));
    std::string piece(LD, '\0');
    uint64_t done = 0;
    bool ok = true;
    std::string last;
    for (;;) {
        ssize_t n = ::read(fd, piece.data(), LD);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<uint64_t>(n);
        std::string cur(piece.data(), static_cast<size_t>(n));
        // The read that reaches len, or reads nothing at end of file, becomes the last piece. With
        // len 2000 and pieces of 1000, the second read is kept back and no empty read is needed.
        if (done >= len || n == 0) {
            last = std::move(cur);
            break;
        }
        bool aborted;
        if (!sendWaitChecks(aborted)) {
            ::close(fd);
            CmcSndSw = 0;
            return;
        }
        sendWrite(cur);
        lbl(2, u"送信中 [" + n16(CmcEvnt0) + u"] " + n16(static_cast<long long>(len - done)) + u"[字]");
    }
    // errno is saved before close, which could change it; it is used only after a failed read.
    int e = errno;
    ::close(fd);
    if (!ok) {
        CmcSndSw = 0;
        fileErr(e, std::strerror(e), u"CmmcSndSt");
        return;
    }
    if (tf) {
        std::string nm = lineBytes(name);
        size_t c = nm.find_last_of('/');
        if (c != std::string::npos) nm = nm.substr(c + 1);
        // A TF send ends with "Z|*|" and a trailer that holds the file's base name and source
        // size.
        last += "Z|*|" + fileTrailer(nm, srcBytes);
    }
    last += kEod;
    sendWrite(last);
    if (!tf) snd_.transfer = transferBytes;
    sendEnd(true);
}

// The file, or the bytes given, are encoded into the work file BTxtTmp.TXT. Cipher kinds are coded
// with key_, and the name keeps only its part after the last '/' or '\'. Outcomes are checked in
// order: cancelled, empty, error, then success. srcBytes and transferBytes are set only on
// success.
bool Comm::encodeToTransfer(const std::string& src, const std::u16string& kind, const std::u16string& name,
                            uint64_t& srcBytes, uint64_t& transferBytes, bool menu, const std::string* bytes) {
    std::string out = work(u"BTxtTmp.TXT");
    remember(out);
    double t0 = host_.now();
    print(u"バイナリ ⇒ テキスト  ( 中止 ⇒ Escキー )");
    double last = 0;
    HexCoder coder = isCipherKind(kind) ? HexCoder(key_) : HexCoder();
    std::string nm = lineBytes(name);
    size_t c = nm.find_last_of("/\\");
    if (c != std::string::npos) nm = nm.substr(c + 1);
    // On its way to the line the transfer text is a work file: not synced.
    sndCoding_ = true;
    auto r = bytes ? encodeBytes(*bytes, u8(kind), nm, out, coder, convTick(last), menu)
                   : encodeFile(src, u8(kind), nm, out, coder, convTick(last), menu);
    sndCoding_ = false;
    // A conversion is recorded on every outcome; on failure it has an empty path and a count of
    // zero.
    conversions.push_back({0, kind, r.ok ? out : std::string(), r.ok ? 1 : 0});
    if (r.cancelled) {
        print(u"処理中止");
        lbl(1, u"処理中止");
        return false;
    }
    if (r.empty) {
        lbl(2, menu ? u"データが記録されていない" : u"送信データが記録されていない");
        return false;
    }
    if (!r.ok) return fileErr(r.sysErr, r.error, u"CmmcBDtBFTF");
    srcBytes = r.sourceBytes;
    transferBytes = r.transferBytes;
    print(secs(host_.now() - t0) + u"[Sec]  " + n16(static_cast<long long>(srcBytes)) + u"[B]  " +
          n16(static_cast<long long>(transferBytes)) + u"[B]");
    print(name);
    print(u"テキストファイルに変換");
    return true;
}

// sndB chooses the source: a file from the dialog for BF/PF/SF/VF/QF, a binary memory for B0..B3,
// the picture for P or p, and otherwise the text boxes. Every path that succeeds encodes into the
// work file and returns that work file as the file to send.
bool Comm::prepareBinary(std::u16string& kind, std::string& file, std::u16string& name, uint64_t& src, uint64_t& tr) {
    const std::u16string& f6 = cnt.sndB;
    std::string bytes;
    std::u16string memName;
    if (f6 == u"BF" || f6 == u"PF" || f6 == u"SF" || f6 == u"VF" || f6 == u"QF") {
        kind = f6;
        auto f = host_.openFile(u"All ( *.* )|*.*|", binDir_);
        if (!f) {
            lbl(3, u"送信中止");
            return false;
        }
        if (f->empty()) {
            lbl(2, u"ファイル名がない");
            return false;
        }
        // The work file is also the encoding output, so it cannot be the input.
        if (*f == work(u"BTxtTmp.TXT")) {
            lbl(2, u"入出力のファイル名が同じ");
            return false;
        }
        binDir_ = folderOf(*f);
        name = u16(*f);
        if (!encodeToTransfer(*f, kind, u16(baseName(*f)), src, tr, false)) {
            if (m_.CnclSw) lbl(3, u"送信準備中止");
            return false;
        }
        file = work(u"BTxtTmp.TXT");
        return true;
    }
    if (f6.size() == 2 && f6[0] == u'B' && f6[1] >= u'0' && f6[1] <= u'3') {
        kind = u"BM";
        int n = f6[1] - u'0';
        lbl(4, u"BnryM" + n16(n));
        // Coded straight from the memory: a reception cannot replace it
        // meanwhile (the poll waits while a send is coded).
        const std::string* view = host_.binaryMemoryView(n, memName);
        if (view && !view->empty()) {
            name = memName;
            if (!encodeToTransfer({}, kind, memName, src, tr, false, view)) {
                if (m_.CnclSw) lbl(3, u"送信準備中止");
                return false;
            }
            file = work(u"BTxtTmp.TXT");
            return true;
        }
        // When no view is given, or it is empty, the memory is copied out instead.
        if (!host_.binaryMemory(n, bytes, memName) || bytes.empty()) {
            lbl(2, u"送信データが記録されていない");
            return false;
        }
    } else if (f6 == u"P" || f6 == u"p") {
        kind = u"PM";
        if (!host_.pictureBitmap(f6 == u"p", bytes) || bytes.empty()) {
            lbl(2, f6 == u"p" ? u"追加ピクチャーが表示されてない" : u"送信データが記録されていない");
            return false;
        }
        memName = f6 == u"p" ? u"AddPctr.BMP" : u"Pctr.BMP";
        // The picture is stored in binary memory 0 under its file name before it is encoded.
        host_.setBinaryMemory(0, bytes, memName);
    } else {  // "QT", "QD"
        kind = u"QM";
        std::u16string t;
        if (f6 == u"QT") {
            t = m_.joinedText();
            lbl(4, u"Q  TxtBx ( " + m_.tb.TxtBxName + u" )");
        } else {
            t = m_.tb.dataTextAll();
            lbl(4, u"Q  DtTxtBx");
        }
        if (t.empty()) {
            lbl(2, u"送信データが記録されていない");
            return false;
        }
        // The text is encoded to CP932 bytes and named after the code, for example "QT.TXT".
        bytes = lineBytes(t);
        memName = f6 + u".TXT";
    }
    name = memName;
    if (!encodeToTransfer({}, kind, memName, src, tr, false, &bytes)) {
        if (m_.CnclSw) lbl(3, u"送信準備中止");
        return false;
    }
    file = work(u"BTxtTmp.TXT");
    return true;
}

}  // namespace miqor
