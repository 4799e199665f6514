#pragma once

#include "analysis/SongKey.h"
#include "platform/Error.h"

#include <QString>
#include <QVector>

#include <functional>
#include <stop_token>

// The analysis of a freshly analysed song: waveform peaks, length and tempo.
struct AnalysedSong {
    QVector<float> peaks;
    QVector<float> overview;
    double duration = 0;
    double rawBPM = 0;
    // The estimate after halving fast tempi, which is what the song is taken to have.
    double foldedBPM = 0;
    // Channels of the sound file.
    int channelCount = 0;
};

// Where the steps of one analysis run report, in the order of the steps; after a failure nothing
// more is reported, and a step that a request to stop cut short reports nothing. Reports are made
// on the worker thread running the analysis, except the key's, which comes from the thread
// estimating it.
struct SongAnalysisReports {
    std::function<void(const Error&)> openFailed;
    std::function<void(const QString& soundFile)> soundFileFound;
    std::function<void(const SongKeyEstimate&)> keyEstimated;
    std::function<void(const Error&)> analysisFailed;
    std::function<void(const AnalysedSong&)> analysed;
};

namespace SongAnalysis {

// Columns of the fine waveform, and how many of them make one overview column.
constexpr qint64 waveformColumns = 2'097'152;
constexpr int overviewFactor = 32;
// Estimates from this tempo up are taken as double time and halved.
constexpr double halvingThresholdBPM = 160.0;

// Finds the sound of a file (the file itself when it reads as audio, otherwise its sound
// extracted into the cache), then analyses it as analyseSound does. A request to stop ends the
// run within a moment, an unfinished extraction removed. Blocking: runs on a worker thread.
void run(const QString& path, bool isVideo, const SongAnalysisReports& reports, std::stop_token cancel = {});

// How far the song's timeline lies from the file's own timestamps: the start the extracted sound
// and the picture drop (0 for an audio file read as it is). Blocking: runs on a worker thread.
double droppedStart(const QString& path, bool isVideo);

// Estimates key and tuning, tempo and waveform of a sound file and reports the key, then the
// analysis or its failure. The key is estimated on a second thread while this one reads the file
// once for tempo and waveform, and is reported as soon as it is known. Blocking: runs on a worker
// thread.
void analyseSound(const QString& soundFile, const SongAnalysisReports& reports, std::stop_token cancel = {});

} // namespace SongAnalysis
