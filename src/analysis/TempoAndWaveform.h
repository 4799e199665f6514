#pragma once

#include "analysis/WaveformPeaks.h"
#include "platform/Error.h"

#include <QString>

#include <stop_token>

struct TempoAndWaveform {
    double bpm = 0;
    Waveform waveform;
};

// estimateBPM and makeWaveform of the same file in one read of it instead of two, with exactly
// their results. Fails as estimateBPM fails; a read that fails after the tempo's 90 seconds fails
// it as makeWaveform would. A request to stop ends the read with Error::cancelled(). Blocking:
// call it on a worker thread.
Result<TempoAndWaveform> estimateTempoAndWaveform(const QString& path, qint64 columns,
                                                  const std::stop_token& cancel = {});
