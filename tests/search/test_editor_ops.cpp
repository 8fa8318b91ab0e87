// Cursor display, moves, records, fixed-width lines, CSV and comparison.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Fixture.h"
#include "settings/Settings.h"

using namespace miqor;
using namespace miqor::test;

using EditorOps = EditFixture;

TEST_F(EditorOps, CursorDisplayOnPages) {
    // 300 lines of "ab\r\n" (1200 characters) in pages of 1000.
    std::u16string t;
    for (int i = 0; i < 300; ++i) t += u"aあ\r\n";
    show(t, 1000);
    ASSERT_EQ(m.tb.TFXPageN, 2);
    struct Case {
        int64_t p0;
        std::string text;
    } cases[] = {
        {0, "1[字]  1[行]  1[列]  1/2[P]"},
        {1, "2[字]  1[行]  2[列]  1/2[P]"},
        {2, "3[字]  1[行]  4[列]  1/2[P]"},  // after a double-byte character
        {4, "5[字]  2[行]  1[列]  1/2[P]"},
        {1001, "1002[字]  251[行]  2[列]  2/2[P]"},  // line count continues on page 2
        {1200, "1201[字]  301[行]  1[列]  2/2[P]"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.p0);
        // moveTo refreshes L1 itself, so these cases need no CrsrPtShw call.
        maintext::moveTo(m, c.p0);
        EXPECT_EQ(lbl(LblId::L1), c.text);
    }
    // With the changed flag set, CrsrPtShw appends 変更あり to the position of the last case, 1200.
    m.tb.TFXChng = true;
    ed.CrsrPtShw(m);
    EXPECT_EQ(lbl(LblId::L1), "1201[字]  301[行]  1[列]  2/2[P]  変更あり");
}

// Lines of "abc\r\n" are five characters. CrMvJ takes a 1-based character number (1203 gives caret
// 1202, on page 2), and CrMvG takes a line number (250 gives 249 × 5). Both clamp past the end to
// 1500.
TEST_F(EditorOps, MovesByCharacterLineAndPage) {
    std::u16string t;
    for (int i = 0; i < 300; ++i) t += u"abc\r\n";  // 1500 characters
    show(t, 1000);
    ed.CrMvJ(m, 0);
    EXPECT_EQ(caret(), 0);
    ed.CrMvJ(m, 1203);
    EXPECT_EQ(caret(), 1202);
    EXPECT_EQ(m.tb.TFXPage, 2);
    ed.CrMvJ(m, 99999);
    EXPECT_EQ(caret(), 1500);
    ed.CrMvG(m, 1);
    EXPECT_EQ(caret(), 0);
    ed.CrMvG(m, 250);
    EXPECT_EQ(caret(), 249 * 5);
    ed.CrMvG(m, 1000);
    EXPECT_EQ(caret(), 1500);
    ed.CrMvP(m, 2);
    EXPECT_EQ(m.tb.TFXPage, 2);
    // m.ui.caret() is the caret within the shown page, and CrMvP puts it at that page's start.
    EXPECT_EQ(m.ui.caret(), 0);
    ed.CrMvP(m, 9);  // clamped
    EXPECT_EQ(m.tb.TFXPage, 2);
    ed.CrMvP(m, 1);
    EXPECT_EQ(caret(), 0);
    // The prompts read |X| rounded and report in Lbl3.
    ed.InptCrMvJ(m);
    EXPECT_EQ(ed.promptMode, u"CrMvJ");
    EXPECT_EQ(lbl(LblId::L2), "カーソル移動[字数]  ⇒  1～X, Enterキー");
    ed.prompt(m, u"CrMvJ", u"-7");
    EXPECT_EQ(caret(), 6);
    EXPECT_EQ(lbl(LblId::L3), "[字数]  7");
    ed.prompt(m, u"CrMvG", u"3");
    EXPECT_EQ(caret(), 10);
    EXPECT_EQ(lbl(LblId::L3), "[行数]  3");
}

// In "ab\r\ncdあef\r\ng", caret 8 follows "cdあe". c, d and e take one byte each and あ takes two,
// making 5 bytes, so this is byte column 6 and character number 9.
TEST_F(EditorOps, RecordsOfThreeKinds) {
    show(u"ab\r\ncdあef\r\ng");
    maintext::moveTo(m, 8);  // line 2, after "cdあe": byte column 6
    KeyChord k;
    parseKeyChord(u"Alt+3", k);
    ed.key(m, k);
    EXPECT_EQ(ed.CrsJ[3], 9);
    EXPECT_EQ(lbl(LblId::L2), "字数  M3 = 9");
    // nextKind steps the kind from characters to lines and then to byte columns. A third step
    // returns to characters, so Ctrl+3 below recalls CrsJ[3] = 9, which is caret 8.
    ed.nextKind(m);
    EXPECT_EQ(lbl(LblId::LCrMv), "行数");
    ed.recordPos(m, 4);
    EXPECT_EQ(ed.CrsG[4], 2);
    ed.nextKind(m);
    ed.recordPos(m, 5);
    EXPECT_EQ(ed.CrsR[5], 6);
    maintext::moveTo(m, 0);
    parseKeyChord(u"Ctrl+5", k);
    ed.key(m, k);  // byte column 6 within line 1: its end
    EXPECT_EQ(caret(), 2);
    EXPECT_EQ(lbl(LblId::L2), "列数  6 ( M5 )");
    ed.nextKind(m);
    parseKeyChord(u"Ctrl+3", k);
    ed.key(m, k);
    EXPECT_EQ(caret(), 8);
    ed.CrsrPtRcPrompt(m);
    ed.prompt(m, u"CrsrPtRc", u"12");  // outside 0..9: record 1
    // The record uses the character kind that is current after the third nextKind, so caret 8 is
    // stored as 9.
    EXPECT_EQ(ed.CrsJ[1], 9);
}

// Width 4 rebreaks "abc\r\ndef" as "abcd\r\nef" and moves the caret to 0. The width-100 call
// leaves the text as it is. A single undo then returns to the original with caret 3, so that call
// recorded no undo step.
TEST_F(EditorOps, FixedWidthLinesAreOneUndoStep) {
    show(u"abc\r\ndef");
    maintext::moveTo(m, 3);
    ed.InptCRLFPt(m);
    ed.prompt(m, u"CRLFPt", u"4");
    EXPECT_EQ(all(), u"abcd\r\nef");
    EXPECT_TRUE(m.tb.TFXChng);
    EXPECT_EQ(caret(), 0);
    ed.prompt(m, u"CRLFPt", u"100");
    EXPECT_EQ(all(), u"abcd\r\nef");
    ed.undo(m);
    EXPECT_EQ(all(), u"abc\r\ndef");
    EXPECT_EQ(caret(), 3);
}

TEST_F(EditorOps, CsvMoveAndItsMessages) {
    show(u"a,b,c\r\n1,2,3\r\n");
    ed.prompt(m, u"CVSFldMv", u"1,3");
    EXPECT_EQ(all(), u"b,c,a\r\n2,3,1\r\n");
    EXPECT_EQ(lbl(LblId::L2), "列移動終了");
    ed.prompt(m, u"CVSFldMv", u"1 3");
    EXPECT_EQ(lbl(LblId::L2), ",がない");
    ed.prompt(m, u"CVSFldMv", u"0,3");
    EXPECT_EQ(lbl(LblId::L2), "0＜列順位 ");
    show(u"a,b,c\r\n1,2");
    ed.prompt(m, u"CVSFldMv", u"3,1");
    EXPECT_EQ(all(), u"a,b,c\r\n1,2");  // nothing changed
    EXPECT_EQ(caret(), 7);              // at the failing line
    EXPECT_EQ(lbl(LblId::L2), "移動元が列数を超えている  2行");
}

TEST_F(EditorOps, Comparison) {
    show(u"x\r\ny\r\nz");
    m.tb.DTxt32Rc(u"x\r\nY\r\nz\r\nw");
    ed.CmprsnTr(m);
    EXPECT_EQ(caret(), 3);  // line 2
    EXPECT_EQ(r.prints(), (std::vector<std::string>{"データテキストボックス", "2行", "Y"}));
    ed.CmprsnNext(m);
    EXPECT_EQ(r.prints().back(), "w");
    EXPECT_EQ(r.prints()[r.prints().size() - 2], "4行");
    ed.CmprsnNext(m);
    EXPECT_EQ(r.prints().back(), "比較終了 [4行]");
    m.tb.DTxt32Rc(u"x\r\ny\r\nz");
    ed.CmprsnTr(m);
    EXPECT_EQ(r.prints().back(), "比較終了 3行まで同じ");
    m.tb.DTxt32Rc(u"");
    ed.CmprsnTr(m);
    EXPECT_EQ(r.errMsgLine(), "データテキストボックスにデータがない");
}

// toggleInsert switches to overwrite. A printable key replaces the character under the caret and a
// tab never does. A wide character replaces only when it comes from the input method. At a line
// end (caret 2, before \r\n) nothing is replaced.
TEST_F(EditorOps, OverwriteRules) {
    show(u"ab\r\n");
    ed.toggleInsert(m);
    EXPECT_EQ(lbl(LblId::L5), "上書");
    m.ui.setCaret(0);
    EXPECT_TRUE(ed.overwrites(m, u'x', false));
    EXPECT_FALSE(ed.overwrites(m, u'\t', false));
    EXPECT_FALSE(ed.overwrites(m, u'あ', false));  // a character key only with the input method
    EXPECT_TRUE(ed.overwrites(m, u'あ', true));
    m.ui.setCaret(2);
    EXPECT_FALSE(ed.overwrites(m, u'x', false));  // at a line end: inserted
}

TEST_F(EditorOps, ControlWords) {
    std::u16string t;
    for (int i = 0; i < 300; ++i) t += u"abc\r\n";
    show(t, 1000);
    m.X() = 2.5;  // halves to even
    EXPECT_TRUE(ed.control(m, u"CP"));
    EXPECT_EQ(m.tb.TFXPage, 2);
    EXPECT_EQ(m.ui.caret(), 0);
    m.X() = -11;
    ed.control(m, u"CJ");
    EXPECT_EQ(caret(), 10);
    m.X() = 3;
    ed.control(m, u"CG");
    EXPECT_EQ(caret(), 10);
    ed.CrsG[7] = 5;
    ed.control(m, u"CG7");
    EXPECT_EQ(caret(), 20);
    ed.CrsJ[0] = 2;
    ed.control(m, u"CJ0");
    EXPECT_EQ(caret(), 1);
    EXPECT_FALSE(ed.control(m, u"CX"));
    // TC is refused while a program runs, and it empties the text when the machine is idle.
    m.PgON = Pg::On;
    ed.control(m, u"TC");
    EXPECT_EQ(lbl(LblId::L2), "プログラム処理中は無効");
    m.PgON = Pg::Idle;
    ed.control(m, u"TC");
    EXPECT_EQ(all(), u"");
}

// The kind and the records are settings: read from QOR.INI, changed by "#",
// and written back by the settings' record.
TEST_F(EditorOps, RecordsAndTheirKindLiveInTheSettingsFile) {
    namespace fs = std::filesystem;
    // A folder per process id keeps separate runs of this test apart.
    const fs::path dir = fs::temp_directory_path() / ("miqor-crs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path ini = dir / "QOR.INI";
    std::ofstream(ini, std::ios::binary) << "[Main]\r\nCrsMv=G\r\n[CrPtG]\r\nCrsG2=2\r\n[CrPtJ]\r\nCrsJ7=3\r\n";
    {
        Settings st(m, ini.string(), u"/home/u");
        ASSERT_TRUE(st.INILoad());
        show(u"ab\r\ncd\r\nef");
        ed.key(m, key(u"Ctrl+2"));  // line 2
        EXPECT_EQ(caret(), 4);
        EXPECT_EQ(lbl(LblId::L2), "行数  2 ( M2 )");
        ed.recordPos(m, 4);  // line 2 again, into CrsG4
        EXPECT_EQ(st.crsPreset(u'G', 4), 2);
        ed.nextKind(m);  // G → R, a current setting
        EXPECT_EQ(st.text(u"CrsMv"), u"R");
        r.run("#CrsMv;J\n");  // a program's change reaches the editor
        EXPECT_EQ(ed.CrsMv, u'J');
        show(u"ab\r\ncd\r\nef");
        // CJ7 reads CrsJ7 = 3 from the file, giving caret 2.
        ed.control(m, u"CJ7");  // the record read from the file
        EXPECT_EQ(caret(), 2);
        std::string js;
        ed.json(js);
        // Index 2 holds the file's value and index 4 the one recorded above.
        EXPECT_NE(js.find("\"CrsG\":[0,0,2,0,2,"), std::string::npos) << js;
        ASSERT_TRUE(st.SetRc(false));
    }
    std::ifstream f(ini, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(f)), {});
    EXPECT_NE(saved.find("CrsG4=2\r\n"), std::string::npos);
    EXPECT_NE(saved.find("CrsMv=J\r\n"), std::string::npos);
    fs::remove_all(dir);
}

// Alt clicks on Lbl2 cycle the serial line's state, the text's name with
// its look, and the message the label had; then they start again.
TEST_F(EditorOps, AltClickOnLbl2Cycles) {
    // serialState supplies the first text of the cycle. The second shows the name with the font
    // size and the colour in hex, so 0xFF0000 appears as FF0000. The third brings back what L2
    // held before the first click.
    show(u"abc");
    m.tb.TxtBxName = u"a.txt";
    m.cfg.TFnSz = 12;
    m.cfg.TFClr = 0xFF0000;
    ed.serialState = [] { return std::u16string(u"受信中 [CTS(3)]"); };
    m.ui.setCaption(LblId::L2, u"kept");
    KeyChord alt = key(u"Alt+X");
    const char* expected[] = {"受信中 [CTS(3)]", "a.txt  TFnSz=12  TFClr=FF0000", "kept", "受信中 [CTS(3)]"};
    for (const char* e : expected) {
        ed.clickLabel(m, LblId::L2, alt);
        EXPECT_EQ(lbl(LblId::L2), e);
    }
}
