/*
 * Builds a new sheet on each call, parented to the window's top-level widget.
 */
#include "ui/search/DownloadSheetPlugin.h"

#include "ui/search/DownloadSheet.h"
#include "ui/search/DownloadSheetHost.h"

QDialog* DownloadSheetPlugin::makeSheet(DownloadSheetHost& window, DownloadSheetState& state) {
    return new DownloadSheet(window, state, window.sheetParent());
}
