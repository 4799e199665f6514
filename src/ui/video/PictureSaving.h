#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// "Save Picture…": the picture shown at a song time of a video, at the video's display size (pixel
// aspect and rotation applied), as a PNG or JPEG file, for keeping a chord shape or a tab shown in
// a lesson.
namespace PictureSaving {

// Where to save, given the proposed path; nothing when the user cancels.
using PathChooser = std::function<std::optional<QString>(const QString& proposedPath)>;

// The save dialog over `parent`, offering PNG and JPEG.
PathChooser dialog(QWidget* parent);

// Asks `choose` where to save the picture of `videoPath` shown at song time `time`, proposing the
// video's folder and its name with the time as the window shows it, then takes the picture on a
// player of its own and writes it in the format the file name's extension says. `report` gets the
// one-line outcome, on the main thread; nothing arrives once `context` is gone.
void save(const QString& videoPath, double time, const PathChooser& choose,
          std::function<void(const QString& status)> report, QObject* context);

} // namespace PictureSaving
