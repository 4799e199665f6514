/*
 * Turns the sound filter options into SoundSettings and puts such settings into words. names()
 * tells the command's parser which options take a value, and read() looks up the same three, so an
 * option added to one must be added to the other. Each option given replaces only its own part of
 * the default settings; one bad value discards the whole result.
 */
#include "cli/SoundOptions.h"

#include "platform/NumberText.h"

#include <cmath>

namespace SoundOptions {

namespace {

// A percentage from 0 to 100 as a fraction, or nothing.
std::optional<double> percent(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // NaN would pass both range comparisons, so isfinite() has to catch it. "80" gives 0.8.
    if (!ok || !std::isfinite(value) || value < 0 || value > 100)
        return std::nullopt;
    return value / 100;
}

} // namespace

QStringList names() {
    return {QStringLiteral("focus"), QStringLiteral("lower-centre"), QStringLiteral("channels")};
}

std::optional<SoundSettings> read(const CliOptions& options, QString& error) {
    SoundSettings sound;
    if (const auto focus = options.value(QStringLiteral("focus"))) {
        // In "bass:80" the colon is at 4, so left(4) is the name and mid(5) the percentage, 0.8.
        // Without a colon the whole text is the name and the amount is 1. "bass:" leaves an empty
        // percentage, which is refused.
        const qsizetype colon = focus->indexOf(QLatin1Char(':'));
        const auto named = SoundSettings::focusNamed(colon < 0 ? *focus : focus->left(colon));
        const auto amount = colon < 0 ? std::optional<double>(1) : percent(focus->mid(colon + 1));
        if (!named || !amount) {
            error = QStringLiteral(
                "--focus takes off, bass, low-mids, mids or highs, optionally with a percentage, "
                "as in --focus bass:80.");
            return std::nullopt;
        }
        sound.focus = *named;
        sound.focusAmount = *amount;
    }
    if (const auto lowerCentre = options.value(QStringLiteral("lower-centre"))) {
        const auto amount = percent(*lowerCentre);
        if (!amount) {
            error = QStringLiteral("--lower-centre takes a percentage from 0 to 100.");
            return std::nullopt;
        }
        sound.lowerCentre = *amount;
    }
    if (const auto channels = options.value(QStringLiteral("channels"))) {
        const auto named = SoundSettings::channelsNamed(*channels);
        if (!named) {
            error = QStringLiteral("--channels takes stereo, left, right or mono, not “%1”.").arg(*channels);
            return std::nullopt;
        }
        sound.channels = *named;
    }
    return sound;
}

QString description(const SoundSettings& sound) {
    QStringList parts;
    // A focus of 0 percent is left out, just like one that is off.
    if (sound.focus != SoundSettings::Focus::off && sound.focusAmount > 0)
        parts << QStringLiteral("focus ") + SoundSettings::focusName(sound.focus) +
                     numberText(" %.0f%%", sound.focusAmount * 100);
    if (sound.lowerCentre > 0)
        parts << numberText("lower the centre %.0f%%", sound.lowerCentre * 100);
    // Stereo adds no words. With the other filters off as well, the joined text is empty, and the
    // play command relies on that to leave out its "Sound:" line.
    switch (sound.channels) {
    case SoundSettings::Channels::stereo:
        break;
    case SoundSettings::Channels::left:
        parts << QStringLiteral("left only");
        break;
    case SoundSettings::Channels::right:
        parts << QStringLiteral("right only");
        break;
    case SoundSettings::Channels::mono:
        parts << QStringLiteral("mono");
        break;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace SoundOptions
