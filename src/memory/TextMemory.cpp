/*
 * Decodes the file into a local string and swaps it into the memory only on success, then sets the
 * name from newName.
 */
#include "memory/TextMemory.h"

namespace miqor {

FileResult loadTextMemory(std::u16string& text, std::u16string& name, const std::string& path,
                          const std::u16string& newName, std::uintmax_t* byteSize) {
    std::u16string loaded;
    FileResult r = loadCp932Text(path, loaded, byteSize);
    if (!r) return r;
    text.swap(loaded);
    name = newName;
    return r;
}

}  // namespace miqor
