#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioControls.h"
#include "platform/SoundSettings.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <vector>

// The sound filters of the playback graph, run on the song's frames before the time-and-pitch
// unit: "lower the centre" takes down what the two channels of a stereo pair have in common (so
// a hard-panned part keeps its level), then the channels are routed (stereo, left only, right
// only or mono), then the focus band keeps its part of the spectrum while the rest is taken
// down. Settings reach the render thread through atomics and every one of them glides over a few
// milliseconds, so moving a control never clicks; filters change the sound, never its length.
class SoundFilterUnit : public SoundControl {
public:
    void setSound(const SoundSettings& settings) override;
    SoundSettings sound() const override;

    // Engine side: sizes the filters for `format`; the render thread must not be running.
    void prepare(AudioFormat format);
    // Render thread: a new playback starts from silence, with the settings as they stand.
    void begin();
    // Render thread (or the offline caller): filters `frames` frames in place. No allocation, no locks.
    // Lowering the centre and the channels act on stereo sound only.
    void process(float* const* channels, qint64 frames);

private:
    // A value that moves to a new target in a straight line over a fixed number of frames.
    struct Glide {
        float value = 0;
        float target = 0;
        float step = 0;
        int remaining = 0;
        void aim(float newTarget, int frames);
        void jump(float newValue);
        float next();
        bool resting() const { return remaining == 0; }
    };
    // One second-order section, transposed direct form II.
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };
    struct BiquadState {
        double s1 = 0, s2 = 0;
        double run(const Biquad& f, double x);
    };
    static constexpr int focusSections = 4;
    struct Band {
        std::array<Biquad, focusSections> sections;
        int count = 0;
    };

    void readSettings();
    void processStereo(float* left, float* right, qint64 frames);
    void processFocus(float* const* channels, qint64 frames);

    std::atomic<int> m_focus{0};
    std::atomic<float> m_focusAmount{1};
    std::atomic<float> m_lowerCentre{0};
    std::atomic<int> m_channels{0};

    // Render thread only.
    AudioFormat m_format;
    int m_glideFrames = 1;
    int m_settleFrames = 1;
    std::array<Band, 5> m_bands;
    int m_activeFocus = 0;
    int m_settling = 0;
    Glide m_amount;
    Glide m_centre;
    // Output left and right as weights of the input left and right: ll, lr, rl, rr.
    std::array<Glide, 4> m_route;
    std::vector<std::array<BiquadState, focusSections>> m_focusState;
    // The centre is judged in three complementary bands (below 400 Hz, to 4 kHz, above), so a
    // part in one band of one side does not hide what the two sides share in another.
    std::array<Biquad, 2> m_splits;
    std::array<std::array<BiquadState, 2>, 2> m_splitState;
    // Smoothed left, right and cross powers per band.
    std::array<std::array<double, 3>, 3> m_power{};
    double m_powerSmoothing = 0;
};
