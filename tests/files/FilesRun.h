// A test run with the Files subsystem registered on a fake desktop and a
// scratch folder as the data folder.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/Files.h"
#include "support/FakeDesktop.h"
#include "support/TestRun.h"

namespace miqor::test {

// Configures and registers the Files subsystem in the constructor, so every program run through
// this object can use the file words.
struct FilesRun : TestRun {
    FakeDesktop desk;
    Files files{*m, desk};
    std::filesystem::path dir;

    FilesRun() {
        // mkdtemp rewrites the XXXXXX in the buffer it is given, which is why the string's own
        // data is passed. The returned name becomes the folder.
        std::string t = (std::filesystem::temp_directory_path() / "miqor-files-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        // The data folder and the temporary folder are both the scratch folder, so the file words
        // and the helpers below see the same files.
        files.cfg.DtFDr = u16(dir.string());
        files.cfg.TmpDr = u16(dir.string());
        m->subs.add(&files);
    }
    ~FilesRun() {
        std::error_code ec;
        // The error_code overload keeps cleanup from throwing in the destructor.
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream f(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
};

}  // namespace miqor::test
