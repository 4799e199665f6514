#include "ui/search/WebViewPlugin.h"

#include "platform/ProgramModules.h"
#include "ui/search/DownloadSheetFactory.h"
#include "ui/search/OpenGLSharing.h"

#include <QPluginLoader>

namespace WebViewPlugin {

namespace {

QString path() {
    return ProgramModules::path(QStringLiteral("liblorvane_web.so"));
}

} // namespace

Result<DownloadSheetFactory*> sheetFactory() {
    static DownloadSheetFactory* factory = nullptr;
    if (factory)
        return factory;
    OpenGLSharing::ensureSharedContext();
    QPluginLoader loader(path());
    // A symbol the program lacks must fail the load here, not end the process on first use.
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    factory = qobject_cast<DownloadSheetFactory*>(loader.instance());
    if (!factory)
        return Error{QStringLiteral("QPluginLoader"), 0,
                     loader.errorString().isEmpty() ? QStringLiteral("%1 is no web view plugin").arg(path())
                                                    : loader.errorString()};
    return factory;
}

} // namespace WebViewPlugin
