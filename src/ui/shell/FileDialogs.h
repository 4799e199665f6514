#pragma once

#include "engine/FilePanels.h"

class QWidget;

// The open and save dialogs the practice model asks for a file with, shown over a window. They
// start in the folder of the file chosen last (kept between runs), else in the videos folder,
// else in the home folder, and never with a file name filled in.
namespace FileDialogs {

FilePanels panels(QWidget* parent);

// The dialog of "Open Downloaded Video…": videos and audio files only.
std::optional<QString> chooseDownloadedSong(QWidget* parent);

// The folder the next dialog starts in.
QString startFolder();

} // namespace FileDialogs
