/*
 * Pure string helpers for file names and command specifications, with no file-system access.
 * readCommandSpec peels the layout and native marks off the end of a command line. splitPath feeds
 * fileExtension, which feeds classifyFile, and the resulting FileKind selects binaryTempName and
 * the picture and text tests. resolvePath joins a relative name to a base folder, and programWith
 * turns a specification into arguments.
 */
#include "files/Paths.h"

namespace miqor {

ProgSpec readCommandSpec(const std::u16string& line) {
    ProgSpec p;
    std::u16string s = line;
    auto trimEnd = [&s] {
        while (!s.empty() && (s.back() == u' ' || s.back() == u'\u3000')) s.pop_back();
    };
    // Only ASCII spaces go at the start; at the end the ideographic space U+3000 goes too.
    size_t a = 0;
    while (a < s.size() && s[a] == u' ') ++a;
    s.erase(0, a);
    // The marks come off in either order, each at most once: "a.exe 3#*" and "a.exe *3#" both give
    // layout 3 and native. A second "#" pair or "*" stays in the path.
    for (bool again = true; again;) {
        trimEnd();
        again = false;
        if (s.size() >= 2 && s.back() == u'#' && p.layout < 0) {
            char16_t d = s[s.size() - 2];
            // A character outside 0..5 before "#" still consumes the mark but gives layout 0, so
            // "a.exe x#" gives path "a.exe" and layout 0.
            p.layout = (d >= u'0' && d <= u'5') ? d - u'0' : 0;
            s.resize(s.size() - 2);
            again = true;
        } else if (!s.empty() && s.back() == u'*' && !p.native) {
            p.native = true;
            s.pop_back();
            again = true;
        }
    }
    p.path = s;
    return p;
}

SplitPath splitPath(const std::u16string& path) {
    size_t k = path.find_last_of(u'/');
    // "a.txt" gives {"", "a.txt"}; "/d/a.txt" gives {"/d/", "a.txt"}.
    if (k == std::u16string::npos) return {u"", path};
    return {path.substr(0, k + 1), path.substr(k + 1)};
}

std::u16string fileExtension(const std::u16string& name) {
    std::u16string file = splitPath(name).file;
    // The first dot counts, so "a.tar.gz" gives "tar.gz", which no table entry matches; a leading
    // dot (".profile") gives no extension.
    size_t dot = file.find(u'.');
    if (dot == std::u16string::npos || dot == 0) return {};
    std::u16string e = file.substr(dot + 1);
    while (!e.empty() && (e.back() == u' ' || e.back() == u'"' || e.back() == u'\'')) e.pop_back();
    return e;
}

FileKind classifyFile(const std::u16string& name) {
    std::u16string e = fileExtension(name);
    if (e.empty()) return FileKind::Other;
    // Three spellings: upper case, capitalised, lower case.
    std::u16string up = e;
    for (auto& c : up)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    std::u16string cap = up, low = up;
    for (size_t i = 0; i < low.size(); ++i)
        if (low[i] >= u'A' && low[i] <= u'Z') {
            low[i] = static_cast<char16_t>(low[i] + 32);
            if (i > 0) cap[i] = low[i];
        }
    // Only three spellings pass: "TXT", "Txt" and "txt" classify, while "tXt" or "TxT" gives
    // Other.
    if (e != up && e != cap && e != low) return FileKind::Other;
    static const struct {
        const char16_t* ext;
        FileKind k;
    } table[] = {
        {u"TXT", FileKind::Text},    {u"RTF", FileKind::RichText}, {u"INI", FileKind::Ini},
        {u"CSV", FileKind::Csv},     {u"MDB", FileKind::Database}, {u"XLS", FileKind::Database},
        {u"DB", FileKind::Database}, {u"DBF", FileKind::Database}, {u"BMP", FileKind::Bmp},
        {u"JPG", FileKind::Jpg},     {u"GIF", FileKind::Gif},      {u"WAV", FileKind::Wav},
        {u"AVI", FileKind::Avi},     {u"WMA", FileKind::Wma},      {u"MPA", FileKind::Mpa},
        {u"CDA", FileKind::Cda},     {u"MP3", FileKind::Mp3},      {u"MP4", FileKind::Mp4},
        {u"MPG", FileKind::Mpg},
    };
    // The table is matched against the upper-case form. RichText, Database and Cda are recognised
    // here but have no temporary name in binaryTempName.
    for (auto& t : table)
        if (up == t.ext) return t.k;
    return FileKind::Other;
}

bool isPictureKind(FileKind k) { return k == FileKind::Bmp || k == FileKind::Jpg || k == FileKind::Gif; }
bool isTextKind(FileKind k) { return k == FileKind::Text || k == FileKind::Ini || k == FileKind::Csv; }

std::u16string binaryTempName(FileKind k) {
    switch (k) {
        case FileKind::Text: return u"BnryTemp.TXT";
        case FileKind::Ini: return u"BnryTemp.INI";
        case FileKind::Csv: return u"BnryTemp.CSV";
        case FileKind::Bmp: return u"BnryTemp.BMP";
        case FileKind::Jpg: return u"BnryTemp.JPG";
        case FileKind::Gif: return u"BnryTemp.GIF";
        case FileKind::Wav: return u"BnryTemp.WAV";
        case FileKind::Avi: return u"BnryTemp.AVI";
        case FileKind::Wma: return u"BnryTemp.WMA";
        case FileKind::Mpa: return u"BnryTemp.MPA";
        case FileKind::Mp3: return u"BnryTemp.MP3";
        case FileKind::Mp4: return u"BnryTemp.MP4";
        case FileKind::Mpg: return u"BnryTemp.MPG";
        default: return {};
    }
}

std::u16string resolvePath(const std::u16string& name, const std::u16string& base) {
    if (name.empty() || name[0] == u'/') return name;
    // An empty base means the current folder: "a.txt" against "" gives "./a.txt", and against "/d"
    // gives "/d/a.txt". An empty or absolute name comes back unchanged.
    std::u16string b = base.empty() ? u"." : base;
    if (b.back() != u'/') b += u'/';
    return b + name;
}

std::vector<std::u16string> programWith(const ProgSpec& spec) {
    std::vector<std::u16string> argv = splitCommand(spec.path);
    // An empty specification leaves no arguments, so xdg-open is used; the caller then appends the
    // file.
    if (argv.empty()) argv = {u"xdg-open"};
    return argv;
}

}  // namespace miqor
