#pragma once

#include <QString>

#include <optional>

namespace SongName {

// A path the application can read for the given file: the file itself when it is readable,
// otherwise a copy in a new folder inside the temporary folder; nothing when neither works.
std::optional<QString> openable(const QString& path);

} // namespace SongName
