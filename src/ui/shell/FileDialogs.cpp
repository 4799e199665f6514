#include "ui/shell/FileDialogs.h"

#include "media/MediaKind.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace {

// The folder of the file chosen last in an open or export dialog, kept between runs.
constexpr auto lastFolderKey = "lastFileFolder";

// Always a folder that exists: a dialog given a missing one would offer its name as a file name.
QString existingFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

void rememberFolderOf(const QString& chosenFile) {
    QSettings().setValue(QLatin1String(lastFolderKey), QFileInfo(chosenFile).absolutePath());
}

std::optional<QString> chooseSong(QWidget* parent, bool offerOtherFiles) {
    QString filters = QStringLiteral("Videos and audio (") +
                      MediaKind::fileNamePatterns().join(QLatin1Char(' ')) + QLatin1Char(')');
    if (offerOtherFiles)
        filters += QStringLiteral(";;All files (*)");
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("Open Video"), FileDialogs::startFolder(),
                                     filters, nullptr, QFileDialog::HideNameFilterDetails);
    if (path.isEmpty())
        return std::nullopt;
    rememberFolderOf(path);
    return path;
}

std::optional<QString> chooseExport(QWidget* parent, const QString& proposedName) {
    const QString wav = QStringLiteral("WAV audio (*.wav)");
    const QString aiff = QStringLiteral("AIFF audio (*.aiff *.aif)");
    const QString mp3 = QStringLiteral("MP3 audio (*.mp3)");
    QString chosenType = wav;
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export Practice Audio"),
        QDir(FileDialogs::startFolder()).filePath(proposedName),
        wav + QStringLiteral(";;") + aiff + QStringLiteral(";;") + mp3, &chosenType);
    if (path.isEmpty())
        return std::nullopt;
    // A name typed without an extension gets the one of the chosen type.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("wav") && suffix != QLatin1String("aiff") && suffix != QLatin1String("aif") &&
        suffix != QLatin1String("mp3"))
        path += chosenType == mp3    ? QStringLiteral(".mp3")
                : chosenType == aiff ? QStringLiteral(".aiff")
                                     : QStringLiteral(".wav");
    rememberFolderOf(path);
    return path;
}

} // namespace

namespace FileDialogs {

QString startFolder() {
    QString folder = existingFolder(QSettings().value(QLatin1String(lastFolderKey)).toString());
    if (folder.isEmpty())
        folder = existingFolder(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    return folder.isEmpty() ? QDir::homePath() : folder;
}

FilePanels panels(QWidget* parent) {
    const QPointer<QWidget> owner(parent);
    FilePanels panels;
    panels.openSong = [owner] { return chooseSong(owner, true); };
    panels.saveExport = [owner](const QString& proposedName) { return chooseExport(owner, proposedName); };
    return panels;
}

std::optional<QString> chooseDownloadedSong(QWidget* parent) {
    return chooseSong(parent, false);
}

} // namespace FileDialogs
