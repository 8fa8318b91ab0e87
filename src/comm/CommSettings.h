// The communication settings texts CmSet and CmCnt, their readers and the
// communication number reader. Pure functions: they return the values or
// the report texts, and the subsystem reports them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "comm/SerialPort.h"

namespace miqor {

// Defaults of the settings keys.
inline const std::u16string kCmSetDefault = u"3,32500,32500,2,19200,N,8,1";
inline const std::u16string kCmCntDefault = u"d,1000,0,0,T,BF,100,N,E";
inline const std::u16string kCmTxEDefault = u"*TxtEnd*";
inline const std::u16string kCmHOfDefault = u"*HLTOff*";
inline const std::u16string kATMCMDefault = u"+++";
inline const std::u16string kATMDMDefault = u"ATO0";

// Field splitter: keeps a position into the text and reads one field up to
// the next separator. A missing separator gives the report text.
class FieldSplitter {
public:
    FieldSplitter(const std::u16string& text, char16_t sep = u',') : t_(text), sep_(sep) {}
    // The next field, or nothing (and `error` set) when no separator follows.
    std::optional<std::u16string> next(std::u16string& error);
    std::u16string rest() const;  // everything after the last separator read

private:
    const std::u16string& t_;
    char16_t sep_;
    size_t pos_ = 0;  // 1-based position of the last separator, 0 at the start
};
std::u16string separatorName(char16_t sep);

struct CmSetValues {
    int port = 3;
    int inSize = 32500;
    int outSize = 32500;
    int handshake = 2;
    std::u16string line = u"19200,N,8,1";
};

// Reads CmSet. Mode 2 stops after the send buffer size. Returns the
// reports (empty when fine); `out` holds what was read so far.
std::vector<std::u16string> readCmSet(const std::u16string& text, int mode, CmSetValues& out);

// Line settings "speed,parity,data bits,stop bits".
bool parseLineSettings(const std::u16string& text, LineSettings& out);

struct CmCntValues {
    std::u16string fields[9];       // as kept, ① to ⑨
    std::u16string rcvRc = u"d";    // ① CmcRcvRcMmry
    int interval = 1000;            // ② CmcRcvDtRcIntrvl (absolute)
    int txEDetect = 0;              // ③ CmcRcvTxEDtct
    double rTxtLim = 0;             // ④ CmcRTxtLm
    std::u16string sndT = u"T";     // ⑤ CmcSndTDt
    std::u16string sndB = u"BF";    // ⑥ CmcSndBDt
    int sndChrNmb = 100;            // ⑦ CmcSndChrNmb
    std::u16string sndSt = u"N";    // ⑧ CmcSndTxDtSt
    std::u16string sndEnd = u"E";   // ⑨ CmcSndTxDtEnd
    std::u16string joined() const;  // the nine fields joined by ","
};

// Reads CmCnt against the send buffer size. Returns the reports.
std::vector<std::u16string> readCmCnt(const std::u16string& text, int outBufSize, CmCntValues& out);

// Communication number reader (CmmcNTr): reads a number from position pos
// (0-based). Returns the value or the report text in `error`.
std::optional<double> CmmcNTr(const std::u16string& text, size_t pos, std::u16string& error);

// Accepted binary kinds of field ⑥ and the cipher prompt.
bool isBinarySendKind(const std::u16string& f6);

}  // namespace miqor
