// miqor-run's steps for the database window: opening, typing, answering
// message boxes, and the database key of the JSON.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/RunnerProcess.h"

namespace {

using Result = miqor::test::RunnerResult;
using miqor::test::has;

// Standard error is always folded in, so refusals and messages show up in out.
Result run(const std::string& args) { return miqor::test::runRunner(args, miqor::test::Stderr::Fold); }

// There is one folder per process id. mkdir's result is ignored, so an existing folder is reused.
std::string folder() {
    std::string d = testing::TempDir() + "rundb" + std::to_string(::getpid()) + "/";
    ::mkdir(d.c_str(), 0700);
    return d;
}

// Writes the bytes unchanged in binary mode and returns the full path.
std::string file(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
}

}  // namespace

TEST(RunnerDatabase, OpensACsvFileAndShowsItsGridInTheJson) {
    std::string d = folder();
    std::string csv = file(d, "d.csv", "A,B\r\n1,x\r\n2,it's\r\n");
    std::string prog = file(d, "p.txt", "1=");
    // Without steps the key is null.
    auto r = run("--json " + prog);
    EXPECT_TRUE(has(r, "\"database\":null")) << r.out;

    // The --do steps run in the order given: open the CSV, press Ctrl+F6, type *, press Enter,
    // then select and copy.
    r = run("--json --do 'menu DBOpen " + csv +
            "' --do 'key Ctrl+F6' --do 'type *' --do enter "
            "--do 'caret 1,1:2,2' --do 'key Ctrl+C' " +
            prog);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, "\"DBFlTyp\":101")) << r.out;
    EXPECT_TRUE(has(r, "\"read_only\":true"));
    EXPECT_TRUE(has(r, "\"rows\":[[\"1\",\"x\"],[\"2\",\"it's\"]]"));
    // The caret step 1,1:2,2 becomes the selection [1,1,2,2]. Copying joins cells with a tab and
    // rows with a CR.
    EXPECT_TRUE(has(r, "\"sel\":[1,1,2,2]"));
    EXPECT_TRUE(has(r, "\"clipboard\":\"1\\tx\\r2\\tit's\""));

    // A search: the typed text is bound, never part of the statement.
    r = run("--json --do 'menu DBOpen " + csv +
            "' --do 'key Ctrl+F6' --do 'type *' --do enter "
            "--do 'menu SrchChr' --do \"type it's\" --do enter " +
            prog);
    EXPECT_TRUE(has(r, "\"row_count\":1")) << r.out;
    // The apostrophe in the typed text checks that it reaches the statement only as a bound
    // parameter, which appears twice here.
    EXPECT_TRUE(has(r, "\"params\":[\"it's\",\"it's\"]"));

    // Unknown names and keys of the window are usage errors.
    r = run("--json --do 'menu DBOpen " + csv + "' --do 'key Ctrl+Shift+F99' " + prog);
    // An unknown key of the database window is a usage error, exit 2.
    EXPECT_EQ(r.code, 2) << r.out;
}

TEST(RunnerDatabase, CreatesAnSqliteFileRunsTypedSqlAndAsksBeforeDropping) {
    std::string d = folder();
    // Removing the file first lets the create step succeed on a rerun.
    std::remove((d + "n.sqlite").c_str());
    std::string prog = file(d, "p.txt", "1=");
    // DtBDr points the create step at the test folder. The second Ctrl+F7 entry is a DROP, which
    // waits for a message-box answer.
    std::string base = "--json --set DtBDr=" + d +
                       " --do 'menu DBOpen' --do 'menu DBFlCreateMDB' --do 'type n.sqlite' --do enter "
                       "--do 'menu DtFlOpnTr " +
                       d +
                       "n.sqlite' "
                       "--do 'menu SrchSQL' --do 'key Ctrl+F7' --do 'type CREATE TABLE T (a INTEGER, b TEXT)' "
                       "--do enter --do 'key Ctrl+F7' --do 'type DROP TABLE T' --do enter ";
    // Answering no keeps table T, and the JSON records the answer.
    auto r = run(base + "--answer no " + prog);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, "\"tables\":[{\"name\":\"T\",\"type\":\"TABLE\"}]")) << r.out;
    EXPECT_TRUE(has(r, "\"answer\":\"no\"")) << r.out;
    // The file exists now: creating it again is refused.
    r = run("--json --set DtBDr=" + d +
            " --do 'menu DBOpen' --do 'menu DBFlCreateMDB' --do 'type n.sqlite' "
            "--do enter " +
            prog);
    // The same create step is now refused, with this message in LMssg2.
    EXPECT_TRUE(has(r, "\"LMssg2\":\"ファイルが既にある\"")) << r.out;
    r = run("--json --do 'menu DBOpen " + d +
            "n.sqlite' --do 'key Ctrl+F7' --do 'menu SrchSQL' "
            "--do 'type DROP TABLE T' --do enter --answer yes " +
            prog);
    // With yes, the DROP goes through and no table remains.
    EXPECT_TRUE(has(r, "\"tables\":[]")) << r.out;
    EXPECT_TRUE(has(r, "\"answer\":\"yes\"")) << r.out;
}
