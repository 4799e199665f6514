/*
 * Answers the MPRIS root interface with a fixed name and the service's hooks; raising or quitting
 * does nothing when its hook is not set.
 */
#include "control/MprisRoot.h"

#include "control/MprisService.h"

MprisRoot::MprisRoot(MprisService& service) : QDBusAbstractAdaptor(&service), m_service(service) {}

QString MprisRoot::identity() const {
    return QStringLiteral("Lorvane");
}

QString MprisRoot::desktopEntry() const {
    return m_service.hooks().desktopEntry;
}

void MprisRoot::Raise() {
    if (m_service.hooks().raise)
        m_service.hooks().raise();
}

void MprisRoot::Quit() {
    if (m_service.hooks().quit)
        m_service.hooks().quit();
}
