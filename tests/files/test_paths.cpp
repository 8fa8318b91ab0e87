// Path services (split, type, resolve, command marks) and the recent list.
#include <gtest/gtest.h>

#include "FilesRun.h"
#include "files/Paths.h"
#include "files/Recent.h"

namespace miqor::test {

// Checks the path services and the recent-file list as the rest of the program sees them.
// splitPath cuts only at the last forward slash, classifyFile decides a kind from the file part's
// extension, and resolvePath joins a relative name to a folder. readCommandSpec reads a command
// line whose trailing mark sets a layout or a native flag. RecentList keeps the ten newest path
// and kind pairs, newest first, with captions of the form "index path  kind". FilesRun drives
// loading that list from ini text and opening its entries.
TEST(Paths, SplitTypeAndResolve) {
    // The dot in "b.c" does not split anything, and the folder keeps its trailing slash.
    EXPECT_EQ(u8(splitPath(u"/a/b.c/d.txt").folder), "/a/b.c/");
    EXPECT_EQ(u8(splitPath(u"/a/b.c/d.txt").file), "d.txt");
    // A name with no slash has an empty folder, and the whole name is the file.
    EXPECT_EQ(u8(splitPath(u"Clpbrd.TXT").folder), "");
    EXPECT_EQ(u8(splitPath(u"C:\\x\\y.txt").file), "C:\\x\\y.txt");  // a backslash is a character
    // The table expects an extension that is all upper case, all lower case or capitalised, but
    // not mixed case. A name that is only an extension, an empty extension or a second dot gives
    // Other, and a trailing quote and blank are ignored.
    struct {
        const char16_t* name;
        FileKind k;
    } kinds[] = {
        {u"a.TXT", FileKind::Text},          {u"a.Txt", FileKind::Text},        {u"a.txt", FileKind::Text},
        {u"a.tXt", FileKind::Other},         {u"/my.dir/a.bmp", FileKind::Bmp},  // the file part decides
        {u"/my.dir/noext", FileKind::Other}, {u".txt", FileKind::Other},        {u"a.", FileKind::Other},
        {u"a.txt\" ", FileKind::Text},       {u"a.b.txt", FileKind::Other},     {u"s.Mp3", FileKind::Mp3},
        {u"d.DBF", FileKind::Database},      {u"x.csv", FileKind::Csv},
    };
    // Streaming the name after the check labels each failing case.
    for (auto& c : kinds) EXPECT_EQ(classifyFile(c.name), c.k) << u8(c.name);
    // The temporary name is "BnryTemp." followed by the kind's extension in upper case.
    EXPECT_EQ(u8(binaryTempName(FileKind::Gif)), "BnryTemp.GIF");
    // A kind with no temporary name gives an empty string rather than an error.
    EXPECT_EQ(binaryTempName(FileKind::Cda), u"");
    // A separator is added only when the folder lacks one, as the next case shows with "/data/".
    EXPECT_EQ(u8(resolvePath(u"x.txt", u"/data")), "/data/x.txt");
    EXPECT_EQ(u8(resolvePath(u"~/x", u"/data/")), "/data/~/x");  // no home expansion
    EXPECT_EQ(u8(resolvePath(u"*.txt", u"/d")), "/d/*.txt");     // no wildcards
    // An absolute path is returned unchanged, and the folder is ignored.
    EXPECT_EQ(u8(resolvePath(u"/abs", u"/d")), "/abs");

    // The outer blanks are trimmed, and the trailing "2#" is taken off the path to become the
    // layout number.
    ProgSpec s = readCommandSpec(u"  \"/opt/a b/p\" x \"y z\" 2# ");
    EXPECT_EQ(u8(s.path), "\"/opt/a b/p\" x \"y z\"");  // the quotes that group stay
    EXPECT_EQ(s.layout, 2);
    // A trailing " *" sets native and is removed from the path.
    s = readCommandSpec(u"prog *");
    EXPECT_TRUE(s.native);
    EXPECT_EQ(u8(s.path), "prog");
}

TEST(Recent, AddMovesUpAndKeepsTen) {
    RecentList l;
    // This adds /f0 to /f10, eleven entries, so the oldest has to fall off.
    for (int i = 0; i < 11; ++i) l.add(u"/f" + u16(std::to_string(i)), u'T');
    ASSERT_EQ(l.captions().size(), 10u);
    // Index 0 holds the newest entry, and a caption is its index, a space, the path, two spaces
    // and the kind letter.
    EXPECT_EQ(u8(l.captions()[0]), "0 /f10  T");
    EXPECT_EQ(u8(l.captions()[9]), "9 /f1  T");  // /f0 dropped
    // Adding a path that is already listed moves it to the top without growing the list.
    l.add(u"/f5", u'T');
    EXPECT_EQ(u8(l.captions()[0]), "0 /f5  T");
    EXPECT_EQ(u8(l.captions()[1]), "1 /f10  T");
    EXPECT_EQ(l.captions().size(), 10u);
    l.add(u"/f5", u'P');  // another kind is another entry
    EXPECT_EQ(u8(l.captions()[1]), "1 /f5  T");
    std::u16string p;
    char16_t k = 0;
    // parse reverses a caption, and the backslashes in the path stay as they are.
    ASSERT_TRUE(RecentList::parse(u"0 C:\\a.txt  T", p, k));
    EXPECT_EQ(u8(p), "C:\\a.txt");
    EXPECT_EQ(k, u'T');
}

TEST(Recent, LoadChecksTheSection) {
    FilesRun r;
    struct {
        const char* ini;
        const char* msg;
        // This is the number of entries expected after the load, whether it succeeds or fails.
        size_t n;
    } cases[] = {
        {"[Main]\r\nOtCnt=1\r\n[File]\r\nFile0=0 /a  T\r\nFile1=1 /b  p\r\n", "", 2},
        {"[Main]\r\n", "[File] セクション がない", 0},
        {"[File]\r\n", "[File] セクション にデータがない", 0},
        {"[File]\r\nFile0=0 /a  T\r\nFile2=2 /b  T\r\n", "[File] セクション の順序が正しくない", 0},
        {"[File]\r\nFile0=1 /a  T\r\n", "[File] セクション の書式が正しくない", 0},
        {"[Comment]\r\n[File]\r\nFile0=0 /a  T\r\n", "[File] セクション がない", 0},
    };
    // Each case first adds /old, so a size of 2 on success and 0 on failure shows that the load
    // replaces or empties the list. It never appends.
    for (auto& c : cases) {
        r.files.recent.add(u"/old", u'T');
        std::u16string msg;
        bool ok = r.files.loadRecentIni(u16(c.ini), msg);
        // An empty expected message stands for success. The lower-case kind "p" in the first case
        // is accepted.
        EXPECT_EQ(ok, c.msg[0] == 0) << c.ini;
        EXPECT_EQ(u8(msg), c.msg) << c.ini;
        EXPECT_EQ(r.files.recent.captions().size(), c.n) << c.ini;
    }
}

TEST(Recent, EntriesOpenAndStayWhenMissing) {
    FilesRun r;
    // The file has bare LF line ends, so the load must convert them.
    r.write("p.txt", "1+1=\n2=");  // line ends of another system
    r.files.recent.add(u16(r.path("p.txt")), u'T');
    // gone.txt is added last, so it is entry 0 and p.txt is entry 1.
    r.files.recent.add(u16(r.path("gone.txt")), u'T');
    // Opening a missing file fails and shows a message in L2, but the entry is kept, as the size
    // check shows.
    EXPECT_FALSE(r.files.SprtFl(0));
    EXPECT_EQ(r.caption(LblId::L2), "ファイルが見つからない");
    EXPECT_EQ(r.files.recent.captions().size(), 2u);
    EXPECT_TRUE(r.files.SprtFl(1));
    EXPECT_EQ(u8(r.m->tb.TxtBxName), r.path("p.txt"));
    // The text reaches text box 0 with its line ends turned into CRLF.
    EXPECT_EQ(u8(r.m->tb.TxtM[0]), "1+1=\r\n2=");
    // A successful open moves the entry back to the top.
    EXPECT_EQ(u8(r.files.recent.captions()[0]), "0 " + r.path("p.txt") + "  T");
}

}  // namespace miqor::test
