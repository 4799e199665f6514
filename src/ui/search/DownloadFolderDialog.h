#pragma once

#include "downloads/DownloadsAccess.h"

class QWidget;

// The folder chooser of the download folder: a modal folder dialog over a window.
namespace DownloadFolderDialog {

DownloadsAccess::FolderChooser chooser(QWidget* parent);

} // namespace DownloadFolderDialog
