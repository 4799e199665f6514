#pragma once

#include "platform/ChannelLayout.h"

#include <vector>

// The gains that play a sound of one channel layout on another. A channel the output has is
// copied; the others fold in as a standard downmix does (ITU-R BS.775): centre and surrounds at
// −3 dB into the fronts, the LFE left out; a mono sound plays on both front speakers. Where an
// output channel would add up to more than full scale, the whole matrix is scaled down by the
// same factor, so that no full-scale input can clip and the balance stays.
namespace ChannelMatrix {

// gains[output channel][input channel].
std::vector<std::vector<float>> between(const ChannelLayout& input, const ChannelLayout& output);

} // namespace ChannelMatrix
