#include "media/AppFolders.h"

#include <QDir>

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
QString xdgFolder(const char* variable, const QString& defaultUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + defaultUnderHome;
}

} // namespace

namespace AppFolders {

QString support() { return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Lorvane"); }

QString audioCache() { return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/Lorvane/Audio"); }

} // namespace AppFolders
