#pragma once

#include "platform/VideoTrack.h"

#include <QString>

#include <optional>

// Opens a file and decodes its first picture to learn its video track; nothing when the file has
// no video stream besides cover art, cannot be read, or its first picture cannot be shown.
std::optional<VideoTrack> probeVideoTrack(const QString& path);
