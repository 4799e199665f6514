/*
 * Presents the practice model on the bus as a media player and reports what happens to it. Model
 * signals are wired in the constructor, before registerOn() takes a bus name. Property changes
 * pass through a zero-length timer to tellChanges(), which sends only the differences from what
 * was last noted in m_told. Positions take a second path: followPosition() compares each with the
 * one expected from the last check and emits seeked on a jump.
 */
#include "control/MprisService.h"

#include "control/MprisPlayer.h"
#include "control/MprisRoot.h"
#include "control/PracticeMoves.h"
#include "engine/TempoModel.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>

#include <cmath>

namespace {

const QString serviceBase = QStringLiteral("org.mpris.MediaPlayer2.lorvane");
// A jump smaller than this is the clock's own unevenness, not a seek.
constexpr double jumpSeconds = 0.3;
constexpr int positionWatchMilliseconds = 200;

} // namespace

MprisService::MprisService(TempoModel& model, MprisHooks hooks, QObject* parent)
    : QObject(parent), m_model(model), m_hooks(std::move(hooks)) {
    // Owned by this object as their parent. They must exist before registerObject() exports them,
    // and before playerProperties() below looks up the player.
    new MprisRoot(*this);
    new MprisPlayer(*this);

    m_changeCheck.setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, so the many signals of
    // opening one song end in a single message.
    m_changeCheck.setInterval(0);
    connect(&m_changeCheck, &QTimer::timeout, this, &MprisService::tellChanges);
    // These signals cover what playerProperties() reads from the model. A property added there
    // needs its signal here, or its change waits for some other one to be told.
    for (const auto changed :
         {&TempoModel::playingChanged, &TempoModel::busyChanged, &TempoModel::openedURLChanged,
          &TempoModel::fileNameChanged, &TempoModel::durationChanged, &TempoModel::detectedBPMChanged,
          &TempoModel::sourceBPMChanged, &TempoModel::targetBPMChanged, &TempoModel::volumeChanged})
        connect(&m_model, changed, this, &MprisService::scheduleChangeCheck);

    m_positionWatch.setInterval(positionWatchMilliseconds);
    connect(&m_positionWatch, &QTimer::timeout, this, &MprisService::followPosition);
    connect(&m_model, &TempoModel::playheadChanged, this, &MprisService::followPosition);
    // Starting to play ends an earlier Stop. The timer runs only while playing, and the check at
    // both turns gives the next comparison a fresh starting point.
    connect(&m_model, &TempoModel::playingChanged, this, [this] {
        if (m_model.playing()) {
            setStopped(false);
            m_positionWatch.start();
        } else {
            m_positionWatch.stop();
        }
        followPosition();
    });
    m_told = playerProperties();
    m_lastPosition = PracticeMoves::position(m_model);
    m_lastCheckMs = QDateTime::currentMSecsSinceEpoch();
}

MprisService::~MprisService() {
    if (!m_serviceName.isEmpty()) {
        m_connection.unregisterObject(QString::fromLatin1(objectPath));
        m_connection.unregisterService(m_serviceName);
    }
}

// The object is registered before the name, so a client that sees the name appear finds the object
// behind it. If no name can be had, the object is withdrawn again. With the plain name taken,
// process 4321 becomes org.mpris.MediaPlayer2.lorvane.instance4321.
bool MprisService::registerOn(QDBusConnection connection) {
    if (!connection.isConnected())
        return false;
    if (!connection.registerObject(QString::fromLatin1(objectPath), this))
        return false;
    QString name = serviceBase;
    if (!connection.registerService(name)) {
        name =
            serviceBase + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
        if (!connection.registerService(name)) {
            connection.unregisterObject(QString::fromLatin1(objectPath));
            return false;
        }
    }
    m_connection = connection;
    // Set only on success: a name that isn't empty is what lets tellChanges() send and the
    // destructor unregister.
    m_serviceName = name;
    return true;
}

void MprisService::setStopped(bool stopped) {
    if (stopped == m_stopped)
        return;
    m_stopped = stopped;
    scheduleChangeCheck();
}

// The position is not among these, since it changes all the time; clients reckon it from the rate
// and are told of jumps by Seeked.
QVariantMap MprisService::playerProperties() const {
    const auto* player = findChild<MprisPlayer*>();
    return {
        {QStringLiteral("PlaybackStatus"), player->playbackStatus()},
        {QStringLiteral("Metadata"), player->metadata()},
        {QStringLiteral("Rate"), player->rate()},
        {QStringLiteral("Volume"), player->volume()},
        {QStringLiteral("CanPlay"), player->canPlay()},
        {QStringLiteral("CanPause"), player->canPause()},
        {QStringLiteral("CanSeek"), player->canSeek()},
    };
}

void MprisService::scheduleChangeCheck() {
    m_changeCheck.start();
}

void MprisService::tellChanges() {
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto property = now.cbegin(); property != now.cend(); ++property)
        if (m_told.value(property.key()) != property.value())
            changed.insert(property.key(), property.value());
    // Noted even when nothing can be sent yet, so registering later doesn't bring out old changes.
    m_told = now;
    if (changed.isEmpty() || m_serviceName.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the new values and the names of properties sent without a
    // value, of which there are none.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    m_connection.send(signal);
}

// An example: last heard at 10 s, checked 200 ms later at rate 0.5, the position should be 10.1 s.
// If a loop has wrapped to 4 s, the difference of 6.1 s is a jump and seeked carries 4000000.
void MprisService::followPosition() {
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const bool heard = m_model.playing() && m_model.heardPlayhead(HostClock::now()).has_value();
    const double position = PracticeMoves::position(m_model);
    // Only time that was heard moves the expectation on: before the first sound the position
    // waits at the playhead.
    const double expected =
        m_lastPosition + (m_lastHeard ? double(nowMs - m_lastCheckMs) / 1000 * double(m_model.rate()) : 0);
    if (std::abs(position - expected) > jumpSeconds)
        Q_EMIT seeked(qlonglong(std::llround(position * 1e6)));
    // Renewed at every check, so small differences don't add up to a false jump.
    m_lastPosition = position;
    m_lastCheckMs = nowMs;
    m_lastHeard = heard;
}
