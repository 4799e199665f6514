#pragma once

#include "ui/DownloadSheetState.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class ContentView;

// Presents the download sheet over the window while the window's showYouTube is set, and keeps
// what the sheet shows between openings. The sheet comes from the web view plugin, loaded the
// first time it opens; when that fails, the window's status says why.
class DownloadSheetPresenter : public QObject {
    Q_OBJECT

public:
    explicit DownloadSheetPresenter(ContentView& window);
    ~DownloadSheetPresenter() override;

    DownloadSheetState& state() { return m_state; }
    // The sheet on screen; null while it is closed.
    QDialog* sheet() const { return m_sheet; }

private:
    // Shows or closes the sheet as the window now asks.
    void present();

    ContentView& m_window;
    DownloadSheetState m_state;
    QPointer<QDialog> m_sheet;
};
