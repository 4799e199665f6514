/*
 * Checks how a practice record travels to JSON and back, which damaged input sinks the whole
 * record and which costs only the part concerned, and how records are compared, validated and
 * moved to the song's timeline. The tests either feed JSON text through parse() to
 * PracticeState::fromJson, or send a filled-in state through toJson and fromJson and compare the
 * two ends. Both conversions report failure through ok(). The tests share only constant sample
 * text, so their order does not matter.
 */
#include "sessions/PracticeState.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

// A text that does not parse is reported here but does not stop the test: the document is then
// null and the caller gets an empty array. Anything that is not an object comes back as an array,
// so a bare number or null has to be handed to fromJson directly.
QJsonValue parse(const char* json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Holds the required keys, the loop markers, a zoom and one unknown key, but none of the later
// additions such as sections, the speed trainer or the timeline mark. Several tests below rely on
// that and use it as a record from before those keys; adding one of them here would break these
// tests.
const char* const complete = R"({"sourceBPM": 120, "targetBPM": 90.5, "semitones": -2, "fineCents": 5.25,
    "loopEnabled": true, "loopStart": 12, "loopEnd": 20.5, "position": 14.25, "videoZoom": [0.25, 0.5, 0.5, 0.25],
    "somethingNewer": "ignored"})";

} // namespace

TEST(PracticeState, DefaultRecordWritesOnlyTheRequiredKeys) {
    const auto json = PracticeState().toJson();
    ASSERT_TRUE(json.ok());
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also proves that no optional key slips into a default record.
    EXPECT_EQ(json->keys(), (QStringList{"fineCents", "loopEnabled", "position", "semitones", "sourceBPM", "targetBPM"}));
    EXPECT_EQ(json->value("sourceBPM").toDouble(), 120);
    EXPECT_EQ(json->value("targetBPM").toDouble(), 120);
    EXPECT_EQ(json->value("loopEnabled"), QJsonValue(false));
}

TEST(PracticeState, ReadsEveryFieldAndIgnoresUnknownKeys) {
    const auto state = PracticeState::fromJson(parse(complete));
    ASSERT_TRUE(state.ok()) << state.error().message.toStdString();
    EXPECT_EQ(state->sourceBPM, 120);
    EXPECT_EQ(state->targetBPM, 90.5);
    EXPECT_EQ(state->semitones, -2);
    EXPECT_EQ(state->fineCents, 5.25);
    EXPECT_TRUE(state->loopEnabled);
    // An empty optional never equals a plain value, so this one comparison checks both that the
    // marker is present and what it holds.
    EXPECT_EQ(state->loopStart, 12.0);
    EXPECT_EQ(state->loopEnd, 20.5);
    EXPECT_EQ(state->position, 14.25);
    EXPECT_EQ(state->videoZoom, (QVector<double>{0.25, 0.5, 0.5, 0.25}));
}

TEST(PracticeState, RoundTripsThroughJson) {
    PracticeState state;
    // Values such as 97.3, 0.1 and 1e-3 have no exact binary form. The exact comparison at the end
    // therefore holds only if the numbers are written with enough digits to read back as the same
    // double.
    state.sourceBPM = 97.3;
    // A marker at 0 must come back as present; code that tests the number instead of the optional
    // would lose it.
    state.loopStart = 0.0;
    state.loopEnd = 1e-3;
    state.videoZoom = QVector<double>{0.1, 0.2, 0.3};
    state.sound.focus = SoundSettings::Focus::lowMids;
    state.sound.focusAmount = 0.35;
    state.sound.lowerCentre = 0.5;
    state.sound.channels = SoundSettings::Channels::mono;
    const auto json = state.toJson();
    ASSERT_TRUE(json.ok());
    // The names in the file are not the enumerator names: lowMids is stored as "low-mids". These
    // spellings belong to the file format, so changing one makes saved records unreadable for that
    // filter.
    EXPECT_EQ(json->value("sound").toObject(),
              (QJsonObject{{"focus", "low-mids"}, {"focusAmount", 0.35}, {"lowerCentre", 0.5}, {"channels", "mono"}}));
    // Goes all the way through text, so that number formatting and parsing are tested too, and not
    // just the object in memory.
    const auto back = PracticeState::fromJson(QJsonDocument::fromJson(QJsonDocument(*json).toJson()).object());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, state);
}

// Covers both ways of being absent: loopStart and videoZoom are null, loopEnd is not there at all.
// Null is accepted only because these keys are optional; for a required key it is an error, as
// BadInputFailsAsAWhole shows.
TEST(PracticeState, OptionalKeysMayBeMissingOrNull) {
    const auto state = PracticeState::fromJson(parse(R"({"sourceBPM": 100, "targetBPM": 100, "semitones": 0,
        "fineCents": 0, "loopEnabled": false, "position": 3, "loopStart": null, "videoZoom": null})"));
    ASSERT_TRUE(state.ok());
    EXPECT_FALSE(state->loopStart);
    EXPECT_FALSE(state->loopEnd);
    EXPECT_FALSE(state->videoZoom);
    EXPECT_EQ(state->sound, SoundSettings{}) << "without \"sound\" every filter is off";
}

// The sound settings are taken or dropped as one: an unknown focus also costs the well-formed
// lowerCentre beside it. The rest of the record is still read, so a damaged filter never loses the
// tempo.
TEST(PracticeState, DamagedSoundFiltersReadAsOffAndKeepTheRest) {
    for (const char* sound : {R"({"focus": "vocals", "lowerCentre": 1})", R"({"channels": 2})",
                              R"({"focusAmount": "half"})", R"("bass")"}) {
        const QByteArray json = QByteArray(R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0,
            "loopEnabled": false, "position": 0, "sound": )") + sound + "}";
        const auto state = PracticeState::fromJson(parse(json.constData()));
        ASSERT_TRUE(state.ok()) << sound;
        EXPECT_EQ(state->targetBPM, 90) << sound;
        EXPECT_EQ(state->sound, SoundSettings{}) << sound;
    }
}

// A number of the right type but out of range is limited and not treated as damage: lowerCentre 7
// becomes 1, and the focus next to it is kept.
TEST(PracticeState, SoundMembersMayBeMissingAndAmountsAreLimited) {
    const auto state = PracticeState::fromJson(parse(R"({"sourceBPM": 100, "targetBPM": 100, "semitones": 0,
        "fineCents": 0, "loopEnabled": false, "position": 3, "sound": {"focus": "bass", "lowerCentre": 7}})"));
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state->sound.focus, SoundSettings::Focus::bass);
    EXPECT_EQ(state->sound.focusAmount, 1) << "a focus without an amount is whole";
    EXPECT_EQ(state->sound.lowerCentre, 1);
    EXPECT_EQ(state->sound.channels, SoundSettings::Channels::stereo);
}

TEST(PracticeState, BeatGridChoicesAreSavedOnlyWhenChangedAndRoundTrip) {
    // Each value differs from its default (4 beats, snapping on, original names off), because a
    // value equal to the default would not be written and the checks for the keys would fail.
    PracticeState state;
    state.beatsPerBar = 12;
    state.snapToBeats = false;
    state.originalChordNames = true;
    const auto json = state.toJson();
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json->value("beatsPerBar"), QJsonValue(12));
    EXPECT_EQ(json->value("snapToBeats"), QJsonValue(false));
    EXPECT_EQ(json->value("originalChordNames"), QJsonValue(true));
    const auto back = PracticeState::fromJson(*json);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, state);
}

TEST(PracticeState, DamagedBeatGridChoicesReadAsTheDefaultsAndKeepTheRest) {
    // Each text spoils one choice and leaves the other two out, so all three must read as
    // defaults. There is no conversion between types: "3" is not 3 and 0 is not false. A number
    // must also be one of the accepted counts, so 5 is refused although 12 is allowed above.
    for (const char* choices :
         {R"("beatsPerBar": 5)", R"("beatsPerBar": 4.5)", R"("beatsPerBar": "3")", R"("beatsPerBar": null)",
          R"("snapToBeats": "no")", R"("snapToBeats": 0)", R"("originalChordNames": [true])"}) {
        const QByteArray json =
            QByteArray(R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0,
            "loopEnabled": false, "position": 0, )") +
            choices + "}";
        const auto state = PracticeState::fromJson(parse(json.constData()));
        ASSERT_TRUE(state.ok()) << choices;
        EXPECT_EQ(state->targetBPM, 90) << choices;
        EXPECT_EQ(state->beatsPerBar, 4) << choices;
        EXPECT_TRUE(state->snapToBeats) << choices;
        EXPECT_FALSE(state->originalChordNames) << choices;
    }
}

TEST(PracticeState, BadInputFailsAsAWhole) {
    // Each text breaks a single rule. A required key may not be missing, null or of another type.
    // The loop markers, the zoom and the timeline mark may be left out, but a wrong type there
    // fails the whole record, unlike damage in the sound, the beat grid, the sections or the speed
    // trainer.
    const char* const bad[] = {
        R"([1, 2, 3])",
        R"({"targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false})",
        R"({"sourceBPM": null, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0})",
        R"({"sourceBPM": "120", "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": 1, "position": 0})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0,
            "loopStart": "3"})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0,
            "videoZoom": [0.1, "x", 0.5, 0.5]})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0,
            "videoZoom": {"x": 1}})",
        R"({"sourceBPM": 1e999, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false, "position": 0,
            "timesFromSongStart": 1})",
    };
    for (const char* json : bad) {
        // parse() is not used here, since it would report a test failure for texts that Qt itself
        // rejects, such as a number too large for a double.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
        if (error.error != QJsonParseError::NoError)
            continue; // Qt refuses some of these outright, which is also a failure as a whole.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        EXPECT_FALSE(PracticeState::fromJson(value).ok()) << json;
    }
    // A bare number and a null value cannot come out of parse(), so they are passed in directly.
    EXPECT_FALSE(PracticeState::fromJson(QJsonValue(42)).ok());
    EXPECT_FALSE(PracticeState::fromJson(QJsonValue()).ok());
}

TEST(PracticeState, RecordsOnTheSongsTimelineAreMarkedAndOlderOnesMoved) {
    const auto older = PracticeState::fromJson(parse(complete));
    ASSERT_TRUE(older.ok());
    EXPECT_FALSE(older->timesFromSongStart) << "written before the mark existed";

    // A recording whose timestamps start at 1:00:00: the song's timeline drops that hour.
    const PracticeState moved = older->onSongTimeline(3600);
    // The offset is simply subtracted and the result is not limited at 0: loopStart 12 becomes 12
    // - 3600 = -3588. Negative times must therefore survive writing and reading, which the round
    // trip below confirms.
    EXPECT_TRUE(moved.timesFromSongStart);
    EXPECT_EQ(moved.loopStart, 12.0 - 3600);
    EXPECT_EQ(moved.loopEnd, 20.5 - 3600);
    EXPECT_EQ(moved.position, 14.25 - 3600);
    EXPECT_EQ(moved.targetBPM, 90.5);
    EXPECT_EQ(moved.videoZoom, older->videoZoom) << "the zoom is no time";
    // The mark is what keeps the offset from being subtracted twice. Without it a record moved on
    // every load would drift by an hour each time.
    EXPECT_EQ(moved.onSongTimeline(3600), moved) << "a marked record stays as it is";

    const auto json = moved.toJson();
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json->value("timesFromSongStart"), QJsonValue(true));
    const auto back = PracticeState::fromJson(*json);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, moved);
    // The mark is left out rather than written as false, and saving does not set it. A record
    // saved before it was moved can thus still be recognised and moved later.
    EXPECT_FALSE(older->toJson()->contains("timesFromSongStart"))
        << "an older record saved again stays unmarked";
}

// JSON has no notation for NaN or infinity, so one such number makes toJson fail for the whole
// record. The five records put it in required numbers, in an optional marker and inside the zoom
// list, as each place needs its own check.
TEST(PracticeState, RefusesToWriteNonFiniteNumbers) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<PracticeState> records(5);
    records[0].sourceBPM = nan;
    records[1].position = inf;
    records[2].loopEnd = -inf;
    records[3].videoZoom = QVector<double>{0, 0, nan, 1};
    records[4].fineCents = nan;
    for (const PracticeState& record : records)
        EXPECT_FALSE(record.toJson().ok());
}

TEST(PracticeState, ValidityNeedsPositiveFiniteTempi) {
    struct Case {
        double source;
        double target;
        bool valid;
    };
    // NaN is the case that is easy to miss: every ordered comparison with it is false, so a test
    // for "not below or equal to 0" alone would let it pass. Fractions below 1 are valid tempi.
    for (const Case& c : {Case{120, 90, true}, Case{0.5, 300, true}, Case{0, 90, false}, Case{120, -1, false},
                          Case{std::numeric_limits<double>::infinity(), 90, false}, Case{120, std::nan(""), false}}) {
        PracticeState state;
        state.sourceBPM = c.source;
        state.targetBPM = c.target;
        EXPECT_EQ(state.isValid(), c.valid) << c.source << " " << c.target;
    }
}

TEST(PracticeState, EqualityIsNumericFieldByField) {
    PracticeState a;
    PracticeState b;
    EXPECT_EQ(a, b);

    // 0.0 and -0.0 differ in their bits, so comparing the records' memory would get this wrong.
    b.semitones = -0.0;
    EXPECT_EQ(a, b) << "0 equals -0";

    // As a consequence, a record holding NaN is not equal even to its own copy.
    a.fineCents = std::nan("");
    b.fineCents = std::nan("");
    EXPECT_NE(a, b) << "NaN equals nothing";

    PracticeState withStart;
    withStart.loopStart = 0.0;
    EXPECT_NE(withStart, PracticeState()) << "a present 0 is not an absent marker";

    PracticeState zoomA;
    PracticeState zoomB;
    // The lengths must be compared as well: looking only at the elements both lists have would
    // call these two equal.
    zoomA.videoZoom = QVector<double>{0.1, 0.2, 0.3, 0.4};
    zoomB.videoZoom = QVector<double>{0.1, 0.2, 0.3};
    EXPECT_NE(zoomA, zoomB) << "a prefix is not equal";
    zoomB.videoZoom->append(0.4);
    EXPECT_EQ(zoomA, zoomB);
}

TEST(PracticeState, SectionsRoundTripAndAreLeftOutWhenThereAreNone) {
    PracticeState state;
    // The dash is not ASCII, so this name also checks the encoding on the way through text.
    state.sections = {{QStringLiteral("Intro"), 0, 12.5}, {QStringLiteral("Solo — fast"), 61.25, 80}};
    const auto json = state.toJson();
    ASSERT_TRUE(json.ok());
    const auto back = PracticeState::fromJson(QJsonDocument::fromJson(QJsonDocument(*json).toJson()).object());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->sections, state.sections);
    EXPECT_EQ(json->value("sections").toArray().first().toObject().keys(), (QStringList{"end", "name", "start"}));

    EXPECT_FALSE(PracticeState().toJson()->contains("sections"));
    const auto older = PracticeState::fromJson(parse(complete));
    ASSERT_TRUE(older.ok());
    EXPECT_TRUE(older->sections.isEmpty()) << "a record written before sections reads as before";
}

TEST(PracticeState, DamagedSectionsAreDroppedAndTheRestKept) {
    const auto state = PracticeState::fromJson(parse(R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0,
        "fineCents": 0, "loopEnabled": false, "position": 0, "sections": [
            {"name": "  Verse  ", "start": 10, "end": 20},
            {"name": "Backwards", "start": 20, "end": 10},
            {"name": "Empty", "start": 5, "end": 5},
            {"name": "Before the song", "start": -1, "end": 3},
            {"name": "   ", "start": 1, "end": 2},
            {"name": 7, "start": 1, "end": 2},
            {"name": "No end", "start": 1},
            {"name": "Text times", "start": "1", "end": "2"},
            "not an object",
            {"name": "Chorus", "start": 30, "end": 45.5}
        ]})"));
    ASSERT_TRUE(state.ok()) << "damaged sections cost the song none of its other settings";
    EXPECT_EQ(state->targetBPM, 90);
    // Two of the ten elements survive, in their original order. A section needs a text name that
    // is not blank, numeric times, a start of at least 0 and an end after the start; an empty one
    // from 5 to 5 is dropped like a reversed one. The name that is kept has also been trimmed.
    EXPECT_EQ(state->sections, (QVector<PracticeSection>{{QStringLiteral("Verse"), 10, 20},
                                                         {QStringLiteral("Chorus"), 30, 45.5}}));

    // If the value is not a list at all it reads as no sections, again without failing the record.
    const auto notAList = PracticeState::fromJson(parse(R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0,
        "fineCents": 0, "loopEnabled": false, "position": 0, "sections": {"name": "x"}})"));
    ASSERT_TRUE(notAList.ok());
    EXPECT_TRUE(notAList->sections.isEmpty());
}

TEST(PracticeState, SectionNamesAreTrimmedAndCutToEightyCharacters) {
    EXPECT_EQ(PracticeSection::cleanName(QStringLiteral("\t Bridge \n")), QStringLiteral("Bridge"));
    const QString eighty(80, QLatin1Char('x'));
    EXPECT_EQ(PracticeSection::cleanName(eighty + QStringLiteral("yz")), eighty);
    // Characters beyond the basic plane count once and are never split.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    QString clefs;
    for (int i = 0; i < 81; ++i)
        clefs += clef;
    // In UTF-16 a clef takes two units, so the 81 clefs are 162 units long and 80 characters are
    // 160. Cutting by units would leave only 40 clefs, and could split a pair in other texts.
    const QString cut = PracticeSection::cleanName(clefs);
    EXPECT_EQ(cut.size(), 160);
    EXPECT_TRUE(cut.endsWith(clef));

    PracticeState state;
    // The name is set without cleaning, so this shows that the way through JSON cleans it.
    // Trimming has to come before cutting: the other way round, the two spaces would use up places
    // and only 78 letters would remain.
    state.sections = {{QStringLiteral("  ") + eighty + QStringLiteral("tail"), 1, 2}};
    const auto back = PracticeState::fromJson(*state.toJson());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->sections.first().name, eighty);
}

TEST(PracticeState, TheSpeedTrainerIsSavedAndADamagedOneIsDropped) {
    PracticeState state;
    // A trainer that slows down is valid: the step is negative and the last value, 50, lies below
    // the start, 65.
    state.speedTrainer = SpeedTrainerSettings{true, 65, -2.5, 3, 50};
    const auto json = state.toJson();
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json->value("speedTrainer").toObject().keys(), (QStringList{"every", "on", "start", "step", "upTo"}));
    const auto back = PracticeState::fromJson(*json);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->speedTrainer, state.speedTrainer);

    EXPECT_FALSE(PracticeState::fromJson(parse(complete))->speedTrainer) << "older records have none";
    // One member of the wrong type, one missing member ("every") and a list in place of the
    // object. Each drops the whole trainer but leaves the record readable.
    const char* const damaged[] = {
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false,
            "position": 0, "speedTrainer": {"on": "yes", "start": 70, "step": 5, "every": 2, "upTo": 100}})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false,
            "position": 0, "speedTrainer": {"on": true, "start": 70, "step": 5, "upTo": 100}})",
        R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0, "fineCents": 0, "loopEnabled": false,
            "position": 0, "speedTrainer": [1, 2]})",
    };
    for (const char* text : damaged) {
        const auto read = PracticeState::fromJson(parse(text));
        ASSERT_TRUE(read.ok()) << text;
        EXPECT_FALSE(read->speedTrainer) << text;
        EXPECT_EQ(read->targetBPM, 90);
    }
    const auto outOfRange = PracticeState::fromJson(parse(R"({"sourceBPM": 120, "targetBPM": 90, "semitones": 0,
        "fineCents": 0, "loopEnabled": false, "position": 0,
        "speedTrainer": {"on": true, "start": 1000, "step": -90, "every": 0, "upTo": 1}})"));
    ASSERT_TRUE(outOfRange.ok());
    // Numbers out of range are limited one by one and the trainer stays: start 1000 becomes 400,
    // step -90 becomes -50, every 0 becomes 1 and upTo 1 becomes 25.
    EXPECT_EQ(outOfRange->speedTrainer, (SpeedTrainerSettings{true, 400, -50, 1, 25}));
}
