#pragma once

#include <QString>

// Song time as "m:ss", or "m:ss.hh" with precision. Minutes are not limited; there is no hour field.
QString tempoTime(double seconds, bool precision);
