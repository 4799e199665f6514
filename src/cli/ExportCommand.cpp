#include "cli/ExportCommand.h"

#include "cli/CliOptions.h"
#include "cli/CliSong.h"
#include "cli/InterruptSignals.h"
#include "cli/SoundOptions.h"
#include "engine/PracticeExport.h"
#include "engine/TempoModel.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace {

constexpr double lowestSampleRate = 8000;
constexpr double highestSampleRate = 192000;

// What the command line asks of the practice sound, beyond the song's own estimate.
struct ExportRequest {
    std::optional<double> sourceBPM;
    std::optional<double> targetBPM;
    std::optional<double> speedPercent;
    std::optional<double> semitones;
    std::optional<double> cents;
    std::optional<std::pair<double, double>> loop;
    int repeats = 1;
    SoundSettings sound;
    TempoAudioRenderer::Settings render;
};

// "--loop A,B" and "--repeat N": the passage and how often it is rendered.
void readPassage(const CliOptions& options, ExportRequest& request, QString& error) {
    request.loop = options.passage("loop", error);
    if (const auto repeats = options.number("repeat", error)) {
        if (*repeats < 1 || *repeats > TempoAudioRenderer::mostRepeats || *repeats != std::floor(*repeats))
            error = QStringLiteral("--repeat takes a whole number from 1 to 50.");
        else if (!request.loop)
            error = QStringLiteral("--repeat repeats the passage of --loop; give --loop too.");
        request.repeats = int(*repeats);
    }
}

// The render rate and stretcher the options choose; the app's own choices for those not given.
TempoAudioRenderer::Settings readRenderSettings(const CliOptions& options, QString& error) {
    TempoAudioRenderer::Settings settings;
    if (const auto rate = options.number("sample-rate", error)) {
        if (*rate < lowestSampleRate || *rate > highestSampleRate || *rate != std::floor(*rate))
            error = QStringLiteral("--sample-rate takes a whole number of Hz from 8000 to 192000.");
        settings.deviceFormat = AudioFormat{*rate, 2};
    }
    if (const auto stretcher = options.value("stretcher")) {
        if (*stretcher == QLatin1String("finer"))
            settings.stretcher = TimePitchUnit::Engine::Finer;
        else if (*stretcher == QLatin1String("faster"))
            settings.stretcher = TimePitchUnit::Engine::Faster;
        else
            error = QStringLiteral("--stretcher takes finer or faster, not “%1”.").arg(*stretcher);
    }
    return settings;
}

std::optional<ExportRequest> readRequest(const CliOptions& options, QString& error) {
    ExportRequest request;
    request.sourceBPM = options.number("source-bpm", error);
    request.targetBPM = options.number("target-bpm", error);
    request.speedPercent = options.number("speed", error);
    if (request.targetBPM && request.speedPercent)
        error = QStringLiteral("Give either --target-bpm or --speed, not both.");
    request.semitones = options.number("semitones", error);
    request.cents = options.number("cents", error);
    request.render = readRenderSettings(options, error);
    readPassage(options, request, error);
    if (const auto sound = SoundOptions::read(options, error))
        request.sound = *sound;
    if (!error.isEmpty())
        return std::nullopt;
    return request;
}

// An export that a signal ended has written nothing; a file it would have replaced stays as it was.
int stopped(const InterruptSignals& interrupt) {
    failWith(QStringLiteral("Export stopped; nothing was saved."));
    return interrupt.exitStatus();
}

// The model's practice settings as the request sets them; the speed is taken of the source tempo.
void applyRequest(TempoModel& model, const ExportRequest& request) {
    if (request.sourceBPM)
        model.setSourceBPM(*request.sourceBPM);
    model.setTargetBPM(
        request.targetBPM.value_or(model.sourceBPM() * request.speedPercent.value_or(100) / 100));
    if (request.semitones)
        model.setSemitones(*request.semitones);
    if (request.cents)
        model.setFineCents(*request.cents);
    model.setSound(request.sound);
}

} // namespace

int runExportCommand(const QStringList& arguments) {
    QString error;
    const auto options = CliOptions::parse(
        arguments,
        QStringList{"source-bpm", "target-bpm", "speed", "semitones", "cents", "loop", "repeat", "sample-rate",
                    "stretcher"} +
            SoundOptions::names(),
        {}, error);
    const auto request = options ? readRequest(*options, error) : std::nullopt;
    if (!request || options->positional().size() != 2)
        return failWith(
            error.isEmpty()
                ? QStringLiteral("Usage: lorvane-cli export FILE OUT [options]; see lorvane-cli --help.")
                : error);
    const QString destination = QDir::cleanPath(QFileInfo(options->positional()[1]).absoluteFilePath());
    const auto format = PracticeExport::format(destination);
    if (!format)
        return failWith(PracticeExport::formatRefusal());

    const InterruptSignals& interrupt = InterruptSignals::instance();
    TempoModel model;
    if (!CliSong::load(model, options->positional()[0]))
        return interrupt.received() ? stopped(interrupt) : 1;
    applyRequest(model, *request);
    if (request->loop) {
        model.setPassage(request->loop->first, request->loop->second);
        if (!model.loopEnabled())
            return failWith(
                QStringLiteral("The loop must lie inside the song (0 to %1 s).").arg(model.duration()));
    }

    PracticeExport::Job job = PracticeExport::practiceJob(
        model, destination, *format, request->loop ? std::optional<int>(request->repeats) : std::nullopt);
    // The practice job's passage and sound filters stay; the options choose the rate and stretcher.
    job.render.deviceFormat = request->render.deviceFormat;
    job.render.stretcher = request->render.stretcher;
    // The command has nothing else to do meanwhile: it waits for the file here.
    const auto written = PracticeExport::write(job, interrupt.token());
    // Ctrl+C reaches a running ffmpeg too, which may end by itself before it is stopped.
    if (!written && interrupt.received())
        return stopped(interrupt);
    if (!written)
        return failWith(QStringLiteral("Export failed: ") + written.error().description());
    std::printf("Exported: %s\n", QFileInfo(destination).fileName().toUtf8().constData());
    return 0;
}
