#pragma once

#include <QtGlobal>

#include <vector>

// Mixes interleaved frames down to mono and lowers their rate by a whole factor, with a
// windowed-sinc low-pass in front, so that what lies above the new Nyquist frequency is removed
// rather than folded down onto the notes. Output sample m stands at input frame m × factor (the
// filter is centred, so nothing is delayed); before the first frame the input counts as silence.
class MonoDecimator {
public:
    MonoDecimator(int channels, int factor);

    // Takes the next frames and appends every output sample they complete to `output`.
    void add(const float* interleaved, qint64 frames, std::vector<float>& output);
    // Appends the output samples still waiting for input beyond the last frame, as if silence
    // followed.
    void finish(std::vector<float>& output);

private:
    void emitReady(std::vector<float>& output);

    int m_channels;
    int m_factor;
    int m_halfLength = 0;
    std::vector<float> m_taps;
    // Mono input from frame m_inputStart on (negative at first: the silence before the start).
    std::vector<float> m_input;
    qint64 m_inputStart = 0;
    qint64 m_inputEnd = 0;
    qint64 m_nextOutput = 0;
};
