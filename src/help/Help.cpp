/*
 * Locates the manual, turns a word or the contents into a file URL with an anchor, and hands that
 * URL to the browser of the HlpBP setting. HlpKyWrdTr and HlpHtml each overwrite the single stored
 * lookup last_ and set has_. openInBrowser and json then work from that lookup, so one of the two
 * must succeed first. The object stays registered with the machine's subsystems for its lifetime.
 */
#include "help/Help.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "help/HelpAnchor.h"
#include "memory/Command.h"
#include "settings/ProgSpec.h"

namespace miqor {

namespace {
bool isFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// A local path as a file URL: the characters that have a meaning in URLs
// are escaped, the rest (also non-ASCII) stays as UTF-8 bytes escaped.
std::string fileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string u = "file://";
    for (unsigned char c : path) {
        // Only unreserved URL characters and '/' pass through. Every other byte, including each
        // byte of a UTF-8 sequence, becomes %XX; a space gives %20.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            u += static_cast<char>(c);
        } else {
            u += '%';
            u += hex[c >> 4];
            u += hex[c & 15];
        }
    }
    return u;
}
}  // namespace

Help::Help(Machine& m, std::string manual, std::function<std::u16string()> browserSetting)
    : m_(m), manual_(std::move(manual)), browser_(std::move(browserSetting)) {
    m_.subs.add(this);
}

Help::~Help() { m_.subs.remove(this); }

std::string Help::programDir() {
    char buf[PATH_MAX];
    // readlink does not end the buffer with a NUL, so the returned length sets the string. On
    // failure, or for a path without a slash, the folder is ".".
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

std::string Help::findManual(const std::string& exeDir) {
    for (const std::string& p : {exeDir + "/MiqorManual.html", exeDir + "/../share/miqor/manual/MiqorManual.html"})
        if (isFile(p)) return p;
    // When neither file exists, the path beside the program is still returned, and manualThere
    // reports it at the first lookup.
    return exeDir + "/MiqorManual.html";
}

bool Help::manualThere(const char16_t* proc) {
    if (isFile(manual_)) return true;
    m_.PlatErr(53, u"マニュアル " + u16(manual_) + u" が見つからない", proc);
    return false;
}

const Help::Lookup* Help::HlpKyWrdTr(const std::u16string& word) {
    if (!manualThere(u"HlpKyWrdTr")) return nullptr;
    // The returned pointer is to last_, so it shows the next lookup's contents once another call
    // is made.
    last_ = Lookup{word, helpAnchor(word), fileUrl(manual_) + "#" + u8(helpAnchor(word)), {}};
    has_ = true;
    return &last_;
}

const Help::Lookup* Help::HlpHtml() {
    if (!manualThere(u"HlpHtml_Click")) {
        m_.printText(u"パスが不正");
        return nullptr;
    }
    last_ = Lookup{u"", u"", fileUrl(manual_), {}};
    has_ = true;
    return &last_;
}

bool Help::openInBrowser() {
    if (!has_) return false;
    std::u16string setting = browser_ ? browser_() : std::u16string();
    ProgSpec spec = readProgSpec(setting);
    if (spec.path.empty()) {
        m_.ui.setLabelColor(LblId::L2, m_.cfg.Lbl2Clr);
        m_.ui.setCaption(LblId::L2, u"ブラウザのパスがない ");
        return false;
    }
    std::vector<std::string> argv;
    for (const std::u16string& a : splitCommand(spec.path)) argv.push_back(u8(a));
    if (argv.empty()) return false;
    // The URL is always the last argument, after the words the setting splits into. argv is
    // recorded before launching, so json shows it even when the start fails. With no launch
    // function set, the call counts as success.
    argv.push_back(last_.url);
    last_.browser = argv;
    if (launch && !launch(argv)) {
        // Only the contents lookup has an empty anchor, because helpAnchor never returns an empty
        // string. The report therefore names the operation that made the lookup.
        m_.PlatErr(53, u16(argv[0]) + u" を起動できない", last_.anchor.empty() ? u"HlpHtml_Click" : u"HlpKyWrdTr");
        return false;
    }
    return true;
}

void Help::HlpFile() {
    struct utsname u {};
    std::u16string os = u"OSVr ";
    if (::uname(&u) == 0) {
        std::string rel = u.release;
        // Keeps the first two parts of the release: "6.8.0-45" becomes "6.8". With fewer dots, the
        // whole release is kept.
        size_t dot2 = rel.find('.', rel.find('.') + 1);
        os += u16(rel.substr(0, dot2 == std::string::npos ? rel.size() : dot2)) + u"_" + u16(u.sysname);
    }
    m_.ui.setLabelColor(LblId::L2, m_.cfg.LblClr);
    m_.ui.setCaption(LblId::L2, os + u"  MIQOR Version 1.4022[4428]  (Linux / Qt 6)");
}

const char16_t* Help::usageTerms() {
    return u"MIQOR は自由に使用、複製、配布できます。\n"
           u"このプログラムとその計算結果は現状のまま提供され、いかなる保証もありません。\n"
           u"使用によって生じた損害について、作者は責任を負いません。";
}

void Help::json(std::string& o) const {
    // The fragment starts with a comma, so it follows earlier members. help stays null until a
    // lookup has succeeded.
    o += ",\"help\":";
    if (!has_) {
        o += "null";
        return;
    }
    o += "{\"word\":" + jsonStr(u8(last_.word)) + ",\"anchor\":" + jsonStr(u8(last_.anchor)) +
         ",\"url\":" + jsonStr(last_.url) + ",\"browser\":";
    if (last_.browser.empty()) {
        o += "null";
    } else {
        o += "[";
        for (size_t i = 0; i < last_.browser.size(); ++i) o += (i ? "," : "") + jsonStr(last_.browser[i]);
        o += "]";
    }
    o += "}";
}

}  // namespace miqor
