#pragma once

#include <QString>
#include <QStringList>

// The desktop program's command line: lorvane [--help] [--version] [FILE].
namespace LaunchArguments {

// The file to open at start as an absolute path, or empty when none is given. A file manager's
// "Open With" hands over one file; further files are ignored with a note on standard error.
// --help and --version print their text and end the program, as does an unknown option with a
// one-line error.
QString songToOpen(const QStringList& arguments);

} // namespace LaunchArguments
