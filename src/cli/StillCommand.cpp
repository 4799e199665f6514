/*
 * Saves pictures of a video at the given times as PNG files in a folder. The request is read
 * first, then the file is checked and the folder made before any frame is asked for.
 * VideoStills::take hands its result to a callback while a local event loop waits. Frames are
 * matched to file names by index alone, so they must come in the order of the times asked for.
 */
#include "cli/StillCommand.h"

#include "cli/CliOptions.h"
#include "engine/TempoModel.h"
#include "engine/TempoTime.h"
#include "media/VideoStills.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <optional>

namespace {

struct StillRequest {
    QString file;
    // The times as given, which name the files, and as seconds.
    QStringList names;
    // Runs parallel to the names: times[i] is names[i] in seconds. readRequest fills both in step
    // or returns nothing.
    std::vector<double> times;
    QString folder;
};

std::optional<StillRequest> readRequest(const CliOptions& options, QString& error) {
    const auto at = options.value("at");
    const auto out = options.value("out");
    // The usage text goes out through the error, so the caller has one message to print whichever
    // step failed.
    if (options.positional().size() != 1 || !at || !out) {
        error = QStringLiteral("Usage: lorvane-cli still FILE --at T[,T…] --out DIR; see lorvane-cli --help.");
        return std::nullopt;
    }
    StillRequest request{options.positional().first(), at->split(QLatin1Char(',')), {}, *out};
    for (const QString& name : request.names) {
        const auto seconds = tempoTimeFromText(name);
        if (!seconds) {
            error = QStringLiteral("--at takes song times such as 12.5 or 1:05.30, not “%1”.").arg(name);
            return std::nullopt;
        }
        request.times.push_back(*seconds);
    }
    return request;
}

} // namespace

int runStillCommand(const QStringList& arguments) {
    QString error;
    const auto options = CliOptions::parse(arguments, {"at", "out"}, {}, error);
    const auto request = options ? readRequest(*options, error) : std::nullopt;
    if (!request)
        return failWith(error);
    const QString file = QDir::cleanPath(QFileInfo(request->file).absoluteFilePath());
    if (const std::optional<Error> refusal = RegularFile::refusal(file))
        return failWith(TempoModel::openFailureText(*refusal));
    if (!QFileInfo(file).isFile())
        return failWith(QStringLiteral("There is no file “%1”.").arg(request->file));
    // mkpath() also makes missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(request->folder))
        return failWith(QStringLiteral("Couldn’t make the folder “%1”.").arg(request->folder));

    // Empty until the callback runs; the Result inside then holds either the frames or an error.
    // That is why the frames are reached with two dereferences below.
    std::optional<Result<std::vector<VideoFrame>>> taken;
    QEventLoop loop;
    VideoStills::take(file, request->times, [&](Result<std::vector<VideoFrame>> result) {
        taken = std::move(result);
        loop.quit();
    }, &loop);
    loop.exec();
    if (!*taken)
        return failWith(taken->error().description());

    for (std::size_t i = 0; i < (*taken)->size(); ++i) {
        const VideoFrame& frame = (**taken)[i];
        // QImage wraps these pixels without copying them, so the frame must outlive the picture.
        // The row length is passed because rows may be longer than width * 4 bytes.
        const QImage picture(frame.pixels.get(), frame.width, frame.height, frame.bytesPerLine, QImage::Format_RGB32);
        // The name is the time as typed, so 12.5 is saved as "12.5.png".
        const QString path = QDir(request->folder).filePath(request->names[static_cast<qsizetype>(i)] + ".png");
        // A failed write ends the command with status 1; pictures saved before it stay in the
        // folder.
        if (!picture.save(path, "PNG"))
            return failWith(QStringLiteral("Couldn’t write “%1”.").arg(path));
        std::printf("Saved: %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    }
    return 0;
}
