#include "ui/shell/StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Reported once this paint has been delivered and the frame flushed.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("first-paint\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

namespace StartupProbe {

void watch(QWidget& window) {
    if (qEnvironmentVariableIsSet("LORVANE_STARTUP_PROBE"))
        window.installEventFilter(new FirstPaintWatcher(&window));
}

} // namespace StartupProbe
