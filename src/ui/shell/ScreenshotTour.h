#pragma once

#include <QString>

class QMainWindow;

// For looking at the window: when LORVANE_SCREENSHOTS names a folder, photographs the window
// there (the start screen, the editor with `songPath` loaded, the practice controls with both
// groups open, the waveform and the picture zoomed in, the beat grid and chords of a looped
// passage, the download sheet over the editor; each at 1200 × 900 and 980 × 700), prints each
// file written, then quits.
// Returns whether the tour runs.
namespace ScreenshotTour {

bool startIfAsked(QMainWindow& window, const QString& songPath);

} // namespace ScreenshotTour
