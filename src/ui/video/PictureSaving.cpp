/*
 * Asks for a path, takes one still of the video at the given time and writes it to disk.
 * Cancelling ends it silently, with no report; after that, a failed still, a failed write and a
 * success each report one line.
 */
#include "ui/video/PictureSaving.h"

#include "engine/TempoTime.h"
#include "media/VideoStills.h"
#include "ui/widgets/SaveDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace PictureSaving {

PathChooser dialog(QWidget* parent) {
    // The returned function can outlive the widget; the guarded pointer then turns null instead of
    // dangling.
    const QPointer<QWidget> owner(parent);
    return [owner](const QString& proposedPath) {
        return askWhereToSave(owner, QStringLiteral("Save Picture"), proposedPath,
                              {{QStringLiteral("PNG image (*.png)"), {QStringLiteral("png")}},
                               {QStringLiteral("JPEG image (*.jpg *.jpeg)"),
                                {QStringLiteral("jpg"), QStringLiteral("jpeg")}}});
    };
}

void save(const QString& videoPath, double time, const PathChooser& choose,
          std::function<void(const QString& status)> report, QObject* context) {
    const QFileInfo video(videoPath);
    // Only the last extension is dropped: “riff.live.mp4” proposes “riff.live”, a space, the time
    // and “.png”.
    const auto path =
        choose(video.dir().filePath(video.completeBaseName() + QLatin1Char(' ') + tempoTime(time, true) + ".png"));
    if (!path)
        return;
    // The callback owns its copies of the path and `report`, so it doesn't depend on save() still
    // running.
    VideoStills::take(
        videoPath, {time},
        [path = *path, report = std::move(report)](Result<std::vector<VideoFrame>> taken) {
            if (!taken) {
                report(QStringLiteral("Couldn’t save the picture: ") + taken.error().description());
                return;
            }
            // One time was asked for, so the first frame is the one. The QImage only wraps the
            // frame's pixels, which must stay alive until the write is done.
            const VideoFrame& frame = taken->front();
            const QImage picture(frame.pixels.get(), frame.width, frame.height, frame.bytesPerLine,
                                 QImage::Format_RGB32);
            // The extension says the format; at quality 92 a JPEG keeps the fine lines of tabs.
            const bool jpeg = QStringList{"jpg", "jpeg"}.contains(QFileInfo(path).suffix().toLower());
            // Any other extension, or none, is written as PNG; -1 leaves the quality to Qt's
            // default.
            if (!picture.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 92 : -1)) {
                report(QStringLiteral("Couldn’t save the picture to “%1”.").arg(QDir::toNativeSeparators(path)));
                return;
            }
            report(QStringLiteral("Picture saved: ") + QFileInfo(path).fileName());
        },
        context);
}

} // namespace PictureSaving
