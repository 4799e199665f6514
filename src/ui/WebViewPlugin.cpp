#include "ui/WebViewPlugin.h"

#include "ui/DownloadSheetFactory.h"
#include "ui/OpenGLSharing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace WebViewPlugin {

QString path() {
    // Installed, the plugin sits in the program's private library folder; in the build tree, next to
    // the program.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString installed = programFolder + QStringLiteral("/../lib/lorvane/liblorvane_web.so");
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed) : programFolder + QStringLiteral("/liblorvane_web.so");
}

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
