/*
 * Reads and writes whole files through POSIX calls and turns each failure into a FileResult whose
 * kind, errno and message come from fileError. readWholeFile accepts only regular files within a
 * size limit and hands the descriptor to readWholeFd, which fills a buffer sized from fstat and
 * then reads on in chunks; loadCp932Text decodes those bytes with decodeTextFile. readAsciiText is
 * a separate path for pure-ASCII files that widens the bytes inside the result string itself.
 * saveCp932Text encodes with encodeCp932, then replaceFile writes a temporary file in the target's
 * folder and renames it over the target.
 */
#include "memory/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "memory/Codec.h"

namespace miqor {

namespace {

// Loops because write may take fewer bytes than asked; an interrupted call is retried, and any
// other error leaves errno for the caller.
bool writeAll(int fd, std::string_view b) {
    const char* p = b.data();
    std::size_t n = b.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// "a/b" gives "a", "/x" gives "/", and a bare name gives ".".
std::string dirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
// Follows symbolic links to the path they finally name, which need not
// exist yet. A relative target counts from the link's folder. Returns 0, or
// the errno of the failure (ELOOP for a loop or a chain too long).
int resolveLinks(std::string path, std::string& out) {
    // At most 40 links are followed before giving up with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return 0;
        }
        // readlink writes no terminating zero; its returned length is what trims the target.
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        target.resize(static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : dirOf(path) + "/" + target;
    }
    return ELOOP;
}
}  // namespace

namespace {
// A large buffer is backed by huge pages where the system offers them, so
// that filling it takes a few hundred page faults instead of many thousands.
void adviseHugePages(char* p, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Huge pages here are 2 MiB, and only a buffer of at least 8 MiB is advised.
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (size < 4 * kHuge) return;
    // Only whole huge pages inside the buffer are advised: p = 0x1000 and size 10 MiB give a = 2
    // MiB and e = 10 MiB, so 8 MiB are advised.
    const std::uintptr_t a = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kHuge - 1);
    if (e > a) ::madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
#else
    (void)p;
    (void)size;
#endif
}
}  // namespace

// On any failure out is left as it was; it is swapped with the buffer only after reading reaches
// end of file.
FileResult readWholeFd(int fd, std::string& out, std::uintmax_t limit) {
    try {
        std::string buf;
        auto tooLarge = [&] {
            FileResult r;
            r.err = FileErr::TooLarge;
            r.message = "larger than " + std::to_string(limit) + " bytes";
            return r;
        };
        // A regular file is read straight into a buffer of its size; what
        // it grew by meanwhile (and any other kind of file) comes in chunks.
        std::size_t got = 0;
        struct stat st {};
        // An empty or oversized regular file skips the sized read; the chunked loop below then
        // reads it, and its own check enforces the limit.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<std::uintmax_t>(st.st_size) <= limit) {
            const auto size = static_cast<std::size_t>(st.st_size);
            buf.reserve(size);
            adviseHugePages(buf.data(), size);
            buf.resize(size);
            while (got < buf.size()) {
                ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    return fileError(errno);
                }
                // A file that shrank ends early, and the buffer is cut to what was read.
                if (n == 0) break;
                got += static_cast<std::size_t>(n);
            }
            buf.resize(got);
        }
        char chunk[1 << 16];
        // This loop always runs, so bytes a regular file gained after fstat are read too and also
        // count against the limit.
        for (;;) {
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fileError(errno);
            }
            if (n == 0) break;
            if (buf.size() + static_cast<std::size_t>(n) > limit) return tooLarge();
            buf.append(chunk, static_cast<std::size_t>(n));
        }
        out.swap(buf);
        return {};
    } catch (const std::bad_alloc&) {
        FileResult r;
        r.err = FileErr::NoMemory;
        r.sysErr = ENOMEM;
        r.message = std::strerror(ENOMEM);
        return r;
    }
}

// Returns false instead of an error for anything it cannot take: an empty, non-regular or
// oversized file, any byte at or above 0x80, or a file that changed size between reads. A first
// pass counts LFs without a CR before them, and a second pass widens the bytes and puts a CR
// before each of those LFs.
bool readAsciiText(const std::string& path, std::u16string& out, std::uintmax_t limit, std::uintmax_t* byteSize) {
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uintmax_t>(st.st_size) > limit)
        return false;
    const auto n = static_cast<std::size_t>(st.st_size);
    auto pread = [fd](char* to, std::size_t len, std::size_t at) -> std::size_t {
        std::size_t got = 0;
        while (got < len) {
            ssize_t r = ::pread(fd, to + got, len - got, static_cast<off_t>(at + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        return got;
    };
    // Over a block: false past ASCII; the lone LFs counted (prev: the byte
    // before the block), each LF handed to `lf` with its offset.
    auto scan = [](const char* b, std::size_t len, char& prev, auto&& lf) {
        unsigned char any = 0;
        for (std::size_t i = 0; i < len; ++i) any |= static_cast<unsigned char>(b[i]);
        // The bytes are ORed together first, so one high bit anywhere rejects the whole block
        // before any LF is looked at.
        if (any & 0x80) return false;
        for (const char* q = b; (q = static_cast<const char*>(std::memchr(q, '\n', len - (q - b)))); ++q)
            lf(static_cast<std::size_t>(q - b), (q == b ? prev : q[-1]) != '\r');
        prev = b[len - 1];
        return true;
    };
    constexpr std::size_t kBlock = 1 << 16;
    std::size_t add = 0;
    char prev = 0;
    {
        char block[kBlock];
        for (std::size_t at = 0; at < n;) {
            const std::size_t len = std::min(kBlock, n - at);
            // A short read means the file shrank after fstat.
            if (pread(block, len, at) != len) return false;
            if (!scan(block, len, prev, [&add](std::size_t, bool lone) { add += lone; })) return false;
            at += len;
        }
    }
    try {
        // The bytes lie at the top of the text's buffer; each block is taken
        // out before its characters are written. They end at byte 2 (i + add)
        // at most after bytes up to i were taken, where the bytes after i lie
        // at 2 len - n + i = n + 2 add + i: never over a byte still to be read.
        const std::size_t len = n + add;
        std::u16string t;
        t.reserve(len);
        adviseHugePages(reinterpret_cast<char*>(t.data()), 2 * len);
        t.resize(len);
        // The raw bytes are read into the upper end of the result buffer: for "a\nb", n = 3, add =
        // 1 and len = 4, so the buffer is 8 bytes and the bytes start at byte 5.
        char* const src = reinterpret_cast<char*>(t.data()) + (2 * len - n);
        if (pread(src, n, 0) != n) return false;
        char extra = 0;
        // A read of one byte past the file's end shows it grew, and an error is also refused.
        if (::pread(fd, &extra, 1, static_cast<off_t>(n)) != 0) return false;  // it grew
        char16_t* const dst = t.data();
        std::size_t j = 0, lone = 0;
        prev = 0;
        // Each block is copied out before widening, because the UTF-16 output can reach the upper
        // end of the buffer that holds the block's own bytes.
        std::unique_ptr<char[]> block(new char[kBlock]);
        for (std::size_t at = 0; at < n;) {
            const std::size_t blen = std::min(kBlock, n - at);
            std::memcpy(block.get(), src + at, blen);
            std::size_t from = 0;
            auto widen = [&](std::size_t to) {
                for (std::size_t i = from; i < to; ++i) dst[j + i - from] = static_cast<unsigned char>(block[i]);
                j += to - from;
                from = to;
            };
            bool ok = true;
            if (!scan(block.get(), blen, prev, [&](std::size_t at2, bool isLone) {
                    widen(at2);
                    if (isLone) {
                        // More lone LFs than the first pass counted means the file changed, and
                        // writing them would run past len.
                        if (++lone > add) {
                            ok = false;
                            return;
                        }
                        dst[j++] = u'\r';
                    }
                }))
                return false;
            if (!ok) return false;
            widen(blen);
            at += blen;
        }
        // Fewer lone LFs than counted leaves the text short of len and is also refused.
        if (j != len) return false;
        out = std::move(t);
        if (byteSize) *byteSize = n;
        return true;
    } catch (const std::bad_alloc&) { return false; }
}

FileResult readWholeFile(const std::string& path, std::string& out, std::uintmax_t limit) {
    if (path.empty()) return fileError(ENOENT);
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fileError(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return fileError(e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A directory maps to EISDIR; any other non-regular file maps to EACCES with its own
        // message.
        FileResult r = fileError(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
        if (!S_ISDIR(st.st_mode)) r.message = "not a regular file";
        return r;
    }
    // Refused from the fstat size before any byte is read; readWholeFd checks the limit again
    // while reading.
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        FileResult r;
        r.err = FileErr::TooLarge;
        r.message = "larger than " + std::to_string(limit) + " bytes";
        return r;
    }
    FileResult r = readWholeFd(fd, out, limit);
    ::close(fd);
    return r;
}

// Permission bits come from the existing file, or from newMode without the umask for a new file.
// The data is written and synced in a temporary file in the same folder and then renamed over the
// target, so the target holds either its old content or all of the new.
FileResult replaceFile(const std::string& pathIn, std::string_view bytes, unsigned newMode) {
    if (pathIn.empty()) return fileError(ENOENT);
    // Replace what a symbolic link names, not the link: a dangling link
    // creates its target, a loop of links is refused.
    std::string path;
    if (int e = resolveLinks(pathIn, path)) return fileError(e);
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fileError(EISDIR);
    // A file the user cannot write is refused, even though the rename itself only needs permission
    // on the folder.
    if (exists && ::access(path.c_str(), W_OK) != 0) return fileError(errno);

    // mkstemp replaces the trailing XXXXXX with a unique name and creates the file.
    std::string tmpl = dirOf(path) + "/.miqor-save-XXXXXX";
    std::string tmp = tmpl;
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fileError(errno);
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fileError(e);
    };
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored right away.
        mode_t um = ::umask(0);
        ::umask(um);
        mode = static_cast<mode_t>(newMode) & ~um;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (!writeAll(fd, bytes)) return fail(errno);
    // Synced before the rename, so that the name never points at a file whose data is not yet on
    // disk.
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return fileError(e);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return fileError(e);
    }
    // Make the rename itself durable.
    int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is ignored; the file has already been replaced.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

FileResult loadCp932Text(const std::string& path, std::u16string& out, std::uintmax_t* byteSize) {
    std::string bytes;
    FileResult r = readWholeFile(path, bytes);
    // A failed read is returned as it is, and out and byteSize are not touched.
    if (!r) return r;
    try {
        auto text = decodeTextFile(bytes);
        if (!text) {
            // Bytes that are neither UTF-8 nor CP932 give NotText and leave out unchanged.
            r.err = FileErr::NotText;
            return r;
        }
        if (byteSize) *byteSize = bytes.size();
        out = std::move(*text);
    } catch (const std::bad_alloc&) {
        r.err = FileErr::NoMemory;
        r.sysErr = ENOMEM;
        r.message = std::strerror(ENOMEM);
    }
    return r;
}

FileResult saveCp932Text(const std::string& path, const std::u16string& text) {
    // The whole text is encoded before any file is touched, so an unencodable character leaves the
    // file as it was.
    auto bytes = encodeCp932(text);
    if (!bytes) {
        FileResult r;
        r.err = FileErr::Unencodable;
        return r;
    }
    return replaceFile(path, *bytes);
}

FileResult fileError(int e) {
    FileResult r;
    r.sysErr = e;
    r.message = std::strerror(e);
    // ELOOP also reaches this mapping from resolveLinks, so a loop of links is reported as
    // NotFound.
    switch (e) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: r.err = FileErr::NotFound; break;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case EBUSY:
        case ETXTBSY:
        case ENXIO:
        case ENODEV: r.err = FileErr::Access; break;
        default: r.err = FileErr::Other; break;
    }
    return r;
}

}  // namespace miqor
