#include "engine/SongAnalysis.h"
#include "engine/TempoAudioRenderer.h"
#include "engine/TempoModel.h"
#include "platform/AudioOutput.h"
#include "platform/BackgroundWork.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <functional>
#include <vector>

namespace {

constexpr double songRate = 44100;

using TestEnvironment::ScopedVariable;

// An output that only tells its device's format, as a sound server does once it is known.
class DeviceFormatOutput : public AudioOutput {
public:
    explicit DeviceFormatOutput(AudioFormat format) : m_format(format) {}
    Result<void> start(AudioFormat, const ChannelLayout&, AudioOutputSource&) override {
        return Error::lorvane(1, QStringLiteral("Not for playing."));
    }
    void stop() override {}
    double latencySeconds() const override { return 0; }
    quint32 deviceId() const override { return 0; }
    std::optional<AudioFormat> deviceFormat() const override { return m_format; }
    quint64 underrunCount() const override { return 0; }

private:
    AudioFormat m_format;
};

// Entries of a folder, hidden ones included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

struct ReadBack {
    AudioFormat format;
    std::vector<float> left;
    std::vector<float> right; // empty for mono
};

ReadBack readBack(const QString& path) {
    auto file = AudioFile::openForReading(path);
    EXPECT_TRUE(file.ok()) << (file.ok() ? QString() : file.error().message);
    if (!file.ok())
        return {};
    AudioBuffer buffer(file->processingFormat(), file->length());
    EXPECT_TRUE(file->read(buffer, file->length()).ok());
    ReadBack sound{file->processingFormat(),
                   std::vector<float>(buffer.channel(0), buffer.channel(0) + buffer.frameLength()),
                   {}};
    if (buffer.channelCount() > 1)
        sound.right.assign(buffer.channel(1), buffer.channel(1) + buffer.frameLength());
    return sound;
}

// The frequency of a steady tone from its rising zero crossings, each placed between its two
// samples; a cent is 0.06 %, far coarser than this measures over a second.
double toneFrequency(const std::vector<float>& samples, qint64 from, qint64 to, double rate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (qint64 i = from; i + 1 < to; ++i) {
        const float a = samples[std::size_t(i)];
        const float b = samples[std::size_t(i + 1)];
        if (a < 0 && b >= 0) {
            const double at = double(i) + double(-a) / double(b - a);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

// The amplitude of the sine of `frequency` Hz in the samples, over a whole number of seconds.
double toneAmplitude(const std::vector<float>& samples, qint64 from, qint64 to, double rate,
                     double frequency) {
    std::complex<double> sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(samples[std::size_t(i)]) *
               std::polar(1.0, -2 * std::numbers::pi * frequency * double(i) / rate);
    return 2 * std::abs(sum) / double(to - from);
}

double rms(const std::vector<float>& samples, qint64 from, qint64 to) {
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
    return std::sqrt(sum / double(to - from));
}

// A practice model with a song as loading leaves it, a save dialog that answers `chosen` and
// remembers what it proposed, and the temporary folder pointed into the test's own folder.
class ExportTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder = TestEnvironment::home() + QStringLiteral("/export/") +
                   QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(songs());
        QDir().mkpath(exports());
        QDir().mkpath(temporary());
        m_temporary = std::make_unique<ScopedVariable>("TMPDIR", temporary());

        song = songs() + QStringLiteral("/song.wav");
        Fixtures::writeWav(song, {songRate, 1}, qint64(3 * songRate), Fixtures::sine(440, songRate));
        model.setOpenedURL(songs() + QStringLiteral("/Take 5.mov"));
        model.setSourceURL(song);
        model.setSourceBPM(120);
        model.setTargetBPM(120);
        FilePanels panels;
        panels.saveExport = [this](const QString& proposedName) {
            proposed = proposedName;
            return chosen;
        };
        model.setFilePanels(panels);
    }

    void TearDown() override {
        // Nothing of an export may still run into the next test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 120'000));
        EXPECT_TRUE(entries(temporary()).isEmpty()) << entries(temporary()).join(", ");
    }

    QString songs() const { return m_folder + QStringLiteral("/songs"); }
    QString exports() const { return m_folder + QStringLiteral("/exports"); }
    QString temporary() const { return m_folder + QStringLiteral("/tmp"); }

    // Exports to `name` in the exports folder and waits for the outcome.
    void exportTo(const QString& name) {
        chosen = exports() + QLatin1Char('/') + name;
        model.exportAudio();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 120'000)) << "the export did not end";
    }

    TempoModel model;
    QString song;
    std::optional<QString> chosen;
    QString proposed;

private:
    QString m_folder;
    std::unique_ptr<ScopedVariable> m_temporary;
};

TEST_F(ExportTest, ProposesTheSongsNameWithThePracticeTempoAndKey) {
    struct Case {
        double semitones;
        const char* name;
    };
    for (const Case& c : {Case{-2, "Take 5 - 92 BPM -2 st.wav"}, Case{0, "Take 5 - 92 BPM.wav"},
                          Case{3, "Take 5 - 92 BPM +3 st.wav"}}) {
        model.setTargetBPM(92.4);
        model.setSemitones(c.semitones);
        model.exportAudio(); // the dialog is cancelled
        EXPECT_EQ(proposed, QString::fromUtf8(c.name));
    }
    EXPECT_FALSE(model.busy()) << "a cancelled dialog starts nothing";
    EXPECT_EQ(model.status(), QStringLiteral("Open a video or download one from YouTube to begin."));

    model.setSourceURL(QString());
    proposed.clear();
    model.exportAudio();
    EXPECT_TRUE(proposed.isEmpty()) << "without a sound file there is nothing to export";
}

TEST_F(ExportTest, TheExtensionChoosesTheFormatWhateverItsCase) {
    chosen = exports() + QStringLiteral("/take.flac");
    model.exportAudio();
    EXPECT_EQ(model.status(), QStringLiteral("Choose WAV, AIFF, or MP3."));
    EXPECT_FALSE(model.busy());

    chosen = exports() + QStringLiteral("/take.AIFF");
    model.exportAudio();
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.status(), QStringLiteral("Exporting AIFF…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 120'000));
    EXPECT_EQ(model.status(), QStringLiteral("Exported: take.AIFF"));
    EXPECT_EQ(entries(exports()), QStringList{"take.AIFF"}) << "nothing written for the refused name";
}

// The song part is the song's length at the practice tempo in the render rate, then 2 seconds.
TEST_F(ExportTest, EveryFormatReadsBackAtThePracticeLengthInStereo) {
    struct Case {
        const char* name;
        double sourceBPM;
        double targetBPM;
        std::optional<AudioFormat> device;
        qint64 frames;
        qint64 bytesPerSample; // 0 for a compressed file
    };
    const AudioFormat device{48000, 2};
    for (const Case& c : {
             Case{"rate 1 into the device's rate.wav", 120, 120, device, 3 * 48000 + 96000, 3},
             Case{"half speed.aiff", 120, 60, std::nullopt, 6 * 44100 + 88200, 3},
             Case{"rate 1.mp3", 120, 120, device, 3 * 48000 + 96000, 0},
             Case{"source below 1 plays at rate 4.aif", 0.5, 100, std::nullopt, 33075 + 88200, 3},
         }) {
        SCOPED_TRACE(c.name);
        model.setAudioOutputFactory([c]() -> std::unique_ptr<AudioOutput> {
            if (c.device)
                return std::make_unique<DeviceFormatOutput>(*c.device);
            return AudioOutput::create();
        });
        model.setSourceBPM(c.sourceBPM);
        model.setTargetBPM(c.targetBPM);
        exportTo(QString::fromUtf8(c.name));
        EXPECT_EQ(model.status(), QStringLiteral("Exported: ") + QString::fromUtf8(c.name));

        const QString path = exports() + QLatin1Char('/') + QString::fromUtf8(c.name);
        const ReadBack sound = readBack(path);
        const double rate = c.device ? c.device->sampleRate : songRate;
        EXPECT_EQ(sound.format, (AudioFormat{rate, 2})) << "a mono song renders in stereo";
        // An MP3 reader that ignores the encoder's gapless note would add up to a frame of it.
        EXPECT_NEAR(double(sound.left.size()), double(c.frames), c.bytesPerSample ? 0 : 1152);
        if (c.bytesPerSample) {
            const qint64 header = QFileInfo(path).size() - c.frames * 2 * c.bytesPerSample;
            EXPECT_GE(header, 0) << "24-bit samples";
            EXPECT_LT(header, 200) << "24-bit samples";
        }
        if (qint64(sound.left.size()) >= c.frames - 1152) {
            const qint64 songEnd = c.frames - qint64(2 * rate);
            EXPECT_GT(rms(sound.left, songEnd / 4, songEnd / 2), 0.2) << "the song is there";
            EXPECT_LT(rms(sound.left, songEnd + qint64(rate / 2), c.frames - 1152), 1e-3) << "then silence";
        }
    }
    EXPECT_EQ(entries(exports()).size(), 4) << "no temporary file is left: " << entries(exports()).join(", ");
}

// The first four bytes of a file: "RIFF" for a plain WAV file, "RF64" past its 4 GB.
QByteArray container(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

// With the 4 GB of a plain WAV file lowered below the render's 1.3 MB, the export is written as
// RF64, which reads back whole: as the export itself, as the source of an AIFF conversion and as a
// song opened again.
TEST_F(ExportTest, SoundPastThePlainWavLimitIsWrittenAsRf64AndReadsBackWhole) {
    const qint64 frames = qint64(5 * songRate); // 3 seconds of song and 2 of room after it
    const qint64 renderBytes = frames * 2 * 3;
    struct Case {
        const char* name;
        qint64 limit;
        QByteArray container;
    };
    for (const Case& c :
         {Case{"fits.wav", renderBytes, "RIFF"}, Case{"too long.wav", renderBytes - 1, "RF64"},
          Case{"too long.aiff", renderBytes - 1, "FORM"}}) {
        SCOPED_TRACE(c.name);
        const ScopedVariable limit("LORVANE_WAV_LIMIT_BYTES", QString::number(c.limit));
        exportTo(QString::fromUtf8(c.name));
        EXPECT_EQ(model.status(), QStringLiteral("Exported: ") + QString::fromUtf8(c.name));
        const QString path = exports() + QLatin1Char('/') + QString::fromUtf8(c.name);
        EXPECT_EQ(container(path), c.container);
        const ReadBack sound = readBack(path);
        EXPECT_EQ(sound.format, (AudioFormat{songRate, 2}));
        EXPECT_EQ(qint64(sound.left.size()), frames);
    }

    TempoModel reopened;
    reopened.load(exports() + QStringLiteral("/too long.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reopened.busy(); }, 120'000));
    EXPECT_EQ(reopened.duration(), 5.0) << reopened.status();
    EXPECT_EQ(reopened.waveform().size(), SongAnalysis::waveformColumns);
}

TEST_F(ExportTest, ShiftsThePitchWithinACent) {
    const QString shifted = exports() + QStringLiteral("/shifted.wav");
    TempoAudioRenderer::Settings settings;
    settings.stretcher = TimePitchUnit::Engine::Finer;
    const Result<void> rendered = TempoAudioRenderer::render(song, shifted, 1.0, 200, settings);
    ASSERT_TRUE(rendered.ok()) << rendered.error().message;
    const ReadBack sound = readBack(shifted);
    const double frequency =
        toneFrequency(sound.left, qint64(songRate / 2), qint64(songRate * 2.5), songRate);
    EXPECT_NEAR(1200 * std::log2(frequency / 493.8833), 0, 1) << frequency << " Hz";
}

// A 5.1 song as ffmpeg writes it, one tone on each channel, exported to stereo: each tone lands
// where the standard downmix puts it (fronts on their side, centre and surrounds 3 dB lower,
// the LFE left out), all scaled so that a full-scale input could not clip.
TEST_F(ExportTest, SurroundFoldsIntoStereoByTheStandardDownmix) {
    struct Channel {
        int hz;
        double left;
        double right;
    };
    const double front = 1 / (1 + 2 * std::numbers::sqrt2 / 2);
    const double side = front * std::numbers::sqrt2 / 2;
    // In the order of ffmpeg's 5.1: front left, front right, centre, LFE, back left, back right.
    // (Not 500 Hz: the finer stretcher itself renders a pure tone there 3 dB down.)
    const std::vector<Channel> channels{{300, front, 0}, {550, 0, front}, {700, side, side},
                                        {60, 0, 0},      {1100, side, 0}, {1300, 0, side}};
    QStringList tones;
    for (const Channel& channel : channels)
        tones << QStringLiteral("0.9*sin(2*PI*%1*t)").arg(channel.hz);
    const QString surround = songs() + QStringLiteral("/surround.wav");
    Fixtures::ffmpeg({"-f", "lavfi", "-i",
                      QStringLiteral("aevalsrc='%1':c=5.1:s=44100:d=3").arg(tones.join('|')), "-c:a",
                      "pcm_s24le", surround});
    model.setSourceURL(surround);
    exportTo(QStringLiteral("surround.wav"));
    ASSERT_EQ(model.status(), QStringLiteral("Exported: surround.wav"));

    const ReadBack sound = readBack(exports() + QStringLiteral("/surround.wav"));
    ASSERT_EQ(sound.format, (AudioFormat{songRate, 2}));
    const auto from = qint64(songRate / 2);
    const auto to = from + qint64(2 * songRate);
    ASSERT_GE(qint64(sound.right.size()), to);
    for (const Channel& channel : channels) {
        SCOPED_TRACE(channel.hz);
        for (const auto& [heard, expected] :
             {std::pair{&sound.left, channel.left}, std::pair{&sound.right, channel.right}}) {
            // Within half a decibel of the matrix, and silent where it puts nothing.
            EXPECT_NEAR(toneAmplitude(*heard, from, to, songRate, channel.hz), 0.9 * expected,
                        std::max(0.9 * expected * 0.06, 0.003));
        }
    }
}

// A full-scale square wave overshoots once stretched; the overshoot is held at full scale rather
// than wrapping around into a sample of the opposite sign.
TEST_F(ExportTest, SoundBeyondFullScaleIsClipped) {
    const QString square = songs() + QStringLiteral("/square.wav");
    Fixtures::writeWav(square, {songRate, 1}, qint64(2 * songRate),
                       [](int, qint64 frame) { return frame % 200 < 100 ? 0.999f : -0.999f; });
    const QString shifted = exports() + QStringLiteral("/square shifted.wav");
    const Result<void> rendered = TempoAudioRenderer::render(square, shifted, 0.8, 100);
    ASSERT_TRUE(rendered.ok()) << rendered.error().message;
    const std::vector<float> left = readBack(shifted).left;
    int wrapped = 0;
    for (std::size_t i = 1; i + 1 < left.size(); ++i)
        wrapped += left[i - 1] > 0.9f && left[i + 1] > 0.9f && left[i] < 0 ? 1 : 0;
    EXPECT_EQ(wrapped, 0);
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.9999f) << "the overshoot is held at full scale";
}

TEST_F(ExportTest, WithoutFfmpegAnAiffExportFailsAndWritesNothing) {
    const QString emptyResources = temporary() + QStringLiteral("/../no resources");
    QDir().mkpath(emptyResources);
    const ScopedVariable resources("LORVANE_RESOURCES", emptyResources);
    exportTo(QStringLiteral("take.aiff"));
    EXPECT_EQ(model.status(), QStringLiteral("Export failed: Bundled FFmpeg is unavailable."));
    EXPECT_TRUE(entries(exports()).isEmpty()) << entries(exports()).join(", ");
}

// Whatever fails, the file the user chose to replace stays as it was, and no temporary file is
// left beside it or in the temporary folder.
TEST_F(ExportTest, AFailedExportLeavesTheFileItWouldReplace) {
    const QString tools = temporary() + QStringLiteral("/../resources");
    const ScopedVariable resources("LORVANE_RESOURCES", tools);
    struct Case {
        const char* name;
        QByteArray ffmpeg; // what the bundled ffmpeg does
        bool soundFileMissing;
        QString status; // the whole text, or how it begins when it ends in "…"
    };
    const QString chatter(400, QLatin1Char('x'));
    const QByteArray writeThenFail = "#!/bin/sh\nfor last; do :; done\necho half-written > \"$last\"\n";
    for (const Case& c : {
             Case{"take.mp3", writeThenFail + "echo 'Unknown encoder' >&2\nexit 1\n", false,
                  QStringLiteral("Export failed: Unknown encoder\n")},
             Case{"take.aif", writeThenFail + "echo " + chatter.toLatin1() + " >&2\nexit 1\n", false,
                  QStringLiteral("Export failed: ") + chatter.left(350)},
             Case{"take.mp3", writeThenFail + "exit 3\n", false,
                  QStringLiteral("Export failed: Audio conversion failed.")},
             Case{"take.aiff", "#!/bin/sh\nexec ffmpeg -t 1 \"$@\"\n", false,
                  QStringLiteral("Export failed: The file holds only 1.0 of the 5.0 seconds written (") +
                      exports() + QStringLiteral("/take.aiff)")},
             Case{"take.wav", QByteArray(), true, QStringLiteral("Export failed: …")},
         }) {
        SCOPED_TRACE(c.name);
        Fixtures::writeExecutable(tools + QStringLiteral("/Tools/ffmpeg"), c.ffmpeg);
        const QString destination = exports() + QLatin1Char('/') + QString::fromUtf8(c.name);
        {
            QFile previous(destination);
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
            previous.write("the previous take");
        }
        model.setSourceURL(c.soundFileMissing ? songs() + QStringLiteral("/gone.wav") : song);
        exportTo(QString::fromUtf8(c.name));
        if (c.status.endsWith(QStringLiteral("…")))
            EXPECT_TRUE(model.status().startsWith(c.status.chopped(1))) << model.status();
        else
            EXPECT_EQ(model.status(), c.status);
        QFile kept(destination);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the previous take"));
        EXPECT_EQ(entries(exports()), QStringList{QString::fromUtf8(c.name)});
        QFile::remove(destination);
    }
}

// What goes wrong while the export is written to a hidden file beside the destination (or in the
// temporary folder) is told of the file the user chose.
TEST_F(ExportTest, FailuresNameTheChosenFileNotAHiddenOne) {
    for (const char* name : {"no such folder/take.wav", "no such folder/take.mp3"}) {
        SCOPED_TRACE(name);
        exportTo(QString::fromUtf8(name));
        const QString status = model.status();
        EXPECT_TRUE(status.startsWith(QStringLiteral("Export failed: "))) << status;
        EXPECT_TRUE(status.contains(exports() + QLatin1Char('/') + QString::fromUtf8(name))) << status;
        EXPECT_FALSE(status.contains(QStringLiteral("/.take."))) << status;
    }
}

// A bundled ffmpeg that notes that it runs, then waits until the test lets it go (or a minute has
// passed), then fails.
// However the test ends, it lets it go and waits until no worker runs, so that nothing is left
// waiting when the test's folder goes.
class HeldFfmpeg {
public:
    explicit HeldFfmpeg(const QString& folder)
        : m_release(folder + QStringLiteral("/release")), m_running(folder + QStringLiteral("/running")),
          m_resources("LORVANE_RESOURCES", folder + QStringLiteral("/resources")) {
        Fixtures::writeExecutable(folder + QStringLiteral("/resources/Tools/ffmpeg"),
                                  "#!/bin/sh\n: > '" + QFile::encodeName(m_running) +
                                      "'\nfor i in $(seq 3000); do [ -e '" + QFile::encodeName(m_release) +
                                      "' ] && break; sleep 0.02; done\nexit 1\n");
        m_threads = backgroundWork().maxThreadCount();
        // The export and the load each need a worker of their own here.
        backgroundWork().setMaxThreadCount(std::max(m_threads, 2));
    }
    ~HeldFfmpeg() {
        letGo();
        backgroundWork().waitForDone(120'000);
        backgroundWork().setMaxThreadCount(m_threads);
    }
    void letGo() { QFile(m_release).open(QIODevice::WriteOnly); }
    bool hasRun() const { return QFileInfo::exists(m_running); }

private:
    QString m_release;
    QString m_running;
    ScopedVariable m_resources;
    int m_threads = 0;
};

// A song opened while an export runs: the export's end neither clears busy in the middle of the
// load nor replaces the load's status.
TEST_F(ExportTest, AnExportEndingDuringALaterLoadLeavesTheLoadItsShare) {
    HeldFfmpeg ffmpeg(temporary() + QStringLiteral("/.."));
    // Not a sound file a library reads, so the load extracts it with the held ffmpeg.
    const QString laterSong = songs() + QStringLiteral("/later.m4a");
    {
        QFile notSound(laterSong);
        ASSERT_TRUE(notSound.open(QIODevice::WriteOnly));
        notSound.write("no sound");
    }

    chosen = exports() + QStringLiteral("/take.wav");
    model.exportAudio();
    model.load(laterSong);
    const QString loadStatus = model.status();
    // Once the export's file is there and only the load's worker is left, the export's outcome
    // has been posted.
    QThreadPool& pool = backgroundWork();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(*chosen) && pool.activeThreadCount() == 1; },
                                120'000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.busy()) << "the load still runs";
    EXPECT_EQ(model.status(), loadStatus);

    ffmpeg.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.status() != loadStatus; }, 120'000));
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("Could not open: "))) << model.status();
    EXPECT_FALSE(model.busy());
}

// Quitting destroys the practice model: an export still rendering or converting ends at once, and
// nothing it wrote is left beside the destination or in the temporary folder.
TEST_F(ExportTest, DestroyingTheModelEndsItsExportAndRemovesItsFiles) {
    HeldFfmpeg ffmpeg(temporary() + QStringLiteral("/.."));
    const QString threeHours = songs() + QStringLiteral("/three hours.wav");
    Fixtures::writeLongWav(threeHours, {songRate, 2}, qint64(3 * 3600 * songRate), 0,
                           Fixtures::sine(440, songRate));
    struct Case {
        const char* name;
        QString source;
        std::function<bool()> working;
    };
    for (const Case& c : {
             Case{"rendering.wav", threeHours, [&] { return !entries(exports()).isEmpty(); }},
             Case{"converting.mp3", song, [&] { return ffmpeg.hasRun(); }},
         }) {
        SCOPED_TRACE(c.name);
        auto exporting = std::make_unique<TempoModel>();
        exporting->setOpenedURL(c.source);
        exporting->setSourceURL(c.source);
        FilePanels panels;
        panels.saveExport = [&](const QString&) {
            return exports() + QLatin1Char('/') + QString::fromUtf8(c.name);
        };
        exporting->setFilePanels(panels);
        exporting->exportAudio();
        ASSERT_TRUE(QTest::qWaitFor(c.working, 60'000));

        exporting.reset();
        EXPECT_TRUE(backgroundWork().waitForDone(20'000)) << "the export goes on";
        EXPECT_TRUE(entries(exports()).isEmpty()) << entries(exports()).join(", ");
        EXPECT_TRUE(entries(temporary()).isEmpty()) << entries(temporary()).join(", ");
    }
}

} // namespace

// A loop of 0.4 s of the tone (176 whole cycles, so its seams need no fade) repeated back to
// back: exactly the repeats' length at the rates they play at, and no gap at any seam.
TEST_F(ExportTest, ALoopRepeatsBackToBackWithoutGaps) {
    struct Case {
        const char* name;
        double targetBPM;
        int repeats;
        std::optional<SpeedTrainerSettings> trainer;
        double seconds;
    };
    // From 50 %, 50 % more after every two passes, up to 100 %.
    const SpeedTrainerSettings climb{true, 50, 50, 2, 100};
    for (const Case& c : {Case{"three times.wav", 120, 3, std::nullopt, 3 * 0.4},
                          Case{"five times at half speed.wav", 60, 5, std::nullopt, 5 * 0.4 / 0.5},
                          Case{"climbing from half speed.wav", 120, 4, climb, 2 * 0.4 / 0.5 + 2 * 0.4}}) {
        SCOPED_TRACE(c.name);
        model.setTargetBPM(c.targetBPM);
        model.setSpeedTrainer(c.trainer.value_or(SpeedTrainerSettings{}));
        model.setTargetBPM(c.targetBPM);
        model.setDuration(3);
        model.setPassage(0.5, 0.9);
        FilePanels panels;
        panels.saveExport = [this](const QString&) { return chosen; };
        panels.chooseExportPassage = [&c] { return std::optional<ExportPassage>({true, c.repeats}); };
        model.setFilePanels(panels);
        exportTo(QString::fromUtf8(c.name));
        EXPECT_EQ(model.status(), QStringLiteral("Exported: ") + QString::fromUtf8(c.name));

        const ReadBack sound = readBack(exports() + QLatin1Char('/') + QString::fromUtf8(c.name));
        EXPECT_NEAR(double(sound.left.size()), c.seconds * songRate, 1);
        // Past the stretcher's first and last windows, every seam lies inside.
        const auto window = qint64(0.005 * songRate);
        const auto margin = qint64(0.05 * songRate);
        double quietest = 1;
        for (qint64 start = margin; start + window + margin <= qint64(sound.left.size()); start += window / 2)
            quietest = std::min(quietest, rms(sound.left, start, start + window));
        EXPECT_GT(quietest, 0.5 / std::sqrt(2.0) / 2) << "a gap in the passage";
    }
}

TEST_F(ExportTest, TheWholeSongOrNothingWhenTheLoopIsNotChosen) {
    model.setDuration(3);
    model.setPassage(0.5, 0.9);
    std::optional<ExportPassage> answer = ExportPassage{false, 7};
    FilePanels panels;
    panels.saveExport = [this](const QString&) { return chosen; };
    panels.chooseExportPassage = [&answer] { return answer; };
    model.setFilePanels(panels);
    exportTo(QStringLiteral("whole.wav"));
    EXPECT_EQ(readBack(exports() + QStringLiteral("/whole.wav")).left.size(), std::size_t(3 * 44100 + 88200));

    answer.reset();
    chosen = exports() + QStringLiteral("/cancelled.wav");
    model.exportAudio();
    EXPECT_FALSE(model.busy()) << "cancelling the choice cancels the export";
    EXPECT_FALSE(QFile::exists(*chosen));
}
