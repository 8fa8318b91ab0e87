/*
 * Keeps the current media file and the player state MCISw, and turns menu commands and the %*S,
 * %*P, %*E words into Player requests. choose sets the file and its type. MCIStrt, MCIPs and
 * MCIStp check the type and the state before send records and passes on the request. Player errors
 * arrive through onError, which forces state 10.
 */
#include "media/Media.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor {

namespace {
// On failure, why gets the system's error text, or a fixed message when the path is not a regular
// file.
bool fileSize(const std::u16string& path, double& size, std::u16string& why) {
    struct stat st {};
    if (::stat(u8(path).c_str(), &st) != 0) {
        why = u16(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = u"ファイルでない";
        return false;
    }
    size = static_cast<double>(st.st_size);
    return true;
}
}  // namespace

std::u16string mediaTypeOf(const std::u16string& path) {
    size_t slash = path.find_last_of(u'/');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    // Uses the first dot of the name part. "song.backup.wav" gives "BACKUP.WAV", which
    // playableType refuses; a dot only in a folder name gives "".
    size_t dot = name.find(u'.');
    if (dot == std::u16string::npos) return {};
    std::u16string t = name.substr(dot + 1);
    for (char16_t& c : t)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return t;
}

Media::Media(Machine& m, Player& p) : m_(m), p_(p) {
    m_.subs.add(this);
    // This can run inside send during MCIPlay, which is why MCIPlay tests MCISw again afterwards.
    p_.onError = [this](const std::u16string& reason) {
        lastError = reason;
        MCISw = 10;
        m_.ui.setLabelColor(LblId::L2, m_.cfg.Lbl2Clr);
        m_.ui.setCaption(LblId::L2, u"再生できない  " + MCIFlNm + u"  " + reason);
    };
}

Media::~Media() {
    // Cleared first so the player cannot call into a destroyed Media. The player must therefore
    // still exist here.
    p_.onError = nullptr;
    m_.subs.remove(this);
}

bool Media::playableType() const {
    return curType == u"WAV" || curType == u"AVI" || curType == u"WMA" || curType == u"MPA";
}

bool Media::choose(const std::u16string& path) {
    double size = 0;
    std::u16string why;
    if (!fileSize(path, size, why)) {
        m_.PlatErr(53, why, u"MCIFlOpn_Click");
        return false;
    }
    MCIFlNm = path;
    curType = mediaTypeOf(path);
    m_.ui.setCaption(LblId::L2, numText16(size) + u"[B]");
    m_.ui.setCaption(LblId::L4, path);
    return true;
}

void Media::send(const char16_t* verb) {
    sent_.push_back(std::u16string(verb) + u" " + MCIFlNm);
    std::u16string v = verb;
    // Any verb other than Play and Pause is sent as a stop.
    if (v == u"Play") p_.play(MCIFlNm);
    else if (v == u"Pause") p_.pause();
    else p_.stop();
}

void Media::MCIStrt() {
    if (!playableType()) {
        m_.ui.setCaption(LblId::L2, u"再生できないファイルタイプ");
        return;
    }
    MCIPlay();
}

void Media::MCIPlay() {
    // Unlike MCIStrt, this makes no type check.
    if (MCIFlNm.empty()) return;
    double size = 0;
    std::u16string why;
    if (!fileSize(MCIFlNm, size, why)) {
        m_.PlatErr(53, why, u"MCIPlay");
        return;
    }
    m_.ui.setCaption(LblId::L2, numText16(size) + u"[B]  " + MCIFlNm);
    // A play still being sent is not sent again. From states 2, 3 or 10, a new play is sent.
    if (MCISw == 1) return;
    MCISw = 1;
    lastError.clear();
    send(u"Play");
    if (MCISw == 1) MCISw = 2;  // an error while sending leaves 10
    m_.ui.setCaption(LblId::L4, MCIFlNm + u"  再生");
    m_.yield();
}

void Media::MCIPs() {
    if (!playableType()) {
        m_.ui.setCaption(LblId::L2, u"処理できないファイルタイプ");
        return;
    }
    // A pause applies only while a play is being sent or playing (states 1 or 2).
    if (MCIFlNm.empty() || MCISw == 0 || MCISw == 3 || MCISw == 10) return;
    MCISw = 3;
    send(u"Pause");
    m_.ui.setCaption(LblId::L4, MCIFlNm + u"  一時停止");
    m_.yield();
}

void Media::MCIStp() {
    if (!playableType()) {
        m_.ui.setCaption(LblId::L2, u"処理できないファイルタイプ");
        return;
    }
    // A stop is sent from any state but 10, even from idle 0.
    if (MCIFlNm.empty() || MCISw == 10) return;
    MCISw = 10;
    send(u"Stop");
    m_.ui.setCaption(LblId::L4, MCIFlNm + u"  停止");
    m_.yield();
}

bool Media::control(Machine& m, const std::u16string& word) {
    (void)m;
    // Any other word returns false and is left unhandled here.
    if (word == u"*S") MCIStrt();
    else if (word == u"*P") MCIPs();
    else if (word == u"*E") MCIStp();
    else return false;
    return true;
}

void Media::json(std::string& o) const {
    o += ",\"media\":{\"MCISw\":" + std::to_string(MCISw) + ",\"MCIFlNm\":" + jsonStr(u8(MCIFlNm)) + ",\"sent\":[";
    for (size_t i = 0; i < sent_.size(); ++i) o += (i ? "," : "") + jsonStr(u8(sent_[i]));
    o += "],\"status\":" + jsonStr(p_.statusName()) + ",\"playback\":" + jsonStr(p_.playback()) +
         ",\"position_ms\":" + jsonNum(p_.positionMs()) + ",\"duration_ms\":" + jsonNum(p_.durationMs()) +
         ",\"error\":" + (lastError.empty() ? std::string("null") : jsonStr(u8(lastError))) + "}";
}

}  // namespace miqor
