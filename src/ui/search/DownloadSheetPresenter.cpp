#include "ui/search/DownloadSheetPresenter.h"

#include "engine/TempoModel.h"
#include "ui/search/DownloadSheetFactory.h"
#include "ui/search/DownloadSheetHost.h"
#include "ui/search/WebEngineEnvironment.h"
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
    // Checked before the web engine is loaded, which reads the environment once, when it starts.
    if (const std::optional<QString> refusal = WebEngineEnvironment::refusal()) {
        refuse(*refusal);
        return;
    }
    const Result<DownloadSheetFactory*> factory = WebViewPlugin::sheetFactory();
    if (!factory) {
        refuse(QStringLiteral("Could not open the YouTube view: ") + factory.error().description());
        return;
    }
    m_sheet = (*factory)->makeSheet(m_window, m_state);
    m_sheet->open();
}

void DownloadSheetPresenter::refuse(const QString& reason) {
    m_window.model().setStatus(reason);
    m_window.setShowYouTube(false);
}
