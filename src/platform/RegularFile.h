#pragma once

#include "platform/Error.h"

#include <QString>

#include <optional>

// What the user picks to open must be a regular file or a link to one. Anything else is refused
// without being opened: opening a FIFO blocks until some writer appears, a device such as
// /dev/zero never ends, and a socket or a folder holds no song.
namespace RegularFile {

// "This is not a regular file." when `path` names something that exists but is not a regular file
// once links are followed; nothing for a regular file, and nothing for a path that does not exist
// or cannot be looked at, whose opening says why itself.
std::optional<Error> refusal(const QString& path);

} // namespace RegularFile
