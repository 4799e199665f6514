/*
 * Gives each channel a speaker from the channel count alone, in WAVE or in Vorbis order. The
 * common WAVE counts are spelled out because their layouts skip positions of the channel mask;
 * larger counts walk the mask table. The Vorbis side lists just the counts that differ and leaves
 * the rest to waveOrder().
 */
#include "platform/ChannelLayout.h"

#include <algorithm>
#include <array>

namespace {

using S = Speaker;

// The positions of a WAVE channel mask, bit by bit.
constexpr std::array<Speaker, 18> wavePositions{
    S::FrontLeft,   S::FrontRight,        S::FrontCenter,        S::LowFrequency,   S::BackLeft,
    S::BackRight,   S::FrontLeftOfCenter, S::FrontRightOfCenter, S::BackCenter,     S::SideLeft,
    S::SideRight,   S::TopCenter,         S::TopFrontLeft,       S::TopFrontCenter, S::TopFrontRight,
    S::TopBackLeft, S::TopBackCenter,     S::TopBackRight};

} // namespace

ChannelLayout ChannelLayout::waveOrder(int channels) {
    switch (channels) {
    case 1:
        return {{S::Mono}};
    case 2:
        return {{S::FrontLeft, S::FrontRight}};
    case 3:
        return {{S::FrontLeft, S::FrontRight, S::FrontCenter}};
    case 4:
        return {{S::FrontLeft, S::FrontRight, S::BackLeft, S::BackRight}};
    case 5:
        return {{S::FrontLeft, S::FrontRight, S::FrontCenter, S::BackLeft, S::BackRight}};
    case 6:
        return {{S::FrontLeft, S::FrontRight, S::FrontCenter, S::LowFrequency, S::BackLeft, S::BackRight}};
    // Seven channels have one back speaker and two sides, so the first seven table entries, which
    // hold a back pair and no side, would not do.
    case 7:
        return {{S::FrontLeft, S::FrontRight, S::FrontCenter, S::LowFrequency, S::BackCenter, S::SideLeft,
                 S::SideRight}};
    case 8:
        return {{S::FrontLeft, S::FrontRight, S::FrontCenter, S::LowFrequency, S::BackLeft, S::BackRight,
                 S::SideLeft, S::SideRight}};
    default:
        break;
    }
    // Reached with 0 or fewer channels, which give an empty layout, and with 9 or more: 20
    // channels take the table's 18 positions and then two Unknown.
    ChannelLayout layout;
    for (int c = 0; c < channels; ++c)
        layout.speakers.push_back(c < int(wavePositions.size()) ? wavePositions[std::size_t(c)] : S::Unknown);
    return layout;
}

ChannelLayout ChannelLayout::vorbisOrder(int channels) {
    switch (channels) {
    case 3:
        return {{S::FrontLeft, S::FrontCenter, S::FrontRight}};
    case 5:
        return {{S::FrontLeft, S::FrontCenter, S::FrontRight, S::BackLeft, S::BackRight}};
    // Taken for WAVE order, the centre would be heard at front right and the LFE at back right.
    case 6:
        return {{S::FrontLeft, S::FrontCenter, S::FrontRight, S::BackLeft, S::BackRight, S::LowFrequency}};
    case 7:
        return {{S::FrontLeft, S::FrontCenter, S::FrontRight, S::SideLeft, S::SideRight, S::BackCenter,
                 S::LowFrequency}};
    case 8:
        return {{S::FrontLeft, S::FrontCenter, S::FrontRight, S::SideLeft, S::SideRight, S::BackLeft,
                 S::BackRight, S::LowFrequency}};
    default:
        // Mono, stereo and quad are as in WAVE; beyond eight channels the order is the encoder's.
        return waveOrder(channels);
    }
}

bool ChannelLayout::contains(Speaker speaker) const {
    return std::find(speakers.begin(), speakers.end(), speaker) != speakers.end();
}
