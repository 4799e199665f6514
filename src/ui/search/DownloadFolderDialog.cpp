/*
 * Supplies a callback that asks for a folder in a modal dialog and returns the path, or nothing on
 * cancel.
 */
#include "ui/search/DownloadFolderDialog.h"

#include <QFileDialog>
#include <QPointer>

namespace DownloadFolderDialog {

DownloadsAccess::FolderChooser chooser(QWidget* parent) {
    // The callback may outlive the window; QPointer then turns null and the dialog opens without a
    // parent.
    return [owner = QPointer(parent)](const QString& startFolder) -> std::optional<QString> {
        QFileDialog dialog(owner, DownloadsAccess::chooserMessage.toString(), startFolder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, DownloadsAccess::chooserConfirmTitle.toString());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
}

} // namespace DownloadFolderDialog
