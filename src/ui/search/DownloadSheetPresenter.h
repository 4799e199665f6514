#pragma once

#include "ui/search/DownloadSheetState.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class DownloadSheetHost;

// Presents the download sheet over the window while the window's showYouTube is set, and keeps
// what the sheet shows between openings. The sheet comes from the web view plugin, loaded the
// first time it opens. When the web engine cannot run or the plugin cannot be loaded, the sheet
// stays closed and the window's status says why. The window calls present() whenever showYouTube
// changes.
class DownloadSheetPresenter : public QObject {
    Q_OBJECT

public:
    explicit DownloadSheetPresenter(DownloadSheetHost& window);
    ~DownloadSheetPresenter() override;

    DownloadSheetState& state() { return m_state; }
    // The sheet on screen; null while it is closed.
    QDialog* sheet() const { return m_sheet; }

    // Shows or closes the sheet as the window now asks.
    void present();

private:
    // Leaves the sheet closed and tells the user why.
    void refuse(const QString& reason);

    DownloadSheetHost& m_window;
    DownloadSheetState m_state;
    QPointer<QDialog> m_sheet;
};
