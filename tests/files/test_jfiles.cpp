// "%J" file and folder commands, binary memories, "%A", the session-end
// words and the recorded data, run from programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FilesRun.h"

namespace miqor::test {

namespace fs = std::filesystem;

// J memories hold names relative to the data folder. The digit after the word picks the target J,
// and N0 picks the source.
TEST(JFiles, CopyRenameDelete) {
    FilesRun r;
    r.write("a.txt", "alpha");
    r.m->MemJ[0] = u"a.txt";
    r.m->MemJ[1] = u"b.txt";
    r.m->MemJ[3] = u"gone.txt";
    // N0 = 0: %JFC1 copies J0 to J1.
    r.run("%JFC1\n");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.read("b.txt"), "alpha");
    EXPECT_EQ(r.caption(LblId::L2), "a.txtを b.txt にコピー (上書き)");
    // X = 1 reports success.
    EXPECT_EQ(r.m->X(), 1);

    // A missing file: X = 0, the message, and the run goes on.
    r.run("%JFD3 7n1");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.m->MemN[1], 7);
    r.run("%JFD3\n");
    EXPECT_EQ(r.m->X(), 0);
    EXPECT_EQ(r.caption(LblId::L2), "ファイルが見つからない");

    // A rename never replaces an existing target.
    r.run("%JFN1\n");
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.m->err.lastReportKind, u"OnEr");
    EXPECT_EQ(r.read("a.txt"), "alpha");
    EXPECT_EQ(r.read("b.txt"), "alpha");
    r.m->MemJ[1] = u"c.txt";
    // With a free target name the rename goes through and a.txt no longer exists.
    r.run("%JFN1\n");
    EXPECT_FALSE(r.failed());
    EXPECT_FALSE(r.exists("a.txt"));
    EXPECT_EQ(r.read("c.txt"), "alpha");
    EXPECT_EQ(r.caption(LblId::L2), "ファイル名を c.txt に変更");

    r.run("1n2 %JFDN2\n");  // the index from N2
    EXPECT_FALSE(r.exists("c.txt"));
    EXPECT_EQ(r.caption(LblId::L2), "c.txtを削除");
}

TEST(JFiles, Folders) {
    FilesRun r;
    r.m->MemJ[4] = u"sub";
    r.m->MemJ[5] = u"sub2";
    r.run("%JMD4\n");
    EXPECT_TRUE(fs::is_directory(r.path("sub")));
    EXPECT_EQ(r.caption(LblId::L2), "subを作成");
    // A folder is not a file for JFD, so it reports failure with X = 0 and the folder stays.
    r.run("%JFD4\n");  // files only
    EXPECT_EQ(r.m->X(), 0);
    EXPECT_TRUE(fs::is_directory(r.path("sub")));
    r.write("sub/f", "x");
    r.run("%JRD4\n");  // empty folders only
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(fs::exists(r.path("sub/f")));
    fs::remove(r.path("sub/f"));
    r.m->MemN[0] = 4;
    r.run("4n0 %JDN5\n");
    EXPECT_FALSE(r.failed());
    EXPECT_TRUE(fs::is_directory(r.path("sub2")));
    EXPECT_EQ(r.caption(LblId::L2), "ディレクトリー名を sub2 に変更");
    r.run("%JRD5\n");
    EXPECT_FALSE(fs::exists(r.path("sub2")));
    // Once the folder is gone, a second removal only reports that it was not found.
    r.run("%JRD5\n");
    EXPECT_EQ(r.caption(LblId::L2), "ディレクトリーが見つからない");
}

// The index ranges checked are J 0 to 22000, N 0 to 2050 and A 0 to 1000. Malformed words are
// marked where reading stopped.
TEST(JFiles, IndexAndCommandErrors) {
    FilesRun r;
    struct {
        const char* prog;
        const char* msg;
    } cases[] = {
        {"%JXX1 1", "%J_"},
        {"%JFDa 1", "%JFD_"},
        {"%JFD22001 1", "%  範囲外   JX  0 ≦ X ≦ 22000"},
        {"%JFDN2051 1", "%  範囲外   NX  0 ≦ X ≦ 2050"},
        {"%JFS1ZZ 1", "%JFS_"},
        {"%JFL1T0 1", "%JFL_"},
        {"%JFL5Tx 1", "プログラム処理中は無効"},
        {"%A 1", "%A_"},
        {"%A1001 1", "%  範囲外   XN  0 ≦ N ≦ 1000"},
    };
    for (auto& c : cases) {
        r.run(c.prog);
        EXPECT_EQ(r.errMsgLine(), c.msg) << c.prog;
    }
}

TEST(JFiles, SizeAndTextMemories) {
    FilesRun r;
    r.write("t.txt",
            "\x82\xa0"
            "bc\r\n");              // "あbc" in CP932
    r.m->MemJ[2] = u" \"t.txt\" ";  // blanks and quotes around the name go
    // The size, 6 bytes, replaces the 5 in X and is shown in L4 as "6[B]".
    r.run("5%JFB2\n");
    EXPECT_EQ(r.m->X(), 6);
    EXPECT_EQ(r.caption(LblId::L4), "6[B]");
    // Loading as text converts CP932 to UTF-16 and records the full path as the memory's name.
    r.run("%JFL2T1\n");
    EXPECT_EQ(u8(r.m->tb.TxtM[1]), "あbc\r\n");
    EXPECT_EQ(u8(r.m->tb.TxtMName[1]), r.path("t.txt"));
    r.m->MemJ[3] = u"u.txt";
    // Saving converts back to CP932, giving the same bytes that were read.
    r.run("%JFS3T1\n");
    EXPECT_EQ(r.read("u.txt"),
              "\x82\xa0"
              "bc\r\n");
    r.run("%JFS3T2\n");  // empty: nothing written, X = 0
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.m->X(), 0);
    EXPECT_EQ(r.caption(LblId::L2), "TxtM2 に文字がない");
    // DT loads into the data box, and L4 names the path with "(DtTxtBx)".
    r.run("%JFL2DT\n");
    EXPECT_EQ(u8(r.ui.data), "あbc\r\n");
    EXPECT_EQ(r.caption(LblId::L4), r.path("t.txt") + " (DtTxtBx)");
}

TEST(JFiles, ReadingIsGuarded) {
    FilesRun r;
    ASSERT_EQ(::mkfifo(r.path("fifo").c_str(), 0600), 0);
    fs::create_directory(r.path("dir"));
    {  // sparse, one byte above the text limit
        std::ofstream(r.path("big.txt")) << "";
        // The limit is 256 << 20 = 268435456 bytes. A resized empty file reaches one byte more
        // without writing any data.
        fs::resize_file(r.path("big.txt"), (256u << 20) + 1);
    }
    r.write("bad.txt", "\x81\x7f");  // not CP932
    r.m->tb.TxtM[1] = u"keep";
    r.m->MemJ[1] = u"fifo";
    r.m->MemJ[2] = u"dir";
    r.m->MemJ[3] = u"missing";
    // A FIFO, a folder and a missing name each report not found with X = 0, for a text load and
    // for a binary load alike.
    for (const char* p : {"%JFL1T1\n", "%JFL2T1\n", "%JFL3T1\n", "%JFL1B0\n"}) {
        r.run(p);  // returns at once: no FIFO blocks
        EXPECT_FALSE(r.failed()) << p;
        EXPECT_EQ(r.m->X(), 0) << p;
        EXPECT_EQ(r.caption(LblId::L2), "ファイルが見つからない") << p;
    }
    r.m->MemJ[4] = u"big.txt";
    r.run("%JFL4T1\n");
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.m->err.lastReportKind, u"OnEr");
    EXPECT_NE(r.report().find("ファイルが大きすぎる"), std::string::npos);
    r.m->MemJ[5] = u"bad.txt";
    // Bytes that are not valid CP932 fail the load, and TxtM1 keeps its old text.
    r.run("%JFL5T1\n");
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(u8(r.m->tb.TxtM[1]), "keep");  // nothing committed
}

TEST(BinaryMemories, LoadSaveCopyClear) {
    FilesRun r;
    // The bytes include NUL, 0xFF, CR LF and 0x1A, so any text handling or truncation would change
    // them.
    std::string bytes("\x00\x01\xff\r\n\x1a", 6);
    r.write("b.bin", bytes);
    r.write("long.bin", std::string(100, 'z'));
    r.write("empty.bin", "");
    r.m->MemJ[1] = u"b.bin";
    r.m->MemJ[2] = u"long.bin";
    r.m->MemJ[3] = u"empty.bin";
    r.run("%JFL1B2\n");
    EXPECT_EQ(r.files.bin[2].data, bytes);
    EXPECT_EQ(r.files.bin[2].size, 6);
    EXPECT_TRUE(r.files.bin[2].set);
    EXPECT_EQ(r.caption(LblId::L4), r.path("b.bin") + " (BnryM2)");
    // Saving over the 100-byte file leaves it exactly 6 bytes long.
    r.run("%JFS2B2\n");  // over a longer file: exactly the memory's bytes
    EXPECT_EQ(r.read("long.bin"), bytes);
    EXPECT_EQ(u8(r.files.bin[2].name), r.path("long.bin"));
    // The failed load leaves BnryM2 as it was.
    r.run("%JFL3B2\n");  // an empty file cannot be loaded
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.m->err.lastReportKind, u"OnEr");
    EXPECT_EQ(r.files.bin[2].data, bytes);

    // BnryM0Cpy(3) copies slot 0, with its name, into slot 3. With slot 0 empty it only posts a
    // message.
    r.files.BnryM0Cpy(3);
    EXPECT_EQ(r.caption(LblId::L2), "BnryM0 にデータがない");
    r.run("%JFL1B0\n");
    r.files.BnryM0Cpy(3);
    EXPECT_EQ(r.files.bin[3].data, bytes);
    EXPECT_EQ(r.files.bin[3].name, r.files.bin[0].name);
    r.run("%BM3C\n");
    EXPECT_FALSE(r.files.bin[3].set);
    EXPECT_EQ(r.caption(LblId::L2), "BnryM3をクリアー");
    // Saving from a cleared slot writes nothing and sets X = 0.
    r.run("%JFS1B3\n");
    EXPECT_EQ(r.m->X(), 0);
    EXPECT_EQ(r.caption(LblId::L2), "BnryM3 にデータがない");
    r.files.bin[6].set = true;
    // Without a number, %BMC clears slot 0 but not slot 6.
    r.run("%BMC\n");
    EXPECT_FALSE(r.files.bin[0].set);
    EXPECT_TRUE(r.files.bin[6].set);  // picture slots stay
}

TEST(BinaryMemories, Display) {
    FilesRun r;
    r.write("a.TXT", "\x82\xa0\r\n");
    r.write("m.mp3", "ID3");
    fs::create_directory(r.path("my.dir"));
    r.write("my.dir/a.txt", "x");
    // BnryFOpnTr fills a slot straight from a path, without running a program.
    ASSERT_TRUE(r.files.BnryFOpnTr(0, u16(r.path("a.TXT"))));
    ASSERT_TRUE(r.files.BnryFOpnTr(1, u16(r.path("m.mp3"))));
    ASSERT_TRUE(r.files.BnryFOpnTr(2, u16(r.path("my.dir/a.txt"))));
    // A text type is shown in the data box through BnryTemp.TXT, converted from CP932.
    r.files.BnryMmryShw(0, false);
    EXPECT_EQ(u8(r.ui.data), "あ\r\n");
    EXPECT_EQ(u8(r.m->tb.DtTxtBxName).substr(u8(r.m->tb.DtTxtBxName).size() - 12), "BnryTemp.TXT");
    r.files.BnryMmryShw(1, false);
    EXPECT_EQ(r.caption(LblId::L2), "処理できないファイルタイプ");
    // With true, the unsupported type is handed to the desktop, which starts xdg-open.
    r.files.BnryMmryShw(1, true);
    ASSERT_EQ(r.desk.started.size(), 1u);
    EXPECT_EQ(u8(r.desk.started[0][0]), "xdg-open");
    r.files.BnryMmryShw(2, false);  // a dotted folder does not decide the type
    EXPECT_EQ(u8(r.ui.data), "x");
    r.files.BnryMShwPrompt(u"4", false);  // ignored
    r.files.BnryMShwPrompt(u"9", false);  // BnryM3
    EXPECT_EQ(r.caption(LblId::L2), "BnryM3 にデータがない");
    struct stat st {};
    // The binary temporary folder must be readable only by its owner, mode 0700.
    ASSERT_EQ(::stat(u8(r.files.binaryTempDir()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The command line is split on blanks with double quotes grouping words. Shell signs such as ;, $(
// ), backticks, | and > reach the program as plain arguments. The trailing "2#" is left out of
// argv and sets the layout to 2.
TEST(Launch, CommandLinesHaveNoShell) {
    FilesRun r;
    r.m->MemA[3] = u"\"prog\" a;b '$(rm -rf x)' \"c d\" `e` | f > g 2#";
    r.run("%A3\n");
    ASSERT_EQ(r.desk.started.size(), 1u);
    std::vector<std::string> argv;
    for (auto& a : r.desk.started[0]) argv.push_back(u8(a));
    EXPECT_EQ(argv, (std::vector<std::string>{"prog", "a;b", "'$(rm", "-rf", "x)'", "c d", "`e`", "|", "f", ">", "g"}));
    EXPECT_EQ(r.desk.lastLayout, 2);
    r.m->MemA[4] = u"missing-program x";
    r.m->MemN[9] = 4;
    // N9 = 4 makes %AN9 use MemA[4]. A missing program sets X = 0 and the run goes on.
    r.run("%AN9 7n1");  // not found: X = 0, the run goes on
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.m->MemN[1], 7);
    EXPECT_EQ(r.caption(LblId::L2), "ファイルが見つからない");
}

// With answerYes false, "%WSD" records no session request. With it true, "%WRB" records Reboot.
// "%E" ends the run without failure and asks the desktop to quit once.
TEST(Launch, SessionEndAndQuit) {
    FilesRun r;
    r.desk.answerYes = false;
    r.run("%WSD 5n1");  // answered No: the run goes on
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.m->MemN[1], 5);
    EXPECT_EQ(r.files.sessionRequest, SessionRequest::None);
    r.desk.answerYes = true;
    r.run("%WRB 1");
    EXPECT_EQ(r.files.sessionRequest, SessionRequest::Reboot);
    r.run("%E 5n2");
    EXPECT_EQ(r.m->MemN[2], 0);  // the run ended at %E
    EXPECT_EQ(r.desk.quits, 1);
    EXPECT_FALSE(r.failed());
}

TEST(Recording, Destinations) {
    FilesRun r;
    r.m->MemN[1] = 12;
    struct {
        const char* dest;
        bool file;
        bool pending;
    } cases[] = {
        {"M", false, true}, {"T", false, true}, {"F", true, false}, {"TF", true, false}, {"Z", false, false},
    };
    // M and T leave dataRecOn set, F and TF write MmDtTmp.TXT, and Z does neither.
    for (auto& c : cases) {
        // Removing the file first makes the exists check show only this case's destination.
        std::filesystem::remove(r.path("MmDtTmp.TXT"));
        r.m->cfg.MDtRc = u"MN,0,80,D,RS,L,0," + u16(c.dest);
        // TxtM1 and the data box are emptied so each comparison sees only this dump.
        r.m->tb.TxtM[1].clear();
        r.ui.data.clear();
        r.run("1P1*N 5n2");  // the run goes on after the dump
        ASSERT_FALSE(r.failed()) << c.dest << r.report();
        EXPECT_EQ(r.m->MemN[2], 5);
        const std::string clc = u8(r.m->ClcDt);
        EXPECT_EQ(r.exists("MmDtTmp.TXT"), c.file) << c.dest;
        if (c.file) EXPECT_EQ(r.read("MmDtTmp.TXT"), clc);
        EXPECT_EQ(r.m->dataRecOn, c.pending) << c.dest;
        if (std::string(c.dest) == "M") {
            EXPECT_EQ(u8(r.m->tb.TxtM[1]), clc);
            EXPECT_EQ(u8(r.m->tb.TxtMName[1]), "M1Dt.TXT");
        }
        if (std::string(c.dest) == "T") EXPECT_EQ(u8(r.ui.data), clc);
    }
    // A symbolic link in the record file's place is replaced, never followed.
    r.write("target", "keep");
    std::filesystem::remove(r.path("MmDtTmp.TXT"));
    // A link in place of MmDtTmp.TXT must be replaced by a real file, and its target must keep
    // "keep".
    std::filesystem::create_symlink(r.path("target"), r.path("MmDtTmp.TXT"));
    r.m->cfg.MDtRc = u"MN,0,80,D,RS,L,0,F";
    r.run("1P1*N");
    EXPECT_EQ(r.read("target"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(r.path("MmDtTmp.TXT")));
    EXPECT_EQ(u8(r.files.recordFile), r.path("MmDtTmp.TXT"));
}

}  // namespace miqor::test
