// The word readers, "%" reading and the control words.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FilesRun.h"
#include "engine/Words.h"

namespace miqor::test {

// ---- word readers ----------------------------------------------------------

struct ReaderCase {
    const char* text;  // program text; the reader starts on its first character
    int reader;        // 1 ChrTr1(']'), 2 ChrTr2(' ', ','), 0 ChrTrL
    const char16_t* lineEnd;
    const char16_t* endMode;
    const char* word;  // expected word, or nullptr for an error
    const char* msg;   // error text (or the Lbl4 text of a quiet empty word)
    int pgPt;          // PgPt after a successful read
};

TEST(WordReaders, Table) {
    const ReaderCase cases[] = {
        {"%ab]x", 1, u"N", u"ED", "ab", "", 4},
        {"%a\r\nb]", 1, u"N", u"ED", "a\r\nb", "", 6},
        {"%a\r\nb]", 1, u"Er", u"ED", nullptr, "]がない", 0},
        {"%a\r\nb]", 1, u"Sr", u"ED", "a", "", 3},
        {"%ab", 1, u"N", u"ED", nullptr, "]がない", 0},
        {"%ab", 1, u"N", u"N", "ab", "", 4},
        {"%]", 1, u"N", u"ED", nullptr, "]の前に文字がない", 0},
        {"%]", 1, u"N", u"N", "", "]の前に文字がない", 0},
        {"%MC x", 2, u"Sr", u"ED", "MC", "", 4},
        {"%MC,x", 2, u"Sr", u"ED", "MC", "", 4},
        {"%MC", 2, u"Sr", u"ED", nullptr, "空白 or ,がない", 0},
        {"% x", 2, u"Sr", u"ED", nullptr, "空白 or ,の前に文字がない", 0},
        {"%line one\r\nx", 0, u"N", u"E", "line one", "", 10},
        {"%\r\nx", 0, u"N", u"E", "", "改行の前に文字がない", 0},
        {"%no end", 0, u"N", u"E", nullptr, "改行がない", 0},
        {"%a\rb\r\n", 0, u"N", u"E", "a\rb", "", 5},
    };
    for (const auto& c : cases) {
        TestRun r;
        Machine& m = *r.m;
        m.PgTxt = u16(c.text);
        m.PgLen = static_cast<Long>(m.PgTxt.size());
        m.PgPt = 1;
        m.err.ErrMsg.clear();
        r.ui.captions.clear();
        Word w = c.reader == 1   ? ChrTr1(m, 1, 0, u']', c.lineEnd, c.endMode)
                 : c.reader == 2 ? ChrTr2(m, 1, 0, u' ', u',', c.lineEnd, c.endMode)
                                 : ChrTrL(m, 1, 0, c.endMode);
        SCOPED_TRACE(c.text);
        if (!c.word) {
            EXPECT_FALSE(w.ok);
            EXPECT_EQ(r.errMsgLine(), c.msg);
            continue;
        }
        EXPECT_TRUE(w.ok);
        EXPECT_EQ(u8(w.text), c.word);
        if (*c.msg) EXPECT_EQ(r.caption(LblId::L4), c.msg);
        else EXPECT_EQ(m.PgPt, c.pgPt);
    }
}

TEST(WordReaders, TerminatorNames) {
    EXPECT_EQ(u8(terminatorName(u' ')), "空白");
    EXPECT_EQ(u8(terminatorName(u'\u3000')), "空白(日本字)");
    EXPECT_EQ(u8(terminatorName(u'\t')), "タブ");
    EXPECT_EQ(u8(terminatorName(u'&')), "＆");
    EXPECT_EQ(u8(terminatorName(u']')), "]");
}

// ---- "%" reading and the machine's rows --------------------------------------

TEST(Control, ReadingTheWord) {
    FilesRun r;
    r.m->MemM[5] = 7;
    r.run("%MC\n1");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.m->MemM[5], 0);
    EXPECT_EQ(r.caption(LblId::L2), "Mメモリを消去");

    r.m->MemM[5] = 7;
    r.run("%MC,2");  // the comma after the word halts; the halt is released
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.m->MemM[5], 0);
    EXPECT_EQ(r.m->X(), 2);

    r.run("1%");
    EXPECT_EQ(r.errMsgLine(), "空白 or ,がない");
    r.run("1% 2");
    EXPECT_EQ(r.errMsgLine(), "空白 or ,の前に文字がない");
    r.run("%XY 1");
    EXPECT_EQ(r.errMsgLine(), "%_");
    r.run("0P0;hello\n1");  // the line reader of P;
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.prints().front(), "hello");
}

TEST(Control, MemoryAndTextRows) {
    FilesRun r;
    r.ui.clipboard = u"clip";
    r.ui.data = u"data";
    r.m->tb.TxtM[2] = u"two";
    // Target first: M1D copies the data box into TxtM1; CM2 puts TxtM2 on the clipboard.
    r.run("%M1D %m1C %CM2 %M3C 1");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(u8(r.m->tb.TxtM[1]), "dataclip");
    EXPECT_EQ(u8(r.ui.clipboard), "two");
    EXPECT_EQ(u8(r.m->tb.TxtM[3]), "two");
    EXPECT_EQ(u8(r.m->tb.TxtMName[3]), "ClpbrdCpy.TXT");
    r.run("%DCb %dCb 1");
    EXPECT_EQ(u8(r.ui.data), "twotwo");
    r.m->MemJ[7] = u"x";
    r.m->MemN[3] = 4;
    r.run("%JC %NC 1");
    EXPECT_TRUE(r.m->MemJ[7].empty());
    EXPECT_EQ(r.m->MemN[3], 0);
    r.run("%TM3C %D0 1");
    EXPECT_TRUE(r.m->tb.TxtM[3].empty());
    EXPECT_FALSE(r.ui.dataVisible);
    r.run("%TC 1");
    EXPECT_EQ(r.errMsgLine(), "プログラム処理中は無効");
}

TEST(Control, SubsystemWordsWithoutOwnerAreUnknown) {
    TestRun r;  // no Files subsystem
    r.run("%CR 1");
    EXPECT_EQ(r.errMsgLine(), "%_");
    r.run("%JFD1 1");
    EXPECT_EQ(r.errMsgLine(), "%_");
}

}  // namespace miqor::test
