/*
 * An installed copy of a module wins over one beside the program, and that second path is returned
 * without checking that a file exists there.
 */
#include "platform/ProgramModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProgramModules {

QString path(const QString& fileName) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString installed = programFolder + QStringLiteral("/../lib/lorvane/") + fileName;
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed)
                                        : programFolder + QLatin1Char('/') + fileName;
}

} // namespace ProgramModules
