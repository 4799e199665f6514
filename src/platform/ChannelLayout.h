#pragma once

#include <QtGlobal>

#include <vector>

// Where each channel of a sound is meant to be heard.
enum class Speaker : quint8 {
    Mono,
    FrontLeft,
    FrontRight,
    FrontCenter,
    LowFrequency,
    BackLeft,
    BackRight,
    FrontLeftOfCenter,
    FrontRightOfCenter,
    BackCenter,
    SideLeft,
    SideRight,
    TopCenter,
    TopFrontLeft,
    TopFrontCenter,
    TopFrontRight,
    TopBackLeft,
    TopBackCenter,
    TopBackRight,
    Unknown,
};

// The speaker of every channel of a sound, in channel order.
struct ChannelLayout {
    std::vector<Speaker> speakers;

    // The usual layout of that many channels in WAVE order (what WAV and FLAC files without a
    // channel mask hold): mono, stereo, 3.0, quad, 5.0, 5.1, 6.1, 7.1; beyond, the WAVE
    // positions in order.
    static ChannelLayout waveOrder(int channels);
    // The layout Ogg Vorbis and Opus files hold: 5.1 is front left, centre, front right, back
    // left, back right, LFE.
    static ChannelLayout vorbisOrder(int channels);

    int channelCount() const { return static_cast<int>(speakers.size()); }
    bool contains(Speaker speaker) const;
    bool operator==(const ChannelLayout&) const = default;
};
