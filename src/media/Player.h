// The media player as the language sees it: play, pause and stop requests
// for a file path. One Qt implementation plays for real; tests use a fake
// that records the requests.
#pragma once
#include <functional>
#include <string>

namespace miqor {

class Player {
public:
    virtual ~Player() = default;
    // Each request returns at once; nothing waits for the player.
    virtual void play(const std::u16string& path) = 0;  // from the start, or on from a pause of the same file
    virtual void pause() = 0;
    virtual void stop() = 0;
    // What the player reports, for the runner and the tests.
    virtual std::string statusName() const { return "NoMedia"; }
    virtual std::string playback() const { return "stopped"; }  // "stopped", "playing", "paused"
    virtual double positionMs() const { return 0; }
    virtual double durationMs() const { return 0; }
    // A file that cannot be played: the reason, in the player's words.
    std::function<void(const std::u16string& reason)> onError;
};

// A player that plays nothing and follows the requests: headless runs.
class RecordingPlayer : public Player {
public:
    void play(const std::u16string&) override { state_ = "playing"; }
    void pause() override { state_ = "paused"; }
    void stop() override { state_ = "stopped"; }
    std::string statusName() const override { return state_ == "stopped" ? "NoMedia" : "LoadedMedia"; }
    std::string playback() const override { return state_; }

private:
    std::string state_ = "stopped";
};

}  // namespace miqor
