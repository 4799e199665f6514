/*
 * Creates the download sheet for a host, which also supplies the parent.
 */
#include "ui/DownloadSheetPlugin.h"

#include "ui/DownloadSheet.h"
#include "ui/DownloadSheetHost.h"

QDialog* DownloadSheetPlugin::makeSheet(DownloadSheetHost& window, DownloadSheetState& state) {
    return new DownloadSheet(window, state, window.sheetParent());
}
