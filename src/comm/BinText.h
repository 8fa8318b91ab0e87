// The transfer text of binary data: bytes as pairs of upper-case
// hexadecimal digits, optionally enciphered by a digit key and a fixed
// letter permutation; whole files converted both ways in blocks, written
// by temporary file and rename.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/Keys.h"

namespace miqor {

// The settings table's default key (CmcBT), the one the line starts with.
inline const std::u16string kCmcBTDefault = kDefaultCipherKey;

// The key CmcBT and its inverse table CmcTB.
struct CipherKey {
    char bt[10];  // digit d becomes bt[d]
    char tb[10];  // digit e comes back as tb[e]
};
// Checks a key; returns the report text, empty when it is good (then `out`
// holds it and its inverse).
std::u16string checkCipherKey(const std::u16string& key, CipherKey& out);
// The inverse table as text (CmcTB).
std::string inverseTable(const CipherKey& k);

// Pair coder for one kind: plain, or enciphered for "QF" and "QM".
class HexCoder {
public:
    HexCoder();  // plain
    HexCoder(const CipherKey& key);
    void encode(const unsigned char* p, size_t n, std::string& out) const;
    // Decodes one chunk. `carry` is the value of a high digit left over
    // from the previous chunk (-1 when none) and is set when this chunk
    // ends after a high digit. Returns 1, 4, 5, 6 or 100; on 6 `bad` is the
    // offending byte.
    int decode(const char* p, size_t n, std::string& out, int& carry, unsigned char& bad) const;

private:
    char enc_[256][2];
    signed char dec_[256];  // value 0..15, -1 invalid; 'Z' handled apart
};

// Progress of a long conversion: called between blocks with the seconds
// since the start; returns true when the user asked to stop.
using ConvTick = std::function<bool(double seconds)>;

struct EncodeResult {
    bool ok = false;
    bool empty = false;
    bool cancelled = false;
    uint64_t sourceBytes = 0, transferBytes = 0;
    std::string error;  // system message of a failing call
    int sysErr = 0;
};
// Encodes file `src` as a transfer text of `kind` with source name `name`
// (already without folder, in line bytes) into `out`.
// A work file on its way to the line (durable = false) is not synced to disk.
EncodeResult encodeFile(const std::string& src, const std::string& kind, const std::string& name,
                        const std::string& out, const HexCoder& coder, const ConvTick& tick, bool durable = true);
// The same from bytes in memory (a binary memory, a picture, a text).
EncodeResult encodeBytes(const std::string& bytes, const std::string& kind, const std::string& name,
                         const std::string& out, const HexCoder& coder, const ConvTick& tick, bool durable = true);

struct DecodeRequest {
    std::string input;           // the transfer text file
    int mode = 0;                // 0 named by the user, 1 reception, 10 decipher
    bool cipherAllowed = false;  // CmcRcvQSw in mode 1
    std::u16string kind;         // mode 1: the received kind
    std::u16string trailer;      // mode 1: the received trailer
    std::string outDir;          // the work folder (with no trailing slash)
    const CipherKey* key = nullptr;
};
struct DecodeResult {
    int result = 0;        // 1, 4, 5, 6, 100; 0 when refused or failed
    bool refused = false;  // "バイナリデータテキストでない"
    bool cancelled = false;
    bool ioError = false;
    int sysErr = 0;
    std::string error;
    std::u16string kind, trailer;
    std::string output;  // the file written
    uint64_t outBytes = 0;
    long long declared = -1;
    std::vector<std::u16string> notes;  // printed lines, in order
};
DecodeResult decodeFile(const DecodeRequest& rq, const ConvTick& tick);

// Default output name of a kind, "" when the kind has none.
std::u16string defaultDecodeName(const std::u16string& kind);

// A file written beside its target and renamed over it when complete; the
// rename replaces a symbolic link rather than writing through it.
class SafeOut {
public:
    // durable: synced to disk before the rename (not needed for work files).
    explicit SafeOut(const std::string& target, bool durable = true);
    ~SafeOut();
    bool ok() const { return fd_ >= 0 && err_ == 0; }
    int error() const { return err_; }
    bool write(const char* p, size_t n);
    bool write(const std::string& s) { return write(s.data(), s.size()); }
    bool flush();
    uint64_t size() const { return size_; }
    bool truncate(uint64_t n);
    bool commit();  // false (and the target untouched) on failure
    void abandon();

private:
    std::string target_, tmp_;
    int fd_ = -1;
    int err_ = 0;
    bool durable_ = true;
    uint64_t size_ = 0;
    std::string buf_;
};

}  // namespace miqor
