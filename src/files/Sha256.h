// SHA-256 of a byte string, in lower-case hexadecimal (for the runner's
// description of the binary memories).
#pragma once
#include <string>
#include <string_view>

namespace miqor {
std::string sha256Hex(std::string_view data);
}
