#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Tells from a file's name whether it is a video, or any audio or video medium at all.
namespace MediaKind {

// The file name's extension names a movie or video type. The file need not exist.
bool isVideo(const QString& path);

// A local file whose extension names an audio or audiovisual type.
bool isMedia(const QUrl& location);

// File name patterns ("*.mp4", "*.MP4", …) of the usual audio and video files, for file dialogs.
QStringList fileNamePatterns();

} // namespace MediaKind
