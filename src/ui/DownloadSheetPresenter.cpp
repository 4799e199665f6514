#include "ui/DownloadSheetPresenter.h"

#include "ui/ContentView.h"
#include "ui/DownloadSheetFactory.h"
#include "ui/WebViewPlugin.h"

DownloadSheetPresenter::DownloadSheetPresenter(ContentView& window) : m_window(window) {
    // On the next turn of the event loop: the menu or button that asked is done by then, so the
    // first opening, which loads the web engine, does not hold it up; a quick open and close
    // shows nothing.
    connect(&window, &ContentView::showYouTubeChanged, this, &DownloadSheetPresenter::present,
            Qt::QueuedConnection);
}

DownloadSheetPresenter::~DownloadSheetPresenter() {
    // The sheet refers to the window's models, which go right after this.
    delete m_sheet;
}

void DownloadSheetPresenter::present() {
    if (!m_window.showYouTube()) {
        // A dialog the sheet shows runs the event loop inside one of its handlers: the sheet goes
        // once that handler is over.
        if (QDialog* closing = m_sheet.data()) {
            m_sheet = nullptr;
            closing->hide();
            closing->deleteLater();
        }
        return;
    }
    if (m_sheet)
        return;
    const Result<DownloadSheetFactory*> factory = WebViewPlugin::sheetFactory();
    if (!factory) {
        m_window.model().setStatus(QStringLiteral("Could not open the YouTube view: ") +
                                   factory.error().description());
        m_window.setShowYouTube(false);
        return;
    }
    m_sheet = (*factory)->makeSheet(m_window, m_state);
    m_sheet->open();
}
