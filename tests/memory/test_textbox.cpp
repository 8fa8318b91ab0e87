// The text boxes and the text memories as the machine operates them.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Prompt.h"
#include "memory/FileIO.h"
#include "support/TestRun.h"

using namespace miqor;
using miqor::test::TestRun;

namespace {
// n lines "line i" with CR LF.
std::u16string lines(int n) {
    std::u16string t;
    for (int i = 0; i < n; ++i) t += u16("line " + std::to_string(i)) + u"\r\n";
    return t;
}
std::string tempPath(const char* name) { return std::string("/tmp/miqor-tb-") + std::to_string(getpid()) + name; }
}  // namespace

TEST(MainText, PagesJoinBackAndSwitchingDoesNotCountAsAChange) {
    TestRun t;
    Machine& m = *t.m;
    // TxtEx is the page size in characters.
    m.cfg.TxtEx = 1000;
    m.tb.TFXAll = lines(600);  // about 6000 characters
    m.tb.Txt32K01Rc();
    ASSERT_EQ(m.tb.TFXPage, 1);
    EXPECT_EQ(m.tb.TFXPageN, static_cast<Long>((m.tb.TFXAll.size() + 999) / 1000));
    // A page may run one character past TxtEx so that a CR and its LF stay on the same page.
    EXPECT_LE(t.ui.main.size(), 1001u);
    const std::u16string whole = m.tb.TFXAll;
    // The flag is set before the page keys and checked afterwards, so switching pages must not
    // clear it.
    m.tb.TFXChng = true;
    for (int k : {1, 1, 3, 0, 2}) {
        m.tb.pageKey(k, false);
        EXPECT_EQ(m.tb.TFXFront + t.ui.main + m.tb.TFXRear, whole);
        // each page ends with a whole line
        EXPECT_TRUE(t.ui.main.size() >= 2 && t.ui.main.substr(t.ui.main.size() - 2) == u"\r\n");
        // Front length is (page − 1) × TxtEx minus TFXPageSft, the step back to just after the
        // previous page's last line end. For example, with a line end at 990 on page 1, page 2
        // starts 9 characters early.
        EXPECT_EQ(static_cast<Long>(m.tb.TFXFront.size()), (m.tb.TFXPage - 1) * m.cfg.TxtEx - m.tb.TFXPageSft);
    }
    EXPECT_TRUE(m.tb.TFXChng);
    // An edit on page 2 is in the joined text; the caret keeps its place.
    m.tb.pageKey(1, false);
    ASSERT_EQ(m.tb.TFXPage, 2);
    t.ui.main.insert(0, u"NEW");
    t.ui.setCaret(3);
    // absCaret is the caret's place in the whole text; since the caret sits 3 after the start of
    // "NEW", NEW begins at caretAbs − 3.
    Long caretAbs = m.tb.absCaret();
    // Joining the edited page back into TFXAll grows the text by exactly the 3 inserted characters
    // and leaves the caret where it was.
    ASSERT_TRUE(m.tb.Txt32KRcCrsr());
    EXPECT_EQ(m.tb.TFXAll.find(u"NEW"), static_cast<size_t>(caretAbs - 3));
    EXPECT_EQ(m.tb.absCaret(), caretAbs);
    EXPECT_EQ(m.tb.TFXAll.size(), whole.size() + 3);
}

TEST(MainText, ARunSeesAllPagesAndStartsAtTheCaret) {
    TestRun t;
    Machine& m = *t.m;
    m.cfg.TxtEx = 1000;
    // A ';' line of 1500 characters pushes "12+3=" onto a later page, so X() being 15 shows the
    // run read the joined text.
    m.tb.TFXAll = u";" + std::u16string(1500, u'c') + u"\r\n12+3=";
    m.tb.Txt32K01Rc();
    m.tb.pageKey(3, false);
    m.StartVB();
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 15);
    // Start at the caret: before "3=" on the last page.
    m.cfg.PgStP = 1;
    t.ui.setCaret(static_cast<int32_t>(t.ui.main.find(u"3=")));
    m.StartVB();
    EXPECT_EQ(m.X(), 3);
}

TEST(DataText, ShowAMemoryAndAppendItBack) {
    TestRun t;
    Machine& m = *t.m;
    std::u16string text;
    while (text.size() < 25000) text += u"0123456789abcdefghi\r\n";  // lines of 21
    text.resize(25000);
    m.tb.TxtM[2] = text;
    m.tb.TxtMName[2] = u"/x/t.txt";
    m.tb.MShwDTxt(2);
    size_t box = t.ui.data.size();
    EXPECT_GE(box, 19900u - 1);
    EXPECT_LE(box, 20100u);
    // The box stops before a line's CR, so DtTxtRear begins with that CR and box + rear rebuilds
    // the text.
    EXPECT_EQ(text[box], u'\r');  // the tail starts with the CR of the last shown line
    EXPECT_EQ(t.ui.data + m.tb.DtTxtRear, text);
    EXPECT_EQ(t.caption(LblId::L4), "/x/t.txt (DtTxtBx)");
    EXPECT_EQ(t.caption(LblId::L2), "[TxtM2]  DtTxtBx にコピー");
    // The expected result is the whole text, so the append takes both the box and DtTxtRear.
    m.tb.MAddDtTxt(1);
    EXPECT_EQ(m.tb.TxtM[1], text);
}

TEST(TextMemories, OperationsAndMessages) {
    TestRun t;
    Machine& m = *t.m;
    t.ui.setMainText(u"abc");
    // Copying the main text into memory 1 also gives it the name Tmp1.TXT.
    m.tb.MRcTxt(1);
    EXPECT_EQ(m.tb.TxtM[1], u"abc");
    EXPECT_EQ(m.tb.TxtMName[1], u"Tmp1.TXT");
    EXPECT_EQ(t.caption(LblId::L2), "TxtM1 = Tmp1.TXT");

    m.tb.TxtM[0].clear();
    // Copying from an empty TxtM0 only reports; the target memory stays empty.
    m.tb.TxtM0Cpy(2);
    EXPECT_EQ(t.caption(LblId::L2), "TxtM0 にデータがない");
    EXPECT_TRUE(m.tb.TxtM[2].empty());

    t.ui.clipboard = u"clip";
    m.tb.MCpyClpb(3);
    // MCpyClpb replaces and MAddClpb appends, hence "clipclip".
    m.tb.MAddClpb(3);
    EXPECT_EQ(m.tb.TxtM[3], u"clipclip");
    EXPECT_EQ(m.tb.TxtMName[3], u"ClpbrdCpy.TXT");
    m.tb.ClpbCpyM(1);
    EXPECT_EQ(t.ui.clipboard, u"abc");

    m.tb.MShwTxt(3);
    EXPECT_EQ(t.ui.main, u"clipclip");
    EXPECT_EQ(m.tb.TxtBxName, u"ClpbrdCpy.TXT");
    EXPECT_EQ(t.caption(LblId::L2), "ClpbrdCpy.TXT  ( TxtM3 )");

    t.ui.data = u"D1";
    // The exchange swaps both the texts and the names of the main box and the data box.
    m.tb.DtTxtExchngTxt();
    EXPECT_EQ(t.ui.main, u"D1");
    EXPECT_EQ(t.ui.data, u"clipclip");
    EXPECT_EQ(m.tb.DtTxtBxName, u"ClpbrdCpy.TXT");

    m.tb.TxtMINI();
    for (auto& s : m.tb.TxtM) EXPECT_TRUE(s.empty());
    EXPECT_EQ(t.caption(LblId::L2), "テキストメモリ(TxtM0～3)を消去");

    // The prompt numbers: |value| rounded, at most 3.
    struct P {
        const char16_t* text;
        int n;
    } prompts[] = {{u"7", 3}, {u"-2", 2}, {u"0", 0}, {u" 1", 1}, {u"x", 0}};
    // Negative numbers count by their absolute value, and a text that is not a number gives 0.
    for (auto& p : prompts) EXPECT_EQ(promptMemoryNo(p.text), p.n) << u8(p.text);
    // Signs are dropped, and reading stops at the first piece that is not a number.
    EXPECT_EQ(promptNumbers(u"1.5, -2,3 rest"), (std::vector<double>{1.5, 2, 3}));
    PromptModes modes;
    std::u16string got;
    modes.add(u"MTxtShw", [&](const std::u16string& s) { got = s; });
    EXPECT_TRUE(modes.apply(u"MTxtShw", u"2"));
    // apply returns false for a mode name that was never added.
    EXPECT_FALSE(modes.apply(u"Other", u"2"));
    EXPECT_EQ(got, u"2");
}

TEST(TextMemories, FilesLoadAndSaveAndAFailedLoadChangesNothing) {
    TestRun t;
    Machine& m = *t.m;
    const std::string good = tempPath("good.txt"), bad = tempPath("bad.txt"), out = tempPath("out.txt");
    const std::string bytes = "\x82\xa0\x82\xa2\r\nabc\r\n";
    std::ofstream(good, std::ios::binary) << bytes;
    // 0x82 needs a trail byte, and 0x20 cannot be one, so this file is not CP932.
    std::ofstream(bad, std::ios::binary) << std::string("\x82\x20\x00", 3);
    // The longer existing content checks that saving cuts the file to the new length.
    std::ofstream(out, std::ios::binary) << std::string(5000, 'z');

    ASSERT_TRUE(m.tb.TxtFMOpnTr(1, u16(good)));
    EXPECT_EQ(m.tb.TxtM[1], u"あい\r\nabc\r\n");
    EXPECT_EQ(m.tb.TxtMName[1], u16(good));
    EXPECT_EQ(t.caption(LblId::L2), "11[B]");
    EXPECT_EQ(t.caption(LblId::L4), good + " (TxtM1)");

    EXPECT_FALSE(m.tb.TxtFMOpnTr(1, u16(bad)));
    // None of the failed loads changes the memory or its name.
    EXPECT_EQ(t.errMsgLine(), "標準のテキストファイルでない");
    EXPECT_EQ(m.tb.TxtM[1], u"あい\r\nabc\r\n");
    EXPECT_EQ(m.tb.TxtMName[1], u16(good));
    EXPECT_FALSE(m.tb.TxtFMOpnTr(1, u16(tempPath("missing.txt"))));
    EXPECT_EQ(t.errMsgLine(), "ファイルが見つからない");
    EXPECT_EQ(m.tb.TxtMName[1], u16(good));
    // A FIFO is refused at once instead of waiting for a writer.
    const std::string fifo = tempPath("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(m.tb.TxtFMOpnTr(1, u16(fifo)));
    EXPECT_EQ(t.errMsgLine(), "ファイルが見つからない");
    EXPECT_EQ(m.tb.TxtM[1], u"あい\r\nabc\r\n");
    unlink(fifo.c_str());

    // Saving over a longer file leaves exactly the text.
    ASSERT_TRUE(m.tb.TxtFMSvTr(1, u16(out)));
    std::string back;
    ASSERT_TRUE(readWholeFile(out, back));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(m.tb.TxtMName[1], u16(out));
    EXPECT_FALSE(m.tb.TxtFMSvTr(2, u16(out)));
    // An empty memory is not saved, and a message names it.
    EXPECT_EQ(t.caption(LblId::L2), "TxtM2 に文字がない");
    unlink(good.c_str());
    unlink(bad.c_str());
    unlink(out.c_str());
}

TEST(TextMemories, MenuGuard) {
    TestRun t;
    Machine& m = *t.m;
    EXPECT_TRUE(m.menuOpBegin());
    // menuOpBegin refuses while an operation is running, until menuOpEnd releases it.
    EXPECT_FALSE(m.menuOpBegin());  // busy
    m.menuOpEnd();
    t.ui.setMainText(u"1,2");
    t.ui.setCaret(0);
    m.StartVB();
    // "1,2" makes the run halt with VBCode, and that halt still allows menu operations.
    ASSERT_EQ(m.HLTON, Hlt::VBCode);
    EXPECT_TRUE(m.menuOpBegin());  // a code halt allows menu operations
    m.menuOpEnd();
    // Passing true asks for the program to be ended first, so it fails and shows that message.
    EXPECT_FALSE(m.menuOpBegin(true));
    EXPECT_EQ(t.caption(LblId::L2), "プログラムの終了が必要");
    m.HLTON = Hlt::FrmKey;
    // A FrmKey halt refuses menu operations.
    EXPECT_FALSE(m.menuOpBegin());
}
