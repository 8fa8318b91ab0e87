// Receiving: the Timer1 poll, the kind of a transfer, its end, recording
// into memories, boxes and files, and the halt release by reception.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "comm/Comm.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/Codec.h"

namespace miqor {

namespace {
std::u16string n16(long long v) { return u16(std::to_string(v)); }
// Formats milliseconds as seconds with two decimals; 1500 gives "1.50".
std::u16string secs(double ms) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", ms / 1000.0);
    return u16(b);
}
// Widens each byte to one character without decoding, so '|' stays '|' and bytes above 0x7F become
// U+0080 to U+00FF.
std::u16string wide(const std::string& b) {  // bytes as characters (ASCII headers)
    std::u16string s(b.size(), u'\0');
    for (size_t i = 0; i < b.size(); ++i) s[i] = static_cast<unsigned char>(b[i]);
    return s;
}
// Uppercases ASCII letters only; every other character is returned unchanged.
char16_t up(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
// ASCII case-insensitive search for n in h from index from. An empty needle gives npos, not a
// match; searching "abcEND" for "end" from 0 gives 3.
size_t findNoCase(const std::u16string& h, const std::u16string& n, size_t from) {
    if (n.empty()) return std::u16string::npos;
    for (size_t i = from; i + n.size() <= h.size(); ++i) {
        size_t k = 0;
        while (k < n.size() && up(h[i + k]) == up(n[k])) ++k;
        if (k == n.size()) return i;
    }
    return std::u16string::npos;
}
// Encodes the whole text as CP932. If that fails, it encodes one character at a time and puts "?"
// for each character that cannot be encoded.
std::string lineBytes(const std::u16string& t) {
    if (auto b = encodeCp932(t)) return *b;
    std::string s;
    for (char16_t c : t) {
        auto one = encodeCp932(std::u16string(1, c));
        s += one ? *one : std::string("?");
    }
    return s;
}
constexpr size_t kTextLimit = 16777216;         // characters of a text reception
constexpr uint64_t kFileLimit = 2147483648ULL;  // transfer characters of a file reception
constexpr size_t kShownPiece = 256;             // characters of a piece printed on the graph area
}  // namespace

// Clears the kind, text, byte count, name, header, trailer, decoder, mark tracking and idle count,
// and closes the receive file. rcvPending_ is left as it is, so bytes that followed an end carry
// into the next reception.
void Comm::resetRcv() {
    CmcRcvDtSrt.clear();
    CmcRcvTxt.clear();
    CmcRcvBLn = 0;
    CmcRcvFN.clear();
    CmcDtRcvStChr.clear();
    CmcDtInfrRcv.clear();
    rcvHead_.clear();
    prevTail_.clear();
    rcvDecoder_.reset();
    markAt_ = -1;
    markSeen_ = false;
    idleTicks_ = 0;
    closeRcvFile();
}

void Comm::closeRcvFile() {
    if (rcvFd_ >= 0) {
        ::close(rcvFd_);
        rcvFd_ = -1;
    }
}

// Raises DTR and RTS when the port is open, sets CmcRcvSw to 0 and the poll mode to 4, then starts
// Timer1 at cnt.interval.
void Comm::CmmcRcvSt() {
    resetRcv();
    m_.CnclSw = false;
    m_.AbortCd = 0;
    m_.PrntPtX = 4;
    if (port_.isOpen()) {
        port_.setDTR(true);
        port_.setRTS(true);
    }
    CmcRcvSw = 0;
    CmcPollMd = 4;
    host_.setTimer1(true, cnt.interval);
}

void Comm::Timer1Tick() {
    if (sndCoding_) return;  // the next tick reads what waits
    // Mode 4 polls. It ends the reception when CmcRcvSw reaches 2 or 20, or when an armed
    // halt-release deadline has passed while nothing is being received.
    if (CmcPollMd == 4) {
        CmmcRcvInpt(false);
        if (CmcRcvSw == 2 || CmcRcvSw == 20) {
            CmmcRcvOff();
        } else if (CmcRcvHLTOffSw == 1 && host_.now() >= CmcRcvHLTOffTm && CmcRcvSw == 0) {
            // 10 marks a release by timeout, which releaseStep honours; an unset kind becomes "N"
            // so the ending treats it as text.
            CmcRcvHLTOffSw = 10;
            if (CmcRcvDtSrt.empty()) CmcRcvDtSrt = u"N";
            CmmcRcvOff();
        }
    } else if (CmcPollMd == 5) {
        if (CmcRcvDtSrt.empty()) CmcRcvDtSrt = u"N";
        // CmmcRcvOff proceeds only from 0, 2 or 20, so any in-progress state is reset to 0 before
        // the forced end.
        if (CmcRcvSw != 0 && CmcRcvSw != 2 && CmcRcvSw != 20) CmcRcvSw = 0;
        CmmcRcvOff();
    }
}

void Comm::CmmcRcvInpt(bool forced) {
    // A normal poll runs only while CmcRcvSw is 0. The forced call from CmcRcvOff passes this
    // guard in any state.
    if (!port_.isOpen() || (CmcRcvSw != 0 && !forced)) return;
    // In modem command mode with the J switch set, a reception whose kind is still open or "N" is
    // taken as MdmJ.
    if (CmcMdmMdSw && CmcMdmCmndMdSw && CmcMdmRcvJSw == 1 && (CmcRcvDtSrt.empty() || CmcRcvDtSrt == u"N"))
        CmcRcvDtSrt = u"MdmJ";
    if (CmcOtBfrCntSw == 1 && port_.outCount() == 0 && CmcRcvDtSrt != u"MdmJ") {
        CmcOtBfrCntSw = 0;
        print(u"バッファーデータ 送信終了");
    }
    size_t waiting = port_.inCount();
    // Also runs with no new bytes when leftover bytes wait or the kind is "N", so a short start is
    // examined again.
    if (waiting > 0 || !rcvPending_.empty() || CmcRcvDtSrt == u"N") {
        std::string piece;
        // Leftover bytes from an earlier end come first, ahead of the new read.
        piece.swap(rcvPending_);
        // A poll takes one read; the last read of a reception takes all.
        for (size_t left = waiting; left > 0; left = forced ? port_.inCount() : 0) {
            // With waiting at 0 nothing is read, even when forced. Otherwise a normal poll reads
            // once, and a forced read repeats until inCount reports 0 or a read returns nothing.
            std::string got = port_.readAll();
            if (got.empty()) break;
            receivedBytes += got.size();
            piece += got;
        }
        // 3 holds while the piece is handled, so a poll entering meanwhile returns at once.
        // Afterwards the state returns to 0 unless the piece ended the reception.
        if (!forced) CmcRcvSw = 3;
        handlePiece(std::move(piece), forced);
    } else if (!forced) {
        idleReport();
    }
    if (!forced && CmcRcvSw != 2 && CmcRcvSw != 20) CmcRcvSw = 0;
}

void Comm::handlePiece(std::string piece, bool forced) {
    const std::u16string& k = CmcRcvDtSrt;
    if (k.empty()) {
        if (piece.empty()) return;
        // The first piece starts the elapsed time shown in label 3.
        TCmc_RcvPgSt = host_.now();
        rcvHead_ = piece;
        // A first piece of 9 bytes or fewer, without kEod, on a normal poll is too short to judge.
        // It is held under kind "N" and printed.
        if (rcvHead_.size() <= 9 && !forced && rcvHead_.find(kEod) == std::string::npos) {
            CmcRcvDtSrt = u"N";
            CmcDtRcvStChr = u"N";
            showPiece(wide(piece));
            return;
        }
        examineHeader(forced);
        return;
    }
    if (k == u"N") {
        rcvHead_ += piece;
        // A short start holding "|" may be a header still arriving.
        if (!forced && piece.empty() == false && rcvHead_.size() <= 9 && rcvHead_.find('|') != std::string::npos &&
            rcvHead_.find(kEod) == std::string::npos)
            return;
        // Together with the check above, this keeps waiting while the gathered start is 9 bytes or
        // fewer, holds '|' and has no kEod, whether or not new bytes came. A forced read, or
        // growth past 9 bytes, leads to examineHeader.
        if (!forced && piece.empty() && rcvHead_.size() <= 9 && rcvHead_.find('|') != std::string::npos &&
            rcvHead_.find(kEod) == std::string::npos)
            return;
        examineHeader(forced);
        return;
    }
    // For MdmJ the clock starts with its first piece when no earlier piece set it.
    if (k == u"MdmJ" && CmcRcvTxt.empty() && TCmc_RcvPgSt == 0) TCmc_RcvPgSt = host_.now();
    if (k == u"T" || k == u"TM" || k == u"MdmJ") {
        rcvHead_ = std::move(piece);
        textPiece({}, false);
        return;
    }
    filePiece(std::move(piece), forced);
}

void Comm::examineHeader(bool forced) {
    std::string head;
    head.swap(rcvHead_);
    size_t p = 0;
    // Only the first 4096 bytes are passed to recogniseHeader. For a recognised kind, the header
    // begins 4 bytes before the returned p.
    std::u16string kind = recogniseHeader(wide(head.substr(0, std::min<size_t>(head.size(), 4096))), p);
    if (kind != u"T") {
        // Bytes before the header are dropped.
        std::string from = head.substr(p - 4);
        // The 8 header bytes are kept as CmcDtRcvStChr and shown with the size text. TM is text
        // taken from after these bytes.
        std::u16string header = wide(from.substr(0, 8));
        CmcDtRcvStChr = header;
        CmcRcvDtSrt = kind;
        lbl(2, headerSizeText(kind, header));
        if (kind == u"TM") {
            rcvHead_ = from.substr(8);
            textPiece({}, true);
            return;
        }
        // File kinds write into a fresh RcvTmp.TXT: the old file is unlinked, then opened with
        // O_NOFOLLOW and mode 0600.
        std::string path = work(u"RcvTmp.TXT");
        remember(path);
        closeRcvFile();
        ::unlink(path.c_str());
        rcvFd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (rcvFd_ < 0) {
            int e = errno;
            CmcRcvSw = 0;
            fileErr(e, std::strerror(e), u"CmmcRcvInpt");
            // Poll mode 9 follows an open failure, after the error is reported.
            CmcPollMd = 9;
            return;
        }
        CmcRcvBLn = 0;
        // TF drops the 8 header bytes; the other file kinds keep them in the file.
        filePiece(kind == u"TF" ? from.substr(8) : from, forced);
        return;
    }
    // Anything not recognised is received as plain text, with all its bytes, the head included.
    CmcRcvDtSrt = u"T";
    CmcDtRcvStChr = u"T";
    rcvHead_ = std::move(head);
    textPiece({}, true);
}

// Text kinds: the bytes waiting in rcvHead_ are decoded and appended, and
// the end is looked for from the first character of the new piece.
void Comm::textPiece(const std::u16string&, bool) {
    std::string bytes;
    bytes.swap(rcvHead_);
    // The bytes after kEod go back to rcvPending_, ahead of what waits there, for the next
    // reception.
    size_t eod = bytes.find(kEod);
    bool ended = false;
    if (eod != std::string::npos) {
        rcvPending_ = bytes.substr(eod + 1) + rcvPending_;
        bytes.resize(eod);
        ended = true;
    }
    size_t newStart = CmcRcvTxt.size();
    // The decoder keeps its state across pieces, so a character split between reads is completed
    // by the next feed. finish flushes it at the end.
    std::u16string add = rcvDecoder_.feed(bytes);
    if (ended) add += rcvDecoder_.finish();
    CmcRcvTxt += add;
    // An end with no text at all sets 20, which CmmcRcvOff treats as nothing received.
    if (ended && CmcRcvTxt.empty()) {
        CmcRcvSw = 20;
        lbl(2, u"受信データがない");
        return;
    }
    auto cutAt = [&](size_t at) {
        std::u16string rest = CmcRcvTxt.substr(at);
        CmcRcvTxt.resize(at);
        return rest;
    };
    if (ended) {
        CmcRcvSw = 2;
    } else {
        if (cnt.txEDetect == 1 && CmcRcvTxt.size() >= CmTxE.size() && !CmTxE.empty()) {
            // The search starts CmTxE.size()-1 characters before the new text, so a marker split
            // across pieces is found. With "END" and 10 earlier characters, it starts at 8. It
            // never starts below 1, so a marker at the very first character is not matched.
            size_t from = newStart >= CmTxE.size() - 1 ? newStart - (CmTxE.size() - 1) : 0;
            size_t f = findNoCase(CmcRcvTxt, CmTxE, from == 0 ? 1 : from);
            if (f != std::u16string::npos) {
                // Text before the marker is kept. The text after it is encoded back to CP932 and
                // put in front of rcvPending_.
                std::u16string rest = cutAt(f).substr(CmTxE.size());
                rcvPending_ = lineBytes(rest) + rcvPending_;
                CmcRcvSw = 2;
            }
        }
        if (CmcRcvSw != 2) {
            // A positive rTxtLim cuts the text at that many characters and returns the excess as
            // pending bytes. Otherwise, at kTextLimit the text is truncated and the excess
            // dropped.
            double lim = cnt.rTxtLim;
            if (lim > 0 && CmcRcvTxt.size() >= lim) {
                rcvPending_ = lineBytes(cutAt(static_cast<size_t>(lim))) + rcvPending_;
                CmcRcvSw = 2;
            } else if (CmcRcvTxt.size() >= kTextLimit) {
                cutAt(kTextLimit);
                print(u"受信データが上限を超えた");
                lbl(2, u"受信データが上限を超えた");
                CmcRcvSw = 2;
            }
        }
    }
    showPiece(add);
}

void Comm::filePiece(std::string piece, bool forced) {
    // The file kinds write raw bytes. A forced read without kEod is still taken as the end, with a
    // message.
    size_t eod = piece.find(kEod);
    bool ended = false;
    if (eod != std::string::npos) {
        rcvPending_ = piece.substr(eod + 1) + rcvPending_;
        piece.resize(eod);
        ended = true;
    } else if (forced) {
        print(u"EOF がない");
        ended = true;
    }
    // An end with no bytes at all gives 20 and closes the file.
    if (ended && CmcRcvBLn == 0 && piece.empty()) {
        CmcRcvSw = 20;
        lbl(2, u"受信データがない");
        closeRcvFile();
        return;
    }
    // The mark, found even when split over several reads.
    // Only the edge is copied: the last 3 bytes kept and the first 3 new ones.
    size_t z = piece.rfind("Z|*|");
    if (z != std::string::npos) {
        // The offset is absolute in the file, CmcRcvBLn plus z, and rfind keeps the last mark in
        // the piece.
        markAt_ = static_cast<long long>(CmcRcvBLn + z);
        markSeen_ = true;
    } else {
        // With prevTail_ "xZ|" and a piece starting "*|a", the edge "xZ|*|a" holds the mark at 1,
        // so markAt_ is CmcRcvBLn - 3 + 1.
        std::string edge = prevTail_ + piece.substr(0, 3);
        size_t e = edge.rfind("Z|*|");
        if (e != std::string::npos) {
            markAt_ = static_cast<long long>(CmcRcvBLn) - static_cast<long long>(prevTail_.size()) +
                      static_cast<long long>(e);
            markSeen_ = true;
        }
    }
    // The last 3 bytes are kept even across short pieces: a tail of "ab" plus the piece "c" gives
    // "abc".
    std::string tail = prevTail_ + piece.substr(piece.size() > 3 ? piece.size() - 3 : 0);
    prevTail_ = tail.size() > 3 ? tail.substr(tail.size() - 3) : tail;
    // Past kFileLimit the reception is abandoned: the file is closed, pending bytes are dropped
    // and the state is 20.
    if (CmcRcvBLn + piece.size() > kFileLimit) {
        print(u"受信データが上限を超えた");
        lbl(2, u"受信データが上限を超えた");
        closeRcvFile();
        CmcRcvSw = 20;
        rcvPending_.clear();
        return;
    }
    if (rcvFd_ >= 0) {
        size_t off = 0;
        // Partial writes are looped and EINTR is retried. Any other error closes the file, reports
        // it and sets poll mode 9.
        while (off < piece.size()) {
            ssize_t w = ::write(rcvFd_, piece.data() + off, piece.size() - off);
            if (w < 0) {
                if (errno == EINTR) continue;
                int e = errno;
                closeRcvFile();
                CmcRcvSw = 0;
                fileErr(e, std::strerror(e), u"CmmcRcvInpt");
                CmcPollMd = 9;
                return;
            }
            off += static_cast<size_t>(w);
        }
    }
    CmcRcvBLn += piece.size();
    // The first 64 bytes are kept as text, so the no-data check in CmmcRcvOff sees a non-empty
    // reception.
    if (CmcRcvTxt.empty()) CmcRcvTxt = wide(piece.substr(0, 64));
    showPiece(wide(piece.substr(0, kShownPiece)));
    if (!ended) return;
    std::string path = work(u"RcvTmp.TXT");
    if (markSeen_) {
        // The trailer: from the first "|" after the mark.
        std::string tail;
        // Up to 4096 bytes are read back by pread from just past the mark, and decoded leniently
        // as CP932 from their first '|'. The received name is derived from that trailer.
        long long from = markAt_ + 4;
        if (rcvFd_ >= 0 && from >= 0) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0) {
                tail.resize(static_cast<size_t>(std::max<long long>(0, static_cast<long long>(CmcRcvBLn) - from)));
                if (tail.size() > 4096) tail.resize(4096);
                ssize_t n = ::pread(fd, tail.data(), tail.size(), from);
                tail.resize(n > 0 ? static_cast<size_t>(n) : 0);
                ::close(fd);
            }
        }
        size_t bar = tail.find('|');
        CmcDtInfrRcv = bar == std::string::npos ? std::u16string() : decodeCp932Lenient(tail.substr(bar));
        CmcRcvFN = safeReceivedName(trailerName(CmcDtInfrRcv));
        if (CmcRcvDtSrt == u"TF" && rcvFd_ >= 0) {
            // For TF the file is cut at the mark, and the byte count follows only when ftruncate
            // succeeds.
            if (::ftruncate(rcvFd_, markAt_) == 0) CmcRcvBLn = static_cast<uint64_t>(markAt_);
        }
        CmcRcvSw = 2;
    } else {
        lbl(2, u"Z|*| の検出なし");
        // Without a mark, TF still ends normally with 2, and the other file kinds end with 20.
        if (CmcRcvDtSrt != u"TF") {
            CmcRcvSw = 20;
            lbl(2, u"Z|*| がない");
        } else {
            CmcRcvSw = 2;
        }
    }
    closeRcvFile();
}

void Comm::showPiece(const std::u16string& piece) {
    if (!piece.empty()) {
        // Printed pieces are capped at kShownPiece characters plus " …".
        std::u16string shown = piece.size() > kShownPiece ? piece.substr(0, kShownPiece) + u" …" : piece;
        print(shown);
    }
    const std::u16string& k = CmcRcvDtSrt;
    // File kinds count bytes; text kinds count the decoded characters plus the undecoded head.
    if (isFileKind(k)) lbl(1, n16(static_cast<long long>(CmcRcvBLn)) + u"[B](2X)  " + CmcDtRcvStChr);
    else lbl(1, n16(static_cast<long long>(CmcRcvTxt.size() + rcvHead_.size())) + u"[字]  " + CmcDtRcvStChr);
    lbl(3, secs(host_.now() - TCmc_RcvPgSt) + u"[Sec] " + k);
}

void Comm::idleReport() {
    ++idleTicks_;
    // Acts once interval times the empty ticks exceeds 2999 ms; with an interval of 100, that is
    // the 30th empty tick.
    if (static_cast<double>(cnt.interval) * idleTicks_ <= 2999) return;
    idleTicks_ = 0;
    CmmcEvntShw();
    bool dsr = port_.dsr();
    std::u16string s = statusText;
    if (!CmcMdmMdSw) s += dsr ? u" [受信準備ＯＮ(送信先)]" : u" [受信準備ＯＦＦ(送信先)]";
    lbl(2, s);
    // With DSR low, output still waiting is discarded. Only every 20th report is printed.
    if (!dsr && port_.outCount() > 0) {
        port_.discardOutput();
        print(u"送信バッファーデータを消去");
    }
    if (++idleReports_ % 20 == 0)
        print(u"受信がない " + (CmcMdmMdSw ? std::u16string() : (dsr ? u"[DSR ON]" : u"[DSR OFF]")));
}

// Asks for a forced end through poll mode 5 on the next tick. It is refused while the port is not
// ON, while an ending is running (11 or 12) or while sending.
void Comm::CmmcRcvRc() {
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
    CmcPollMd = 5;
    host_.setTimer1(true, cnt.interval);
}

void Comm::CmmcRcvHLTOff() {
    if (!CmcON) {
        lbl(2, u"RS-232C が ON でない");
        return;
    }
    CmcRcvHLTOffSw = 1;
    // The deadline is now plus |X| seconds; X of -3 gives 3000 ms.
    CmcRcvHLTOffTm = host_.now() + std::abs(m_.X()) * 1000.0;
    CmcPollMd = 4;
    host_.setTimer1(true, cnt.interval);
}

bool Comm::recordText(const std::u16string& text, std::u16string& name, std::string& file) {
    const std::u16string& f1 = cnt.rcvRc;
    // An empty setting counts as 'd'. Each branch returns with name, and file for the file
    // branches, describing where the text went; after reporting an error it returns false.
    char16_t c = f1.empty() ? u'd' : f1[0];
    if (c == u'F' || c == u'f') {
        // The trailer's name is used, otherwise RcvF.TXT, always in the work folder.
        std::u16string fn = CmcRcvFN.empty() ? u"RcvF.TXT" : CmcRcvFN;
        file = work(fn);
        std::string bytes = lineBytes(text);
        if (c == u'F') {
            SafeOut o(file);
            if (!o.write(bytes) || !o.commit()) {
                file.clear();
                return fileErr(o.error(), std::strerror(o.error()), u"CmmcRcvTxtF");
            }
            name = u16(file);
        } else {
            // Appending opens with mode 0600 and O_NOFOLLOW; partial writes loop and EINTR is
            // retried.
            int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
            bool ok = fd >= 0;
            int e = errno;
            if (ok) {
                size_t off = 0;
                while (ok && off < bytes.size()) {
                    ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
                    if (w < 0 && errno != EINTR) {
                        ok = false;
                        e = errno;
                    }
                    if (w > 0) off += static_cast<size_t>(w);
                }
                ::close(fd);
            }
            if (!ok) {
                file.clear();
                return fileErr(e, std::strerror(e), u"CmmcRcvTxtAF");
            }
            name = u16(file) + u" [ + ]";
        }
        return true;
    }
    if (c == u'#' || c == u'+') {
        // Only "#1" to "#3" and "+1" to "+3" are accepted.
        if (f1.size() != 2 || f1[1] < u'1' || f1[1] > u'3') {
            err(ek::ErMsgNPg, std::u16string(u"CmCnt の設定   ") + c + u"_", u"CmmcRcvOff");
            return false;
        }
        size_t n = static_cast<size_t>(f1[1] - u'0');
        if (c == u'#') m_.tb.TxtM[n] = text;
        else m_.tb.TxtM[n] += text;
        m_.tb.TxtMName[n] = u"TxtM" + n16(static_cast<long long>(n)) + u".TXT";
        name = u"TxtMmry" + n16(static_cast<long long>(n)) + u"( TxtM" + n16(static_cast<long long>(n)) + u".TXT )";
        if (c == u'+') name += u" [ + ]";
        return true;
    }
    if (c == u'J' || c == u'j') {
        std::u16string e;
        auto v = CmmcNTr(f1, 1, e);
        if (!v) {
            err(ek::ErMsgNPg, e, u"CmmcNTr");
            err(ek::ErMsgNPg, std::u16string(u"CmCnt の設定   ") + c + u"_", u"CmmcRcvOff");
            return false;
        }
        // The number must lie from -0.5 up to below 22000.5.
        if (!(*v >= -0.5 && *v < 22000.5)) {
            err(ek::JEr, u"通信", u"CmmcRcvOff");
            return false;
        }
        long n = toLong(*v);
        std::u16string& J = m_.MemJ[static_cast<size_t>(n)];
        if (c == u'J') J = text;
        else J += text;
        // J memories from 10 up are cut to TxtEx characters when TxtEx is not negative.
        if (n >= 10 && m_.cfg.TxtEx >= 0 && J.size() > static_cast<size_t>(m_.cfg.TxtEx))
            J.resize(static_cast<size_t>(m_.cfg.TxtEx));
        name = f1;
        return true;
    }
    if (c == u'D' || c == u'd') {
        m_.tb.DTxt32Rc(c == u'D' ? text : m_.tb.dataTextAll() + text);
        if (c == u'D') m_.tb.DtTxtBxName = u"DtTxtBx.TXT";
        m_.ui.showDataText();
        name = c == u'D' ? u"DtTxtBx" : u"DtTxtBx [ + ]";
        return true;
    }
    if (c == u'T' || c == u't') {
        // When PgON is not Idle, PgOfTr is called before the text box is replaced.
        if (m_.PgON != Pg::Idle) m_.PgOfTr();
        m_.tb.TFXAll = c == u'T' ? text : m_.joinedText() + text;
        m_.tb.TxtBxName = u"TxBxTmp.TXT";
        m_.tb.Txt32K01Rc();
        m_.ui.setCaret(0);
        m_.tb.TFXChng = false;
        m_.textChanged = false;
        name = c == u'T' ? u"TxtBx" : u"TxtBx [ + ]";
        return true;
    }
    name = u"BxPctrF";  // "P", "p": only printed while it arrived
    return true;
}

void Comm::CmmcRcvOff() {
    // From 0 no end was seen, so a last forced read settles the kind. From 2 the data is complete.
    // 20 discards the data and runs only the release step, and any other state returns.
    if (CmcRcvSw == 0 || CmcRcvSw == 2) {
        CmcPollMd = 10;
        port_.setThresholds(0, 0);
        host_.setTimer1(false, 0);
        if (!port_.isOpen()) return;
        pause(50);
        if (CmcRcvSw == 2) {
            CmcRcvSw = 12;
        } else {
            CmcRcvSw = 11;
            CmmcRcvInpt(true);
            // A start still marked "N" is examined now. An open file kind gets an empty forced
            // piece, which ends it without kEod.
            if (CmcRcvDtSrt == u"N") {
                examineHeader(true);
            } else if (isFileKind(CmcRcvDtSrt) && CmcRcvSw != 20 && CmcRcvSw != 2) {
                filePiece({}, true);
            }
            if (CmcRcvSw == 20) { CmcRcvTxt.clear(); }
            if (CmcRcvTxt.empty() && !isFileKind(CmcRcvDtSrt)) lbl(4, u"受信がない");
            CmcRcvSw = 11;
        }
    } else if (CmcRcvSw == 20) {
        CmcRcvTxt.clear();
        CmcRcvSw = 11;
        CmcPollMd = 10;
        host_.setTimer1(false, 0);
        closeRcvFile();
        releaseStep();
        resetRcv();
        CmcRcvSw = 0;
        return;
    } else {
        return;
    }
    closeRcvFile();
    std::u16string kind = CmcRcvDtSrt.empty() || CmcRcvDtSrt == u"N" ? u"T" : CmcRcvDtSrt;
    std::u16string name;
    std::string file;
    bool recorded = false;
    // No data means empty text and, for file kinds, also no bytes.
    bool noData = CmcRcvTxt.empty() && (!isFileKind(kind) || CmcRcvBLn == 0);
    if (kind != u"MdmJ") {
        lbl(3, secs(host_.now() - TCmc_RcvPgSt) + u"[Sec] (受信)  " + CmcDtInfrRcv);
        if (noData) {
            // nothing to record
        } else if (isBinaryKind(kind)) {
            std::string out;
            int result = 0;
            bool refused = false;
            decodeTransfer(work(u"RcvTmp.TXT"), 1, kind, out, result, refused);
            // A cancel during decoding, with no output and no refusal, stops with state 10 and the
            // timers off, and leaves the reception state as it is.
            if (m_.CnclSw && out.empty() && !refused) {
                CmcPollMd = 10;
                CmcRcvSw = 10;
                port_.setThresholds(0, 0);
                host_.setTimer1(false, 0);
                print(u"受信処理中止 (受信再開 ⇒ Alt+R, R)");
                return;
            }
            if (refused || out.empty()) {
                CmcRcvTxt.clear();
            } else if (kind == u"SF" || kind == u"VF") {
                host_.playMedia(out);
                name = u16(out), file = out, recorded = true;
            } else if (kind == u"PF" || kind == u"PM") {
                host_.showPicture(out);
                name = u16(out), file = out, recorded = true;
            } else if (kind == u"BM") {
                std::string bytes;
                std::string tmp;
                std::u16string nm = u16(out);
                // BM: the decoded file is read into binary memory 0, named by its path.
                FILE* f = std::fopen(out.c_str(), "rb");
                if (f) {
                    char buf[65536];
                    size_t n;
                    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
                    std::fclose(f);
                }
                host_.setBinaryMemory(0, bytes, nm);
                name = nm, file = out, recorded = true;
            } else if (kind == u"QM") {
                std::string bytes;
                // QM: the decoded file is read, deleted and decoded as CP932 text. It is recorded
                // like text with the trailer name cleared, so F writes RcvF.TXT.
                FILE* f = std::fopen(out.c_str(), "rb");
                if (f) {
                    char buf[65536];
                    size_t n;
                    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
                    std::fclose(f);
                }
                ::unlink(out.c_str());
                CmcRcvTxt = decodeCp932Lenient(bytes);
                CmcRcvFN.clear();
                recorded = recordText(CmcRcvTxt, name, file);
            } else {
                name = u16(out), file = out, recorded = true;
            }
        } else if (kind == u"TF") {
            std::u16string fn = CmcRcvFN.empty() ? u"TFTmp.TXT" : CmcRcvFN;
            std::string target = work(fn);
            std::string src = work(u"RcvTmp.TXT");
            SafeOut o(target);
            // TF: RcvTmp.TXT is copied through SafeOut to the trailer name or TFTmp.TXT. When the
            // source cannot be opened, the error reported is ENOENT.
            FILE* f = std::fopen(src.c_str(), "rb");
            bool ok = f && o.ok();
            if (f) {
                char buf[65536];
                size_t n;
                while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) ok = o.write(buf, n);
                std::fclose(f);
            }
            if (ok && o.commit()) {
                name = u16(target), file = target, recorded = true;
            } else {
                fileErr(o.error() ? o.error() : ENOENT, std::strerror(o.error() ? o.error() : ENOENT), u"CmmcRcvOff");
            }
        } else {
            recorded = recordText(CmcRcvTxt, name, file);
        }
    } else {
        // MdmJ text always goes to J memory 2.
        m_.MemJ[2] = CmcRcvTxt;
        name = u"J2";
        recorded = true;
    }
    if (recorded) {
        print(u"受信データを " + name + u" に記録");
        lbl(4, name + u" に記録");
        receptions.push_back({kind, CmcDtRcvStChr, CmcDtInfrRcv, name, file});
    }
    if (m_.AbortCd == kAbortReported) {
        resetRcv();
        CmcRcvSw = 0;
        return;
    }
    releaseStep();
    resetRcv();
    CmcRcvSw = 0;
}

void Comm::releaseStep() {
    bool release = false;
    // 1 means the deadline was armed but data ended the reception first. 10 and 11 always release.
    if (CmcRcvHLTOffSw == 1) {
        CmcRcvHLTOffSw = 11;
        release = true;
    } else if (CmcRcvHLTOffSw == 10 || CmcRcvHLTOffSw == 11) {
        release = true;
    } else {
        CmcRcvHLTOffSw = 0;
        const std::u16string& t = CmcRcvTxt;
        char16_t c = cnt.rcvRc.empty() ? u'd' : cnt.rcvRc[0];
        // Otherwise release needs text and a non-empty CmHOf. For D, d, J and j the text must
        // contain CmHOf, ignoring ASCII case; other settings release on any text.
        if (t.empty() || CmHOf.empty()) release = false;
        else if (c == u'D' || c == u'd' || c == u'J' || c == u'j')
            release = findNoCase(t, CmHOf, 0) != std::u16string::npos;
        else release = true;
        // Without a release, reception restarts at once, keeping the pending bytes.
        if (!release) {
            if (CmcON) {
                std::string keep;
                keep.swap(rcvPending_);
                CmmcRcvSt();
                rcvPending_ = std::move(keep);
            }
            return;
        }
    }
    CmcHLTOff = 1;
    // The release takes effect 100 ms later, in Timer2Tick.
    host_.setTimer2(true, 100);
}

void Comm::Timer2Tick() {
    // One-shot: the timer is stopped before anything else.
    host_.setTimer2(false, 0);
    if (CmcHLTOff != 1) return;
    CmcHLTOff = 2;
    CmcRcvHLTOffSw = 0;
    // Only a program halted on VBCode or DllCode is released. Reception is restarted first,
    // keeping the pending bytes.
    bool halted = m_.PgON != Pg::Idle && (m_.HLTON == Hlt::VBCode || m_.HLTON == Hlt::DllCode);
    if (halted) {
        if (CmcON) {
            std::string keep;
            keep.swap(rcvPending_);
            CmmcRcvSt();
            rcvPending_ = std::move(keep);
        }
        CmcHLTOff = 0;
        m_.HltOfTr();
        return;
    }
    CmcHLTOff = 0;
}

}  // namespace miqor
