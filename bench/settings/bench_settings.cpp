// The settings file and the timers: loading and recording a full QOR.INI
// (1000 ExctF lines and a 1 MB comment tail), the runner's start-up with
// and without --ini, and a date timer 300 days ahead on the simulated clock.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "memory/Codec.h"
#include "settings/Settings.h"

using namespace miqor;
namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Folder {
    fs::path p;
    Folder() {
        char t[] = "/tmp/miqor-bench-XXXXXX";
        p = ::mkdtemp(t);
    }
    ~Folder() { fs::remove_all(p); }
};

void put(const fs::path& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
}

// A full settings file: every key, 1000 ExctF lines, 1 MB after [Comment].
std::string fullIni(const fs::path& where) {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    const fs::path p = where / "full.ini";
    std::string tail = "[Comment]\r\n";
    while (tail.size() < (1u << 20)) tail += "; a note the user keeps about the settings of this machine\r\n";
    put(p, "; my settings\r\n[Main]\r\n" + tail);
    Settings s(m, p.string(), u"/home/u");
    s.INILoad();
    for (int i = 0; i < 1000; ++i)
        m.MemA[static_cast<size_t>(i)] = u"%0:\\prog\\p" + u16(std::to_string(i)) + u".txt 2#";
    s.SetRc(false);
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the runner with arguments, output thrown away; the exit code.
int runner(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string prog = MIQOR_RUN;
    argv.push_back(prog.data());
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int st = -1;
    if (posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ) == 0) waitpid(pid, &st, 0);
    posix_spawn_file_actions_destroy(&fa);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

static void BM_INILoad(benchmark::State& st) {
    Folder d;
    const std::string ini = fullIni(d.p);
    const fs::path p = d.p / "QOR.INI";
    put(p, ini);
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    Settings s(m, p.string(), u"/home/u");
    for (auto _ : st) {
        s.INILoad();
        benchmark::DoNotOptimize(m.MemA[999]);
    }
    st.counters["bytes"] = static_cast<double>(ini.size());
}
BENCHMARK(BM_INILoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

static void BM_SetRc(benchmark::State& st) {
    Folder d;
    const fs::path p = d.p / "QOR.INI";
    put(p, fullIni(d.p));
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    Settings s(m, p.string(), u"/home/u");
    s.INILoad();
    for (auto _ : st) benchmark::DoNotOptimize(s.SetRc(false));
}
BENCHMARK(BM_SetRc)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

// The runner's start-up: a one-step program without --ini (0), with the
// file that recording the defaults writes (1), with the full file (2, CP932
// as recorded) and with the full file in UTF-8 (3).
static void BM_RunnerStart(benchmark::State& st) {
    Folder d;
    put(d.p / "p.txt", "1=\r\n");
    const std::string full = fullIni(d.p);
    put(d.p / "full.ini", full);
    put(d.p / "utf8.ini", u8(decodeCp932(full).value_or(u"")));
    {
        PlainSurface ui;
        HeadlessCanvas cv;
        Machine m(ui, cv);
        Settings s(m, (d.p / "plain.ini").string(), u"/home/u");
        s.SetRc(false);
    }
    std::vector<std::string> args = {(d.p / "p.txt").string()};
    static const char* const files[] = {"", "plain.ini", "full.ini", "utf8.ini"};
    if (st.range(0)) args = {"--ini", (d.p / files[st.range(0)]).string(), args[0]};
    for (auto _ : st)
        if (runner(args) != 0) st.SkipWithError("miqor-run failed");
}
BENCHMARK(BM_RunnerStart)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

// A date timer 300 days ahead: the runner jumps over the idle ticks.
static void BM_DateTimer300Days(benchmark::State& st) {
    Folder d;
    put(d.p / "p.txt", "TD10/28 07:15 *\r\n");
    const std::vector<std::string> args = {"--clock", "2026-01-01T00:00:00", "--wait", "31536000",
                                           (d.p / "p.txt").string()};
    for (auto _ : st)
        if (runner(args) != 0) st.SkipWithError("miqor-run failed");
}
BENCHMARK(BM_DateTimer300Days)->Unit(benchmark::kMillisecond)->Repetitions(3)->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();
