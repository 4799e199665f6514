#pragma once

#include "ui/search/DownloadSheetFactory.h"

#include <QObject>

// The entry point of the web view plugin.
class DownloadSheetPlugin : public QObject, public DownloadSheetFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DownloadSheetFactory_iid)
    Q_INTERFACES(DownloadSheetFactory)

public:
    QDialog* makeSheet(DownloadSheetHost& window, DownloadSheetState& state) override;
};
