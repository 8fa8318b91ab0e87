// The media player on QtMultimedia: sound through the default output,
// video in a window of its own.
#pragma once
#include <memory>

#include "media/Player.h"

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

namespace miqor {

class QtPlayer : public Player {
public:
    QtPlayer();
    ~QtPlayer() override;
    void play(const std::u16string& path) override;
    void pause() override;
    void stop() override;
    std::string statusName() const override;
    std::string playback() const override;
    double positionMs() const override;
    double durationMs() const override;

private:
    QMediaPlayer* player_;
    QAudioOutput* audio_;
    std::unique_ptr<QVideoWidget> video_;
    std::u16string path_;
};

}  // namespace miqor
