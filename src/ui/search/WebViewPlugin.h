#pragma once

#include "platform/Error.h"

#include <QString>

class DownloadSheetFactory;

// The plugin that holds everything built on the web engine (liblorvane_web.so, one of the
// program's modules). It is loaded on first use only and then stays loaded. Main thread only.
namespace WebViewPlugin {

// The plugin's download sheet factory, loading the plugin on the first call; the error tells why
// it cannot be loaded (asked again on the next call).
Result<DownloadSheetFactory*> sheetFactory();

} // namespace WebViewPlugin
