/*
 * Takes what both channels share out of a stereo pair, mixes the channels anew, then fades away
 * what lies outside a chosen band. setSound() leaves its values in atomics; at each block
 * process() has readSettings() turn them into glide targets, and the sample loops step those
 * glides. prepare() must come first, as it builds the filters and sizes the state per channel; it
 * ends in begin(), which clears that state. A change of band spreads over several blocks: fade
 * out, swap, settle unheard, fade in.
 */
#include "platform/SoundFilterUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Focus = SoundSettings::Focus;
using Channels = SoundSettings::Channels;

// How long a change of any setting takes to come in.
constexpr double glideSeconds = 0.010;
// After a change of band the new filters run this long unheard, so their start is not heard.
constexpr double settleSeconds = 0.030;
// How long the powers that judge the centre remember.
constexpr double powerSeconds = 0.020;
// Edges of the bands that judge the centre.
constexpr double lowSplitHz = 400;
constexpr double highSplitHz = 4000;
// Fourth-order Butterworth: two sections with these Q.
constexpr double butterworthQ[2] = {0.54119610, 1.30656296};

// Each edge costs two sections, so a band with both edges fills the four that focusSections
// allows.
struct Edges {
    double highPassHz = 0; // 0: none
    double lowPassHz = 0;  // 0: none
};

// The part of the spectrum each focus keeps.
Edges edgesOf(Focus focus) {
    switch (focus) {
    case Focus::off:
        return {};
    case Focus::bass:
        return {0, 250};
    case Focus::lowMids:
        return {200, 800};
    case Focus::mids:
        return {500, 2500};
    case Focus::highs:
        return {2500, 0};
    }
    return {};
}

} // namespace

void SoundFilterUnit::Glide::aim(float newTarget, int frames) {
    // readSettings() aims at every block, so an unchanged target must leave a glide under way
    // alone; restarting the count each time would stretch it out. A new target starts from the
    // value reached so far: from 0 to 1 over 480 frames, each step is 1/480.
    if (newTarget == target)
        return;
    target = newTarget;
    remaining = std::max(frames, 1);
    step = (target - value) / float(remaining);
}

void SoundFilterUnit::Glide::jump(float newValue) {
    value = target = newValue;
    step = 0;
    remaining = 0;
}

float SoundFilterUnit::Glide::next() {
    if (remaining > 0) {
        value += step;
        // Landing on the target itself removes the rounding error of the summed steps, which the
        // tests for exactly 0 or 1 in readSettings() and process() rely on.
        if (--remaining == 0)
            value = target;
    }
    return value;
}

double SoundFilterUnit::BiquadState::run(const Biquad& f, double x) {
    const double y = f.b0 * x + s1;
    // s1 takes in the old s2, so it must be updated before s2 is.
    s1 = f.b1 * x - f.a1 * y + s2;
    s2 = f.b2 * x - f.a2 * y;
    return y;
}

namespace {

// Low-pass or high-pass second-order section at `hz`.
template <typename Biquad> Biquad section(bool highPass, double hz, double q, double sampleRate) {
    // The edge is held below half the sample rate, where alpha would reach 0 and the section would
    // ring without decay. At 8 kHz, an edge of 4000 Hz becomes 3600 Hz.
    const double w = 2 * std::numbers::pi * std::min(hz, sampleRate * 0.45) / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad f;
    // With this factor the low-pass has gain 1 at 0 Hz and the high-pass gain 0 there.
    const double edge = highPass ? (1 + c) / 2 : (1 - c) / 2;
    f.b0 = edge / a0;
    f.b1 = (highPass ? -(1 + c) : 1 - c) / a0;
    f.b2 = edge / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

} // namespace

void SoundFilterUnit::setSound(const SoundSettings& settings) {
    const SoundSettings limited = settings.limited();
    // The four values are stored one by one, not as a unit: a block may see the new focus with the
    // old amount, and a later block then aims at the rest.
    m_focus.store(int(limited.focus), std::memory_order_relaxed);
    m_focusAmount.store(float(limited.focusAmount), std::memory_order_relaxed);
    m_lowerCentre.store(float(limited.lowerCentre), std::memory_order_relaxed);
    m_channels.store(int(limited.channels), std::memory_order_relaxed);
}

SoundSettings SoundFilterUnit::sound() const {
    SoundSettings settings;
    settings.focus = Focus(m_focus.load(std::memory_order_relaxed));
    settings.focusAmount = m_focusAmount.load(std::memory_order_relaxed);
    settings.lowerCentre = m_lowerCentre.load(std::memory_order_relaxed);
    settings.channels = Channels(m_channels.load(std::memory_order_relaxed));
    return settings;
}

void SoundFilterUnit::prepare(AudioFormat format) {
    m_format = format;
    const double rate = format.sampleRate;
    m_glideFrames = std::max(1, int(std::lround(glideSeconds * rate)));
    m_settleFrames = std::max(1, int(std::lround(settleSeconds * rate)));
    for (int focus = 0; focus < int(m_bands.size()); ++focus) {
        Band& band = m_bands[std::size_t(focus)];
        band.count = 0;
        const Edges edges = edgesOf(Focus(focus));
        // A band limited on one side gets two sections and one limited on both gets four,
        // high-pass first; off gets none.
        for (const auto& [highPass, hz] :
             {std::pair{true, edges.highPassHz}, std::pair{false, edges.lowPassHz}}) {
            if (hz <= 0)
                continue;
            for (double q : butterworthQ)
                band.sections[std::size_t(band.count++)] = section<Biquad>(highPass, hz, q, rate);
        }
    }
    m_splits = {section<Biquad>(false, lowSplitHz, std::numbers::sqrt2 / 2, rate),
                section<Biquad>(false, highSplitHz, std::numbers::sqrt2 / 2, rate)};
    // The weight of one new frame in the running powers. At 48 kHz, 20 ms are 960 frames and the
    // weight is about 0.00104, so after 960 frames an old power counts for about 37 %.
    m_powerSmoothing = 1 - std::exp(-1 / (powerSeconds * rate));
    m_focusState.assign(std::size_t(std::max(format.channelCount, 0)), {});
    begin();
}

void SoundFilterUnit::begin() {
    for (auto& states : m_focusState)
        states = {};
    m_splitState = {};
    m_power = {};
    // A new playback starts where the settings stand, without gliding in.
    const SoundSettings settings = sound();
    m_activeFocus = int(settings.focus);
    m_settling = 0;
    m_amount.jump(settings.focus == Focus::off ? 0 : float(settings.focusAmount));
    m_centre.jump(float(settings.lowerCentre));
    // Band, amount and centre already stand at their settings, so this serves mainly to fill in
    // the route targets, which the loop below reaches at once.
    readSettings();
    for (Glide& weight : m_route)
        weight.jump(weight.target);
}

void SoundFilterUnit::readSettings() {
    const int focus = m_focus.load(std::memory_order_relaxed);
    if (focus != m_activeFocus) {
        // Through silence of the band: the old band fades out, then the new one settles unheard.
        if (m_amount.resting() && m_amount.value == 0) {
            // The swap waits for a block that starts with the amount at rest on 0. At 48 kHz in
            // blocks of 512 frames, the 480-frame fade ends within the first block, the second
            // swaps, the 1440 frames of settling last through the fourth, and the fifth starts the
            // rise.
            m_activeFocus = focus;
            for (auto& states : m_focusState)
                states = {};
            m_settling = focus == int(Focus::off) ? 0 : m_settleFrames;
        } else {
            m_amount.aim(0, m_glideFrames);
        }
    }
    // Not an else: this also runs right after a swap, and when the old band is chosen again during
    // its fade-out, which turns the amount round where it stands.
    if (focus == m_activeFocus)
        m_amount.aim(
            focus == int(Focus::off) || m_settling > 0 ? 0 : m_focusAmount.load(std::memory_order_relaxed),
            m_glideFrames);
    m_centre.aim(m_lowerCentre.load(std::memory_order_relaxed), m_glideFrames);

    // Left-only and right-only send one input to both outputs. Mono takes half of each, so a part
    // equal on both sides keeps its level.
    std::array<float, 4> route{1, 0, 0, 1};
    switch (Channels(m_channels.load(std::memory_order_relaxed))) {
    case Channels::stereo:
        break;
    case Channels::left:
        route = {1, 0, 1, 0};
        break;
    case Channels::right:
        route = {0, 1, 0, 1};
        break;
    case Channels::mono:
        route = {0.5f, 0.5f, 0.5f, 0.5f};
        break;
    }
    for (std::size_t i = 0; i < route.size(); ++i)
        m_route[i].aim(route[i], m_glideFrames);
}

void SoundFilterUnit::process(float* const* channels, qint64 frames) {
    if (frames <= 0 || m_format.channelCount < 1)
        return;
    readSettings();
    // Only a stereo pair has a centre and two sides; surround plays on its own speakers.
    if (m_format.channelCount == 2) {
        // Skipping the stereo stage changes nothing only while the weights rest at 1, 0, 0, 1 and
        // the centre at 0; during a glide the loop must run, as it is what moves the glide on.
        const bool routed =
            std::all_of(m_route.begin(), m_route.end(), [](const Glide& g) { return g.resting(); }) &&
            m_route[0].value == 1 && m_route[1].value == 0 && m_route[2].value == 0 && m_route[3].value == 1;
        if (!(routed && m_centre.resting() && m_centre.value == 0))
            processStereo(channels[0], channels[1], frames);
    }
    // A settling band has amount 0 but must still run, so that its filter states fill with the
    // current sound.
    if (m_activeFocus != int(Focus::off) || !m_amount.resting())
        processFocus(channels, frames);
    if (m_settling > 0)
        m_settling = int(std::max<qint64>(m_settling - frames, 0));
}

void SoundFilterUnit::processStereo(float* left, float* right, qint64 frames) {
    const double k = m_powerSmoothing;
    for (qint64 i = 0; i < frames; ++i) {
        const double l = left[i];
        const double r = right[i];
        const double amount = m_centre.next();
        double centre = 0;
        if (amount > 0) {
            // Complementary bands: they add up to the input exactly.
            const double l1 = m_splitState[0][0].run(m_splits[0], l);
            const double r1 = m_splitState[1][0].run(m_splits[0], r);
            const double l2 = m_splitState[0][1].run(m_splits[1], l - l1);
            const double r2 = m_splitState[1][1].run(m_splits[1], r - r1);
            const double bandsLeft[3] = {l1, l2, l - l1 - l2};
            const double bandsRight[3] = {r1, r2, r - r1 - r2};
            for (std::size_t b = 0; b < 3; ++b) {
                const double bl = bandsLeft[b];
                const double br = bandsRight[b];
                auto& power = m_power[b];
                power[0] += k * (bl * bl - power[0]);
                power[1] += k * (br * br - power[1]);
                power[2] += k * (bl * br - power[2]);
                // What both sides share, as a share of their power (Cauchy–Schwarz keeps it ≤ 1).
                const double shared = std::clamp(2.0 * power[2] / (power[0] + power[1] + 1e-20), 0.0, 1.0);
                // Equal sides share about 1 and give a centre equal to either, so amount 1 removes
                // them. A part on one side gives 0, as does one in opposite phase, whose negative
                // cross power is clamped. Steady sides of 1 and 0.5 share 2 × 0.5 / 1.25 = 0.8,
                // and the centre is 0.8 × 0.75 = 0.6.
                centre += shared * 0.5 * (bl + br);
            }
        }
        const double lowered = amount * centre;
        const double outLeft = l - lowered;
        const double outRight = r - lowered;
        const double ll = m_route[0].next(), lr = m_route[1].next();
        const double rl = m_route[2].next(), rr = m_route[3].next();
        left[i] = float(ll * outLeft + lr * outRight);
        right[i] = float(rl * outLeft + rr * outRight);
    }
}

void SoundFilterUnit::processFocus(float* const* channels, qint64 frames) {
    const Band& band = m_bands[std::size_t(m_activeFocus)];
    const auto count = std::size_t(band.count);
    const int channelCount = m_format.channelCount;
    for (qint64 i = 0; i < frames; ++i) {
        // Stepped once per frame, outside the channel loop, so that all channels get the same
        // amount and the glide's length does not depend on their number.
        const double amount = m_amount.next();
        for (int c = 0; c < channelCount; ++c) {
            const double x = channels[c][i];
            double kept = x;
            auto& states = m_focusState[std::size_t(c)];
            for (std::size_t s = 0; s < count; ++s)
                kept = states[s].run(band.sections[s], kept);
            // The band stays as it is; the rest goes down by the amount.
            channels[c][i] = float(x - amount * (x - kept));
        }
    }
}
