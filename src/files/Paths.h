// Small file-name services: the program specification, splitting a path,
// the file type of a name and resolving a program's relative name;
// the command line splitter is memory/Command.h.
#pragma once
#include <string>
#include <vector>

#include "memory/Command.h"
#include "settings/ProgSpec.h"

namespace miqor {

// A command line ("%A"): the layout ("n#") and native-run ("*") marks at
// its end only, so that the quotes that group its arguments stay.
ProgSpec readCommandSpec(const std::u16string& line);

// Folder (up to and including the last "/", empty when none) and file part.
struct SplitPath {
    std::u16string folder, file;
};
SplitPath splitPath(const std::u16string& path);

enum class FileKind {
    Other,
    Text,
    RichText,
    Ini,
    Csv,
    Database,
    Bmp,
    Jpg,
    Gif,
    Wav,
    Avi,
    Wma,
    Mpa,
    Cda,
    Mp3,
    Mp4,
    Mpg
};
// The extension: the text after the first dot of the file-name part,
// trailing blanks and quotes removed; empty when there is none.
std::u16string fileExtension(const std::u16string& name);
// The type, from the extension in upper case, capitalised or lower case.
FileKind classifyFile(const std::u16string& name);
bool isPictureKind(FileKind k);
bool isTextKind(FileKind k);  // TXT, INI, CSV (the kinds a binary memory shows as text)
// The temporary file of a binary memory's display ("BnryTemp.TXT"), empty
// for a kind that has none.
std::u16string binaryTempName(FileKind k);

// A name from a program, made absolute against the data folder. The name is
// literal: no "~", no wildcards; "\" is an ordinary character.
std::u16string resolvePath(const std::u16string& name, const std::u16string& base);

// The arguments of an editor or media program specification (split as
// command lines are); the desktop's opener when it names none.
std::vector<std::u16string> programWith(const ProgSpec& spec);

}  // namespace miqor
