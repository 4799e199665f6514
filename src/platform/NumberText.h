#pragma once

#include <QString>

// printf-style number texts ("%.1f", "%+.0f st") exactly as the C library prints them, with a
// point as decimal separator whatever the user's locale: QString::number rounds halves
// differently, and a German locale would print "86,2".
QString numberText(const char* format, ...) __attribute__((format(printf, 1, 2)));
