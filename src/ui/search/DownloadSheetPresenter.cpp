#include "ui/search/DownloadSheetPresenter.h"

#include "engine/TempoModel.h"
#include "ui/search/DownloadSheetFactory.h"
#include "ui/search/DownloadSheetHost.h"
#include "ui/search/WebViewPlugin.h"

DownloadSheetPresenter::DownloadSheetPresenter(DownloadSheetHost& window) : m_window(window) {}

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
