#include "ui/search/WebEngineEnvironment.h"

#include <QByteArray>

#include <unistd.h>

namespace WebEngineEnvironment {

void prepare() {
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
}

} // namespace WebEngineEnvironment
