// RS-232C and modem communication: one serial port, directly or through a
// Hayes modem. Owns the settings (initial and current copies), the line,
// send and receive state, the transfer text conversions and the cipher
// input; serves the "%C…"/"%M…" words and the "#" settings of the language.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "comm/BinText.h"
#include "comm/CommHost.h"
#include "comm/CommSettings.h"
#include "comm/SerialPort.h"
#include "comm/Transfer.h"
#include "engine/Subsystem.h"

namespace miqor {

class Comm : public Subsystem {
public:
    Comm(Machine& m, SerialPort& port, CommHost& host);
    ~Comm() override;

    // ---- settings ----------------------------------------------------------
    // Initial copies from the settings file; an empty value keeps the default
    // for CmTxE, ATMCM and ATMDM. False for a key that is not ours.
    bool setInitial(const std::u16string& key, const std::u16string& value);
    void INICmmc();
    void CmmStINI0(int mode);
    bool CmmStINI1(int mode);
    bool CmmStINI2();
    bool CmmcBTTB();  // checks the current key; back to the initial one on failure
    void Lbl3Cmmc();
    void Lbl4Cmmc();

    // ---- line ----------------------------------------------------------------
    void CmmcStrt(int mode);
    void CmmcOff();
    void CmmEnd();
    void CmmMdmCmnd();
    void CmmMdmDt();
    void CmmMdmH1();
    void CmmMdmH0();
    void CmmMdmA();
    void CmmRcvStp();
    void CmmMdmLnOff();
    void RS232CINI();  // the menu item, inside the menu guard

    // ---- sending ---------------------------------------------------------------
    void CmmcSndSt(const std::u16string& mode);  // "T", "B", "MdmSndC"

    // ---- receiving ------------------------------------------------------------
    void Timer1Tick();
    void Timer2Tick();
    void CmmcRcvRc();
    void CmmcRcvHLTOff();

    // ---- conversions and the cipher input ---------------------------------------
    void CmmBBFTF();                               // menu: binary file to transfer text
    void CmmBTFBF();                               // menu: transfer text to binary file
    void cipherInput(const std::u16string& text);  // Enter in the "BnryQ" prompt

    // ---- the subsystem port -----------------------------------------------------
    bool control(Machine& m, const std::u16string& word) override;
    void settingChanged(Machine& m, const std::u16string& key) override;
    void reloadSettings(Machine& m) override;
    void errorReported(Machine& m) override;
    void stopped(Machine& m) override;
    void forcedStop(Machine& m) override;
    void shutdown(Machine& m) override;
    void json(std::string& out) const override;

    // ---- state (the system's own names) -------------------------------------------
    std::u16string CmSet, CmCnt, CmTxE, CmHOf, ATMCM, ATMDM;
    std::u16string CmSetI = kCmSetDefault, CmCntI = kCmCntDefault, CmTxEI = kCmTxEDefault, CmHOfI = kCmHOfDefault,
                   ATMCMI = kATMCMDefault, ATMDMI = kATMDMDefault;
    CmSetValues set;
    CmCntValues cnt;
    int CmcON = 0, CmcPrtOpn = 0, CmcMdmMdSw = 0, CmcMdmCmndMdSw = 0, CmcMdmRcvJSw = 0;
    int CmcSndSw = 0, CmcRcvSw = 0, CmcPollMd = 0, CmcEvnt0 = 0, CmcEvnt1 = 0;
    int CmcQSw = 0, CmcRcvQSw = 0;
    int CmcOtBfrCntSw = 0;
    int CmcRcvHLTOffSw = 0, CmcHLTOff = 0;
    double CmcRcvHLTOffTm = 0;
    std::u16string statusText;  // the status line text
    std::u16string CmcRcvDtSrt, CmcDtRcvStChr, CmcDtInfrRcv, CmcRcvFN;
    std::u16string CmcRcvTxt;  // received text (text kinds)
    uint64_t CmcRcvBLn = 0;
    bool timedOut = false;  // the runner's wait ran out with the line on

    // What happened, oldest first (the runner's JSON).
    struct SendRec {
        std::u16string kind, name;
        uint64_t source = 0, transfer = 0;
    };
    struct RcvRec {
        std::u16string kind, header, trailer, recorded;
        std::string file;
    };
    struct ConvRec {
        int mode;
        std::u16string kind;
        std::string output;
        int result;
    };
    std::vector<SendRec> sends;
    std::vector<RcvRec> receptions;
    std::vector<ConvRec> conversions;
    std::vector<std::u16string> warnings;
    uint64_t sentBytes = 0, receivedBytes = 0;
    bool used = false;
    std::u16string device;

private:
    Machine& m_;
    SerialPort& port_;
    CommHost& host_;
    CipherKey key_{}, keyI_{};
    std::u16string CmcBT, CmcBTI;            // never shown, printed or stored elsewhere
    std::string binDir_, txtDir_, convDir_;  // folders last used by the dialogs
    std::vector<std::string> madeFiles_;     // work files this subsystem created

    // receive internals
    Cp932Stream rcvDecoder_;
    std::string rcvPending_;  // bytes kept over after an end (the next reception)
    std::string rcvHead_;     // first bytes while the kind is not known
    std::string prevTail_;    // last 3 bytes of the previous file piece
    double TCmc_RcvPgSt = 0;
    int idleTicks_ = 0, idleReports_ = 0;
    size_t rcvSearchFrom_ = 0;  // where the next end search starts (text kinds)
    int rcvFd_ = -1;            // RcvTmp.TXT while a file kind arrives
    long long markAt_ = -1;     // offset of the last "Z|*|" in it
    bool markSeen_ = false;
    bool sndCoding_ = false;  // a send's transfer text is being coded
    struct SendState {
        std::u16string kind, name;
        uint64_t source = 0, transfer = 0;
        double t0 = 0;
        bool isText = false;
    } snd_;

    // The settings subsystem holds the copies when it is registered.
    void pullSettings(bool initial);
    void pushSetting(const char16_t* key, const std::u16string& v);

    // helpers (Comm.cpp)
    void lbl(int n, const std::u16string& s);
    void print(const std::u16string& s);
    void err(const char16_t* kind, const std::u16string& msg, const char16_t* proc);
    bool openPort(const char16_t* proc);
    void writeText(const std::u16string& text);
    void writeBytes(const std::string& bytes);
    void sendControl(const std::u16string& text, bool abortFrame = false);
    void pause(int ms);
    void onPortEvent(int code);
    void onPortLost(const std::u16string& why);
    void CmmcEvntShw();
    std::string work(const std::u16string& name);
    std::string workFolder();
    void remember(const std::string& path);
    bool fileErr(int sysErr, const std::string& msg, const char16_t* proc);

    // sending (CommSend.cpp)
    void sendEnd(bool ok);
    bool sendWaitChecks(bool& aborted);
    void sendAbort();
    bool prepareBinary(std::u16string& kind, std::string& file, std::u16string& name, uint64_t& srcBytes,
                       uint64_t& transferBytes);
    bool encodeToTransfer(const std::string& src, const std::u16string& kind, const std::u16string& name,
                          uint64_t& srcBytes, uint64_t& transferBytes, bool menu, const std::string* bytes = nullptr);
    void sendPieces(const std::u16string& kind, const std::u16string& text, const std::u16string& shown);
    void sendFile(const std::u16string& kind, const std::string& path, const std::u16string& name, uint64_t srcBytes,
                  uint64_t transferBytes);
    void sendWrite(const std::string& bytes);

    // receiving (CommRecv.cpp)
    void CmmcRcvSt();
    void CmmcRcvInpt(bool forced);
    void handlePiece(std::string piece, bool forced);
    void textPiece(const std::u16string& piece, bool first);
    void filePiece(std::string piece, bool forced);
    void closeRcvFile();
    void examineHeader(bool forced);
    void showPiece(const std::u16string& shown);
    void idleReport();
    void CmmcRcvOff();
    void releaseStep();
    bool recordText(const std::u16string& text, std::u16string& name, std::string& file);
    void resetRcv();

    // conversions (CommConv.cpp)
    ConvTick convTick(double& lastReport);
    void decodeTransfer(const std::string& input, int mode, std::u16string& kind, std::string& output, int& result,
                        bool& refused);
    void fileToTransfer(const std::string& src, const std::u16string& kind, bool menu);
    void cipherHelp();
};

}  // namespace miqor
