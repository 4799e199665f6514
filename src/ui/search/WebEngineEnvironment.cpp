/*
 * Refuses the search only when the effective user is root and neither environment setting has
 * turned the sandbox off.
 */
#include "ui/search/WebEngineEnvironment.h"

#include <QByteArray>
#include <QList>

#include <unistd.h>

namespace {

bool sandboxTurnedOff() {
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    // Compared word by word, so a longer flag that merely contains the text does not count.
    return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified().split(' ').contains("--no-sandbox");
}

} // namespace

namespace WebEngineEnvironment {

std::optional<QString> refusal() {
    if (geteuid() == 0 && !sandboxTurnedOff())
        return QStringLiteral("The video search cannot run as the root user.");
    return std::nullopt;
}

} // namespace WebEngineEnvironment
