#pragma once

#include "engine/TempoAudioRenderer.h"
#include "platform/Error.h"

#include <QString>

#include <optional>
#include <stop_token>

class TempoModel;

// Saving the practice sound as a file: its proposed name, the formats a name may choose, and the
// whole writing of one export.
namespace PracticeExport {

// "<opened file's name without extension> - 92 BPM -2 st.wav"; the key part only when shifted.
QString proposedName(const QString& openedURL, double targetBPM, double semitones);

// The format the destination's extension chooses, in lower case: "wav", "aif", "aiff" or
// "mp3"; nothing for any other extension.
std::optional<QString> format(const QString& destination);

// The text that names an unusable extension.
QString formatRefusal();

struct Job {
    QString sourceURL;
    QString destination;
    QString format; // as format() gives it
    double ratio = 1;
    float pitchCents = 0;
    TempoAudioRenderer::Settings render;
};

// An export of the model's sound file at its practice tempo and key as they stand now; with
// `loopRepeats`, of its loop that many times back to back, climbing from the speed trainer's
// start when the trainer is on.
Job practiceJob(const TempoModel& model, const QString& destination, const QString& format,
                std::optional<int> loopRepeats = std::nullopt);

// Renders (and for AIFF and MP3 converts) into a temporary file beside the destination, which
// replaces the destination only once it is complete: a failed export leaves an existing file as
// it was. No temporary file outlives the call, also when `cancel` stops it (Error::cancelled()).
// Blocks: call it on a worker thread.
Result<void> write(const Job& job, std::stop_token cancel = {});

} // namespace PracticeExport
