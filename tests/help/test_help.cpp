// F1: the word at the caret, its anchor in the manual, the lookup and the
// browser's command line.
#include <gtest/gtest.h>

#include "engine/NumText.h"
#include "help/Help.h"
#include "help/HelpAnchor.h"
#include "memory/WordAt.h"
#include "support/TestRun.h"

using namespace miqor;

TEST(HelpWord, WordAtTheCaretAndItsAnchor) {
    struct Row {
        const char16_t* text;
        size_t caret, sel;
        // The word is the one expected at the caret, or the selection when sel is non-zero. Anchor
        // is the manual anchor that helpAnchor gives for that word.
        const char16_t* word;
        // The rows expect known names to get their own anchors and a letter followed by other text
        // to fall back to that letter's code anchor. A blank, punctuation or an unknown Japanese
        // word gives TitlSt.
        const char16_t* anchor;
    } rows[] = {
        {u"1 N12", 1, 0, u"", u"TitlSt"},  // a blank at the caret
        {u"N12", 0, 0, u"N", u"CodeN"},    // a word ends before a digit
        {u"x3", 0, 0, u"x", u"CodeX"},
        {u"k", 0, 0, u"k", u"TitlOWUnuse"},
        {u"2+3", 1, 0, u"+", u"CodePMXD"},
        {u"L_", 1, 0, u"_", u"CodeZ"},
        {u"ASC(", 0, 0, u"ASC", u"TitlOWASC2"},
        {u"MDtRc", 0, 5, u"MDtRc", u"TitlIMMDtRc"},
        {u"ClcRc", 0, 5, u"ClcRc", u"TitlIMQOR"},
        {u"PrSCW", 0, 5, u"PrSCW", u"TitlIPrinter"},
        {u"カーソル", 0, 4, u"カーソル", u"TitlOWCursor"},
        {u"通信設定", 0, 4, u"通信設定", u"PrtclrRS232C"},
        {u"abc漢字", 0, 5, u"abc漢字", u"CodeA"},
        {u"CmcBT", 0, 0, u"CmcBT", u"PrtclrQ"},
        {u"tmp", 0, 0, u"tmp", u"TitlOWtmp"},
        {u"tan", 0, 0, u"tan", u"CodeT"},
        {u"Wx", 0, 0, u"Wx", u"TitlOWUnuse"},
        {u"ExctF", 0, 0, u"ExctF", u"TitlIExctF"},
        {u"印刷", 0, 0, u"印刷", u"PrtclrPrint"},
        {u"漢字", 0, 0, u"漢字", u"TitlSt"},
        {u"", 0, 0, u"", u"TitlSt"},
        {u"a。b", 1, 0, u"", u"TitlSt"},
    };
    for (const Row& r : rows) {
        // The trace labels any failing row with its text.
        SCOPED_TRACE(u8(r.text));
        std::u16string w = wordAtCaret(r.text, r.caret, r.sel);
        EXPECT_EQ(u8(w), u8(r.word));
        EXPECT_EQ(u8(helpAnchor(w)), u8(r.anchor));
    }
    // A word stops after 100 characters.
    EXPECT_EQ(wordAtCaret(std::u16string(150, u'a'), 0, 0).size(), 100u);
}

TEST(HelpLookup, OpensTheManualAtTheAnchorAndHandsItToTheBrowser) {
    test::TestRun t;
    // The command ends with a "2#" mark, and the launched argv below leaves it out.
    std::u16string browser = u"sensible-browser --new-window 2#";
    // The browser command comes from the lambda on each open, so clearing browser later changes
    // what openInBrowser sees.
    Help h(*t.m, MIQOR_MANUAL, [&] { return browser; });
    std::vector<std::string> started;
    // launch is replaced so the test records argv instead of starting a process.
    h.launch = [&](const std::vector<std::string>& argv) {
        started = argv;
        return true;
    };
    const Help::Lookup* l = h.HlpKyWrdTr(u"N");
    ASSERT_TRUE(l);
    EXPECT_EQ(u8(l->anchor), "CodeN");
    EXPECT_EQ(l->url.substr(0, 8), "file:///");
    // The URL ends with the manual's file name and the anchor as its fragment.
    EXPECT_EQ(l->url.substr(l->url.size() - 23), "/MiqorManual.html#CodeN");
    ASSERT_TRUE(h.openInBrowser());
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], "sensible-browser");
    EXPECT_EQ(started[1], "--new-window");
    EXPECT_EQ(started[2], l->url);

    browser = u"";
    // An empty browser command makes the open fail and shows its message in L2.
    EXPECT_FALSE(h.openInBrowser());
    EXPECT_EQ(t.caption(LblId::L2), "ブラウザのパスがない ");
}

TEST(HelpLookup, AMissingManualIsReported) {
    test::TestRun t;
    // A path that does not exist and no browser source make both lookups fail.
    Help h(*t.m, "/nonexistent/MiqorManual.html", nullptr);
    EXPECT_EQ(h.HlpKyWrdTr(u"N"), nullptr);
    // Each failure records the procedure that reported it and the kind of report.
    EXPECT_EQ(u8(t.m->err.lastReportProc), "HlpKyWrdTr");
    EXPECT_EQ(u8(t.m->err.lastReportKind), "OnEr");
    EXPECT_EQ(h.HlpHtml(), nullptr);
    EXPECT_EQ(u8(t.m->err.lastReportProc), "HlpHtml_Click");
    bool printed = false;
    for (const std::string& p : t.prints()) printed |= p == "パスが不正";
    EXPECT_TRUE(printed);
}
