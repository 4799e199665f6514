/*
 * Runs the built command-line program as a child process and judges it from outside, by its exit
 * code, its two output streams and the files it leaves. Tests that need a song write one into the
 * test home and pass its path on, mostly through runCli. The signal test drives its own QProcess
 * because it must act while the program is still working. Success ends with 0, a failure inside a
 * known command with 1, an unknown command with 2, and a stop by signal with 128 plus the signal's
 * number.
 */
#include "engine/TempoTime.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <csignal>

#include <algorithm>
#include <cmath>

namespace {

// What a finished run leaves behind. Both streams are decoded as UTF-8, since messages and paths
// contain signs such as “ and ….
struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

// A run that outlasts `waitMilliseconds` fails the test and is killed.
CliRun runCli(const QStringList& arguments, int waitMilliseconds = 120000) {
    QProcess process;
    // The arguments go to the program one by one without a shell, so spaces and quotation marks in
    // file names need no escaping.
    process.start(QStringLiteral(LORVANE_CLI_PATH), arguments);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one. After a timeout the process is still running here, and its destructor kills it.
    EXPECT_TRUE(process.waitForFinished(waitMilliseconds)) << "still running: " << arguments.join(' ');
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(Cli, HelpAndVersion) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Usage: lorvane-cli"));

    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("lorvane-cli " LORVANE_VERSION));
}

TEST(Cli, UnknownCommandFailsWithOneLine) {
    const CliRun run = runCli({"frobnicate"});
    // Scripts can tell a mistyped command, 2, from a command that ran and failed, 1.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_TRUE(run.err.contains("frobnicate"));
}

TEST(Cli, AnalyzePrintsTheSongAsJson) {
    // The typographic quotes and the space must come back unchanged through the argument list, the
    // file system and the JSON.
    const QString song = TestEnvironment::home() + "/-leading dash “quoted”.wav";
    Fixtures::writeWav(song, {44100, 2}, 44100 * 12, [](int, qint64 frame) {
        return frame % 22050 < 64 ? 0.9f : 0.0f; // clicks at 120 BPM
    });
    const CliRun run = runCli({"analyze", "--json", song});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(result.value("file").toString(), song);
    EXPECT_EQ(result.value("soundFile").toString(), song) << "a WAV is analysed where it is";
    EXPECT_DOUBLE_EQ(result.value("duration").toDouble(), 12.0);
    // The detected tempo lies on the estimator's grid, 5,167.96875 / 43 = 120.2, while the beat
    // grid further down may come closer to the true 120.
    EXPECT_DOUBLE_EQ(result.value("detectedBPM").toDouble(), 120.2);
    EXPECT_DOUBLE_EQ(result.value("sourceBPM").toDouble(), 120.2);
    // Keys are present even when their value is null, so a reader of the JSON can rely on them.
    for (const char* key : {"key", "tentative", "unreadable", "tuningOffsetCents"})
        EXPECT_TRUE(result.contains(key)) << key;
    // A missing key would be undefined and not null, so this also proves that the key is there.
    EXPECT_TRUE(result.value("unreadable").isNull());
    EXPECT_NEAR(result.value("gridBPM").toDouble(), 120, 0.5);
    const QJsonArray beats = result.value("beats").toArray();
    // Twelve seconds hold 24 beats at 120 BPM; the margin allows for a few missed at the ends.
    ASSERT_GE(beats.size(), 20);
    // std::remainder gives the signed distance to the nearest multiple of 0.5, so a beat at 3.49
    // counts as 0.01 off. With std::fmod it would look 0.49 off.
    for (const QJsonValue& beat : beats)
        EXPECT_NEAR(std::remainder(beat.toDouble(), 0.5), 0, 0.02) << beat.toDouble();
    const QJsonArray downbeats = result.value("downbeats").toArray();
    EXPECT_FALSE(downbeats.isEmpty());
    // Downbeats have to repeat values from the list of beats exactly, with no rounding of their
    // own.
    for (const QJsonValue& downbeat : downbeats)
        EXPECT_TRUE(beats.contains(downbeat)) << downbeat.toDouble();
    const QJsonArray chords = result.value("chords").toArray();
    ASSERT_FALSE(chords.isEmpty());
    for (const QJsonValue& chord : chords) {
        const QJsonObject segment = chord.toObject();
        EXPECT_LT(segment.value("start").toDouble(), segment.value("end").toDouble());
        EXPECT_TRUE(segment.value("name").isString());
    }

    const CliRun plain = runCli({"analyze", song});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.out.contains("Tempo:   120.2 BPM")) << plain.out;
}

TEST(Cli, AnalyzeFailurePrintsTheStatusText) {
    const QString notes = TestEnvironment::home() + "/notes.mp4";
    // Ten frames at 8 kHz last little more than a millisecond, so opening works and only the
    // analysis fails.
    Fixtures::writeWav(notes + ".wav", {8000, 1}, 10, Fixtures::sine(100, 8000));
    QFile::rename(notes + ".wav", notes); // a tiny WAV wearing a video's name: ffmpeg reads it, but too short
    const CliRun tooShort = runCli({"analyze", notes});
    EXPECT_EQ(tooShort.exitCode, 1);
    EXPECT_EQ(tooShort.err.trimmed(), QStringLiteral("Could not analyze: Audio is too short."));

    const CliRun missing = runCli({"analyze", TestEnvironment::home() + "/missing.mp4"});
    EXPECT_EQ(missing.exitCode, 1);
    // Only the beginning is fixed, because the rest of the text comes from ffmpeg.
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("Could not open: "))) << missing.err;
    EXPECT_FALSE(missing.err.endsWith(QStringLiteral("\n\n"))) << "ffmpeg's own line break is not doubled";
    EXPECT_TRUE(missing.out.isEmpty());
}

// Opening a FIFO would wait for a writer for ever and /dev/zero never ends: every command taking a
// song refuses them, and a socket or a folder, at once, without reading them. A link to a song is
// the song.
TEST(Cli, EveryCommandRefusesWhatIsNotARegularFile) {
    const QString folder = TestEnvironment::home() + "/picked";
    const QString out = TestEnvironment::home() + "/out";
    for (const Fixtures::NotRegularFile& picked : Fixtures::notRegularFiles(folder)) {
        for (const QStringList& arguments :
             {QStringList{"analyze", picked.path}, QStringList{"play", picked.path},
              QStringList{"export", picked.path, out + "/practice.wav"},
              QStringList{"still", picked.path, "--at", "1", "--out", out}}) {
            SCOPED_TRACE((picked.kind + ": " + arguments.join(' ')).toStdString());
            // Far longer than a refusal takes even on a busy machine; a hang fails here.
            const CliRun run = runCli(arguments, 15000);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, QStringLiteral("Could not open: This is not a regular file.\n"));
        }
    }
    // Checked after all refusals: none of the export runs may have left an output file.
    EXPECT_FALSE(QFileInfo::exists(out + "/practice.wav"));

    const QString song = folder + "/clicks.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100 * 12,
                       [](int, qint64 frame) { return frame % 22050 < 64 ? 0.9f : 0.0f; });
    // The check for a regular file has to follow the link to its target; a check of the link
    // itself would refuse this song.
    ASSERT_TRUE(QFile::link(song, folder + "/link to clicks.wav"));
    const CliRun linked = runCli({"analyze", folder + "/link to clicks.wav"});
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_TRUE(linked.out.contains("120.2 BPM")) << linked.out;
}

TEST(Cli, PlayPractisesThroughTheOutput) {
    const QString song = TestEnvironment::home() + "/practice.wav";
    Fixtures::writeWav(song, {44100, 2}, 44100 * 10, Fixtures::sine(440, 44100));
    const QString heard = TestEnvironment::home() + "/heard.wav";
    // The child process inherits this variable, so it must be set before the run. It is removed
    // straight after, before an assertion can leave the test, so that later runs do not write to
    // the same file.
    qputenv("LORVANE_NULL_OUTPUT_WAV", QFile::encodeName(heard));
    const CliRun run =
        runCli({"play", song, "--speed", "50", "--loop", "2,3", "--seconds", "1.2", "--trace", "--focus", "mids:40",
                "--channels", "mono"});
    qunsetenv("LORVANE_NULL_OUTPUT_WAV");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int traced = 0;
    for (const QString& line : run.out.split('\n')) {
        // Only lines that begin with "H " carry a position, as their third field; the other lines
        // of the output are checked below.
        if (!line.startsWith("H "))
            continue;
        const QStringList fields = line.split(' ');
        ASSERT_EQ(fields.size(), 3) << line;
        const double songTime = fields[2].toDouble();
        // No --start is given, so playback has to begin at the loop's start and not at 0. The end
        // of the loop is exclusive.
        EXPECT_GE(songTime, 2.0) << line;
        EXPECT_LT(songTime, 3.0) << line;
        ++traced;
    }
    // 1.2 seconds at one line per 50 ms make about 24 lines; 15 leaves room for a slow machine.
    EXPECT_GE(traced, 15) << "a line every 50 ms";
    // Whether the priority is granted depends on the machine, so both answers pass. The multiline
    // option lets ^ and $ match at each line of the output.
    EXPECT_TRUE(run.out.contains(
        QRegularExpression("^R real-time priority (not )?granted$", QRegularExpression::MultilineOption)))
        << run.out;
    EXPECT_TRUE(run.out.contains("Stopped at ")) << run.out;
    EXPECT_TRUE(run.out.contains("\nSound: focus mids 40%, mono.\n")) << run.out;

    auto written = AudioFile::openForReading(heard);
    ASSERT_TRUE(written.ok()) << "the null output writes what it plays";
    // At least 0.8 of the 1.2 seconds must have reached the output, with the same margin for a
    // slow start.
    EXPECT_GT(written->length(), 44100 * 0.8);
}

TEST(Cli, PlayRejectsBadOptions) {
    const QString song = TestEnvironment::home() + "/any.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100 * 4, Fixtures::sine(440, 44100));
    // Each list breaks one rule: a speed that is no number, a loop with one time, two ways of
    // setting the speed at once, a volume out of range, and no file at all.
    for (const QStringList& arguments :
         {QStringList{"play", song, "--speed", "fast"}, QStringList{"play", song, "--loop", "3"},
          QStringList{"play", song, "--target-bpm", "90", "--speed", "50"},
          QStringList{"play", song, "--volume", "3"}, QStringList{"play"}}) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err;
    }
}

TEST(Cli, PlayRefusesTimesOutsideTheSong) {
    const QString song = TestEnvironment::home() + "/four seconds.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100 * 4, Fixtures::sine(440, 44100));
    struct Case {
        QStringList options;
        QString error;
    };
    // The start must be less than the song's length: 4 is refused in a song of 4 seconds, since
    // nothing would be left to play. A loop of 2,2 is empty and fails like a reversed one.
    for (const Case& c : {
             Case{{"--start", "500"}, "--start must lie inside the song (0 to 4 s), not 500."},
             Case{{"--start", "4"}, "--start must lie inside the song (0 to 4 s), not 4."},
             Case{{"--start", "-1"}, "--start must lie inside the song (0 to 4 s), not -1."},
             Case{{"--loop", "3,2.5"}, "--loop needs its end after its start, not 3,2.5."},
             Case{{"--loop", "2,2"}, "--loop needs its end after its start, not 2,2."},
             Case{{"--loop", "1,9"}, "The loop must lie inside the song (0 to 4 s)."},
         }) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CliRun run = runCli(QStringList{"play", song, "--seconds", "0.5"} + c.options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.error + "\n");
        // The refusal has to come before playback prints its first line.
        EXPECT_TRUE(run.out.isEmpty()) << "nothing plays: " << run.out.toStdString();
    }
}

TEST(Cli, ExportWritesThePracticeSoundInTheFormatOfItsName) {
    const QString song = TestEnvironment::home() + "/export source.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100 * 4, Fixtures::sine(440, 44100));

    const QString wav = TestEnvironment::home() + "/half speed.wav";
    const CliRun slow =
        runCli({"export", song, wav, "--source-bpm", "100", "--speed", "50", "--semitones", "-1"});
    ASSERT_EQ(slow.exitCode, 0) << slow.err;
    EXPECT_EQ(slow.out, QStringLiteral("Exported: half speed.wav\n"));
    auto slowSound = AudioFile::openForReading(wav);
    ASSERT_TRUE(slowSound.ok());
    EXPECT_EQ(slowSound->processingFormat(), (AudioFormat{44100, 2})) << "the song's rate, in stereo";
    // Four seconds at half speed last eight, and two more seconds follow as a tail: 441,000 frames
    // in all.
    EXPECT_EQ(slowSound->length(), 8 * 44100 + 2 * 44100);

    // The capital extension checks that the format is chosen without regard to case.
    const QString mp3 = TestEnvironment::home() + "/double speed.MP3";
    const CliRun fast = runCli({"export", song, mp3, "--source-bpm", "120", "--target-bpm", "240",
                                "--sample-rate", "48000", "--stretcher", "faster"});
    ASSERT_EQ(fast.exitCode, 0) << fast.err;
    EXPECT_EQ(fast.out, QStringLiteral("Exported: double speed.MP3\n"));
    auto fastSound = AudioFile::openForReading(mp3);
    ASSERT_TRUE(fastSound.ok());
    EXPECT_EQ(fastSound->processingFormat(), (AudioFormat{48000, 2}));
    // From 120 to 240 BPM is double speed, so four seconds become two. With the tail of two
    // seconds that makes 192,000 frames at 48 kHz.
    EXPECT_NEAR(double(fastSound->length()), 2 * 48000 + 2 * 48000, 1152) << "up to an MP3 frame of padding";
    EXPECT_FALSE(QSettings("Lorvane", "Lorvane").contains("audio/stretcher"))
        << "--stretcher holds for one run only";
}

TEST(Cli, ExportRepeatsALoopBackToBack) {
    const QString song = TestEnvironment::home() + "/loop source.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100 * 4, Fixtures::sine(440, 44100));
    const QString wav = TestEnvironment::home() + "/loop three times.wav";
    const CliRun run = runCli({"export", song, wav, "--source-bpm", "100", "--speed", "50", "--loop", "0.5,0.9",
                               "--repeat", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto sound = AudioFile::openForReading(wav);
    ASSERT_TRUE(sound.ok());
    // The passage has 0.4 × 44,100 = 17,640 frames, 35,280 at half speed and 105,840 for three
    // rounds. The exact count shows that neither a gap between the rounds nor the two-second tail
    // of a plain export is added.
    EXPECT_EQ(sound->length(), 3 * 2 * 17640) << "three times 0.4 s at half speed";
}

TEST(Cli, ExportHearsTheSoundFilters) {
    const QString song = TestEnvironment::home() + "/left tone.wav";
    Fixtures::writeWav(song, {44100, 2}, 44100 * 2,
                       [](int channel, qint64 frame) { return channel == 0 ? Fixtures::sine(440, 44100)(0, frame) : 0.0f; });
    const QString out = TestEnvironment::home() + "/left only.wav";
    // The result depends on the order of the filters. Lowering the centre removes what both sides
    // share, and a tone on the left alone is not shared. If the left side were copied to the right
    // first, the tone would become centre and vanish.
    const CliRun run = runCli({"export", song, out, "--source-bpm", "120", "--channels", "left", "--lower-centre", "100"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto sound = AudioFile::openForReading(out);
    ASSERT_TRUE(sound.ok());
    AudioBuffer buffer(sound->processingFormat(), sound->length());
    ASSERT_TRUE(sound->read(buffer, sound->length()).ok());
    double peak = 0;
    // Frames 22,050 to 66,149 are the second from 0.5 to 1.5, away from the start and end of the
    // sound.
    for (qint64 i = 22050; i < 66150; ++i)
        peak = std::max(peak, double(std::fabs(buffer.channel(1)[i])));
    EXPECT_NEAR(peak, 0.5, 0.03) << "the left side on the right too, its hard-left tone kept by lowering the centre";
}

TEST(Cli, ExportFailuresSayWhy) {
    const QString song = TestEnvironment::home() + "/export failures.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100 * 4, Fixtures::sine(440, 44100));
    // Most cases name this valid output on purpose, so the check at the end can show that a
    // refused export did not create it.
    const QString out = TestEnvironment::home() + "/out.wav";
    struct Case {
        QStringList arguments;
        QString error; // the whole text, or how it begins when it ends in "…"
    };
    for (const Case& c : {
             Case{{"export", song, TestEnvironment::home() + "/out.flac"}, "Choose WAV, AIFF, or MP3."},
             Case{{"export", TestEnvironment::home() + "/missing.wav", out}, "Could not open: …"},
             Case{{"export", song, TestEnvironment::home() + "/no such folder/out.wav"}, "Export failed: …"},
             Case{{"export", song, out, "--stretcher", "slowest"},
                  "--stretcher takes finer or faster, not “slowest”."},
             Case{{"export", song, out, "--sample-rate", "100"},
                  "--sample-rate takes a whole number of Hz from 8000 to 192000."},
             Case{{"export", song, out, "--speed", "50", "--target-bpm", "60"},
                  "Give either --target-bpm or --speed, not both."},
             Case{{"export", song}, "Usage: lorvane-cli export FILE OUT [options]; see lorvane-cli --help."},
             Case{{"export", song, out, "--loop", "2,1"}, "--loop needs its end after its start, not 2,1."},
             Case{{"export", song, out, "--loop", "2"}, "--loop takes two times in seconds, as in --loop 12.5,20."},
             Case{{"export", song, out, "--loop", "1,9"}, "The loop must lie inside the song (0 to 4 s)."},
             Case{{"export", song, out, "--loop", "1,2", "--repeat", "51"},
                  "--repeat takes a whole number from 1 to 50."},
             Case{{"export", song, out, "--repeat", "2"}, "--repeat repeats the passage of --loop; give --loop too."},
             Case{{"export", song, out, "--focus", "vocals"},
                  "--focus takes off, bass, low-mids, mids or highs, optionally with a percentage, as in --focus "
                  "bass:80."},
             Case{{"export", song, out, "--focus", "bass:150"},
                  "--focus takes off, bass, low-mids, mids or highs, optionally with a percentage, as in --focus "
                  "bass:80."},
             Case{{"export", song, out, "--lower-centre", "150"}, "--lower-centre takes a percentage from 0 to 100."},
             Case{{"export", song, out, "--channels", "both"}, "--channels takes stereo, left, right or mono, not “both”."},
         }) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        // "…" is a single UTF-16 unit, so chopping one character leaves the prefix. The remaining
        // text, which comes from the system or a library, is not compared.
        if (c.error.endsWith(QStringLiteral("…")))
            EXPECT_TRUE(run.err.startsWith(c.error.chopped(1))) << run.err;
        else
            EXPECT_EQ(run.err, c.error + "\n");
        EXPECT_TRUE(run.out.isEmpty()) << run.out;
    }
    EXPECT_FALSE(QFile::exists(out));
}

// Ctrl+C or SIGTERM during an export ends it within a moment, as a failure that says so, and
// leaves neither the WAV rendered in the temporary folder nor the hidden file beside the output.
TEST(Cli, ASignalEndsAnExportAndLeavesNoFile) {
    const QString song = TestEnvironment::home() + "/an hour.wav";
    // An hour of sound keeps the export busy long enough for the signal to arrive in the middle of
    // it.
    Fixtures::writeLongWav(song, {44100, 2}, 3600 * 44100, 20 * 44100, [](int, qint64 frame) {
        return frame % 22050 < 64 ? 0.9f : 0.0f; // clicks at 120 BPM, then silence
    });
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case& c : {Case{SIGTERM, "take.mp3"}, Case{SIGINT, "take.wav"}}) {
        SCOPED_TRACE(c.name);
        const QString temporary = TestEnvironment::home() + "/tmp";
        const QString out = TestEnvironment::home() + "/out";
        // The folders are emptied for each case, because the wait below takes the first file it
        // sees as proof that the render has begun.
        QDir(temporary).removeRecursively();
        QDir(out).removeRecursively();
        QDir().mkpath(temporary);
        QDir().mkpath(out);
        const auto written = [&] {
            // QDir leaves hidden files out unless asked, and the unfinished file beside the output
            // is hidden.
            return QDir(temporary).entryList(QDir::Files | QDir::Hidden) +
                   QDir(out).entryList(QDir::Files | QDir::Hidden);
        };
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This redirects the child's temporary files into a folder that the test can watch. The
        // environment of the test itself stays as it is.
        environment.insert("TMPDIR", temporary);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LORVANE_CLI_PATH), {"export", song, out + "/" + c.name});
        ASSERT_TRUE(process.waitForStarted());
        const QDeadlineTimer rendering(120'000);
        // The signal has to wait for the first file; sent earlier, it would leave nothing to clean
        // up and the test would prove little.
        while (written().isEmpty() && !rendering.hasExpired() && process.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_FALSE(written().isEmpty())
            << "the render did not begin: " << process.readAllStandardError().toStdString();

        ::kill(pid_t(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(20'000)) << "the export goes on";
        // A normal exit means that the program handled the signal and ended by itself. Without a
        // handler the signal would end it, and QProcess would report a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // The usual shell convention: 143 for SIGTERM, 15, and 130 for SIGINT, 2.
        EXPECT_EQ(process.exitCode(), 128 + c.signal);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), "Export stopped; nothing was saved.\n");
        EXPECT_EQ(written(), QStringList());
    }
}

TEST(Cli, StillWritesThePictureShownAtEachSongTime) {
    struct Case {
        const char* name;
        QString file;
        QStringList encoding;
        bool turned;
        QSize shown;
    };
    const QString folder = TestEnvironment::home() + "/stills";
    const Case cases[] = {
        // Timestamps from 1.4 s on, as MPEG-TS has them: the song's timeline starts with the file.
        {"MPEG-2 .ts",
         TestEnvironment::home() + "/numbered.ts",
         {"-c:v", "mpeg2video", "-q:v", "2"},
         false,
         {128, 96}},
        // Wide pixels and a quarter turn: the picture as displayed.
        {"turned, wide pixels",
         TestEnvironment::home() + "/turned.mp4",
         {"-vf", "setsar=2", "-c:v", "libx264"},
         true,
         {96, 256}},
    };
    // Both cases write to the same folder under the same names, so the second run replaces the
    // first run's pictures. The sizes differ, so a picture left from the first case would fail the
    // second. Pixels of double width turn 128 × 96 into 256 × 96, and the quarter turn makes that
    // 96 × 256.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixtures::numberedVideo(c.file, 4, 25, c.encoding);
        if (c.turned) {
            // What ffmpeg 5.1 writes for a display matrix, on a copy of the stream.
            QFile::rename(c.file, c.file + ".mp4");
            Fixtures::ffmpeg({"-i", c.file + ".mp4", "-c", "copy", "-metadata:s:v", "rotate=90", c.file});
        }
        // The timings are read from the finished file, after any turning, so they describe what
        // the program will open.
        const auto pictures = Fixtures::pictureTimings(c.file);
        const QStringList times = {"1.5", "0:02.50", "0:00.03", "99"};
        const CliRun run = runCli({"still", c.file, "--at", times.join(','), "--out", folder});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const QString& time : times) {
            SCOPED_TRACE(time.toStdString());
            // The name of each picture is the time as it was typed, so "0:02.50" becomes
            // "0:02.50.png" and not "2.5.png".
            const QString path = folder + "/" + time + ".png";
            EXPECT_TRUE(run.out.contains("Saved: " + path)) << run.out;
            const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
            // Converting a null image gives a null image, so this also catches a picture that was
            // not written.
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), c.shown);
            if (c.turned)
                continue; // their number is turned too
            // The frame only borrows the pixels: its deleter does nothing and the image keeps
            // ownership, so the image has to outlive the frame. Passing bytesPerLine matters
            // because rows of a QImage may be padded.
            const VideoFrame frame{std::shared_ptr<const std::uint8_t>(image.constBits(), [](auto*) {}),
                                   image.width(), image.height(), static_cast<int>(image.bytesPerLine()), 0};
            // Every text in the list is a valid time, so the result of tempoTimeFromText can be
            // dereferenced without a check.
            EXPECT_EQ(Fixtures::pictureNumber(frame),
                      Fixtures::pictureAt(pictures, *tempoTimeFromText(time)));
        }
    }
}

TEST(Cli, StillFailuresSayWhy) {
    const QString song = TestEnvironment::home() + "/no picture.wav";
    Fixtures::writeWav(song, {44100, 1}, 44100, Fixtures::sine(440, 44100));
    const QString out = TestEnvironment::home() + "/no stills";
    // The second case uses a song that has no picture either, yet the message is about “soon”. The
    // times must therefore be parsed before the file is searched for a picture, and one bad entry
    // refuses the whole list.
    for (const auto& [arguments, error] : std::vector<std::pair<QStringList, QString>>{
             {{"still", song, "--at", "0.5", "--out", out}, "This file has no picture."},
             {{"still", song, "--at", "0.5,soon", "--out", out},
              "--at takes song times such as 12.5 or 1:05.30, not “soon”."},
             {{"still", TestEnvironment::home() + "/missing.mp4", "--at", "1", "--out", out},
              "There is no file “" + TestEnvironment::home() + "/missing.mp4”."},
             {{"still", song, "--at", "1"},
              "Usage: lorvane-cli still FILE --at T[,T…] --out DIR; see lorvane-cli --help."},
         }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, error + "\n");
        EXPECT_TRUE(run.out.isEmpty()) << run.out;
    }
}
