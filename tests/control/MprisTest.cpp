// Runs under its own session bus (dbus-run-session): a client on a second connection drives
// Lorvane's media player object as the desktop's player controls do.
#include "control/MprisService.h"
#include "engine/TempoModel.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

constexpr double sampleRate = 44100;
// Used both for the length of the WAV file and for the model's duration, so the two agree. It
// leaves room for the 3 s seek made shortly after the start.
constexpr double songSeconds = 8;
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The static initialiser writes the file on the first call; later calls, from other tests too,
// return the same path. The space in the name matters: the URL in the metadata has to carry it as
// %20.
const QString& tone() {
    static const QString path = [] {
        const QString file = TestEnvironment::home() + QStringLiteral("/practice tone.wav");
        Fixtures::writeWav(file, {sampleRate, 2}, qint64(songSeconds * sampleRate),
                           Fixtures::sine(440, sampleRate));
        return file;
    }();
    return path;
}

// A model with an analysed song, playing on the null output.
void openSong(TempoModel& model) {
    model.setOpenedURL(tone());
    model.setFileName(QStringLiteral("practice tone.wav"));
    model.setSourceURL(tone());
    model.setDuration(songSeconds);
    model.setLoopEnd(songSeconds);
    // Source and target tempo are equal, so the song starts at its original speed, and a rate
    // converts easily: 0.8 is 80 BPM.
    model.setDetectedBPM(100);
    model.setSourceBPM(100);
    model.setTargetBPM(100);
}

// The desktop's side: its own connection to the bus, waiting for answers without blocking the
// event loop that the player answers from.
class Client {
public:
    // Qt keys connections by name within the process. Two clients alive at once would share this
    // one, and the first to be destroyed would take the name from the other, so each test has one
    // client at a time.
    explicit Client(QString service)
        : m_service(std::move(service)),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mpris-client"))) {}
    ~Client() { QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client")); }

    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            m_service, QString::fromLatin1(MprisService::objectPath), interface, method);
        message.setArguments(arguments);
        // The player answers from this same thread, so a blocking call would wait for a reply that
        // could not be produced. qWaitFor keeps the event loop running until the answer arrives or
        // 10 s pass.
        QDBusPendingCallWatcher watcher(m_bus.asyncCall(message));
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, 10'000)) << method.toStdString();
        const QDBusMessage reply = watcher.reply();
        // An error reply is recorded as a test failure but does not stop the test; the caller
        // still gets the message.
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
        return reply;
    }
    QVariant get(const QString& property, const QString& interface = playerInterface) {
        const QDBusMessage reply = call(propertiesInterface, QStringLiteral("Get"), {interface, property});
        // Get returns its value wrapped in a D-Bus variant. With no arguments in the reply,
        // value(0) gives an invalid QVariant, which reads as false, 0 or an empty string in the
        // checks.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    void set(const QString& property, const QVariant& value) {
        // The Set method expects a variant as its third argument, so the value is wrapped in
        // QDBusVariant; a bare double would go out with a different signature.
        call(propertiesInterface, QStringLiteral("Set"),
             {playerInterface, property, QVariant::fromValue(QDBusVariant(value))});
    }
    // Handed out so that SignalLog listens on the client's connection, not on the player's.
    QDBusConnection& bus() { return m_bus; }

private:
    QString m_service;
    QDBusConnection m_bus;
};

// Collects the player's signals as the client receives them.
class SignalLog : public QObject {
    Q_OBJECT

public:
    explicit SignalLog(QDBusConnection& bus) {
        const QString path = QString::fromLatin1(MprisService::objectPath);
        // The empty service name accepts any sender, so the object path and interface do the
        // selecting. The slots are named as strings, and their parameter types must match the
        // signal's arguments or nothing is delivered.
        bus.connect(QString(), path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        bus.connect(QString(), path, playerInterface, QStringLiteral("Seeked"), this,
                    SLOT(seeked(qlonglong)));
    }
    // Holds the latest value of each property, since a later signal overwrites the same key. A
    // test that wants to see a fresh change clears it first.
    QVariantMap changed;
    QList<qlonglong> seeks;

public Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& properties, const QStringList&) {
        // PropertiesChanged names the interface it concerns, and other interfaces on the same
        // object send it as well.
        if (interface == playerInterface)
            changed.insert(properties);
    }
    void seeked(qlonglong position) { seeks << position; }
};

// The service is declared after the model it was built on, so it is destroyed first. The hooks
// capture this, so a Player has to stay where it was constructed.
struct Player {
    TempoModel model;
    std::unique_ptr<MprisService> service;
    int raised = 0;

    Player() {
        MprisHooks hooks;
        hooks.togglePlayback = [this] { model.playing() ? model.stop() : model.playFromLoop(); };
        hooks.raise = [this] { ++raised; };
        hooks.desktopEntry = QStringLiteral("app.lorvane.Lorvane");
        service = std::make_unique<MprisService>(model, hooks);
    }
};

// MPRIS gives times as 64-bit counts of microseconds: 1.5 s becomes 1500000. The qlonglong type
// also gives the argument the D-Bus type that Seek and SetPosition take.
qlonglong microseconds(double seconds) {
    return qlonglong(seconds * 1e6);
}

} // namespace

TEST(Mpris, TheDesktopPlaysSeeksAndSetsThePracticeSpeed) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    Player player;
    ASSERT_TRUE(player.service->registerOn(QDBusConnection::sessionBus()));
    EXPECT_EQ(player.service->serviceName(), QStringLiteral("org.mpris.MediaPlayer2.lorvane"));
    Client client(player.service->serviceName());
    SignalLog log(client.bus());
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");

    EXPECT_EQ(client.get(QStringLiteral("Identity"), root).toString(), QStringLiteral("Lorvane"));
    EXPECT_EQ(client.get(QStringLiteral("DesktopEntry"), root).toString(),
              QStringLiteral("app.lorvane.Lorvane"));
    EXPECT_EQ(client.get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    EXPECT_FALSE(client.get(QStringLiteral("CanPlay")).toBool());
    // With no song open the call has to succeed as a D-Bus call and yet leave the model stopped.
    client.call(playerInterface, QStringLiteral("PlayPause"));
    EXPECT_FALSE(player.model.playing()) << "nothing to play yet";

    openSong(player.model);
    // Waits for the signal instead of asking with Get, which proves that the change was announced.
    // An open song that is not playing counts as Paused, where the empty player was Stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.changed.value(QStringLiteral("CanPlay")).toBool(); }, 5000));
    EXPECT_EQ(log.changed.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    // A map nested in a variant arrives still marshalled as a QDBusArgument, so qdbus_cast is
    // needed to unpack it.
    const auto metadata = qdbus_cast<QVariantMap>(client.get(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("practice tone.wav"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(),
              QUrl::fromLocalFile(tone()).toString(QUrl::FullyEncoded));
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), microseconds(songSeconds));
    const auto track = qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid")));
    EXPECT_TRUE(track.path().startsWith(QStringLiteral("/app/lorvane/"))) << track.path().toStdString();

    // Play, and the position runs on.
    client.call(playerInterface, QStringLiteral("PlayPause"));
    ASSERT_TRUE(player.model.playing());
    EXPECT_EQ(client.get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    // Each check makes a full round trip over the bus; 0.3 s of progress is enough to show that
    // the position moves.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return client.get(QStringLiteral("Position")).toLongLong() > 300'000; }, 5000));

    // Seek forward by 3 s from where it is: the position jumps, and the desktop hears of it.
    const qlonglong before = client.get(QStringLiteral("Position")).toLongLong();
    client.call(playerInterface, QStringLiteral("Seek"), {QVariant::fromValue(microseconds(3))});
    EXPECT_TRUE(player.model.playing()) << "a seek plays on";
    const qlonglong after = client.get(QStringLiteral("Position")).toLongLong();
    // Playback goes on between the two reads, so the jump shows as 3 s plus the time that passed.
    // The window runs from 2.8 to 3.6 s.
    EXPECT_GT(after, before + microseconds(2.8));
    EXPECT_LT(after, before + microseconds(3.6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.seeks.isEmpty(); }, 5000));
    // The signal carries the new absolute position, not the offset of 3 s, and is compared with
    // the same allowance for elapsed time.
    EXPECT_NEAR(double(log.seeks.last()), double(before + microseconds(3)), 600'000);

    // SetPosition takes only the current track's id, and only inside the song.
    client.call(playerInterface, QStringLiteral("Pause"));
    EXPECT_FALSE(player.model.playing());
    client.call(playerInterface, QStringLiteral("SetPosition"),
                {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/app/lorvane/other"))),
                 QVariant::fromValue(microseconds(1))});
    client.call(playerInterface, QStringLiteral("SetPosition"),
                {QVariant::fromValue(track), QVariant::fromValue(microseconds(songSeconds + 1))});
    // The seek left the playhead beyond 3 s. Had the call with the foreign track id been obeyed,
    // it would stand at 1 s.
    EXPECT_GT(player.model.playhead(), 2.0) << "neither moved it";
    client.call(playerInterface, QStringLiteral("SetPosition"),
                {QVariant::fromValue(track), QVariant::fromValue(microseconds(1.5))});
    // An exact comparison works here because the player is paused and the position stands still.
    EXPECT_EQ(client.get(QStringLiteral("Position")).toLongLong(), microseconds(1.5));

    // Rate is the practice speed: 0.8 of the original 100 BPM is 80 BPM; it stays inside its range.
    log.changed.clear();
    client.set(QStringLiteral("Rate"), 0.8);
    EXPECT_DOUBLE_EQ(player.model.targetBPM(), 80);
    EXPECT_NEAR(client.get(QStringLiteral("Rate")).toDouble(), 0.8, 1e-6);
    // The log was cleared before the Set, so a Rate entry can only come from a later signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.changed.contains(QStringLiteral("Rate")); }, 5000));
    EXPECT_NEAR(log.changed.value(QStringLiteral("Rate")).toDouble(), 0.8, 1e-6);
    client.set(QStringLiteral("Rate"), 9.0);
    // A rate of 9 would mean 900 BPM, and even the advertised maximum of 4 would mean 400. The
    // tempo limit of 240 applies first, which is a rate of 2.4.
    EXPECT_DOUBLE_EQ(player.model.targetBPM(), 240) << "the tempo controls' fastest, short of 4 × 100";
    EXPECT_EQ(client.get(QStringLiteral("MaximumRate")).toDouble(), 4.0);
    EXPECT_EQ(client.get(QStringLiteral("MinimumRate")).toDouble(), 0.25);

    client.set(QStringLiteral("Volume"), 0.5);
    EXPECT_DOUBLE_EQ(player.model.volume(), 0.5);

    // Stop goes back to the start; Play then starts there.
    client.call(playerInterface, QStringLiteral("Play"));
    // Unlike Pause, which kept the position, Stop returns it to 0 and reports Stopped although a
    // song is still open.
    client.call(playerInterface, QStringLiteral("Stop"));
    EXPECT_FALSE(player.model.playing());
    EXPECT_EQ(client.get(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(client.get(QStringLiteral("Position")).toLongLong(), 0);

    client.call(root, QStringLiteral("Raise"));
    // The count rises through the hook given to the service, so exactly one call got through.
    EXPECT_EQ(player.raised, 1);
}

TEST(Mpris, ALoopWrapIsASeek) {
    Player player;
    ASSERT_TRUE(player.service->registerOn(QDBusConnection::sessionBus()));
    Client client(player.service->serviceName());
    SignalLog log(client.bus());
    openSong(player.model);
    // The passage lasts 0.6 s, so at normal speed two wraps need about 1.2 s, well within the wait
    // of 8 s.
    player.model.setPassage(1, 1.6);
    client.call(playerInterface, QStringLiteral("Play"));
    ASSERT_TRUE(player.model.playing());
    // Choosing the passage moved the playhead to its start: one jump; then two wraps.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.seeks.size() >= 3; }, 8000)) << log.seeks.size();
    for (const qlonglong position : log.seeks) {
        // The lower bound leaves 0.05 s of slack before the start at 1 s. A position taken before
        // the wrap would lie near the end at 1.6 s and break the upper bound.
        EXPECT_GE(position, microseconds(0.95));
        EXPECT_LT(position, microseconds(1.5)) << "told just after the wrap, at the loop's start";
    }
}

TEST(Mpris, ASecondPlayerTakesANameOfItsOwn) {
    Player first;
    Player second;
    ASSERT_TRUE(first.service->registerOn(QDBusConnection::sessionBus()));
    // One object path per connection: the second Lorvane has its own connection to the bus.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
    ASSERT_TRUE(second.service->registerOn(other));
    // The first player already owns the plain name, so the second has to register under one with
    // an instance suffix.
    EXPECT_TRUE(
        second.service->serviceName().startsWith(QStringLiteral("org.mpris.MediaPlayer2.lorvane.instance")));
    // The service is destroyed before its connection's name is given up, so it never outlives the
    // bus it registered on.
    second.service.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

TEST(Mpris, WithoutASessionBusNothingIsRegistered) {
    // Nothing listens at this address, so Qt returns a connection object that is not connected.
    // registerOn has to report that with false and leave the service name empty.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    Player player;
    EXPECT_FALSE(player.service->registerOn(none));
    EXPECT_TRUE(player.service->serviceName().isEmpty());
    openSong(player.model);
    player.model.setTargetBPM(90); // changes with nobody to tell go nowhere, harmlessly
    // Runs the event loop briefly so that work queued by the changes above is carried out while
    // the player still exists.
    QTest::qWait(20);
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

#include "MprisTest.moc"
