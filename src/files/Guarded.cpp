/*
 * Guards reads and writes of files named from outside, on top of the shared readers in
 * memory/FileIO.h. readRegularFile adds a size message and EFBIG to a TooLarge result.
 * readTextFile tries the plain ASCII reader first and only then reads the bytes under kTextLimit
 * and decodes them. regularFileSize and replaceFixedFile check the file type with stat or lstat
 * before acting, and ensurePrivateDir makes missing folders, parents first.
 */
#include "files/Guarded.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "memory/Codec.h"

namespace miqor {

namespace {

std::string sizeText(std::uintmax_t n) { return std::to_string(n); }
}  // namespace

FileResult readRegularFile(const std::string& path, std::uintmax_t limit, std::string& out) {
    FileResult r = readWholeFile(path, out, limit);
    // Only TooLarge is rewritten; every other result, success included, passes through unchanged.
    if (r.err == FileErr::TooLarge) {
        r.message = "ファイルが大きすぎる (> " + sizeText(limit) + " B)";
        r.sysErr = EFBIG;
    }
    return r;
}

FileResult readTextFile(const std::string& path, std::u16string& out, std::uintmax_t* byteSize) {
    if (readAsciiText(path, out, kTextLimit, byteSize)) return {};
    std::string bytes;
    FileResult r = readRegularFile(path, kTextLimit, bytes);
    if (!r) return r;
    const std::uintmax_t size = bytes.size();
    auto t = decodeTextBytes(bytes);  // the texts' line ends are CR LF
    // Bytes that do not decode give NotText, and out and byteSize stay untouched.
    if (!t) {
        r.err = FileErr::NotText;
        return r;
    }
    if (byteSize) *byteSize = size;
    out = std::move(*t);
    return r;
}

FileResult regularFileSize(const std::string& path, std::uintmax_t& size) {
    if (path.empty()) return fileError(ENOENT);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fileError(errno);
    if (!S_ISREG(st.st_mode)) return fileError(EACCES);
    size = static_cast<std::uintmax_t>(st.st_size);
    return {};
}

FileResult replaceFixedFile(const std::string& path, std::string_view bytes) {
    struct stat st {};
    // lstat does not follow a link, so a link or other non-regular entry is unlinked and a new
    // file is written in its place; a folder gives EISDIR, and a missing path falls through.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return fileError(EISDIR);
        if (::unlink(path.c_str()) != 0) return fileError(errno);
    }
    return replaceFile(path, bytes, 0600);
}

bool ensurePrivateDir(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t k = path.find_last_of('/');
    // The parents' results are ignored; the last mkdir decides, and EEXIST counts as success.
    if (k != std::string::npos && k > 0) ensurePrivateDir(path.substr(0, k));
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace miqor
