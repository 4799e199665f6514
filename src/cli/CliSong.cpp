#include "cli/CliSong.h"

#include "cli/CliOptions.h"
#include "cli/InterruptSignals.h"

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
    const InterruptSignals& interrupt = InterruptSignals::instance();
    QObject::connect(&interrupt, &InterruptSignals::interrupted, &loop, &QEventLoop::quit);
    model.load(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (model.busy() && !interrupt.received())
        loop.exec();
    // The model's work stops when the model goes.
    if (interrupt.received())
        return false;
    const bool failed = model.sourceURL().isEmpty() || model.duration() <= 0;
    if (failed) {
        // ffmpeg's error output, part of the status, ends with a line break of its own.
        failWith(model.status().trimmed());
    }
    return !failed;
}

} // namespace CliSong
