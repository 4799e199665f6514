#include "platform/RegularFile.h"

#include <QFile>

#include <sys/stat.h>

namespace RegularFile {

std::optional<Error> refusal(const QString& path) {
    // stat() follows links and reads the type from the folder entry: nothing is opened.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    return Error::lorvane(5, QStringLiteral("This is not a regular file."));
}

} // namespace RegularFile
