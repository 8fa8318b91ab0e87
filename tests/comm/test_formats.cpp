// Settings readers, the transfer format and the pair coder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "comm/BinText.h"
#include "comm/CommSettings.h"
#include "comm/Transfer.h"
#include "comm/WorkFolder.h"
#include "engine/NumText.h"

using namespace miqor;

namespace {
// Joins error messages with '|'. An empty result means the text was accepted.
std::string j(const std::vector<std::u16string>& v) {
    std::string s;
    for (auto& e : v) s += (s.empty() ? "" : "|") + u8(e);
    return s;
}
}  // namespace

TEST(CommSettings, CmSetReader) {
    struct Case {
        const char* text;
        int mode;
        const char* errs;
    };
    // The digit after the message names the failing field: 1 port, 2 input size, 3 output size, 4
    // handshake, 5 the line part. For example, 1000 is refused as an input size while 1024 is
    // accepted, and 511 is refused as an output size while 600 is accepted. Mode 2 reads only the
    // first three fields, which must be followed by a comma. A CR inside a field counts as a
    // missing comma. Stop bits of 1.5 are accepted with 5 data bits but not with 8.
    const Case cases[] = {
        {"3,32500,32500,2,19200,N,8,1", 0, ""},
        {" 1, 1024,512,0,9600,E,7,2", 0, ""},
        {"3,32500,32500,2", 0, ",がない|CmSet の記述が正しくない"},
        {"17,32500,32500,2,19200,N,8,1", 0, "CmSet の設定が正しくない 1"},
        {"3,1000,32500,2,19200,N,8,1", 0, "CmSet の設定が正しくない 2"},
        {"3,32500,511,2,19200,N,8,1", 0, "CmSet の設定が正しくない 3"},
        {"3,32500,511", 2, ",がない|CmSet の記述が正しくない"},
        {"3,32500,600,", 2, ""},
        {"3,32500,32500,4,19200,N,8,1", 0, "CmSet の設定が正しくない 4"},
        {"3,32500,32500,1,19200,X,8,1", 0, "CmSet の設定が正しくない 5"},
        {"3,32500,32500,1,19200,N,8,1.5", 0, "CmSet の設定が正しくない 5"},
        {"3,32500,32500,1,19200,N,5,1.5", 0, ""},
        {"3,32500,32500,1,49,N,8,1", 0, "CmSet の設定が正しくない 5"},
        {"3,32500,32500,1,4000000,S,8,1", 0, ""},
        {"3,32500,32500,1,19200,N,8", 0, "CmSet の設定が正しくない 5"},
        {"3,32500,32500,1,19200,N,8,1,1", 0, "CmSet の設定が正しくない 5"},
        {"a,32500,32500,1,19200,N,8,1", 0, "CmSet の設定が正しくない 1"},
        {"3\r,32500,32500,1,19200,N,8,1", 0, ",がない|CmSet の記述が正しくない"},
    };
    for (auto& c : cases) {
        CmSetValues v;
        EXPECT_EQ(j(readCmSet(u16(c.text), c.mode, v)), c.errs) << c.text;
    }
    CmSetValues v;
    // Leading spaces are skipped, and the last four fields are kept together as the line text.
    ASSERT_TRUE(readCmSet(u" 1, 1024,512,0,9600,E,7,2", 0, v).empty());
    EXPECT_EQ(v.port, 1);
    EXPECT_EQ(v.inSize, 1024);
    EXPECT_EQ(v.outSize, 512);
    EXPECT_EQ(v.handshake, 0);
    EXPECT_EQ(u8(v.line), "9600,E,7,2");
}

TEST(CommSettings, CmCntReader) {
    struct Case {
        const char* text;
        int out;
        const char* errs;
    };
    // The second argument, 32500, is the output buffer size that field 7 is checked against: 40000
    // exceeds it. Field 1 takes d, J or j with a number, or +0. Field 2 refuses 9 but accepts
    // -500. Fields 5 and 8 refuse lowercase letters. Eight fields are too few.
    const Case cases[] = {
        {"d,1000,0,0,T,BF,100,N,E", 32500, ""},
        {"J,1000,0,0,T,BF,100,N,E", 32500, "CmCnt の設定が正しくない 1"},
        {"J5,1000,0,0,T,BF,100,N,E", 32500, ""},
        {"j5,1000,0,0,T,BF,100,N,E", 32500, ""},
        {"#4,1000,0,0,T,BF,100,N,E", 32500, "CmCnt の設定が正しくない 1"},
        {"+0,-500,0,0,T,BF,100,N,E", 32500, ""},
        {"d,9,0,0,T,BF,100,N,E", 32500, "CmCnt の設定が正しくない 2"},
        {"d,1000,2,0,T,BF,100,N,E", 32500, "CmCnt の設定が正しくない 3"},
        {"d,1000,0,-1,T,BF,100,N,E", 32500, "CmCnt の設定が正しくない 4"},
        {"d,1000,0,0,j5,BF,100,N,E", 32500, "CmCnt の設定が正しくない 5"},
        {"d,1000,0,0,#0,BF,100,N,E", 32500, ""},
        {"d,1000,0,0,t,BF,100,N,E", 32500, "CmCnt の設定が正しくない 5"},
        {"d,1000,0,0,T,B4,100,N,E", 32500, "CmCnt の設定が正しくない 6"},
        {"d,1000,0,0,T,QD,40000,N,E", 32500, "分けて送信する文字数が送信バッファーより多い"},
        {"d,1000,0,0,T,QD,0,N,E", 32500, "CmCnt の設定が正しくない 7"},
        {"d,1000,0,0,T,QD,10,n,E", 32500, "CmCnt の設定が正しくない 8"},
        {"d,1000,0,0,T,QD,10,T,ET", 32500, "CmCnt の設定が正しくない 9"},
        {"d,1000,0,0,T,QD,10,T", 32500, ",がない|CmCnt の記述が正しくない"},
    };
    for (auto& c : cases) {
        CmCntValues v;
        EXPECT_EQ(j(readCmCnt(u16(c.text), c.out, v)), c.errs) << c.text;
    }
    CmCntValues v;
    // The interval is read as 500 from "-500", and joined() gives back the text unchanged.
    ASSERT_TRUE(readCmCnt(u"+0,-500,1,5,J12,p,7,T,TE", 600, v).empty());
    EXPECT_EQ(v.interval, 500);
    EXPECT_EQ(v.rTxtLim, 5);
    EXPECT_EQ(u8(v.joined()), "+0,-500,1,5,J12,p,7,T,TE");
}

TEST(CommSettings, NumberReader) {
    struct Case {
        const char* text;
        size_t pos;
        double v;
        const char* err;
    };
    // Reading starts at pos 1, after the letter. Spaces before the number are skipped, and reading
    // stops at the first character that is not part of a number, so "J 2.5x" reads 2.5. An
    // exponent needs a digit after E or after its sign.
    const Case cases[] = {
        {"J15", 1, 15, ""},    {"J 2.5x", 1, 2.5, ""},   {"J", 1, 0, "文字がない"},   {"Jx", 1, 0, "数字でない [x]"},
        {"J-", 1, 0, "+ - ."}, {"J1E", 1, 0, "E_,  E_"}, {"J1E+", 1, 0, "E+_,  E-_"}, {"J1E2", 1, 100, ""},
        {"J1E-1", 1, 0.1, ""},
    };
    for (auto& c : cases) {
        std::u16string e;
        auto v = CmmcNTr(u16(c.text), c.pos, e);
        EXPECT_EQ(u8(e), c.err) << c.text;
        if (!*c.err) {
            ASSERT_TRUE(v) << c.text;
            EXPECT_DOUBLE_EQ(*v, c.v) << c.text;
        }
    }
}

TEST(Transfer, HeadersTrailersAndFrames) {
    // The two characters are the leading digit and the digit count minus one, with counts above 9
    // written as letters. 2468 gives "23", 12345678901 (11 digits) gives "1A", and 10^16 (17
    // digits) gives "1G".
    EXPECT_EQ(transferHeader("BM", 2468), "|BM|_23_");
    EXPECT_EQ(transferHeader("TM", 5), "|TM|_50_");
    EXPECT_EQ(transferHeader("BF", 1000), "|BF|_13_");  // digit count, not a logarithm
    EXPECT_EQ(transferHeader("BF", 999), "|BF|_92_");
    EXPECT_EQ(transferHeader("QF", 12345678901ULL), "|QF|_1A_");
    EXPECT_EQ(transferHeader("QF", 10000000000000000ULL), "|QF|_1G_");
    EXPECT_EQ(fileTrailer("a.bin", 12), "\r\n|a.bin|_12B");
    // An empty name becomes a single space between the bars.
    EXPECT_EQ(fileTrailer("", 3), "\r\n| |_3B");
    EXPECT_EQ(controlFrame("ab"), std::string("\r\nab\r\n\x1a"));
    EXPECT_EQ(controlFrame("ab", true), std::string("\x1a\r\nab\r\n\x1a"));

    struct H {
        const char16_t* text;
        const char* kind;
        size_t p;
    };
    // On success, p is the index just past the header's closing bar; for example, p is 6 in
    // "xx|QF|_1A_". Anything else gives "T" with p at 0: an unknown or one-letter kind, lowercase
    // letters, a cut-off header, or anything other than '_' after the two characters.
    const H hs[] = {
        {u"|BF|_23_0A0B", "BF", 4}, {u"|TM|_50_hello", "TM", 4}, {u"xx|QF|_1A_", "QF", 6},
        {u"|ZZ|_23_", "T", 0},      {u"|B|_2", "T", 0},          {u"|BF|_2", "T", 0},
        {u"ab|_1234", "T", 0},      {u"|bf|_23_", "T", 0},       {u"|BF|_23x", "T", 0},
    };
    for (auto& h : hs) {
        size_t p = 99;
        EXPECT_EQ(u8(recogniseHeader(h.text, p)), h.kind) << u8(h.text);
        EXPECT_EQ(p, h.p) << u8(h.text);
    }
    // "23" reads as 2K, and a text kind (TM) counts characters and not bytes. "1G" is only shown
    // as at least 10^16, and an unreadable exponent gives an unknown size.
    EXPECT_EQ(u8(headerSizeText(u"BM", u"|BM|_23_")), "BM  2K[B](K=1000, M=1000K)");
    EXPECT_EQ(u8(headerSizeText(u"TM", u"|TM|_50_")), "TM  5[字](K=1000, M=1000K)");
    EXPECT_EQ(u8(headerSizeText(u"BF", u"|BF|_1G_")), "BF  10^16≦[B](K=1000, M=1000K)");
    EXPECT_EQ(u8(headerSizeText(u"BF", u"|BF|_1x_")), "BF  不明[B](K=1000, M=1000K)");
}

TEST(Transfer, TrailersAndReceivedNames) {
    EXPECT_EQ(u8(trailerName(u"\r\n|pic.bmp|_1000B")), "pic.bmp");
    EXPECT_EQ(trailerBytes(u"\r\n|pic.bmp|_1000B"), 1000);
    EXPECT_EQ(trailerBytes(u"|x|_12b"), 12);
    // The size letter may be upper or lower case. A trailer with no digits gives -1.
    EXPECT_EQ(trailerBytes(u"|x|_B"), -1);
    struct N {
        const char16_t* in;
        const char* out;
    };
    // Only the last part of a path is kept, after a / or a \. Control characters are removed. Dot
    // names, names ending in a slash, the two work-file names in any letter case, and empty names
    // all give an empty result.
    const N ns[] = {
        {u"pic.bmp", "pic.bmp"},
        {u"../../etc/passwd", "passwd"},
        {u"C:\\x\\y.txt", "y.txt"},
        {u"a\x01"
         u"b",
         "ab"},
        {u" . ", ""},
        {u"..", ""},
        {u"dir/", ""},
        {u"RcvTmp.TXT", ""},
        {u"btxttmp.txt", ""},
        {u"", ""},
    };
    for (auto& n : ns) EXPECT_EQ(u8(safeReceivedName(n.in)), n.out) << u8(n.in);
    EXPECT_EQ(safeReceivedName(std::u16string(100, u'a')).size(), 100u);
    // The name limit is 100 characters: 101 characters are refused, not cut.
    EXPECT_TRUE(safeReceivedName(std::u16string(101, u'a')).empty());
}

TEST(Transfer, Cp932SplitAcrossReads) {
    std::string sjis = "\x82\xa0\x82\xa2x";  // あいx
    // Each cut position is tried, including one between the two bytes of a character. The stream
    // must hold the lead byte until the next feed, and finish() passes on whatever is left.
    for (size_t cut = 0; cut <= sjis.size(); ++cut) {
        Cp932Stream s;
        std::u16string t = s.feed(sjis.substr(0, cut));
        t += s.feed(sjis.substr(cut));
        t += s.finish();
        EXPECT_EQ(u8(t), "あいx") << cut;
    }
}

TEST(Cipher, KeyCheck) {
    struct K {
        const char16_t* key;
        const char* err;
    };
    // A key must hold exactly ten digits, each of 0 to 9 once. A missing digit is named in the
    // message.
    const K ks[] = {
        {u"2749061538", ""},         {u"123456789", "数字が少ない"}, {u"01234567890", "数字が多すぎる"},
        {u"0123456788", "9 がない"}, {u"1123456789", "0 がない"},
    };
    for (auto& k : ks) {
        CipherKey c;
        EXPECT_EQ(u8(checkCipherKey(k.key, c)), k.err) << u8(k.key);
    }
    CipherKey c;
    checkCipherKey(u"2749061538", c);
    // The key maps digit i to key[i]. The inverse maps it back: 0 is at index 4 of "2749061538",
    // so the inverse starts with 4.
    EXPECT_EQ(inverseTable(c), "4608275193");
}

TEST(Cipher, PairsAndSubstitution) {
    HexCoder plain;
    std::string out;
    const unsigned char ten = 10;
    plain.encode(&ten, 1, out);
    EXPECT_EQ(out, "0A");
    CipherKey k;
    // Under "7012345689" the digit 0 becomes 7, so the pair "0A" becomes "7E".
    ASSERT_TRUE(checkCipherKey(u"7012345689", k).empty());
    HexCoder q(k);
    out.clear();
    q.encode(&ten, 1, out);
    EXPECT_EQ(out, "7E");
    // Letters map A→E, B→D, C→F, D→A, E→C, F→B.
    out.clear();
    const unsigned char ab[] = {0xAB, 0xCD, 0xEF};
    HexCoder(k).encode(ab, 3, out);
    EXPECT_EQ(out, "EDFACB");

    struct D {
        const char* text;
        int result;
        const char* bytes;
        int bad;
    };
    // Results: 1 means the text ran out on a pair boundary, 100 means the "Z|*|" end mark, 6 means
    // a bad character (it is put in bad, and lowercase counts), 5 means Z after half a pair, and 4
    // means half a pair is left in carry. For example, "0A0" gives one byte, returns 4 and keeps 0
    // in carry.
    const D ds[] = {
        {"0A0B", 1, "\x0a\x0b", 0}, {"0A0BZ|*|", 100, "\x0a\x0b", 0}, {"0a", 6, "", 'a'}, {"0A0Z", 5, "\x0a", 0},
        {"0A0", 4, "\x0a", 0},      {"0AG0", 6, "\x0a", 'G'},
    };
    for (auto& d : ds) {
        std::string b;
        int carry = -1;
        unsigned char bad = 0;
        EXPECT_EQ(plain.decode(d.text, std::strlen(d.text), b, carry, bad), d.result) << d.text;
        EXPECT_EQ(b, d.bytes) << d.text;
        if (d.bad) { EXPECT_EQ(bad, d.bad) << d.text; }
    }
    // A pair split over two chunks is completed by the next one.
    std::string b;
    int carry = -1;
    unsigned char bad = 0;
    // The "4" waits in carry. Then "1" completes 0x41 ('A'), and Z ends the decode with 100.
    EXPECT_EQ(plain.decode("4", 1, b, carry, bad), 4);
    EXPECT_EQ(plain.decode("1Z", 2, b, carry, bad), 100);
    EXPECT_EQ(b, "A");
}

TEST(Cipher, AllBytesRoundTripUnderSeveralKeys) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (const char16_t* key : {u"2749061538", u"0123456789", u"9876543210", u"5038271946"}) {
        CipherKey k;
        ASSERT_TRUE(checkCipherKey(key, k).empty());
        HexCoder q(k);
        std::string text;
        q.encode(reinterpret_cast<const unsigned char*>(all.data()), all.size(), text);
        // Decoded in pieces of every odd and even length.
        for (size_t step : {1u, 2u, 3u, 7u, 512u}) {
            std::string back;
            int carry = -1;
            unsigned char bad = 0;
            for (size_t i = 0; i < text.size(); i += step)
                q.decode(text.data() + i, std::min(step, text.size() - i), back, carry, bad);
            EXPECT_EQ(back, all) << u8(key) << " " << step;
        }
        // Another key brings the letters back right and the digits wrong.
        CipherKey other;
        checkCipherKey(u"1023456789", other);
        std::string wrong;
        int carry = -1;
        unsigned char bad = 0;
        HexCoder(other).decode(text.data(), text.size(), wrong, carry, bad);
        if (std::u16string(key) != u"1023456789") { EXPECT_NE(wrong, all); }
        // Byte 0xFF codes as "FF", which holds letters only, and the letter mapping does not
        // depend on the key, so the wrong key still decodes it right.
        EXPECT_EQ(static_cast<unsigned char>(wrong[0xFF]), 0xFF);  // "FF" has no digit
    }
}

namespace {
struct TmpDir {
    std::filesystem::path p;
    TmpDir() {
        p = std::filesystem::temp_directory_path() /
            ("miqor-comm-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(p);
    }
    ~TmpDir() { std::filesystem::remove_all(p); }
    std::string file(const std::string& n, const std::string& content) const {
        std::ofstream(p / n, std::ios::binary) << content;
        return (p / n).string();
    }
    std::string read(const std::string& n) const {
        std::ifstream f(p / n, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};
}  // namespace

TEST(Cipher, FilesBothWaysAcrossChunkEdges) {
    TmpDir d;
    std::mt19937 rng(7);
    // Sizes around the decoder's chunk of 1,024,000 characters (header of 8).
    for (size_t n : {1ul, 511996ul, 511997ul, 700000ul}) {
        std::string data(n, '\0');
        for (auto& c : data) c = static_cast<char>(rng());
        if (n == 511996) data.back() = '\0';  // a zero byte at the chunk end stays
        std::string src = d.file("src.bin", data);
        CipherKey k;
        checkCipherKey(u"2749061538", k);
        for (bool cipher : {false, true}) {
            std::string kind = cipher ? "QF" : "BF";
            auto e =
                encodeFile(src, kind, "src.bin", (d.p / "BTxtTmp.TXT").string(), cipher ? HexCoder(k) : HexCoder(), {});
            ASSERT_TRUE(e.ok);
            EXPECT_EQ(e.sourceBytes, n);
            // Each byte takes two characters, and 4 more characters go to the "Z|*|" end mark. For
            // n = 1 that is 8 + 2 + 4 plus the trailer.
            EXPECT_EQ(e.transferBytes, 8 + 2 * n + 4 + fileTrailer("src.bin", n).size());
            std::filesystem::remove(d.p / "src.bin");
            DecodeRequest rq;
            rq.input = (d.p / "BTxtTmp.TXT").string();
            // Mode 10 lets an enciphered kind be decoded with the key.
            rq.mode = cipher ? 10 : 0;
            rq.outDir = d.p.string();
            rq.key = &k;
            auto r = decodeFile(rq, {});
            EXPECT_EQ(r.result, 100) << n;
            EXPECT_EQ(r.output, (d.p / "src.bin").string());
            EXPECT_EQ(d.read("src.bin"), data) << n << kind;
            // The decoded file becomes the next source, so the QF pass starts from what the BF
            // pass wrote back.
            src = (d.p / "src.bin").string();
        }
    }
}

TEST(Cipher, DecodeNotesRefusalsAndCut) {
    TmpDir d;
    DecodeRequest rq;
    rq.outDir = d.p.string();
    struct C {
        const char* text;
        int result;
        const char* note;
        const char* out;
        const char* bytes;
    };
    // The cases are: a lowercase b stops at byte 62[H]; a Z after half a pair gives 5; text with
    // no end mark gives 1 and goes to the default name BFTmp.Bnr; a dot name also falls back to
    // that name; and "../up.bin" lands as up.bin inside outDir.
    const C cs[] = {
        {"|BF|_40_0A0b0CZ|*|\r\n|o1.bin|_3B", 6, "エラーデータ 62[H]", "o1.bin", "\x0a"},
        {"|BF|_40_0A0Z|*|\r\n|o2.bin|_3B", 5, "Zで終了 (データにエラーあり)", "o2.bin", "\x0a"},
        {"|BF|_40_41424344", 1, "データの最後で終了", "BFTmp.Bnr", "ABCD"},
        {"|BF|_40_41424344Z|*|\r\n|o3.bin|_2B", 100, "ZEnd", "o3.bin", "AB"},
        {"|BF|_40_41Z|*|\r\n| . |_1B", 100, "ZEnd", "BFTmp.Bnr", "A"},
        {"|BF|_40_41Z|*|\r\n|../up.bin|_1B", 100, "ZEnd", "up.bin", "A"},
    };
    for (auto& c : cs) {
        rq.input = d.file("in.txt", c.text);
        auto r = decodeFile(rq, {});
        EXPECT_EQ(r.result, c.result) << c.text;
        EXPECT_NE(std::find(r.notes.begin(), r.notes.end(), u16(c.note)), r.notes.end()) << c.text;
        EXPECT_EQ(d.read(c.out), c.bytes) << c.text;
    }
    EXPECT_FALSE(std::filesystem::exists(d.p.parent_path() / "up.bin") && d.read("../up.bin") == "A");
    // 1003 bytes over a declared 1000 are cut to 1000.
    std::string body(1003 * 2, '4');
    rq.input = d.file("in.txt", "|BF|_24_" + body + "Z|*|\r\n|cut.bin|_1000B");
    auto r = decodeFile(rq, {});
    EXPECT_EQ(r.outBytes, 1000u);
    EXPECT_EQ(d.read("cut.bin").size(), 1000u);
    // Refused: enciphered in mode 0, text file kind, unknown kind.
    for (const char* t : {"|QF|_20_41Z|*|\r\n|q|_1B", "|TF|_20_41Z|*|\r\n|q|_1B", "|SM|_20_41Z|*|"}) {
        rq.input = d.file("in.txt", t);
        auto rr = decodeFile(rq, {});
        EXPECT_TRUE(rr.refused) << t;
        EXPECT_FALSE(std::filesystem::exists(d.p / "q")) << t;
    }
    // A symbolic link at the output name is replaced, not written through.
    std::string victim = d.file("victim", "keep");
    std::filesystem::create_symlink(victim, d.p / "link.bin");
    rq.input = d.file("in.txt", "|BF|_20_41Z|*|\r\n|link.bin|_1B");
    decodeFile(rq, {});
    EXPECT_EQ(d.read("victim"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(d.p / "link.bin"));
}

// Received files never land in the root or the current folder: the data
// home is made with its parents, a bad setting falls back to a private folder.
TEST(WorkFolder, MadeWithParentsNeverTheRoot) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("miqor-wf-" + std::to_string(::getpid()));
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string keep = old ? old : "";
    ::setenv("XDG_DATA_HOME", (base / "a" / "b").c_str(), 1);
    EXPECT_EQ(commWorkFolder(""), (base / "a" / "b" / "miqor").string());
    EXPECT_TRUE(fs::is_directory(base / "a" / "b" / "miqor"));
    EXPECT_EQ(fs::status(base / "a" / "b" / "miqor").permissions() & fs::perms::all, fs::perms::owner_all);
    // Both "/" and a relative path are refused. The fallback is an absolute folder that gives no
    // access to group or others.
    for (const char* bad : {"/", "relative/dir"}) {
        const std::string d = commWorkFolder(bad);
        EXPECT_FALSE(d.empty());
        EXPECT_NE(d, "/");
        EXPECT_EQ(d[0], '/') << bad;
        EXPECT_EQ(fs::status(d).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
    // The caller's XDG_DATA_HOME is put back, or removed if it was not set, so later tests see the
    // original environment.
    if (old) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(base);
}
