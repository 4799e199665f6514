/*
 * Hands back a readable file's own path, and otherwise tries to copy the file into a new temporary
 * folder.
 */
#include "sessions/SongName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace SongName {

std::optional<QString> openable(const QString& path) {
    const QFileInfo file(path);
    if (file.isFile() && file.isReadable())
        return path;
    // A fresh folder for each call lets the copy keep its file name without clashing.
    const QString folder = QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString copy = folder + QLatin1Char('/') + file.fileName();
    if (!QFile::copy(path, copy)) {
        QDir().rmdir(folder);
        return std::nullopt;
    }
    return copy;
}

} // namespace SongName
