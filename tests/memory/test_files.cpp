// Text files in CP932: strict loading, byte-exact saving, atomic replacing.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "memory/Codec.h"
#include "memory/FileIO.h"
#include "memory/TextMemory.h"

using namespace miqor;

namespace {
struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/miqor-files-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path + "'";
        (void)!system(cmd.c_str());
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    int entries() const {
        int n = 0;
        DIR* d = opendir(path.c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || std::string(e->d_name).find("miqor-save") != std::string::npos) ++n;
        closedir(d);
        return n;
    }
};

void writeBytes(const std::string& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }
std::string readBytes(const std::string& p) {
    std::string out;
    EXPECT_TRUE(readWholeFile(p, out));
    return out;
}
// "あいう" CR LF "ｱ①～" in CP932
const std::string kSjis = "\x82\xa0\x82\xa2\x82\xa4\r\n\xb1\x87\x40\x81\x60";
}  // namespace

TEST(TextFiles, LoadAndSaveAreByteExact) {
    TempDir d;
    writeBytes(d.file("a.txt"), kSjis);
    std::u16string t;
    std::uintmax_t size = 0;
    ASSERT_TRUE(loadCp932Text(d.file("a.txt"), t, &size));
    EXPECT_EQ(size, kSjis.size());
    EXPECT_EQ(t, u"あいう\r\nｱ①～");
    ASSERT_TRUE(saveCp932Text(d.file("b.txt"), t));
    EXPECT_EQ(readBytes(d.file("b.txt")), kSjis);
}

TEST(TextFiles, RefusesWhatIsNotCp932AndKeepsTheTarget) {
    TempDir d;
    writeBytes(d.file("bad.txt"), "abc\x82");  // a lead byte without its trail byte
    std::u16string t = u"before";
    FileResult r = loadCp932Text(d.file("bad.txt"), t);
    EXPECT_EQ(r.err, FileErr::NotText);
    EXPECT_EQ(t, u"before");
    r = loadCp932Text(d.file("missing.txt"), t);
    EXPECT_EQ(r.err, FileErr::NotFound);
    EXPECT_EQ(t, u"before");
    // A character without a CP932 form writes nothing.
    writeBytes(d.file("keep.txt"), "old");
    r = saveCp932Text(d.file("keep.txt"), u"emoji \U0001F600");
    EXPECT_EQ(r.err, FileErr::Unencodable);
    EXPECT_EQ(readBytes(d.file("keep.txt")), "old");
}

TEST(TextFiles, FailedLoadLeavesMemoryAndNameAsTheyWere) {
    TempDir d;
    writeBytes(d.file("bin.dat"), std::string("\xff\xfe\x00\x01", 4));
    std::u16string text = u"kept", name = u"kept.TXT";
    EXPECT_FALSE(loadTextMemory(text, name, d.file("bin.dat"), u"new"));
    EXPECT_FALSE(loadTextMemory(text, name, d.file("nope.txt"), u"new"));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(name, u"kept.TXT");
    writeBytes(d.file("ok.txt"), "fine");
    EXPECT_TRUE(loadTextMemory(text, name, d.file("ok.txt"), u"ok"));
    EXPECT_EQ(text, u"fine");
    EXPECT_EQ(name, u"ok");
}

TEST(ReplaceFile, ShorterContentKeepsModeAndLeavesNoTemporaryFile) {
    TempDir d;
    std::string p = d.file("t.txt");
    writeBytes(p, std::string(10000, 'x'));
    chmod(p.c_str(), 0640);
    ASSERT_TRUE(replaceFile(p, "short"));
    EXPECT_EQ(readBytes(p), "short");
    struct stat st {};
    stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(d.entries(), 1);
}

TEST(ReplaceFile, FollowsALinkAndFailsWithoutHarm) {
    TempDir d;
    std::string real = d.file("real.txt"), link = d.file("link.txt");
    writeBytes(real, "old");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(replaceFile(link, "new"));
    struct stat st {};
    lstat(link.c_str(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(real), "new");

    // A folder is not replaced; a missing folder is reported as not found.
    EXPECT_EQ(replaceFile(d.path, "x").err, FileErr::Access);
    EXPECT_EQ(replaceFile(d.file("no/such.txt"), "x").err, FileErr::NotFound);
    if (geteuid() != 0) {  // root writes anywhere
        chmod(d.path.c_str(), 0500);
        FileResult r = replaceFile(real, "lost");
        chmod(d.path.c_str(), 0700);
        EXPECT_EQ(r.err, FileErr::Access);
        EXPECT_EQ(readBytes(real), "new");
    }
    EXPECT_EQ(d.entries(), 2);
}

TEST(GuardedReader, ReadsOnlyRegularFilesUnderTheLimit) {
    TempDir d;
    std::string fifo = d.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeBytes(d.file("big.txt"), std::string(100, 'x'));
    struct Case {
        std::string path;
        FileErr err;
    } cases[] = {
        {fifo, FileErr::Access},         // would block for ever waiting for a writer
        {"/dev/zero", FileErr::Access},  // would grow until memory runs out
        {d.path, FileErr::Access},       // a folder
        {d.file("missing"), FileErr::NotFound},
    };
    for (const auto& c : cases) {
        std::string out = "kept";
        EXPECT_EQ(readWholeFile(c.path, out).err, c.err) << c.path;
        EXPECT_EQ(out, "kept") << c.path;
    }
    std::string out = "kept";
    EXPECT_EQ(readWholeFile(d.file("big.txt"), out, 99).err, FileErr::TooLarge);
    EXPECT_EQ(out, "kept");
    ASSERT_TRUE(readWholeFile(d.file("big.txt"), out, 100));
    EXPECT_EQ(out.size(), 100u);

    // A stream is read to its end with the same limit.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], "abcdef", 6), 6);
    close(p[1]);
    out = "kept";
    EXPECT_EQ(readWholeFd(p[0], out, 5).err, FileErr::TooLarge);
    EXPECT_EQ(out, "kept");
    close(p[0]);
    int dir = open(d.path.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(readWholeFd(dir, out).err, FileErr::Access);  // EISDIR: an error, not an empty text
    close(dir);
}

TEST(TextFiles, OneDecodingRule) {
    struct Case {
        std::string bytes;
        std::optional<std::u16string> text;
    } cases[] = {
        {"; \xe6\x97\xa5\xe6\x9c\xac", u"; 日本"},  // UTF-8 with non-ASCII
        {"; \x93\xfa\x96\x7b", u"; 日本"},          // CP932
        {"\xef\xbb\xbf"
         "7",
         u"7"},  // byte-order mark dropped
        {"\xef\xbb\xbf\xe6\x97\xa5", u"日"},
        {"plain", u"plain"},
        {"", u""},
        {std::string("1\x85\xff", 3), std::nullopt},  // neither
        {"\\~\x7f\x93\xfa", u"\\~\x7f日"},            // half-width and full-width
        {std::string("12\x93", 3), std::nullopt},     // a lead byte cut off
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeTextFile(c.bytes), c.text) << c.bytes;
}

TEST(TextFiles, LineEndsMadeInTheBytesAreTheDecodedTextsLineEnds) {
    // The bytes are decoded once with CR LF line ends: the same text as
    // decoding first and then making the line ends, in every encoding.
    const std::string cases[] = {
        "1\n2\n",
        "\n\n\r\n\r\r\n\n",
        "a\r\nb\nc",
        "\xef\xbb\xbf\n7\n",
        "\xef\xbb\xbf\xef\xbb\xbf\n",  // a second mark is text
        "; \xe6\x97\xa5\n\xe6\x9c\xac\r\n",
        "; \x93\xfa\n\x96\x7b\n\xb1\n",  // CP932, half-width kana before LF
        std::string("1\x85\n\xff", 4),  // neither
        std::string("12\x93\n", 4),     // a lead byte before LF
        std::string("a\0\nb", 4),
        "",
    };
    for (const std::string& c : cases) {
        std::string bytes = c;
        auto before = decodeTextFile(c);
        EXPECT_EQ(decodeTextBytes(bytes), before ? std::optional(lfToCrLf(*before)) : std::nullopt) << c;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(TextFiles, AnAsciiFileIsReadStraightIntoItsText) {
    // The same text as reading and decoding the bytes, line ends made at
    // the ends of the reader's blocks too; other bytes are left to the
    // general reader.
    TempDir d;
    const std::string block(65535, 'x');
    struct Case {
        std::string bytes;
        bool ascii;
    } cases[] = {
        {"1+2=\r\n3\n", true},
        {"\n\n\r\n\r", true},
        {block + "\r\n" + block + "\n\n" + block + "a\nb", true},  // CR LF and LF across blocks
        {block + "\n", true},
        {"\xef\xbb\xbf1\n", false},
        {"; \x93\xfa\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::string f = d.file("a.txt");
        std::ofstream(f, std::ios::binary) << c.bytes;
        std::u16string text = u"kept";
        ASSERT_EQ(readAsciiText(f, text), c.ascii) << c.bytes.size();
        std::string bytes = c.bytes;
        if (c.ascii) EXPECT_EQ(text, decodeTextBytes(bytes)) << c.bytes.size();
        else EXPECT_EQ(text, u"kept");
    }
    std::u16string text;
    EXPECT_FALSE(readAsciiText(d.path, text));
    EXPECT_FALSE(readAsciiText(d.file("missing"), text));
}

TEST(ReplaceFile, ALinkIsKeptAndItsTargetReplaced) {
    TempDir d;
    // A dangling link creates the file it names, relative to the link's folder.
    ASSERT_EQ(mkdir(d.file("sub").c_str(), 0700), 0);
    std::string link = d.file("sub/a.txt");
    ASSERT_EQ(symlink("../missing.txt", link.c_str()), 0);
    ASSERT_TRUE(replaceFile(link, "new"));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(d.file("missing.txt")), "new");

    // A loop of links is refused and left as it was.
    std::string l1 = d.file("l1"), l2 = d.file("l2");
    ASSERT_EQ(symlink(l2.c_str(), l1.c_str()), 0);
    ASSERT_EQ(symlink(l1.c_str(), l2.c_str()), 0);
    EXPECT_FALSE(replaceFile(l1, "x"));
    ASSERT_EQ(lstat(l1.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // A link into a folder that does not exist changes nothing either.
    std::string l3 = d.file("l3");
    ASSERT_EQ(symlink("nofolder/x.txt", l3.c_str()), 0);
    EXPECT_EQ(replaceFile(l3, "x").err, FileErr::NotFound);
    ASSERT_EQ(lstat(l3.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}
