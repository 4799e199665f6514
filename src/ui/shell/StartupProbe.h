#pragma once

class QWidget;

// For measuring start-up: when LORVANE_STARTUP_PROBE is set, the first time the window has been
// painted the program prints "first-paint" on its standard output and quits. Set to "settled", it
// quits only once the work waiting for that first paint (AfterFirstPaint) has been done as well.
namespace StartupProbe {

void watch(QWidget& window);

} // namespace StartupProbe
