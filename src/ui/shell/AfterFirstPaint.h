#pragma once

#include <functional>

class QObject;
class QWidget;

// Work the window's first look does not need: it runs once the window has been painted and shown
// for the first time, so that starting the program puts the window on the screen sooner.
namespace AfterFirstPaint {

// Runs `work` after the first paint of `window`, unless `owner` (whose work it is) or the window
// goes first. Whatever else was waiting for that first frame, such as input that came meanwhile,
// goes before it.
void run(QWidget& window, QObject& owner, std::function<void()> work);

} // namespace AfterFirstPaint
