// SHA-256 of a byte string or a file, as lower-case hexadecimal.
#pragma once
#include <string>
#include <string_view>

namespace miqor {
std::string sha256Hex(std::string_view bytes);
std::string sha256File(const std::string& path);  // "" when the file cannot be read
}  // namespace miqor
