// Reading and replacing files. Every file the program writes goes through
// replaceFile: the new content is written to a temporary file in the same
// folder, flushed to disk and renamed over the target, so that a failed
// save leaves the old file whole and a reader never sees a half-written one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace miqor {

enum class FileErr {
    None,
    NotFound,     // no such file or folder, or a bad file name
    Access,       // permission denied, read-only file system, a folder given as file
    NotText,      // the bytes are not CP932 text
    Unencodable,  // the text holds characters that CP932 cannot write
    TooLarge,     // the file is larger than the load limit
    NoMemory,     // memory ran out while loading
    Other,        // any other system error (the message says which)
};

struct FileResult {
    FileErr err = FileErr::None;
    int sysErr = 0;       // errno of the failing call, 0 when none
    std::string message;  // system message (UTF-8)
    explicit operator bool() const { return err == FileErr::None; }
};

// The result for a failed system call with errno `e`: missing names are
// NotFound; refused access, read-only file systems, folders, busy files and
// devices that cannot be opened are Access; the rest Other.
FileResult fileError(int e);

// Largest file that a load reads (program texts, text and binary memories).
constexpr std::uintmax_t kMaxLoadBytes = 128u << 20;

// The one guarded reader for every load. Only regular files are read: the
// file is opened without blocking (a FIFO cannot hang the caller) and
// checked with fstat, so folders, devices and pipes are refused (Access).
// A file above `limit` bytes gives TooLarge, memory that runs out NoMemory.
// `out` changes only after the whole file was read.
FileResult readWholeFile(const std::string& path, std::string& out, std::uintmax_t limit = kMaxLoadBytes);

// A regular file of ASCII bytes (at most `limit`) read straight into its
// text, every lone LF made CR LF: the bytes go to the top of the text's own
// buffer and are widened in place, so the file is never held beside its
// text. False, with `out` as it was, for anything else (other bytes, not a
// regular file, a file that changes meanwhile, any error): the general
// reader then reads the file and reports what it finds. `byteSize`
// receives the file's size.
bool readAsciiText(const std::string& path, std::u16string& out, std::uintmax_t limit = kMaxLoadBytes,
                   std::uintmax_t* byteSize = nullptr);

// Reads an open descriptor (standard input) to its end, with every read
// checked: a read error, more than `limit` bytes or memory running out is
// reported and `out` is left as it was.
FileResult readWholeFd(int fd, std::string& out, std::uintmax_t limit = kMaxLoadBytes);

// Replaces (or creates) the file with exactly these bytes. A new file gets
// `newMode` (filtered by the umask); an existing one keeps its mode. A
// symbolic link is followed: the file it names is replaced.
FileResult replaceFile(const std::string& path, std::string_view bytes, unsigned newMode = 0666);

// Text files. A load decodes with decodeTextFile (Codec.h: a byte-order
// mark dropped, UTF-8 when the file is valid UTF-8 with non-ASCII bytes,
// else strict CP932) and leaves `out` as it was on any failure. A save
// always writes CP932, strictly: nothing is written when a character has
// no CP932 form.
FileResult loadCp932Text(const std::string& path, std::u16string& out, std::uintmax_t* byteSize = nullptr);
FileResult saveCp932Text(const std::string& path, const std::u16string& text);

}  // namespace miqor
