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
    Other,        // any other system error (the message says which)
};

struct FileResult {
    FileErr err = FileErr::None;
    int sysErr = 0;           // errno of the failing call, 0 when none
    std::string message;      // system message (UTF-8)
    explicit operator bool() const { return err == FileErr::None; }
};

// Reads the whole file. On failure `out` is left as it was.
FileResult readWholeFile(const std::string& path, std::string& out);

// Replaces (or creates) the file with exactly these bytes. A new file gets
// `newMode` (filtered by the umask); an existing one keeps its mode. A
// symbolic link is followed: the file it names is replaced.
FileResult replaceFile(const std::string& path, std::string_view bytes, unsigned newMode = 0666);

// Text files in CP932. A load decodes strictly and leaves `out` as it was
// on any failure; a save encodes strictly and writes nothing when a
// character has no CP932 form.
FileResult loadCp932Text(const std::string& path, std::u16string& out, std::uintmax_t* byteSize = nullptr);
FileResult saveCp932Text(const std::string& path, const std::u16string& text);

}  // namespace miqor
