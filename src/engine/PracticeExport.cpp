/*
 * Turns the model's current tempo, key and loop into a job, then carries that job out as a chain
 * of steps. Only practiceJob reads the model; write works from the job alone. Rendering,
 * conversion, length check and rename share one outcome, and each later step runs only while that
 * outcome is a success. A WAV skips conversion and check.
 */
#include "engine/PracticeExport.h"

#include "engine/ExportConversion.h"
#include "engine/TempoModel.h"
#include "platform/AudioFile.h"
#include "platform/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

// An MP3 encoder's delay and padding may take up to two of its frames.
constexpr double mp3SlackFrames = 2 * 1152;

QString uniqueName() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Hidden beside the destination, so that the final rename stays on one file system; it keeps the
// format's extension, by which ffmpeg chooses what to write.
QString partialPath(const QString& destination, const QString& format) {
    const QFileInfo file(destination);
    // For Song.mp3 the name is .Song.mp3, a fresh identifier and .mp3, so two exports to one
    // destination never write to the same partial file.
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QLatin1Char('.') + uniqueName() +
           QLatin1Char('.') + format;
}

double seconds(const AudioFile& file) {
    return double(file.length()) / file.processingFormat().sampleRate;
}

// What ffmpeg made must hold all that was rendered: an AIFF file's 32-bit sizes, for one, cannot
// hold more than 4 GB.
Result<void> checkConversion(const QString& wav, const QString& converted, const QString& format) {
    const auto rendered = AudioFile::openForReading(wav);
    if (!rendered)
        return rendered.error();
    const auto result = AudioFile::openForReading(converted);
    if (!result)
        return result.error();
    // At 44100 frames a second the MP3 allowance of 2304 frames is about 0.052 seconds; for AIFF
    // half a frame absorbs rounding in the division.
    const double slackFrames = format == QLatin1String("mp3") ? mp3SlackFrames : 0.5;
    // Comparing seconds rather than frames keeps the check valid when the two files differ in
    // sample rate.
    if (seconds(*result) + slackFrames / result->processingFormat().sampleRate >= seconds(*rendered))
        return {};
    return AudioFile::readsBackShort(converted, seconds(*result), seconds(*rendered));
}

Result<void> moveOver(const QString& partial, const QString& destination) {
    // POSIX rename replaces an existing destination in one step, whereas QFile::rename would
    // refuse to overwrite it.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) == 0)
        return {};
    // errno is read before the message is built, since those calls may change it.
    const std::error_code code(errno, std::generic_category());
    return Error{QStringLiteral("POSIX"), code.value(),
                 QStringLiteral("Couldn’t save “%1”: %2")
                     .arg(QFileInfo(destination).fileName(), QString::fromLocal8Bit(code.message()))};
}

} // namespace

namespace PracticeExport {

QString proposedName(const QString& openedURL, double targetBPM, double semitones) {
    // Only the last extension is dropped: Take.2.mp3 at 92 BPM gives "Take.2 - 92 BPM".
    QString name = QFileInfo(openedURL).completeBaseName() + numberText(" - %.0f BPM", targetBPM);
    if (semitones != 0)
        name += numberText(" %+.0f st", semitones);
    return name + QStringLiteral(".wav");
}

std::optional<QString> format(const QString& destination) {
    const QString extension = QFileInfo(destination).suffix().toLower();
    for (const char* allowed : {"wav", "aif", "aiff", "mp3"}) {
        if (extension == QLatin1String(allowed))
            return extension;
    }
    return std::nullopt;
}

QString formatRefusal() {
    return QStringLiteral("Choose WAV, AIFF, or MP3.");
}

Job practiceJob(const TempoModel& model, const QString& destination, const QString& format,
                std::optional<int> loopRepeats) {
    Job job;
    job.sourceURL = model.sourceURL();
    job.destination = destination;
    job.format = format;
    const double sourceBPM = model.sourceBPM();
    // A target of 90 over a source of 120 gives 0.75; the floor of 1 avoids dividing by zero when
    // the source tempo is 0.
    job.ratio = model.targetBPM() / std::max(sourceBPM, 1.0);
    job.pitchCents = model.pitchCents();
    job.render.sound = model.sound();
    // An export without loop repeats ends here, so the speed trainer has no effect on it.
    if (!loopRepeats)
        return job;
    TempoAudioRenderer::Settings::Passage passage{model.loopStart(), model.loopEnd(), *loopRepeats, {}};
    if (const SpeedTrainerSettings& trainer = model.speedTrainer(); trainer.on) {
        // A practice track of the whole climb, from its start.
        job.ratio = SpeedTrainer::targetBPM(sourceBPM, trainer.start) / std::max(sourceBPM, 1.0);
        // The settings and tempo are captured by value, because the job may be rendered after this
        // function's references are gone.
        passage.rateSteps = [trainer, sourceBPM](double lapFrames) {
            return SpeedTrainer::rateSteps(trainer, {1, trainer.start}, 0, {lapFrames, lapFrames}, sourceBPM);
        };
    }
    job.render.passage = passage;
    return job;
}

Result<void> write(const Job& job, std::stop_token cancel) {
    const QString partial = partialPath(job.destination, job.format);
    const bool isWav = job.format == QLatin1String("wav");
    const QString wav =
        isWav ? partial : QDir::tempPath() + QLatin1Char('/') + uniqueName() + QStringLiteral(".wav");
    Result<void> outcome =
        TempoAudioRenderer::render(job.sourceURL, wav, job.ratio, job.pitchCents, job.render, cancel);
    if (outcome && !isWav)
        outcome = convertExport(wav, partial, job.format, cancel);
    if (outcome && !isWav)
        outcome = checkConversion(wav, partial, job.format);
    if (outcome)
        outcome = moveOver(partial, job.destination);
    // After a successful rename the partial name no longer exists, so only a failure leaves
    // something to remove.
    if (!outcome)
        QFile::remove(partial);
    // For a WAV both names are the same path, already dealt with above; otherwise the intermediate
    // goes whatever the outcome.
    if (!isWav)
        QFile::remove(wav);
    if (outcome)
        return outcome;
    // The texts of libsndfile and ffmpeg name the files they were given; the user knows only the
    // one chosen.
    return outcome.error()
        .replacingPath(partial, job.destination)
        .replacingPath(wav,
                       QStringLiteral("%1, rendered in %2 first").arg(job.destination, QDir::tempPath()));
}

} // namespace PracticeExport
