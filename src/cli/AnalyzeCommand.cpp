/*
 * Loads one song into a TempoModel, waits for its analysis and writes the findings to stdout, as
 * JSON or as six lines of plain text. Both printers only read the finished model, and both take
 * the tuning from tuningOffset. The JSON also lists beats and chords, whose search can outlast
 * loading, so that path waits a second time before it prints. The exit status is 2 for wrong
 * arguments, 1 for a song that did not load, and the signal's own status when a signal ended the
 * loading or the wait.
 */
#include "cli/AnalyzeCommand.h"

#include "cli/CliSong.h"
#include "cli/InterruptSignals.h"
#include "engine/TempoTime.h"
#include "platform/NumberText.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {

QJsonValue keyJson(const std::optional<SongKeyEstimate>& estimate) {
    // An estimate can exist and still hold no key; both gaps become JSON null.
    if (!estimate || !estimate->key)
        return QJsonValue::Null;
    return QJsonObject{{"tonic", estimate->key->tonic}, {"minor", estimate->key->minor}, {"name", estimate->key->name()}};
}

template <typename T>
QJsonValue optionalJson(const std::optional<T>& value) {
    // Null lets a reader of the JSON tell "not known" from false or 0.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

std::optional<double> tuningOffset(const std::optional<SongKeyEstimate>& estimate) {
    if (!estimate || !estimate->tuning)
        return std::nullopt;
    return estimate->tuning->offsetCents;
}

// Seconds to the millisecond: finer than any beat can be placed.
double milliseconds(double seconds) {
    // 12.34567 becomes 12345.67, rounds to 12346 and gives 12.346.
    return std::round(seconds * 1000) / 1000;
}

QJsonArray timesJson(const QVector<double>& times) {
    QJsonArray array;
    for (double time : times)
        array.append(milliseconds(time));
    return array;
}

QJsonArray chordsJson(const TempoModel& model) {
    QJsonArray array;
    for (const ChordSegment& segment : model.chordSegments()) {
        array.append(QJsonObject{{"start", milliseconds(segment.start)},
                                 {"end", milliseconds(segment.end)},
                                 {"name", model.originalChordName(segment.label)}});
    }
    return array;
}

// Or until a signal asks to stop: the search stops when the model goes.
void waitForBeatsAndChords(TempoModel& model) {
    QEventLoop loop;
    const InterruptSignals& interrupt = InterruptSignals::instance();
    QObject::connect(&interrupt, &InterruptSignals::interrupted, &loop, &QEventLoop::quit);
    // The loop is the context object, so this connection ends with it and the lambda cannot run
    // after its captured locals are gone.
    QObject::connect(&model, &TempoModel::findingBeatsAndChordsChanged, &loop, [&] {
        if (!model.findingBeatsAndChords())
            loop.quit();
    });
    // A quit() before exec() has no effect, so a search already over, or a signal already
    // received, must be noticed here or the loop could wait for a change that has passed. A signal
    // arriving after this test still ends the loop, because interrupted() is queued to it.
    if (model.findingBeatsAndChords() && !interrupt.received())
        loop.exec();
}

void printJson(const TempoModel& model) {
    const auto& estimate = model.keyEstimate();
    // QJsonObject keeps its keys sorted, so the printed order is not the order written here.
    const QJsonObject result{
        {"file", model.openedURL()},
        {"soundFile", model.sourceURL()},
        {"duration", model.duration()},
        {"detectedBPM", model.detectedBPM()},
        {"sourceBPM", model.sourceBPM()},
        {"key", keyJson(estimate)},
        {"tentative", estimate ? optionalJson(estimate->tentative) : QJsonValue(QJsonValue::Null)},
        {"unreadable", estimate ? optionalJson(estimate->unreadable) : QJsonValue(QJsonValue::Null)},
        {"tuningOffsetCents", optionalJson(tuningOffset(estimate))},
        {"gridBPM", model.gridBPM()},
        {"beats", timesJson(model.beats())},
        {"downbeats", timesJson(model.downbeats())},
        {"chords", chordsJson(model)},
    };
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Indented).constData(), stdout);
}

QString keyLine(const std::optional<SongKeyEstimate>& estimate) {
    // Tested before the key, so that unreadable audio is not reported as a song without a clear
    // key.
    if (estimate && estimate->unreadable.value_or(false))
        return QStringLiteral("Couldn’t read audio");
    if (!estimate || !estimate->key)
        return QStringLiteral("No clear key");
    return estimate->key->name() + (estimate->tentative.value_or(false) ? QStringLiteral(" (likely)") : QString());
}

QString tuningLine(const std::optional<SongKeyEstimate>& estimate) {
    const auto offset = tuningOffset(estimate);
    // A present offset implies that the estimate and its tuning exist, so the second test may
    // dereference both.
    if (!offset || !estimate->tuning->hasValidOffset())
        return QStringLiteral("no stable A4 found");
    // A tenth of a cent is below what anyone hears; do not print "-0.0".
    const double shownOffset = std::round(*offset * 10) / 10 + 0.0;
    // An offset of -0.04 rounds to -0.0, and adding 0.0 makes that +0.0. Reading hertz(0) relies
    // on the hasValidOffset() test above.
    return numberText("A4 = %.1f Hz (%+.1f cents from 440)", *estimate->tuning->hertz(0), shownOffset);
}

void printPlain(const TempoModel& model) {
    QString tempo = numberText("%.1f BPM", model.sourceBPM());
    // With 160 heard and 80 taken, the line reads "80.0 BPM (heard as 160.0, taken as half time)".
    if (model.detectedBPM() != model.sourceBPM())
        tempo += numberText(" (heard as %.1f, taken as half time)", model.detectedBPM());
    // A single arg() call fills all six places in one pass, so a "%1" inside a file name is
    // printed as it stands.
    const QString text = QStringLiteral("File:    %1\nSound:   %2\nLength:  %3\nTempo:   %4\nKey:     %5\nTuning:  %6\n")
                             .arg(model.openedURL(), model.sourceURL(), tempoTime(model.duration(), true), tempo,
                                  keyLine(model.keyEstimate()), tuningLine(model.keyEstimate()));
    std::fputs(text.toUtf8().constData(), stdout);
}

} // namespace

int runAnalyzeCommand(const QStringList& arguments) {
    QStringList files = arguments;
    // The flag may stand before or after the file, even repeatedly; what remains must be exactly
    // one argument.
    const bool json = files.removeAll(QStringLiteral("--json")) > 0;
    if (files.size() != 1) {
        std::fputs("Usage: lorvane-cli analyze [--json] FILE\n", stderr);
        return 2;
    }
    const InterruptSignals& interrupt = InterruptSignals::instance();
    TempoModel model;
    // load() has already printed why it failed, so only the exit status is left to choose.
    if (!CliSong::load(model, files.first()))
        return interrupt.received() ? interrupt.exitStatus() : 1;
    if (json) {
        waitForBeatsAndChords(model);
        // An interrupted wait may leave beats and chords incomplete, so nothing is printed.
        if (interrupt.received())
            return interrupt.exitStatus();
        printJson(model);
    } else {
        printPlain(model);
    }
    return 0;
}
