/*
 * Finds the resource folder by order of precedence and resolves bundled programs inside it.
 */
#include "platform/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::optional<QString> resourceFolder() {
    const QString configured = qEnvironmentVariable("LORVANE_RESOURCES");
    // The configured folder wins even when it does not exist: the other two are not tried then,
    // and bundledExecutable() gives nothing.
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {programFolder + QStringLiteral("/../share/lorvane"),
                                     programFolder + QStringLiteral("/resources")}) {
        // Here the folder must exist. Cleaning turns /opt/app/bin/../share/lorvane into
        // /opt/app/share/lorvane.
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return std::nullopt;
}

std::optional<QString> bundledExecutable(const QString& relativePath) {
    const auto folder = resourceFolder();
    if (!folder)
        return std::nullopt;
    const QFileInfo file(*folder + QLatin1Char('/') + relativePath);
    if (!file.isFile() || !file.isExecutable())
        return std::nullopt;
    return file.filePath();
}
