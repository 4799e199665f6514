#pragma once

class QWidget;

// For measuring start-up: when LORVANE_STARTUP_PROBE is set, the first time the window has been
// painted the program prints "first-paint" on its standard output and quits.
namespace StartupProbe {

void watch(QWidget& window);

} // namespace StartupProbe
