#pragma once

#include "cli/CliOptions.h"
#include "platform/SoundSettings.h"

#include <optional>

// The sound filter options that play and export share: --focus NAME[:PERCENT],
// --lower-centre PERCENT and --channels stereo|left|right|mono.
namespace SoundOptions {

// The option names, each taking a value.
QStringList names();

// The filters the options ask for, all off where none is given; nothing, with `error` set to a
// one-line message, when a value is not understood.
std::optional<SoundSettings> read(const CliOptions& options, QString& error);

// "focus bass 80%, lower the centre 50%, left only"; empty when every filter is off.
QString description(const SoundSettings& sound);

} // namespace SoundOptions
