#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop program's command line: lorvane [--help] [--version] [FILE].
namespace LaunchArguments {

struct Launch {
    // The file to open at start as an absolute path, or empty when none is given.
    QString song;
    // Set when the command line is answered without a window: --help, --version or an error.
    std::optional<int> exitCode;
};

// A file manager's "Open With" hands over one file; further files are ignored with a note on
// standard error. --help and --version print their text, and an unknown option a one-line error.
// Nothing here ends the program: main returns, so that what it started is wound down in order.
Launch read(const QStringList& arguments);

} // namespace LaunchArguments
