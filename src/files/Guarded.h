// Reading a file named from outside: regular files only, opened so that a
// FIFO or a device never blocks, refused above a size limit before anything
// is read. The output changes only after the whole file was read.
#pragma once
#include <cstdint>
#include <string>

#include "memory/FileIO.h"

namespace miqor {

constexpr std::uintmax_t kBinaryLimit = std::uintmax_t(1) << 30;  // 1 GiB
constexpr std::uintmax_t kTextLimit = std::uintmax_t(256) << 20;  // 256 MiB

// The shared guarded reader with this limit. A file above it: TooLarge,
// message "ファイルが大きすぎる ...".
FileResult readRegularFile(const std::string& path, std::uintmax_t limit, std::string& out);
// The same, decoded as text files are (NotText when it is not text), with
// every line end CR LF.
FileResult readTextFile(const std::string& path, std::u16string& out, std::uintmax_t* byteSize = nullptr);
// Size of a regular file; a folder, FIFO or device is an access error.
FileResult regularFileSize(const std::string& path, std::uintmax_t& size);
// Replaces a file whose name the program fixes (in a folder of its own): a
// symbolic link in its place is removed, never followed.
FileResult replaceFixedFile(const std::string& path, std::string_view bytes);
// Creates a folder with mode 0700 (and its parents) when it is missing.
bool ensurePrivateDir(const std::string& path);

}  // namespace miqor
