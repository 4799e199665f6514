#include "ui/shell/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

namespace {

// Where the next dialog opens: the folder of the file chosen last, else the videos folder.
QString& lastFolder() {
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return folder;
}

std::optional<QString> chooseSong(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Open Video"), lastFolder(),
        QStringLiteral("Videos and audio (*.mp4 *.m4v *.mov *.mkv *.webm *.avi *.ts *.mpg *.mpeg *.wmv *.flv "
                       "*.mp3 *.m4a *.aac *.wav *.aif *.aiff *.flac *.ogg *.oga *.opus *.wma *.caf);;"
                       "All files (*)"));
    if (path.isEmpty())
        return std::nullopt;
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

std::optional<QString> chooseExport(QWidget* parent, const QString& proposedName) {
    const QString wav = QStringLiteral("WAV audio (*.wav)");
    const QString aiff = QStringLiteral("AIFF audio (*.aiff *.aif)");
    const QString mp3 = QStringLiteral("MP3 audio (*.mp3)");
    QString chosenType = wav;
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export Practice Audio"), QDir(lastFolder()).filePath(proposedName),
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
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

namespace FileDialogs {

FilePanels panels(QWidget* parent) {
    const QPointer<QWidget> owner(parent);
    FilePanels panels;
    panels.openSong = [owner] { return chooseSong(owner); };
    panels.saveExport = [owner](const QString& proposedName) { return chooseExport(owner, proposedName); };
    return panels;
}

} // namespace FileDialogs
