// A missing library or entry point: a clear report, and the built-in
// interpreter still works.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#include "DllRun.h"

using namespace miqor;
using miqor::test::DllRun;

namespace {

// Builds a loader that looks only in the given folder, so a test can point it at a folder without
// the library or one whose library has no entry point.
std::unique_ptr<NativeLib> libIn(const char* dir) {
    return std::make_unique<NativeLib>(NativeLib::Places{{dir}, false});
}

}  // namespace

// For each case the host reports itself unavailable and names the folder. A native start fails
// with an OnEr report from DLLPg that carries the case's ErrNmbr in its text and in label L2. The
// machine then goes back to idle, and the built-in interpreter still computes 2+3.
TEST(NativeLoader, MissingLibraryIsAPlatformError) {
    struct Case {
        const char* dir;
        int nmbr;
        const char* words;
    } cases[] = {
        {EMPTY_DIR, NativeLib::kErrNoLibrary, "libqor.so が見つからない"},
        {NOENTRY_DIR, NativeLib::kErrNoEntry, "SbDl が見つからない"},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.dir);
            DllRun t(libIn(c.dir));
            std::string err;
            EXPECT_FALSE(t.host->available(err)) << c.dir;
            EXPECT_NE(err.find(c.dir), std::string::npos) << err;

            // Without a usable library the run must fail on the first F12, before any program text
            // is read.
            Machine& m = t.dll("2+3=");
            ASSERT_TRUE(t.failed()) << c.dir;
            EXPECT_EQ(m.err.lastReportKind, u"OnEr");
            EXPECT_EQ(m.err.lastReportProc, u"DLLPg");
            EXPECT_EQ(m.err.ErrNmbr, c.nmbr);
            std::string r = t.report();
            EXPECT_NE(r.find(c.words), std::string::npos) << r;
            EXPECT_NE(r.find("ErrNmbr = " + std::to_string(c.nmbr)), std::string::npos) << r;
            EXPECT_NE(t.caption(LblId::L2).find(std::to_string(c.nmbr)), std::string::npos);
            EXPECT_EQ(m.PgON, Pg::Idle);
            EXPECT_EQ(m.DLLSt, -1);

            // F11 still runs.
            t.run("2+3=");
            EXPECT_FALSE(t.failed()) << t.report();
            EXPECT_EQ(m.X(), 5);
        }();
}

TEST(NativeLoader, FindsTheLibraryInTheDefaultPlaces) {
    // The test program lives in the build's bin folder beside libqor.so.
    ::unsetenv("MIQOR_QOR_DIR");
    NativeLib lib;
    EXPECT_TRUE(lib.load()) << lib.error();
    EXPECT_NE(lib.entry(), nullptr);
}

namespace {
// Pipes "1/3=" into the runner, which reads it from "-", and collects stdout and stderr into out.
// Returns the exit status, or -1 when popen fails or the child does not exit normally.
int runRunner(const std::string& env, const std::string& args, std::string& out) {
    std::string cmd = "printf '1/3=' | env " + env + " " + MIQOR_RUN + " " + args + " - 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
}  // namespace

TEST(NativeLoader, RunnerExitsWithUsageErrorWithoutTheLibrary) {
    std::string out;
    // Exit code 2 for the native engine without a library, while the built-in engine runs the same
    // text and exits 0.
    EXPECT_EQ(runRunner(std::string("MIQOR_QOR_DIR=") + EMPTY_DIR, "--engine dll", out), 2);
    EXPECT_NE(out.find("cannot load the native engine"), std::string::npos) << out;

    out.clear();
    EXPECT_EQ(runRunner(std::string("MIQOR_QOR_DIR=") + EMPTY_DIR, "--engine vb", out), 0);
    EXPECT_NE(out.find("0.333333333333333"), std::string::npos) << out;

    out.clear();
    EXPECT_EQ(runRunner(std::string("MIQOR_QOR_DIR=") + QOR_LIB_DIR, "--engine dll --json", out), 0);
    EXPECT_NE(out.find("\"X_ext\":\"0.333333333333333333342\""), std::string::npos) << out;
}

// The engine keeps its decoded program between calls; unloading the
// library lets it go.
TEST(NativeLoader, UnloadingFreesTheDecodedProgram) {
    // Each "1 ni2 " is 6 characters and adds 1 to N2. With the 4-character prefix and the
    // 2-character "N2" the size is 6k+6, so (size-6)/6 gives k, the expected X.
    std::string p = "0n2 ";
    while (p.size() < 600000) p += "1 ni2 ";
    p += "N2";
    // Heap in use (allocated plus mmapped) is taken before the run. Once DllRun is destroyed it
    // may grow by less than 1 MiB, far below what a decoded 600000-character program would keep.
    const struct mallinfo2 before = mallinfo2();
    {
        DllRun t;
        Machine& m = t.dll(p);
        ASSERT_FALSE(t.failed()) << t.report();
        EXPECT_EQ(m.X(), static_cast<double>((p.size() - 6) / 6));
    }
    const struct mallinfo2 after = mallinfo2();
    EXPECT_LT(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd + (size_t{1} << 20));
}
