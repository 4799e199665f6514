/*
 * Checks the recent sessions list from the single entry up to the file on disk: how an entry
 * matches a path and describes itself, how the store orders, limits and saves its entries, and
 * what is read from damaged, huge or interrupted files. A typical test opens a store on a file in
 * its own folder, changes it with upsert or remove, and then opens a second store on the same path
 * to see what was really saved. The test of the shared store works in the application's support
 * folder instead. Locale and time zone belong to the whole process, so LocaleAndZone changes them
 * only within a block.
 */
#include "sessions/RecentSessions.h"
#include "media/AppFolders.h"
#include "sessions/RecentSessionsFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>

#include <ctime>
#include <limits>
#include <random>

namespace {

// A folder of its own for the running test, so no test sees another's recent.json.
QString testFolder() {
    // There is a current test only while one is running, so this helper and those built on it must
    // be called from inside a test body. Calling it repeatedly is harmless: mkpath also succeeds
    // when the folder exists, and the same test gets the same path.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString folder =
        TestEnvironment::home() + QStringLiteral("/recent/%1.%2").arg(test->test_suite_name(), test->name());
    QDir().mkpath(folder);
    return folder;
}

QString recentFile() {
    return testFolder() + QStringLiteral("/recent.json");
}

// The ASSERT macros need a function that returns nothing. A failure in here leaves only this
// helper; the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that is missing or cannot be opened reads the same as an empty one. Tests for which that
// matters ask QFile::exists as well.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are no real media. The entries under test look only at whether the file exists and how
// it is named.
QString touch(const QString& name) {
    const QString path = testFolder() + QLatin1Char('/') + name;
    writeFile(path, "media");
    return path;
}

// Keeps the store's order, so comparing with a list checks the order of the entries as well as
// which ones are there.
QStringList titles(const RecentSessions& store) {
    QStringList result;
    for (const RecentSession& entry : store.items())
        result << entry.title;
    return result;
}

RecentSession entryAt(const QString& path) {
    RecentSession entry;
    entry.title = QStringLiteral("song");
    entry.songPath = path;
    return entry;
}

PracticeState practiceState(double source, double target, double semitones, double fineCents) {
    PracticeState state;
    state.sourceBPM = source;
    state.targetBPM = target;
    state.semitones = semitones;
    state.fineCents = fineCents;
    return state;
}

// One entry object of the file as the application writes it.
QByteArray entryJson(const QString& title, const QString& songMembers = QStringLiteral(
                                               R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0,
                                                   "fineCents": 0, "loopEnabled": false, "position": 0})")) {
    // The three values are filled in by a single arg() call, so a percent sign inside a title or
    // song is not taken for a placeholder. The title goes in without escaping and must not contain
    // quotes or backslashes. Each call makes a new id, so two entries with the same title still
    // differ.
    return QStringLiteral(R"({"id": "%1", "title": "%2", "songPath": "/music/%2.mp4",
                              "lastUsed": "2024-05-01T18:22:05Z", "song": %3, "songVolume": 0.8})")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), title, songMembers)
        .toUtf8();
}

// Joins raw bytes without looking at them, which lets the damage tests put elements such as 1 or
// null between real entries.
QByteArray arrayJson(const QList<QByteArray>& entries) {
    return "[\n" + entries.join(",\n") + "\n]\n";
}

// Makes the user's locale and time zone those given for the life of the object.
class LocaleAndZone {
public:
    // The old zone is read in the initialisers, before the body overwrites it. Whether it was set
    // is kept separately, because an unset TZ and an empty one both read as empty bytes yet mean
    // different things.
    LocaleAndZone(const QLocale& locale, const char* zone)
        : m_zone(qgetenv("TZ")), m_hadZone(qEnvironmentVariableIsSet("TZ")) {
        QLocale::setDefault(locale);
        qputenv("TZ", zone);
        // The C library keeps its own idea of the zone; tzset makes it read the changed variable
        // again. The destructor needs it for the same reason.
        tzset();
    }
    // Puts TZ back as it was, removing it if it was not set before, and returns the default locale
    // to the system's. It also runs when a failed ASSERT leaves the test early, so later tests are
    // not affected.
    ~LocaleAndZone() {
        QLocale::setDefault(QLocale::system());
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_zone;
    bool m_hadZone;
};

} // namespace

// --- The entry record ------------------------------------------------------------------------

TEST(RecentSession, MatchesTheSamePathOnceDotsAreResolvedButNotOtherwise) {
    const QString real = touch("Song.mp4");
    const QString link = testFolder() + QStringLiteral("/link.mp4");
    ASSERT_TRUE(QFile::link(real, link));
    const QString folder = testFolder();

    // Both sides are cleaned of dots and doubled slashes and then compared as text. Case and a
    // trailing space count, and links are not followed, so a link and its target are two different
    // songs.
    const struct {
        QString stored;
        QString asked;
        bool matches;
    } cases[] = {
        {"/a/song.mp4", "/a/song.mp4", true},      {"/a/b/../song.mp4", "/a/song.mp4", true},
        {"/a/./song.mp4", "/a//song.mp4", true},   {"/Music/Song.MP4", "/music/song.mp4", false},
        {"/a/song.mp4", "/a/song.mp4 ", false},    {link, real, false},
        {folder + "/sub/../Song.mp4", real, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryAt(c.stored).matches(c.asked), c.matches)
            << c.stored.toStdString() << " vs " << c.asked.toStdString();
    // An entry without a path matches nothing, so it is never taken for the entry of a song being
    // opened.
    EXPECT_FALSE(RecentSession().matches(QStringLiteral("/a/song.mp4")));
}

TEST(RecentSession, CanOpenAndIsVideoFollowThePath) {
    const RecentSession video = entryAt(touch("clip.mp4"));
    const RecentSession audio = entryAt(touch("take.mp3"));
    const RecentSession missing = entryAt(testFolder() + QStringLiteral("/gone.mov"));
    const RecentSession pathless;

    EXPECT_TRUE(video.songExists());
    EXPECT_TRUE(video.canOpen());
    EXPECT_TRUE(video.isVideo());
    EXPECT_TRUE(audio.canOpen());
    EXPECT_FALSE(audio.isVideo());
    EXPECT_FALSE(missing.canOpen());
    EXPECT_TRUE(missing.isVideo()) << "the kind follows the name, the file need not exist";
    EXPECT_FALSE(pathless.songExists());
    EXPECT_FALSE(pathless.canOpen());
    EXPECT_FALSE(pathless.isVideo());
    // A missing file and a missing path read the same to the user. This text takes the place of
    // the list of changes.
    EXPECT_EQ(missing.summary(), QStringLiteral("File not found"));
    EXPECT_EQ(pathless.summary(), QStringLiteral("File not found"));
}

TEST(RecentSession, EqualityComparesAllSixFields) {
    RecentSession entry = entryAt(QStringLiteral("/a/song.mp4"));
    entry.song = PracticeState();
    RecentSession copy = entry;
    EXPECT_EQ(copy, entry);
    // A single millisecond counts, although the file keeps only whole seconds. An entry read back
    // is therefore usually not equal to the one in memory; the file test below allows for that.
    copy.lastUsed = entry.lastUsed.addMSecs(1);
    EXPECT_NE(copy, entry);
    copy = entry;
    copy.song->loopStart = 0.0;
    EXPECT_NE(copy, entry);
    copy = entry;
    copy.id = QUuid::createUuid();
    EXPECT_NE(copy, entry);
    copy = entry;
    copy.songVolume = 0.5;
    EXPECT_NE(copy, entry);
}

TEST(RecentSession, WhenCountsMinutesHoursAndDays) {
    RecentSession entry;
    entry.lastUsed = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
    // The values sit on both sides of each limit. Units are cut off, not rounded: 4,000,000 ms is
    // about 67 minutes and gives "1 hr ago". "Yesterday" goes by elapsed time, from 24 up to 48
    // hours, and not by the calendar. A time in the future, as after the clock was set back, reads
    // "just now".
    const struct {
        qint64 milliseconds;
        const char* text;
    } cases[] = {
        {-3'600'000, "just now"},   {0, "just now"},
        {59'900, "just now"},       {60'000, "1 min ago"},
        {300'000, "5 min ago"},     {3'599'000, "59 min ago"},
        {3'600'000, "1 hr ago"},    {4'000'000, "1 hr ago"},
        {86'399'000, "23 hr ago"},  {86'400'000, "yesterday"},
        {172'799'000, "yesterday"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry.when(entry.lastUsed.addMSecs(c.milliseconds)), QString::fromUtf8(c.text))
            << c.milliseconds;
}

TEST(RecentSession, WhenNamesTheDayInTheUsersLocaleAndTimeZone) {
    // 23:00 UTC on Tuesday 5 March is already Wednesday 6 March in UTC+14.
    RecentSession entry;
    entry.lastUsed = QDateTime(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC);
    {
        // POSIX zone strings count westwards, so "UTC-14" is 14 hours ahead of UTC: 23:00 on the
        // 5th becomes 13:00 on the 6th.
        const LocaleAndZone english(QLocale(QLocale::English, QLocale::UnitedStates), "UTC-14");
        // The weekday is used from 2 days (172,800 s) until one second before 7 days (604,800 s).
        // From then on the date is shown, because a weekday name would no longer be clear. Even
        // 400 days later no year is added.
        EXPECT_EQ(entry.when(entry.lastUsed.addSecs(172'800)), QStringLiteral("Wednesday"));
        EXPECT_EQ(entry.when(entry.lastUsed.addSecs(604'799)), QStringLiteral("Wednesday"));
        EXPECT_EQ(entry.when(entry.lastUsed.addSecs(604'800)), QStringLiteral("Mar 6"));
        EXPECT_EQ(entry.when(entry.lastUsed.addSecs(400 * 86'400)), QStringLiteral("Mar 6"));
    }
    {
        // The same moment is still Tuesday in UTC, so both the language and the day change. The
        // first block has ended by now and has put its own settings back.
        const LocaleAndZone german(QLocale(QLocale::German, QLocale::Germany), "UTC0");
        EXPECT_EQ(entry.when(entry.lastUsed.addSecs(172'800)), QStringLiteral("Dienstag"));
    }
}

TEST(RecentSession, SummaryListsWhatDiffersFromTheRecording) {
    // The file has to exist, otherwise every summary would be "File not found".
    const QString present = touch("song.mp4");
    PracticeState looped = practiceState(120, 90, -2, 5.25);
    looped.loopEnabled = true;
    looped.loopStart = 12.0;
    looped.loopEnd = 20.0;
    // A loop is mentioned only when it is switched on and has its markers; this state and the next
    // each lack one of the two.
    PracticeState loopWithoutMarkers = practiceState(120, 120, 0, 0);
    loopWithoutMarkers.loopEnabled = true;
    PracticeState markersWithoutLoop = practiceState(120, 120, 0, 0);
    markersWithoutLoop.loopStart = 1.0;
    markersWithoutLoop.loopEnd = 2.0;

    // The percentage is target over source: 90 / 120 = 75%. Differences too small to show are left
    // out: a target of 120.04 and 0.04 cents count as no change, while 120.1 is listed although it
    // is displayed as 120. Halves of a tenth round away from zero, so 5.25 cents become 5.3 and
    // 0.05 become 0.1. With a source tempo of 0 the whole state is ignored, its pitch included.
    const struct {
        std::optional<PracticeState> song;
        const char* summary;
    } cases[] = {
        {looped, "90 BPM (75%)  ·  -2 st  ·  +5.3 cents  ·  Loop 0:12–0:20"},
        {practiceState(120, 120.04, 0, 0), "no changes"},
        {practiceState(120, 120.1, 0, 0), "120 BPM (100%)"},
        {practiceState(100, 150, 3, 0), "150 BPM (150%)  ·  +3 st"},
        {practiceState(120, 120, 0, 0.04), "no changes"},
        {practiceState(120, 120, 0, 5), "+5 cents"},
        {practiceState(120, 120, 0, -12.5), "-12.5 cents"},
        {practiceState(120, 120, 0, -12.45), "-12.5 cents"},
        {practiceState(120, 120, 0, 0.05), "+0.1 cents"},
        {practiceState(0, 90, 2, 10), "no changes"},
        {loopWithoutMarkers, "no changes"},
        {markersWithoutLoop, "no changes"},
        {std::nullopt, "no changes"},
    };
    for (const auto& c : cases) {
        RecentSession entry = entryAt(present);
        entry.song = c.song;
        EXPECT_EQ(entry.summary(), QString::fromUtf8(c.summary));
    }
}

// --- The store -------------------------------------------------------------------------------

TEST(RecentSessions, UpsertPutsTheNewestFirstAndKeepsFifteen) {
    RecentSessions store(recentFile());
    QSignalSpy changes(&store, &RecentSessions::itemsChanged);
    // One song more than the list holds. The sixteenth pushes out song 1, the one used longest
    // ago, and still gives only one change signal.
    for (int i = 1; i <= 16; ++i)
        store.upsert(QStringLiteral("/music/song %1.mp4").arg(i),
                     [i](RecentSession& e) { e.title = QString::number(i); });

    EXPECT_EQ(changes.count(), 16);
    QStringList expected;
    for (int i = 16; i >= 2; --i)
        expected << QString::number(i);
    EXPECT_EQ(titles(store), expected);
    EXPECT_EQ(store.items().first().songPath, QStringLiteral("/music/song 16.mp4"));
    // The second store reads the file, which proves that upsert has saved by the time it returns.
    EXPECT_EQ(titles(RecentSessions(store.filePath())), expected);
}

TEST(RecentSessions, UpsertOfAKnownSongKeepsItsEntryAndRefreshesItsTime) {
    RecentSessions store(recentFile());
    store.upsert(QStringLiteral("/music/a/../one.mp4"), [](RecentSession& e) { e.title = "one"; });
    store.upsert(QStringLiteral("/music/two.mp4"), [](RecentSession& e) { e.title = "two"; });
    // This must be a copy: the upsert below changes and moves the entry in the store. It is the
    // last one because "two" was added after it.
    const RecentSession before = store.items().last();
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime start = QDateTime::currentDateTimeUtc();

    // The path is written differently but matches once its dots are resolved, so the action
    // receives the existing entry and not a new one. The store sets the time after the action has
    // run, which is why the old date given here does not stay.
    store.upsert(QStringLiteral("/music/one.mp4"), [&](RecentSession& e) {
        EXPECT_EQ(e.id, before.id);
        e.songVolume = 0.3;
        e.lastUsed = longAgo;
    });

    ASSERT_EQ(store.items().size(), 2);
    const RecentSession& after = store.items().first();
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.title, QStringLiteral("one"));
    EXPECT_EQ(after.songPath, QStringLiteral("/music/a/../one.mp4")) << "the stored path text is kept";
    EXPECT_EQ(after.songVolume, 0.3);
    EXPECT_GE(after.lastUsed, start) << "the update action cannot set lastUsed";
    EXPECT_EQ(titles(store), (QStringList{"one", "two"}));
}

TEST(RecentSessions, RemoveDropsTheEntryAndAlwaysWrites) {
    RecentSessions store(recentFile());
    store.upsert(QStringLiteral("/music/one.mp4"), [](RecentSession& e) { e.title = "one"; });
    store.upsert(QStringLiteral("/music/two.mp4"), [](RecentSession& e) { e.title = "two"; });
    // Copied before anything is removed, because the entry is used again further down, when the
    // store no longer has it.
    const RecentSession one = store.items().last();
    QSignalSpy changes(&store, &RecentSessions::itemsChanged);

    store.remove(one);
    EXPECT_EQ(titles(store), QStringList{"two"});
    EXPECT_EQ(titles(RecentSessions(store.filePath())), QStringList{"two"});

    // With the file gone, its return can only come from the second remove. That call finds nothing
    // to take out, yet it saves the list and signals a change, hence the count of 2.
    ASSERT_TRUE(QFile::remove(store.filePath()));
    store.remove(one);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(QFile::exists(store.filePath())) << "removing an entry no longer listed still writes";
    EXPECT_EQ(titles(RecentSessions(store.filePath())), QStringList{"two"});
}

TEST(RecentSessions, SaveCreatesTheMissingFolders) {
    const QString path = testFolder() + QStringLiteral("/not/yet/there/recent.json");
    RecentSessions store(path);
    // The action leaves the entry as it is, and the song file does not exist; neither keeps the
    // entry from being stored.
    store.upsert(QStringLiteral("/music/one.mp4"), [](RecentSession&) {});
    EXPECT_EQ(RecentSessions(path).items().size(), 1);
}

TEST(RecentSessions, TheSharedStoreReadsTheSupportFoldersFileOnFirstUse) {
    const QString path = AppFolders::support() + QStringLiteral("/recent.json");
    QDir().mkpath(AppFolders::support());
    // The shared store reads its file on first use, so the file has to be in place before shared()
    // is called anywhere in the process. A test that runs earlier and calls it would make this one
    // fail.
    writeFile(path, arrayJson({entryJson("remembered")}));

    RecentSessions& store = RecentSessions::shared();
    EXPECT_EQ(&store, &RecentSessions::shared());
    EXPECT_EQ(store.filePath(), path);
    EXPECT_EQ(titles(store), QStringList{"remembered"});
}

// --- The file --------------------------------------------------------------------------------

TEST(RecentSessionsFile, ReadsAHandWrittenFile) {
    // What a reader must put up with: members in any order, ids in either case, null for an absent
    // optional, and unknown members, nested ones included. None of this counts as damage, so no
    // ".bad" file may appear at the end.
    writeFile(recentFile(), R"([
        {"songVolume": 1, "lastUsed": "2024-05-01T18:22:05Z", "title": "Plain",
         "id": "0f8fad5b-d9cb-469f-a165-70867728950e", "songPath": null, "song": null, "comment": [1, {"x": 2}]},
        {"id": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "title": "Practised", "songPath": "/music/Practised.mp4",
         "lastUsed": "2024-05-02T08:00:00Z", "songVolume": 0.5,
         "song": {"sourceBPM": 120, "targetBPM": 90, "semitones": -2, "fineCents": 0, "loopEnabled": true,
                  "loopStart": 12, "loopEnd": null, "position": 3, "later": "ignored"}}
    ])");
    const RecentSessions store(recentFile());
    ASSERT_EQ(store.items().size(), 2);

    const RecentSession& plain = store.items()[0];
    EXPECT_EQ(plain.id, QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    EXPECT_EQ(plain.title, QStringLiteral("Plain"));
    EXPECT_FALSE(plain.songPath);
    EXPECT_EQ(plain.lastUsed, QDateTime(QDate(2024, 5, 1), QTime(18, 22, 5), Qt::UTC));
    EXPECT_FALSE(plain.song);
    EXPECT_EQ(plain.songVolume, 1.0);

    const RecentSession& practised = store.items()[1];
    EXPECT_EQ(practised.id, QUuid::fromString(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")));
    EXPECT_EQ(practised.songPath, QStringLiteral("/music/Practised.mp4"));
    ASSERT_TRUE(practised.song);
    // loopEnd stays empty here because the file gives it as null.
    PracticeState expected = practiceState(120, 90, -2, 0);
    expected.loopEnabled = true;
    expected.loopStart = 12.0;
    expected.position = 3;
    EXPECT_EQ(*practised.song, expected);
    EXPECT_FALSE(QFile::exists(recentFile() + ".bad"));
}

TEST(RecentSessionsFile, WritesTheEntriesInTheirOwnForm) {
    RecentSessions store(recentFile());
    // The quotes in the title check that text is escaped when it is written and restored when it
    // is read.
    store.upsert(QStringLiteral("/music/plain.mp3"), [](RecentSession& e) { e.title = "plain \"quoted\""; });
    store.upsert(QStringLiteral("/music/Practised.mp4"), [](RecentSession& e) {
        e.title = "Practised";
        e.song = practiceState(120, 90.5, -2, 5.25);
        e.song->videoZoom = QVector<double>{0.25, 0.5, 0.5, 0.25};
        e.songVolume = 0.5;
    });
    const QString text = QString::fromUtf8(readFile(store.filePath()));

    // Pretty-printed, one member per line; absent optionals left out, never null.
    EXPECT_TRUE(text.contains(QStringLiteral("\n        \"title\": \"Practised\"\n"))) << text.toStdString();
    // A plain search is enough, since no title or path in this test contains the word.
    EXPECT_FALSE(text.contains(QStringLiteral("null")));
    const QJsonArray entries = QJsonDocument::fromJson(text.toUtf8()).array();
    ASSERT_EQ(entries.size(), 2);
    // The newest entry comes first, so the song added second is at index 0.
    const QJsonObject practised = entries[0].toObject();
    // Ids are written in upper case although reading accepts both. The time is in UTC with whole
    // seconds and a final Z.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(practised.value("id").toString())
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"))
                    .match(practised.value("lastUsed").toString())
                    .hasMatch());
    EXPECT_EQ(practised.value("songPath").toString(), QStringLiteral("/music/Practised.mp4"));
    EXPECT_EQ(practised.value("songVolume").toDouble(), 0.5);
    const QJsonObject song = practised.value("song").toObject();
    EXPECT_EQ(song.keys(), (QStringList{"fineCents", "loopEnabled", "position", "semitones", "sourceBPM", "targetBPM",
                                        "videoZoom"}));
    const QJsonObject plain = entries[1].toObject();
    EXPECT_EQ(plain.keys(), (QStringList{"id", "lastUsed", "songPath", "songVolume", "title"}));
    EXPECT_EQ(plain.value("title").toString(), QStringLiteral("plain \"quoted\""));

    // Read back, everything is kept but the fraction of a second.
    const RecentSessions reread(store.filePath());
    ASSERT_EQ(reread.items().size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        RecentSession expected = store.items()[i];
        // Takes off the milliseconds that the file does not hold, for example 18:22:05.417 becomes
        // 18:22:05.000, so that the other fields can be compared exactly.
        expected.lastUsed = expected.lastUsed.addMSecs(-expected.lastUsed.time().msec());
        EXPECT_EQ(reread.items()[i], expected);
    }
}

TEST(RecentSessionsFile, NonFiniteNumbersAreNeverWritten) {
    RecentSessions store(recentFile());
    store.upsert(QStringLiteral("/music/one.mp4"), [](RecentSession& e) { e.title = "one"; });
    const QByteArray saved = readFile(store.filePath());

    // This entry stays in the list with its NaN, so the next upsert cannot be saved either, quite
    // apart from its own infinite tempo.
    store.upsert(QStringLiteral("/music/one.mp4"),
                 [](RecentSession& e) { e.songVolume = std::numeric_limits<double>::quiet_NaN(); });
    store.upsert(QStringLiteral("/music/two.mp4"), [](RecentSession& e) {
        e.song = practiceState(120, std::numeric_limits<double>::infinity(), 0, 0);
    });
    EXPECT_EQ(store.items().size(), 2) << "the list in memory is still up to date";
    // A number that cannot be written stops the whole save. The file keeps the last complete list
    // instead of receiving part of the new one.
    EXPECT_EQ(readFile(store.filePath()), saved);
}

TEST(RecentSessionsFile, DamagedFilesGiveTheGoodEntriesAndAreKept) {
    const QByteArray good = arrayJson({entryJson("first"), entryJson("second")});
    // There are two levels of damage. If the text is not a JSON array, as with the half file that
    // lacks its end, nothing is read. If only single elements are wrong, these are dropped and the
    // others keep their order. A song with missing keys costs its whole entry, while an entry with
    // no song at all is fine.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList titles;
    } cases[] = {
        {"empty", "", {}},
        {"truncated", good.left(good.size() / 2), {}},
        {"not JSON", "recent songs: first, second", {}},
        {"an object", entryJson("first"), {}},
        {"a number", "15", {}},
        {"an entry with a bad song",
         arrayJson({entryJson("first"), entryJson("bad", R"({"sourceBPM": 120, "targetBPM": 90})"),
                    entryJson("third")}),
         {"first", "third"}},
        {"an entry without songVolume",
         arrayJson({entryJson("first"),
                    QByteArray(entryJson("second")).replace(R"("songVolume": 0.8)", R"("volume": 1)")}),
         {"first"}},
        {"entries of the wrong kind",
         arrayJson({"1", "null", QByteArray(entryJson("id")).replace("\"id\": \"", "\"id\": \"x"),
                    entryJson("fourth")}),
         {"fourth"}},
        {"a zone-less date",
         arrayJson({QByteArray(entryJson("local")).replace("18:22:05Z", "18:22:05"), entryJson("second")}),
         {"second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = recentFile();
        // All cases use the same path, so the copy kept for the previous case has to go first;
        // otherwise the check below could be looking at an old one.
        QFile::remove(path + ".bad");
        writeFile(path, c.bytes);

        RecentSessions store(path);
        EXPECT_EQ(titles(store), c.titles);
        EXPECT_EQ(readFile(path), c.bytes) << "the file itself is left alone until the next save";
        // Saving replaces the damaged file, so from here on only the ".bad" copy still holds the
        // original bytes.
        store.upsert(QStringLiteral("/music/new.mp4"), [](RecentSession& e) { e.title = "new"; });
        EXPECT_EQ(readFile(path + ".bad"), c.bytes) << "the unusable file is kept beside the new one";
        // The new file contains the entries that could be read, with the new one in front, and
        // opens normally again.
        EXPECT_EQ(titles(RecentSessions(path)), QStringList{"new"} + c.titles);
    }
}

TEST(RecentSessionsFile, AHugeFileIsNotReadButKept) {
    const QString path = recentFile();
    {
        // A valid array of 100 MB: parsing it would stall the window and fill the memory.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray entry = entryJson("one") + ",\n";
        // Each entry ends with a comma and the last one written has none, so the array is valid
        // and only its size can be the reason for refusing it. Each block is at least 1 MiB, so a
        // hundred of them pass the limit checked below.
        QByteArray block;
        while (block.size() < 1024 * 1024)
            block += entry;
        file.write("[\n");
        for (int i = 0; i < 100; ++i)
            file.write(block);
        file.write(entryJson("last") + "\n]\n");
    }
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 100 * 1024 * 1024);

    // Opening is enough to make the ".bad" copy; nothing has been saved here, and the original
    // stays in place. Only sizes are compared, so that the test does not have to load the files
    // itself.
    const RecentSessions store(path);
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_EQ(QFileInfo(path + ".bad").size(), size);
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST(RecentSessionsFile, TenThousandEntriesAreReadAsTheyAre) {
    QList<QByteArray> entries;
    for (int i = 0; i < 10'000; ++i)
        entries << entryJson(QString::number(i));
    writeFile(recentFile(), arrayJson(entries));

    const RecentSessions store(recentFile());
    // The limit of fifteen is applied when an entry is added, not when the file is read. A long
    // list is no damage, so no ".bad" file is made.
    ASSERT_EQ(store.items().size(), 10'000);
    EXPECT_EQ(store.items().first().title, QStringLiteral("0"));
    EXPECT_EQ(store.items().last().title, QStringLiteral("9999"));
    EXPECT_FALSE(QFile::exists(recentFile() + ".bad"));
}

TEST(RecentSessionsFile, AWriterKilledWhileSavingLeavesACompleteFile) {
    const QString path = recentFile();
    // The delay is random so that the kill lands at different points of a save. A failure may
    // therefore not show up again on the next run, which is why the message names the round and
    // the parse error.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> milliseconds(0, 60);
    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        // The writer is a separate program, because killing it must not end the test. Every round
        // uses the same path, so each writer starts from the file its predecessor left behind.
        writer.start(QStringLiteral(RECENT_SESSIONS_WRITER), {path});
        // It reports once its first file is complete, then saves again and again.
        ASSERT_TRUE(writer.waitForReadyRead(60'000)) << writer.errorString().toStdString();
        QThread::msleep(milliseconds(random));
        writer.kill(); // SIGKILL: no chance to finish the write in progress
        ASSERT_TRUE(writer.waitForFinished(60'000));
        // Confirms that the writer was still running when it was killed. Had it ended by itself,
        // the round would prove nothing.
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

        QJsonParseError error{};
        // The file is parsed directly first, because the store drops damaged entries and could
        // hide a half-written file.
        const QJsonDocument document = QJsonDocument::fromJson(readFile(path), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError)
            << "round " << round << ": " << error.errorString().toStdString();
        ASSERT_TRUE(document.isArray());
        const qsizetype count = document.array().size();
        EXPECT_GE(count, 1);
        EXPECT_LE(count, RecentSessions::maximumCount);
        // Equal counts mean that the store accepted every element in the file, so each entry is
        // whole and not just the JSON around it.
        EXPECT_EQ(RecentSessions(path).items().size(), count);
        EXPECT_FALSE(QFile::exists(path + ".bad"));
    }
}
