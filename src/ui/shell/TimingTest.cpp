/*
 * Works as a chain of single-shot timers on the event loop, so playback goes on between the steps.
 * The constructor loads the file, begin() polls until the model is ready and applies the settings,
 * then singleRun() or cycle() plays and stops, and finish() writes the logs and ends the program.
 * The timers have the test object as their context, so destroying it breaks the chain. A
 * single-number variable that doesn't parse counts as unset.
 */
#include "ui/shell/TimingTest.h"

#include "engine/TempoModel.h"
#include "media/SyncProbe.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include <optional>

namespace {

// A variable's number, parsed as a whole: spaces or extra characters make it no number.
std::optional<double> decimal(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

std::optional<double> decimalVariable(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return decimal(qEnvironmentVariable(name));
}

// The pattern allows any number of digits, so `ok` is what rejects values beyond int, such as
// 3000000000.
std::optional<int> wholeVariable(const char* name) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString text = qEnvironmentVariable(name);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!qEnvironmentVariableIsSet(name) || !whole.match(text).hasMatch() || !ok)
        return std::nullopt;
    return value;
}

// Comma-separated numbers; empty pieces are dropped, pieces that are no number too.
QList<double> numberList(const QString& text) {
    QList<double> numbers;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const auto number = decimal(piece))
            numbers.append(*number);
    }
    return numbers;
}

// Fractions of a millisecond are cut off. The step is dropped if `context` is destroyed before the
// time is up.
void after(double seconds, QObject* context, std::function<void()> step) {
    QTimer::singleShot(static_cast<int>(seconds * 1000), context, std::move(step));
}

} // namespace

bool TimingTest::startIfAsked(TempoModel& model, QObject* parent) {
    if (!qEnvironmentVariableIsSet("SCR_SYNC_TEST"))
        return false;
    // Owned by `parent`; no other pointer to it is kept.
    new TimingTest(model, qEnvironmentVariable("SCR_SYNC_TEST"), parent);
    return true;
}

TimingTest::TimingTest(TempoModel& model, const QString& path, QObject* parent) : QObject(parent), m_model(model) {
    m_model.load(path);
    // Presence alone counts, so a value of "0" mutes as well.
    if (qEnvironmentVariableIsSet("SCR_SYNC_MUTE"))
        m_model.setVolume(0);
    after(0.5, this, [this] { begin(); });
}

double TimingTest::seconds() const { return decimalVariable("SCR_SYNC_SECONDS").value_or(8); }

void TimingTest::begin() {
    // Written as a negation so that a NaN duration also counts as not ready. Past this point the
    // duration is above zero, which the division for the seek below relies on.
    if (!(m_model.duration() > 0) || m_model.busy()) {
        after(0.2, this, [this] { begin(); });
        return;
    }
    if (const auto rate = decimalVariable("SCR_SYNC_RATE")) {
        // The rate is a factor on the song's own tempo: 0.5 on a 120 BPM song sets a target of 60.
        m_model.setTargetBPM(m_model.sourceBPM() * *rate);
        m_model.updateRate();
    }
    if (const auto semitones = decimalVariable("SCR_SYNC_SEMI")) {
        m_model.setSemitones(*semitones);
        m_model.updatePitch();
    }
    if (qEnvironmentVariableIsSet("SCR_SYNC_NOLOOP")) {
        // seek() is given a fraction of the whole: a start of 30 in a duration of 120 becomes
        // 0.25.
        if (const auto start = decimalVariable("SCR_SYNC_START"))
            m_model.seek(*start / m_model.duration());
    } else {
        const QString loop =
            qEnvironmentVariableIsSet("SCR_SYNC_LOOP") ? qEnvironmentVariable("SCR_SYNC_LOOP") : QStringLiteral("1.0,2.5");
        const QList<double> bounds = numberList(loop);
        // A list that doesn't come to exactly two numbers sets no passage. The zoom below needs
        // exactly four in the same way: x, y, width, height.
        if (bounds.size() == 2)
            m_model.setPassage(bounds[0], bounds[1]);
    }
    const QList<double> zoom = numberList(qEnvironmentVariable("SCR_SYNC_VIDEOZOOM"));
    if (zoom.size() == 4)
        m_model.video().setZoom(QRectF(zoom[0], zoom[1], zoom[2], zoom[3]));

    const auto cycles = wholeVariable("SCR_SYNC_CYCLES");
    after(1, this, [this, cycles] {
        if (cycles)
            cycle(0, *cycles);
        else
            singleRun();
    });
}

void TimingTest::singleRun() {
    m_model.playFromLoop();
    const double run = seconds();
    if (const auto secondRate = decimalVariable("SCR_SYNC_RATE2")) {
        // The second rate takes over halfway: with the default of 8 seconds it changes at 4 and
        // playback stops at 8.
        after(run / 2, this, [this, rate = *secondRate] {
            m_model.setTargetBPM(m_model.sourceBPM() * rate);
            m_model.updateRate();
        });
    }
    after(run, this, [this] {
        m_model.stop();
        finish();
    });
}

// Plays run number `index`, then schedules the next through a timer, so the stack doesn't grow
// with the count. A count of 3 logs P 0, P 1 and P 2 and takes about 27 seconds at the default
// length; zero or less finishes without playing.
void TimingTest::cycle(int index, int count) {
    if (index >= count) {
        finish();
        return;
    }
    m_model.video().log(QStringLiteral("P %1").arg(index));
    m_model.playFromLoop();
    after(seconds(), this, [this, index, count] {
        m_model.stop();
        after(1, this, [this, index, count] { cycle(index + 1, count); });
    });
}

void TimingTest::finish() {
    // Both logs are written before exit(), which tells the event loop to end.
    SyncProbe::write();
    m_model.video().writeLog();
    QCoreApplication::exit(0);
}
