/*
 * Remembers the download folder in the settings and asks for one through a chooser installed from
 * outside. requestFolder() opens the chooser only when folder() finds no usable value.
 */
#include "downloads/DownloadsAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString folderKey = QStringLiteral("LorvaneDownloadFolderPath");

QSettings settings() {
    return QSettings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
}

// A static inside the function is built on first use, so the chooser can be installed whatever the
// order of static initialization.
DownloadsAccess::FolderChooser& installedChooser() {
    static DownloadsAccess::FolderChooser chooser;
    return chooser;
}

} // namespace

namespace DownloadsAccess {

void setFolderChooser(FolderChooser chooser) {
    installedChooser() = std::move(chooser);
}

std::optional<QString> folder() {
    const QString path = settings().value(folderKey).toString();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> requestFolder() {
    if (auto remembered = folder())
        return remembered;
    return chooseFolder();
}

std::optional<QString> chooseFolder() {
    const FolderChooser& chooser = installedChooser();
    if (!chooser)
        return std::nullopt;
    const QString start = folder().value_or(QDir::homePath() + QStringLiteral("/Downloads"));
    const std::optional<QString> chosen = chooser(start);
    // The setting is written after this check, so a cancelled or refused choice leaves the earlier
    // folder remembered.
    if (!chosen || chosen->isEmpty() || !QFileInfo(*chosen).isWritable())
        return std::nullopt;
    settings().setValue(folderKey, *chosen);
    return chosen;
}

} // namespace DownloadsAccess
