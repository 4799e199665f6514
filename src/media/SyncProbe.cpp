/*
 * Collects text lines in memory and writes them in one go to the file that SCR_SYNC_LOG names. The
 * recorders for sound, frames and pictures do nothing unless that variable was set; otherwise they
 * build a line and pass it to log(), which appends under a mutex because several threads may share
 * the list. Writing leaves the list filled, so a later write holds the earlier lines too.
 */
#include "media/SyncProbe.h"

#include "platform/HostClock.h"
#include "platform/NumberText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <mutex>
#include <optional>

namespace {

// A sample between the two levels neither reports a click nor re-arms the detector.
constexpr float clickLevel = 0.3f;
constexpr float quietLevel = 0.01f;
// The detector re-arms only on quiet frames at these steps.
constexpr qint64 rearmStep = 256;

// The environment is read at the first call and the answer kept, so a later change of the variable
// has no effect.
const std::optional<QString>& logPath() {
    static const std::optional<QString> path = [] {
        if (!qEnvironmentVariableIsSet("SCR_SYNC_LOG"))
            return std::optional<QString>();
        return std::optional<QString>(qEnvironmentVariable("SCR_SYNC_LOG"));
    }();
    return path;
}

std::mutex& linesLock() {
    static std::mutex lock;
    return lock;
}

QStringList& lines() {
    static QStringList collected;
    return collected;
}

} // namespace

namespace SyncProbe {

bool enabled() { return logPath().has_value(); }

double now() { return HostClock::seconds(HostClock::now()); }

void log(const QString& line) {
    std::lock_guard lock(linesLock());
    lines().append(line);
}

QString realtimePriorityLine(bool granted) {
    return granted ? QStringLiteral("R real-time priority granted")
                   : QStringLiteral("R real-time priority not granted");
}

// The armed state outlives the call, so a buffer that follows a click does not start out armed.
void audio(const AudioBuffer& buffer, const AudioTimeStamp& time) {
    // Touched by the tap thread only.
    static bool armed = true;
    if (!enabled() || !time.hostTimeValid || buffer.frameLength() < 1 || buffer.channelCount() < 1)
        return;
    const double start = HostClock::seconds(time.hostTime);
    const float* samples = buffer.channel(0);
    for (qint64 i = 0; i < buffer.frameLength(); ++i) {
        const float level = std::abs(samples[i]);
        if (!armed) {
            if (i % rearmStep == 0 && level < quietLevel)
                armed = true;
        } else if (level > clickLevel) {
            armed = false;
            // The frame's offset is added to the buffer's start: frame 480 at 48,000 Hz lies 10 ms
            // after it.
            log(numberText("C %.6f", start + static_cast<double>(i) / buffer.format().sampleRate));
        }
    }
}

void frame(double drawn, double presented, double time) {
    if (enabled())
        log(numberText("F %.6f %.6f %.6f", drawn, drawn + (presented - now()), time));
}

void picture(double painted, double time) {
    if (enabled())
        log(numberText("P %.6f %.6f", painted, time));
}

void write() {
    if (!logPath())
        return;
    QString text;
    {
        // Held only while joining, so a thread that logs never waits for the disk.
        std::lock_guard lock(linesLock());
        text = lines().join(QLatin1Char('\n'));
    }
    // The text replaces the old file only on commit; a failed write leaves that file as it was.
    QSaveFile file(*logPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

} // namespace SyncProbe
