#pragma once

#include <QString>

#include <optional>

// The application's resource folder, which holds Tools/ffmpeg, Tools/yt-dlp and
// Tools/update-ytdlp.sh: $LORVANE_RESOURCES when set, else <program folder>/../share/lorvane
// (installed), else <program folder>/resources (build tree). Asked anew on every call.
std::optional<QString> resourceFolder();

// The path of a file inside the resource folder, when it exists and is executable.
std::optional<QString> bundledExecutable(const QString& relativePath);
