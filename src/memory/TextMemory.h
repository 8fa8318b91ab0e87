// Text memories loaded from files.
#pragma once
#include <cstdint>
#include <string>

#include "memory/FileIO.h"

namespace miqor {

// Reads the whole file and decodes it; only then the memory's text and name
// change together. A failed load leaves both as they were.
FileResult loadTextMemory(std::u16string& text, std::u16string& name, const std::string& path,
                          const std::u16string& newName, std::uintmax_t* byteSize = nullptr);

}  // namespace miqor
