/*
 * Answers the MPRIS Player interface from the practice model and turns its calls into changes
 * there. Speed and position go through PracticeMoves, while starting and pausing go through the
 * window's togglePlayback hook. As that hook only toggles, Play() and Pause() look at the model's
 * state first, and the other methods that start or pause go through these two.
 */
#include "control/MprisPlayer.h"

#include "control/MprisService.h"
#include "control/PracticeMoves.h"
#include "engine/TempoModel.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr double microseconds = 1e6;

qlonglong inMicroseconds(double seconds) {
    return qlonglong(std::llround(seconds * microseconds));
}

} // namespace

// The service is the parent because Qt exports an adaptor as part of the object it is a child of.
// The song counter makes trackId() differ after each openedURLChanged, even if the same file comes
// back.
MprisPlayer::MprisPlayer(MprisService& service) : QDBusAbstractAdaptor(&service), m_service(service) {
    connect(&service, &MprisService::seeked, this, &MprisPlayer::Seeked);
    connect(&service.model(), &TempoModel::openedURLChanged, this, [this] { ++m_song; });
}

// Playing is tested first, so the stopped flag only counts while nothing plays.
QString MprisPlayer::playbackStatus() const {
    const TempoModel& model = m_service.model();
    if (model.playing())
        return QStringLiteral("Playing");
    if (model.openedURL().isEmpty() || m_service.stopped())
        return QStringLiteral("Stopped");
    return QStringLiteral("Paused");
}

double MprisPlayer::rate() const {
    return double(m_service.model().rate());
}

// NaN would pass through the clamp, so it is dropped first. Zero has to be caught before the clamp
// too, which would make it 0.25; a rate of 10 becomes 4, and -1 becomes 0.25.
void MprisPlayer::setRate(double rate) {
    if (!std::isfinite(rate))
        return;
    if (rate == 0) {
        Pause();
        return;
    }
    PracticeMoves::setSpeed(m_service.model(), std::clamp(rate, lowestRate, highestRate));
}

QDBusObjectPath MprisPlayer::trackId() const {
    if (m_service.model().openedURL().isEmpty())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/app/lorvane/Lorvane/song/%1").arg(m_song));
}

QVariantMap MprisPlayer::metadata() const {
    const TempoModel& model = m_service.model();
    QVariantMap data{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId())}};
    if (model.openedURL().isEmpty())
        return data;
    data.insert(QStringLiteral("xesam:title"), model.fileName());
    data.insert(QStringLiteral("xesam:url"),
                QUrl::fromLocalFile(model.openedURL()).toString(QUrl::FullyEncoded));
    // The length is left out until a duration is known, rather than told as 0.
    if (model.duration() > 0)
        data.insert(QStringLiteral("mpris:length"), inMicroseconds(model.duration()));
    return data;
}

double MprisPlayer::volume() const {
    return m_service.model().volume();
}

void MprisPlayer::setVolume(double volume) {
    if (std::isfinite(volume))
        m_service.model().setVolume(std::clamp(volume, 0.0, 1.0));
}

qlonglong MprisPlayer::position() const {
    return inMicroseconds(PracticeMoves::position(m_service.model()));
}

// While playing this holds even if the model is busy, so canPause(), which shares the answer,
// doesn't take pausing away. Otherwise a song must be open, the model idle and a tempo detected.
bool MprisPlayer::canPlay() const {
    const TempoModel& model = m_service.model();
    return model.playing() || (!model.openedURL().isEmpty() && !model.busy() && model.detectedBPM() > 0);
}

bool MprisPlayer::canPause() const {
    return canPlay();
}

bool MprisPlayer::canSeek() const {
    return m_service.model().duration() > 0;
}

// Does nothing when already playing, where the toggle would stop the song. The hook is called
// without a test, so it must be set.
void MprisPlayer::Play() {
    if (!m_service.model().playing() && canPlay())
        m_service.hooks().togglePlayback();
}

void MprisPlayer::Pause() {
    if (m_service.model().playing())
        m_service.hooks().togglePlayback();
}

void MprisPlayer::PlayPause() {
    if (m_service.model().playing())
        Pause();
    else
        Play();
}

// Pause() does nothing on a paused song, but the move and the flag still follow, so the status
// turns from "Paused" to "Stopped".
void MprisPlayer::Stop() {
    TempoModel& model = m_service.model();
    if (model.openedURL().isEmpty())
        return;
    Pause();
    // Play after Stop starts again from the beginning: of the loop when one is on.
    PracticeMoves::moveTo(model, model.loopEnabled() ? model.loopStart() : 0);
    m_service.setStopped(true);
}

// The offset is relative: from 10 s, -15000000 aims at -5 s and lands at 0. In a song of 12 s,
// +5000000 aims at 15 s and is ignored.
void MprisPlayer::Seek(qlonglong offset) {
    TempoModel& model = m_service.model();
    if (!canSeek())
        return;
    const double target = PracticeMoves::position(model) + double(offset) / microseconds;
    // Past the end MPRIS asks for the next track, of which there is none.
    if (target > model.duration())
        return;
    PracticeMoves::moveTo(model, std::max(target, 0.0));
}

// Comparing the track drops a request meant for a song that has since been replaced. Positions
// outside the song are ignored, not limited.
void MprisPlayer::SetPosition(const QDBusObjectPath& track, qlonglong position) {
    TempoModel& model = m_service.model();
    const double seconds = double(position) / microseconds;
    if (!canSeek() || track != trackId() || seconds < 0 || seconds > model.duration())
        return;
    PracticeMoves::moveTo(model, seconds);
}
