/*
 * Runs the file dialogs and keeps their shared starting folder in the settings. startFolder reads
 * that folder when a dialog is about to open, and a completed choice writes it back, so opening
 * and exporting follow each other around the disk. panels wraps the dialogs as callbacks for code
 * that knows nothing of widgets.
 */
#include "ui/shell/FileDialogs.h"

#include "media/MediaKind.h"
#include "ui/shell/ExportPassageDialog.h"
#include "ui/widgets/SaveDialog.h"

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
    // A remembered folder that was deleted or unmounted counts as none, so the caller moves on to
    // its next candidate.
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

// Stores the folder alone: "/music/takes/a.wav" is kept as "/music/takes".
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
    // An empty path means the dialog was cancelled; the remembered folder then stays as it was.
    if (path.isEmpty())
        return std::nullopt;
    rememberFolderOf(path);
    return path;
}

std::optional<QString> chooseExport(QWidget* parent, const QString& proposedName) {
    // The proposed name is joined to the start folder, so the dialog opens there with the name in
    // place. WAV stands first among the formats.
    const auto path = askWhereToSave(
        parent, QStringLiteral("Export Practice Audio"), QDir(FileDialogs::startFolder()).filePath(proposedName),
        {{QStringLiteral("WAV audio (*.wav)"), {QStringLiteral("wav")}},
         {QStringLiteral("AIFF audio (*.aiff *.aif)"), {QStringLiteral("aiff"), QStringLiteral("aif")}},
         {QStringLiteral("MP3 audio (*.mp3)"), {QStringLiteral("mp3")}}});
    if (path)
        rememberFolderOf(*path);
    return path;
}

} // namespace

namespace FileDialogs {

// Each candidate is checked for existence except the home folder, the last resort.
QString startFolder() {
    QString folder = existingFolder(QSettings().value(QLatin1String(lastFolderKey)).toString());
    if (folder.isEmpty())
        folder = existingFolder(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    return folder.isEmpty() ? QDir::homePath() : folder;
}

FilePanels panels(QWidget* parent) {
    // The callbacks may outlive the window. The QPointer then turns null and a dialog opens
    // without a parent, where a plain pointer would dangle.
    const QPointer<QWidget> owner(parent);
    FilePanels panels;
    panels.openSong = [owner] { return chooseSong(owner, true); };
    panels.saveExport = [owner](const QString& proposedName) { return chooseExport(owner, proposedName); };
    panels.chooseExportPassage = [owner] { return ExportPassageDialog::ask(owner); };
    return panels;
}

std::optional<QString> chooseDownloadedSong(QWidget* parent) {
    return chooseSong(parent, false);
}

} // namespace FileDialogs
