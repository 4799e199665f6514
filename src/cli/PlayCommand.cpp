/*
 * Plays one song from the terminal until it ends, a time limit runs out or a signal comes. Options
 * are read before the song is loaded, times are checked once its length is known, and only then is
 * the model set up and started. From there a 50 ms timer does the work inside the event loop: it
 * reports the heard position and quits when playing is over. After the loop, the model's state
 * tells an end of its own from a stop, and its status tells a failure from a normal end.
 */
#include "cli/PlayCommand.h"

#include "cli/CliOptions.h"
#include "cli/CliSong.h"
#include "cli/InterruptSignals.h"
#include "cli/SoundOptions.h"
#include "engine/TempoTime.h"
#include "media/SyncProbe.h"
#include "platform/NumberText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

void say(const QString& line) {
    // stdout is usually buffered in blocks when it is piped; the flush lets a reader get each line
    // at once.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// An empty optional means the option was not given, and applySettings then leaves that part of the
// model as loading set it. The sound is the exception: it is set every time.
struct PracticeSettings {
    std::optional<double> targetBPM;
    std::optional<double> speedPercent;
    std::optional<double> semitones;
    std::optional<double> cents;
    std::optional<std::pair<double, double>> loop;
    std::optional<double> start;
    std::optional<double> seconds;
    SoundSettings sound;
};

std::optional<PracticeSettings> readSettings(const CliOptions& options, QString& error) {
    PracticeSettings settings;
    settings.targetBPM = options.number("target-bpm", error);
    settings.speedPercent = options.number("speed", error);
    settings.semitones = options.number("semitones", error);
    settings.cents = options.number("cents", error);
    settings.start = options.number("start", error);
    settings.seconds = options.number("seconds", error);
    settings.loop = options.passage("loop", error);
    if (settings.targetBPM && settings.speedPercent)
        error = QStringLiteral("Give either --target-bpm or --speed, not both.");
    if (const auto sound = SoundOptions::read(options, error))
        settings.sound = *sound;
    // A bad value comes back empty, just like an option not given, so the error decides here. None
    // of the readers clears it, which is why one test after all of them is enough; the last
    // message set is the one shown.
    if (!error.isEmpty())
        return std::nullopt;
    return settings;
}

// "(0 to 240.5 s)": the times a song of this length has.
QString songSpan(double duration) {
    return QStringLiteral("(0 to %1 s)").arg(duration);
}

// Checks the times against the song's length, now that it is known.
std::optional<QString> timesOutsideTheSong(const TempoModel& model, const PracticeSettings& settings,
                                           const CliOptions& options) {
    const double duration = model.duration();
    // passage() has already put the start before the end, so the two outer bounds suffice. A loop
    // may end exactly at the song's end.
    if (settings.loop && !(settings.loop->first >= 0 && settings.loop->second <= duration))
        return QStringLiteral("The loop must lie inside the song %1.").arg(songSpan(duration));
    // Playing from the end would play nothing at all.
    if (!settings.loop && settings.start && !(*settings.start >= 0 && *settings.start < duration))
        return QStringLiteral("--start must lie inside the song %1, not %2.")
            .arg(songSpan(duration), *options.value("start"));
    return std::nullopt;
}

void applySettings(TempoModel& model, const PracticeSettings& settings) {
    if (settings.targetBPM)
        model.setTargetBPM(*settings.targetBPM);
    // The percentage is of the source tempo: 75 at 120 BPM gives 120 * 75 / 100 = 90. readSettings
    // has refused both tempo options together, so at most one of these two steps runs.
    if (settings.speedPercent)
        model.setTargetBPM(model.sourceBPM() * *settings.speedPercent / 100);
    if (settings.semitones)
        model.setSemitones(*settings.semitones);
    if (settings.cents)
        model.setFineCents(*settings.cents);
    model.setSound(settings.sound);
    // A loop takes precedence over --start. seek() is given a fraction of the length: 30 s into a
    // 240 s song is 30 / 240 = 0.125.
    if (settings.loop)
        model.setPassage(settings.loop->first, settings.loop->second);
    else if (settings.start && model.duration() > 0)
        model.seek(*settings.start / model.duration());
}

} // namespace

int runPlayCommand(const QStringList& arguments) {
    QString error;
    const auto options = CliOptions::parse(
        arguments,
        QStringList{"target-bpm", "speed", "semitones", "cents", "loop", "start", "seconds"} + SoundOptions::names(),
        {"trace"}, error);
    const auto settings = options ? readSettings(*options, error) : std::nullopt;
    // An empty error here means the wrong number of files, since a failed parse or reading has set
    // one.
    if (!settings || options->positional().size() != 1)
        return failWith(
            error.isEmpty()
                ? QStringLiteral("Usage: lorvane-cli play FILE [options]; see lorvane-cli --help.")
                : error);

    const InterruptSignals& interrupt = InterruptSignals::instance();
    TempoModel model;
    if (!CliSong::load(model, options->positional().first()))
        return interrupt.received() ? interrupt.exitStatus() : 1;
    if (const auto outside = timesOutsideTheSong(model, *settings, *options))
        return failWith(*outside);
    applySettings(model, *settings);

    model.playFromLoop();
    if (!model.playing())
        return failWith(model.status());
    // The numbers come from the model, not the options, so the line is complete for options not
    // given too.
    say(numberText("Playing %s at %.1f BPM (%.0f%%), %+.0f semitones, %+.1f cents. Ctrl+C stops.",
                   model.fileName().toUtf8().constData(), model.targetBPM(), *model.playbackRate() * 100,
                   model.semitones(), model.fineCents()));
    if (const QString sound = SoundOptions::description(model.sound()); !sound.isEmpty())
        say(QStringLiteral("Sound: ") + sound + QLatin1Char('.'));

    // Ctrl+C is how playing ends: it stops the sound and the command ends as usual.
    QObject::connect(&interrupt, &InterruptSignals::interrupted, &QCoreApplication::quit);
    QElapsedTimer running;
    running.start();
    // No elapsed second equals -1, so the first tick with a heard position reports at once.
    qint64 lastReport = -1;
    const bool trace = options->has("trace");
    if (trace)
        say(SyncProbe::realtimePriorityLine(model.playbackHasRealtimePriority().value_or(false)));
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The limit counts real time, not song time: at half speed, --seconds 10 plays about 5 s
        // of the song.
        const bool timeUp = settings->seconds && running.elapsed() >= *settings->seconds * 1000;
        // received() turns true before interrupted() has come through the event loop, so a tick
        // may be the first to quit.
        if (interrupt.received() || timeUp || !model.playing()) {
            QCoreApplication::quit();
            return;
        }
        // One clock reading serves both the query and the trace line, so that the time and the
        // position printed belong together.
        const HostClock::Ticks now = HostClock::now();
        const auto heard = model.heardPlayhead(now);
        if (!heard)
            return;
        if (trace)
            say(numberText("H %.6f %.6f", HostClock::seconds(now), *heard));
        // Trace lines come with each heard position, progress once per whole second: 1950 ms
        // divides to 1 and 2000 ms to 2, so the latter prints a new line.
        if (running.elapsed() / 1000 != lastReport) {
            lastReport = running.elapsed() / 1000;
            say(tempoTime(*heard, true) + QStringLiteral(" / ") + tempoTime(model.duration(), false));
        }
    });
    tick.start();
    QCoreApplication::exec();

    // Must be read before stop(), because it asks whether playing had ended by itself.
    const bool playedToTheEnd = !model.playing();
    model.stop();
    SyncProbe::write();
    // A playback failure also ends playing. Only this prefix tells it from the song's end, so the
    // text must match the model's wording.
    if (playedToTheEnd && model.status().startsWith(QLatin1String("Playback failed: ")))
        return failWith(model.status());
    say(QStringLiteral("Stopped at ") + tempoTime(model.playhead(), true) + QLatin1Char('.'));
    return 0;
}
