#pragma once

#include <QString>

// The modules the program loads when it first needs them (the web view, video decoding).
namespace ProgramModules {

// Where the module file `fileName` is: installed, in the program's private library folder
// (<prefix>/lib/lorvane); in the build tree, next to the program.
QString path(const QString& fileName);

} // namespace ProgramModules
