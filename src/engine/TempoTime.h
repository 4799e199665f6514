#pragma once

#include <QString>

#include <optional>

// Song time as "m:ss", or "m:ss.hh" with precision. Minutes are not limited; there is no hour field.
QString tempoTime(double seconds, bool precision);

// Reads a song time as the window shows it ("m:ss" or "m:ss.hh", minutes not limited) or as plain
// seconds ("75.5"). Absent for anything else, negative or not finite times included.
std::optional<double> tempoTimeFromText(const QString& text);
