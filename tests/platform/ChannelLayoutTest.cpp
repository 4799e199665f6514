/*
 * Checks that a channel keeps its meaning from the file to the sound server, and how layouts are
 * mixed into one another. A fixture gives every speaker a tone of its own, so the pitch found in a
 * decoded channel tells which speaker it was made for; that is compared with the speaker AudioFile
 * reports and with the position PulseAudioOutput::channelMap derives from it. The ChannelMatrix
 * tests need no files: they look at the gains between two layouts in WAVE order.
 */
#include "platform/AudioFile.h"
#include "platform/ChannelMatrix.h"
#include "platform/PulseAudioOutput.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace {

using S = Speaker;

// The tone each speaker's channel carries in the fixtures.
const std::map<Speaker, int>& toneOf() {
    // The closest two tones are 150 Hz apart, far more than the 6 Hz tolerance used below, so one
    // speaker cannot pass for another.
    static const std::map<Speaker, int> tones{
        {S::FrontLeft, 300},    {S::FrontRight, 550}, {S::FrontCenter, 700},
        {S::LowFrequency, 100}, {S::BackLeft, 1100},  {S::BackRight, 1300},
        {S::SideLeft, 1500},    {S::SideRight, 1700}, {S::Mono, 900}};
    return tones;
}

// The frequency of channel `channel` from its rising zero crossings over the first half second.
double frequencyOf(const AudioBuffer& sound, int channel) {
    // A 300 Hz tone at 48000 Hz has a period of 160 frames, which gives 149 or 150 rising
    // crossings in 24000 frames and so 298 or 300 Hz. The result moves in steps of 2 Hz. The sound
    // has to last at least half a second, as its length is not checked here.
    const float* x = sound.channel(channel);
    int crossings = 0;
    const auto frames = qint64(sound.format().sampleRate / 2);
    for (qint64 i = 1; i < frames; ++i)
        crossings += x[i - 1] < 0 && x[i] >= 0 ? 1 : 0;
    return crossings * 2.0;
}

// Written out separately from the code under test, so that a wrong entry there shows up as a
// difference. A speaker missing here makes at() throw.
pa_channel_position_t serverPosition(Speaker speaker) {
    static const std::map<Speaker, pa_channel_position_t> positions{
        {S::Mono, PA_CHANNEL_POSITION_MONO},
        {S::FrontLeft, PA_CHANNEL_POSITION_FRONT_LEFT},
        {S::FrontRight, PA_CHANNEL_POSITION_FRONT_RIGHT},
        {S::FrontCenter, PA_CHANNEL_POSITION_FRONT_CENTER},
        {S::LowFrequency, PA_CHANNEL_POSITION_LFE},
        {S::BackLeft, PA_CHANNEL_POSITION_REAR_LEFT},
        {S::BackRight, PA_CHANNEL_POSITION_REAR_RIGHT},
        {S::SideLeft, PA_CHANNEL_POSITION_SIDE_LEFT},
        {S::SideRight, PA_CHANNEL_POSITION_SIDE_RIGHT}};
    return positions.at(speaker);
}

} // namespace

// Files whose channels carry one tone per speaker, written as users get them: the sound server
// is told the position of every channel, and it is the speaker whose tone the channel carries
// (the mask ffmpeg writes into WAV, WAVE order where a WAV or FLAC file has none, Vorbis order in
// Ogg Vorbis and Opus).
TEST(ChannelLayout, TheSoundServerGetsTheRealPositionOfEveryChannel) {
    struct Case {
        const char* name;
        const char* ffmpegLayout;      // nothing: written without a channel mask
        std::vector<Speaker> speakers; // in the order the fixture is written
        QStringList codec;
    };
    const std::vector<Speaker> fivePointOne{S::FrontLeft,    S::FrontRight, S::FrontCenter,
                                            S::LowFrequency, S::BackLeft,   S::BackRight};
    for (const Case& c : {
             Case{"5.1.wav", "5.1", fivePointOne, {"-c:a", "pcm_s24le"}},
             Case{"5.1 side.wav",
                  "5.1(side)",
                  {S::FrontLeft, S::FrontRight, S::FrontCenter, S::LowFrequency, S::SideLeft, S::SideRight},
                  {"-c:a", "pcm_s16le"}},
             Case{"quad.wav",
                  "quad",
                  {S::FrontLeft, S::FrontRight, S::BackLeft, S::BackRight},
                  {"-c:a", "pcm_s16le"}},
             Case{"7.1.wav",
                  "7.1",
                  {S::FrontLeft, S::FrontRight, S::FrontCenter, S::LowFrequency, S::BackLeft, S::BackRight,
                   S::SideLeft, S::SideRight},
                  {"-c:a", "pcm_f32le"}},
             Case{"5.1.flac", "5.1", fivePointOne, {"-c:a", "flac"}},
             Case{"5.1.ogg", "5.1", fivePointOne, {"-c:a", "libvorbis"}},
             Case{"5.1.opus", "5.1", fivePointOne, {"-c:a", "libopus", "-mapping_family", "1"}},
             Case{"mono.wav", "mono", {S::Mono}, {"-c:a", "pcm_s16le"}},
             Case{"no mask.wav", nullptr, fivePointOne, {}},
         }) {
        SCOPED_TRACE(c.name);
        const QString file = TestEnvironment::home() + QLatin1Char('/') + QString::fromUtf8(c.name);
        // aevalsrc takes one expression per channel, separated by '|', in the order of the layout
        // named after c=. The speakers of a case therefore have to be listed in ffmpeg's order for
        // that layout.
        if (c.ffmpegLayout) {
            QStringList tones;
            for (Speaker speaker : c.speakers)
                tones << QStringLiteral("0.3*sin(2*PI*%1*t)").arg(toneOf().at(speaker));
            Fixtures::ffmpeg(QStringList{"-f", "lavfi", "-i",
                                         QStringLiteral("aevalsrc='%1':c=%2:s=48000:d=1")
                                             .arg(tones.join('|'), QString::fromUtf8(c.ffmpegLayout))} +
                             c.codec + QStringList{file});
        } else {
            // The same tones at the same level, computed here because ffmpeg is not used for the
            // file without a mask.
            Fixtures::writeWav(file, {48000, int(c.speakers.size())}, 48000, [&](int channel, qint64 frame) {
                return 0.3f *
                       float(std::sin(2 * std::numbers::pi * toneOf().at(c.speakers[std::size_t(channel)]) *
                                      double(frame) / 48000));
            });
        }
        auto opened = AudioFile::openForReading(file);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        AudioBuffer sound(opened->processingFormat(), opened->length());
        ASSERT_TRUE(opened->read(sound, opened->length()).ok());
        const ChannelLayout& layout = opened->channelLayout();
        const pa_channel_map map = PulseAudioOutput::channelMap(layout);
        ASSERT_EQ(layout.channelCount(), int(c.speakers.size()));
        ASSERT_EQ(map.channels, c.speakers.size());
        // The order of the speakers is not compared with the case, since Vorbis order puts the
        // centre second, between the two fronts. What counts is that tone, reported speaker and
        // server position agree for the channel.
        for (int channel = 0; channel < layout.channelCount(); ++channel) {
            const Speaker speaker = layout.speakers[std::size_t(channel)];
            EXPECT_NEAR(frequencyOf(sound, channel), toneOf().at(speaker), 6) << "channel " << channel;
            EXPECT_EQ(map.map[channel], serverPosition(speaker)) << "channel " << channel;
        }
    }
}

TEST(ChannelLayout, ChannelsWithoutAPlaceGoToAuxiliaryPositions) {
    // WAVE order defines 18 positions, so channels 0 to 17 have a place and the last two of 20
    // take the auxiliary positions, counted from 0.
    const pa_channel_map map = PulseAudioOutput::channelMap(ChannelLayout::waveOrder(20));
    ASSERT_EQ(map.channels, 20);
    EXPECT_EQ(map.map[17], PA_CHANNEL_POSITION_TOP_REAR_RIGHT);
    EXPECT_EQ(map.map[18], PA_CHANNEL_POSITION_AUX0);
    EXPECT_EQ(map.map[19], PA_CHANNEL_POSITION_AUX1);
}

// No channel of any usual layout, folded into stereo or mono, can add up beyond full scale, and
// the LFE is left out.
TEST(ChannelMatrix, NoDownmixCanClipAndTheLfeIsLeftOut) {
    for (int channels = 1; channels <= 8; ++channels) {
        const ChannelLayout input = ChannelLayout::waveOrder(channels);
        for (int outputs : {1, 2}) {
            const auto gains = ChannelMatrix::between(input, ChannelLayout::waveOrder(outputs));
            // A row holds the gains of one output, with a column for each input. If the absolute
            // gains of a row add up to at most 1, inputs at full scale cannot exceed it, whatever
            // their signs.
            for (std::size_t o = 0; o < gains.size(); ++o) {
                double sum = 0;
                for (std::size_t i = 0; i < gains[o].size(); ++i) {
                    sum += std::abs(gains[o][i]);
                    if (input.speakers[i] == S::LowFrequency) {
                        EXPECT_EQ(gains[o][i], 0) << channels << " into " << outputs;
                    }
                }
                EXPECT_LE(sum, 1 + 1e-6) << channels << " into " << outputs;
                EXPECT_GT(sum, 0.99) << channels << " into " << outputs << ": as loud as it can be";
            }
        }
    }
}

TEST(ChannelMatrix, CopiesWhatTheOutputHasAndFoldsTheRest) {
    using Gains = std::vector<std::vector<float>>;
    // Quad into stereo weighs the surround with 1/√2 and then scales the row to a sum of 1: a = 1
    // / 1.7071 = 0.5858 and b = 0.4142.
    const float a = 1 / (1 + std::numbers::sqrt2_v<float> / 2); // a front beside a surround
    const float b = a * std::numbers::sqrt2_v<float> / 2;
    struct Case {
        int in;
        int out;
        Gains gains;
    };
    for (const Case& c : {
             // Mono goes into both sides at full gain, as each output has a single input there;
             // stereo into mono halves both to keep the sum at 1. Stereo into six channels leaves
             // the four others silent instead of spreading the sound.
             Case{1, 2, {{1}, {1}}},
             Case{2, 1, {{0.5f, 0.5f}}},
             Case{2, 2, {{1, 0}, {0, 1}}},
             Case{4, 2, {{a, 0, b, 0}, {0, a, 0, b}}},
             Case{2, 6, {{1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         }) {
        const Gains gains =
            ChannelMatrix::between(ChannelLayout::waveOrder(c.in), ChannelLayout::waveOrder(c.out));
        ASSERT_EQ(gains.size(), c.gains.size()) << c.in << " into " << c.out;
        for (std::size_t o = 0; o < gains.size(); ++o)
            for (std::size_t i = 0; i < gains[o].size(); ++i)
                EXPECT_NEAR(gains[o][i], c.gains[o][i], 1e-6)
                    << c.in << " into " << c.out << " at " << o << ", " << i;
    }
}
