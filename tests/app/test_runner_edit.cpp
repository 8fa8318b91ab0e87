// miqor-run's steps for the editor and the search window.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/RunnerProcess.h"

namespace {

using Result = miqor::test::RunnerResult;
using miqor::test::has;

// Each call starts the runner with one argument string and folds its error output into the
// captured result, so each test checks r.out and r.code only.
Result run(const std::string& args) { return miqor::test::runRunner(args, miqor::test::Stderr::Fold); }

// The "runner-edit-" prefix keeps these scratch files apart from the scratch files of the other
// runner tests.
std::string tempFile(const std::string& name, const std::string& bytes) {
    return miqor::test::runnerFile("runner-edit-", name, bytes);
}

}  // namespace

TEST(RunnerEdit, FindReplaceAndMovesByStep) {
    std::string f = tempFile("edit.txt", "abcabc");
    // In "abcabc" the letter b sits at offsets 1 and 4, so FndCnt is 2, and after the two F3 steps
    // the selection [4,1] is one character long and starts at offset 4.
    auto r = run("--json --do 'find b' --do 'skey F3' --do 'skey F3' " + f);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, "\"caret\":4")) << r.out;
    EXPECT_TRUE(has(r, "\"FndCnt\":2"));
    EXPECT_TRUE(has(r, "\"selection\":[4,1]"));
    EXPECT_TRUE(has(r, "\"find_list\":[\"b\"]"));
    EXPECT_TRUE(has(r, "\"TFXPage\":0"));

    // With the caret at 3 and the region set to rear, the replace step only reaches the b at
    // offset 4, so the text becomes "abcaXc" and the caret stays at 3.
    r =
        run("--json --do 'key Ctrl+H' --do 'find b' --do 'replace X' --do 'caret 3' --do 'key Alt+K' "
            "--do 'region rear' --do 'skey Shift+Alt+A' " +
            f);
    EXPECT_TRUE(has(r, "\"main_text\":\"abcaXc\"")) << r.out;
    EXPECT_TRUE(has(r, "\"TFXChng\":true"));
    EXPECT_TRUE(has(r, "\"caret\":3"));
    r = run(
        "--json --do 'key Ctrl+H' --do 'find b' --do 'replace X' --do 'skey Shift+Alt+A' --do esc --do 'key Ctrl+Z' " +
        f);
    EXPECT_TRUE(has(r, "\"main_text\":\"abcabc\"")) << r.out;

    // The menu step stores 5 in slot 3 of CrsJ, and Alt+3 jumps there: the caret reads 4 while the
    // label shows 5 characters.
    r = run("--json --do 'menu InptCrMvJ 5' --do esc --do 'key Alt+3' " + f);
    EXPECT_TRUE(has(r, "\"caret\":4")) << r.out;
    EXPECT_TRUE(has(r, "\"CrsJ\":[0,0,0,5,"));
    EXPECT_TRUE(has(r, "\"Lbl1\":\"5[字]  1[行]  5[列]  1/1[P]\""));

    // Field 1 is moved behind field 3 in every row, so "a,b,c" becomes "b,c,a" and "1,2,3" becomes
    // "2,3,1".
    r = run("--json --do 'text a,b,c\\r\\n1,2,3' --do 'menu CVSFldMv 1,3' " + f);
    EXPECT_TRUE(has(r, "\"main_text\":\"b,c,a\\r\\n2,3,1\"")) << r.out;
}

// Unknown steps, menu items, key modifiers and region names each end the run with code 2. A plain
// run of "1=" ends with 0 and prints " 1 \n".
TEST(RunnerEdit, UnknownStepsExitTwo) {
    std::string f = tempFile("edit2.txt", "1=");
    EXPECT_EQ(run("--do 'bogus x' " + f).code, 2);
    EXPECT_EQ(run("--do 'menu NoSuchItem' " + f).code, 2);
    EXPECT_EQ(run("--do 'key Hyper+Q' " + f).code, 2);
    EXPECT_EQ(run("--do 'region left' " + f).code, 2);
    auto r = run("--do run " + f);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, " 1 \n");
}
