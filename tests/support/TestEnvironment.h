#pragma once

#include <QString>

// Every test process runs with its own throw-away home: HOME, the XDG folders and the settings
// point into a temporary folder, so no test reads or writes the user's real files.
namespace TestEnvironment {

// Creates the temporary home and points the environment at it. Call before any Qt object exists.
void isolate();

// The temporary home of this process.
QString home();

// Removes the temporary home.
void cleanUp();

} // namespace TestEnvironment
