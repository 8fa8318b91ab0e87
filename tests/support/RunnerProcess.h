// Runs the headless runner (miqor-run) through the shell and keeps its exit
// code and output, and writes the program files it reads. MIQOR_RUN is the
// runner's path, set by the test's CMakeLists.txt.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace miqor::test {

struct RunnerResult {
    int code;         // exit code, -1 when the runner did not exit
    std::string out;  // standard output (with standard error when folded)
};

enum class Stderr { Drop, Fold };

// `env` goes before the runner's path ("NAME=value ").
inline RunnerResult runRunner(const std::string& args, Stderr err, const std::string& env = "") {
    std::string cmd = env + "\"" + MIQOR_RUN + "\" " + args + (err == Stderr::Fold ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// A file of the given bytes in the test folder; the process id keeps
// parallel test runs apart.
inline std::string runnerFile(const std::string& prefix, const std::string& name, const std::string& bytes) {
    std::string path = testing::TempDir() + prefix + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

inline bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }
inline bool has(const RunnerResult& r, const std::string& part) { return has(r.out, part); }

}  // namespace miqor::test
