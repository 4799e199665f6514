/*
 * Tests the extraction of a media file's sound into a cached WAV: the cache name, reuse, error
 * messages, cleaning, and locking between threads and processes. The fixture empties the cache
 * before each test and gives each its own scratch folder, while one generated video serves the
 * whole suite. Many tests swap Tools/ffmpeg for a shell script by pointing LORVANE_RESOURCES
 * elsewhere, to count runs, hold one open or make it fail. Since that variable belongs to the
 * whole process, such a guard has to outlive any extraction started in the background.
 */
#include "media/AudioExtractor.h"
#include "media/AppFolders.h"
#include "media/CacheEntryLock.h"
#include "platform/AudioFile.h"
#include "platform/VideoPlayer.h"
#include "platform/VideoTrack.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

namespace {

const QString readFailurePrefix = QStringLiteral("Couldn’t read its sound. ");

// Points the resource folder (and so Tools/ffmpeg) somewhere else for one scope.
class ScopedResources {
public:
    explicit ScopedResources(const QString& folder) : m_previous(qgetenv("LORVANE_RESOURCES")) {
        qputenv("LORVANE_RESOURCES", QFile::encodeName(folder));
    }
    ~ScopedResources() { qputenv("LORVANE_RESOURCES", m_previous); }

private:
    QByteArray m_previous;
};

// A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
// as failed.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    // Setting a file's time needs an open file, and ReadOnly leaves its contents untouched.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A file of the given size that takes no disk space.
void writeSparse(const QString& path, qint64 size, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // The time is set after the resize, because changing the size would renew it.
    ASSERT_TRUE(file.resize(size));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

int wavBitsPerSample(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Other chunks may stand before "fmt ", so it is searched for within the first 4096 bytes.
    const QByteArray header = file.read(4096);
    const qsizetype format = header.indexOf("fmt ");
    if (format < 0 || header.size() < format + 24)
        return 0;
    // The chunk has 8 bytes of name and length, and the bits per sample are 14 bytes into its
    // body. The two bytes read are thus 22 and 23 from the chunk's start, which is why 24 must be
    // present.
    return qFromLittleEndian<quint16>(header.constData() + format + 8 + 14);
}

QStringList cacheFileNames() {
    // A folder that does not exist gives an empty list, so tests can compare without creating it
    // first.
    return QDir(AppFolders::audioCache()).entryList(QDir::Files | QDir::Hidden);
}

// Files that only a running or broken extraction may leave in the cache folder.
QStringList cacheLeftovers() {
    QStringList leftovers;
    for (const QString& name : cacheFileNames()) {
        if (name.endsWith(QLatin1String(".partial.wav")) || CacheEntryLock::isLockFileName(name))
            leftovers.append(name);
    }
    return leftovers;
}

QString expectedCacheName(const QString& keyText) {
    // The first 12 bytes of the digest become 24 hexadecimal digits.
    const QByteArray digest = QCryptographicHash::hash(keyText.toUtf8(), QCryptographicHash::Sha256);
    return AppFolders::audioCache() + "/" + QString::fromLatin1(digest.left(12).toHex()) + ".wav";
}

template <typename Predicate> bool waitUntil(Predicate done, std::chrono::milliseconds limit = 60s) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so it is checked at least once and a late success
    // still counts.
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QThread::msleep(20);
    }
    return true;
}

std::future<Result<QString>> extractInBackground(const QString& source) {
    // The async policy forces a thread of its own. The future's destructor waits for that thread,
    // so a test that leaves early must first let the extraction end, or it hangs.
    return std::async(std::launch::async, [source] { return AudioExtractor::extract(source); });
}

class AudioExtractorTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Looked up before any test redirects the resource folder, because scripts later need the
        // path of the real program.
        s_realFfmpeg = AudioExtractor::ffmpeg().value_or(QString());
        s_suiteFolder = TestEnvironment::home() + "/extractor-suite";
        QDir().mkpath(s_suiteFolder);
        s_video = s_suiteFolder + "/song.mp4";
        // Two seconds at 32000 Hz make 64000 frames, the length the tests expect, give or take
        // 3200 frames or 0.1 s. The uncommon rate shows whether the extraction keeps the source's
        // own.
        Fixtures::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=32000:duration=2", "-f",
                          "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-ac", "2", "-shortest",
                          s_video});
    }

    void SetUp() override {
        ASSERT_FALSE(s_realFfmpeg.isEmpty()) << "the build's Tools/ffmpeg is missing";
        // Removes the folder itself and not only its files: one test checks that a failed
        // extraction does not even create it.
        QDir(AppFolders::audioCache()).removeRecursively();
        m_folder = TestEnvironment::home() + "/extractor/" +
                   testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    QString scratch(const QString& name) const { return m_folder + "/" + name; }

    // A copy of the suite's two-second stereo 32 kHz video under a new name.
    QString video(const QString& name) const {
        // The cache name depends on the path, so a copy under another name has an entry of its
        // own.
        const QString path = scratch(name);
        EXPECT_TRUE(QFile::copy(s_video, path)) << path.toStdString();
        return path;
    }

    // A resource folder whose Tools/ffmpeg is the given script.
    QString resourcesWithFfmpeg(const QString& name, const QByteArray& script) const {
        const QString folder = scratch(name);
        QDir().mkpath(folder + "/Tools");
        QFile file(folder + "/Tools/ffmpeg");
        // Opening for writing empties an earlier script, so a loop can reuse the same folder name
        // for each of its cases.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        // Linux refuses to run a file that is still open for writing, so it has to be closed
        // before anyone starts it.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return folder;
    }

    // Tools/ffmpeg that notes each run in a file and then runs the real ffmpeg.
    QString countingResources(const QString& countFile) const {
        // Each run appends a line, so the line count is the number of runs. The pause makes
        // simultaneous extractions overlap, and exec hands ffmpeg the script's process and exit
        // status. Paths stand in single quotes and must contain none themselves.
        return resourcesWithFfmpeg("counting-resources", "#!/bin/sh\necho run >> '" +
                                                             QFile::encodeName(countFile) +
                                                             "'\nsleep 0.3\nexec '" +
                                                             QFile::encodeName(s_realFfmpeg) + "' \"$@\"\n");
    }

    static inline QString s_realFfmpeg;
    static inline QString s_suiteFolder;
    static inline QString s_video;
    QString m_folder;
};

int lineCount(const QString& path) {
    QFile file(path);
    // A missing file counts as 0, which is the case when the script has never run.
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

TEST_F(AudioExtractorTest, ExtractsA24BitWavOnceThenReusesItWithoutFfmpeg) {
    const QString source = video("song.mp4");
    const auto wav = AudioExtractor::extract(source);
    ASSERT_TRUE(wav.ok()) << wav.error().message.toStdString();
    EXPECT_EQ(*wav, AudioExtractor::cachedWAV(source));
    EXPECT_EQ(wavBitsPerSample(*wav), 24);
    {
        const auto file = AudioFile::openForReading(*wav);
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file->processingFormat().sampleRate, 32000);
        EXPECT_EQ(file->processingFormat().channelCount, 2);
        EXPECT_NEAR(file->length(), 64000, 3200);
    }
    EXPECT_EQ(cacheLeftovers(), QStringList());

    // Makes the entry look a month old, so that the renewed time can be told from the one the
    // extraction left.
    setModified(*wav, QDateTime::currentDateTimeUtc().addDays(-30));
    const QString noTools = scratch("no-tools");
    QDir().mkpath(noTools);
    // With no ffmpeg to be found, the second call can succeed only from the cache.
    const ScopedResources withoutFfmpeg(noTools);
    ASSERT_FALSE(AudioExtractor::ffmpeg().has_value());

    const auto again = AudioExtractor::extract(source);
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    EXPECT_EQ(*again, *wav);
    // Cleaning removes the oldest entries first, so without a renewed time a song in regular use
    // would be among the first to go.
    EXPECT_LT(std::abs(QFileInfo(*again).lastModified().secsTo(QDateTime::currentDateTimeUtc())), 120)
        << "reuse marks the entry as just used";
}

TEST_F(AudioExtractorTest, CacheNameIsTheDigestOfPathSizeAndModificationTime) {
    const QString source = scratch("key source.mp4");
    writeFile(source, "12345");
    // The time is written in seconds with trailing zeros dropped but at least one decimal kept:
    // 1712345678250 ms becomes 1712345678.25 and 1712345678000 ms becomes 1712345678.0.
    const struct {
        qint64 modifiedMs;
        const char* timeText;
    } cases[] = {
        {1712345678250, "1712345678.25"}, {1712345678000, "1712345678.0"}, {1712345678001, "1712345678.001"},
        {1700000000000, "1700000000.0"},  {86400000, "86400.0"},
    };
    for (const auto& c : cases) {
        setModified(source, QDateTime::fromMSecsSinceEpoch(c.modifiedMs, Qt::UTC));
        // The key joins path, size and time with bars and ends in a fixed text; the size is 5 for
        // the five bytes written above.
        const QString expected =
            expectedCacheName(source + "|5|" + c.timeText + "|from the earliest stream start");
        EXPECT_EQ(AudioExtractor::cachedWAV(source), expected) << c.timeText;
        // The folder "sub" does not exist, so the path must be tidied as text and not by looking
        // it up on disk.
        EXPECT_EQ(AudioExtractor::cachedWAV(m_folder + "/./sub/../key source.mp4"), expected)
            << "the path is standardized";
    }
    // A missing file still has a name, made with size 0 and time 0.0.
    EXPECT_EQ(AudioExtractor::cachedWAV(scratch("missing.mp4")),
              expectedCacheName(scratch("missing.mp4") + "|0|0.0|from the earliest stream start"));
    // The loop's last case left the time at 86400.0, so this key differs from the current one only
    // in the missing end text.
    EXPECT_NE(AudioExtractor::cachedWAV(source), expectedCacheName(source + "|5|86400.0"))
        << "a WAV made when the sound began at the file's own time 0 is not reused";
}

TEST_F(AudioExtractorTest, ChangingSizeOrModificationTimeGivesANewName) {
    const QString source = scratch("changing.mp4");
    writeFile(source, "12345");
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1712345678250, Qt::UTC);
    setModified(source, time);
    const QString original = AudioExtractor::cachedWAV(source);

    // A single millisecond has to be enough to change the name.
    setModified(source, time.addMSecs(1));
    const QString touched = AudioExtractor::cachedWAV(source);
    EXPECT_NE(touched, original);

    writeFile(source, "123456");
    // Writing renewed the time; setting it back leaves the size as the only difference from the
    // original.
    setModified(source, time);
    const QString grown = AudioExtractor::cachedWAV(source);
    EXPECT_NE(grown, original);
    EXPECT_NE(grown, touched);
}

namespace {

// Seconds into a sound file of its first sample above 0.3: where a click lies.
double firstClick(const QString& path) {
    auto file = AudioFile::openForReading(path);
    EXPECT_TRUE(file.ok());
    if (!file.ok())
        return -1;
    AudioBuffer buffer(file->processingFormat(), 4096);
    qint64 read = 0;
    // Reading stops at the end of the file, at an empty buffer or at an error; without a click the
    // result is -1, which no expected position matches.
    while (file->read(buffer, buffer.frameCapacity()).ok() && buffer.frameLength() > 0) {
        for (qint64 i = 0; i < buffer.frameLength(); ++i) {
            // The clicks are made at 0.9, so 0.3 leaves room for what AAC takes off them while
            // passing over its faint noise. Only the first channel is searched.
            if (std::abs(buffer.channel(0)[i]) > 0.3f)
                return static_cast<double>(read + i) / file->processingFormat().sampleRate;
        }
        read += buffer.frameLength();
    }
    return -1;
}

// Whether the picture the player shows at song time `time` is the white flash.
bool flashShownAt(const VideoTrack& track, double time) {
    VideoPlayer player;
    player.setItem(track);
    bool done = false;
    player.seek(time, [&done](bool) { done = true; });
    // The seek reports back through its callback; waiting this way keeps the event loop running
    // meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    const VideoFrame frame = player.currentFrame();
    if (frame.isNull())
        return false;
    // Rows are bytesPerLine apart, which may be more than the width needs, so the row is found in
    // bytes before it is read as 32-bit pixels.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(frame.pixels.get() + frame.height / 2 * frame.bytesPerLine);
    // The pictures are black or white, so one colour channel of the middle pixel is enough to tell
    // them apart.
    return ((row[frame.width / 2] >> 8) & 0xff) > 128;
}

} // namespace

TEST_F(AudioExtractorTest, TheSongStartsAtTheEarliestStreamAndKeepsSoundAndPictureTogether) {
    // A click and a white picture made together, 2 s into the picture, in MPEG-TS files as
    // broadcast recordings have them.
    const QString flash = "color=black:s=64x48:r=25:d=5,drawbox=c=white:t=fill:enable='between(t,2,2.039)'";
    struct Case {
        const char* name;
        QStringList sound;
        double length;
    };
    // Both clicks fall 2 s after the picture begins. In the second case the sound starts 1 s late
    // and clicks 1 s into itself; its 4 s and the late second make the same length of 5 s.
    const Case cases[] = {
        {"starting at 1:00:00", {"-f", "lavfi", "-i", "aevalsrc='0.9*between(t,2,2.002)':s=44100:d=5"}, 5},
        {"the sound starting a second after the picture",
         {"-itsoffset", "1", "-f", "lavfi", "-i", "aevalsrc='0.9*between(t,1,1.002)':s=44100:d=4"},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = scratch(QStringLiteral("%1.ts").arg(&c - cases));
        // The output offset moves all timestamps to an hour, so a reader that took them as
        // positions in the song would be 3600 s off.
        Fixtures::ffmpeg(QStringList{"-f", "lavfi", "-i", flash} + c.sound +
                         QStringList{"-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-c:a", "aac",
                                     "-output_ts_offset", "3600", source});
        const auto wav = AudioExtractor::extract(source);
        ASSERT_TRUE(wav.ok()) << wav.error().message.toStdString();
        EXPECT_NEAR(AudioFile::openForReading(*wav)->length() / 44100.0, c.length, 0.1)
            << "no hour of silence before the sound";
        // The measured click, not the nominal 2.0 s, is the reference for the pictures below, so
        // the test compares sound with picture as the player has them.
        const double click = firstClick(*wav);
        EXPECT_NEAR(click, 2.0, 0.03);

        std::optional<VideoTrack> track;
        bool loaded = false;
        QObject context;
        VideoTrack::load(source, &context, [&](std::optional<VideoTrack> result) {
            track = std::move(result);
            loaded = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 30000));
        ASSERT_TRUE(track);
        // The flash is on screen from the click's instant, not a picture before nor after.
        EXPECT_FALSE(flashShownAt(*track, click - 0.005));
        EXPECT_TRUE(flashShownAt(*track, click + 0.005));
        // At 25 pictures a second each lasts 0.04 s, and only the one at 2.00 s is white. It is on
        // screen until 2.04 s, so 2.035 s still shows it and 2.045 s does not.
        EXPECT_TRUE(flashShownAt(*track, click + 0.035));
        EXPECT_FALSE(flashShownAt(*track, click + 0.045));
    }
}

TEST_F(AudioExtractorTest, VideoWithoutSoundHasNoSound) {
    const QString silent = scratch("silent.mp4");
    Fixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", silent});
    const auto wav = AudioExtractor::extract(silent);
    ASSERT_FALSE(wav.ok());
    EXPECT_EQ(wav.error().domain, "Lorvane");
    EXPECT_EQ(wav.error().code, 2);
    EXPECT_EQ(wav.error().message, "This file has no sound.");
    // ffmpeg was started here, so this also shows that its partial file and the lock are gone.
    EXPECT_EQ(cacheFileNames(), QStringList());
}

TEST_F(AudioExtractorTest, MissingFfmpegIsCodeOneAndWritesNothing) {
    const QString source = video("song.mp4");
    const QString noTools = scratch("no-tools");
    QDir().mkpath(noTools);
    const ScopedResources withoutFfmpeg(noTools);
    const auto wav = AudioExtractor::extract(source);
    ASSERT_FALSE(wav.ok());
    EXPECT_EQ(wav.error().domain, "Lorvane");
    EXPECT_EQ(wav.error().code, 1);
    EXPECT_EQ(wav.error().message, "The bundled ffmpeg is missing.");
    // The missing program is noticed before the cache folder is made; SetUp had removed the
    // folder.
    EXPECT_FALSE(QFileInfo::exists(AppFolders::audioCache()));
}

TEST_F(AudioExtractorTest, FfmpegErrorOutputBecomesTheMessage) {
    const QString source = video("song.mp4");
    const QByteArray notes = QString(100, QChar(0x266A)).toUtf8();          // ♪, one UTF-16 unit each
    const QByteArray emoji = QString::fromUtf8("🎵").repeated(100).toUtf8(); // two units each
    // The limit of 200 counts whole characters, neither bytes nor UTF-16 units: after 150 letters
    // 50 emoji fit, though they take 100 units. A cut by units would keep only 25.
    const struct {
        const char* name;
        QByteArray errorOutput;
        QString message;
    } cases[] = {
        {"long", QByteArray(300, 'x'), readFailurePrefix + QString(200, 'x')},
        {"not trimmed", " bad input\n", readFailurePrefix + " bad input\n"},
        {"letters", QByteArray(150, 'x') + notes,
         readFailurePrefix + QString(150, 'x') + QString(50, QChar(0x266A))},
        {"emoji kept whole", QByteArray(150, 'x') + emoji,
         readFailurePrefix + QString(150, 'x') + QString::fromUtf8("🎵").repeated(50)},
        {"not UTF-8", "\xff\xfe broken", readFailurePrefix},
        {"no audio stream", "Stream map '0:a:0' matches no streams.\n", "This file has no sound."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outputFile = scratch("stderr.txt");
        QFile::remove(outputFile);
        // The script prints this file with cat, so any bytes reach stderr without shell quoting.
        writeFile(outputFile, c.errorOutput);
        // Writes into its output first, to show that the partial file is removed.
        const ScopedResources failing(resourcesWithFfmpeg(
            "failing-resources", "#!/bin/sh\nfor a; do case \"$a\" in *.partial.wav) out=\"$a\";; esac; "
                                 "done\necho partial > \"$out\"\ncat '" +
                                     QFile::encodeName(outputFile) + "' >&2\nexit 1\n"));
        const auto wav = AudioExtractor::extract(source);
        ASSERT_FALSE(wav.ok());
        EXPECT_EQ(wav.error().domain, "Lorvane");
        EXPECT_EQ(wav.error().code, 2);
        EXPECT_EQ(wav.error().message, c.message);
        EXPECT_EQ(cacheFileNames(), QStringList());
    }
}

TEST_F(AudioExtractorTest, OtherFailuresCarryTheSystemsReason) {
    const QString source = video("song.mp4");
    {
        // The script exists and is executable, so it is found, but its interpreter does not exist
        // and the start itself fails. The error therefore comes from QProcess and not with
        // Lorvane's code 1.
        const ScopedResources unstartable(resourcesWithFfmpeg("unstartable", "#!/no/such/interpreter\n"));
        const auto wav = AudioExtractor::extract(source);
        ASSERT_FALSE(wav.ok());
        EXPECT_EQ(wav.error().domain, "QProcess");
        EXPECT_TRUE(wav.error().message.startsWith("Couldn’t start ffmpeg: "))
            << wav.error().message.toStdString();
        EXPECT_EQ(cacheLeftovers(), QStringList());
    }
    {
        const QByteArray previous = qgetenv("XDG_CACHE_HOME");
        const QString notAFolder = scratch("not-a-folder");
        // No folder can be created beneath a plain file, so making the cache folder must fail.
        writeFile(notAFolder, "");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(notAFolder));
        const auto wav = AudioExtractor::extract(source);
        // Put back before the checks, since a failed ASSERT would return with the variable still
        // changed.
        qputenv("XDG_CACHE_HOME", previous);
        ASSERT_FALSE(wav.ok());
        EXPECT_NE(wav.error().domain, "Lorvane");
        EXPECT_TRUE(wav.error().message.contains(notAFolder + "/Lorvane/Audio"))
            << wav.error().message.toStdString();
    }
}

TEST_F(AudioExtractorTest, CleaningKeepsTheNewestEntriesThatFitTheLimit) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString cache = AppFolders::audioCache();
    const auto entry = [&](const char* name) { return cache + "/" + name; };
    // The limit is 4,000,000,000 bytes. In the first case a.wav and b.wav make 4.5 billion; c.wav
    // would still fit beside a.wav but goes too, because everything older than the first entry
    // that does not fit is removed.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, qint64>> entriesNewestFirst;
        const char* keeping;
        QStringList remaining;
    } cases[] = {
        {"the total passes the limit at the second",
         {{"a.wav", 3'000'000'000}, {"b.wav", 1'500'000'000}, {"c.wav", 500'000'000}},
         "",
         {"a.wav"}},
        {"exactly the limit stays",
         {{"a.wav", 3'000'000'000}, {"b.wav", 1'000'000'000}},
         "",
         {"a.wav", "b.wav"}},
        {"one entry over the limit goes", {{"huge.wav", 4'000'000'001}}, "", {}},
        {"unless it is the one to keep", {{"huge.wav", 4'000'000'001}}, "huge.wav", {"huge.wav"}},
        {"leftover partial files take part",
         {{"small.wav", 1'000}, {"0123456789abcdef01234567.x.partial.wav", 4'500'000'000}},
         "",
         {"small.wav"}},
        {"a side file goes with its WAV, however recently it was used",
         {{"bbbbbbbbbbbbbbbbbbbbbbbb.beats-chords.json", 1'000},
          {"aaaaaaaaaaaaaaaaaaaaaaaa.wav", 3'000'000'000},
          {"bbbbbbbbbbbbbbbbbbbbbbbb.wav", 1'500'000'000}},
         "",
         {"aaaaaaaaaaaaaaaaaaaaaaaa.wav"}},
        {"a side file's size counts with its WAV's",
         {{"cccccccccccccccccccccccc.wav", 100},
          {"aaaaaaaaaaaaaaaaaaaaaaaa.wav", 3'500'000'000},
          {"aaaaaaaaaaaaaaaaaaaaaaaa.beats-chords.json", 600'000'000}},
         "",
         {"cccccccccccccccccccccccc.wav"}},
        {"a side file without a WAV is an entry of its own",
         {{"dddddddddddddddddddddddd.beats-chords.json", 1'000},
          {"eeeeeeeeeeeeeeeeeeeeeeee.wav", 4'500'000'000}},
         "",
         {"dddddddddddddddddddddddd.beats-chords.json"}},
    };
    // A side file takes its WAV's age and adds to its size. In one case 3.5 and 0.6 billion bytes
    // pass the limit only together; in another the fresh side file cannot save its old WAV.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cache).removeRecursively();
        QDir().mkpath(cache);
        for (size_t i = 0; i < c.entriesNewestFirst.size(); ++i) {
            const auto& [name, size] = c.entriesNewestFirst[i];
            // Entries are dated one hour apart, the first an hour ago, so the order in the table
            // is the order by age.
            writeSparse(entry(name), size, now.addSecs(-3600 * qint64(i + 1)));
        }
        // An empty path means that no entry is exempt from the limit.
        AudioExtractor::detail::cleanCache(*c.keeping ? entry(c.keeping) : QString());
        QStringList remaining = cacheFileNames();
        remaining.sort();
        EXPECT_EQ(remaining, c.remaining);
    }
}

TEST_F(AudioExtractorTest, CleaningLeavesThePartialFileOfARunningExtraction) {
    // The slow script waits until this file exists, which lets the test decide when that
    // extraction ends.
    const QString release = scratch("release");
    const ScopedResources slow(resourcesWithFfmpeg(
        "slow-resources", "#!/bin/sh\nfor a; do case \"$a\" in *.partial.wav) out=\"$a\";; esac; done\n"
                          "case \"$*\" in\n"
                          "  *slow.mp4*) truncate -s 5000000000 \"$out\"\n"
                          "    while [ ! -e '" +
                              QFile::encodeName(release) +
                              "' ]; do sleep 0.05; done ;;\n"
                              "  *) echo quick > \"$out\" ;;\n"
                              "esac\n"));
    const QString slowSource = scratch("slow.mp4");
    const QString quickSource = scratch("quick.mp4");
    writeFile(slowSource, "slow");
    writeFile(quickSource, "quick");
    // The name looks like a partial file, but no extraction runs for its key. At 5 billion bytes
    // it exceeds the limit by itself, just like the running one, so size cannot explain why only
    // one of them stays.
    const QString leftover = AppFolders::audioCache() + "/fedcba9876543210fedcba98.crashed.partial.wav";
    QDir().mkpath(AppFolders::audioCache());
    writeSparse(leftover, 5'000'000'000, QDateTime::currentDateTimeUtc());

    auto slowRun = extractInBackground(slowSource);
    // The name without .wav is the key with which the partial file's name begins.
    const QString slowKey = QFileInfo(AudioExtractor::cachedWAV(slowSource)).completeBaseName();
    QString running;
    // Waits for the full size and not just the name, so that the running file is already over the
    // limit when the quick extraction cleans up.
    const bool started = waitUntil([&] {
        for (const QString& name : cacheFileNames()) {
            if (name.startsWith(slowKey + ".") && name.endsWith(".partial.wav") &&
                QFileInfo(AppFolders::audioCache() + "/" + name).size() == 5'000'000'000)
                running = name;
        }
        return !running.isEmpty();
    });
    // If the slow run was not seen, it is released first: otherwise its future's destructor would
    // wait forever when the ASSERT returns.
    if (!started)
        writeFile(release, "");
    ASSERT_TRUE(started);

    const auto quick = AudioExtractor::extract(quickSource);
    EXPECT_TRUE(quick.ok());
    EXPECT_TRUE(QFileInfo::exists(AppFolders::audioCache() + "/" + running))
        << "the running extraction's file stays";
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "a crashed run's file goes";

    writeFile(release, "");
    const auto slowWav = slowRun.get();
    ASSERT_TRUE(slowWav.ok()) << slowWav.error().message.toStdString();
    // The finished WAV is over the limit on its own and must still be there for its caller.
    EXPECT_EQ(QFileInfo(*slowWav).size(), 5'000'000'000);
    EXPECT_EQ(cacheLeftovers(), QStringList());
}

TEST_F(AudioExtractorTest, TwoExtractionsOfOneFileAtOnceRunFfmpegOnce) {
    const QString source = video("song.mp4");
    const QString runs = scratch("runs.txt");
    const ScopedResources counting(countingResources(runs));

    auto first = extractInBackground(source);
    auto second = extractInBackground(source);
    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a.ok()) << a.error().message.toStdString();
    ASSERT_TRUE(b.ok()) << b.error().message.toStdString();
    EXPECT_EQ(*a, *b);
    // Whichever thread comes second has to wait for the first and then use its WAV; a second line
    // here would mean that both ran ffmpeg.
    EXPECT_EQ(lineCount(runs), 1);
    const auto file = AudioFile::openForReading(*a);
    ASSERT_TRUE(file.ok());
    EXPECT_NEAR(file->length(), 64000, 3200);
    EXPECT_EQ(cacheLeftovers(), QStringList());
}

TEST_F(AudioExtractorTest, WaitsForAnotherProcessThatHoldsTheEntry) {
    const QString source = video("song.mp4");
    const QString runs = scratch("runs.txt");
    const ScopedResources counting(countingResources(runs));
    // SetUp removed the cache folder, and a lock file cannot be created without it.
    QDir().mkpath(AppFolders::audioCache());
    // A lock file as another process holds it, older than QLockFile's stale time.
    QLockFile otherProcess(CacheEntryLock::lockFilePath(AudioExtractor::cachedWAV(source)));
    ASSERT_TRUE(otherProcess.tryLock(0));
    // The holder is this process and still alive, so age alone must not let the extraction take
    // the lock over.
    setModified(otherProcess.fileName(), QDateTime::currentDateTimeUtc().addSecs(-3600));

    auto waiting = extractInBackground(source);
    // An EXPECT lets the test go on to the unlock; returning here would destroy the future first
    // and wait for an extraction that is still blocked.
    EXPECT_EQ(waiting.wait_for(1500ms), std::future_status::timeout);
    EXPECT_EQ(lineCount(runs), 0);

    otherProcess.unlock();
    const auto wav = waiting.get();
    ASSERT_TRUE(wav.ok()) << wav.error().message.toStdString();
    // The count was 0 while the lock was held, so this one run began after the release.
    EXPECT_EQ(lineCount(runs), 1);
}

TEST_F(AudioExtractorTest, StaleLockOfACrashedProcessDoesNotBlock) {
    const struct {
        const char* name;
        QByteArray contents;
        qint64 ageSeconds;
    } cases[] = {
        {"process gone", "2147480000\nlorvane\n\n", 0},
        {"crashed while writing the lock file", "", 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = video(QString::fromLatin1(c.name) + ".mp4");
        QDir().mkpath(AppFolders::audioCache());
        const QString lockPath = CacheEntryLock::lockFilePath(AudioExtractor::cachedWAV(source));
        writeFile(lockPath, c.contents);
        setModified(lockPath, QDateTime::currentDateTimeUtc().addSecs(-c.ageSeconds));

        auto run = extractInBackground(source);
        // A bounded wait, because get() would block for good if the lock were never taken over.
        const bool finished = run.wait_for(60s) == std::future_status::ready;
        if (!finished)
            QFile::remove(lockPath); // lets the run end, so that the test fails instead of hanging
        ASSERT_TRUE(finished);
        const auto wav = run.get();
        EXPECT_TRUE(wav.ok()) << wav.error().message.toStdString();
        EXPECT_EQ(cacheLeftovers(), QStringList());
    }
}

TEST_F(AudioExtractorTest, UnreadableFilesFailWithFfmpegsReason) {
    const QString whole = video("whole.mp4");
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    // ffmpeg writes an MP4's index, the moov atom, at the end by default, so the first half of the
    // file lacks it just as the empty and the text file do.
    const QByteArray wholeBytes = wholeFile.readAll();
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"empty.mp4", ""},
        {"text.mp4", "This is not a video, only some text.\n"},
        {"truncated.mp4", wholeBytes.left(wholeBytes.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = scratch(c.name);
        writeFile(source, c.contents);
        const auto wav = AudioExtractor::extract(source);
        ASSERT_FALSE(wav.ok());
        EXPECT_EQ(wav.error().domain, "Lorvane");
        EXPECT_EQ(wav.error().code, 2);
        EXPECT_TRUE(wav.error().message.startsWith(readFailurePrefix)) << wav.error().message.toStdString();
        EXPECT_TRUE(wav.error().message.contains("moov atom not found")) << wav.error().message.toStdString();
        EXPECT_EQ(cacheLeftovers(), QStringList());
        // A failed run must not leave a WAV under the final name, or the next call would take it
        // for a finished extraction.
        EXPECT_FALSE(QFileInfo::exists(AudioExtractor::cachedWAV(source)));
    }
}

TEST_F(AudioExtractorTest, UnusualFileNamesWork) {
    // The names try spaces, both kinds of quotes, letters beyond ASCII and a leading dash. The
    // source is passed with its folder, so the path as a whole begins with a slash.
    for (const QString name :
         {"with spaces.mp4", "it’s \"quoted\" 'twice'.mp4", "Übung – Café ♪.mp4", "-x.mp4"}) {
        SCOPED_TRACE(name.toStdString());
        const auto wav = AudioExtractor::extract(video(name));
        ASSERT_TRUE(wav.ok()) << wav.error().message.toStdString();
        const auto file = AudioFile::openForReading(*wav);
        ASSERT_TRUE(file.ok());
        EXPECT_NEAR(file->length(), 64000, 3200);
    }
    // One WAV for each of the four names: no two share an entry, and no partial or lock file is
    // left.
    EXPECT_EQ(cacheFileNames().size(), 4);
}

} // namespace
