/*
 * Turns binary files into hex transfer text and back, optionally through a digit cipher.
 * checkCipherKey checks a key and builds its CipherKey, and HexCoder precomputes the encode and
 * decode tables for plain or keyed text. encodeFile and encodeBytes both feed encodeFrom, which
 * writes a header, the hex pairs, the "Z|*|" mark and a trailer. decodeFile takes the kind and
 * trailer from the request or from the file's head and last 150 bytes, then decodes in slices that
 * carry an odd digit across. Every output goes through SafeOut, a temporary file renamed over the
 * target only on commit, and a tick callback can cancel between slices.
 */
#include "comm/BinText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "comm/Transfer.h"
#include "engine/NumText.h"
#include "memory/Codec.h"

namespace miqor {

namespace {
// The fixed permutation of the six letters: A→E, B→D, C→F, D→A, E→C, F→B.
constexpr char kLetterTo[6] = {'E', 'D', 'F', 'A', 'C', 'B'};
constexpr char kHex[] = "0123456789ABCDEF";

// Widens the ASCII digits of std::to_string to UTF-16.
std::u16string n16(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}
std::u16string a16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// Elapsed seconds with two decimals; for example, 1.237 becomes "1.24".
std::u16string secText(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", s);
    return a16(b);
}
}  // namespace

// The key must be exactly 10 characters containing every digit, which makes it a permutation of 0
// to 9. bt[d] is the character digit d encrypts to and tb is its inverse; for example, key
// "1234567890" gives bt[0] = '1' and tb['1' - '0'] = '0'. On success it returns an empty string
// and fills out; on failure it returns the message and leaves out untouched.
std::u16string checkCipherKey(const std::u16string& key, CipherKey& out) {
    if (key.size() <= 9) return u"数字が少ない";
    if (key.size() > 10) return u"数字が多すぎる";
    for (int d = 0; d < 10; ++d)
        if (key.find(static_cast<char16_t>(u'0' + d)) == std::u16string::npos) return n16(d) + u" がない";
    CipherKey k;
    for (int d = 0; d < 10; ++d) k.bt[d] = static_cast<char>(key[static_cast<size_t>(d)]);
    for (int d = 0; d < 10; ++d) k.tb[k.bt[d] - '0'] = static_cast<char>('0' + d);
    out = k;
    return {};
}

// Gives the decryption half of the key as a 10-character string.
std::string inverseTable(const CipherKey& k) { return std::string(k.tb, 10); }

// Encoding gives uppercase pairs. Decoding rejects every byte but '0' to '9' and 'A' to 'F', so
// lowercase hex counts as bad data.
HexCoder::HexCoder() {
    for (int b = 0; b < 256; ++b) {
        enc_[b][0] = kHex[b >> 4];
        enc_[b][1] = kHex[b & 15];
    }
    std::memset(dec_, -1, sizeof dec_);
    for (int v = 0; v < 16; ++v) dec_[static_cast<unsigned char>(kHex[v])] = static_cast<signed char>(v);
}

// Digits pass through the key and letters through the fixed permutation. With key "1234567890",
// byte 0x1C becomes "2F": '1' becomes '2' and 'C' becomes 'F'.
HexCoder::HexCoder(const CipherKey& key) {
    auto sub = [&](char c) -> char {
        if (c >= '0' && c <= '9') return key.bt[c - '0'];
        return kLetterTo[c - 'A'];
    };
    for (int b = 0; b < 256; ++b) {
        enc_[b][0] = sub(kHex[b >> 4]);
        enc_[b][1] = sub(kHex[b & 15]);
    }
    std::memset(dec_, -1, sizeof dec_);
    // An enciphered digit e decodes to the plain digit v whose bt[v] is e, which is tb[e].
    for (int e = 0; e < 10; ++e) dec_['0' + e] = static_cast<signed char>(key.tb[e] - '0');
    for (int l = 0; l < 6; ++l) dec_[static_cast<unsigned char>(kLetterTo[l])] = static_cast<signed char>(10 + l);
}

// Appends exactly 2n characters, so callers can encode block by block into one string.
void HexCoder::encode(const unsigned char* p, size_t n, std::string& out) const {
    size_t at = out.size();
    out.resize(at + 2 * n);
    char* o = out.data() + at;
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(o, enc_[p[i]], 2);
        o += 2;
    }
}

// carry holds a pending high digit between calls (-1 for none). The return codes are 1 when all
// input is used; 4 when a high digit is left in carry, or carry is pending and the input is empty;
// 5 when 'Z' stands where a low digit belongs; 6 when a byte is invalid (kept in bad); and 100
// when 'Z' starts a pair, the normal end mark.
int HexCoder::decode(const char* p, size_t n, std::string& out, int& carry, unsigned char& bad) const {
    size_t i = 0;
    if (carry >= 0) {
        if (n == 0) return 4;
        unsigned char c = static_cast<unsigned char>(p[0]);
        if (c == 'Z') {
            carry = -1;
            return 5;
        }
        int v = dec_[c];
        if (v < 0) {
            bad = c;
            carry = -1;
            return 6;
        }
        out.push_back(static_cast<char>(carry * 16 + v));
        carry = -1;
        i = 1;
    }
    size_t at = out.size();
    // The string is sized for the worst case, then every exit shrinks it back to the bytes
    // actually written.
    out.resize(at + (n - i + 1) / 2);
    char* o = out.data() + at;
    for (;;) {
        if (i >= n) {
            out.resize(static_cast<size_t>(o - out.data()));
            return 1;
        }
        unsigned char c1 = static_cast<unsigned char>(p[i]);
        int v1 = dec_[c1];
        if (v1 < 0) {
            out.resize(static_cast<size_t>(o - out.data()));
            if (c1 == 'Z') return 100;
            bad = c1;
            return 6;
        }
        if (i + 1 >= n) {
            out.resize(static_cast<size_t>(o - out.data()));
            carry = v1;
            // The odd digit waits in carry, so the next call's first character completes the byte.
            return 4;
        }
        unsigned char c2 = static_cast<unsigned char>(p[i + 1]);
        int v2 = dec_[c2];
        if (v2 < 0) {
            out.resize(static_cast<size_t>(o - out.data()));
            if (c2 == 'Z') return 5;
            bad = c2;
            return 6;
        }
        *o++ = static_cast<char>(v1 * 16 + v2);
        i += 2;
    }
}

// ---- safe output --------------------------------------------------------------

SafeOut::SafeOut(const std::string& target, bool durable) : target_(target), durable_(durable) {
    // The temporary name sits beside the target, so the final rename stays on one filesystem.
    // mkstemp fills in the X's in place, so the name is copied back, and on failure fd_ stays -1
    // with errno kept in err_.
    tmp_ = target + ".partXXXXXX";
    std::vector<char> b(tmp_.begin(), tmp_.end());
    b.push_back('\0');
    fd_ = ::mkstemp(b.data());
    if (fd_ < 0) {
        err_ = errno;
        return;
    }
    tmp_.assign(b.data());
    ::fchmod(fd_, 0600);
}

// Output that was never committed is closed and deleted.
SafeOut::~SafeOut() { abandon(); }

// Retries after EINTR and short writes. The buffer is cleared even after an error, and err_ then
// stays set.
bool SafeOut::flush() {
    size_t off = 0;
    while (off < buf_.size() && err_ == 0) {
        ssize_t w = ::write(fd_, buf_.data() + off, buf_.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            err_ = errno;
            break;
        }
        off += static_cast<size_t>(w);
    }
    buf_.clear();
    return err_ == 0;
}

// Data is buffered and written in batches of at least 256 KiB. size_ counts bytes accepted, so it
// also includes bytes still in the buffer.
bool SafeOut::write(const char* p, size_t n) {
    if (!ok()) return false;
    buf_.append(p, n);
    size_ += n;
    if (buf_.size() >= (256u << 10)) return flush();
    return true;
}

// Flushes first, so the cut applies to everything written so far; size_ then becomes n.
bool SafeOut::truncate(uint64_t n) {
    if (!ok() || !flush()) return false;
    if (::ftruncate(fd_, static_cast<off_t>(n)) != 0) {
        err_ = errno;
        return false;
    }
    size_ = n;
    return true;
}

// fsync runs only when durable. The descriptor is closed before the rename and fd_ set to -1, so
// the destructor does nothing afterwards. If the rename fails, the temporary file is removed.
bool SafeOut::commit() {
    if (fd_ < 0) return false;
    if (!flush() || (durable_ && ::fsync(fd_) != 0)) {
        if (err_ == 0) err_ = errno;
        abandon();
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) {
        err_ = errno;
        ::unlink(tmp_.c_str());
        return false;
    }
    return true;
}

// Safe to call twice: the second call finds fd_ at -1.
void SafeOut::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(tmp_.c_str());
    }
}

// ---- files ---------------------------------------------------------------------

namespace {
struct InFile {
    int fd = -1;
    explicit InFile(const std::string& p) { fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC); }
    ~InFile() {
        if (fd >= 0) ::close(fd);
    }
    // Reads up to n bytes (fewer only at the end); -1 on error.
    ssize_t read(char* p, size_t n) {
        size_t got = 0;
        while (got < n) {
            ssize_t r = ::read(fd, p + got, n - got);
            if (r < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        return static_cast<ssize_t>(got);
    }
};

// Monotonic seconds, used only for differences and elapsed-time ticks.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

namespace {
// Header, pairs in 1024-byte blocks, mark and trailer; `next` fills the
// buffer with the next source bytes (0 at the end, -1 on error).
EncodeResult encodeFrom(uint64_t total, const std::function<ssize_t(char*, size_t)>& next, const std::string& kind,
                        const std::string& name, const std::string& out, const HexCoder& coder, const ConvTick& tick,
                        bool durable) {
    // An empty source sets r.empty and creates no output file at all.
    EncodeResult r;
    double t0 = now();
    r.sourceBytes = total;
    if (total == 0) {
        r.empty = true;
        return r;
    }
    SafeOut o(out, durable);
    if (!o.ok()) {
        r.sysErr = o.error();
        r.error = std::strerror(r.sysErr);
        return r;
    }
    // The header is given 2 × total, the hex length the source should have.
    o.write(transferHeader(kind, 2 * total));
    // Small slices: the caller's tick keeps the user interface served.
    constexpr size_t kRead = 64 << 10;
    std::string buf(kRead, '\0'), text;
    text.reserve(2 * kRead);
    uint64_t done = 0;
    for (;;) {
        // The tick gets elapsed seconds before each 64 KiB read. Returning true cancels, and the
        // SafeOut destructor then deletes the partial file.
        if (tick && tick(now() - t0)) {
            r.cancelled = true;
            return r;
        }
        ssize_t n = next(buf.data(), kRead);
        if (n < 0) {
            r.sysErr = errno;
            r.error = std::strerror(r.sysErr);
            return r;
        }
        if (n == 0) break;
        text.clear();
        // 1024-byte blocks, the same text as one pass.
        for (size_t off = 0; off < static_cast<size_t>(n); off += 1024) {
            size_t len = std::min<size_t>(1024, static_cast<size_t>(n) - off);
            coder.encode(reinterpret_cast<const unsigned char*>(buf.data()) + off, len, text);
        }
        o.write(text);
        done += static_cast<uint64_t>(n);
    }
    // The trailer records the bytes actually read, which can differ from the fstat size if the
    // file changed meanwhile.
    r.sourceBytes = done;
    // The decoder looks for "Z|*|" in the last 150 bytes to find the trailer, and 'Z' at a pair
    // start ends decoding.
    o.write("Z|*|" + fileTrailer(name, done));
    r.transferBytes = o.size();
    if (!o.commit()) {
        r.sysErr = o.error();
        r.error = std::strerror(r.sysErr);
        return r;
    }
    r.ok = true;
    return r;
}
}  // namespace

// A directory is refused with EISDIR before encodeFrom, which would otherwise read from it.
EncodeResult encodeFile(const std::string& src, const std::string& kind, const std::string& name,
                        const std::string& out, const HexCoder& coder, const ConvTick& tick, bool durable) {
    EncodeResult r;
    InFile in(src);
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) {
        r.sysErr = errno;
        r.error = std::strerror(r.sysErr);
        return r;
    }
    if (S_ISDIR(st.st_mode)) {
        r.sysErr = EISDIR;
        r.error = std::strerror(EISDIR);
        return r;
    }
    return encodeFrom(
        static_cast<uint64_t>(st.st_size), [&in](char* p, size_t n) { return in.read(p, n); }, kind, name, out, coder,
        tick, durable);
}

// The lambda serves consecutive pieces of bytes and returns 0 once at reaches the end.
EncodeResult encodeBytes(const std::string& bytes, const std::string& kind, const std::string& name,
                         const std::string& out, const HexCoder& coder, const ConvTick& tick, bool durable) {
    size_t at = 0;
    return encodeFrom(
        bytes.size(),
        [&](char* p, size_t n) {
            size_t k = std::min(n, bytes.size() - at);
            std::memcpy(p, bytes.data() + at, k);
            at += k;
            return static_cast<ssize_t>(k);
        },
        kind, name, out, coder, tick, durable);
}

// An unknown kind gives an empty name, which decodeFile treats as not transfer text.
std::u16string defaultDecodeName(const std::u16string& k) {
    if (k == u"BF") return u"BFTmp.Bnr";
    if (k == u"PF") return u"PFTmp.Bnr";
    if (k == u"SF") return u"SFTmp.WAV";
    if (k == u"VF") return u"VFTmp.AVI";
    if (k == u"QF") return u"QFTmp.Bnr";
    if (k == u"BM") return u"BMTmp.Bnr";
    if (k == u"PM") return u"PMTmp.Bnr";
    if (k == u"QM") return u"QMTmp.Bnr";
    return {};
}

// Mode 1 takes the kind and trailer from the request. Any other mode reads the kind from bytes 1
// and 2 and the trailer from the '|' after "Z|*|" in the last (at most 150) bytes.
DecodeResult decodeFile(const DecodeRequest& rq, const ConvTick& tick) {
    DecodeResult r;
    double t0 = now();
    InFile in(rq.input);
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        r.ioError = true;
        r.sysErr = in.fd < 0 ? errno : EISDIR;
        r.error = std::strerror(r.sysErr);
        return r;
    }
    uint64_t len = static_cast<uint64_t>(st.st_size);
    auto refuse = [&]() {
        r.refused = true;
        r.notes.push_back(u"バイナリデータテキストでない");
        return r;
    };
    if (rq.mode == 1) {
        r.kind = rq.kind;
        r.trailer = rq.trailer;
    } else {
        char head[3] = {};
        if (::pread(in.fd, head, 3, 0) == 3) r.kind = a16(std::string(head + 1, 2));
        size_t tailLen = len < 151 ? static_cast<size_t>(len) : 150;
        std::string tail(tailLen, '\0');
        if (::pread(in.fd, tail.data(), tailLen, static_cast<off_t>(len - tailLen)) != static_cast<ssize_t>(tailLen))
            tail.clear();
        size_t z = tail.find("Z|*|");
        if (z != std::string::npos) {
            std::string s = tail.substr(z);
            if (s.size() >= 8) {
                size_t bar = s.find('|', 4);
                if (bar != std::string::npos) r.trailer = decodeCp932Lenient(s.substr(bar));
            }
        }
    }
    std::u16string name = defaultDecodeName(r.kind);
    if (name.empty()) return refuse();
    // A cipher kind needs a key. Mode 0 always refuses it, and mode 1 also needs cipherAllowed.
    if (isCipherKind(r.kind) && (rq.mode == 0 || (rq.mode == 1 && !rq.cipherAllowed) || !rq.key)) return refuse();
    // A usable name from the trailer replaces the kind's default name.
    std::u16string fromTrailer = safeReceivedName(trailerName(r.trailer));
    if (!fromTrailer.empty()) name = fromTrailer;
    r.output = rq.outDir + "/" + u8(name);
    HexCoder coder = isCipherKind(r.kind) ? HexCoder(*rq.key) : HexCoder();

    r.notes.push_back(u"テキスト ⇒ バイナリ  ( 中止 ⇒ Escキー )");
    if (tick && tick(now() - t0)) {
        r.cancelled = true;
        r.notes.push_back(u"処理中止");
        return r;
    }
    SafeOut o(r.output);
    if (!o.ok()) {
        r.ioError = true;
        r.sysErr = o.error();
        r.error = std::strerror(r.sysErr);
        return r;
    }
    constexpr size_t kChunk = 1024000;
    std::string chunk(kChunk, '\0'), bytes;
    bytes.reserve(kChunk / 2 + 1);
    uint64_t consumed = 0;
    int carry = -1;
    int res = 1;
    unsigned char bad = 0;
    // The file is rewound explicitly before the sequential reads start at offset 0.
    if (::lseek(in.fd, 0, SEEK_SET) != 0) {
        r.ioError = true;
        r.sysErr = errno;
        r.error = std::strerror(errno);
        return r;
    }
    bool first = true;
    while (consumed < len) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, len - consumed));
        ssize_t n = in.read(chunk.data(), want);
        if (n < 0) {
            r.ioError = true;
            r.sysErr = errno;
            r.error = std::strerror(errno);
            return r;
        }
        if (n == 0) break;
        consumed += static_cast<uint64_t>(n);
        // The first 8 bytes of the file are skipped as the header; a shorter first chunk is
        // skipped whole.
        size_t from = first ? std::min<size_t>(8, static_cast<size_t>(n)) : 0;
        first = false;
        bytes.clear();
        // The chunk in slices with a tick between them; a slice ending after
        // a high digit carries it on, as one pass over the chunk would.
        constexpr size_t kSlice = 64000;
        bool stop = false;
        for (size_t at = from; at < static_cast<size_t>(n);) {
            size_t k = std::min(kSlice, static_cast<size_t>(n) - at);
            bytes.clear();
            res = coder.decode(chunk.data() + at, k, bytes, carry, bad);
            o.write(bytes);
            at += k;
            // Codes 5, 6 and 100 end decoding. Code 4 does not, because the carry joins the next
            // slice or chunk.
            if (res == 5 || res == 6 || res == 100) {
                stop = true;
                break;
            }
            // The tick is polled only while more data remains, so a finished decode is never
            // cancelled.
            if ((at < static_cast<size_t>(n) || consumed < len) && tick && tick(now() - t0)) {
                r.cancelled = true;
                r.notes.push_back(u"処理中止");
                return r;
            }
        }
        if (stop) break;
    }
    // Only the last slice's result picks the closing note; 1 means the data ran out without a 'Z'.
    switch (res) {
        case 100: r.notes.push_back(u"ZEnd"); break;
        case 6: {
            const char h[] = "0123456789ABCDEF";
            r.notes.push_back(u"エラーデータ " + a16(std::string{h[bad >> 4], h[bad & 15]}) + u"[H]");
            break;
        }
        case 5: r.notes.push_back(u"Zで終了 (データにエラーあり)"); break;
        case 4: r.notes.push_back(u"E(データにエラーあり)"); break;
        default: r.notes.push_back(u"データの最後で終了"); break;
    }
    r.result = res;
    double secs = now() - t0;
    // The output path is left out of the note for QM unless the mode is 10.
    bool showPath = !(r.kind == u"QM" && rq.mode != 10);
    r.notes.push_back(secText(secs) + u"[Sec]  " + (showPath ? u16(r.output) : std::u16string()));
    r.notes.push_back(r.trailer);
    r.declared = trailerBytes(r.trailer);
    uint64_t outBytes = o.size();
    // Output up to 100 bytes longer than the declared size is cut to it. For example, declared
    // 1000 and 1050 written gives 1000, while 1200 written is kept as is.
    if (r.declared >= 0 && outBytes > static_cast<uint64_t>(r.declared) &&
        outBytes - static_cast<uint64_t>(r.declared) <= 100) {
        o.truncate(static_cast<uint64_t>(r.declared));
        outBytes = o.size();
    }
    if (!o.commit()) {
        r.ioError = true;
        r.sysErr = o.error();
        r.error = std::strerror(r.sysErr);
        return r;
    }
    r.outBytes = outBytes;
    // The difference is 0 when the trailer declares no size (a negative declared value).
    long long diff = r.declared >= 0 ? static_cast<long long>(outBytes) - r.declared : 0;
    r.notes.push_back(n16(static_cast<long long>(outBytes)) + u"B" + u"  " + n16(diff));
    r.notes.push_back(u"バイナリファイルに変換");
    return r;
}

}  // namespace miqor
