/*
 * Builds the gain matrix one input channel at a time: between() starts from zeros, and a Folding
 * for each input channel adds its gain to the rows it is heard on. A speaker the output lacks is
 * routed to its neighbours, step by step, until one exists or the share is dropped. The sum of a
 * row is known only after every input is routed, so scaling comes last.
 */
#include "platform/ChannelMatrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using S = Speaker;

constexpr float minus3dB = 0.70710678f;

// Adds one input channel's share to the output channels, folding a speaker the output lacks
// into the nearest ones it has.
class Folding {
public:
    Folding(const ChannelLayout& output, std::vector<std::vector<float>>& gains, int input)
        : m_output(output), m_gains(gains), m_input(input) {}

    // Tries the speaker itself first, so the cases below see only speakers the output lacks.
    // Losses multiply along the chain: SideLeft on a stereo output gives FrontLeft 0.707, on a
    // mono output 0.707 × 0.707 = 0.5.
    void route(Speaker speaker, float gain) {
        if (add(speaker, gain))
            return;
        switch (speaker) {
        case S::Mono:
            if (has(S::FrontLeft) || has(S::FrontRight)) {
                route(S::FrontLeft, gain);
                route(S::FrontRight, gain);
            } else {
                route(S::FrontCenter, gain);
            }
            break;
        case S::FrontCenter:
            if (has(S::FrontLeft) || has(S::FrontRight)) {
                route(S::FrontLeft, gain * minus3dB);
                route(S::FrontRight, gain * minus3dB);
            } else {
                // Calls add() and not route(): with neither Mono nor a front speaker in the
                // output, Mono would route straight back here without end.
                add(S::Mono, gain);
            }
            break;
        case S::FrontLeft:
        case S::FrontRight:
            // Ends the chain with add() too, since a missing centre may route back to the fronts;
            // if neither target exists, the share is dropped.
            if (!add(S::Mono, gain * minus3dB))
                add(S::FrontCenter, gain * minus3dB);
            break;
        case S::FrontLeftOfCenter:
            route(S::FrontLeft, gain);
            break;
        case S::FrontRightOfCenter:
            route(S::FrontRight, gain);
            break;
        case S::SideLeft:
            if (!add(S::BackLeft, gain))
                route(S::FrontLeft, gain * minus3dB);
            break;
        case S::SideRight:
            if (!add(S::BackRight, gain))
                route(S::FrontRight, gain * minus3dB);
            break;
        case S::BackLeft:
            if (!add(S::SideLeft, gain))
                route(S::FrontLeft, gain * minus3dB);
            break;
        case S::BackRight:
            if (!add(S::SideRight, gain))
                route(S::FrontRight, gain * minus3dB);
            break;
        case S::BackCenter:
            // Uses a pair only when both halves exist, so that the sound does not lean to one
            // side.
            if (has(S::BackLeft) && has(S::BackRight)) {
                add(S::BackLeft, gain * minus3dB);
                add(S::BackRight, gain * minus3dB);
            } else if (has(S::SideLeft) && has(S::SideRight)) {
                add(S::SideLeft, gain * minus3dB);
                add(S::SideRight, gain * minus3dB);
            } else {
                // Split −3 dB, and −3 dB as a surround.
                route(S::FrontLeft, gain * 0.5f);
                route(S::FrontRight, gain * 0.5f);
            }
            break;
        case S::TopCenter:
        case S::TopFrontCenter:
            route(S::FrontCenter, gain * minus3dB);
            break;
        case S::TopFrontLeft:
            route(S::FrontLeft, gain * minus3dB);
            break;
        case S::TopFrontRight:
            route(S::FrontRight, gain * minus3dB);
            break;
        case S::TopBackLeft:
            route(S::BackLeft, gain * minus3dB);
            break;
        case S::TopBackRight:
            route(S::BackRight, gain * minus3dB);
            break;
        case S::TopBackCenter:
            route(S::BackCenter, gain * minus3dB);
            break;
        case S::LowFrequency: // too low for speakers that were not meant for it
        case S::Unknown:      // nowhere to put it
            break;
        }
    }

private:
    bool has(Speaker speaker) const { return m_output.contains(speaker); }

    // False means no gain was written, which lets route() look for another speaker.
    bool add(Speaker speaker, float gain) {
        const auto at = std::find(m_output.speakers.begin(), m_output.speakers.end(), speaker);
        if (at == m_output.speakers.end())
            return false;
        m_gains[std::size_t(at - m_output.speakers.begin())][std::size_t(m_input)] += gain;
        return true;
    }

    // Both references are borrowed and must outlive the object, which between() uses up within one
    // statement.
    const ChannelLayout& m_output;
    std::vector<std::vector<float>>& m_gains;
    int m_input;
};

} // namespace

namespace ChannelMatrix {

std::vector<std::vector<float>> between(const ChannelLayout& input, const ChannelLayout& output) {
    std::vector<std::vector<float>> gains(std::size_t(output.channelCount()),
                                          std::vector<float>(std::size_t(input.channelCount()), 0.0f));
    for (int c = 0; c < input.channelCount(); ++c)
        Folding(output, gains, c).route(input.speakers[std::size_t(c)], 1.0f);
    float loudest = 0;
    for (const auto& row : gains)
        loudest = std::max(loudest, std::accumulate(row.begin(), row.end(), 0.0f, [](float sum, float gain) {
                               return sum + std::abs(gain);
                           }));
    // 5.1 on stereo sums to 1 + 0.707 + 0.707 = 2.414 in each row, so the front gain becomes 0.414
    // and the centre and back gains 0.293. Sums of 1 or less are left alone; nothing is made
    // louder.
    if (loudest > 1.0f) {
        for (auto& row : gains)
            for (float& gain : row)
                gain /= loudest;
    }
    return gains;
}

} // namespace ChannelMatrix
