#pragma once

#include <QString>

#include <optional>

// Whether the web engine can run in this process as it was started. Main thread only.
namespace WebEngineEnvironment {

// The line telling the user why the video search cannot run here, or nothing when it can. The
// engine will not start its sandbox for the root user, and the program never turns the sandbox
// off itself: as root, the search runs only for a user who turned it off (QTWEBENGINE_DISABLE_SANDBOX
// set, or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS).
std::optional<QString> refusal();

} // namespace WebEngineEnvironment
