#include "ui/DownloadSheetPlugin.h"

#include "ui/ContentView.h"
#include "ui/DownloadSheet.h"

QDialog* DownloadSheetPlugin::makeSheet(ContentView& window, DownloadSheetState& state) {
    return new DownloadSheet(window, state, window.window());
}
