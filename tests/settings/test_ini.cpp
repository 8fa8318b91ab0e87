// QOR.INI: reading rules, the settings text, the file round trip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "memory/Codec.h"
#include "settings/IniFile.h"
#include "settings/MachineCopies.h"
#include "settings/ProgSpec.h"
#include "settings/Settings.h"
#include "support/TestRun.h"

using namespace miqor;
namespace fs = std::filesystem;

namespace {

// Starts from the defaults for the home folder /home/u. readIni then applies the text, which
// splitIni splits into preamble, body and tail.
IniRead readText(const std::u16string& t) {
    IniRead r;
    r.v = defaultValues(u"/home/u");
    readIni(t, splitIni(t), r);
    return r;
}
// Both helpers index the value table by the key's position in the key list.
double numOf(const IniRead& r, const char16_t* k) { return r.v.key[static_cast<size_t>(keyIndex(k))].num; }
std::u16string textOf(const IniRead& r, const char16_t* k) { return r.v.key[static_cast<size_t>(keyIndex(k))].text; }

// mkdtemp creates a new folder named from the template, and the destructor removes it with its
// contents.
struct TempDir {
    fs::path p;
    TempDir() {
        char t[] = "/tmp/miqor-ini-XXXXXX";
        p = ::mkdtemp(t);
    }
    ~TempDir() { fs::remove_all(p); }
};

// Binary mode keeps CRLF and raw bytes as they are, on both read and write.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void put(const fs::path& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
}

}  // namespace

// Each line is read under [Main]. Numbers are clamped to the key's range: TxtEx 500 rises to 1000
// and 99999 falls to 30000, while an empty value or a line starting with ; keeps the default
// 20100. A negative TmDfT is taken by its magnitude and then raised to at least 10. Values use
// their leading number (12abc is 12), colours read hex with or without &H, and keys under [Window]
// count too.
TEST(IniRead, NumbersClampAndLeadingPart) {
    struct Case {
        const char16_t* line;
        const char16_t* key;
        double want;
    } cases[] = {
        {u"TxtEx=500", u"TxtEx", 1000},
        {u"TxtEx=99999", u"TxtEx", 30000},
        {u"TxtEx=", u"TxtEx", 20100},
        {u";TxtEx=2000", u"TxtEx", 20100},
        {u"  OtCnt  =  0", u"OtCnt", 1},
        {u"OtCnt=12abc", u"OtCnt", 12},
        {u"TmDfT=-5", u"TmDfT", 10},
        {u"TmDfT=-300", u"TmDfT", 300},
        {u"TdDfT=70000", u"TdDfT", 65530},
        {u"ScrGX=-20", u"ScrGX", 10},
        {u"ScrGY=0.01", u"ScrGY", 0.1},
        {u"ScrMd=7.3", u"ScrMd", 5.3},
        {u"ScrMd=2.05", u"ScrMd", 2.2},
        {u"ScrMd=-1.5", u"ScrMd", 1.5},
        {u"SmlSz=1.5", u"SmlSz", 0.99},
        {u"TPSzP=0.01", u"TPSzP", 0.05},
        {u"WndXY=9", u"WndXY", 5},
        {u"TPVSA=-20", u"TPVSA", -15},
        {u"TFnOt=1112", u"TFnOt", 0},
        {u"TFnOt=-1111", u"TFnOt", -1111},
        {u"PXYSz=0", u"PXYSz", 1},
        {u"PrUDf=-30", u"PrUDf", -25},
        {u"PrnDv=3", u"PrnDv", 1},
        {u"PrClM=0", u"PrClM", 2},
        {u"PrSCH=0", u"PrSCH", 200},
        {u"PrSCW=0", u"PrSCW", 100},
        {u"PrEDf=-99", u"PrEDf", -10},
        {u"TFClr=ff", u"TFClr", 255},
        {u"PBClr=&H00FF00", u"PBClr", 0xFF00},
        {u"[Window]\r\nEndCr=1", u"EndCr", 1},
    };
    for (const Case& c : cases) {
        // No case may leave an unknown key, so each name must match the table exactly.
        IniRead r = readText(std::u16string(u"[Main]\r\n") + c.line + u"\r\n");
        EXPECT_DOUBLE_EQ(numOf(r, c.key), c.want) << u8(c.line);
        EXPECT_TRUE(r.unknownKey.empty()) << u8(c.line);
    }
}

// The %3 macro is substituted as each line is read: before %3=D it yields C, and after it D. An
// invalid CrsMv falls back to J, and PrEPg 0 reads as E. An empty SndKy stays empty, but an empty
// CmTxE keeps its default. ExctF numbers above 1000 become 1000, and CrsG4 lands in row 1 of crs.
TEST(IniRead, TextsMacrosAndSpecialKeys) {
    IniRead r = readText(
        u"[Main]\r\nTxFDr=%3:\\Work\r\n%3=D\r\nPrgDr=%3:\\Prg\r\nCrsMv=Q\r\nPrEPg=0\r\nSndKy=\r\n"
        u"CmTxE=\r\nExctF7=run %3 now\r\nExctF5000=x\r\nCrsG4=12\r\nFile0=/a.txt\r\n");
    EXPECT_EQ(textOf(r, u"TxFDr"), u"C:\\Work");
    EXPECT_EQ(textOf(r, u"PrgDr"), u"D:\\Prg");
    EXPECT_EQ(textOf(r, u"DtFDr"), u"/home/u");
    EXPECT_EQ(textOf(r, u"CrsMv"), u"J");
    EXPECT_EQ(textOf(r, u"PrEPg"), u"E");
    EXPECT_EQ(textOf(r, u"SndKy"), u"");
    EXPECT_EQ(textOf(r, u"CmTxE"), u"*TxtEnd*");  // empty: the default stays
    ASSERT_EQ(r.exctF.size(), 2u);
    EXPECT_EQ(r.exctF[0], (std::pair<int, std::u16string>{7, u"run D now"}));
    EXPECT_EQ(r.exctF[1].first, 1000);
    EXPECT_EQ(r.v.crs[1][4], 12);
    EXPECT_EQ(r.files, std::vector<std::u16string>{u"/a.txt"});
}

// Key names are case-sensitive. Txtex is reported, kept as its whole line, and reading goes on. A
// colour that is out of range or not hex is reported with its text and stops reading, so TxtEx
// after it keeps 20100.
TEST(IniRead, UnknownKeyIsNamedAndKeptColourErrorStopsReading) {
    IniRead r = readText(u"[Main]\r\nTxtex=2000\r\nOtCnt=7\r\n");
    EXPECT_EQ(r.unknownKey, u"Txtex");
    EXPECT_EQ(numOf(r, u"OtCnt"), 7);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].line, u"Txtex=2000");

    r = readText(u"[Main]\r\nOtCnt=7\r\nTFClr=1000000\r\nTxtEx=2000\r\n");
    EXPECT_EQ(r.colorError, u"16M色(0～FFFF)　[1000000]");
    EXPECT_EQ(numOf(r, u"OtCnt"), 7);
    EXPECT_EQ(numOf(r, u"TxtEx"), 20100);
    r = readText(u"[Main]\r\nTFClr=12G\r\n");
    EXPECT_NE(r.colorError.find(u"[12G]"), std::u16string::npos);
}

// Lines before [Main] form the preamble and are still read. From a [comment] line, in any case,
// the rest is the tail and is not read.
TEST(IniRead, CommentTailAndPreamble) {
    std::u16string t = u"; mine\r\nOtCnt=9\r\n[Main]\r\nTxtEx=3000\r\n[comment]\r\nTxtEx=5000\r\nfree text\r\n";
    IniParts p = splitIni(t);
    EXPECT_EQ(p.preamble, u"; mine\r\nOtCnt=9\r\n");
    EXPECT_EQ(p.tail, u"[comment]\r\nTxtEx=5000\r\nfree text\r\n");
    IniRead r = readText(t);
    EXPECT_EQ(numOf(r, u"TxtEx"), 3000);
    EXPECT_EQ(numOf(r, u"OtCnt"), 9);  // a key is a key in any section
}

// Without withKey the cipher key shows empty. MemA[3] appears as ExctF3, and the file list appears
// under [File]. The text written with the key reads back to equal values and no unknown key.
TEST(IniText, SettingsTextHidesKeyUnlessSaving) {
    IniValues v = defaultValues(u"/h");
    std::vector<std::u16string> memA(1002), files{u"/x.txt"};
    memA[3] = u"%CR";
    IniOut o{&v, &memA, &files, nullptr, false};
    std::u16string shown = settingsText(o);
    EXPECT_NE(shown.find(u"\r\nCmcBT=\r\n"), std::u16string::npos);
    EXPECT_NE(shown.find(u"\r\nTxtEx=20100\r\n"), std::u16string::npos);
    EXPECT_NE(shown.find(u"\r\nScrMd=0.55\r\n"), std::u16string::npos);
    EXPECT_NE(shown.find(u"\r\nPBClr=808080\r\n"), std::u16string::npos);
    EXPECT_NE(shown.find(u"\r\n[ExctF]\r\nExctF3=%CR\r\n\r\n[File]\r\nFile0=/x.txt\r\n"), std::u16string::npos);
    o.withKey = true;
    EXPECT_NE(settingsText(o).find(std::u16string(u"\r\nCmcBT=") + kDefaultCipherKey), std::u16string::npos);
    // The text reads back to the same values.
    IniRead r = readText(settingsText(o));
    EXPECT_EQ(r.v.key, v.key);
    EXPECT_TRUE(r.unknownKey.empty());
}

// A BOM selects UTF-8. Otherwise, bytes valid as CP932 are read as CP932, and any other bytes
// fail. encodeIni switches to UTF-8 without a BOM when a character has no CP932 form, and reports
// the change in e.
TEST(IniEncoding, Utf8BomCp932AndNeither) {
    std::u16string t;
    IniEncoding e;
    ASSERT_TRUE(decodeIni("\xEF\xBB\xBF[Main]\r\nTFnNm=\xEF\xBC\xAD\r\n", t, e));
    EXPECT_EQ(e, IniEncoding::Utf8Bom);
    EXPECT_EQ(t, u"[Main]\r\nTFnNm=Ｍ\r\n");
    ASSERT_TRUE(decodeIni("TFnNm=\x82\x6C\r\n", t, e));
    EXPECT_EQ(e, IniEncoding::Cp932);
    EXPECT_EQ(t, u"TFnNm=Ｍ\r\n");
    EXPECT_FALSE(decodeIni("\x82\xFF\xFF", t, e));
    e = IniEncoding::Cp932;
    EXPECT_EQ(encodeIni(u"a\U0001F600", e), "a\xF0\x9F\x98\x80");  // not CP932: UTF-8 instead of a loss
    EXPECT_EQ(e, IniEncoding::Utf8);
}

// The reader takes ASCII bytes as they are and converts only the other
// runs: it must agree with converting the whole text, trail bytes in the
// ASCII range ("表" is 95 5C) included, and refuse what the converter refuses.
TEST(IniEncoding, Cp932RunsAgreeWithTheWholeConversion) {
    // Trail bytes in the ASCII range appear mid-text, at the end and as the whole input.
    const char* good[] = {"TFnNm=\x82\x6C\x82\x72 \x96\xBE\x92\xA9\r\n",
                          "a\x95\x5C"
                          "b\\~\r\n",
                          "\xB1\xB2x\x83\x5C\x83\x7E", "\x95\x5C"};
    for (const char* g : good) {
        std::u16string t;
        IniEncoding e;
        ASSERT_TRUE(decodeIni(g, t, e)) << g;
        EXPECT_EQ(t, *decodeCp932(g)) << g;
        std::string tail;
        // decodeIniHead decodes only up to the tail and hands the tail back as raw bytes, so bytes
        // there that cannot be decoded raise no error.
        ASSERT_TRUE(decodeIniHead(std::string("[Main]\r\n") + g + "\r\n[Comment]\r\n\x95\x5C", t, tail, e));
        EXPECT_EQ(t, u"[Main]\r\n" + *decodeCp932(g) + u"\r\n");
        EXPECT_EQ(tail, "[Comment]\r\n\x95\x5C");
    }
    // Each of these is refused, wherever in the text the bad byte lies.
    for (const char* bad : {"ab\x80", "x\x81", "\xA0", "\x81\x0A", "ok\xFD"}) {
        std::u16string t;
        IniEncoding e;
        EXPECT_FALSE(decodeIni(bad, t, e)) << bad;
    }
}

// leadingValue reads the longest number at the start of the text. A sign alone, or no digits at
// all, gives 0. d works as an exponent mark like e, so 3d2 is 300, and an exponent with no digits
// is dropped, so 1e is 1.
TEST(IniRead, LeadingValuesAndTheTailLine) {
    struct Case {
        const char16_t* in;
        double want;
    } cases[] = {
        {u"12abc", 12},     {u"  -7", -7}, {u"+5", 5}, {u"-", 0},    {u"abc", 0},
        {u"-1.5e2x", -150}, {u"3d2", 300}, {u"1e", 1}, {u".5", 0.5}, {u"1234567890123456789", 1234567890123456789.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingValue(c.in), c.want) << u8(c.in);
    // "[Comment]" counts only at a line start, "[Main]" also after blanks.
    IniParts p = splitIni(u"x=[Comment]\r\n  [Main]\r\na=1 [comment]\r\n[COMMENT] \r\nz");
    EXPECT_EQ(p.preamble, u"x=[Comment]\r\n");
    EXPECT_EQ(p.tail, u"[COMMENT] \r\nz");
    // iniTailAt works on bytes and treats a lone CR as a line start too. "a=[Comment]" and LF are
    // 12 bytes and CR is the 13th, so the tail starts at 13. With no complete marker it returns
    // the length, 8.
    EXPECT_EQ(iniTailAt("a=[Comment]\n\r[comment]x"), 13u);
    EXPECT_EQ(iniTailAt("[Comment"), 8u);
}

// A trailing N# sets the layout and * marks native, in either order, and quotes around the path
// are dropped. 9# is out of range and gives 0, no # gives −1, and # alone leaves an empty path.
TEST(ProgSpec, MarksAtTheEnd) {
    struct Case {
        const char16_t* in;
        const char16_t* path;
        int layout;
        bool native;
    } cases[] = {
        {u"WRITE.EXE 2#", u"WRITE.EXE", 2, false},
        {u" \"/a b/p.txt\" 3#*", u"/a b/p.txt", 3, true},
        {u"'/p.txt'*3#", u"/p.txt", 3, true},
        {u"/p.txt 9#", u"/p.txt", 0, false},
        {u"/p.txt*", u"/p.txt", -1, true},
        {u"/p.txt", u"/p.txt", -1, false},
        {u"#", u"", 0, false},
    };
    for (const Case& c : cases) {
        ProgSpec s = readProgSpec(c.in);
        EXPECT_EQ(s.path, c.path) << u8(c.in);
        EXPECT_EQ(s.layout, c.layout) << u8(c.in);
        EXPECT_EQ(s.native, c.native) << u8(c.in);
    }
}

// ---- the subsystem with files ----------------------------------------------

struct SettingsFile : ::testing::Test {
    // Each test gets its own folder. The settings file sits in a subfolder, miqor, that does not
    // exist until a test makes it.
    TempDir dir;
    test::TestRun run;
    std::unique_ptr<Settings> s;
    fs::path ini() const { return dir.p / "miqor" / "QOR.INI"; }
    // Settings is built fresh for each test, for that path and the home folder /home/u.
    void SetUp() override { s = std::make_unique<Settings>(*run.m, ini().string(), u"/home/u"); }
};

// Before any load, the machine already holds the table's defaults.
TEST_F(SettingsFile, MachineDefaultsEqualTheTable) {
    Machine& m = *run.m;
    EXPECT_EQ(m.cfg.EndCr, 2);
    EXPECT_EQ(m.cfg.HltCr, 1);
    EXPECT_EQ(m.cfg.OtCnt, 500);
    EXPECT_EQ(m.cfg.TxtEx, 20100);
    EXPECT_EQ(s->num(u"TmDfT"), 100);
    EXPECT_EQ(s->text(u"TxFDr"), u"/home/u");
    EXPECT_EQ(s->text(u"TmpDr"), u"");
}

// A missing file is no failure: INILoad returns true with the defaults and records the reason as
// Missing.
TEST_F(SettingsFile, MissingFileGivesDefaultsAndSays) {
    EXPECT_TRUE(s->INILoad());
    EXPECT_EQ(s->lastLoadFail(), Settings::LoadFail::Missing);
    auto p = run.prints();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[1], "[QOR.INI がない]  or  [初期化データがない]");
    EXPECT_EQ(p[2], "既定値で初期化");
}

// The unknown Txtex makes INILoad return false, but the other keys still apply. PFClr sets both
// m.ga.PFClr and m.cfg.PFClrI, and ExctF2 fills MemA[2]. The report names the key for ErMsgNPg.
TEST_F(SettingsFile, LoadAppliesAndReportsUnknownKey) {
    fs::create_directories(ini().parent_path());
    put(ini(), "[Main]\r\nOtCnt=77\r\nEndCr=0\r\nTxtex=5\r\nExctF2=%CR\r\n[Window]\r\nPFClr=FF\r\n");
    EXPECT_FALSE(s->INILoad());
    Machine& m = *run.m;
    EXPECT_EQ(m.cfg.OtCnt, 77);
    EXPECT_EQ(m.cfg.EndCr, 0);
    EXPECT_EQ(m.ga.PFClr, 0xFFu);
    EXPECT_EQ(m.cfg.PFClrI, 0xFFu);
    EXPECT_EQ(m.MemA[2], u"%CR");
    ASSERT_NE(s->loadReport(), nullptr);
    EXPECT_EQ(s->loadReport()->text, u" QOR.INI  Txtex\r\n");
    EXPECT_EQ(s->loadReport()->kind, u"ErMsgNPg");
    EXPECT_EQ(s->loadReport()->proc, u"INILoad");
}

// The save keeps the preamble, the tail and unknown keys byte for byte, writes changed values, and
// keeps CP932. It copies the old file to .bak and sets both files to 0600, whatever their mode was
// before. A second load and save gives the same bytes.
TEST_F(SettingsFile, SaveKeepsPreambleTailEncodingAndMode) {
    fs::create_directories(ini().parent_path());
    // CP932 file: preamble, body with an unknown key, a comment tail in Japanese.
    std::string pre = "; \x83\x81\x83\x82\r\n\r\n";                     // "; メモ"
    std::string tail = "[COMMENT]\r\n\x93\xFA\x96\x7B\r\nOtCnt=1\r\n";  // 日本
    put(ini(), pre + "[Main]\r\nOtCnt=77\r\nMyKey=1\r\n" + tail);
    ::chmod(ini().c_str(), 0644);
    s->INILoad();
    run.m->cfg.OtCnt = 88;  // a current value changed by a menu
    ASSERT_TRUE(s->SetRc());
    std::string out = slurp(ini());
    EXPECT_EQ(out.substr(0, pre.size() + 8), pre + "[Main]\r\n");
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_NE(out.find("\r\nOtCnt=88\r\n"), std::string::npos);
    EXPECT_NE(out.find("\r\nMyKey=1\r\n"), std::string::npos);
    EXPECT_NE(out.find("TFnNm=\x82\x6C\x82\x72 \x96\xBE\x92\xA9"), std::string::npos);  // ＭＳ 明朝 in CP932
    EXPECT_EQ(slurp(ini().string() + ".bak").substr(0, pre.size()), pre);
    struct stat st {};
    ::stat(ini().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::stat((ini().string() + ".bak").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Loading and saving again changes no byte.
    s->INILoad();
    ASSERT_TRUE(s->SetRc());
    EXPECT_EQ(slurp(ini()), out);
}

// With no file, SetRc makes the folder with mode 0700 and writes a body running from [Main] to an
// empty [Comment] tail. A file that began with a BOM keeps it after a save.
TEST_F(SettingsFile, SaveOfAMissingFileMakesTheFolderAndUtf8StaysUtf8) {
    ASSERT_TRUE(s->SetRc());
    std::string first = slurp(ini());
    EXPECT_EQ(first.substr(0, 8), "[Main]\r\n");
    EXPECT_EQ(first.substr(first.size() - 11), "[Comment]\r\n");
    struct stat st {};
    ::stat(ini().parent_path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    put(ini(), "\xEF\xBB\xBF[Main]\r\nTFnNm=\xEF\xBC\xAD\r\n[Comment]\r\n");
    s->INILoad();
    ASSERT_TRUE(s->SetRc());
    std::string out = slurp(ini());
    EXPECT_EQ(out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(out.find("TFnNm=\xEF\xBC\xAD\r\n"), std::string::npos);
}

// An undecodable file leaves the defaults in place (OtCnt 500) and records Encoding as the reason.
// SetRc then refuses, so the file keeps its bytes.
TEST_F(SettingsFile, BadEncodingGivesDefaultsAndAMessage) {
    fs::create_directories(ini().parent_path());
    put(ini(), "[Main]\r\nOtCnt=77\r\n\x82\xFF\r\n");
    EXPECT_FALSE(s->INILoad());
    EXPECT_EQ(s->lastLoadFail(), Settings::LoadFail::Encoding);
    EXPECT_EQ(run.m->cfg.OtCnt, 500);
    // A save would replace a file it could not read: it refuses.
    EXPECT_FALSE(s->SetRc());
    EXPECT_NE(slurp(ini()).find("\x82\xFF"), std::string::npos);
}

// A key the reader rejects is replaced by kDefaultCipherKey, whose table has ten entries. json
// writes CmcBT as empty, and the key appears nowhere in its output.
TEST_F(SettingsFile, BadCipherKeyInTheFileFallsBackToTheBuiltInKey) {
    fs::create_directories(ini().parent_path());
    put(ini(), "[Main]\r\nCmcBT=1123456789\r\n");
    s->INILoad();
    EXPECT_EQ(s->text(u"CmcBT"), kDefaultCipherKey);
    EXPECT_EQ(s->cipherTable().size(), 10u);
    // The key never shows.
    std::string j;
    s->json(j);
    EXPECT_NE(j.find("\"CmcBT\":\"\""), std::string::npos);
    EXPECT_EQ(j.find(u8(kDefaultCipherKey)), std::string::npos);
}

// A machine that runs without the settings subsystem (tests, a bare runner)
// holds the table's defaults in every copy it keeps itself.
TEST(IniDefaults, TheMachineStartsWithTheTableDefaults) {
    test::TestRun run;
    const IniValues d = defaultValues(u"/home/u");
    int held = 0;
    // machineGet returns false for keys the machine does not hold. Text and path keys compare as
    // text and the rest as numbers, and more than 20 keys must be held.
    for (size_t i = 0; i < iniKeys().size(); ++i) {
        IniValue v;
        if (!machineGet(*run.m, static_cast<int>(i), v)) continue;
        ++held;
        const KeyDef& k = iniKeys()[i];
        if (k.kind == KeyKind::Text || k.kind == KeyKind::Path) EXPECT_EQ(u8(v.text), u8(d.key[i].text)) << u8(k.name);
        else EXPECT_DOUBLE_EQ(v.num, d.key[i].num) << u8(k.name);
    }
    EXPECT_GT(held, 20);
}

// Keys far into the file are read, nothing after "[Comment]" is, and the
// tail comes back byte for byte (here past several read chunks, and in no
// encoding at all: it is kept, never decoded).
TEST_F(SettingsFile, LongFilesReadUpToTheTailAndKeepIt) {
    fs::create_directories(ini().parent_path());
    // The body has 1000 ExctF lines with a second [Main] after them. The tail holds raw bytes and
    // grows past 300000 bytes.
    std::string body = "[Main]\r\n[ExctF]\r\n";
    for (int i = 0; i < 1000; ++i)
        body += "ExctF" + std::to_string(i) + "=%0:\\p\\file" + std::to_string(i) + ".txt\r\n";
    body += "[Main]\r\nOtCnt=77\r\n";
    std::string tail = "[comment]\r\nOtCnt=5\r\n\xFF\xFE\r\n";
    while (tail.size() < 300000) tail += "; a long note\r\n";
    put(ini(), body + tail);
    EXPECT_TRUE(s->INILoad());
    EXPECT_EQ(run.m->cfg.OtCnt, 77);
    // %0 yields C here, and the last ExctF line fills MemA[999].
    EXPECT_EQ(run.m->MemA[999], u"C:\\p\\file999.txt");
    ASSERT_TRUE(s->SetRc(false));
    std::string out = slurp(ini());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // .bak holds the whole old file, tail included.
    EXPECT_EQ(slurp(ini().string() + ".bak"), body + tail);
}

// A settings file that is a link to the user's own copy: the copy is
// rewritten and the backup still holds the old text.
TEST_F(SettingsFile, ALinkedFileKeepsItsBackup) {
    fs::create_directories(ini().parent_path());
    put(dir.p / "mine.ini", "[Main]\r\nOtCnt=77\r\n");
    // QOR.INI is a symlink to mine.ini. SetRc writes through the link to mine.ini, and the .bak
    // beside the link holds the old text.
    fs::create_symlink(dir.p / "mine.ini", ini());
    s->INILoad();
    run.m->cfg.OtCnt = 88;
    ASSERT_TRUE(s->SetRc(false));
    EXPECT_NE(slurp(dir.p / "mine.ini").find("OtCnt=88"), std::string::npos);
    EXPECT_EQ(slurp(ini().string() + ".bak"), "[Main]\r\nOtCnt=77\r\n");
}
