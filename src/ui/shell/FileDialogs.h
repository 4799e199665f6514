#pragma once

#include "engine/FilePanels.h"

class QWidget;

// The open and save dialogs the practice model asks for a file with, shown over a window.
namespace FileDialogs {

FilePanels panels(QWidget* parent);

} // namespace FileDialogs
