// Media playing: the current media file MCIFlNm, the player state MCISw,
// the menu operations and the "%*S", "%*P", "%*E" words.
#pragma once
#include <string>
#include <vector>

#include "engine/Subsystem.h"
#include "media/Player.h"

namespace miqor {

class Machine;

class Media : public Subsystem {
public:
    Media(Machine& m, Player& p);
    ~Media() override;

    std::u16string MCIFlNm;  // path of the current media file
    int16_t MCISw = 0;       // 0 idle, 1 play being sent, 2 playing, 3 paused, 10 stopped
    // Type of the file most recently named, opened or chosen ("WAV", ...).
    std::u16string curType;

    // Makes a chosen file current (the file dialog's part of MCIFlOpn
    // without loading BnryM0): MCIFlNm, the type, Lbl2 and Lbl4. False after
    // a report (missing file).
    bool choose(const std::u16string& path);
    void MCIStrt();  // play when the current type is playable
    void MCIPlay();  // play MCIFlNm
    void MCIPs();
    void MCIStp();

    bool control(Machine& m, const std::u16string& word) override;
    void errorReported(Machine& m) override { (void)m; }
    void json(std::string& out) const override;

    const std::vector<std::u16string>& sent() const { return sent_; }
    bool playableType() const;  // WAV, AVI, WMA or MPA
    std::u16string lastError;

private:
    void send(const char16_t* verb);
    Machine& m_;
    Player& p_;
    std::vector<std::u16string> sent_;
};

// The type code of a file name from the text after the first dot of its
// name part (upper case), "" without one.
std::u16string mediaTypeOf(const std::u16string& path);

}  // namespace miqor
