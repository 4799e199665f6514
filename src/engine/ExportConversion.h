#pragma once

#include "platform/Error.h"

#include <QString>

#include <stop_token>

// Converts a rendered WAV file to AIFF ("aif", "aiff") or MP3 ("mp3") with the bundled ffmpeg.
// Blocks while ffmpeg runs: call it on a worker thread. Errors in the domain "Lorvane": code 20
// when ffmpeg is missing, code 21 with ffmpeg's own words when it fails; a failure to start it is
// passed on. A request to stop ends ffmpeg at once and the conversion with Error::cancelled().
Result<void> convertExport(const QString& wav, const QString& destination, const QString& format,
                           std::stop_token cancel = {});
