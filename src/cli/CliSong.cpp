#include "cli/CliSong.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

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
    if (failed)
        std::fprintf(stderr, "%s\n", model.status().toUtf8().constData());
    return !failed;
}

} // namespace CliSong
