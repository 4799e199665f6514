#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

// Turns any media file into a WAV file in the per-user sound cache by running the bundled
// ffmpeg, reuses that WAV while the source is unchanged, and keeps the cache under
// 4,000,000,000 bytes by removing the least recently used entries.
namespace AudioExtractor {

// The executable Tools/ffmpeg in the resource folder, or nothing.
std::optional<QString> ffmpeg();

// Where the source's WAV is (or will be) in the cache: 24 lowercase hex digits of a SHA-256 of
// the source's path, size and modification time and the WAV's timeline, and ".wav". A changed
// file gets a new name.
QString cachedWAV(const QString& source);

// A file kept beside the source's WAV in the cache, for what is computed once from its sound: the
// WAV's path with `extension` (such as ".beats-chords.json") in place of ".wav". Songs read in
// place, which have no WAV, keep theirs under the same name. The cleaning counts it with its WAV
// and removes the two together.
QString cachedSideFile(const QString& source, const QString& extension);

// The path of a finished 24-bit WAV (RF64 when past 4 GB) holding the source's first audio stream
// at its own rate and channel count, on the song's timeline: it starts at the earliest start of
// any of the source's streams (the start the video player drops too), so a recording whose
// timestamps begin at 1:00:00 gives no hour of silence, and a sound that begins after the picture
// keeps its distance to it. Reuses a cached entry without running ffmpeg. Blocks until ffmpeg is
// done: call it on a worker thread, never the main thread.
// Errors in the domain "Lorvane": code 1 when ffmpeg is missing, code 2 when the sound cannot be
// read; other failures (cache folder, process start, final move) carry the system's reason. A
// request to stop ends ffmpeg at once, removes its unfinished file and fails with
// Error::cancelled().
Result<QString> extract(const QString& source, std::stop_token cancel = {});

namespace detail {

// Runs before every new extraction: keeps the most recently used files of the cache folder that
// fit in the limit together and removes the rest, never `keeping`. A WAV's side files go with it:
// their sizes count with the WAV's, at the WAV's last use. Callers use extract(); it is declared
// here for the tests.
void cleanCache(const QString& keeping);

// ffmpeg's arguments for extracting `source` to `output`; declared here so that the load benchmark
// can time a bare run of the very same command.
QStringList extractionArguments(const QString& source, const QString& output);

} // namespace detail

} // namespace AudioExtractor
