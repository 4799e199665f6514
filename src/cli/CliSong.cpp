#include "cli/CliSong.h"

#include "cli/CliOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace CliSong {

bool load(TempoModel& model, const QString& path) {
    QEventLoop loop;
    QObject::connect(&model, &TempoModel::busyChanged, &loop, [&] {
        if (!model.busy())
            loop.quit();
    });
    model.load(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (model.busy())
        loop.exec();
    const bool failed = model.sourceURL().isEmpty() || model.duration() <= 0;
    if (failed) {
        // ffmpeg's error output, part of the status, ends with a line break of its own.
        failWith(model.status().trimmed());
    }
    return !failed;
}

} // namespace CliSong
