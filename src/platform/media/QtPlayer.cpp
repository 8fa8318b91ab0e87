/*
 * Plays local media files through a QMediaPlayer with an audio output, passing player errors to
 * onError and opening a video window only once the media turns out to carry video. Calling play
 * again on the same paused file resumes it; a new path or a stopped player starts from position
 * zero.
 */
#include "platform/media/QtPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMetaEnum>
#include <QUrl>
#include <QVideoWidget>

#include "platform/QtText.h"

namespace miqor {

QtPlayer::QtPlayer() : player_(new QMediaPlayer), audio_(new QAudioOutput) {
    // Without an audio output the player refuses every file.
    player_->setAudioOutput(audio_);
    // Both lambdas use player_ as their context, so they are disconnected when the destructor
    // deletes the player.
    QObject::connect(player_, &QMediaPlayer::errorOccurred, player_, [this](QMediaPlayer::Error, const QString& why) {
        if (onError) onError(us(why));
    });
    QObject::connect(player_, &QMediaPlayer::hasVideoChanged, player_, [this](bool video) {
        if (!video) return;
        // The window is made once and reused, so its title keeps the first path that showed video.
        if (!video_) {
            video_ = std::make_unique<QVideoWidget>();
            video_->setWindowTitle(QStringLiteral("MIQOR  ") + qs(path_));
            video_->resize(640, 480);
            player_->setVideoOutput(video_.get());
        }
        video_->show();
    });
}

QtPlayer::~QtPlayer() {
    player_->stop();
    // The player goes before the audio output it was given.
    delete player_;
    delete audio_;
}

void QtPlayer::play(const std::u16string& path) {
    if (path != path_ || player_->playbackState() == QMediaPlayer::StoppedState) {
        if (path != path_) {
            path_ = path;
            player_->setSource(QUrl::fromLocalFile(qs(path)));
        }
        player_->setPosition(0);
    }
    player_->play();
}

void QtPlayer::pause() { player_->pause(); }
void QtPlayer::stop() {
    player_->stop();
    if (video_) video_->hide();
}

std::string QtPlayer::statusName() const {
    // Gives the enum key's name, such as "LoadedMedia".
    return QMetaEnum::fromType<QMediaPlayer::MediaStatus>().valueToKey(player_->mediaStatus());
}

std::string QtPlayer::playback() const {
    switch (player_->playbackState()) {
        case QMediaPlayer::PlayingState: return "playing";
        case QMediaPlayer::PausedState: return "paused";
        default: return "stopped";
    }
}

double QtPlayer::positionMs() const { return static_cast<double>(player_->position()); }
double QtPlayer::durationMs() const { return static_cast<double>(player_->duration()); }

}  // namespace miqor
