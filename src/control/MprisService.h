#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class TempoModel;

// What the desktop's player controls ask of the window rather than of the practice model.
struct MprisHooks {
    // Plays or stops as the space bar does (a tempo being typed is stored first).
    std::function<void()> togglePlayback;
    std::function<void()> raise;
    std::function<void()> quit;
    // The desktop entry's name, without ".desktop".
    QString desktopEntry;
};

// Lorvane as an MPRIS 2 media player on the session bus, for media keys, headset buttons and the
// desktop's media widgets: the object /org/mpris/MediaPlayer2 with the root and Player interfaces
// (MprisRoot, MprisPlayer). It tells the bus when a property changes, and sends Seeked when the
// heard position jumps: seeks, and the wraps of a loop.
class MprisService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

    MprisService(TempoModel& model, MprisHooks hooks, QObject* parent = nullptr);
    ~MprisService() override;

    // Registers as org.mpris.MediaPlayer2.lorvane (or, with another Lorvane already there, under a
    // name of this process); false when there is no session bus.
    bool registerOn(QDBusConnection connection);
    // The bus name taken; empty until registered.
    const QString& serviceName() const { return m_serviceName; }

    TempoModel& model() { return m_model; }
    const MprisHooks& hooks() const { return m_hooks; }

    // Stop was asked for and nothing has played since: the status is "Stopped", not "Paused".
    bool stopped() const { return m_stopped; }
    void setStopped(bool stopped);

    // The Player interface's properties that are told when they change, as they stand now.
    QVariantMap playerProperties() const;

Q_SIGNALS:
    // For the Player interface: the position (microseconds) after a jump.
    void seeked(qlonglong position);

private:
    void scheduleChangeCheck();
    void tellChanges();
    void followPosition();

    TempoModel& m_model;
    MprisHooks m_hooks;
    QDBusConnection m_connection{QString()};
    QString m_serviceName;
    bool m_stopped = false;
    QVariantMap m_told;
    QTimer m_changeCheck;
    // Jumps are found by comparing the position with where it would be after playing on.
    QTimer m_positionWatch;
    double m_lastPosition = 0;
    qint64 m_lastCheckMs = 0;
    bool m_lastHeard = false;
};
