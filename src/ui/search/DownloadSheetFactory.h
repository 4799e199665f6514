#pragma once

#include <QtPlugin>

class DownloadSheetHost;
class DownloadSheetState;
class QDialog;

// What the web view plugin (liblorvane_web.so) offers the window: the download sheet, which holds
// the embedded browser. The window loads the plugin only when the sheet first opens, so that
// starting the program never pays for the web engine.
class DownloadSheetFactory {
public:
    virtual ~DownloadSheetFactory() = default;

    // A new sheet over the window, showing and editing `state`; the caller owns it.
    virtual QDialog* makeSheet(DownloadSheetHost& window, DownloadSheetState& state) = 0;
};

#define DownloadSheetFactory_iid "app.lorvane.Lorvane.DownloadSheetFactory/2"
Q_DECLARE_INTERFACE(DownloadSheetFactory, DownloadSheetFactory_iid)
