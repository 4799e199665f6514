#include "support/ClickTiming.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace ClickTiming {

namespace {

// How far a song time lies from the nearest click (inside a loop that starts on a click too).
double offClick(double songTime) {
    const double phase = std::fmod(songTime, clickPeriod);
    return phase > clickPeriod / 2 ? phase - clickPeriod : phase;
}

qint64 distance(HostClock::Ticks a, HostClock::Ticks b) { return std::llabs(static_cast<qint64>(a - b)); }

} // namespace

std::vector<ClockSample> sampleHeardClock(TempoModel& model, double seconds, const std::function<void(double)>& at,
                                          int intervalMicroseconds) {
    std::vector<ClockSample> samples;
    const HostClock::Ticks start = HostClock::now();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const HostClock::Ticks now = HostClock::now();
        const double elapsed = HostClock::seconds(now - start);
        if (elapsed > seconds)
            break;
        if (at)
            at(elapsed);
        if (const auto heard = model.heardPlayhead(now))
            samples.push_back({now, *heard});
        QThread::usleep(intervalMicroseconds);
    }
    return samples;
}

std::vector<qint64> clickOnsets(const NullAudioOutput::Recording& recording) {
    std::vector<qint64> clicks;
    const int channels = recording.format.channelCount;
    qint64 quiet = 0;
    bool armed = false;
    for (qint64 frame = 0; frame < recording.frameCount(); ++frame) {
        const float level = std::abs(recording.samples[frame * channels]);
        quiet = level < 0.05f ? quiet + 1 : 0;
        armed = armed || quiet >= 256;
        if (armed && level > 0.3f) {
            clicks.push_back(frame);
            armed = false;
        }
    }
    return clicks;
}

std::vector<double> clockErrorsAtClicks(const NullAudioOutput::Recording& recording,
                                        const std::vector<ClockSample>& samples, double rate, HostClock::Ticks from) {
    // R2 plays a click stretched below about rate 0.7 as a few copies 2,048 output frames apart (a
    // flam); the click is heard at its first copy, so onsets within half a click period of the one
    // before are not clicks of their own.
    const auto copiesSpan = static_cast<qint64>(clickPeriod / 2 / rate * recording.format.sampleRate);
    std::vector<double> errors;
    qint64 previous = -copiesSpan;
    for (const qint64 frame : clickOnsets(recording)) {
        if (frame - previous < copiesSpan)
            continue;
        previous = frame;
        const HostClock::Ticks heardAt = recording.heardAt(frame);
        if (heardAt < from)
            continue;
        const auto nearest = std::min_element(samples.begin(), samples.end(), [heardAt](const auto& a, const auto& b) {
            return distance(a.host, heardAt) < distance(b.host, heardAt);
        });
        // The clock is read every few milliseconds; a click far from any reading is not judged.
        if (nearest == samples.end() || distance(nearest->host, heardAt) > 20'000'000)
            continue;
        const double offset = (static_cast<double>(heardAt) - static_cast<double>(nearest->host)) / 1e9;
        errors.push_back(std::abs(offClick(nearest->heard + offset * rate)));
    }
    return errors;
}

std::vector<double> clockErrorsAtCountedClicks(const NullAudioOutput::Recording& recording,
                                               const std::vector<ClockSample>& samples, double firstClick,
                                               double period, HostClock::Ticks from) {
    // The stretcher sometimes repeats a click faintly a few hundred frames later when the rate
    // changes under it; clicks are heard at least a quarter period apart (at rate 4), so an onset
    // within an eighth of a period of the one before is the same click.
    const auto echoSpan = static_cast<qint64>(period / 8 * recording.format.sampleRate);
    std::vector<qint64> onsets;
    for (const qint64 frame : clickOnsets(recording))
        if (onsets.empty() || frame - onsets.back() >= echoSpan)
            onsets.push_back(frame);
    std::vector<double> errors;
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        const HostClock::Ticks heardAt = recording.heardAt(onsets[k]);
        if (heardAt < from)
            continue;
        const auto after =
            std::lower_bound(samples.begin(), samples.end(), heardAt,
                             [](const ClockSample& s, HostClock::Ticks t) { return s.host < t; });
        if (after == samples.begin() || after == samples.end())
            continue;
        const auto before = after - 1;
        // The clock is read every millisecond or two; a click between readings far apart (the test
        // thread was descheduled) is not judged.
        if (after->host - before->host > 20'000'000)
            continue;
        const double t = double(heardAt - before->host) / double(after->host - before->host);
        const double reading = before->heard + (after->heard - before->heard) * t;
        errors.push_back(std::abs(reading - (firstClick + double(k) * period)));
    }
    return errors;
}

} // namespace ClickTiming
