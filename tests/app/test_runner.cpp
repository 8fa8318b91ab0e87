// The headless runner's command-line contract.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/RunnerProcess.h"

namespace {

using Result = miqor::test::RunnerResult;
using miqor::test::Stderr;

// Standard error folded into the output when asked.
Result run(const std::string& args, bool withStderr = false) {
    return miqor::test::runRunner(args, withStderr ? Stderr::Fold : Stderr::Drop);
}

std::string tempFile(const std::string& name, const std::string& bytes) {
    return miqor::test::runnerFile("runner-", name, bytes);
}

}  // namespace

// A good program exits 0 and prints each graph line. A division by zero exits 1, and with standard
// error folded in it shows the error text and position.
TEST(Runner, PrintsGraphLinesAndExitCodes) {
    auto ok = run(tempFile("a.txt", "2+3*4=\n"));
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, " 14 \n");
    auto err = run(tempFile("b.txt", "6/0="), true);
    EXPECT_EQ(err.code, 1);
    EXPECT_EQ(err.out, " ÷0\r\nErPt=4  [EXE]\n");
}

// The tests expect exit 2 for an empty command line, an unknown engine or option, an unopenable
// file and undecodable bytes.
TEST(Runner, UsageAndFileErrorsExitTwo) {
    EXPECT_EQ(run("").code, 2);
    EXPECT_EQ(run("--engine xyz x.txt").code, 2);
    EXPECT_EQ(run("--bogus x.txt").code, 2);
    auto missing = run("/nonexistent/prog.txt", true);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.out.find("cannot open"), std::string::npos);
    // Bytes that are neither UTF-8 nor CP932.
    EXPECT_EQ(run(tempFile("bad.txt", std::string("1\x85\xff", 3))).code, 2);
}

// Each case must fail with exit 2 and a message naming why the input cannot be read. "- < ." feeds
// a folder as standard input.
TEST(Runner, InputItCannotReadExitsTwoWithAMessage) {
    struct Case {
        std::string args, message;
    } cases[] = {
        {".", "is a folder"},
        {"/dev/zero", "not a regular file"},
        {"- < .", "standard input"},
    };
    for (const auto& c : cases) {
        auto r = run(c.args, true);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
    }
    // A program file above the limit (a sparse file: no disk space used).
    std::string big = tempFile("big.txt", "1");
    // (128 << 20) + 1 is 134217729 bytes, one over the 134217728-byte limit the message names.
    // truncate extends the one-byte file to that size.
    ASSERT_EQ(truncate(big.c_str(), (128 << 20) + 1), 0);
    auto r = run(big, true);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("larger than 134217728 bytes"), std::string::npos) << r.out;
    unlink(big.c_str());
}

TEST(Runner, LibrariesAreNotTakenFromTheCurrentFolder) {
    // A folder holding files named as the libraries the runner loads: run
    // from there, it must still load the real ones (its run path has no
    // empty entry, which the loader would read as the current folder).
    std::string dir = testing::TempDir() + "runner-cwd-" + std::to_string(::getpid());
    // The shell creates the decoy folder, and -p lets the command succeed if the folder already
    // exists.
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    // Each decoy holds plain text, so if the runner loaded one in place of the real library the
    // run would fail.
    for (const char* lib : {"libc.so.6", "libm.so.6", "libqor.so"}) std::ofstream(dir + "/" + lib) << "not a library";
    std::string prog = tempFile("cwd.txt", "2+3=\n");
    for (const char* engine : {"vb", "dll"}) {
        // The last argument is put before the runner's command, so the runner starts with the
        // decoy folder as its current folder. Both engines must still print 5.
        auto r = miqor::test::runRunner("--engine " + std::string(engine) + " '" + prog + "'", Stderr::Fold,
                                        "cd '" + dir + "' && ");
        EXPECT_EQ(r.code, 0) << engine << ": " << r.out;
        EXPECT_EQ(r.out, " 5 \n") << engine;
    }
}

// The three leading bytes are the UTF-8 byte-order mark. The run must skip them, decode the rest
// and give 7 with exit 0.
TEST(Runner, DecodingRuleAndByteOrderMark) {
    // UTF-8 with a byte-order mark, and a comment in UTF-8.
    auto r = run(tempFile("bom.txt",
                          "\xef\xbb\xbf"
                          "7 ; \xe6\x97\xa5\xe6\x9c\xac\n"),
                 true);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, " 7 \n");
}

TEST(Runner, ReadsStandardInputAndCp932) {
    // A single dash reads the program from standard input.
    EXPECT_EQ(run("- < " + tempFile("c.txt", "1+1=")).out, " 2 \n");
    // "3*3= ;" then a comment in CP932 (Japanese text)
    std::string sjis = "3*3= ;\x8c\x76\x8e\x5a\r\n";
    // The comment bytes are not valid UTF-8, so decoding falls back to CP932, and the run must
    // still print 9.
    auto r = run(tempFile("d.txt", sjis));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, " 9 \n");
}

// Each key is matched as a substring of the one JSON text, so key order does not matter. The
// default engine reports VB and counts its steps under vb.
TEST(Runner, JsonState) {
    auto r = run("--json " + tempFile("e.txt", "7 1+2=\n"));
    EXPECT_EQ(r.code, 0);
    const std::string& j = r.out;
    for (const char* key :
         {"\"engine\":\"VB\"", "\"X\":3", "\"Y\":1", "\"IntX\":3", "\"X_text\":\"3\"", "\"X_ext\":null",
          "\"error\":null", "\"graph_prints\":[{\"x\":0,\"y\":0,\"text\":\" 3 \",\"color\":\"FF0000\"}]",
          "\"steps\":{\"vb\":5,\"dll\":0}", "\"TxtM\":[\"\",\"\",\"\",\"\"]", "\"Lbl3\":\"PgEnd (VB)"})
        EXPECT_NE(j.find(key), std::string::npos) << key << "\n" << j;
    // A program error exits 1 and fills the error object with the same text as the plain output,
    // plus its kind, procedure and position.
    auto e = run("--json " + tempFile("f.txt", "6/0="));
    EXPECT_EQ(e.code, 1);
    EXPECT_NE(
        e.out.find(
            "\"error\":{\"text\":\" ÷0\\r\\nErPt=4  [EXE]\",\"kind\":\"ErMsg\",\"proc\":\"F4XD\",\"position\":4}"),
        std::string::npos)
        << e.out;
    EXPECT_NE(e.out.find("\"caret\":3"), std::string::npos);
}

// Six numbers with a limit of three must give exit 3, Program Off in Lbl2, and X at 3 rather than
// 6.
TEST(Runner, MaxStepsStopsLikeTheStopKey) {
    auto r = run("--json --max-steps 3 " + tempFile("g.txt", "1 2 3 4 5 6"));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find("\"Lbl2\":\"Program Off\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"X\":3"), std::string::npos) << r.out;
}

// The test expects ":L1 G1" to loop, so only the limit ends it. For n of 1, 7 and 1234, the chosen
// engine's counter must equal n exactly and the other must stay 0.
TEST(Runner, MaxStepsIsExactInBothEnginesAndHasItsOwnStatus) {
    const std::string loop = tempFile("loop.txt", ":L1 G1\n");
    for (const char* engine : {"vb", "dll"}) {
        for (int n : {1, 7, 1234}) {
            SCOPED_TRACE(std::string(engine) + " " + std::to_string(n));
            auto r = run("--json --engine " + std::string(engine) + " --max-steps " + std::to_string(n) + " " + loop);
            EXPECT_EQ(r.code, 3);
            const std::string steps = std::string(engine) == "vb"
                                          ? "\"steps\":{\"vb\":" + std::to_string(n) + ",\"dll\":0}"
                                          : "\"steps\":{\"vb\":0,\"dll\":" + std::to_string(n) + "}";
            EXPECT_NE(r.out.find(steps), std::string::npos) << r.out;
            auto e = run("--engine " + std::string(engine) + " --max-steps " + std::to_string(n) + " " + loop, true);
            // Without --json, the only output, standard error included, is this stop line.
            EXPECT_EQ(e.out, "stopped after " + std::to_string(n) + " steps\n");
        }
        // A program that ends right after the last allowed step ends normally.
        auto ok = run("--engine " + std::string(engine) + " --max-steps 3 " + tempFile("three.txt", "1 2 3\n"));
        EXPECT_EQ(ok.code, 0) << engine;
        EXPECT_EQ(ok.out, " 3 \n") << engine;
    }
    // Only a plain positive decimal integer is accepted. Forms such as 1e3, +5, 1.5 and inf are
    // refused with exit 2 and a message.
    for (const char* bad : {"nan", "0", "-1", "1.5", "1e3", "", "inf", "+5", "x"}) {
        auto r = run(std::string("--max-steps '") + bad + "' " + loop, true);
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.out.find("positive integer"), std::string::npos) << bad;
    }
}

// The run must end with exit 0 and print only the final 5.
TEST(Runner, HaltsAreReleased) {
    auto r = run(tempFile("h.txt", "1,2+3="));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, " 5 \n");
}

TEST(Runner, SettingsFile) {
    // Missing, unreadable as text, or --save-ini without a file: exit 2.
    EXPECT_EQ(run("--ini /nonexistent/QOR.INI " + tempFile("s.txt", "1=")).code, 2);
    EXPECT_EQ(run("--ini " + tempFile("bad.ini", "\x82\xFF\xFF") + " " + tempFile("s.txt", "1=")).code, 2);
    EXPECT_EQ(run("--save-ini " + tempFile("s.txt", "1=")).code, 2);
    // A key that is not defined is reported in ini_error, and the run goes on.
    std::string ini = tempFile("q.ini", "; mine\r\n[Main]\r\nOtCnt=77\r\nTxtex=1\r\n[Comment]\r\nkeep\r\n");
    // --set EndCr=0 overrides the file, and --save-ini writes the settings back into the same ini
    // file, which is read again below.
    auto r = run("--json --ini " + ini + " --set EndCr=0 --save-ini " + tempFile("s.txt", "2+2="));
    EXPECT_EQ(r.code, 0);
    // OtCnt comes from the file and EndCr from --set. CmcBT, set in neither, is reported as an
    // empty string.
    EXPECT_NE(r.out.find("\"OtCnt\":\"77\""), std::string::npos);
    EXPECT_NE(r.out.find("\"EndCr\":\"0\""), std::string::npos);
    EXPECT_NE(r.out.find("\"CmcBT\":\"\""), std::string::npos);
    // Txtex is reported with kind ErMsgNPg from INILoad, yet the program still runs and prints 4.
    EXPECT_NE(
        r.out.find("\"ini_error\":{\"text\":\" QOR.INI  Txtex\\r\\n\",\"kind\":\"ErMsgNPg\",\"proc\":\"INILoad\"}"),
        std::string::npos);
    EXPECT_NE(r.out.find("\"graph_prints\":[{\"x\":0,\"y\":0,\"text\":\" 4 \""), std::string::npos);
    std::ifstream f(ini, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(f)), {});
    // The saved file keeps its leading comment line and [Main] header, stores EndCr=0, keeps the
    // Txtex line, and ends with the untouched [Comment] section: "[Comment]\r\nkeep\r\n" is 9 + 2
    // + 4 + 2 = 17 bytes.
    EXPECT_EQ(saved.rfind("; mine\r\n[Main]\r\n", 0), 0u);
    EXPECT_NE(saved.find("\r\nEndCr=0\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nTxtex=1\r\n"), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 17), "[Comment]\r\nkeep\r\n");
    // Without --ini, no settings error is reported.
    EXPECT_EQ(run("--json " + tempFile("s.txt", "2+2=")).out.find("\"ini_error\":null") != std::string::npos, true);
}

TEST(Runner, ClockAndTimers) {
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    // Under this TZ rule the simulated start is ten seconds before 02:00, the hour skipped that
    // night. Adding the 600 s pause lands on 03:09:50, not 02:09:50.
    auto r = run("--json --clock 2026-03-08T01:59:50 " + tempFile("t.txt", "3T*, $h' TW0 07:15 %CR"));
    EXPECT_EQ(r.code, 0);
    // The pause ran on the simulated clock; the weekly timer is still armed after 600 s.
    EXPECT_NE(r.out.find("\"clock\":\"2026-03-08T03:09:50.000\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"timers\":{\"Tm\":false,\"Tw\":true,\"Td\":false}"), std::string::npos);
    EXPECT_NE(r.out.find("\"Lbl11\":\"TW\""), std::string::npos);
    EXPECT_NE(r.out.find("\"text\":\" 1 \""), std::string::npos);
    // An impossible month and a non-numeric --wait are both usage errors, exit 2.
    EXPECT_EQ(run("--clock 2026-13-01T00:00:00 " + tempFile("t.txt", "1=")).code, 2);
    EXPECT_EQ(run("--wait x " + tempFile("t.txt", "1=")).code, 2);
}

// A plain run needs no Qt library; a picture loads the module beside the
// runner and writes a PNG file.
TEST(Runner, PicturesComeFromTheModule) {
    // ldd lists the runner's shared libraries, and the count of lines with libQt6 must be 0.
    std::string cmd = std::string("ldd \"") + MIQOR_RUN + "\" | grep -c libQt6";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[16] = {};
    (void)!fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    EXPECT_EQ(std::atoi(buf), 0) << "miqor-run links Qt";
    // tempFile only supplies a path here. Removing the file means any PNG found later was written
    // by the run.
    const std::string png = tempFile("pic.png", "");
    std::remove(png.c_str());
    auto r = run("--png \"" + png + "\" " + tempFile("p.txt", "3\n"));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, " 3 \n");
    std::ifstream f(png, std::ios::binary);
    std::string head(8, '\0');
    f.read(head.data(), 8);
    // The first 8 bytes must be the PNG signature.
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

TEST(Runner, FilesContractForBothEngines) {
    const std::string prog = tempFile("files.txt", "3+4= %WLO %A0 1 jCb");
    // ExctF0 holds a command with a quoted argument and shell characters. File0 presets one recent
    // file.
    const std::string sets = " --set 'ExctF0=/bin/echo \"a b\" ;x $(id) > out' --set 'File0=0 /x/q.txt  T' ";
    for (const char* engine : {"vb", "dll"}) {
        auto r = run(std::string("--json --engine ") + engine + sets + "--open-text " + prog);
        EXPECT_EQ(r.code, 0) << engine;
        // The started program's output never mixes with the JSON: one line.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
        // The launch is recorded as a list of words. The quotes group "a b", while ;x, $(id), >
        // and out stay literal arguments rather than shell syntax.
        EXPECT_NE(r.out.find("\"launches\":[[\"/bin/echo\",\"a b\",\";x\",\"$(id)\",\">\",\"out\"]]"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("\"session_request\":\"logoff\""), std::string::npos) << engine;
        // The opened program becomes recent entry 0, and the preset file moves to entry 1.
        EXPECT_NE(r.out.find("\"recent_files\":[\"0 " + prog + "  T\",\"1 /x/q.txt  T\"]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\"TxtBxName\":\"" + prog + "\""), std::string::npos) << engine;
        size_t clip = r.out.find("\"clipboard\":");
        // A second search starting just past the first match must find nothing.
        EXPECT_EQ(r.out.find("\"clipboard\":", clip + 1), std::string::npos);  // one key
    }
    // A missing --open-text file is a program error, exit 1, with the expected message in the
    // JSON.
    auto missing = run("--json --open-text " + testing::TempDir() + "no-such-file.txt");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("ファイルが見つからない"), std::string::npos);
    // An unknown settings key in --set is a usage error, exit 2.
    EXPECT_EQ(run("--set NoSuchKey=1 " + prog).code, 2);
}

namespace {

// Peak resident size of one run of the runner, in bytes (0 when it did not
// exit normally).
long peakOfRun(const std::string& engine, const std::string& prog) {
    // Forking directly lets wait4 return this child's own resource usage.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Output goes to /dev/null so that only memory is measured. _exit(127) ends a child whose
        // exec failed.
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(MIQOR_RUN, MIQOR_RUN, "--engine", engine.c_str(), prog.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int st = 0;
    rusage ru{};
    // Any fork, wait or exit failure gives 0, which the callers' ASSERT_GT turns into a test
    // failure.
    if (pid < 0 || ::wait4(pid, &st, 0, &ru) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return 0;
    // On Linux, ru_maxrss is in kilobytes, hence the factor 1024.
    return ru.ru_maxrss * 1024L;
}

}  // namespace

TEST(Runner, ALongProgramRunsInUnderFourTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory hides the runner's";
#endif
    // Straight code of 8 MB with either line end, run to its end by both
    // engines. The start-up's footprint (an empty program's peak) is not the
    // program's: what the program adds stays under 4 times its size.
    const std::string line = "1.5 n3 N3 + 2 = n4 N4 ni2 mI5 ; straight code";
    // 8u << 20 is 8388608 bytes. Whole lines are added until that size is reached, so each file
    // ends slightly larger.
    const size_t size = 8u << 20;
    std::string crlf, lf;
    crlf.reserve(size + 64);
    while (crlf.size() < size) crlf += line + "\r\n";
    while (lf.size() < size) lf += line + "\n";
    const std::string empty = tempFile("mem-empty.txt", "1=\r\n");
    const std::string files[] = {tempFile("mem-crlf.txt", crlf), tempFile("mem-lf.txt", lf)};
    for (const char* engine : {"vb", "dll"}) {
        // An empty program's peak is measured for each engine and subtracted, leaving only what
        // the long program adds.
        const long base = peakOfRun(engine, empty);
        ASSERT_GT(base, 0) << engine;
        for (const std::string& f : files) {
            const long peak = peakOfRun(engine, f);
            ASSERT_GT(peak, 0) << engine << " " << f;
            // For example, a peak 20 MiB above the base gives 20 / 8 = 2.5, which passes; 32 MiB
            // or more fails.
            const double ratio = static_cast<double>(peak - base) / static_cast<double>(size);
            EXPECT_LT(ratio, 4.0) << engine << " " << f << ": peak " << peak << ", empty program " << base;
        }
    }
    for (const std::string& f : files) unlink(f.c_str());
    unlink(empty.c_str());
}
