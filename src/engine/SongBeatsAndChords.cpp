/*
 * Serves a song's beats and chords from a cache file and analyses the sound only when that file
 * yields nothing usable. The lookup derives the file's path from the song, tries to decode what is
 * there, and otherwise runs the analysis and writes the outcome back. Failures to read or write
 * the cache are not reported; they only lead to another analysis.
 */
#include "engine/SongBeatsAndChords.h"

#include "analysis/BeatsAndChordsFile.h"
#include "media/AudioExtractor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SongBeatsAndChords {

namespace {

// Far more than any song's results; a larger file is no file of ours.
constexpr qint64 largestFile = 64 << 20;

std::optional<BeatsAndChords> kept(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return std::nullopt;
    auto results = BeatsAndChordsFile::decode(file.readAll());
    if (results)
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return results;
}

void keep(const QString& path, const BeatsAndChords& results) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit, so an interrupted write does not leave half a
    // file to decode.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(BeatsAndChordsFile::encode(results));
        file.commit();
    }
}

} // namespace

QString cacheFile(const QString& song) {
    return AudioExtractor::cachedSideFile(song, QStringLiteral(".beats-chords.json"));
}

std::optional<BeatsAndChords> find(const QString& song, const QString& soundFile,
                                   const BeatAnalysisHints& hints, const std::stop_token& cancel) {
    const QString path = cacheFile(song);
    if (auto results = kept(path))
        return results;
    Result<BeatsAndChords> analysed = analyseBeatsAndChords(soundFile, hints, cancel);
    // A stop that arrives just as the analysis finishes also discards the result, before it is
    // kept.
    if (!analysed || cancel.stop_requested())
        return std::nullopt;
    keep(path, *analysed);
    return std::move(*analysed);
}

} // namespace SongBeatsAndChords
